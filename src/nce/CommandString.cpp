#include "nce/CommandString.h"

#include "nce/Protocol.h"

namespace nce {

QByteArray commandString(std::uint8_t descriptor, QByteArrayView nceBytes)
{
    QByteArray out;
    out.reserve(nceBytes.size() + 2);
    out.append(static_cast<char>(nceBytes.size()));
    out.append(static_cast<char>(descriptor));
    out.append(nceBytes);
    return out;
}

QByteArray commandString(std::uint8_t descriptor, std::initializer_list<std::uint8_t> nceBytes)
{
    return commandString(descriptor,
                         QByteArrayView(reinterpret_cast<const char *>(nceBytes.begin()), qsizetype(nceBytes.size())));
}

QString checkCommandString(QByteArrayView command)
{
    if (command.size() < 2)
        return QStringLiteral("shorter than its two head bytes");
    const int count = static_cast<std::uint8_t>(command[0]);
    if (count > kMaxCommandBytes)
        return QStringLiteral("count %1 above %2").arg(count).arg(kMaxCommandBytes);
    if (count != command.size() - 2)
        return QStringLiteral("count %1 but %2 command bytes").arg(count).arg(command.size() - 2);
    if (descriptorReplyLength(static_cast<std::uint8_t>(command[1])) > kReplyDataMax)
        return QStringLiteral("reply length above %1").arg(kReplyDataMax);
    return {};
}

QString commandHex(QByteArrayView command)
{
    return QString::fromLatin1(command.toByteArray().toHex()).toUpper();
}

} // namespace nce
