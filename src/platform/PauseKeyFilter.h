// The Pause key starts the emergency stop in every window: an application-wide filter that sees the key before
// any control does. A window with a stop of its own (an operate panel) keeps the key for itself.
#pragma once

#include <QObject>
#include <QVariant>
#include <functional>


class PauseKeyFilter : public QObject
{
    Q_OBJECT
public:
    // `onPause` is given the widget the key was meant for.
    explicit PauseKeyFilter(std::function<void(QObject *target)> onPause, QObject *parent = nullptr)
        : QObject(parent), m_onPause(std::move(onPause))
    {
    }

    // Pause in this window (any of its controls) goes to the window's own key handling.
    static void leaveToWindow(QObject *window) { window->setProperty(kOwnPauseKey, true); }
    static constexpr const char *kOwnPauseKey = "morvaneOwnPauseKey";

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::function<void(QObject *)> m_onPause;
};
