// What the update and support windows are given: the settings, the shared state, the program's version, the
// waits of the check, and the seams that tests replace (the message box, the browser).
#pragma once

#include <QDate>
#include <QString>
#include <QUrl>
#include <chrono>
#include <functional>

class MessageService;
class MorvaneState;
class Settings;
class QWidget;

struct UpdateTimings {
    // The check-log request of the scheduled check goes out no sooner than `earliest` after its connect;
    // every check-log connection is given up after `latest`.
    std::chrono::milliseconds earliest{3000}, latest{10000};
    // How long a failure line stays on show before its window closes.
    std::chrono::milliseconds hold{3000};
    // How long a download waits for the link to pause its polls.
    std::chrono::milliseconds linkGrant{6000};
};

struct UpdateContext {
    Settings &settings;
    MorvaneState &state;
    // The main window: owner of the windows, whose file dialogs the download's save dialog uses.
    QWidget &mainWindow;
    QString version;
    UpdateTimings timings;
    // The boxes of the windows; nullptr: each window's own box centred over it.
    MessageService *messages = nullptr;
    // Opens a web page in the browser; empty: the desktop's browser. True when the browser was started.
    std::function<bool(const QUrl &)> openUrl;
    std::function<QDate()> today = [] { return QDate::currentDate(); };
};
