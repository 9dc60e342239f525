/*
 * Gives each delayed call its own single-shot QTimer, keyed by a token so cancel can stop it; a
 * timer that fires removes itself before running its function.
 */
#include "link/LinkScheduler.h"

#include "platform/Intervals.h"

#include <QHash>
#include <QTimer>

int QtLinkScheduler::after(std::chrono::milliseconds delay, std::function<void()> fn)
{
    // Skips 0 on wrap-around, keeping tokens nonzero.
    const int token = ++m_next == 0 ? ++m_next : m_next;
    auto *t = new QTimer(this);
    t->setSingleShot(true);
    m_timers.insert(token, t);
    connect(t, &QTimer::timeout, this, [this, token, t, fn = std::move(fn)] {
        m_timers.remove(token);
        t->deleteLater();
        fn();
    });
    t->start(Intervals::of(delay));
    return token;
}

void QtLinkScheduler::cancel(int token)
{
    if (QObject *t = m_timers.take(token)) {
        static_cast<QTimer *>(t)->stop();
        t->deleteLater();
    }
}
