// The message boxes of a window: modal, owned by the window (or by the window opened over it that the user is
// working in), centred over it, on top and clamped to the screen.
#pragma once

#include "platform/MessageService.h"

#include <QPointer>
#include <QWidget>

class WidgetMessageService : public MessageService
{
public:
    explicit WidgetMessageService(QWidget *owner) : m_owner(owner) {}
    Msg::Answer MsgBoxCentre(const QString &message, Msg::Style style, const QString &title) override;
    // The window a box goes over: `active` when it is a window opened over `owner` (at any depth), else `owner`.
    static QWidget *boxOwner(QWidget *owner, QWidget *active);

private:
    QPointer<QWidget> m_owner;
};
