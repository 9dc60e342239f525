// The Pause key starts the emergency stop in every window: an application-wide filter that sees the key before
// any control does.
#pragma once

#include <QObject>
#include <functional>

class PauseKeyFilter : public QObject
{
    Q_OBJECT
public:
    // `onPause` is given the object the key was meant for.
    explicit PauseKeyFilter(std::function<void(QObject *target)> onPause, QObject *parent = nullptr)
        : QObject(parent), m_onPause(std::move(onPause))
    {
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::function<void(QObject *)> m_onPause;
};
