// Delayed work of the link: the 200 ms tick, reply deadlines and the fixed pauses of the connection steps.
// The real scheduler runs on Qt timers, every interval read through Intervals; tests use a fake clock that
// they advance by hand.
#pragma once

#include <QHash>
#include <QObject>
#include <chrono>
#include <functional>

class LinkScheduler
{
public:
    virtual ~LinkScheduler() = default;
    // Runs `fn` once after `delay`; returns a token for cancel(). Tokens are never 0.
    virtual int after(std::chrono::milliseconds delay, std::function<void()> fn) = 0;
    virtual void cancel(int token) = 0;
};

class QtLinkScheduler : public QObject, public LinkScheduler
{
    Q_OBJECT
public:
    using QObject::QObject;
    int after(std::chrono::milliseconds delay, std::function<void()> fn) override;
    void cancel(int token) override;

private:
    int m_next = 0;
    QHash<int, QObject *> m_timers;
};
