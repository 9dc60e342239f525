// The highlight frame: a yellow outline that flashes around the parts of the screen a tutorial page talks about.
// It is a window shaped by a mask to the outline alone, so what it points at stays in sight with or without a
// compositing window manager. Flashes are queued and played one after another, each 8 phases of half a second:
// the places of one flash (one or two) are framed together in the odd phases. It takes no input and never takes
// the focus; stop() ends every flash at once and hides it.
#pragma once

#include "tutorial/TutorialDemos.h"

#include <QRect>
#include <QTimer>
#include <QWidget>

#include <deque>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

class frmTutHiLite : public QWidget
{
    Q_OBJECT
public:
    // Screen rectangles of a place (the second empty when there is one); nothing when it is not there.
    using Resolver = std::function<std::optional<std::pair<QRect, QRect>>(const TutorialHighlight &)>;

    explicit frmTutHiLite(Resolver resolver);

    void highlight(const TutorialHighlight &place);
    void pause(int ms);
    void stop();
    // `then` runs when every flash queued so far has ended, or at stop() (at once when none runs).
    void whenDone(std::function<void()> then);
    // A flash is running or waiting.
    bool bHiLiteFlashing() const { return m_running || !m_queue.empty(); }
    // The screen rectangles framed by the flash that runs, empty between flashes.
    const std::vector<QRect> &framed() const { return m_places; }

    static constexpr int kPhases = 8;
    static constexpr int kPhaseMs = 500;
    // The outline's width in pixels, drawn outside the framed rectangle.
    static constexpr int kBorder = 4;

signals:
    void flashEnded();

private:
    struct Item {
        TutorialHighlight place;
        int pauseMs = 0;
    };
    void startNext();
    void phase();
    void shapeAround();

    Resolver m_resolve;
    std::deque<Item> m_queue;
    std::vector<std::function<void()>> m_waiters;
    QTimer m_timer;
    bool m_running = false;
    int m_phase = 0;
    std::vector<QRect> m_places;
};
