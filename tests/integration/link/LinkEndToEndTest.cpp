// End to end: the operator's program's link session starts its own command server, which finds a simulated
// station on a pseudo-terminal; queued commands reach the line byte for byte, and a station that stops
// answering, or is restarted, is found again without restarting the program.
#include "core/MorvaneState.h"
#include "link/LinkSession.h"
#include "platform/Settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

namespace {

QString binDir() { return qEnvironmentVariable("MORVANE_BIN_DIR"); }

// Runs the event loop until `done` holds or `limit` has passed.
bool waitUntil(const std::function<bool()> &done, int limitMs)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.hasExpired(limitMs))
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    return true;
}

// One simulated station, driven through its control channel.
class Sim
{
public:
    Sim(const QString &system, const QString &link, const QString &log)
    {
        m_proc.setProgram(binDir() + QStringLiteral("/ncesim"));
        m_proc.setArguments({QStringLiteral("--system"), system, QStringLiteral("--link"), link, QStringLiteral("--log"), log});
        m_proc.start();
        m_started = m_proc.waitForStarted(5000) && waitLine().size() > 0 && QFile::exists(link);
    }
    ~Sim() { stop(); }

    bool started() const { return m_started; }
    bool control(const QString &line)
    {
        m_proc.write(line.toUtf8() + '\n');
        for (;;) {
            const QString out = waitLine();
            if (out.isEmpty() || out.startsWith(QLatin1String("error")))
                return false;
            if (out == QLatin1String("ok"))
                return true;
        }
    }
    void stop()
    {
        if (m_proc.state() == QProcess::NotRunning)
            return;
        m_proc.terminate();
        if (!m_proc.waitForFinished(3000)) {
            m_proc.kill();
            m_proc.waitForFinished(1000);
        }
    }

private:
    QString waitLine()
    {
        QElapsedTimer t;
        t.start();
        while (!m_proc.canReadLine()) {
            if (t.hasExpired(5000) || !m_proc.waitForReadyRead(500))
                if (t.hasExpired(5000))
                    return {};
        }
        return QString::fromUtf8(m_proc.readLine()).trimmed();
    }

    QProcess m_proc;
    bool m_started = false;
};

class LinkEndToEnd : public ::testing::TestWithParam<const char *>
{
protected:
    QTemporaryDir dir;
    QString link, log;
    std::unique_ptr<Sim> sim;
    Settings settings;
    MorvaneState ms;
    std::unique_ptr<LinkSession> session;

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        link = dir.filePath(QStringLiteral("ncesim-tty"));
        log = dir.filePath(QStringLiteral("received.log"));
        sim = std::make_unique<Sim>(QString::fromLatin1(GetParam()), link, log);
        ASSERT_TRUE(sim->started());
        settings.SaveSetting(QStringLiteral("Start"), QStringLiteral("ExtraPorts"), link);
        settings.Sync();
        ms.bStartupDone = true; // no item list to wait for
        session = std::make_unique<LinkSession>(ms, settings, nullptr, binDir() + QStringLiteral("/Morvane44CmndSvr"));
        session->start();
    }
    void TearDown() override
    {
        session.reset();
        sim.reset();
    }

    bool receivedLine(const QString &line)
    {
        QFile f(log);
        return f.open(QIODevice::ReadOnly) && QString::fromLatin1(f.readAll()).split(QLatin1Char('\n')).contains(line);
    }
};

TEST_P(LinkEndToEnd, ConnectsAndSendsAQueuedLocoCommandByteForByte)
{
    ASSERT_TRUE(waitUntil([&] { return ms.bConnected; }, 60000)) << session->linkState().progressText.toStdString();
    EXPECT_EQ(ms.bNCEUSB, QLatin1String(GetParam()) == QLatin1String("powercab"));
    EXPECT_EQ(session->linkState().stationLamp, Lamp::Green);
    EXPECT_EQ(session->linkState().portLamp, Lamp::Green);

    // Loco 3, forward at 128-step speed 20.
    ms.queue.QueueNCECommand(QByteArray::fromHex("0501A200030414"));
    EXPECT_TRUE(waitUntil([&] { return receivedLine(QStringLiteral("A2 00 03 04 14")); }, 20000));
    EXPECT_TRUE(waitUntil([&] { return ms.queue.bQueueEmpty() && !session->link().tickRunning(); }, 10000));
}

TEST_P(LinkEndToEnd, AStationThatStopsAnsweringAndComesBackIsReconnected)
{
    ASSERT_TRUE(waitUntil([&] { return ms.bConnected; }, 60000));
    ASSERT_TRUE(sim->control(QStringLiteral("mute on")));
    ms.queue.QueueNCECommand(QByteArray::fromHex("0501A200030414"));
    ASSERT_TRUE(waitUntil([&] { return !ms.bConnected; }, 30000));
    ASSERT_TRUE(sim->control(QStringLiteral("mute off")));
    EXPECT_TRUE(waitUntil([&] { return ms.bConnected; }, 90000));
}

TEST_P(LinkEndToEnd, AStationRestartedUnderTheProgramsFeetIsFoundAgain)
{
    ASSERT_TRUE(waitUntil([&] { return ms.bConnected; }, 60000));
    sim->stop();
    ms.queue.QueueNCECommand(QByteArray::fromHex("0501A200030414"));
    ASSERT_TRUE(waitUntil([&] { return !ms.bConnected; }, 30000));
    sim = std::make_unique<Sim>(QString::fromLatin1(GetParam()), link, log);
    ASSERT_TRUE(sim->started());
    EXPECT_TRUE(waitUntil([&] { return ms.bConnected; }, 90000));
}

INSTANTIATE_TEST_SUITE_P(Systems, LinkEndToEnd, ::testing::Values("powercab", "powerpro"));

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
