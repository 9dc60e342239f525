// The one helper that waits with a deadline while the event loop keeps running (events, timers and server
// signals are served inside the wait). Every wait in the program has a bound; the caller handles the time-out.
#pragma once

#include <chrono>
#include <functional>

class ManualClock;

class BoundedWait
{
public:
    enum class Outcome { Done, TimedOut, Aborted };

    // Waits until `done` answers true, `abort` (when given) answers true, or `limit` (scaled through
    // Intervals) has passed. On a ManualClock the limit is measured in that clock's time, and the wait only
    // processes events that are already pending between checks, so tests drive it without real time.
    static Outcome until(const std::function<bool()> &done, std::chrono::milliseconds limit,
                         const std::function<bool()> &abort = {}, ManualClock *clock = nullptr);
};
