// A message service whose boxes run their own event loop, as a real box does. While the first box is open it
// presses a button through Qt's accessibility interface (as a screen reader or switch access does), waits for the
// press to land, and then runs inside that loop whatever was queued for deletion: a window freed at that point
// would be freed under the handler that asked for the box. Records the messages and whether `watched` was gone.
#pragma once

#include "platform/MessageService.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QCoreApplication>
#include <QEventLoop>
#include <QPointer>
#include <QStringList>
#include <QTimer>

struct PressWhileMessageOpen : MessageService {
    QStringList shown;
    QStringList titles;
    QPointer<QAbstractButton> button; // pressed while the first box is open
    QPointer<QObject> watched;        // the window that must outlive the box
    bool pressed = false;
    bool freedWhileOpen = false;

    Msg::Answer MsgBoxCentre(const QString &message, Msg::Style style, const QString &title) override
    {
        shown << message;
        titles << title;
        QEventLoop loop;
        QTimer::singleShot(0, &loop, [&] {
            if (pressed || !button) {
                loop.quit();
                return;
            }
            pressed = true;
            QObject::connect(button, &QAbstractButton::clicked, &loop, [&] {
                QTimer::singleShot(0, &loop, [&] {
                    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                    freedWhileOpen = watched.isNull();
                    loop.quit();
                });
            });
            QAccessibleInterface *face = QAccessible::queryAccessibleInterface(button.data());
            if (!face || !face->actionInterface()) {
                loop.quit();
                return;
            }
            face->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        });
        // Bounded: a press that never lands ends the box all the same, and the test sees no effect.
        QTimer::singleShot(60000, &loop, &QEventLoop::quit);
        loop.exec();
        return Msg::dismissResult(style);
    }
};
