// A release number as the program and the maker's version record give it: whole numbers separated by dots
// ("4.4.348"), compared number by number from the left. Text that is anything else is no version.
#pragma once

#include <QList>
#include <QString>
#include <compare>
#include <optional>

class ReleaseVersion
{
public:
    // Nothing for an empty text, an empty part ("4..3"), a part that is not all digits, or a part above 999999.
    static std::optional<ReleaseVersion> parse(const QString &text);

    QString toString() const;
    const QList<int> &parts() const { return m_parts; }

    // Missing trailing parts count as 0, so 4.4 equals 4.4.0.
    std::strong_ordering operator<=>(const ReleaseVersion &other) const;
    bool operator==(const ReleaseVersion &other) const { return (*this <=> other) == 0; }

private:
    QList<int> m_parts;
};
