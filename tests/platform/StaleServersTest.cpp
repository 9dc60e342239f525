#include "TestMain.h"
#include "nce/SocketFolder.h"
#include "platform/StaleServers.h"
#include "platform/SpecialFolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

namespace {

const QString kProc = QStringLiteral("/proc");

// A process the test runs and ends itself, whatever happens to the test.
struct Running {
    explicit Running(const QString &program)
    {
        proc.start(program, {QStringLiteral("60")});
        proc.waitForStarted(60000);
    }
    ~Running()
    {
        if (proc.state() != QProcess::NotRunning) {
            proc.kill();
            proc.waitForFinished();
        }
    }
    pid_t pid() const { return static_cast<pid_t>(proc.processId()); }
    quint64 started() const { return StaleServers::startTime(kProc, pid(), ::getuid()).value_or(0); }
    bool running() const { return proc.state() == QProcess::Running; }
    void end()
    {
        proc.kill();
        proc.waitForFinished();
    }
    QProcess proc;
};

// A listening socket file, as a server leaves one behind; empty where no server could have listened.
QString makeSocket(const QString &path)
{
    if (!SocketFolder::fits(path))
        return {};
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    std::strncpy(a.sun_path, QFile::encodeName(path).constData(), sizeof a.sun_path - 1);
    const bool ok = ::bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0;
    ::close(fd);
    return ok ? path : QString();
}

void writeRecord(const QString &runtimeDir, const StaleServers::Record &r)
{
    QFile f(QDir(runtimeDir).filePath(QStringLiteral("morvane-cmdsvr-%1.owner").arg(r.server)));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(StaleServers::format(r));
}

QStringList records(const QString &runtimeDir)
{
    return QDir(runtimeDir).entryList({QStringLiteral("morvane-cmdsvr-*.owner")}, QDir::Files);
}

QString recordName(pid_t server) { return QStringLiteral("morvane-cmdsvr-%1.owner").arg(server); }

// Two homes side by side. Copies of `sleep` under a name of their own stand for servers, so that no real server
// of another test running at the same time is touched.
TEST(StaleServers, AStartEndsOnlyItsOwnHomesServersWhoseOwnerHasGone)
{
    QTemporaryDir tmp, homeA, homeB;
    const QString name = QStringLiteral("MorvaneStaleTest%1").arg(::getpid());
    const QString server = tmp.filePath(name);
    ASSERT_TRUE(QFile::copy(QStringLiteral("/bin/sleep"), server));
    QFile(server).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    Running ownedByUs(server), orphan(server), ofHomeB(server), impostor(QStringLiteral("/bin/sleep"));
    Running goneOwner(QStringLiteral("/bin/sleep"));
    ASSERT_TRUE(ownedByUs.running() && orphan.running() && ofHomeB.running() && impostor.running());
    const quint64 ownerGoneStarted = goneOwner.started();
    const pid_t ownerGonePid = goneOwner.pid();
    goneOwner.end();

    // This test process owns one server of home A; the other's program has gone.
    const QString ourRecord = StaleServers::recordOwner(homeA.path(), ownedByUs.pid(), QString());
    ASSERT_FALSE(ourRecord.isEmpty());
    const QString socket = makeSocket(homeA.filePath(QStringLiteral("orphan.sock")));
    ASSERT_FALSE(socket.isEmpty());
    writeRecord(homeA.path(), {orphan.pid(), orphan.started(), ownerGonePid, ownerGoneStarted, socket});
    // A record whose process runs another program, and one whose id the system has since given to a new
    // process of the server's name: neither is signalled, both records go.
    writeRecord(homeA.path(), {impostor.pid(), impostor.started(), ownerGonePid, ownerGoneStarted, {}});
    Running reused(server);
    writeRecord(homeA.path(), {reused.pid(), reused.started() + 1, ownerGonePid, ownerGoneStarted, {}});
    // A damaged record names nothing that could be ended.
    QFile damaged(homeA.filePath(QStringLiteral("morvane-cmdsvr-1.owner")));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write("server x\n");
    damaged.close();
    // Home B's server, its owner gone too, is not home A's business.
    writeRecord(homeB.path(), {ofHomeB.pid(), ofHomeB.started(), ownerGonePid, ownerGoneStarted, {}});

    EXPECT_EQ(StaleServers::endOrphans(homeA.path(), name), 1);
    EXPECT_TRUE(orphan.proc.waitForFinished(60000));
    EXPECT_FALSE(QFile::exists(socket));
    EXPECT_TRUE(ownedByUs.running());
    EXPECT_TRUE(ofHomeB.running());
    EXPECT_TRUE(impostor.running());
    EXPECT_TRUE(reused.running());
    EXPECT_EQ(records(homeA.path()), QStringList{recordName(ownedByUs.pid())});

    // Home B's own start ends it.
    EXPECT_EQ(StaleServers::endOrphans(homeB.path(), name), 1);
    EXPECT_TRUE(ofHomeB.proc.waitForFinished(60000));
    EXPECT_TRUE(records(homeB.path()).isEmpty());

    // Once our server has ended and its record is dropped, nothing of it is left.
    ownedByUs.end();
    StaleServers::dropRecord(ourRecord);
    EXPECT_TRUE(records(homeA.path()).isEmpty());
}

// A record planted by someone else names another home's live server: a start ends nothing and removes nothing,
// whether the record lies in a folder that others can write to or is a file that another user owns.
TEST(StaleServers, ARecordThatSomeoneElseCouldHavePlantedEndsNothing)
{
    QTemporaryDir tmp, homeB, shared, privateDir;
    const QString name = QStringLiteral("MorvaneStaleTest%1").arg(::getpid());
    const QString server = tmp.filePath(name);
    ASSERT_TRUE(QFile::copy(QStringLiteral("/bin/sleep"), server));
    QFile(server).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    Running ofHomeB(server);
    Running goneOwner(QStringLiteral("/bin/sleep"));
    ASSERT_TRUE(ofHomeB.running());
    const quint64 ownerGoneStarted = goneOwner.started();
    const pid_t ownerGonePid = goneOwner.pid();
    goneOwner.end();
    const QString socket = makeSocket(homeB.filePath(QStringLiteral("live.sock")));
    ASSERT_FALSE(socket.isEmpty());
    const StaleServers::Record planted{ofHomeB.pid(), ofHomeB.started(), ownerGonePid, ownerGoneStarted, socket};

    // The shared temporary folder: everybody may write there.
    ASSERT_EQ(::chmod(QFile::encodeName(shared.path()).constData(), 01777), 0);
    writeRecord(shared.path(), planted);
    EXPECT_EQ(StaleServers::endOrphans(shared.path(), name), 0);

    // A private folder holding a record that is not this user's (only root can give a file away).
    if (::geteuid() == 0) {
        writeRecord(privateDir.path(), planted);
        const QString record = QDir(privateDir.path()).filePath(recordName(ofHomeB.pid()));
        ASSERT_EQ(::chown(QFile::encodeName(record).constData(), 65534, 65534), 0);
        EXPECT_EQ(StaleServers::endOrphans(privateDir.path(), name), 0);
    }
    EXPECT_TRUE(ofHomeB.running());
    EXPECT_TRUE(QFile::exists(socket));
    EXPECT_EQ(records(shared.path()), QStringList{recordName(ofHomeB.pid())});
}

// Without a usable runtime folder of the session (here the shared temporary folder's "runtime-<user>" is not a
// folder of ours), the runtime folder is one of our own under the user's cache, made private; one that others
// could use is refused rather than used.
TEST(SpecialFolders, TheRuntimeFolderIsNeverOneThatOthersCanUse)
{
    QTemporaryDir tmp, cache;
    const QByteArray savedRuntime = qgetenv("XDG_RUNTIME_DIR"), savedTmp = qgetenv("TMPDIR"),
                     savedCache = qgetenv("XDG_CACHE_HOME");
    qunsetenv("XDG_RUNTIME_DIR");
    qputenv("TMPDIR", QFile::encodeName(tmp.path()));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(cache.path()));
    const passwd *pw = ::getpwuid(::geteuid());
    ASSERT_NE(pw, nullptr);
    QFile planted(tmp.filePath(QStringLiteral("runtime-") + QString::fromLocal8Bit(pw->pw_name)));
    ASSERT_TRUE(planted.open(QIODevice::WriteOnly));
    planted.close();

    const QString own = cache.filePath(QStringLiteral("morvane-runtime"));
    EXPECT_EQ(SpecialFolders::Runtime(), own);
    EXPECT_TRUE(SpecialFolders::isPrivateFolder(own));
    EXPECT_EQ(QFileInfo(own).permissions() & (QFile::ReadOther | QFile::WriteOther | QFile::ReadGroup |
                                               QFile::WriteGroup),
              QFile::Permissions());
    // Opened up to others since: refused, not used.
    ASSERT_EQ(::chmod(QFile::encodeName(own).constData(), 0777), 0);
    EXPECT_EQ(SpecialFolders::Runtime(), QString());

    qputenv("XDG_RUNTIME_DIR", savedRuntime);
    qputenv("TMPDIR", savedTmp);
    qputenv("XDG_CACHE_HOME", savedCache);
    if (savedRuntime.isNull())
        qunsetenv("XDG_RUNTIME_DIR");
    if (savedTmp.isNull())
        qunsetenv("TMPDIR");
    if (savedCache.isNull())
        qunsetenv("XDG_CACHE_HOME");
}

TEST(StaleServers, ARecordReadsBackAndADamagedOneIsRefused)
{
    const StaleServers::Record r{4321, 987654, 1234, 55, QStringLiteral("/tmp/morvane-a b/cmdsvr-1.sock")};
    EXPECT_EQ(StaleServers::parse(StaleServers::format(r)), r);
    for (const char *text :
         {"owner 1 2\nsocket /x\n", "server 1 2\nsocket /x\n", "server 1\nowner 1 2\n", "server 0 2\nowner 1 2\n",
          "server 1 2\nowner 1 -2\n", "server 1 2 3\nowner 1 2\n", "server 99999999999 2\nowner 1 2\n", ""})
        EXPECT_FALSE(StaleServers::parse(text)) << text;
}

// A fake /proc entry: a status file with the owner and a stat line with the state and start time.
void fakeProcess(const QString &root, int pid, int uid, const QByteArray &stat)
{
    const QString dir = QStringLiteral("%1/%2").arg(root).arg(pid);
    QDir().mkpath(dir);
    QFile status(dir + QStringLiteral("/status"));
    ASSERT_TRUE(status.open(QIODevice::WriteOnly));
    status.write(QStringLiteral("Name:\tx\nUid:\t%1\t%1\t%1\t%1\n").arg(uid).toUtf8());
    QFile s(dir + QStringLiteral("/stat"));
    ASSERT_TRUE(s.open(QIODevice::WriteOnly));
    s.write(stat);
}

TEST(StaleServers, AProcessIsKnownByItsStartTimeWhileItRuns)
{
    QTemporaryDir tmp;
    const QString root = tmp.path();
    // Fields 3 to 22 of the stat line: the state, then 18 numbers, then the start time.
    auto stat = [](const char *comm, const char *state) {
        return QByteArray("100 (") + comm + ") " + state + " 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 777 19 20\n";
    };
    fakeProcess(root, 100, 1000, stat("Morvane44CmndSvr", "S"));
    fakeProcess(root, 101, 1000, stat("odd) (name", "R"));       // a name that holds parentheses and spaces
    fakeProcess(root, 102, 2000, stat("Morvane44CmndSvr", "S")); // another user's
    fakeProcess(root, 103, 1000, stat("Morvane44CmndSvr", "Z")); // ended, not yet reaped
    fakeProcess(root, 104, 1000, "104 (short) S 1 2\n");

    EXPECT_EQ(StaleServers::startTime(root, 100, 1000), 777u);
    EXPECT_EQ(StaleServers::startTime(root, 101, 1000), 777u);
    EXPECT_FALSE(StaleServers::startTime(root, 102, 1000));
    EXPECT_FALSE(StaleServers::startTime(root, 103, 1000));
    EXPECT_FALSE(StaleServers::startTime(root, 104, 1000));
    EXPECT_FALSE(StaleServers::startTime(root, 105, 1000)); // no such process
}

} // namespace

MORVANE_TEST_MAIN(StaleServersTest)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
