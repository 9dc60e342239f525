// A window's own questions and reports, and its own freeing. Each message asked through `HeldMessages` counts as
// open on the window (OpenMessages) while its box runs, whichever window the service places the box over; a
// window that frees itself does so through `freeWhenNoMessage` or `deleteOnCloseAfterMessages`, so that it is
// never deleted while a box asked from one of its handlers still runs its own event loop.
#pragma once

#include "platform/MessageService.h"
#include "platform/OpenMessages.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>
#include <utility>

class HeldMessages : public MessageService
{
public:
    HeldMessages(QObject *window, std::function<MessageService &()> service)
        : m_window(window), m_service(std::move(service))
    {
    }
    Msg::Answer MsgBoxCentre(const QString &message, Msg::Style style, const QString &title) override
    {
        std::optional<OpenMessages::Hold> hold;
        if (m_window)
            hold.emplace(OpenMessages::of(m_window));
        return m_service().MsgBoxCentre(message, style, title);
    }

private:
    QPointer<QObject> m_window;
    std::function<MessageService &()> m_service;
};

// Queues the window's deletion now, or once the last box open on it has returned.
inline void freeWhenNoMessage(QObject *window)
{
    if (!window)
        return;
    QPointer<QObject> held(window);
    OpenMessages::of(window).whenNone([held] {
        if (held)
            held->deleteLater();
    });
}

// For a window that deletes itself on close: called from its closeEvent once the close is accepted. While a box of
// the window is open, the close only hides it, and the deletion waits for the box.
inline void deleteOnCloseAfterMessages(QWidget *window)
{
    if (!window->testAttribute(Qt::WA_DeleteOnClose) || !OpenMessages::of(window).any())
        return;
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    freeWhenNoMessage(window);
}
