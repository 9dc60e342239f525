// The alert window as the core drives it: the one window that reports an emergency stop, a track-power loss and
// a few operating warnings. The window itself implements it.
#pragma once

#include <QString>

class UserAlert
{
public:
    static constexpr int Warning = 1;
    static constexpr int Stop = 2;

    virtual ~UserAlert() = default;
    // Fills and shows the window (kind 1 warning, any other value stop); sets the state's bAlertShown.
    virtual void ShowUserAlert(const QString &caption, int kind, const QString &subject, const QString &note) = 0;
    virtual void setResumeVisible(bool visible) = 0;
    // Unloads the window (the exit path, the server's report that a stop has ended).
    virtual void closeAlert() = 0;
};
