// The schedule of the update check and the version record on the maker's server: when a check is due, what the
// settings become, the access type a check reports, and the release that a version record names. Pure rules over
// texts and dates; the callers read and write the settings.
#pragma once

#include <QDate>
#include <QString>
#include <optional>

namespace UpdateSchedule {

// The stored day of the last check: "dd-MMM-yy" in the C locale (years 2000-2099).
QString mediumDate(const QDate &day);
std::optional<QDate> readMediumDate(const QString &text);

// The scheduled check's rule, from the stored ChkFreq and ChkLast ("0" when absent).
struct Due {
    bool due = false;
    std::optional<QString> writeFreq;  // the new ChkFreq, when it changes
    std::optional<QString> accessType; // the access type to report, when the schedule names one
    std::optional<QString> writeLast;  // ChkLast, when it was absent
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

// The running program's release number: its version numbers written one after the other ("4.4.348" -> 44348).
qint64 runningReleaseNumber(const QString &version);

} // namespace UpdateSchedule

// The version record "CurrentVersion.txt": the set-up file's name on the first line, the release details after.
struct VersionRecord {
    qint64 release = 0;
    QString setupFile, title, details, versionText;

    // Nothing when the first line does not carry a release in the expected places, or when the set-up file's name
    // holds anything but letters, digits, '-', '_' and '.' (the name is sent to the server and proposed as a file).
    static std::optional<VersionRecord> parse(const QString &text);
};
