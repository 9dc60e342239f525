/*
 * Drives EmergencyStop::InitiateEmStop against fakes for the server, the loco panels, the alert
 * and the message boxes, and checks what reaches the wire and in what order, for USB, serial,
 * Smart Booster and unconnected links. A PulsorTimer on the fixture's ManualClock plays the link
 * tick: on each firing it sends one queued command and grants the poll gate, so a stop that waits
 * on the link can only get it through this tick. The global events list collects calls from all
 * the fakes in order, which lets a test check that panels stop before the server or a message box
 * is reached. setLimits bounds the stop's waits for tests where the tick or a memory transfer
 * never lets go.
 */
#include "TestMain.h"
#include "core/EmergencyStop.h"
#include "core/LocoPanelControl.h"
#include "core/MorvaneState.h"
#include "core/ServerControl.h"
#include "core/UserAlert.h"
#include "link/LinkCoreControl.h"
#include "platform/ManualClock.h"
#include "platform/PulsorTimer.h"
#include "platform/ScriptedMessages.h"

#include <QCoreApplication>
#include <gtest/gtest.h>
#include <memory>

using namespace std::chrono_literals;

namespace {

// Cleared in the fixture's SetUp, so each fixture test starts empty; it is a namespace global so
// that FakePanel, built inside the test body, can append to it too.
QStringList events; // what happened, in order, across the fakes

// A loco panel window with fixed address bytes: counts ExternalEmStop calls and logs "panel stop",
// the marker the order checks look for.
struct FakePanel : QObject, LocoPanelControl {
    // Returned as the panel's address bytes; a panel made with 0x00, 0x07 is expected on the wire
    // as stopFor(0, 7).
    quint8 hi, lo;
    int stops = 0;
    FakePanel(quint8 h, quint8 l) : hi(h), lo(l) {}
    quint8 byAddrHi() const override { return hi; }
    quint8 byAddrLo() const override { return lo; }
    void ExternalEmStop() override
    {
        ++stops;
        events << QStringLiteral("panel stop");
    }
};

// A server whose memAccess flag plays a running memory transfer, and which counts and logs each
// SetEmStop.
struct FakeServer : NullServerControl {
    bool memAccess = false;
    int emStops = 0;
    QStringList polls;
    bool NCEMemAccess() const override { return memAccess; }
    // Each poll count is logged as "AIUs=n" or "Cabs=n", so a test can check that the stop set
    // both scans to zero.
    void setNumberAIUs(qint16 n) override { polls << QStringLiteral("AIUs=%1").arg(n); }
    void setNumberCabs(qint16 n) override { polls << QStringLiteral("Cabs=%1").arg(n); }
    bool stoppedDuringTransfer = false;
    // Logged in events so its position can be compared with "SetEmStop": the link must hear of the
    // stop first.
    void setEmergencyStopActive(bool active) override { events << QStringLiteral("stop active %1").arg(active); }
    void SetEmStop() override
    {
        // Captures memAccess at the moment of the call; true proves the stop went ahead while a
        // transfer was still running.
        stoppedDuringTransfer = memAccess;
        ++emStops;
        events << QStringLiteral("SetEmStop");
    }
};

// Keeps each alert as "caption|kind|subject", leaving out the last argument, and mirrors
// setResumeVisible in resumeVisible.
struct FakeAlert : UserAlert {
    QStringList shown;
    bool resumeVisible = false;
    void ShowUserAlert(const QString &caption, int kind, const QString &subject, const QString &) override
    {
        shown << QStringLiteral("%1|%2|%3").arg(caption).arg(kind).arg(subject);
    }
    void setResumeVisible(bool v) override { resumeVisible = v; }
    void closeAlert() override {}
};

// Logs each box as "box " plus its title in events before the scripted answer, so message boxes
// fall into the same ordering as panel and server calls.
struct Messages : ScriptedMessages {
    Msg::Answer MsgBoxCentre(const QString &m, Msg::Style style, const QString &title) override
    {
        events << QStringLiteral("box ") + title;
        return ScriptedMessages::MsgBoxCentre(m, style, title);
    }
};

// Members are built in order: state first, because link and stop take references to it; stop's
// last argument looks a cab's loco string up in cabLocos, and QStringList::value gives an empty
// string for a cab past the list.
struct EmStopFixture : ::testing::Test {
    std::unique_ptr<MorvaneState> state = std::make_unique<MorvaneState>([] { return 1.0; });
    FakeServer server;
    LinkCoreControl link{*state};
    FakeAlert alert;
    Messages messages;
    ManualClock clock;
    // 64 cabs, each a 36-character string of '0'; tests write an address at its front, as "04C4D2"
    // followed by 30 zeros.
    QStringList cabLocos = QStringList(64, QString(36, QLatin1Char('0')));
    EmergencyStop stop{
        *state, state->windows, messages, server, link, alert, [this](int cab) { return cabLocos.value(cab); }};
    // A stand-in for the link tick: one queued command per 200 ms, and the grant of the link on request.
    PulsorTimer tick{nullptr, &clock};
    QList<QByteArray> sent;
    // Set false to make the tick do nothing at all, neither sending nor granting, so the stop's
    // waits can only end by their limits.
    bool linkTickRuns = true;

    void SetUp() override
    {
        events.clear();
        // The stop measures its waits on the same manual clock as the tick and the release timers,
        // so all of them share one time line.
        stop.setClock(&clock);
        QObject::connect(&tick, &PulsorTimer::Timer, [this] {
            if (!linkTickRuns)
                return;
            // Only the head of the queue goes out per firing: the eight stop commands of the USB
            // test take eight firings, 1.6 s of clock.
            if (!state->queue.bQueueEmpty()) {
                sent << state->queue.next().command;
                state->queue.consumeNext();
            }
            // The grant is given on every firing, sent or not, so a stop asking for the link gets
            // it within one 200 ms tick.
            state->pollGate.grantWaiting();
        });
        tick.arm(200ms);
    }
};

// Shorthand that builds the expected command for an address, so the lists below read as addresses.
QByteArray stopFor(int hi, int lo) { return EmergencyStop::stopCommand(quint8(hi), quint8(lo)); }

TEST(EmergencyStopCommand, BytesOnTheWire)
{
    // Pins the whole command byte for byte; the two address bytes appear in the order they are
    // passed.
    EXPECT_EQ(EmergencyStop::stopCommand(0xC4, 0xD2), QByteArray::fromHex("0501A2C4D20600"));
    quint8 hi = 0, lo = 0;
    // locoAddress reads the two address bytes out of a cab's loco string; "04C4D2..." gives hi
    // 0xC4 and lo 0xD2, and a string as short as "04" makes it return false.
    ASSERT_TRUE(EmergencyStop::locoAddress(QStringLiteral("04C4D2") + QString(30, QLatin1Char('0')), hi, lo));
    EXPECT_EQ(hi, 0xC4);
    EXPECT_EQ(lo, 0xD2);
    EXPECT_FALSE(EmergencyStop::locoAddress(QStringLiteral("04"), hi, lo));
}

// A USB PowerCab with cabs 1 and 5 detected, a loco on cab 0 as well, one panel open and one
// ordinary command already waiting.
TEST_F(EmStopFixture, UsbStopsCabsAndPanelsTwiceInOrder)
{
    state->linkOwned().bConnected = true;
    state->linkOwned().bNCEUSB = true;
    state->linkOwned().sSystemName = QStringLiteral("NCE PowerCab");
    state->transfersOwned().iNumDetCabs = 2;
    state->transfersOwned().DetCabList[0] = 1;
    state->transfersOwned().DetCabList[1] = 5;
    cabLocos[0] = QStringLiteral("040003") + QString(30, QLatin1Char('0'));
    cabLocos[1] = QStringLiteral("04C4D2") + QString(30, QLatin1Char('0'));
    cabLocos[5] = QStringLiteral("040011") + QString(30, QLatin1Char('0'));
    FakePanel panel(0x00, 0x07);
    state->windows.add(&panel, QStringLiteral("OperateLocoL3"));
    state->queue.QueueNCECommand(QByteArray::fromHex("0201AD")); // waiting: dropped, never sent

    stop.InitiateEmStop();

    // One round stops cab 0 (0x0003), cab 1 (0xC4D2), cab 5 (0x0011), then the panel (0x0007); the
    // stop sends it twice, eight commands, with the waiting 0201AD nowhere among them.
    const QList<QByteArray> round = {stopFor(0, 3), stopFor(0xC4, 0xD2), stopFor(0, 0x11), stopFor(0, 7)};
    EXPECT_EQ(sent, round + round);
    EXPECT_GE(panel.stops, 1);
    EXPECT_EQ(events.first(), QStringLiteral("panel stop")); // the panel on screen stops before anything else
    EXPECT_EQ(server.emStops, 1);
    // Both scans are stopped by setting their counts to zero, AIUs before cabs.
    EXPECT_EQ(server.polls, (QStringList{QStringLiteral("AIUs=0"), QStringLiteral("Cabs=0")}));
    EXPECT_EQ(alert.shown, QStringList{QStringLiteral("Emergency Stop|2|Emergency Stop Activated !")});
    EXPECT_FALSE(alert.resumeVisible);
    EXPECT_TRUE(state->link().bEmStopActive);
    // Afterward nothing is asked of the gate and polls may not run: the stop keeps the link after
    // it returns.
    EXPECT_FALSE(state->pollGate.grantRequested());
    EXPECT_FALSE(state->pollGate.pollsMayRun());
    // A connected link gets the alert, not a message box.
    EXPECT_TRUE(messages.asked().isEmpty());

    // A second Pause during the stop queues nothing and asks nothing of the server.
    sent.clear();
    // bEmStopActive is still set from the first call, which is what makes this call leave the
    // queue and the server alone.
    stop.InitiateEmStop();
    EXPECT_TRUE(state->queue.bQueueEmpty());
    EXPECT_EQ(server.emStops, 1);
}

// Without bNCEUSB nothing is queued for the wire: the panel is stopped once and the server is left
// to do the rest.
TEST_F(EmStopFixture, SerialLinkQueuesNothingAndAsksTheServerOnce)
{
    state->linkOwned().bConnected = true;
    state->linkOwned().sSystemName = QStringLiteral("NCE PowerPro");
    FakePanel panel(0x00, 0x07);
    state->windows.add(&panel, QStringLiteral("OperateLocoL1"));
    stop.InitiateEmStop();
    EXPECT_TRUE(sent.isEmpty());
    EXPECT_EQ(panel.stops, 1);
    EXPECT_EQ(server.emStops, 1);
    EXPECT_TRUE(alert.shown.isEmpty());
    // The link hears of the stop before the server does: an operate command's wait ends at once.
    EXPECT_LT(events.indexOf(QStringLiteral("stop active 1")), events.indexOf(QStringLiteral("SetEmStop")));
    EXPECT_GE(events.indexOf(QStringLiteral("stop active 1")), 0);
}

// For a Smart Booster the server's SetEmStop is not called at all; the alert with Resume is shown
// instead.
TEST_F(EmStopFixture, SmartBoosterShowsTheAlertWithResumeInsteadOfTheServerStop)
{
    state->linkOwned().bConnected = true;
    state->linkOwned().sSystemName = QStringLiteral("Smart Booster SB5");
    stop.InitiateEmStop();
    EXPECT_EQ(server.emStops, 0);
    EXPECT_TRUE(alert.resumeVisible);
    EXPECT_EQ(alert.shown.size(), 1);
}

// With no link the panel still stops first, then a Critical box warns, and the server is still
// asked.
TEST_F(EmStopFixture, UnconnectedStopsThePanelsFirstThenWarns)
{
    FakePanel panel(0x00, 0x07);
    state->windows.add(&panel, QStringLiteral("OperateLocoL2"));
    stop.InitiateEmStop();
    ASSERT_GE(events.size(), 2);
    EXPECT_EQ(events[0], QStringLiteral("panel stop"));
    EXPECT_EQ(events[1], QStringLiteral("box No Connection to Track"));
    EXPECT_EQ(messages.asked().first().style, Msg::Critical);
    EXPECT_EQ(server.emStops, 1); // the server is still asked; it serves the stop when it can
}

// A release timer on the same clock ends the transfer after 1 s; the stop must call SetEmStop
// while memAccess is still true and log no wait timeout.
TEST_F(EmStopFixture, ServerStopGoesAheadOfARunningMemoryTransfer)
{
    server.memAccess = true;
    state->linkOwned().bConnected = true;
    state->linkOwned().bNCEUSB = true;
    FakePanel panel(0x00, 0x07);
    state->windows.add(&panel, QStringLiteral("OperateLocoL1"));
    // The transfer ends a second later; the stop must not have waited for it.
    PulsorTimer release{nullptr, &clock};
    // The release disables itself so it clears memAccess once and fires no more.
    QObject::connect(&release, &PulsorTimer::Timer, [this, &release] {
        server.memAccess = false;
        release.setEnabled(false);
    });
    release.arm(1s);
    stop.InitiateEmStop();
    ASSERT_GE(events.size(), 3);
    EXPECT_EQ(events[0], QStringLiteral("panel stop"));
    EXPECT_EQ(events[1], QStringLiteral("stop active 1"));
    EXPECT_EQ(events[2], QStringLiteral("SetEmStop"));
    EXPECT_EQ(server.emStops, 1);
    EXPECT_TRUE(server.stoppedDuringTransfer);
    EXPECT_FALSE(state->log.sLogText().contains(QStringLiteral("MemAccess Wait Timed Out")));
}

// With the tick off and memAccess never cleared, each wait runs out by its limit and logs its own
// line, yet SetEmStop is still called once and the gate is left with no request and no polls.
TEST_F(EmStopFixture, EveryWaitIsBoundedAndGivesBackWhatItTook)
{
    // A memory transfer that never ends, a link tick that never runs: the stop still runs to its end.
    linkTickRuns = false;
    server.memAccess = true;
    state->linkOwned().bConnected = true;
    state->linkOwned().bNCEUSB = true;
    FakePanel panel(0x00, 0x07);
    state->windows.add(&panel, QStringLiteral("OperateLocoL1"));
    stop.setLimits({1s, 1s, 3s});
    stop.InitiateEmStop();
    EXPECT_EQ(server.emStops, 1);
    EXPECT_FALSE(state->pollGate.grantRequested());
    EXPECT_FALSE(state->pollGate.pollsMayRun());
    const QString text = state->log.sLogText();
    EXPECT_TRUE(text.contains(QStringLiteral("InitiateEmStop MemAccess Wait Timed Out")));
    EXPECT_TRUE(text.contains(QStringLiteral("InitiateEmStop Stop Commands Not All Sent")));
    EXPECT_TRUE(text.contains(QStringLiteral("InitiateEmStop Link Grant Timed Out")));
}

// Resume is on screen while the Smart Booster's stop waits for the link: pressed before the link tick grants it,
// as after, the scans and the menus are free again once the stop has returned.
TEST_F(EmStopFixture, ResumeWhileTheStopWaitsForTheLinkLeavesTheScansFree)
{
    // Runs twice on one fixture: the second pass starts from the state the first pass's Resume
    // left behind.
    state->linkOwned().bConnected = true;
    state->linkOwned().bNCEUSB = true;
    state->linkOwned().sSystemName = QStringLiteral("Smart Booster SB5");
    // Undoes the stop on the link and frees the poll gate's hold taken under StopUntilResume.
    const auto resume = [this] {
        // What the alert's Resume does to the link and its scans.
        link.emergencyStopResumed();
        state->pollGate.releaseCarried(PollGate::Carrier::StopUntilResume);
    };
    for (const bool beforeGrant : {true, false}) {
        SCOPED_TRACE(beforeGrant ? "Resume before the grant" : "Resume after the grant");
        // Before the grant the tick is off, so the stop is still waiting when the user timer
        // presses Resume at 100 ms and turns the tick back on.
        linkTickRuns = !beforeGrant;
        PulsorTimer user{nullptr, &clock};
        // Fires once; it presses Resume only if the alert shows it, as a user could.
        QObject::connect(&user, &PulsorTimer::Timer, [&] {
            user.setEnabled(false);
            if (!alert.resumeVisible)
                return;
            resume();
            linkTickRuns = true; // the tick grants what is still asked for from here on
        });
        if (beforeGrant)
            user.arm(100ms);
        stop.InitiateEmStop();
        // After the grant the stop has returned holding the link, and Resume comes afterward.
        if (!beforeGrant) {
            EXPECT_FALSE(state->pollGate.pollsMayRun()); // the stop holds the link until Resume
            resume();
        }
        // Either way the stop flag is cleared, nothing is left asked of the gate and the scans may
        // run.
        EXPECT_FALSE(state->link().bEmStopActive);
        EXPECT_FALSE(state->pollGate.grantRequested());
        EXPECT_TRUE(state->pollGate.pollsMayRun());
    }
}

} // namespace

// A QCoreApplication exists before the tests run, for the QObject connections and timers they use.
MORVANE_TEST_MAIN(EmergencyStopTest)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
