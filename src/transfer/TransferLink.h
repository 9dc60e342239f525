// What the engines need of the command-station link: send one command string and learn its id, take and give
// back exclusive memory access and the server's polls, and the settings the backups remember; and what they
// tell the link about the connection and its start-up loads, which the link's own state keeps.
#pragma once

#include "nce/MemoryMap.h"

#include <QByteArray>
#include <QString>

class TransferLink
{
public:
    virtual ~TransferLink() = default;
    // Queues one command string ([count][descriptor][NCE bytes]); returns the id its reply will carry, 0 when
    // the command was refused.
    virtual quint32 send(const QByteArray &command) = 0;
    virtual void setMemAccess(bool on) = 0;
    virtual void setPollCounts(int aius, int cabs) = 0;
    virtual void clearCommandQueue() = 0;
    virtual QString setting(const QString &key, const QString &fallback) const = 0;
    virtual void setSetting(const QString &key, const QString &value) = 0;
    virtual void trace(const QString &line) { (void)line; }

    // The server's polls are stopped for a transfer (true) or run again (false).
    virtual void setPollSuspended(bool suspended) = 0;
    // The NCE menu may be used again (a transfer that locked it has ended).
    virtual void setNCEMenuOn(bool on) = 0;
    // The station stopped answering: the link is marked down (and, with `systemLost`, no system is known) so
    // that the link tick connects anew.
    virtual void linkLost(bool systemLost) = 0;
    // What the station said it is, and its version, as a scan read them.
    virtual void systemIdentified(nce::SystemKind kind, const QString &name) = 0;
    virtual void versionRead(const QString &version) = 0;
    // The cabs are scanned again on the link's next cycle.
    virtual void askCabRescan() = 0;
    // The start-up loads: the reads at start-up have been made, the consist load has begun or ended, the
    // automatic combined restore has ended, and a restore the user asked for has ended (the consists are
    // loaded and the cabs scanned again next).
    virtual void startReadsDone() = 0;
    virtual void consistLoadBegun() = 0;
    virtual void consistLoadEnded() = 0;
    virtual void comboLoadEnded() = 0;
    virtual void comboRestoreEnded() = 0;
};
