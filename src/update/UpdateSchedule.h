// The schedule of the update check: when a check is due, what the settings ChkFreq and ChkLast become, and the
// access type a check reports. Pure rules over the stored texts and the day; the callers read and write the
// settings. Days are stored as ISO 8601 dates ("2026-12-14"), whatever the user's locale.
#pragma once

#include <QDate>
#include <QString>
#include <optional>

namespace UpdateSchedule {

QString storedDay(const QDate &day);
// Nothing for text that is no ISO 8601 date.
std::optional<QDate> readStoredDay(const QString &text);

// The scheduled check's rule, from the stored ChkFreq and ChkLast ("0" when absent).
struct Due {
    bool due = false;
    std::optional<QString> writeFreq;  // the new ChkFreq, when it changes
    std::optional<QString> accessType; // the access type to report, when the schedule names one
    std::optional<QString> writeLast;  // ChkLast, when it was absent or no date
};
Due scheduledDue(const QString &freq, const QString &last, const QDate &today);

// What the update window shows and stores when it opens, from the stored ChkFreq.
struct WindowSchedule {
    enum Option { AtStart = 0, EveryDays = 1, Never = 2 };
    Option option = AtStart;
    int days = 30;
    std::optional<QString> writeFreq;
    QString accessType;
};
WindowSchedule windowSchedule(const QString &freq);

// The day count typed into the window: 0 or less becomes "1", 100 or more "99"; nothing for text that is not a
// whole number (the stored schedule then stays as it was).
std::optional<QString> clampDays(const QString &typed);

// The access type of a download: characters 4 to 8 become "Fetch", the length kept.
QString fetchAccessType(const QString &accessType);

} // namespace UpdateSchedule
