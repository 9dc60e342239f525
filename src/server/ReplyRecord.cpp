/*
 * Fills and formats the 32-byte reply record. Data bytes go in after the four header bytes, and
 * both text forms print every byte as two upper-case hex digits.
 */
#include "ReplyRecord.h"

#include <QByteArray>

void ReplyRecord::setData(const QByteArray &bytes)
{
    // Bytes past kReplyDataMax are dropped, so index 4 + k stays inside the record.
    const int n = std::min<int>(bytes.size(), nce::kReplyDataMax);
    for (int k = 0; k < n; ++k)
        m_bytes[4 + k] = static_cast<std::uint8_t>(bytes[k]);
}

QString ReplyRecord::spacedHex() const
{
    QString text;
    // 32 digit pairs plus 31 separating spaces make 95 characters.
    text.reserve(95);
    for (int k = 0; k < nce::kReplyRecordSize; ++k) {
        if (k > 0)
            text += QLatin1Char(' ');
        text += QStringLiteral("%1").arg(m_bytes[k], 2, 16, QLatin1Char('0')).toUpper();
    }
    return text;
}

QString ReplyRecord::hex() const
{
    QString text;
    text.reserve(64);
    for (auto b : m_bytes)
        text += QStringLiteral("%1").arg(b, 2, 16, QLatin1Char('0')).toUpper();
    return text;
}
