// What the programming track's owner needs of the command-station link: the connection, the server's
// program/verify mode, commands handed straight to the server, and the exclusive use of the link (polls
// held, no queued or panel commands in between, main menus held) for the length of a run.
#pragma once

#include "nce/MemoryMap.h"

#include <QByteArray>

#include <functional>

class ProgTrackLink
{
public:
    struct Connection {
        bool connected = false;
        bool nceUsb = false;
        int usbSoftVersion = 0;
        int usbConfig = 0;
        nce::SystemKind systemType = nce::SystemKind::None;

        // An SB5 behind a version 7 USB interface, or a version 6 interface in configuration 1, has no
        // programming track: such systems program on the main line only and cannot read CVs.
        bool mainTrackOnly() const
        {
            return nceUsb && ((usbSoftVersion == 7 && systemType == nce::SystemKind::SB5) ||
                              (usbSoftVersion == 6 && usbConfig == 1));
        }
    };

    virtual ~ProgTrackLink() = default;
    virtual Connection connection() const = 0;
    // Hands one command string to the server without waiting for it: `taken` gets the id its answer will
    // carry (0: refused), at once or once the server has taken it; never when the server goes away first.
    virtual void send(const QByteArray &command, std::function<void(quint32 id)> taken) = 0;
    virtual void setProgVrfyMode(bool on) = 0;
    // Exclusive use of the link: `done(true)` once granted, `done(false)` when not granted in time.
    virtual void takeLink(std::function<void(bool granted)> done) = 0;
    // Gives back everything takeLink took.
    virtual void giveBackLink() = 0;
    // Pauses the server's cab and AIU polls (once the link is between polls; `ready` follows either way) until
    // resumePolls(), for a dialog that prepares a run while the user readies the decoder.
    virtual void pausePolls(std::function<void()> ready) { ready(); }
    virtual void resumePolls() {}
};
