#include "link/ReplyRecord.h"

#include "server/NceProtocol.h"

std::optional<ReplyRecord> ReplyRecord::parse(const QString &hex, quint32 id)
{
    if (hex.size() != nce::kReplyRecordSize * 2)
        return std::nullopt;
    const QByteArray bytes = QByteArray::fromHex(hex.toLatin1());
    if (bytes.size() != nce::kReplyRecordSize || bytes.toHex().toUpper() != hex.toUpper().toLatin1())
        return std::nullopt;
    ReplyRecord r;
    r.status = static_cast<quint8>(bytes[0]);
    r.sent = static_cast<quint8>(bytes[1]);
    r.expected = static_cast<quint8>(bytes[2]);
    r.received = static_cast<quint8>(bytes[3]);
    r.data = bytes.mid(nce::kReplyDataOffset);
    r.id = id;
    r.text = hex;
    return r;
}

bool ReplyRecord::complete() const
{
    if (status == nce::kStatusComplete)
        return true;
    return (status & 0x0F) == 0x0D;
}
