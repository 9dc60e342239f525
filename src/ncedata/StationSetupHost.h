// What the setup window and the factory reset's code window need of the program: the command server and the
// command queue for their commands, the link's restart, the status log, the emergency stop, and the main
// window's menus and polls given back when the setup window closes.
#pragma once

#include "core/CommandQueue.h"

#include <QByteArray>
#include <QString>

#include <chrono>

class MessageService;

class StationSetupHost
{
public:
    virtual ~StationSetupHost() = default;

    // Straight to the command server (its NCECommand); nothing waits for the reply, but the command queue's
    // `settled` tells under the serial answered what became of it (0: nothing was sent).
    virtual quint64 sendDirect(const QByteArray &command) = 0;
    // Into the command queue, which the link tick sends one entry at a time.
    virtual QueueResult queueCommand(const QByteArray &command) = 0;
    // The queue whose `settled` tells what became of the writes; whether a station is connected.
    virtual CommandQueue &commandQueue() = 0;
    virtual bool connected() const = 0;
    // True while the station connected is the one whose setup the window read; otherwise the user is told that
    // nothing was written and why, and the caller sends nothing.
    virtual bool sameStationOrSay() = 0;
    // The server disconnects and the program returns to its unconnected state.
    virtual void dropLink() = 0;
    // The server searches every port for the station.
    virtual void searchLink() = 0;
    // A line of the status log, written while its trace is on.
    virtual void trace(const QString &text) = 0;
    virtual void emergencyStop() = 0;
    // The setup window has closed: the polls, the menus and the main window come back.
    virtual void setupClosed() = 0;
    // The boxes the windows ask through; null: each window's own, centred over it.
    virtual MessageService *messages() { return nullptr; }
};

// The pauses of the transfer and the resets.
struct SetupDelays {
    std::chrono::milliseconds afterSoftReset{2500};
    std::chrono::milliseconds afterDisconnect{1000};
    std::chrono::milliseconds beforeClose{3000};
    std::chrono::milliseconds cancelHide{1000};
    std::chrono::milliseconds beforeCode{2000};
    std::chrono::milliseconds afterHardReset{2500};
    std::chrono::milliseconds afterHardDisconnect{2500};
    std::chrono::milliseconds afterHardConnect{1000};
};
