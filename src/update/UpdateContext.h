// What the update and support windows are given: the settings, the shared state, the program's version, the
// network, the waits of the check, and the seams that tests replace (the message box, the desktop, the day).
#pragma once

#include "core/PollGate.h"
#include "update/UpdateTimings.h"

#include <QDate>
#include <QString>
#include <QUrl>
#include <functional>
#include <optional>

class MessageService;
class MorvaneState;
class NetworkTransfers;
class QObject;
class Settings;
class QWidget;

struct UpdateContext {
    Settings &settings;
    MorvaneState &state;
    // The main window: owner of the windows, whose file dialogs the download's save dialog uses.
    QWidget &mainWindow;
    NetworkTransfers &network;
    QString version;
    UpdateTimings timings;
    // The boxes of the windows; nullptr: each window's own box centred over it.
    MessageService *messages = nullptr;
    // Hands a web page, a mail or a folder to the desktop; empty: QDesktopServices. True when it was taken.
    std::function<bool(const QUrl &)> openUrl;
    std::function<QDate()> today = [] { return QDate::currentDate(); };
    // Asks the link for exclusive use; the answer comes later, not at all once `context` is gone. Empty: no link
    // to ask, the answer is an empty hold at once.
    std::function<void(QObject *context, std::function<void(PollGate::Hold)>)> requestLinkHold;

    bool open(const QUrl &url) const;
    // The check-log request's query when the user agreed to send the system details; asked the first time,
    // the answer kept after. Nothing when the details may not be sent.
    std::optional<QString> agreedCheckLogQuery(MessageService &messages, const QString &accessType) const;
    void askLink(QObject *context, std::function<void(PollGate::Hold)> answered) const;
};
