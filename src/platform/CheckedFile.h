// Reading a whole file that a user picked or a setting names, safely: only a regular file is opened (a device
// never ends, a pipe waits for a writer for good), and only up to a size that its format can reach, so that a
// wrong pick is refused with a reason instead of filling memory or freezing the window.
#pragma once

#include <QByteArray>
#include <QString>

struct CheckedRead {
    QByteArray bytes;
    // 0 when read; else the file-layer number the commands' messages group by: 53 no such file, 70 permission
    // denied, 75 not a regular file, too large or cannot be opened, 57 a read that failed part-way.
    int errorNumber = 0;
    QString reason; // why, for the user: empty when read
    bool ok() const { return errorNumber == 0; }
};

namespace checkedfile {

// Largest sizes of the files the program reads, with room to spare over what its writers produce.
constexpr qint64 kMimicSetMax = 8 * 1024 * 1024; // 32 diagrams of short cell texts
constexpr qint64 kAllocationMax = 64 * 1024;     // 64 AIU records of 160 characters
constexpr qint64 kMacroFileMax = 256 * 1024;     // route lists and macro backups: at most 256 macros
constexpr qint64 kMemoryBackupMax = 1024 * 1024; // a whole 64 KiB memory image as text lines
constexpr qint64 kConsistBackupMax = 64 * 1024;  // 96 lines of 47 characters at most
constexpr qint64 kComboBackupMax = 64 * 1024;    // about a hundred lines of 47 characters

CheckedRead read(const QString &path, qint64 maxBytes);

// A message text followed by the reason of a failed read (nothing added when there is none).
QString withReason(const QString &text, const CheckedRead &r);

// The load message of a failed read as the backup and macro commands word it ("Error " and the number and
// "Bad Filename or Cannot Access Selected File", or "Device I/O Error" for a read that broke off), then why.
QString loadErrorText(const CheckedRead &r);

} // namespace checkedfile
