// A fake clock for tests: timers attached to it fire only when the test advances it, in time order, with no
// real waiting. Bounded waits given the same clock measure its time instead of the wall clock.
#pragma once

#include <QObject>
#include <chrono>
#include <vector>

class PulsorTimer;

class ManualClock : public QObject
{
    Q_OBJECT
public:
    explicit ManualClock(QObject *parent = nullptr);

    std::chrono::milliseconds now() const { return m_now; }
    // Moves time on by `step`, firing every attached timer that falls due on the way, earliest first. A timer
    // re-armed by its own handler fires again if its next time is still inside the step.
    void advance(std::chrono::milliseconds step);

private:
    friend class PulsorTimer;
    void attach(PulsorTimer *timer);
    void detach(PulsorTimer *timer);

    std::chrono::milliseconds m_now{0};
    std::vector<PulsorTimer *> m_timers;
};
