/*
 * Turns dotted release text into a list of numbers, writes it back, and orders two versions part
 * by part.
 */
#include "update/ReleaseVersion.h"

std::optional<ReleaseVersion> ReleaseVersion::parse(const QString &text)
{
    if (text.isEmpty())
        return std::nullopt;
    ReleaseVersion v;
    for (const QString &part : text.split(QLatin1Char('.'))) {
        // Six digits at most keeps toInt within int; "04" passes and reads as 4, so toString then
        // gives "4".
        if (part.isEmpty() || part.size() > 6)
            return std::nullopt;
        for (const QChar c : part)
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return std::nullopt;
        v.m_parts.append(part.toInt());
    }
    return v;
}

QString ReleaseVersion::toString() const
{
    QStringList parts;
    for (const int p : m_parts)
        parts << QString::number(p);
    return parts.join(QLatin1Char('.'));
}

std::strong_ordering ReleaseVersion::operator<=>(const ReleaseVersion &other) const
{
    const qsizetype n = std::max(m_parts.size(), other.m_parts.size());
    for (qsizetype i = 0; i < n; ++i) {
        // value(i, 0) gives 0 past the end: 4.4 against 4.4.1 compares 0 with 1.
        const int a = m_parts.value(i, 0), b = other.m_parts.value(i, 0);
        if (a != b)
            return a <=> b;
    }
    return std::strong_ordering::equal;
}
