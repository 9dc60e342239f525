// Small text renderings shared by the logs, displays and menus: log time stamps, zero-padded numbers, menu paths.
// (Command strings render through nce::commandHex.)
#pragma once

#include <QByteArray>
#include <QString>

namespace TextFormat {

// Seconds since midnight as "00000.000".
QString LogTime(double secondsSinceMidnight);
// A whole number with leading zeros to `digits` places ("007"); a negative number keeps its sign.
QString Zeros(int value, int digits);
// A file path as a menu entry shows it: up to 60 characters as it is, a longer one as its first 12 and last 41
// characters around " ... ".
QString MenuPath(const QString &path);

// The line end of message texts and of the text files the program writes.
inline const QString CrLf = QStringLiteral("\r\n");

} // namespace TextFormat
