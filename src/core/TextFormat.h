// Small text renderings shared by the logs and displays: command bytes as hexadecimal, log time stamps and
// zero-padded numbers.
#pragma once

#include <QByteArray>
#include <QString>

namespace TextFormat {

// Two upper-case hexadecimal digits per byte, no separators ("000AFF").
QString BytesToHex(const QByteArray &bytes);
// Seconds since midnight as "00000.000".
QString LogTime(double secondsSinceMidnight);
// A whole number with leading zeros to `digits` places ("007"); a negative number keeps its sign.
QString Zeros(int value, int digits);

} // namespace TextFormat
