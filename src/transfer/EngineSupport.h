// Small helpers the jobs of the transfer engine share: opcodes as command bytes and the number forms
// of captions, log lines and backup names.
#pragma once

#include "nce/Protocol.h"

#include <QString>
#include <cstdint>

namespace engine {

inline int op(nce::Op o) { return static_cast<int>(o); }

inline QString hexNoPad(std::uint32_t a) { return QString::number(a, 16).toUpper(); }

inline QString hex2(int b) { return QStringLiteral("%1").arg(b & 0xFF, 2, 16, QLatin1Char('0')).toUpper(); }

inline QString hex4(std::uint32_t a) { return QStringLiteral("%1").arg(a, 4, 16, QLatin1Char('0')).toUpper(); }

inline QString two(int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); }

} // namespace engine
