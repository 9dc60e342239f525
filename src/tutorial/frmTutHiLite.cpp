#include "tutorial/frmTutHiLite.h"

#include "platform/Intervals.h"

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
    setWindowOpacity(kAlpha / 255.0);
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &frmTutHiLite::phase);
}

void frmTutHiLite::highlight(const TutorialHighlight &place)
{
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
    hide();
}

void frmTutHiLite::startNext()
{
    while (!m_queue.empty()) {
        Item item = m_queue.front();
        m_queue.pop_front();
        if (item.pauseMs > 0) {
            m_running = true;
            m_phase = kPhases; // a pause is one long phase with nothing shown
            m_first = m_second = QRect();
            m_timer.start(Intervals::of(std::chrono::milliseconds(item.pauseMs)));
            return;
        }
        const auto places = m_resolve ? m_resolve(item.place) : std::nullopt;
        if (!places || places->first.isEmpty())
            continue; // not there: nothing is shown
        m_first = places->first;
        m_second = places->second;
        m_running = true;
        m_phase = 0;
        phase();
        return;
    }
    m_running = false;
    hide();
    emit flashEnded();
}

void frmTutHiLite::phase()
{
    if (m_phase >= kPhases) {
        hide();
        startNext();
        return;
    }
    ++m_phase;
    const bool odd = m_phase % 2 == 1;
    if (m_second.isEmpty()) {
        // Blink in place: shown in the odd phases.
        setGeometry(m_first);
        setVisible(odd);
    } else {
        setGeometry(odd ? m_first : m_second);
        show();
    }
    if (isVisible())
        raise();
    m_timer.start(Intervals::of(std::chrono::milliseconds(kPhaseMs)));
}
