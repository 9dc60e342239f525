/*
 * Plays a queue of highlight and pause items one at a time. startNext takes the next item,
 * resolves a highlight to one or two screen rectangles, shapes the window to rings around them and
 * calls phase(). The single-shot timer then calls phase() again every kPhaseMs until kPhases are
 * done. A pause is a single timer run with nothing shown, and an item whose place doesn't resolve
 * is skipped. When the queue empties, flashEnded is emitted and each whenDone callback runs once.
 */
#include "tutorial/frmTutHiLite.h"

#include "platform/Intervals.h"

#include <QRegion>

#include <chrono>

frmTutHiLite::frmTutHiLite(Resolver resolver)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowTransparentForInput |
                           Qt::WindowDoesNotAcceptFocus),
      m_resolve(std::move(resolver))
{
    setObjectName(QStringLiteral("frmTutHiLite"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_QuitOnClose, false);
    setFocusPolicy(Qt::NoFocus);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(255, 255, 0));
    setPalette(p);
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &frmTutHiLite::phase);
}

void frmTutHiLite::highlight(const TutorialHighlight &place)
{
    // A flash starts here only when none is running; otherwise it waits its turn in the queue.
    m_queue.push_back({place, 0});
    if (!m_running)
        startNext();
}

void frmTutHiLite::pause(int ms)
{
    m_queue.push_back({{}, ms});
    if (!m_running)
        startNext();
}

void frmTutHiLite::stop()
{
    m_queue.clear();
    m_timer.stop();
    m_running = false;
    m_places.clear();
    hide();
    // Whoever waits is told at once, so that nothing waits for a flash that will never end.
    for (auto &then : std::exchange(m_waiters, {}))
        then();
}

void frmTutHiLite::whenDone(std::function<void()> then)
{
    if (!bHiLiteFlashing()) {
        then();
        return;
    }
    m_waiters.push_back(std::move(then));
}

void frmTutHiLite::startNext()
{
    m_places.clear();
    while (!m_queue.empty()) {
        Item item = m_queue.front();
        m_queue.pop_front();
        if (item.pauseMs > 0) {
            m_running = true;
            m_phase = kPhases; // a pause is one long phase with nothing shown
            m_timer.start(Intervals::of(std::chrono::milliseconds(item.pauseMs)));
            return;
        }
        const auto places = m_resolve ? m_resolve(item.place) : std::nullopt;
        if (!places || places->first.isEmpty())
            continue; // not there: nothing is shown
        m_places.push_back(places->first);
        if (!places->second.isEmpty())
            m_places.push_back(places->second);
        m_running = true;
        m_phase = 0;
        shapeAround();
        phase();
        return;
    }
    m_running = false;
    hide();
    emit flashEnded();
    for (auto &then : std::exchange(m_waiters, {}))
        then();
}

void frmTutHiLite::shapeAround()
{
    // One window over all the places, cut by its mask to a ring around each of them.
    QRect bounds;
    for (const QRect &r : m_places)
        bounds |= r.adjusted(-kBorder, -kBorder, kBorder, kBorder);
    QRegion outline;
    for (const QRect &r : m_places) {
        const QRect inner = r.translated(-bounds.topLeft());
        // For example, a place at (100, 100) sized 50 by 20, with kBorder 4, gives bounds at (96,
        // 96) sized 58 by 28. Inner becomes (4, 4) sized 50 by 20, and the ring is the 4-pixel
        // band between them.
        outline += QRegion(inner.adjusted(-kBorder, -kBorder, kBorder, kBorder)).subtracted(QRegion(inner));
    }
    setGeometry(bounds);
    setMask(outline);
}

void frmTutHiLite::phase()
{
    // After phase 8 the frame hides and the next item starts; a pause reaches this branch on its
    // only timeout.
    if (m_phase >= kPhases) {
        hide();
        startNext();
        return;
    }
    ++m_phase;
    // Shown in the odd phases, hidden in the even ones.
    setVisible(m_phase % 2 == 1);
    // The frame is raised each time it shows, so windows opened in the meantime stay under it.
    if (isVisible())
        raise();
    m_timer.start(Intervals::of(std::chrono::milliseconds(kPhaseMs)));
}
