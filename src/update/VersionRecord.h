// The version record "CurrentVersion.txt" on the maker's server: the set-up file's name on the first line (the
// release is read from it: "Morvane44-348-SetUp.exe" is release 4.4.348), the release details on the lines after.
// A details line "SHA-256: <64 hex digits>" or "Size: <bytes>" gives what the downloaded set-up file must match;
// those lines are not shown as details.
#pragma once

#include "update/ReleaseVersion.h"

#include <QByteArray>
#include <QString>
#include <optional>
#include <variant>

struct VersionRecord {
    ReleaseVersion version;
    QString setupFile;   // a plain file name: no folder, never "." or ".."
    QString title;       // "Morvane Release 44-348"
    QString details;     // the lines after the first, without the check lines
    QString versionText; // "4.4.348"
    QByteArray sha256;   // 32 bytes when the record gives the set-up file's hash
    std::optional<qint64> size;

    // The record, or the reason it cannot be read.
    static std::variant<VersionRecord, QString> parse(const QString &text);
};
