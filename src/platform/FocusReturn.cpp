#include "platform/FocusReturn.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

namespace {

// A window of its own that a user works in: not a menu, list, tip or splash.
bool userWindow(const QWidget *w)
{
    if (!w->isWindow())
        return false;
    const Qt::WindowType type = w->windowType();
    return type == Qt::Window || type == Qt::Dialog || type == Qt::Sheet;
}

bool takesKeys(const QWidget *w) { return w && w->isVisible() && w->isEnabled() && w->focusPolicy() != Qt::NoFocus; }

// The first control Tab reaches in the window.
QWidget *firstTabStop(QWidget *window)
{
    for (QWidget *w = window->nextInFocusChain(); w && w != window; w = w->nextInFocusChain())
        if (w->window() == window && takesKeys(w) && (w->focusPolicy() & Qt::TabFocus))
            return w;
    return nullptr;
}

} // namespace

FocusReturn::FocusReturn(QObject *parent) : QObject(parent)
{
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
        if (now)
            m_lastFocus.insert(now->window(), now);
    });
}

bool FocusReturn::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if ((type != QEvent::Show && type != QEvent::Hide && type != QEvent::WindowActivate) || !watched->isWidgetType())
        return false;
    auto *window = static_cast<QWidget *>(watched);
    if (!userWindow(window))
        return false;
    if (type == QEvent::WindowActivate) {
        m_lastActive = window;
        return false;
    }
    if (event->spontaneous())
        return false;
    if (type == QEvent::Show) {
        ++m_shown;
        // The control with the keys; with none (it was turned off as this window was asked for), the one that had
        // them last in the active window, or that window.
        QWidget *focus = QApplication::focusWidget();
        if (!focus && QApplication::activeWindow()) {
            focus = m_lastFocus.value(QApplication::activeWindow());
            if (!focus)
                focus = QApplication::activeWindow();
        }
        m_openers.insert(window, focus && focus->window() != window ? focus : nullptr);
        return false;
    }
    const QPointer<QWidget> opener = m_openers.take(window);
    m_lastFocus.remove(window);
    // Only the window the user was in hands the keys back (by the time it hides, it may no longer be the active
    // one); one closed while they were in another leaves them there.
    if (opener && m_lastActive == window) {
        // Once the closing handler has run to its end (it may turn controls back on, or open another window).
        const quint64 shown = m_shown;
        QTimer::singleShot(0, this, [this, opener, shown] { giveBack(opener, shown); });
    }
    return false;
}

void FocusReturn::giveBack(const QPointer<QWidget> &opener, quint64 shownBefore)
{
    // Another window came up meanwhile: the keys are its.
    if (!opener || m_shown != shownBefore)
        return;
    QWidget *window = opener->window();
    if (!window->isVisible())
        return;
    const QWidget *modal = QApplication::activeModalWidget();
    const QWidget *active = QApplication::activeWindow();
    if ((modal && modal != window) || (active && active != window))
        return;
    if (!active)
        window->activateWindow();
    // A control of the window that has the keys is the window's own choice (Qt gave them back, or the window
    // moved them on purpose): it stands.
    if (takesKeys(window->focusWidget()))
        return;
    // Nothing has them: the control that opened the closed window, else the window's first Tab stop.
    QWidget *target = takesKeys(opener) ? opener.data() : firstTabStop(window);
    if (target)
        target->setFocus(Qt::OtherFocusReason);
}
