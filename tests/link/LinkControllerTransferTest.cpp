// The link controller's memory transfers: when a read, a write or a restore may start, the memory's turn shared
// with the windows, and the queue and holds around them.
#include "LinkTest.h"

#include "core/CommonTexts.h"
#include "core/MainMenus.h"

#include <QHash>

#include <optional>

namespace {

TEST_F(LinkTest, AMemoryReadStartsOnceTheServerIsFreeAndRepliesGoToTheEngines)
{
    FakeTransfers transfers;
    link.setTransfers(&transfers);
    connect();
    server.memAccess = true; // another party holds the memory
    ASSERT_TRUE(link.nceMemoryRead({nce::MemArea::System, 0xDC00, 0xDCF0, ReadPurpose::Backup}));
    EXPECT_TRUE(link.transferBusy());
    sched.advance(2000);
    EXPECT_TRUE(transfers.calls.isEmpty());
    server.memAccess = false;
    sched.advance(50);
    EXPECT_EQ(transfers.calls, (QStringList{"Range dc00 dcf0", "MemoryRead"}));

    // While the transfer holds the link the tick sends no queued command; its replies reach the engines.
    ms.queue.QueueNCECommand(linkControllerHex("0501AD000103 00"));
    for (int i = 0; i < 3; ++i)
        tick();
    EXPECT_TRUE(server.sent.isEmpty());
    server.reply(77, QStringLiteral("2D03101001020304") + QString(48, QLatin1Char('0')));
    sched.advance(10);
    ASSERT_EQ(transfers.replies.size(), 1);
    EXPECT_EQ(transfers.replies[0].second, 77u);
    transfers.isBusy = false;
    tick();
    EXPECT_EQ(server.sent.size(), 1);
}

TEST_F(LinkTest, ATransferStartWaitsBoundedForTheServer)
{
    FakeTransfers transfers;
    link.setTransfers(&transfers);
    connect();
    server.memAccess = true;
    QStringList failures;
    QObject::connect(&link, &LinkController::transferFailed, [&](const QString &t, const QString &) { failures << t; });
    ASSERT_TRUE(link.nceMemoryRead({nce::MemArea::Memory, 0xEC00, 0xECF0, ReadPurpose::Turnouts}));
    sched.advance(6000);
    EXPECT_EQ(failures, QStringList{"Data Transfer Error"});
    EXPECT_TRUE(transfers.calls.isEmpty());
    EXPECT_FALSE(link.transferBusy());
    EXPECT_TRUE(ms.pollGate.pollsMayRun());
}

// A window's transfer that the link will not start leaves the window the reason to tell the user: no station, no
// memory behind the USB interface, or another transfer running; none when it can start.
TEST_F(LinkTest, ARefusedTransferStartNamesWhy)
{
    FakeTransfers transfers;
    link.setTransfers(&transfers);
    const auto start = [&] {
        PollGate::Hold hold = ms.pollGate.hold();
        return link.startWithHold(
            hold, [&] { return link.nceMemoryRead({nce::MemArea::Memory, 0xEC00, 0xECF0, ReadPurpose::Backup}); });
    };
    EXPECT_FALSE(start());
    EXPECT_EQ(link.transferRefusal(), CommonTexts::NotConnected);
    connect(true);
    ms.linkOwned().bUSBMemAccess = false;
    EXPECT_FALSE(start());
    EXPECT_TRUE(link.transferRefusal().startsWith(QLatin1String("The NCE USB Interface gives no access")));
    connect();
    EXPECT_TRUE(link.transferRefusal().isEmpty());
    EXPECT_TRUE(start());
    EXPECT_FALSE(start());
    EXPECT_EQ(link.transferRefusal(), CommonTexts::StationNotFree);
}

// A read empties the queue as it takes the link: the writes queued before it (a cab's parameters, a click on
// another cab straight after) are sent first, each awaiting its reply.
// One memory access at a time: a window takes the memory's turn only once a running transfer has ended; while it
// holds the turn, another window's grant leaves the server's memory access set and no transfer starts.
TEST_F(LinkTest, AWindowAndATransferTakeTheMemoryInTurn)
{
    FakeTransfers transfers;
    link.setTransfers(&transfers);
    connect(true);
    ASSERT_TRUE(link.nceMemoryRead({nce::MemArea::Cabs, 0x0200, 0x05FF, ReadPurpose::Backup}));
    sched.advance(50);
    ASSERT_TRUE(transfers.isBusy);
    server.setNCEMemAccess(true); // as the engines set it for the transfer
    EXPECT_FALSE(link.takeMemoryTurn(true));

    MemoryTurn turn;
    bool answered = false;
    link.awaitMemoryTurn(&link, true, [&](MemoryTurn t) {
        answered = true;
        turn = std::move(t);
    });
    sched.advance(1000);
    EXPECT_FALSE(answered);
    transfers.isBusy = false;
    server.setNCEMemAccess(false); // the transfer ended
    sched.advance(100);
    ASSERT_TRUE(answered);
    ASSERT_TRUE(turn);
    EXPECT_TRUE(server.memAccess);

    server.calls.clear();
    std::optional<bool> granted;
    link.requestExclusiveAccess([&](bool g) { granted = g; });
    for (int i = 0; i < 10; ++i)
        tick();
    ASSERT_TRUE(granted && *granted);
    EXPECT_FALSE(server.calls.contains(QStringLiteral("NCEMemAccess 0")));
    EXPECT_TRUE(server.memAccess);

    QStringList failures;
    QObject::connect(&link, &LinkController::transferFailed, [&](const QString &, const QString &t) { failures << t; });
    transfers.calls.clear();
    ASSERT_TRUE(link.nceMemoryRead({nce::MemArea::Cabs, 0x0200, 0x05FF, ReadPurpose::Backup}));
    sched.advance(6000);
    EXPECT_EQ(failures, QStringList{CommonTexts::StationNotFree});
    EXPECT_TRUE(transfers.calls.isEmpty());
    turn.release();
    EXPECT_FALSE(server.memAccess);
    EXPECT_TRUE(link.memoryFree());
    link.releaseExclusiveAccess();
}

TEST_F(LinkTest, AMemoryReadLetsTheCommandsQueuedBeforeItGoFirst)
{
    FakeTransfers transfers;
    link.setTransfers(&transfers);
    connect(true);
    ms.queue.GenCmdPkt(linkControllerHex("0301B3023C"), 0, 0, 0);
    ms.queue.GenCmdPkt(linkControllerHex("0201B433"), 0, 0, 0);
    ASSERT_TRUE(link.nceMemoryRead({nce::MemArea::Cabs, 0x0300, 0x03FF, ReadPurpose::Backup}));
    EXPECT_TRUE(link.transferBusy());
    tick();
    EXPECT_EQ(queueCalls(server.take()), (QStringList{"NumberAIUs 0", "NumberCabs 0", "Queue 0301B3023C"}));
    sched.advance(3000); // the reply is slow: the read still waits
    EXPECT_TRUE(transfers.calls.isEmpty());
    replyTo(1);
    tick();
    EXPECT_EQ(queueCalls(server.take()), QStringList{"Queue 0201B433"});
    EXPECT_TRUE(transfers.calls.isEmpty());
    replyTo(2);
    sched.advance(50);
    EXPECT_EQ(transfers.calls, (QStringList{"Range 300 3ff", "MemoryRead"}));
    EXPECT_TRUE(ms.link().bPollSuspended) << "the polls stay off for the read";
    EXPECT_TRUE(timeouts.isEmpty());
}

TEST_F(LinkTest, AQueueThatCannotBeSentStopsTheReadAndKeepsItsCommands)
{
    FakeTransfers transfers;
    link.setTransfers(&transfers);
    connect(true);
    QStringList failures;
    QObject::connect(&link, &LinkController::transferFailed, [&](const QString &t, const QString &) { failures << t; });
    link.holdTraffic(true); // the programming track holds the line
    ms.queue.GenCmdPkt(linkControllerHex("0201B433"), 0, 0, 0);
    ASSERT_TRUE(link.nceMemoryRead({nce::MemArea::Cabs, 0x0300, 0x03FF, ReadPurpose::Backup}));
    sched.advance(10000);
    EXPECT_EQ(failures, QStringList{"Data Transfer Error"});
    EXPECT_FALSE(transfers.calls.contains(QStringLiteral("MemoryRead")));
    EXPECT_FALSE(link.transferBusy());
    EXPECT_EQ(ms.queue.waiting(), 1);
    link.holdTraffic(false);
    tick();
    EXPECT_EQ(queueCalls(server.take()), (QStringList{"NumberAIUs 0", "NumberCabs 0", "Queue 0201B433"}));
}

TEST_F(LinkTest, ARestoreStartsOnceTheServerIsFreeAndARefusedTextTakesNoLink)
{
    FakeTransfers transfers;
    link.setTransfers(&transfers);
    connect();
    QStringList refused;
    QObject::connect(&link, &LinkController::transferRefused, [&](const QString &e) { refused << e; });
    server.memAccess = true;
    ASSERT_TRUE(link.nceMemoryWrite({nce::MemArea::Consists, 0xF500, 0xFAFF, QStringLiteral(":F500 ...")}));
    sched.advance(1000);
    EXPECT_TRUE(transfers.calls.isEmpty());
    server.memAccess = false;
    sched.advance(50);
    EXPECT_EQ(transfers.calls, (QStringList{"Range f500 faff", "Text :F500 ...", "MemoryWrite"}));
    EXPECT_TRUE(link.transferBusy());
    EXPECT_TRUE(refused.isEmpty());

    transfers.isBusy = false;
    transfers.calls.clear();
    transfers.writeError = QStringLiteral("Address Error in Backup File");
    ASSERT_TRUE(link.nceMemoryWrite({nce::MemArea::Consists, 0xF500, 0xFAFF, QStringLiteral("bad")}));
    sched.advance(50);
    EXPECT_EQ(refused, QStringList{"Address Error in Backup File"});
    EXPECT_FALSE(link.transferBusy());
    EXPECT_FALSE(server.memAccess);
}

TEST_F(LinkTest, NoTransferWithoutAUsableLink)
{
    FakeTransfers transfers;
    link.setTransfers(&transfers);
    const ReadRequest read{nce::MemArea::Memory, 0, 0x10, ReadPurpose::Backup};
    EXPECT_FALSE(link.nceMemoryRead(read)); // not connected
    connect(true);
    ms.linkOwned().bUSBMemAccess = false; // USB interface without memory access
    EXPECT_FALSE(link.nceMemoryRead(read));
    EXPECT_FALSE(link.nceCabMemWrite({nce::MemArea::Cabs, 0x0200, 0x02FF, QStringLiteral(":0200")}));
    EXPECT_FALSE(link.nceMemoryWrite({nce::MemArea::Consists, 0x0D00, 0x0D7F, QStringLiteral(":0D00")}));
    EXPECT_TRUE(transfers.calls.isEmpty());
}

TEST_F(LinkTest, TheConnectTimeConsistReadEndsTheCycleUntilItHasRun)
{
    FakeTransfers transfers;
    link.setTransfers(&transfers);
    connect(true);
    ms.startupOwned().bStartLoadsDue = true;
    ms.linkOwned().bLoadNCECnst = true;
    for (int i = 0; i < 10; ++i)
        tick();
    EXPECT_EQ(transfers.calls, (QStringList{"Range d00 d7c", "MemoryRead"}));
    EXPECT_EQ(host.waitWindow, QStringList{"NCE Data Transfer - Consist Status"});
    EXPECT_EQ(transfers.lastArea, nce::MemArea::Consists);
    EXPECT_TRUE(ms.link().bLoadedCnst);
    EXPECT_TRUE(ms.link().bLoadNCECnst);
    transfers.isBusy = false; // the engine has finished
    for (int i = 0; i < 10; ++i)
        tick();
    EXPECT_FALSE(ms.link().bLoadNCECnst);
    EXPECT_EQ(transfers.calls.filter(QStringLiteral("MemoryRead")).size(), 1); // read once
}

TEST_F(LinkTest, AWindowsHoldOutlastsEveryResumeThatIsNotItsOwn)
{
    FakeTransfers transfers;
    link.setTransfers(&transfers);
    connect();
    PollGate::Hold window;
    link.requestHold([&](PollGate::Hold h) { window = std::move(h); });
    for (int i = 0; i < 10; ++i)
        tick();
    ASSERT_TRUE(window.held());

    // Another window that takes the link and gives it back, the station's stop cleared, a user's rescan.
    std::optional<bool> other;
    link.requestExclusiveAccess([&](bool g) { other = g; });
    for (int i = 0; i < 10; ++i)
        tick();
    ASSERT_TRUE(other.value_or(false));
    link.releaseExclusiveAccess();
    emit server.emergencyStop(0);
    link.requestCabRescan();
    for (int i = 0; i < 10; ++i)
        tick();
    EXPECT_FALSE(ms.pollGate.pollsMayRun());
    EXPECT_TRUE(transfers.calls.isEmpty()) << "a scan started while a window held the link";

    window.release();
    for (int i = 0; i < 10; ++i)
        tick();
    EXPECT_EQ(transfers.calls, (QStringList{"Range ec00 ecf0", "MemoryRead"}));
}

// A window that asks for the link takes the NCE menu off first. While the grant waits for a running scan, the
// link's cycles must not give the menu back: the user could start a transfer under the window.
TEST_F(LinkTest, TheNceMenuStaysOffWhileAWindowWaitsForTheLink)
{
    struct Menus : MainMenus {
        QHash<QString, bool> items, buttons;
        void setItemEnabled(const QString &n, bool e) override { items[n] = e; }
        bool itemEnabled(const QString &n) const override { return items.value(n, true); }
        void setItemVisible(const QString &, bool) override {}
        void setItemChecked(const QString &, bool) override {}
        void setItemCaption(const QString &, const QString &) override {}
        void setButtonEnabled(const QString &k, bool e) override { buttons[k] = e; }
        bool buttonEnabled(const QString &k) const override { return buttons.value(k, true); }
        void setButtonImage(const QString &, const QString &) override {}
        void setButtonRangeEnabled(int, int, bool) override {}
    } menus;
    link.setMenus(&menus);
    FakeTransfers transfers;
    link.setTransfers(&transfers);
    connect();
    ms.transfersOwned().iPollCount = 3; // a cab scan of the link's own is under way
    menus.setItemEnabled(QStringLiteral("mnuNCE"), false);
    PollGate::Hold window;
    link.requestHold([&](PollGate::Hold h) { window = std::move(h); });
    for (int i = 0; i < 10; ++i)
        tick();
    ASSERT_FALSE(window.held());
    EXPECT_FALSE(menus.itemEnabled(QStringLiteral("mnuNCE"))) << "given back while the window waited";

    ms.transfersOwned().iPollCount = 0; // the scan's cycle is complete: the window gets the link
    for (int i = 0; i < 10; ++i)
        tick();
    ASSERT_TRUE(window.held());
    EXPECT_FALSE(menus.itemEnabled(QStringLiteral("mnuNCE")));
}

TEST_F(LinkTest, ASerialScanShowsTheTurnoutStatesItReadBeforeItMarksTheCabs)
{
    FakeTransfers transfers;
    link.setTransfers(&transfers);
    connect();
    ms.linkOwned().bNCECabRescan = ms.linkOwned().bUserNCECabScan = true;
    for (int i = 0; i < 10; ++i)
        tick();
    EXPECT_EQ(transfers.calls, (QStringList{"Range ec00 ecf0", "MemoryRead"}));
    EXPECT_EQ(transfers.lastPurpose, ReadPurpose::Turnouts);
    EXPECT_TRUE(host.listCalls.isEmpty());
    transfers.isBusy = false; // the turnout states are in
    for (int i = 0; i < 10; ++i)
        tick();
    EXPECT_EQ(host.listCalls, (QStringList{"refresh", "release cab items"}));
    EXPECT_EQ(transfers.calls.last(), QStringLiteral("ScanStep"));
    EXPECT_TRUE(ms.link().bItemAllocCleared);
    ms.transfersOwned().bCabDataRead = true; // the engines have read every cab
    for (int i = 0; i < 10; ++i)
        tick();
    EXPECT_FALSE(ms.link().bItemAllocCleared);

    // With an operate panel's slot in use the scan goes without the read, and so without the refresh.
    host.listCalls.clear();
    transfers.calls.clear();
    ms.transfersOwned().bCabDataRead = false;
    ms.transfersOwned().iPollCount = 0;
    ms.linkOwned().bNCECabRescan = ms.linkOwned().bUserNCECabScan = true;
    ms.opBuff.OperateSlots = QStringLiteral("ADDDDDDD");
    for (int i = 0; i < 10; ++i)
        tick();
    EXPECT_EQ(host.listCalls, QStringList{"release cab items"});
}

} // namespace
