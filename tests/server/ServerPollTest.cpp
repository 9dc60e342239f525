// Idle cadence of the cab and AIU polls, their commands on the wire and their report texts.
#include "ServerFixture.h"

using ServerPoll = ServerFixture;

namespace {

// Counts only the writes that equal command exactly, so a longer write that merely starts with
// those bytes is not counted.
int countOf(const QList<QByteArray> &writes, const QByteArray &command)
{
    return static_cast<int>(std::count(writes.begin(), writes.end(), command));
}

} // namespace

TEST_F(ServerPoll, SerialPowerProPollsAnAiuEveryEighthAndACabEveryFourthIdleTick)
{
    SimStation &station = addStation(QStringLiteral("/dev/sim0"), SimSystemKind::PowerPro);
    connectFirst();
    // AIU 5 gets status 0003, and the memory at 0x8A20 holds eight bytes, of which the cab report
    // uses only the first six.
    station.setAiu(5, 0x0003);
    station.memory().write(0x8A20, hex("C10203040506AABB"));
    // AIU 5 and cab 2 sit in slot 0, and each count is one, so every AIU turn and every cab turn
    // has exactly one unit to read.
    comm->setDetectedAIU(0, 5);
    comm->setNumberAIUs(1);
    comm->setDetectedCab(0, 2);
    comm->setNumberCabs(1);
    for (int k = 0; k < 161; ++k)
        comm->pollTimerTick();
    // Counting from the first tick, 161 ticks contain 41 fourth ticks (0, 4, …, 160), and 21 of
    // them are also eighth ticks. The AIU takes those 21, the cab takes the other 20, and nothing
    // else is written, hence 41.
    EXPECT_EQ(countOf(bench.writes, hex("9B05")), 21);
    EXPECT_EQ(countOf(bench.writes, hex("8F8A20")), 20);
    EXPECT_EQ(bench.writes.size(), 41);
    // The text is the AIU number, then the new status, then four hex digits that match the XOR of
    // the previous status with the new one. Before any reply the previous status is 7FFF, the
    // 32767 that statusAIU shows, and 7FFF XOR 0003 gives 7FFC. Over 21 polls only one text
    // appears, because the status does not change after the first.
    EXPECT_EQ(texts(QStringLiteral("AIUChanged")), QStringList{QStringLiteral("0500037FFC")});
    // The cab text is the cab number followed by the six bytes read; the last two bytes written at
    // 0x8A20 are left out.
    EXPECT_EQ(texts(QStringLiteral("CabChanged")), QStringList{QStringLiteral("02C10203040506")});
    // The twenty Received texts match the twenty cab reads.
    EXPECT_EQ(texts(QStringLiteral("Received")).size(), 20) << "the serial AIU poll raises no Received";
    EXPECT_EQ(comm->statusCab(0), QStringLiteral("C10203040506"));
    EXPECT_EQ(comm->statusAIU(5), 3);

    clearRecords();
    // Going from 0003 to 0001 makes the last four digits 0002, the one bit that changed. Eight
    // ticks hold exactly one AIU turn.
    station.setAiu(5, 0x0001);
    for (int k = 0; k < 8; ++k)
        comm->pollTimerTick();
    EXPECT_EQ(texts(QStringLiteral("AIUChanged")), QStringList{QStringLiteral("0500010002")});

    clearRecords();
    // With two forced reports, the next two AIU turns report status 0001 with no changed bits
    // (0000) although nothing changed, and the counter falls to zero. The other two of the four
    // AIU turns in 32 ticks report nothing.
    comm->setForceAIUReport(2);
    for (int k = 0; k < 32; ++k)
        comm->pollTimerTick();
    EXPECT_EQ(texts(QStringLiteral("AIUChanged")),
              (QStringList{QStringLiteral("0500010000"), QStringLiteral("0500010000")}));
    EXPECT_EQ(comm->forceAIUReport(), 0);
    EXPECT_TRUE(texts(QStringLiteral("CabChanged")).isEmpty()) << "an unchanged cab is not reported";
}

TEST_F(ServerPoll, UsbPollsNeedTheClientsSystemTypeAndReadMemory)
{
    SimStation &station = addStation(QStringLiteral("/dev/sim0"), SimSystemKind::PowerCab);
    connectFirst();
    station.memory().write(0x0B06, hex("0102")); // AIU 3, low byte first
    station.memory().write(0x0220, hex("0A0B0C0D0E0F"));
    // Three cabs are detected, but only cab 2 is read from memory; cabs 8 and 1 use up their
    // turns.
    comm->setDetectedAIU(0, 3);
    comm->setNumberAIUs(1);
    comm->setDetectedCab(0, 2);
    comm->setDetectedCab(1, 8);
    comm->setDetectedCab(2, 1);
    comm->setNumberCabs(3);
    for (int k = 0; k < 161; ++k)
        comm->pollTimerTick();
    // Without a system type the link only sends its NOP, one every 20 ticks, so 161 ticks give
    // eight.
    EXPECT_EQ(bench.writes, QList<QByteArray>(8, hex("80"))) << "no polls until the client writes SystemTypeID";

    comm->setSystemTypeID(1);
    for (int k = 0; k < 161; ++k)
        comm->pollTimerTick();
    // The bytes 01 02 at 0x0B06, low byte first, make status 0x0201, and 7FFF XOR 0201 is 7DFE.
    EXPECT_EQ(texts(QStringLiteral("AIUChanged")), QStringList{QStringLiteral("0302017DFE")});
    EXPECT_EQ(texts(QStringLiteral("CabChanged")), QStringList{QStringLiteral("020A0B0C0D0E0F")});
    EXPECT_EQ(countOf(bench.writes, hex("B30B06")), 11);
    // Each memory read is matched by one of the two B5 commands, so their total equals the 11 AIU
    // reads plus the 4 cab reads.
    EXPECT_EQ(countOf(bench.writes, hex("B50202")) + countOf(bench.writes, hex("B502")), 11 + 4);
    EXPECT_EQ(countOf(bench.writes, hex("B30220")), 4) << "cabs 8 and 1 take their turns without a command";
    EXPECT_EQ(countOf(bench.writes, hex("B30820")) + countOf(bench.writes, hex("B30120")), 0);
}

TEST_F(ServerPoll, TwinCabOneIsReadAsOneBlockUnlessThrottlesAreOpen)
{
    SimStation &station = addStation(QStringLiteral("/dev/sim0"), SimSystemKind::Twin);
    connectFirst();
    QByteArray block;
    // Bytes 0 to 31 make every position in the report recognisable.
    for (int k = 0; k < 32; ++k)
        block += static_cast<char>(k);
    // The block is placed 68 bytes past 0x007C, the address of the first read, and the single cab
    // report must carry exactly these 32 bytes.
    station.memory().write(0x007C + 68, block);
    comm->setSystemTypeID(3);
    comm->setDetectedCab(0, 1);
    comm->setNumberCabs(1);
    // While the operate state is set, 16 ticks write nothing at all, not even a NOP.
    comm->setOperateState(true);
    for (int k = 0; k < 16; ++k)
        comm->pollTimerTick();
    EXPECT_TRUE(bench.writes.isEmpty());

    comm->setOperateState(false);
    for (int k = 0; k < 16; ++k)
        comm->pollTimerTick();
    bench.writes.removeAll(hex("80")); // the NOP of an idle second without a poll
    ASSERT_EQ(bench.writes.size(), 26);
    EXPECT_EQ(bench.writes[0], hex("B3007C"));
    const QStringList cab = texts(QStringLiteral("CabChanged"));
    ASSERT_EQ(cab.size(), 1);
    // One report covers the whole block: cab number 01 and then the 32 bytes in upper-case hex.
    EXPECT_EQ(cab[0], QStringLiteral("01") + QString::fromLatin1(block.toHex().toUpper()));
    EXPECT_EQ(texts(QStringLiteral("Received")).size(), 9);
}

TEST_F(ServerPoll, MemoryAccessHoldsEveryPoll)
{
    SimStation &station = addStation(QStringLiteral("/dev/sim0"), SimSystemKind::PowerPro);
    connectFirst();
    station.setAiu(5, 1);
    comm->setDetectedAIU(0, 5);
    comm->setNumberAIUs(1);
    // With memory access set, 200 ticks write nothing, not even the idle NOP, and cabAIUPollActive
    // reads false.
    comm->setNceMemAccess(true);
    for (int k = 0; k < 200; ++k)
        comm->pollTimerTick();
    EXPECT_TRUE(bench.writes.isEmpty());
    EXPECT_FALSE(comm->cabAIUPollActive());
    comm->setNceMemAccess(false);
    // Once memory access is cleared, the first AIU turn within eight ticks reports status 1
    // against the starting 7FFF, hence 7FFE.
    for (int k = 0; k < 8; ++k)
        comm->pollTimerTick();
    EXPECT_EQ(texts(QStringLiteral("AIUChanged")), QStringList{QStringLiteral("0500017FFE")});
}

TEST_F(ServerPoll, IncompleteReplyUsesTheTurnWithoutAReport)
{
    SimStation &station = addStation(QStringLiteral("/dev/sim0"), SimSystemKind::PowerPro);
    connectFirst();
    station.setAiu(5, 3);
    comm->setDetectedAIU(0, 5);
    comm->setNumberAIUs(1);
    // Only the next reply is cut short.
    station.truncateReplies(1);
    for (int k = 0; k < 8; ++k)
        comm->pollTimerTick();
    EXPECT_TRUE(texts(QStringLiteral("AIUChanged")).isEmpty());
    // The short reply leaves the status at 32767 (0x7FFF), its value before any answer.
    EXPECT_EQ(comm->statusAIU(5), 32767);
    for (int k = 0; k < 8; ++k)
        comm->pollTimerTick();
    // The next turn gets a full reply and reports it against that unchanged 7FFF.
    EXPECT_EQ(texts(QStringLiteral("AIUChanged")), QStringList{QStringLiteral("0500037FFC")});
}

// An idle layout (nothing to poll) whose station stops answering, as when its cable is pulled out: the link
// notices within a few seconds and reports the station disconnected, then active again once it answers.
TEST_F(ServerPoll, AnIdleStationThatStopsAnsweringIsReportedDisconnected)
{
    SimStation &station = addStation(QStringLiteral("/dev/sim0"), SimSystemKind::PowerCab);
    connectFirst();
    // Answering, an idle link only sends a NOP about once a second (a tick is 50 ms).
    for (int k = 0; k < 200; ++k)
        comm->pollTimerTick();
    EXPECT_TRUE(texts(QStringLiteral("Error")).isEmpty());
    // 200 ticks of 50 ms make ten seconds, and the ten NOPs are the only writes.
    EXPECT_EQ(countOf(bench.writes, hex("80")), 10);
    EXPECT_EQ(bench.writes.size(), 10);

    clearRecords();
    station.setMute(true);
    int ticks = 0;
    // The loop stops at the first Error text. The bound of 400 ticks keeps a link that never
    // reports from hanging the test.
    while (texts(QStringLiteral("Error")).isEmpty() && ticks < 400) {
        comm->pollTimerTick();
        ++ticks;
    }
    EXPECT_EQ(texts(QStringLiteral("Error")), QStringList{QStringLiteral("NCE PowerCab Disconnected")});
    // 100 ticks of 50 ms make the five seconds.
    EXPECT_LE(ticks, 100) << "within five seconds";
    EXPECT_FALSE(comm->responding());

    station.setMute(false);
    // Forty ticks, two seconds, are enough for the link to report the station active again.
    for (int k = 0; k < 40; ++k)
        comm->pollTimerTick();
    EXPECT_EQ(lastText(QStringLiteral("Finished")), QStringLiteral("NCE PowerCab Active"));
}

// A poll that gets no answer counts the same way; a single lost reply does not end the link.
TEST_F(ServerPoll, PollsThatGetNoAnswerMarkTheStationSilentButOneLostReplyDoesNot)
{
    SimStation &station = addStation(QStringLiteral("/dev/sim0"), SimSystemKind::PowerPro);
    connectFirst();
    station.setAiu(5, 3);
    comm->setDetectedAIU(0, 5);
    comm->setNumberAIUs(1);
    // A single dropped reply during 200 ticks of AIU polls must raise no Error.
    station.dropReplies(1);
    for (int k = 0; k < 200; ++k)
        comm->pollTimerTick();
    EXPECT_TRUE(texts(QStringLiteral("Error")).isEmpty());

    // From here on every poll goes unanswered, and the Disconnected text must follow within 100
    // ticks, as it does for an idle link.
    station.setMute(true);
    int ticks = 0;
    while (texts(QStringLiteral("Error")).isEmpty() && ticks < 400) {
        comm->pollTimerTick();
        ++ticks;
    }
    EXPECT_EQ(texts(QStringLiteral("Error")), QStringList{QStringLiteral("NCE PowerPro Disconnected")});
    EXPECT_LE(ticks, 100);
}
