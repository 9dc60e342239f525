#include "TestMain.h"
#include "platform/StaleServers.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <csignal>
#include <optional>
#include <unistd.h>

namespace {

// Runs the real program as a user with nothing set up yet: private settings, data, documents and runtime folders.
struct ProgramFixture : ::testing::Test {
    QTemporaryDir home;
    QString program = QDir(qEnvironmentVariable("MORVANE_BIN_DIR")).filePath(QStringLiteral("Morvane44"));

    // The programs run with the default rule for stale command servers: no harness switch keeps them.
    QProcessEnvironment environment(bool exitWhenShown) const { return environment(exitWhenShown, home); }
    static QProcessEnvironment environment(bool exitWhenShown, const QTemporaryDir &home)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char *dir : {"config", "data", "home", "run"})
            QDir().mkpath(home.filePath(QLatin1String(dir)));
        QFile::setPermissions(home.filePath(QStringLiteral("run")),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
        env.insert(QStringLiteral("HOME"), home.filePath(QStringLiteral("home")));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.filePath(QStringLiteral("run")));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.remove(QStringLiteral("MORVANE_KEEP_SERVERS"));
        if (exitWhenShown)
            env.insert(QStringLiteral("MORVANE_EXIT_WHEN_SHOWN"), QStringLiteral("1"));
        else
            env.remove(QStringLiteral("MORVANE_EXIT_WHEN_SHOWN"));
        return env;
    }
    QString conf() const { return home.filePath(QStringLiteral("config/Morvane/Morvane.conf")); }
    QString log(int n) const { return home.filePath(QStringLiteral("data/Morvane/Command-Status-%1.log").arg(n)); }

    bool waitFor(const QString &path)
    {
        for (int i = 0; i < 1200 && !QFile::exists(path); ++i)
            QThread::msleep(50); // another process is starting: nothing to signal us, so a bounded poll
        return QFile::exists(path);
    }

    // The command server a program of `home` records as its own, once it has started one.
    static std::optional<StaleServers::Record> serverOf(const QTemporaryDir &home)
    {
        const QDir run(home.filePath(QStringLiteral("run")));
        for (int i = 0; i < 1200; ++i) { // another process is starting: a bounded poll
            const QStringList names = run.entryList({QStringLiteral("morvane-cmdsvr-*.owner")}, QDir::Files);
            if (!names.isEmpty()) {
                QFile f(run.filePath(names.first()));
                if (f.open(QIODevice::ReadOnly))
                    return StaleServers::parse(f.readAll());
            }
            QThread::msleep(50);
        }
        return std::nullopt;
    }
    static bool stillRuns(const StaleServers::Record &r)
    {
        return StaleServers::startTime(QStringLiteral("/proc"), r.server, ::getuid()) == r.serverStarted;
    }
    // Programs ended by a kill leave their command servers running: end each server this home's programs recorded,
    // by its pid and only while that pid is still the process recorded.
    static void endServersOf(const QTemporaryDir &home)
    {
        const QDir run(home.filePath(QStringLiteral("run")));
        for (const QString &name : run.entryList({QStringLiteral("morvane-cmdsvr-*.owner")}, QDir::Files)) {
            QFile f(run.filePath(name));
            if (!f.open(QIODevice::ReadOnly))
                continue;
            const std::optional<StaleServers::Record> r = StaleServers::parse(f.readAll());
            if (r && r->server > 0 && stillRuns(*r))
                ::kill(r->server, SIGKILL);
        }
    }
};

TEST_F(ProgramFixture, ANewUserStartsAndLeavesThroughTheExitPath)
{
    QProcess p;
    p.setProcessEnvironment(environment(true));
    p.start(program);
    ASSERT_TRUE(p.waitForFinished(30000)) << p.readAllStandardError().toStdString();
    EXPECT_EQ(p.exitCode(), 0);

    QSettings s(conf(), QSettings::IniFormat);
    EXPECT_EQ(s.value(QStringLiteral("Main/Command")).toString(), QStringLiteral("None"));
    EXPECT_EQ(s.value(QStringLiteral("List/AutoDef")).toString(), QStringLiteral("1"));
    EXPECT_EQ(s.value(QStringLiteral("List/ColWidth1")).toString(), QStringLiteral("3900"));
    // The window is at least as wide as the list (its columns, 10920 twips where no caption needs more, and 480
    // beside them) and its borders; wider where the whole toolbar needs more at the user's font.
    int columns = 0;
    for (int i = 1; i <= 10; ++i)
        columns += s.value(QStringLiteral("List/ColWidth%1").arg(i)).toInt();
    EXPECT_GE(columns, 10920);
    EXPECT_GE(s.value(QStringLiteral("Main/Width")).toInt(), columns + 480 + 240);
    // The instance slot was given back.
    EXPECT_EQ(s.value(QStringLiteral("Start/Instances")).toString(), QStringLiteral("0"));
    EXPECT_EQ(s.value(QStringLiteral("Start/InstLock")).toString(), QStringLiteral("0"));
    EXPECT_EQ(s.value(QStringLiteral("Start/InstHandle1")).toString(), QStringLiteral("0"));

    QFile f(log(1));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString first = QString::fromUtf8(f.readLine());
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("^\\d{5}\\.\\d{3}   StartCommand-Status Log\\r\\n$")).match(first).hasMatch())
        << first.toStdString();
    EXPECT_TRUE(QDir(home.filePath(QStringLiteral("home/Documents/Morvane Item Lists"))).exists());
}

TEST_F(ProgramFixture, TwoInstancesRunAndAThirdIsRefused)
{
    QProcess first, second, third;
    for (QProcess *p : {&first, &second, &third})
        p->setProcessEnvironment(environment(false));
    first.start(program);
    ASSERT_TRUE(waitFor(log(1)));
    second.start(program);
    ASSERT_TRUE(waitFor(log(2)));
    third.start(program);
    third.setReadChannel(QProcess::StandardError);
    ASSERT_TRUE(third.waitForReadyRead(60000));
    EXPECT_TRUE(third.readAllStandardError().contains("Morvane - Instance Limit Reached"));

    QSettings s(conf(), QSettings::IniFormat);
    EXPECT_EQ(s.value(QStringLiteral("Start/Instances")).toString(), QStringLiteral("2"));
    EXPECT_EQ(s.value(QStringLiteral("Start/InstLock")).toString(), QStringLiteral("1"));
    for (QProcess *p : {&third, &second, &first}) {
        p->kill();
        p->waitForFinished();
    }
    endServersOf(home);
}

// Two programs with homes of their own run side by side: the start of one leaves the other's command server
// alone; a start in a home ends that home's server only once the program that started it has gone.
TEST_F(ProgramFixture, AStartEndsOnlyTheLeftoverServerOfItsOwnHome)
{
    QTemporaryDir otherHome;
    QProcess running, beside, again;
    running.setProcessEnvironment(environment(false));
    running.start(program);
    ASSERT_TRUE(running.waitForStarted(60000));
    const std::optional<StaleServers::Record> server = serverOf(home);
    ASSERT_TRUE(server) << running.readAllStandardError().toStdString();
    ASSERT_TRUE(stillRuns(*server));
    // Whatever happens below, the server does not outlive the test.
    const auto endServer = qScopeGuard([&] {
        if (stillRuns(*server))
            ::kill(server->server, SIGKILL);
    });

    beside.setProcessEnvironment(environment(true, otherHome));
    beside.start(program);
    ASSERT_TRUE(beside.waitForFinished(60000)) << beside.readAllStandardError().toStdString();
    EXPECT_EQ(beside.exitCode(), 0);
    EXPECT_TRUE(stillRuns(*server));
    EXPECT_EQ(running.state(), QProcess::Running);

    // The program goes without its server noticing (the server is held still): its server is left over.
    ::kill(server->server, SIGSTOP);
    running.kill();
    running.waitForFinished();
    ASSERT_TRUE(stillRuns(*server));

    // The next start in its home ends it and takes its record away.
    again.setProcessEnvironment(environment(true));
    again.start(program);
    ASSERT_TRUE(again.waitForFinished(60000)) << again.readAllStandardError().toStdString();
    EXPECT_EQ(again.exitCode(), 0);
    for (int i = 0; i < 1200 && stillRuns(*server); ++i)
        QThread::msleep(50); // reaped by whoever inherited it
    EXPECT_FALSE(stillRuns(*server));
    EXPECT_TRUE(QDir(home.filePath(QStringLiteral("run")))
                    .entryList({QStringLiteral("morvane-cmdsvr-*.owner")}, QDir::Files)
                    .isEmpty());
}

} // namespace

MORVANE_TEST_MAIN(ProgramTest)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
