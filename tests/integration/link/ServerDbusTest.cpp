// The operator's program's client of its own command server: the server process is started on a private
// socket, the calls keep their D-Bus signatures, and the server's signals come back.
#include "TestMain.h"
#include "../common/Sim.h"
#include "link/DBusCommandServer.h"
#include "link/ServerProcess.h"
#include "core/MorvaneState.h"
#include "link/LinkSession.h"
#include "platform/Settings.h"
#include "platform/StaleServers.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QProcessEnvironment>
#include <QProcess>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <memory>
#include <sys/types.h>

namespace {

QString serverPath() { return qEnvironmentVariable("MORVANE_BIN_DIR") + QStringLiteral("/Morvane44CmndSvr"); }

QVariant getProperty(DBusCommandServer *s, const char *name)
{
    QDBusMessage msg =
        QDBusMessage::createMethodCall(QString(), QStringLiteral("/clsUSBComm"),
                                       QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    msg.setArguments({QStringLiteral("org.morvane.clsUSBComm"), QLatin1String(name)});
    const QDBusMessage reply = s->connection().call(msg, QDBus::Block, 2000);
    return reply.arguments().value(0).value<QDBusVariant>().variant();
}

// A server with a simulated PowerCab open, as the operator's program opens it: only a server whose station
// answers takes commands.
class ConnectedServer
{
public:
    ConnectedServer()
    {
        const QString link = m_dir.filePath(QStringLiteral("cab.tty"));
        m_sim = std::make_unique<Sim>(QStringLiteral("powercab"), link, m_dir.filePath(QStringLiteral("cab.log")));
        QSettings(QStringLiteral("Morvane"), QStringLiteral("Morvane")).setValue(QStringLiteral("Start/ExtraPorts"), link);
        QSignalSpy ready(&m_proc, &ServerProcess::ready);
        m_proc.start();
        if (!m_sim->started() || !ready.wait(60000))
            return;
        DBusCommandServer *s = m_proc.server();
        QSignalSpy finished(s, &CommandServer::finished);
        auto reported = [&](const QString &text) {
            return waitUntil(
                [&] {
                    return std::any_of(finished.begin(), finished.end(),
                                       [&](const QList<QVariant> &args) { return args.first().toString() == text; });
                },
                60000);
        };
        s->connectPort(0);
        if (!reported(QStringLiteral("System Scan Completed @1")))
            return;
        s->connectPort(1);
        m_ready = reported(QStringLiteral("NCE PowerCab Active"));
    }

    bool ready() const { return m_ready; }
    DBusCommandServer *server() const { return m_proc.server(); }

private:
    QTemporaryDir m_dir;
    std::unique_ptr<Sim> m_sim;
    ServerProcess m_proc{serverPath()};
    bool m_ready = false;
};

TEST(ServerDbusTest, TheClientStartsItsServerAndTalksToIt)
{
    // No port to search: only a device that does not exist, and no system ports of this machine's own.
    QSettings(QStringLiteral("Morvane"), QStringLiteral("Morvane"))
        .setValue(QStringLiteral("Start/ExtraPorts"), QStringLiteral("/dev/morvane-no-such-port"));
    ServerProcess proc(serverPath());
    QSignalSpy ready(&proc, &ServerProcess::ready);
    QSignalSpy failed(&proc, &ServerProcess::failed);
    proc.start();
    ASSERT_TRUE(ready.wait(60000)) << (failed.isEmpty() ? std::string()
                                                        : failed.first().first().toString().toStdString());
    DBusCommandServer *s = proc.server();
    ASSERT_NE(s, nullptr);

    // Integer properties keep the signature n, flags b.
    s->setNumberAIUs(5);
    s->setSystemTypeID(3);
    s->setNCEMemAccess(true);
    EXPECT_EQ(getProperty(s, "NumberAIUs").userType(), QMetaType::Short);
    EXPECT_EQ(getProperty(s, "NumberAIUs").toInt(), 5);
    EXPECT_EQ(getProperty(s, "SystemTypeID").toInt(), 3);
    EXPECT_TRUE(s->nceMemAccess());
    s->setNCEMemAccess(false);
    EXPECT_FALSE(s->nceMemAccess());
    s->setDetectedCab(0, 9);
    s->setNumberCabs(1);
    EXPECT_EQ(s->nextCab(), 9);

    // With no station open a command is refused, and the client hears it as a refusal, not as a lost call.
    EXPECT_EQ(s->queue(QByteArray::fromHex("0501A200030600")).result, QueuedCommand::Result::Refused);

    // A search that finds nothing is reported by the Finished signal.
    QSignalSpy finished(s, &CommandServer::finished);
    s->connectPort(0);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            for (const auto &args : finished)
                if (args.first().toString().startsWith(QLatin1String("System Scan Completed @0")))
                    return true;
            return false;
        },
        60000));
}

// Raw calls, so that the test sees the server's own answer (an error reply or a value) rather than the client's.
QDBusMessage callServer(DBusCommandServer *s, const QString &method, const QVariantList &args, int timeoutMs = 120000)
{
    QDBusMessage msg = QDBusMessage::createMethodCall(QString(), QStringLiteral("/clsUSBComm"),
                                                      QStringLiteral("org.morvane.clsUSBComm"), method);
    msg.setArguments(args);
    return s->connection().call(msg, QDBus::Block, timeoutMs);
}

TEST(ServerDbusTest, OversizedArgumentsAreRefusedAndTheServerKeepsServing)
{
    ConnectedServer station;
    ASSERT_TRUE(station.ready());
    DBusCommandServer *s = station.server();
    const QByteArray good = QByteArray::fromHex("0501A200030600");

    struct Case {
        const char *what;
        QString method;
        QVariantList args;
    };
    const QList<Case> cases = {
        {"a 64 MiB command", QStringLiteral("QueueCommand"), {QByteArray(64 * 1024 * 1024, '\x05')}},
        {"a command longer than any command string", QStringLiteral("QueueCommand"), {QByteArray(25, '\x01')}},
        {"a 2 MiB status text",
         QStringLiteral("SetStatusCab"),
         {QVariant::fromValue<qint16>(3), QString(2 * 1024 * 1024, u'x')}},
    };
    for (const Case &c : cases) {
        const QDBusMessage refused = callServer(s, c.method, c.args);
        EXPECT_EQ(refused.type(), QDBusMessage::ErrorMessage) << c.what;
        EXPECT_EQ(refused.errorName(), QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs")) << c.what;
        // The next call is answered as before.
        const QDBusMessage next = callServer(s, QStringLiteral("QueueCommand"), {good});
        ASSERT_EQ(next.type(), QDBusMessage::ReplyMessage) << c.what << ": " << next.errorMessage().toStdString();
        EXPECT_NE(next.arguments().value(0).toUInt(), 0u) << c.what;
    }
    // The refused status text left the cab's status as it was; a line-sized one is stored.
    EXPECT_EQ(callServer(s, QStringLiteral("GetStatusCab"), {QVariant::fromValue<qint16>(3)}).arguments().value(0),
              QString());
    callServer(s, QStringLiteral("SetStatusCab"), {QVariant::fromValue<qint16>(3), QStringLiteral("L 1234 F")});
    EXPECT_EQ(callServer(s, QStringLiteral("GetStatusCab"), {QVariant::fromValue<qint16>(3)}).arguments().value(0),
              QStringLiteral("L 1234 F"));
}

QDBusMessage setServerProperty(DBusCommandServer *s, const QString &name, const QVariant &value)
{
    QDBusMessage msg =
        QDBusMessage::createMethodCall(QString(), QStringLiteral("/clsUSBComm"),
                                       QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Set"));
    msg.setArguments({QStringLiteral("org.morvane.clsUSBComm"), name, QVariant::fromValue(QDBusVariant(value))});
    return s->connection().call(msg, QDBus::Block, 120000);
}

// A property write that the server cannot take is answered with an error and stores nothing: a value of the
// wrong type, out of its range or too long; the last good value stays.
TEST(ServerDbusTest, PropertyWritesItCannotTakeAreRefusedAndChangeNothing)
{
    ConnectedServer station;
    ASSERT_TRUE(station.ready());
    DBusCommandServer *s = station.server();
    const QByteArray command = QByteArray::fromHex("0501A200030600");
    auto n16 = [](int v) { return QVariant::fromValue<qint16>(qint16(v)); };

    struct Case {
        const char *property;
        QVariant good;
        QVariant bad;
        const char *error;
    };
    const QString longText(300, u'x');
    const QList<Case> cases = {
        {"NCECommand", command, QByteArray(25, '\x01'), "InvalidArgs"},
        {"NCECommand", command, QByteArray(100, '\x01'), "InvalidArgs"},
        {"NCECommand", command, QByteArray(64 * 1024 * 1024, '\x05'), "InvalidArgs"},
        {"NCECommand", command, QString::fromLatin1(command.toHex()), "InvalidArgs"},
        {"RxData", QStringLiteral("01 02"), longText, "InvalidArgs"},
        {"TxData", QStringLiteral("note"), longText, "InvalidArgs"},
        {"OperateState", true, QStringLiteral("yes"), "InvalidArgs"},
        {"OperateState", true, 1, "InvalidArgs"},
        {"NumberCabs", n16(2), QStringLiteral("2"), "InvalidArgs"},
        {"NumberCabs", n16(64), n16(65), "InvalidArgs"},
        {"NumberCabs", n16(0), 3, "InvalidArgs"},
        {"NumberAIUs", n16(1), n16(-1), "InvalidArgs"},
        {"SystemTypeID", n16(8), n16(9), "InvalidArgs"},
        {"SystemTypeID", n16(0), n16(-3), "InvalidArgs"},
        {"ForceAIUReport", n16(128), n16(129), "InvalidArgs"},
        {"ForceAIUReport", n16(0), n16(-1), "InvalidArgs"},
        {"NCEUSBAddress", n16(10), n16(64), "InvalidArgs"},
        {"NCEUSBAddress", n16(3), n16(-1), "InvalidArgs"},
        {"NextCab", {}, n16(1), "PropertyReadOnly"},
        {"NoSuchProperty", {}, n16(1), "UnknownProperty"},
    };
    for (const Case &c : cases) {
        const QString name = QLatin1String(c.property);
        if (c.good.isValid()) {
            const QDBusMessage taken = setServerProperty(s, name, c.good);
            ASSERT_EQ(taken.type(), QDBusMessage::ReplyMessage) << c.property << ": " << taken.errorMessage().toStdString();
        }
        const QDBusMessage refused = setServerProperty(s, name, c.bad);
        EXPECT_EQ(refused.type(), QDBusMessage::ErrorMessage) << c.property << " took " << c.bad.typeName();
        EXPECT_EQ(refused.errorName(), QStringLiteral("org.freedesktop.DBus.Error.") + QLatin1String(c.error))
            << c.property;
        if (c.good.isValid() && name != QLatin1String("NextCab")) {
            const QVariant kept = getProperty(s, c.property);
            EXPECT_EQ(kept.metaType(), c.good.metaType()) << c.property;
            EXPECT_EQ(kept, c.good) << c.property;
        }
    }
    // The server goes on serving after every refusal.
    EXPECT_NE(callServer(s, QStringLiteral("QueueCommand"), {command}).arguments().value(0).toUInt(), 0u);
}

// A command string whose count byte does not match its bytes would go nowhere: both ways of queueing one refuse
// it with InvalidArgs and a text naming the fault, store nothing, and take a sound command next.
TEST(ServerDbusTest, AFrameWhoseCountDoesNotFitIsRefusedSayingWhy)
{
    ConnectedServer station;
    ASSERT_TRUE(station.ready());
    DBusCommandServer *s = station.server();
    const QByteArray good = QByteArray::fromHex("0501A200030600");
    ASSERT_EQ(setServerProperty(s, QStringLiteral("NCECommand"), good).type(), QDBusMessage::ReplyMessage);

    struct Case {
        const char *frame;
        const char *why;
    };
    const Case cases[] = {
        {"0501A2", "count 5 but 1 command bytes"},
        {"C801A200030400", "count 200 above 22"},
        {"0001", "a reply of 1 bytes to no command bytes"},
        {"05", "shorter than its two head bytes"},
    };
    for (const Case &c : cases) {
        const QByteArray frame = QByteArray::fromHex(c.frame);
        const QDBusMessage written = setServerProperty(s, QStringLiteral("NCECommand"), frame);
        EXPECT_EQ(written.type(), QDBusMessage::ErrorMessage) << c.frame;
        EXPECT_EQ(written.errorName(), QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs")) << c.frame;
        EXPECT_TRUE(written.errorMessage().contains(QLatin1String(c.why))) << written.errorMessage().toStdString();
        EXPECT_EQ(getProperty(s, "NCECommand").toByteArray(), good) << c.frame;

        const QDBusMessage queued = callServer(s, QStringLiteral("QueueCommand"), {frame});
        EXPECT_EQ(queued.type(), QDBusMessage::ErrorMessage) << c.frame;
        EXPECT_EQ(queued.errorName(), QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs")) << c.frame;
        EXPECT_TRUE(queued.errorMessage().contains(QLatin1String(c.why))) << queued.errorMessage().toStdString();
        EXPECT_EQ(getProperty(s, "NCECommand").toByteArray(), good) << c.frame;
    }
    const QDBusMessage next = callServer(s, QStringLiteral("QueueCommand"), {good});
    ASSERT_EQ(next.type(), QDBusMessage::ReplyMessage) << next.errorMessage().toStdString();
    EXPECT_NE(next.arguments().value(0).toUInt(), 0u);
}

// A runtime folder whose socket path (with the server's ".starting" while it sets up) would be `length`
// bytes long: just over the D-Bus library's 99, within the kernel's 107, and far beyond both.
class DeepRuntimeFolder : public ::testing::TestWithParam<int>
{};

TEST_P(DeepRuntimeFolder, StillReachesTheServer)
{
    QTemporaryDir base;
    ASSERT_TRUE(base.isValid());
    const QString name = QStringLiteral("/morvane-cmdsvr-%1-9.sock.starting").arg(QCoreApplication::applicationPid());
    QString deep = base.path();
    for (int room = GetParam() - name.size() - deep.size() - 1; room > 0;
         room = GetParam() - name.size() - deep.size() - 1)
        deep += QStringLiteral("/") + QString(std::min(40, room), u'a');
    ASSERT_TRUE(QDir().mkpath(deep));
    QFile::setPermissions(deep, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QByteArray before = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(deep));
    ServerProcess proc(serverPath());
    QSignalSpy ready(&proc, &ServerProcess::ready);
    QSignalSpy failed(&proc, &ServerProcess::failed);
    proc.start();
    qputenv("XDG_RUNTIME_DIR", before);
    ASSERT_TRUE(ready.wait(60000)) << (failed.isEmpty() ? std::string()
                                                        : failed.first().first().toString().toStdString());
    EXPECT_TRUE(SocketFolder::fits(proc.socketPath())) << proc.socketPath().toStdString();
    // Answered by the server: with no station open, a refusal.
    EXPECT_EQ(proc.server()->queue(QByteArray::fromHex("0501A200030600")).result, QueuedCommand::Result::Refused);
    // The owner record stays in the home's runtime folder, wherever the socket went.
    QFile record(proc.ownerRecord());
    EXPECT_EQ(QFileInfo(record).absolutePath(), QFileInfo(deep).absoluteFilePath());
    ASSERT_TRUE(record.open(QIODevice::ReadOnly));
    const std::optional<StaleServers::Record> r = StaleServers::parse(record.readAll());
    ASSERT_TRUE(r);
    EXPECT_EQ(r->socket, proc.socketPath());
}

INSTANTIATE_TEST_SUITE_P(Lengths, DeepRuntimeFolder, ::testing::Values(100, 107, 200));

TEST(ServerDbusTest, AMissingServerIsReportedNotAwaitedForever)
{
    ServerProcess proc(QStringLiteral("/nonexistent/Morvane44CmndSvr"));
    QSignalSpy failed(&proc, &ServerProcess::failed);
    proc.start(std::chrono::seconds(2));
    ASSERT_TRUE(failed.wait(60000));
    EXPECT_EQ(proc.server(), nullptr);
}

TEST(ServerDbusTest, AServerThatEndsIsLoggedWithItsReasonAndStartedAgain)
{
    QSettings(QStringLiteral("Morvane"), QStringLiteral("Morvane"))
        .setValue(QStringLiteral("Start/ExtraPorts"), QStringLiteral("/dev/morvane-no-such-port"));
    MorvaneState state;
    Settings settings;
    LinkSession session(state, settings, nullptr, serverPath());
    session.start();
    auto waitFor = [](auto done) { return QTest::qWaitFor(done, 60000); };
    // Ready means the server has answered on its socket, not only that its process was started. It is ended
    // by the process id this session holds, as a user's kill would end it; nothing else is touched.
    qint64 pid = 0;
    auto answered = [&] {
        CommandServer *server = session.server();
        if (server == nullptr || session.serverProcessId() <= 0 || session.serverProcessId() == pid)
            return false;
        server->cabAIUPollActive();
        return server->isAvailable();
    };
    auto endServer = [&] {
        pid = session.serverProcessId();
        ASSERT_GT(pid, 0);
        ASSERT_EQ(::kill(static_cast<pid_t>(pid), SIGTERM), 0);
    };
    ASSERT_TRUE(waitFor(answered));
    endServer();
    ASSERT_TRUE(waitFor([&] { return state.log.sLogText().contains(QLatin1String("Command Server Ended - ")); }));
    EXPECT_TRUE(state.log.sLogText().contains(QLatin1String("signal 15"))) << state.log.sLogText().toStdString();
    // A new server comes up in its place.
    ASSERT_TRUE(waitFor(answered));

    // Ended again and again: ended after its third restart, it is not started again, and the user is told how it
    // ended and how often it was restarted.
    QSignalSpy failed(&session, &LinkSession::serverFailed);
    for (int kill = 0; kill < 2; ++kill) {
        endServer();
        ASSERT_TRUE(waitFor(answered));
    }
    EXPECT_TRUE(failed.isEmpty());
    endServer();
    ASSERT_TRUE(waitFor([&] { return !failed.isEmpty(); }));
    const QString text = failed.first().first().toString();
    EXPECT_TRUE(text.startsWith(QLatin1String("The command server was ended by signal 15 (Terminated).")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QLatin1String("restarted 3 times"))) << text.toStdString();
    session.shutDown();
}

TEST(ServerDbusTest, HowTheServerEndedInWords)
{
    EXPECT_EQ(ServerProcess::endText(true, 9, {}), QStringLiteral("was ended by signal 9 (Killed)"));
    EXPECT_EQ(ServerProcess::endText(false, 143, QStringLiteral("Morvane44CmndSvr: ended by signal 15 (Terminated)")),
              QStringLiteral("was ended by signal 15 (Terminated)"));
    EXPECT_EQ(ServerProcess::endText(false, 1, QStringLiteral("No such port")),
              QStringLiteral("ended with exit code 1"));
}

} // namespace

MORVANE_TEST_MAIN(ServerDbusTest)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
