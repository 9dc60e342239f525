// When a window the user was in closes, the keys go back to the control that had them when it came up (the list a
// menu entry was chosen from, the button that opened it). Qt makes another window active and gives the keys back
// to the control that had them there, but not when that control was turned off meanwhile (a window that holds the
// link turns the list off): the window is then left with no control that takes the keys, and the arrows do nothing
// until Tab. An application-wide filter, so that every window gives the keys back without code of its own.
#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>

class QWidget;

class FocusReturn : public QObject
{
    Q_OBJECT
public:
    explicit FocusReturn(QObject *parent = nullptr);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void giveBack(const QPointer<QWidget> &opener, quint64 shownBefore);

    QHash<const QObject *, QPointer<QWidget>> m_openers;   // shown window: the control that had the keys then
    QHash<const QObject *, QPointer<QWidget>> m_lastFocus; // window: its control that had the keys last
    quint64 m_shown = 0;                                   // windows shown so far
    QPointer<QWidget> m_lastActive;                        // the window that last had the keys
};
