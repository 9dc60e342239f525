// The link tick, the exclusive-access handshake, the connection results and the reconnect rules, driven with a
// recording server and a fake clock.
#include "TestMain.h"
#include "LinkTest.h"

#include <QCoreApplication>

#include <optional>

namespace {

// The first tick sends the two poll counts and then the first queue entry. The spaces inside the
// hex texts never reach the server.
TEST_F(LinkTest, DrainsOneQueueEntryPerTickAndSuspendsThePollsMeanwhile)
{
    connect();
    ms.queue.QueueNCECommand(linkControllerHex("0501A2000306 00"));
    ms.queue.QueueNCECommand(linkControllerHex("FF")); // skipped unsent
    ms.queue.QueueNCECommand(linkControllerHex("0501AD0001 0300"));
    tick();
    EXPECT_EQ(queueCalls(server.take()), (QStringList{"NumberAIUs 0", "NumberCabs 0", "Queue 0501A200030600"}));
    tick(); // still waiting for the reply: the next tick does not start
    EXPECT_TRUE(server.take().isEmpty());
    // The reply to call 1 ends that command's wait.
    replyTo(1);
    tick(); // the 0xFF entry goes without a call or a wait
    EXPECT_TRUE(server.take().isEmpty());
    // The 0xFF entry is taken off the queue without a call, so this tick ends at once with nothing
    // waiting.
    EXPECT_FALSE(link.tickRunning());
    tick();
    EXPECT_EQ(queueCalls(server.take()), QStringList{"Queue 0501AD00010300"});
    // The reply to the last entry empties the queue, and the polls are sent from that reply
    // itself, not on a later tick.
    replyTo(2);
    // The queue has run empty: the polls come back, AIUs first.
    EXPECT_EQ(queueCalls(server.take()), (QStringList{"NumberAIUs 0", "NumberCabs 0"}));
    EXPECT_TRUE(ms.queue.bQueueEmpty());
    EXPECT_FALSE(ms.link().bPollSuspended);
    EXPECT_TRUE(timeouts.isEmpty());
    // The activity log holds one line per command sent and one line when the queue empties, with
    // both counts at 3 for the three entries queued.
    EXPECT_TRUE(ms.cmdLog.activity().filter(QStringLiteral("L-RQ-000-P0501A200030600-T0000")).size() == 1);
    EXPECT_TRUE(ms.cmdLog.activity().filter(QStringLiteral("Empty-Load=3-Send=3")).size() == 1);
}

TEST_F(LinkTest, ALateReplyNeverEndsTheWaitOfTheNextCommand)
{
    connect();
    ms.queue.QueueNCECommand(linkControllerHex("0501A2000306 00"));
    ms.queue.QueueNCECommand(linkControllerHex("0501A2000307 00"));
    tick();
    // Four seconds without a reply ends the queue command with a time-out report.
    sched.advance(4000); // no reply within 4 s
    EXPECT_EQ(timeouts, QStringList{"Acsy Command Timed Out"});
    server.take();
    tick();
    ASSERT_EQ(server.ids.size(), 2);
    replyTo(1); // the first command's reply, too late: belongs to nobody
    // The late reply to call 1 leaves the tick waiting for call 2. Only the reply to the command
    // in flight ends the wait, and no second time-out is reported.
    EXPECT_TRUE(link.tickRunning());
    replyTo(2);
    EXPECT_FALSE(link.tickRunning());
    EXPECT_EQ(timeouts.size(), 1);
}

TEST_F(LinkTest, AReplyThatReportsATimeOutEndsTheWaitAtOnce)
{
    connect();
    ms.queue.QueueNCECommand(linkControllerHex("0501A2000306 00"));
    tick();
    // A reply that itself says timed out reports the time-out at once, without waiting for the
    // four-second limit, and the entry leaves the queue.
    replyTo(1, FakeServer::timedOutReply());
    EXPECT_EQ(timeouts, QStringList{"Acsy Command Timed Out"});
    EXPECT_FALSE(link.tickRunning());
    EXPECT_TRUE(ms.queue.bQueueEmpty());
}

TEST_F(LinkTest, OperateSlotsAreServedCyclicallyOnePerTick)
{
    connect();
    ms.opBuff.send(2, linkControllerHex("0501A2000302 00"));
    ms.opBuff.send(5, linkControllerHex("0501A2000305 00"));
    ms.opBuff.iOpBuffIndex = 4;
    tick();
    // Starting from index 4, slot 5 is sent first and the index moves past it to 6. The next tick
    // wraps round to slot 2 and leaves the index at 3.
    EXPECT_EQ(server.sent.last(), linkControllerHex("0501A200030500"));
    EXPECT_EQ(ms.opBuff.iOpBuffIndex, 6);
    EXPECT_EQ(ms.opBuff.OpCmndBuff[5].state, QStringLiteral("0")); // freed before the reply
    replyTo(1);
    tick();
    EXPECT_EQ(server.sent.last(), linkControllerHex("0501A200030200"));
    EXPECT_EQ(ms.opBuff.iOpBuffIndex, 3);
    replyTo(2);
    tick();
    // With both slots served, no further command is sent and nothing is pending.
    EXPECT_EQ(server.sent.size(), 2);
    EXPECT_FALSE(ms.opBuff.bOpCmndPending);

    // No reply within 2 s: the operate time-out; an emergency stop ends such a wait at once, silently.
    ms.opBuff.send(1, linkControllerHex("0501A2000301 00"));
    tick();
    sched.advance(2000);
    EXPECT_EQ(timeouts, QStringList{"Operate Command Timed Out"});
    ms.opBuff.send(1, linkControllerHex("0501A2000301 00"));
    tick();
    ASSERT_TRUE(link.tickRunning());
    // The emergency stop ends the second wait without a second time-out report.
    link.setEmergencyStopActive(true);
    EXPECT_FALSE(link.tickRunning());
    EXPECT_EQ(timeouts.size(), 1);
}

// A write behind the USB interface points at the memory once and then writes byte after byte: a panel's command
// waits in its slot until the write has ended, and is sent then.
TEST_F(LinkTest, PanelCommandsWaitWhileAUsbWriteRuns)
{
    connect(true);
    // While bNCERestore is set, two ticks send nothing and the panel's command stays pending in
    // its slot.
    ms.transfersOwned().bNCERestore = true;
    ms.opBuff.send(2, linkControllerHex("0501A2000302 00"));
    tick();
    tick();
    EXPECT_TRUE(server.sent.isEmpty());
    EXPECT_TRUE(ms.opBuff.bOpCmndPending);
    ms.transfersOwned().bNCERestore = false;
    // Once the flag is clear, the next tick sends the waiting command unchanged.
    tick();
    ASSERT_EQ(server.sent.size(), 1);
    EXPECT_EQ(server.sent.last(), linkControllerHex("0501A200030200"));
}

TEST_F(LinkTest, CommandsWrittenWhileUnconnectedAreDropped)
{
    // A connection was tried but not made. The operate slot is emptied without sending, while the
    // queued entry is kept.
    ms.linkOwned().bConnectTried = true;
    ms.opBuff.send(3, linkControllerHex("0501A2000303 00"));
    ms.queue.QueueNCECommand(linkControllerHex("0501A2000306 00"));
    tick();
    EXPECT_TRUE(server.sent.isEmpty());
    EXPECT_EQ(ms.opBuff.OpCmndBuff[3].state, QStringLiteral("0"));
    EXPECT_FALSE(ms.queue.bQueueEmpty()); // the queue waits for a link
}

TEST_F(LinkTest, TheFirstFullCycleAsksForAConnectionOncePerRun)
{
    // Ten ticks make one full cycle. It sends Disconnect, and Connect 0 follows one second later
    // on the scheduler.
    for (int i = 0; i < 10; ++i)
        tick();
    EXPECT_EQ(server.take(), QStringList{"Disconnect"});
    sched.advance(1000);
    EXPECT_EQ(server.take(), QStringList{"Connect 0"});
    EXPECT_TRUE(ms.link().bConnectTried);
    // Thirty more ticks ask for no second connection in the same run.
    for (int i = 0; i < 30; ++i)
        tick();
    EXPECT_TRUE(server.take().filter(QStringLiteral("Connect")).isEmpty());
}

TEST_F(LinkTest, ExclusiveAccessIsGrantedOnAFullCycleWithNoBatchRunning)
{
    connect();
    ms.transfersOwned().iPollCount = 64; // a serial scan batch runs
    std::optional<bool> granted;
    link.requestExclusiveAccess([&](bool g) { granted = g; });
    // While the poll count is above zero, ten ticks leave the callback uncalled.
    for (int i = 0; i < 10; ++i)
        tick();
    EXPECT_FALSE(granted);
    ms.transfersOwned().iPollCount = 0;
    for (int i = 0; i < 10; ++i)
        tick();
    // With the count at zero, the next full cycle grants access. The request flag is cleared, the
    // polls stay stopped for the holder, and the server gets NCEMemAccess 0.
    ASSERT_TRUE(granted);
    EXPECT_TRUE(*granted);
    EXPECT_FALSE(ms.pollGate.grantRequested());
    EXPECT_FALSE(ms.pollGate.pollsMayRun());
    EXPECT_TRUE(server.calls.contains(QStringLiteral("NCEMemAccess 0")));

    // On the USB interface a running batch does not hold the grant back: the engines are told to end it.
    FakeTransfers transfers;
    // The fake transfers object is a local, so it is detached again at the end before it goes out
    // of scope.
    link.setTransfers(&transfers);
    granted.reset();
    ms.linkOwned().bNCEUSB = true;
    ms.transfersOwned().iPollCount = 10;
    link.requestExclusiveAccess([&](bool g) { granted = g; });
    for (int i = 0; i < 10; ++i)
        tick();
    // With bNCEUSB set the grant comes even though the poll count is 10, and the transfers are
    // told EndScanBatch 1.
    EXPECT_TRUE(granted.value_or(false));
    EXPECT_TRUE(transfers.resets.contains(QStringLiteral("EndScanBatch 1")));
    link.setTransfers(nullptr);
}

TEST_F(LinkTest, AGrantThatNeverComesEndsWithAFailure)
{
    connect();
    ms.linkOwned().bManComboRest = true; // a restore that keeps every full cycle short
    ms.linkOwned().bComboRestored = true;
    std::optional<bool> granted;
    link.requestExclusiveAccess([&](bool g) { granted = g; });
    // After 31 s of short cycles the callback receives false and the request is withdrawn.
    sched.advance(31000);
    ASSERT_TRUE(granted);
    EXPECT_FALSE(*granted);
    EXPECT_FALSE(ms.pollGate.grantRequested());
}

// ---- connection results -----------------------------------------------------------------------------------

const char *kPowerCab = "System Connect Success @1-#:Handle=3:Port=/dev/pts/7:Rate=9600:NCE-USB=1:NCEType=PowerCab:"
                        "NCESyID=1:NCECfig=3:NCESoft=7.3.3-#";
// A second system on a numbered port without the USB interface, shown as COM 01.
const char *kPowerPro = "System Connect Success @2-#:Handle=4:Port=1:Rate=9600:NCE-USB=0:NCEType=PowerPro:"
                        "NCESyID=8:NCECfig=0:NCESoft=6.2.1-#";

TEST_F(LinkTest, OneSystemFoundIsOpenedAndReportsConnected)
{
    QStringList progress;
    QObject::connect(&link, &LinkController::progressText, [&](const QString &t) { progress << t; });
    // A found text followed by a scan count of 1 connects to entry 1 on its own five milliseconds
    // later, and lists the system once.
    emit server.finished(QString::fromLatin1(kPowerCab));
    emit server.finished(QStringLiteral("System Scan Completed @1"));
    sched.advance(5);
    EXPECT_EQ(server.take(), QStringList{"Connect 1"});
    EXPECT_EQ(progress.first(), QStringLiteral("System Found - NCE PowerCab - pts/7 - USB I/F 7.3.3"));
    EXPECT_EQ(st.availSystems, QStringList{"NCE PowerCab - pts/7 - USB I/F 7.3.3"});

    // Saved start settings equal to the found system's fields are in place before the selection
    // reply arrives.
    host.settings["Start/NCESoft"] = "7.3.3";
    host.settings["Start/Port"] = "/dev/pts/7";
    host.settings["Start/Rate"] = "9600";
    host.settings["Start/NCE-USB"] = "1";
    host.settings["Start/NCECfig"] = "3";
    // The selection reply opens only the port. The green port lamp and its tip show the short port
    // and the rate, while bConnected stays false.
    emit server.finished(QStringLiteral("Selected System Connected @1:PowerCab :ID=1 "));
    sched.advance(5);
    EXPECT_TRUE(ms.link().bPortConnected);
    EXPECT_FALSE(ms.link().bConnected);
    EXPECT_EQ(st.portLamp, Lamp::Green);
    EXPECT_EQ(st.portTip, QStringLiteral("Connected - pts/7 @ 9600"));
    // The Active text completes the connection. The USB interface and memory-access flags follow
    // the found text, and the picture, caption and progress text name the system.
    emit server.finished(QStringLiteral("NCE PowerCab Active"));
    sched.advance(5);
    EXPECT_TRUE(ms.link().bConnected);
    EXPECT_TRUE(ms.link().bNCEUSB);
    EXPECT_TRUE(ms.link().bUSBMemAccess);
    EXPECT_EQ(ms.link().sSystemName, QStringLiteral("Power Cab"));
    EXPECT_EQ(st.stationLamp, Lamp::Green);
    EXPECT_EQ(st.stationTip, QStringLiteral("Connected - USB Interface Ver 7.3.3"));
    EXPECT_EQ(st.systemPicture, QStringLiteral("imgUSBSet3"));
    EXPECT_EQ(st.caption, QStringLiteral(" Morvane - PowerCab - pts/7"));
    EXPECT_EQ(st.progressText, QStringLiteral("NCE USB Interface - Connecting - NCE PowerCab - pts/7"));
    // The start-up reads are marked done only after a further three seconds.
    EXPECT_FALSE(ms.startup().bStartReadsDone);
    sched.advance(3000);
    EXPECT_TRUE(ms.startup().bStartReadsDone);
    // The host's server log begins with the found text, prefixed by F and a space.
    EXPECT_EQ(host.serverLines.first(), QStringLiteral("F ") + QString::fromLatin1(kPowerCab));
}

// A restarted server searches again and finds the same station: Select Connection still lists it once.
TEST_F(LinkTest, AStationFoundAgainIsListedOnce)
{
    // Four identical search rounds, each a found text followed by a count of 1.
    for (int search = 0; search < 4; ++search) {
        emit server.finished(QString::fromLatin1(kPowerCab));
        emit server.finished(QStringLiteral("System Scan Completed @1"));
        sched.advance(5);
    }
    EXPECT_EQ(st.availSystems, QStringList{"NCE PowerCab - pts/7 - USB I/F 7.3.3"});
}

TEST_F(LinkTest, SeveralSystemsAreOfferedForChoice)
{
    QStringList offered;
    QObject::connect(&link, &LinkController::showFoundSystems, [&](const QStringList &s) { offered = s; });
    emit server.finished(QString::fromLatin1(kPowerCab));
    emit server.finished(QString::fromLatin1(kPowerPro));
    emit server.finished(QStringLiteral("System Scan Completed @2"));
    // With two systems found, the progress text spells out the count. The choice is offered only a
    // second later, with the first entry preselected, and nothing connects until an entry is
    // chosen.
    sched.advance(5);
    EXPECT_EQ(st.progressText, QStringLiteral("Connections to Two NCE Systems Identified"));
    sched.advance(1000);
    EXPECT_EQ(offered, (QStringList{"NCE PowerCab - pts/7 - USB I/F 7.3.3", "NCE PowerPro - COM 01"}));
    EXPECT_EQ(st.selSystem, offered.first());
    EXPECT_TRUE(server.take().filter(QStringLiteral("Connect")).isEmpty());
    // chooseFoundSystem takes the same 1-based entry number that the choice window emits.
    link.chooseFoundSystem(2);
    EXPECT_EQ(server.take(), QStringList{"Connect 2"});
}

TEST_F(LinkTest, NoSystemFoundLeavesTheProgramUsableAndUnconnected)
{
    // A count of 0 leaves the link unconnected with a red station lamp. The start-up reads still
    // finish after three seconds, so the program stays usable.
    emit server.finished(QStringLiteral("System Scan Completed @0"));
    sched.advance(5);
    EXPECT_FALSE(ms.link().bConnected);
    EXPECT_EQ(st.stationLamp, Lamp::Red);
    EXPECT_EQ(st.progressText, QStringLiteral("No Connections to NCE Systems Available"));
    EXPECT_EQ(st.caption, QStringLiteral(" Morvane - No NCE System Connected"));
    sched.advance(3000);
    EXPECT_TRUE(ms.startup().bStartReadsDone);
}

TEST_F(LinkTest, AnAutomaticCombinedRestoreThatNothingCanRunDoesNotHoldStartUp)
{
    // A PowerCab on the USB interface with the combined restore switched on, in a program without one.
    connect(true);
    ms.linkOwned().bLoadComboSyst = true;
    ms.startupOwned().bStartReadsDone = true;
    // With the start reads done, one full cycle finds no combined restore to run. The load flag is
    // cleared, start-up counts as done, and the log records the skip but no end of a load.
    for (int i = 0; i < 10; ++i)
        tick();
    EXPECT_FALSE(ms.link().bLoadComboSyst);
    EXPECT_TRUE(ms.startup().bStartupDone);
    EXPECT_TRUE(ms.log.sLogText().contains(QStringLiteral("LinkOutput LoadCombo Skipped - No Combined Restore")));
    EXPECT_FALSE(ms.log.sLogText().contains(QStringLiteral("LinkOutput EndLoadCombo")));
}

TEST_F(LinkTest, RefreshWaitsForTheLinkThenAsksWhetherTheAutomaticRescanGoesOn)
{
    // Each case gives the automatic cab status before, the answer to the question, the status
    // after, and the setting written, or null when nothing is written.
    struct Case {
        bool autoBefore;
        Msg::Answer answer;
        bool autoAfter;
        const char *written;
    };
    // The setting is written only when the answer changes the status: switching off writes 0 and
    // switching on writes 1.
    const Case cases[] = {{true, Msg::No, false, "0"},
                          {true, Msg::Yes, true, nullptr},
                          {false, Msg::Yes, true, "1"},
                          {false, Msg::No, false, nullptr}};
    for (const Case &c : cases) {
        // Each case gets a fresh state, host, scheduler, server and controller, so no question or
        // setting carries over from an earlier case.
        MorvaneState state{[] { return 1.0; }};
        LinkState ls;
        FakeHost h;
        FakeScheduler sc;
        FakeServer sv;
        LinkController lc{state, ls, h, sc};
        lc.setServer(&sv);
        lc.start();
        // The controller is connected, found, tried and started up, with no rescan pending, so a
        // refresh can start one.
        state.linkOwned().bConnected = state.linkOwned().bSystemFound = state.linkOwned().bConnectTried =
            state.startupOwned().bStartupDone = true;
        state.linkOwned().bNCECabRescan = state.linkOwned().bUserNCECabScan = false;
        state.startupOwned().bCabStatusAuto = c.autoBefore;
        h.answer = c.answer;
        // The refresh first waits for the link. No question is asked before the grant, and eleven
        // 200 ms steps (2.2 s) let the grant arrive and the question be asked once.
        lc.refreshItemAllocation();
        EXPECT_TRUE(h.asked.isEmpty()) << "no question before the link is granted";
        for (int i = 0; i < 11; ++i)
            sc.advance(200);
        EXPECT_EQ(h.asked, QStringList{"Cab Status - Automatic Update"});
        EXPECT_EQ(state.startup().bCabStatusAuto, c.autoAfter);
        EXPECT_EQ(h.settings.value(QStringLiteral("List/CabStatusAuto")).toString(),
                  QString::fromLatin1(c.written ? c.written : ""));
        // Afterwards a user cab rescan is pending and the polls may run again.
        EXPECT_TRUE(state.link().bNCECabRescan && state.link().bUserNCECabScan && state.pollGate.pollsMayRun());
        // A second request while that rescan is pending asks nothing.
        lc.refreshItemAllocation();
        sc.advance(2000);
        EXPECT_EQ(h.asked.size(), 1);
    }
}

TEST_F(LinkTest, ASearchReportWhileEditorsAreOpenWaitsForThemToClose)
{
    // An open editor holds back the automatic connect to the single system found. The user is
    // told, and no Connect is sent while the editor stays open.
    ms.linkOwned().bConnectTried = true;
    ms.iOpenEditors = 1;
    emit server.finished(QString::fromLatin1(kPowerCab));
    emit server.finished(QStringLiteral("System Scan Completed @1"));
    sched.advance(5);
    EXPECT_EQ(host.asked, QStringList{"Unable to Connect - Edit/Operate Windows Open"});
    EXPECT_TRUE(server.take().filter(QStringLiteral("Connect")).isEmpty());
    for (int i = 0; i < 10; ++i)
        tick();
    EXPECT_TRUE(server.take().filter(QStringLiteral("Connect")).isEmpty());
    // Once the editors are closed, the next full cycle and a one-second wait bring Connect 0.
    ms.iOpenEditors = 0;
    for (int i = 0; i < 10; ++i)
        tick();
    sched.advance(1000);
    EXPECT_TRUE(server.take().contains(QStringLiteral("Connect 0")));
}

// ---- unconnected state and reconnects ---------------------------------------------------------------------

TEST_F(LinkTest, ATimeOutOrALostStationAlwaysLeadsBackToASearch)
{
    // Two rounds show that a station found again after a loss can be lost and searched for once
    // more.
    for (int round = 0; round < 2; ++round) {
        connect();
        st.stationLamp = st.portLamp = Lamp::Green;
        // A timed-out text and a disconnected text together drop the link, turn the station lamp
        // yellow and mark the port disconnected.
        emit server.error(QStringLiteral("NCE PowerPro Timed OutCE1E0B0R0W0CB1"));
        emit server.error(QStringLiteral("NCE PowerCab Disconnected"));
        sched.advance(5);
        EXPECT_FALSE(ms.link().bConnected);
        EXPECT_EQ(st.stationLamp, Lamp::Yellow);
        EXPECT_EQ(st.portTip, QStringLiteral("Disconnected"));
        server.take();
        // One second later the link disconnects. A second after that it searches with Connect 0,
        // and a found station with its Active text connects again.
        sched.advance(1000);
        EXPECT_EQ(server.take(), QStringList{"Disconnect"}) << round;
        sched.advance(1000);
        EXPECT_EQ(server.take(), QStringList{"Connect 0"}) << round;
        // The search finds the station again.
        emit server.finished(QString::fromLatin1(kPowerCab));
        emit server.finished(QStringLiteral("System Scan Completed @1"));
        emit server.finished(QStringLiteral("NCE PowerCab Active"));
        sched.advance(5);
        EXPECT_TRUE(ms.link().bConnected) << round;
        server.take();
    }
}

TEST_F(LinkTest, AStationATransferGaveUpOnIsShownLostAndSearchedFor)
{
    connect(true);
    // setStationTip passes its text straight to the station tip shown.
    link.setStationTip(QStringLiteral("Connected - USB I/F 1 - SB5 Ver 1.65"));
    EXPECT_EQ(st.stationTip, QStringLiteral("Connected - USB I/F 1 - SB5 Ver 1.65"));
    // A failed restore or cab write on the USB interface: the link counts as lost, the station stays found.
    ms.linkOwned().bConnected = false;
    // stationLost turns the station lamp yellow and its tip to Disconnected but keeps
    // bSystemFound. It then runs the same Disconnect and Connect 0 steps, one second apart.
    link.stationLost();
    EXPECT_EQ(st.stationLamp, Lamp::Yellow);
    EXPECT_EQ(st.stationTip, QStringLiteral("Disconnected"));
    EXPECT_TRUE(ms.link().bSystemFound);
    server.take();
    sched.advance(1000);
    EXPECT_EQ(server.take(), QStringList{"Disconnect"});
    sched.advance(1000);
    EXPECT_EQ(server.take(), QStringList{"Connect 0"});
    emit server.finished(QString::fromLatin1(kPowerCab));
    emit server.finished(QStringLiteral("System Scan Completed @1"));
    emit server.finished(QStringLiteral("NCE PowerCab Active"));
    sched.advance(5);
    EXPECT_TRUE(ms.link().bConnected);
    EXPECT_EQ(st.stationLamp, Lamp::Green);
}

TEST_F(LinkTest, TheServersOwnRecoveryIsNotInterrupted)
{
    connect();
    // Here Send Terminated is followed by Active from the server itself. For three seconds
    // afterwards no Connect is sent and the link stays connected.
    emit server.error(QStringLiteral("Send Terminated - COM Not Connected"));
    sched.advance(5);
    emit server.finished(QStringLiteral("NCE PowerCab Active"));
    sched.advance(5);
    server.take();
    sched.advance(3000);
    EXPECT_TRUE(server.take().filter(QStringLiteral("Connect")).isEmpty());
    EXPECT_TRUE(ms.link().bConnected);
}

// The server finds the station of its open entry again, after the line was lost or after a silence; another kind
// put in the first one's place is reported as that entry anew, and the program takes the station for what it is now.
TEST_F(LinkTest, AStationTheServerFindsAgainIsTakenForWhatItIsNow)
{
    // The same entry and port report one system kind first, and then a different kind after each
    // sort of loss.
    const QString sb5 = QStringLiteral("System Connect Success @1-#:Handle=3:Port=/dev/pts/7:Rate=9600:NCE-USB=1:"
                                       "NCEType=SmBoost5:NCESyID=2:NCECfig=1:NCESoft=7.3.1-#");
    // After Send Terminated the server also sends a selection reply before Active. After
    // Disconnected it sends only the found text and Active.
    for (const char *loss : {"Send Terminated - COM Not Connected", "NCE PowerCab Disconnected"}) {
        emit server.finished(sb5);
        emit server.finished(QStringLiteral("System Scan Completed @1"));
        emit server.finished(QStringLiteral("Selected System Connected @1:SmBoost5 :ID=2 "));
        emit server.finished(QStringLiteral("NCE PowerCab Active"));
        sched.advance(5);
        ASSERT_EQ(ms.link().iSystemType, nce::SystemKind::SB5) << loss;

        emit server.error(QLatin1String(loss));
        sched.advance(5);
        EXPECT_FALSE(ms.link().bConnected) << loss;
        emit server.finished(QString::fromLatin1(kPowerCab));
        if (QLatin1String(loss).startsWith(QLatin1String("Send")))
            emit server.finished(QStringLiteral("Selected System Connected @1:PowerCab :ID=1 "));
        emit server.finished(QStringLiteral("NCE PowerCab Active"));
        sched.advance(5);
        EXPECT_TRUE(ms.link().bConnected) << loss;
        // The system kind, caption, selection and list of available systems all follow the station
        // as it is now, and the first kind's text is no longer listed.
        EXPECT_EQ(ms.link().iSystemType, nce::SystemKind::PowerCab) << loss;
        EXPECT_EQ(st.caption, QStringLiteral(" Morvane - PowerCab - pts/7")) << loss;
        EXPECT_EQ(st.selSystem, QStringLiteral("NCE PowerCab - pts/7 - USB I/F 7.3.3")) << loss;
        EXPECT_EQ(st.availSystems, QStringList{"NCE PowerCab - pts/7 - USB I/F 7.3.3"}) << loss;
        sched.advance(3000);
        server.take();
    }
}

TEST_F(LinkTest, AReadThatReceivedNothingReconnectsAtOnce)
{
    // Zero bytes received while unconnected: even after 1005 ms nothing is sent to the server.
    emit server.error(QStringLiteral("Done ReadFile - Expected 1 Bytes Rcvd 0 Bytes >"));
    sched.advance(1005);
    EXPECT_TRUE(server.take().isEmpty()); // not connected: only the server log line
    connect();
    // While connected, the same text sends Disconnect at once and logs ErrorZeroRcvd Disconnect. A
    // second later it searches with Connect 0.
    emit server.error(QStringLiteral("Done ReadFile - Expected 1 Bytes Rcvd 0 Bytes >"));
    sched.advance(5);
    EXPECT_EQ(server.take().first(), QStringLiteral("Disconnect"));
    EXPECT_TRUE(ms.log.sLogText().contains(QStringLiteral("ErrorZeroRcvd Disconnect")));
    sched.advance(1000);
    EXPECT_TRUE(server.take().contains(QStringLiteral("Connect 0")));
}

TEST_F(LinkTest, AFullCycleGivesTheListBackUnlessAnEditorCommitsToIt)
{
    ms.linkOwned().bConnectTried = true; // unconnected: no scan, the list is given back on the full cycle
    ms.itemsOwned().bItemUpdating = true;
    // While bItemUpdating is set, full cycles do not give the list back. The first full cycle
    // after it clears calls enable list.
    for (int i = 0; i < 10; ++i)
        tick();
    EXPECT_FALSE(host.listCalls.contains(QStringLiteral("enable list")));
    ms.itemsOwned().bItemUpdating = false;
    for (int i = 0; i < 10; ++i)
        tick();
    EXPECT_TRUE(host.listCalls.contains(QStringLiteral("enable list")));
}

TEST_F(LinkTest, PrepareConnectResetsOnlyTheLinkState)
{
    connect();
    ms.iOperateCount = 2;
    ms.iOpenEditors = 1;
    ms.opBuff.takePanelSlot();
    ms.aiuOwned().bAIUAllocLoaded = true;
    ms.aiuOwned().AIUInputs[3][4] = 0x2005;
    ms.startupOwned().bCabStatusAuto = true;
    ms.linkOwned().bItemAllocCleared = true; // a scan was cut short
    ms.queue.QueueNCECommand(linkControllerHex("0501A2000306 00"));
    ms.opBuff.send(0, linkControllerHex("0501A2000301 00"));
    // prepareConnect keeps the operate and editor counts, the taken panel slot, the AIU allocation
    // and the cab status setting. It clears the cut-short scan flag, the connection, the queue and
    // the pending operate command. It then asks for a cab rescan, sends the two poll counts and
    // resets the cabs once on the host.
    link.prepareConnect();
    EXPECT_FALSE(ms.link().bItemAllocCleared);
    EXPECT_FALSE(ms.link().bConnected);
    EXPECT_EQ(ms.iOperateCount, 2);
    EXPECT_EQ(ms.iOpenEditors, 1);
    EXPECT_EQ(ms.opBuff.OperateSlots, QStringLiteral("ADDDDDDD"));
    EXPECT_TRUE(ms.aiu().bAIUAllocLoaded);
    EXPECT_EQ(ms.aiu().AIUInputs[3][4], 0x2005);
    EXPECT_TRUE(ms.startup().bCabStatusAuto);
    EXPECT_TRUE(ms.queue.bQueueEmpty());
    EXPECT_FALSE(ms.opBuff.bOpCmndPending);
    EXPECT_TRUE(ms.link().bNCECabRescan);
    EXPECT_EQ(server.calls.mid(server.calls.size() - 2), (QStringList{"NumberAIUs 0", "NumberCabs 0"}));
    EXPECT_EQ(host.cabResets, 1);
}

// ---- server events ----------------------------------------------------------------------------------------

TEST_F(LinkTest, ReportsArrivingTogetherAreAllApplied)
{
    QList<AiuReportEffects> applied;
    // Each applied report is collected from the aiuReportApplied signal.
    QObject::connect(&link, &LinkController::aiuReportApplied, [&](const AiuReportEffects &fx) { applied << fx; });
    FakeAiuLayout layout;
    // The host hands out this fake layout, so the reports change its records.
    host.layout = &layout;
    emit server.aiuChanged(QStringLiteral("0500030000"));
    emit server.aiuChanged(QStringLiteral("0600010000"));
    emit server.aiuChanged(QStringLiteral("not a report"));
    // Three texts arrive together and are handled within 5 ms. The two valid reports are applied
    // to AIUs 5 and 6, and the malformed one gives no effect signal.
    sched.advance(5);
    EXPECT_EQ(applied.size(), 2);
    EXPECT_EQ(layout.records.value(5).mid(20, 4), QStringLiteral("0003"));
    EXPECT_EQ(layout.records.value(6).mid(20, 4), QStringLiteral("0001"));
}

TEST_F(LinkTest, TheCommandRequestOpensOnlyItemLists)
{
    ms.startupOwned().bStartupDone = true;
    ms.linkOwned().bConnectTried = true;
    // Each Main/Command value, and the item list path it should open, or null when nothing opens.
    const struct {
        const char *value;
        const char *opened;
    } cases[] = {{"\"/home/u/Layout.itl\"", "/home/u/Layout.itl"}, {"/home/u/Layout.ITL", nullptr}, {"None", nullptr}};
    for (const auto &c : cases) {
        host.opened.clear();
        host.settings["Main/Command"] = QString::fromLatin1(c.value);
        for (int i = 0; i < 10; ++i)
            tick();
        // Only the quoted .itl path is opened, with its quotes removed. The unquoted .ITL path and
        // None open nothing, and every value is replaced by None after the full cycle.
        EXPECT_EQ(host.opened, c.opened ? QStringList{QString::fromLatin1(c.opened)} : QStringList{}) << c.value;
        EXPECT_EQ(host.settings["Main/Command"].toString(), QStringLiteral("None"));
    }
}

} // namespace

MORVANE_TEST_MAIN(LinkControllerTest)
{
    // The core application is created before Google Test reads its flags from the same argc and
    // argv.
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
