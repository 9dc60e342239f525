// Every interval of the command server, read through one place so that tests can run the same state
// machines on a shortened scale. The serial read time-outs are the station's own and are never scaled.
#pragma once

#include <chrono>

class ServerTiming
{
public:
    explicit ServerTiming(double scale = 1.0, std::chrono::milliseconds lineAllowance = {});
    // Scale from the environment variable MORVANE_SERVER_TIMESCALE (a factor such as 0.1; default 1), the line
    // allowance from MORVANE_SERVER_LINE_ALLOWANCE (milliseconds; default 0).
    static ServerTiming fromEnvironment();

    double scale() const { return m_scale; }
    // Time a reply may take beyond the station's own read time-out. A station answers well within that; a
    // simulated station on a loaded machine may not, so the tests and the demo give it this much more (at most
    // 10 s). Never scaled.
    std::chrono::milliseconds lineAllowance() const { return m_lineAllowance; }

    std::chrono::milliseconds firstRequest() const { return scaled(std::chrono::milliseconds(10)); }
    std::chrono::milliseconds firstStopRequest() const { return scaled(std::chrono::milliseconds(5)); }
    std::chrono::milliseconds serviceTick() const { return scaled(std::chrono::milliseconds(50)); }
    std::chrono::milliseconds waiting() const { return scaled(std::chrono::milliseconds(2000)); }
    std::chrono::milliseconds searchAgain() const { return scaled(std::chrono::milliseconds(5000)); }
    std::chrono::milliseconds scanSettle() const { return scaled(std::chrono::milliseconds(200)); }
    std::chrono::milliseconds usbEmStopPause() const { return scaled(std::chrono::milliseconds(4000)); }

    std::chrono::milliseconds scaled(std::chrono::milliseconds ms) const;

private:
    double m_scale = 1.0;
    std::chrono::milliseconds m_lineAllowance{0};
};
