#include "platform/BoundedWait.h"

#include "platform/Intervals.h"
#include "platform/ManualClock.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

BoundedWait::Outcome BoundedWait::until(const std::function<bool()> &done, std::chrono::milliseconds limit,
                                        const std::function<bool()> &abort, ManualClock *clock)
{
    const auto check = [&]() -> int {
        if (done())
            return 1;
        if (abort && abort())
            return 2;
        return 0;
    };
    if (int r = check())
        return r == 1 ? Outcome::Done : Outcome::Aborted;

    if (clock) {
        const auto end = clock->now() + Intervals::of(limit);
        while (clock->now() < end) {
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            if (int r = check())
                return r == 1 ? Outcome::Done : Outcome::Aborted;
            // Nothing will change unless time moves: let the fake clock move in small steps.
            clock->advance(std::chrono::milliseconds{10});
        }
        if (int r = check())
            return r == 1 ? Outcome::Done : Outcome::Aborted;
        return Outcome::TimedOut;
    }

    QDeadlineTimer deadline(Intervals::of(limit));
    QEventLoop loop;
    QTimer poll;
    Outcome outcome = Outcome::TimedOut;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (int r = check()) {
            outcome = r == 1 ? Outcome::Done : Outcome::Aborted;
            loop.quit();
        } else if (deadline.hasExpired()) {
            outcome = Outcome::TimedOut;
            loop.quit();
        }
    });
    poll.start(5);
    loop.exec();
    return outcome;
}
