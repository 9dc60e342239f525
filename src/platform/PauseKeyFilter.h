// The Pause key starts the emergency stop in every window: an application-wide filter that sees the key before
// any control does.
#pragma once

#include <QObject>
#include <functional>

class PauseKeyFilter : public QObject
{
    Q_OBJECT
public:
    explicit PauseKeyFilter(std::function<void()> onPause, QObject *parent = nullptr)
        : QObject(parent), m_onPause(std::move(onPause))
    {
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::function<void()> m_onPause;
};
