// Finds and ends the command servers that this program's own home left behind. Whoever starts a server records
// itself as its owner in the home's runtime folder; at start-up a program ends only a server recorded there whose
// owner has gone. A server started from another home (another settings and runtime folder, a test, a script on
// the session bus) has no record here and is never touched, whatever its name. Each process is pinned by a
// process handle and checked again (user, executable, start time) before it is signalled, so a process id reused
// in the meantime is never hit.
#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <chrono>
#include <optional>
#include <sys/types.h>

class StaleServers
{
public:
    static QString serverName() { return QStringLiteral("Morvane44CmndSvr"); }

    // Who started which server. A process is known by its id and its start time together, so that an id the
    // system has handed to a new process never passes for the old one.
    struct Record {
        pid_t server = 0;
        quint64 serverStarted = 0;
        pid_t owner = 0;
        quint64 ownerStarted = 0;
        QString socket; // where the server listens; removed with an ended server
        bool operator==(const Record &) const = default;
    };

    static QByteArray format(const Record &record);
    // Nullopt for a damaged record (a missing or non-numeric id or start time).
    static std::optional<Record> parse(const QByteArray &text);

    // Records the calling process as the owner of `server`, which listens on `socket`, in `runtimeDir`. Answers
    // the record's path (give it to dropRecord once the server has ended); empty when it could not be written.
    static QString recordOwner(const QString &runtimeDir, pid_t server, const QString &socket);
    static void dropRecord(const QString &path);

    // Ends every server recorded in `runtimeDir` whose owner has gone: a terminate request, then a kill when it
    // has not gone within `grace`. Records of servers that are no longer running go too. A server whose owner
    // still runs, or that cannot be ended, is left running. Answers how many ended.
    static int endOrphans(const QString &runtimeDir, const QString &exeName,
                          std::chrono::milliseconds grace = std::chrono::milliseconds{1000});

    // The start time of a running process of `uid` (clock ticks since boot); nullopt when there is no such
    // process, it has ended (a zombie) or belongs to someone else.
    static std::optional<quint64> startTime(const QString &procRoot, pid_t pid, uid_t uid);
    // The file name of a process's executable as /proc shows it, " (deleted)" taken off; empty when unreadable.
    static QString exeFileName(const QString &procRoot, pid_t pid);
};
