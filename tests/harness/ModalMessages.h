// A message service whose boxes run their own event loop, as a real box does, and that lets a test act while one is
// open: `whileOpen` runs inside the first box's loop and ends it by calling `done`; boxes asked meanwhile answer at
// once. Every box is recorded (ScriptedMessages), its text also in `shown`.
#pragma once

#include "platform/ScriptedMessages.h"

#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QObject>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <utility>

struct ModalMessages : ScriptedMessages {
    QStringList shown;
    std::function<void(const std::function<void()> &done)> whileOpen;
    Msg::Answer MsgBoxCentre(const QString &message, Msg::Style style, const QString &title) override
    {
        const Msg::Answer answer = ScriptedMessages::MsgBoxCentre(message, style, title);
        shown << message;
        QEventLoop loop;
        QTimer::singleShot(0, &loop, [&] {
            if (auto act = std::exchange(whileOpen, {}))
                act([&loop] { QTimer::singleShot(0, &loop, &QEventLoop::quit); });
            else
                loop.quit();
        });
        loop.exec();
        return answer;
    }
};

// A box takes the focus from the control that asked for it, as a real one does: the control's leave check runs
// while the message is open. Answers and records as ScriptedMessages.
struct FocusClearingMessages : ScriptedMessages {
    Msg::Answer MsgBoxCentre(const QString &message, Msg::Style style, const QString &title) override
    {
        if (QWidget *focused = QApplication::focusWidget())
            focused->clearFocus();
        return ScriptedMessages::MsgBoxCentre(message, style, title);
    }
};

// Runs `act` once `watched` has been hidden (closed).
struct RunWhenHidden : QObject {
    std::function<void()> act;
    RunWhenHidden(QObject *watched, std::function<void()> a) : act(std::move(a)) { watched->installEventFilter(this); }
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::Hide && act)
            QTimer::singleShot(0, this, std::exchange(act, {}));
        return false;
    }
};
