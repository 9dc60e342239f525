// Small text renderings shared by the logs and displays: log time stamps and zero-padded numbers. (Command
// strings render through nce::commandHex.)
#pragma once

#include <QByteArray>
#include <QString>

namespace TextFormat {

// Seconds since midnight as "00000.000".
QString LogTime(double secondsSinceMidnight);
// A whole number with leading zeros to `digits` places ("007"); a negative number keeps its sign.
QString Zeros(int value, int digits);

} // namespace TextFormat
