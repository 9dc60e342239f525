// Saving a diagnostic log: the text and one more CR LF, written whole or not at all, so that a failed save
// leaves both the old file and the log in the program as they were.
#pragma once

#include <QString>

namespace backup {

// The error text to show ("Bad Filename or Cannot Access Selected File" or "Device I/O Error or Disk Full"),
// empty when the file was written.
QString saveLogText(const QString &path, const QString &text);

// The default file name of a log saved today: the stem and the date in the "Medium Date" form.
QString logFileName(const QString &stem);

} // namespace backup
