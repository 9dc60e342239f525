// The highlight frame: a translucent yellow rectangle that flashes over the part of the screen a tutorial page
// talks about. Flashes are queued and played one after another, each 8 phases of half a second: one place
// blinks on and off, two places take turns. It takes no input and never takes the focus; stop() ends every
// flash at once and hides it.
#pragma once

#include "tutorial/TutorialDemos.h"

#include <QRect>
#include <QTimer>
#include <QWidget>

#include <deque>
#include <functional>
#include <optional>
#include <utility>

class frmTutHiLite : public QWidget
{
    Q_OBJECT
public:
    // Screen rectangles of a place (the second empty when it blinks in place); nothing when it is not there.
    using Resolver = std::function<std::optional<std::pair<QRect, QRect>>(const TutorialHighlight &)>;

    explicit frmTutHiLite(Resolver resolver);

    void highlight(const TutorialHighlight &place);
    void pause(int ms);
    void stop();
    // A flash is running or waiting.
    bool bHiLiteFlashing() const { return m_running || !m_queue.empty(); }

    static constexpr int kPhases = 8;
    static constexpr int kPhaseMs = 500;
    static constexpr int kAlpha = 112;

signals:
    void flashEnded();

private:
    struct Item {
        TutorialHighlight place;
        int pauseMs = 0;
    };
    void startNext();
    void phase();

    Resolver m_resolve;
    std::deque<Item> m_queue;
    QTimer m_timer;
    bool m_running = false;
    int m_phase = 0;
    QRect m_first, m_second;
};
