#include "platform/PulsorTimer.h"

#include "platform/Intervals.h"
#include "platform/ManualClock.h"

PulsorTimer::PulsorTimer(QObject *parent, ManualClock *clock) : QObject(parent), m_clock(clock)
{
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &PulsorTimer::Timer);
    if (m_clock)
        m_clock->attach(this);
}

PulsorTimer::~PulsorTimer()
{
    if (m_clock)
        m_clock->detach(this);
}

void PulsorTimer::setInterval(std::chrono::milliseconds interval)
{
    m_interval = interval.count() < 0 ? std::chrono::milliseconds{0} : interval;
    restart();
}

void PulsorTimer::setEnabled(bool enabled)
{
    m_enabled = enabled;
    restart();
}

void PulsorTimer::restart()
{
    if (m_clock) {
        if (running())
            m_due = m_clock->now() + Intervals::of(m_interval);
        return;
    }
    if (running())
        m_timer.start(Intervals::of(m_interval));
    else
        m_timer.stop();
}

void PulsorTimer::fireFromClock()
{
    m_due = m_due + Intervals::of(m_interval);
    emit Timer();
}
