#include "platform/StaleServers.h"

#include "platform/WholeFile.h"
#include "platform/SpecialFolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <csignal>
#include <poll.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

const QString kRecordPrefix = QStringLiteral("morvane-cmdsvr-");
const QString kRecordSuffix = QStringLiteral(".owner");
constexpr qint64 kMaxRecordBytes = 4096;

// Real and effective user of a process, from the "Uid:" line of its status file.
bool ownedBy(const QString &procRoot, pid_t pid, uid_t uid)
{
    QFile status(QStringLiteral("%1/%2/status").arg(procRoot).arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    const QList<QByteArray> lines = status.readAll().split('\n');
    for (const QByteArray &line : lines) {
        if (!line.startsWith("Uid:"))
            continue;
        const QList<QByteArray> f = line.mid(4).simplified().split(' ');
        if (f.size() < 2)
            return false;
        bool ok1 = false, ok2 = false;
        const qulonglong real = f[0].toULongLong(&ok1);
        const qulonglong effective = f[1].toULongLong(&ok2);
        return ok1 && ok2 && real == uid && effective == uid;
    }
    return false;
}

int pidfdOpen(pid_t pid) { return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)); }

bool pidfdSignal(int fd, int sig) { return ::syscall(SYS_pidfd_send_signal, fd, sig, nullptr, 0) == 0; }

// The process behind the handle has ended (its handle becomes readable).
bool waitEnded(int fd, std::chrono::milliseconds limit)
{
    pollfd p{fd, POLLIN, 0};
    int r;
    do {
        r = ::poll(&p, 1, static_cast<int>(limit.count()));
    } while (r < 0 && errno == EINTR);
    return r > 0;
}

bool isSocket(const QString &path)
{
    struct stat st {};
    return !path.isEmpty() && ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISSOCK(st.st_mode);
}

// The server's socket, and the short private folder it may sit in, once nobody listens on it any more.
void removeSocket(const QString &socket, const QString &runtimeDir)
{
    if (!isSocket(socket))
        return;
    QFile::remove(socket);
    const QFileInfo folder(QFileInfo(socket).absolutePath());
    if (folder.fileName().startsWith(QLatin1String("morvane-")) &&
        folder.absoluteFilePath() != QFileInfo(runtimeDir).absoluteFilePath())
        QDir().rmdir(folder.absoluteFilePath()); // only when empty
}

bool sameProcess(const QString &proc, pid_t pid, quint64 started, uid_t uid)
{
    const std::optional<quint64> now = StaleServers::startTime(proc, pid, uid);
    return now && *now == started;
}

} // namespace

QByteArray StaleServers::format(const Record &r)
{
    return QStringLiteral("server %1 %2\nowner %3 %4\nsocket %5\n")
        .arg(r.server)
        .arg(r.serverStarted)
        .arg(r.owner)
        .arg(r.ownerStarted)
        .arg(r.socket)
        .toUtf8();
}

std::optional<StaleServers::Record> StaleServers::parse(const QByteArray &text)
{
    Record r;
    bool server = false, owner = false;
    const auto process = [](const QByteArray &rest, pid_t &pid, quint64 &started) {
        const QList<QByteArray> f = rest.split(' ');
        if (f.size() != 2)
            return false;
        bool ok1 = false, ok2 = false;
        const long id = f[0].toLong(&ok1);
        started = f[1].toULongLong(&ok2);
        pid = static_cast<pid_t>(id);
        return ok1 && ok2 && id > 0 && static_cast<long>(pid) == id;
    };
    for (const QByteArray &line : text.split('\n')) {
        if (line.startsWith("server "))
            server = process(line.mid(7), r.server, r.serverStarted);
        else if (line.startsWith("owner "))
            owner = process(line.mid(6), r.owner, r.ownerStarted);
        else if (line.startsWith("socket "))
            r.socket = QString::fromUtf8(line.mid(7));
    }
    if (!server || !owner)
        return std::nullopt;
    return r;
}

QString StaleServers::recordOwner(const QString &runtimeDir, pid_t server, const QString &socket)
{
    const QString proc = QStringLiteral("/proc");
    const uid_t uid = ::getuid();
    Record r;
    r.server = server;
    r.owner = ::getpid();
    r.socket = socket;
    const std::optional<quint64> serverStarted = startTime(proc, server, uid);
    const std::optional<quint64> ownerStarted = startTime(proc, r.owner, uid);
    if (!serverStarted || !ownerStarted)
        return {};
    r.serverStarted = *serverStarted;
    r.ownerStarted = *ownerStarted;
    const QString path = QDir(runtimeDir).filePath(kRecordPrefix + QString::number(server) + kRecordSuffix);
    if (!WholeFile::write(path, format(r)).ok())
        return {};
    return path;
}

void StaleServers::dropRecord(const QString &path)
{
    if (!path.isEmpty())
        QFile::remove(path);
}

int StaleServers::endOrphans(const QString &runtimeDir, const QString &exeName, std::chrono::milliseconds grace)
{
    const QString proc = QStringLiteral("/proc");
    const uid_t uid = ::getuid();
    int ended = 0;
    // A record is only believed where nobody else can have put it: in a folder of this user's that only they
    // can write to, as a plain file that this user owns.
    if (!SpecialFolders::isPrivateFolder(runtimeDir))
        return 0;
    const QDir dir(runtimeDir);
    const QStringList names = dir.entryList({kRecordPrefix + QLatin1Char('*') + kRecordSuffix}, QDir::Files);
    for (const QString &name : names) {
        const QString path = dir.filePath(name);
        struct stat st {};
        if (::lstat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != uid)
            continue;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const std::optional<Record> r = parse(file.read(kMaxRecordBytes));
        file.close();
        if (!r) {
            QFile::remove(path); // nothing in it can be ended
            continue;
        }
        if (sameProcess(proc, r->owner, r->ownerStarted, uid))
            continue; // its owner still runs: not stale
        const auto isServer = [&] {
            return sameProcess(proc, r->server, r->serverStarted, uid) && exeFileName(proc, r->server) == exeName;
        };
        if (isServer()) {
            const int fd = pidfdOpen(r->server);
            if (fd < 0)
                continue;
            // The handle pins this very process; check again that it is still the recorded server.
            bool gone = false;
            if (isServer()) {
                gone = pidfdSignal(fd, SIGTERM) &&
                       (waitEnded(fd, grace) || (pidfdSignal(fd, SIGKILL) && waitEnded(fd, grace)));
            } else {
                gone = true; // ended between the two looks
            }
            ::close(fd);
            if (!gone)
                continue; // left running; the record stays for a later start
            ++ended;
        }
        removeSocket(r->socket, runtimeDir);
        QFile::remove(path);
    }
    return ended;
}

std::optional<quint64> StaleServers::startTime(const QString &procRoot, pid_t pid, uid_t uid)
{
    if (pid <= 0 || !ownedBy(procRoot, pid, uid))
        return std::nullopt;
    QFile stat(QStringLiteral("%1/%2/stat").arg(procRoot).arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray text = stat.readAll();
    // The command name between the parentheses may hold anything, spaces and parentheses too: the fields
    // after the last ')' are the state (field 3) and on to the start time (field 22).
    const qsizetype close = text.lastIndexOf(')');
    if (close < 0)
        return std::nullopt;
    const QList<QByteArray> f = text.mid(close + 1).simplified().split(' ');
    if (f.size() < 20 || f[0] == "Z" || f[0] == "X")
        return std::nullopt;
    bool ok = false;
    const quint64 started = f[19].toULongLong(&ok);
    if (!ok)
        return std::nullopt;
    return started;
}

QString StaleServers::exeFileName(const QString &procRoot, pid_t pid)
{
    QString target = QFile::symLinkTarget(QStringLiteral("%1/%2/exe").arg(procRoot).arg(pid));
    if (target.isEmpty())
        return {};
    const QString deleted = QStringLiteral(" (deleted)");
    if (target.endsWith(deleted))
        target.chop(deleted.size());
    return QFileInfo(target).fileName();
}
