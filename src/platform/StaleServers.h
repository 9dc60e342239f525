// Finds and ends command servers left running by an earlier run. Only processes of this user whose executable
// file is named exactly like the server are taken (read from /proc, never matched by a process's own name or
// command line), and each is re-checked through a process handle before it is signalled, so a process id
// reused in the meantime is never hit.
#pragma once

#include <QList>
#include <QString>
#include <chrono>
#include <sys/types.h>

class StaleServers
{
public:
    static QString serverName() { return QStringLiteral("Morvane44CmndSvr"); }

    // The ids of the processes under `procRoot` (normally "/proc") that belong to `uid` (real and effective)
    // and whose executable's file name is exactly `exeName`. The calling process is never listed.
    static QList<pid_t> find(const QString &procRoot, uid_t uid, const QString &exeName);

    // Ends every such process of the calling user: a terminate request, then a kill when it has not gone within
    // `grace`. Failures are ignored (a process that cannot be ended is left running). Answers how many ended.
    static int endAll(const QString &exeName, std::chrono::milliseconds grace = std::chrono::milliseconds{1000});

    // The file name of a process's executable as /proc shows it, " (deleted)" taken off; empty when unreadable.
    static QString exeFileName(const QString &procRoot, pid_t pid);
};
