/*
 * Builds the server's intervals. The constructor bounds the scale and the line allowance,
 * fromEnvironment reads both from the environment, and scaled multiplies an interval by the scale.
 */
#include "ServerTiming.h"

#include <QString>
#include <QtGlobal>
#include <algorithm>
#include <cmath>

// A scale that is zero, negative, NaN or infinite falls back to 1, and one above 100 is cut to
// 100. The allowance is held to 0..10000 ms.
ServerTiming::ServerTiming(double scale, std::chrono::milliseconds lineAllowance)
    : m_scale(scale > 0.0 && std::isfinite(scale) ? std::min(scale, 100.0) : 1.0),
      m_lineAllowance(std::clamp(lineAllowance, std::chrono::milliseconds(0), std::chrono::milliseconds(10000)))
{
}

ServerTiming ServerTiming::fromEnvironment()
{
    bool ok = false;
    const double scale = qEnvironmentVariable("MORVANE_SERVER_TIMESCALE").toDouble(&ok);
    bool allowanceOk = false;
    const int allowance = qEnvironmentVariable("MORVANE_SERVER_LINE_ALLOWANCE").toInt(&allowanceOk);
    // An unset or unparsable variable gives the default.
    return ServerTiming(ok ? scale : 1.0, std::chrono::milliseconds(allowanceOk ? allowance : 0));
}

std::chrono::milliseconds ServerTiming::scaled(std::chrono::milliseconds ms) const
{
    // Example: 50 ms at scale 0.001 rounds to 0 and then becomes 1 ms.
    const auto value = static_cast<long long>(std::llround(static_cast<double>(ms.count()) * m_scale));
    // A positive interval stays positive: a zero interval would make a timer spin.
    return std::chrono::milliseconds(ms.count() > 0 ? std::max(1LL, value) : 0LL);
}
