// The service tick: ring entries to the wire, the reply record and its texts, time-outs and recovery.
#include "ServerFixture.h"

using namespace std::chrono_literals;

using ServerService = ServerFixture;

TEST_F(ServerService, RingEntriesGoToTheWireByteForByteOnePerTick)
{
    addStation(QStringLiteral("/dev/sim0"), SimSystemKind::PowerPro);
    connectFirst();
    // The first two bytes of a ring entry do not go on the wire. The first of them equals the
    // count of bytes that follow them: 0x14 is 20, the four bytes 8E0A0010 plus sixteen 0x55.
    QByteArray block = hex("14218E0A0010") + QByteArray(16, '\x55');
    const quint32 first = comm->queueCommand(block);
    const quint32 second = comm->queueCommand(hex("0501A200030600"));
    // This entry differs from the second only in its count byte, 06 against the five bytes that
    // follow, and it is refused with id 0.
    const quint32 refused = comm->queueCommand(hex("0601A200030600"));
    EXPECT_NE(first, 0u);
    EXPECT_NE(second, first);
    EXPECT_EQ(refused, 0u);

    // One entry goes out per tick, in queue order.
    comm->pollTimerTick();
    ASSERT_EQ(bench.writes.size(), 1);
    EXPECT_EQ(bench.writes[0], block.mid(2));
    comm->pollTimerTick();
    ASSERT_EQ(bench.writes.size(), 2);
    EXPECT_EQ(bench.writes[1], hex("A200030600"));
    comm->pollTimerTick();
    EXPECT_EQ(bench.writes.size(), 2) << "the refused string never reaches the wire";

    // Each accepted entry yields one NCEResponse carrying its id.
    const auto responses = named(QStringLiteral("NCEResponse"));
    ASSERT_EQ(responses.size(), 2);
    EXPECT_EQ(responses[0].a, first);
    EXPECT_EQ(responses[1].a, second);
    EXPECT_TRUE(responses[1].text.startsWith(QStringLiteral("CC05010121")));
    // 64 hex digits are 32 bytes. The spaced Received form, 32 two-digit bytes joined by single
    // spaces, takes 32×3−1 = 95 characters.
    EXPECT_EQ(responses[1].text.size(), 64);
    const QStringList received = texts(QStringLiteral("Received"));
    ASSERT_EQ(received.size(), 2);
    EXPECT_TRUE(received[1].startsWith(QStringLiteral("CC 05 01 01 21 ")));
    EXPECT_EQ(received[1].size(), 95);
    // In the verbose Error log the sent bytes are written in hex without leading zeros, so 00
    // appears as 0.
    EXPECT_TRUE(
        texts(QStringLiteral("Error"), true).contains(QStringLiteral("Done WriteFile - Sent 5 Bytes > A2 0 3 6 0")));
    EXPECT_TRUE(texts(QStringLiteral("Error"), true)
                    .contains(QStringLiteral("Done ReadFile - Expected 1 Bytes Rcvd 1 Bytes > 21")));
}

TEST_F(ServerService, CommandsWrittenAsThePropertyAreSentToo)
{
    addStation(QStringLiteral("/dev/sim0"), SimSystemKind::PowerCab);
    connectFirst();
    // A command set through the property uses the same two-byte header as a ring entry and reads
    // back unchanged; only B30A00 reaches the wire.
    comm->setNceCommand(hex("0301B30A00"));
    EXPECT_EQ(comm->nceCommand(), hex("0301B30A00"));
    comm->pollTimerTick();
    EXPECT_EQ(bench.writes, QList<QByteArray>{hex("B30A00")});
}

// The entry queued behind the one that timed out never reaches the station, not even once it answers again:
// the client has counted it lost.
TEST_F(ServerService, TimeOutReportsThenTheLinkRecoversWhenTheStationAnswersAgain)
{
    SimStation &station = addStation(QStringLiteral("/dev/sim0"), SimSystemKind::PowerCab);
    connectFirst();
    // Only the reply to the first entry is dropped.
    station.dropReplies(1);
    const quint32 id = comm->queueCommand(hex("0501A200030600"));
    comm->queueCommand(hex("0501A200030601"));
    comm->pollTimerTick();
    // The first tick writes the first entry, gets no answer and reports the time-out. Its
    // NCEResponse begins with FF and still carries the entry's id.
    EXPECT_EQ(texts(QStringLiteral("Error")), QStringList{QStringLiteral("NCE PowerPro Timed OutCE1E0B0R0W0CB1")});
    const auto responses = named(QStringLiteral("NCEResponse"));
    ASSERT_EQ(responses.size(), 1);
    EXPECT_TRUE(responses[0].text.startsWith(QStringLiteral("FF050100")));
    EXPECT_EQ(responses[0].a, id);

    clearRecords();
    // The disconnect is reported on the following tick, not at the time-out itself.
    comm->pollTimerTick();
    EXPECT_EQ(texts(QStringLiteral("Error")), QStringList{QStringLiteral("NCE PowerCab Disconnected")});
    station.setMute(true);
    // While the station is muted, 40 ticks give only the probe NOP every 20 ticks, two in all, and
    // no Active text.
    for (int k = 0; k < 40; ++k)
        comm->pollTimerTick();
    EXPECT_EQ(bench.writes, (QList<QByteArray>{hex("80"), hex("80")})) << "only a probe now and then";
    EXPECT_TRUE(texts(QStringLiteral("Finished")).isEmpty());

    station.setMute(false);
    clearRecords();
    // Twenty-one ticks after unmuting reach the next probe and the Active report. The ring is then
    // empty, so the second entry, queued before the time-out, has been dropped.
    for (int k = 0; k < 21; ++k)
        comm->pollTimerTick();
    EXPECT_EQ(texts(QStringLiteral("Finished")), QStringList{QStringLiteral("NCE PowerCab Active")});
    EXPECT_EQ(comm->ringWaiting(), 0);
    comm->queueCommand(hex("0501A200030602"));
    comm->pollTimerTick();
    EXPECT_EQ(bench.writes.last(), hex("A200030602")) << "a command queued now goes out";
    EXPECT_FALSE(bench.writes.contains(hex("A200030601"))) << "the entry that waited behind the time-out never does";
}

// From the time-out on, through the report and the silence, until the station has been reported active again, a
// command handed over is refused, and never sent: its sender has been told the station is lost.
TEST_F(ServerService, CommandsHandedOverWhileTheStationIsLostAreRefused)
{
    SimStation &station = addStation(QStringLiteral("/dev/sim0"), SimSystemKind::PowerCab);
    connectFirst();
    station.dropReplies(1);
    // Accepted, because the time-out has not happened yet.
    EXPECT_NE(comm->queueCommand(hex("0501A200030600")), 0u);
    comm->pollTimerTick();
    QList<quint32> refused;
    refused << comm->queueCommand(hex("0501A200030601")); // timed out, not yet reported
    comm->pollTimerTick();
    EXPECT_EQ(lastText(QStringLiteral("Error")), QStringLiteral("NCE PowerCab Disconnected"));
    refused << comm->queueCommand(hex("0501A200030602"));
    // A command set through the property during this phase is not sent either: only the throttle
    // writes for 00 and 05 appear at the end.
    comm->setNceCommand(hex("0501A200030603"));
    // Ticks until the station answers a probe, at most 40.
    for (int k = 0; k < 40 && !comm->responding(); ++k)
        comm->pollTimerTick();
    ASSERT_TRUE(comm->responding()) << "the station answers the probe";
    refused << comm->queueCommand(hex("0501A200030604")); // answering, not yet reported active
    comm->pollTimerTick();
    EXPECT_EQ(lastText(QStringLiteral("Finished")), QStringLiteral("NCE PowerCab Active"));
    // All three hand-overs returned 0: after the time-out, after the disconnect report, and while
    // answering but not yet reported active.
    EXPECT_EQ(refused, (QList<quint32>{0, 0, 0}));

    // Only after the Active report is a command accepted again, and it is sent within five ticks.
    EXPECT_NE(comm->queueCommand(hex("0501A200030605")), 0u);
    for (int k = 0; k < 5; ++k)
        comm->pollTimerTick();
    QList<QByteArray> throttle;
    // Throttle commands are picked out by their first byte 0xA2; every other write, such as a
    // probe, is skipped.
    for (const QByteArray &w : bench.writes) {
        if (w.startsWith('\xA2'))
            throttle << w;
    }
    EXPECT_EQ(throttle, (QList<QByteArray>{hex("A200030600"), hex("A200030605")}));
}

TEST_F(ServerService, ProgrammingAndMemoryRepliesCarryTheirTag)
{
    // One command sent under a given mode, and what its reply records must show.
    struct Case {
        const char *name;
        bool progVrfy;
        bool memAccess;
        const char *command;
        bool dropReply;
        const char *responseStart;
        int verifyTag; // -1: no ProgramVerify
        // verifyValue and verifyAck are the b and c fields of the ProgramVerify record. The value
        // 3 in the read cases is the CV value set on the station.
        int verifyValue;
        int verifyAck;
        // The read time-out the bench records for the first write.
        std::chrono::milliseconds readTimeout;
    };
    const Case cases[] = {
        {"paged read, tag A0", true, false, "03A2A10001", false, "AD030202", 0xA0, 3, 1, 24000ms},
        {"direct read, tag A0", true, false, "03A2A90001", false, "AD030202", 0xA0, 3, 1, 4000ms},
        {"paged write acknowledged", true, false, "0421A0000105", false, "2D040101", 0x20, 0, 1, 4000ms},
        {"paged write unanswered", true, false, "0421A0000105", true, "2E040100", 0x20, 0, 0, 4000ms},
        {"memory access, short", false, true, "0321B30A00", true, "0E030100", -1, 0, 0, 100ms},
        {"memory access, complete", false, true, "0321B30A00", false, "2D030101", -1, 0, 0, 100ms},
        {"enter programming track on USB", true, false, "01219E", false, "2D010101", 0x20, 0, 1, 8000ms},
    };
    for (const Case &c : cases) {
        // Each case runs in a fresh fixture, reset as in the other table-driven tests, so one
        // case's records do not reach the next.
        bench = SimBench{};
        events.clear();
        ports.clear();
        SetUp();
        SimStation &station = addStation(QStringLiteral("/dev/sim0"), SimSystemKind::PowerCab);
        connectFirst();
        // CV 1 holds 3, the value the two read cases must report.
        station.setCv(1, 3);
        comm->setProgVrfyMode(c.progVrfy);
        comm->setNceMemAccess(c.memAccess);
        // Dropping the reply gives the unanswered and short cases. Neither may produce a Timed Out
        // text or leave the link not responding.
        if (c.dropReply)
            station.dropReplies(1);
        const quint32 id = comm->queueCommand(QByteArray::fromHex(c.command));
        comm->pollTimerTick();
        const auto responses = named(QStringLiteral("NCEResponse"));
        ASSERT_EQ(responses.size(), 1) << c.name;
        EXPECT_TRUE(responses[0].text.startsWith(QLatin1String(c.responseStart)))
            << c.name << " " << responses[0].text.toStdString();
        EXPECT_EQ(responses[0].a, id) << c.name;
        const auto verify = named(QStringLiteral("ProgramVerify"));
        if (c.verifyTag < 0) {
            EXPECT_TRUE(verify.isEmpty()) << c.name;
        } else {
            ASSERT_EQ(verify.size(), 1) << c.name;
            EXPECT_EQ(verify[0].a, c.verifyTag) << c.name;
            EXPECT_EQ(verify[0].b, c.verifyValue) << c.name;
            EXPECT_EQ(verify[0].c, c.verifyAck) << c.name;
            // lastVerifyId ties the ProgramVerify record to the same ring entry as the response.
            EXPECT_EQ(lastVerifyId, id) << c.name;
        }
        // QList::value(0) yields a default entry when no write recorded a time-out. The expected
        // times run from 100 ms for memory access to 24000 ms for the paged read.
        EXPECT_EQ(bench.writeTimeouts.value(0).readConstant, c.readTimeout) << c.name;
        EXPECT_TRUE(texts(QStringLiteral("Error")).filter(QStringLiteral("Timed Out")).isEmpty()) << c.name;
        EXPECT_TRUE(comm->responding()) << c.name << ": program and memory modes never go mute";
    }
}

TEST_F(ServerService, LostLineIsReopenedSilentlyAndStartsWithAnEmptyRing)
{
    addStation(QStringLiteral("/dev/sim0"), SimSystemKind::PowerPro);
    connectFirst();
    // Unplugging the port makes the next write fail, so the link reports the line not connected
    // and closes.
    bench.unplugged << QStringLiteral("/dev/sim0");
    comm->queueCommand(hex("0501A200030600"));
    comm->pollTimerTick();
    EXPECT_TRUE(texts(QStringLiteral("Error")).contains(QStringLiteral("Send Terminated - COM Not Connected")));
    EXPECT_FALSE(comm->linkOpen());

    clearRecords();
    comm->pollTimerTick(); // the reopen fails while the line is gone
    EXPECT_TRUE(texts(QStringLiteral("Finished")).isEmpty()) << "no 'Selected System Not Found' while reconnecting";
    EXPECT_EQ(texts(QStringLiteral("Error")), QStringList{QStringLiteral("Done-Start Loop")});
    // A failed reopen re-arms at two seconds, the same wait as after a search.
    EXPECT_EQ(comm->armedInterval(), 2000ms);

    bench.unplugged.clear();
    EXPECT_EQ(comm->queueCommand(hex("0501A200030601")), 0u) << "no link open: refused";
    // With the line back, the next tick reconnects the selected system, and nothing waits in the
    // ring.
    comm->pollTimerTick();
    ASSERT_EQ(texts(QStringLiteral("Finished")).size(), 1);
    EXPECT_TRUE(texts(QStringLiteral("Finished"))[0].startsWith(
        QStringLiteral("Selected System Connected @1:PowerPro :ID=8 ")));
    EXPECT_EQ(comm->ringWaiting(), 0);
}

TEST_F(ServerService, LinkCheckOfAnOldInterfaceRecordsANewBaudRate)
{
    SimStation &station = addStation(QStringLiteral("/dev/sim0"), SimSystemKind::PowerCab, true);
    connectFirst();
    // The old interface changes its rate after the link is open.
    station.setBaud(19200);
    // Through 161 ticks the link stays open and answering with no Finished text; the rate change
    // is found only by the later link check.
    for (int k = 0; k < 161; ++k)
        comm->pollTimerTick();
    EXPECT_TRUE(comm->linkOpen());
    EXPECT_TRUE(comm->responding());
    EXPECT_TRUE(texts(QStringLiteral("Finished")).isEmpty());
    for (int k = 0; k < 161; ++k)
        comm->pollTimerTick();
    // Within the next 161 ticks the link check matches the new rate, reports it and stores 19200,
    // keeping the old interface's software version.
    EXPECT_EQ(texts(QStringLiteral("Finished")), QStringList{QStringLiteral("CheckConnect - New Baud Rate")});
    EXPECT_EQ(setting("Rate"), QStringLiteral("19200"));
    EXPECT_EQ(setting("NCESoft"), QStringLiteral("6.3.0"));
}

TEST_F(ServerService, FailedBaudMatchInTheLinkCheckClosesTheLink)
{
    SimStation &station = addStation(QStringLiteral("/dev/sim0"), SimSystemKind::PowerCab, true);
    connectFirst();
    // While muted, the station fails the link check's baud match. The link closes within 161 ticks
    // and reports the station disconnected.
    station.setMute(true);
    for (int k = 0; k < 161 && comm->linkOpen(); ++k)
        comm->pollTimerTick();
    EXPECT_FALSE(comm->linkOpen());
    EXPECT_EQ(texts(QStringLiteral("Error")), QStringList{QStringLiteral("NCE PowerCab Disconnected")});
    station.setMute(false);
    clearRecords();
    // One tick after unmuting, the selected system is connected again with the old interface's ID
    // 0.
    comm->pollTimerTick();
    ASSERT_EQ(texts(QStringLiteral("Finished")).size(), 1);
    EXPECT_TRUE(texts(QStringLiteral("Finished"))[0].startsWith(
        QStringLiteral("Selected System Connected @1:PowerCab :ID=0 ")));
}

TEST_F(ServerService, NewerSystemsGetNoLinkCheck)
{
    addStation(QStringLiteral("/dev/sim0"), SimSystemKind::PowerCab);
    connectFirst();
    // 322 ticks at one NOP per 20 ticks give 16.
    for (int k = 0; k < 322; ++k)
        comm->pollTimerTick();
    // No polls without a system type from the client, and no link check: only the idle NOP about once a second.
    EXPECT_EQ(bench.writes, QList<QByteArray>(16, hex("80")));
}
