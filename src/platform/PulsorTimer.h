// The timer object of the program: an interval in milliseconds, an enable switch and one Timer signal per
// elapsed interval, on the owner's thread. It runs while it is enabled and its interval is above 0. Intervals
// pass through Intervals::of, and a timer attached to a ManualClock runs on that clock instead of a QTimer.
#pragma once

#include <QObject>
#include <QTimer>
#include <chrono>

class ManualClock;

class PulsorTimer : public QObject
{
    Q_OBJECT
public:
    explicit PulsorTimer(QObject *parent = nullptr, ManualClock *clock = nullptr);
    ~PulsorTimer() override;

    // The nominal interval; the timer runs on Intervals::of(interval).
    void setInterval(std::chrono::milliseconds interval);
    std::chrono::milliseconds interval() const { return m_interval; }
    void setEnabled(bool enabled);
    bool enabled() const { return m_enabled; }
    // Interval first, then the switch, as the program always arms its timers.
    void arm(std::chrono::milliseconds interval)
    {
        setInterval(interval);
        setEnabled(true);
    }
    // Interval 0 and disabled.
    void stop()
    {
        setEnabled(false);
        setInterval(std::chrono::milliseconds{0});
    }
    bool running() const { return m_enabled && m_interval.count() > 0; }

signals:
    void Timer();

private:
    friend class ManualClock;
    void restart();
    void fireFromClock();

    QTimer m_timer;
    ManualClock *m_clock = nullptr;
    std::chrono::milliseconds m_interval{0};
    bool m_enabled = false;
    std::chrono::milliseconds m_due{0}; // on a manual clock: the clock time of the next tick
};
