#include "transfer/TransferReply.h"

TransferReply::TransferReply(const QString& hex) : m_text(hex.toUpper())
{
    if (m_text.size() != 64)
        return;
    for (QChar c : m_text)
        if (!c.isDigit() && (c < QLatin1Char('A') || c > QLatin1Char('F')))
            return;
    m_bytes = QByteArray::fromHex(m_text.toLatin1());
    m_status = static_cast<std::uint8_t>(m_bytes.at(0));
    m_received = static_cast<std::uint8_t>(m_bytes.at(3));
}

QString TransferReply::incomplete()
{
    return QStringLiteral("0E") + QString(62, QLatin1Char('0'));
}

int TransferReply::data(int k) const
{
    const int i = 3 + k;
    if (k < 1 || i >= m_bytes.size())
        return 0;
    return static_cast<std::uint8_t>(m_bytes.at(i));
}

QString TransferReply::dataHex(int first, int count) const
{
    QString out;
    out.reserve(count * 2);
    for (int k = first; k < first + count; ++k)
        out += QStringLiteral("%1").arg(data(k), 2, 16, QLatin1Char('0')).toUpper();
    return out;
}
