#include "backup/RawCommand.h"

#include "nce/MemoryMap.h"
#include "nce/Protocol.h"

#include <QStringList>

namespace backup {

RawCommand buildRawCommand(const QString &entry)
{
    RawCommand r;
    QString hex = entry.trimmed().toUpper();
    if (hex.isEmpty())
        hex = QStringLiteral("010180");
    for (QChar c : hex) {
        const char l = c.toLatin1();
        if (!((l >= '0' && l <= '9') || (l >= 'A' && l <= 'F'))) {
            r.error = QStringLiteral("Binary Command must be hex characters (0 - F) only");
            return r;
        }
    }
    if (hex.size() % 2)
        hex.insert(hex.size() - 1, QLatin1Char('0'));
    if (hex.size() > 48) {
        r.error = QStringLiteral("Binary Command cannot exceed 22 Bytes (44 Characters)");
        return r;
    }
    r.hex = hex;
    const QByteArray bytes = QByteArray::fromHex(hex.toLatin1());
    if (bytes.size() < 3) {
        r.error = QStringLiteral("Format is <Command Length><Response Length> <Command><Parameter Bytes - if any>");
        return r;
    }
    const int count = static_cast<std::uint8_t>(bytes.at(0));
    const std::uint8_t op = static_cast<std::uint8_t>(bytes.at(2));
    const int length = nce::commandLength(op);
    if (length == 0) {
        r.error = QStringLiteral("Command %1 is not an NCE Command").arg(hex.mid(4, 2));
        return r;
    }
    if (count > 22 || count != bytes.size() - 2 || count != length) {
        r.error = QStringLiteral("Command Length %1 does not match Command %2  \r\n(%3 Bytes expected, %4 entered)")
                      .arg(hex.left(2), hex.mid(4, 2))
                      .arg(length)
                      .arg(bytes.size() - 2);
        return r;
    }
    r.bytes = bytes;
    return r;
}

QString rawReplyLine(const QString &record)
{
    QStringList groups;
    for (int k = 8; k < 40; k += 8)
        groups << record.mid(k, 8);
    return groups.join(QStringLiteral("  "));
}

} // namespace backup
