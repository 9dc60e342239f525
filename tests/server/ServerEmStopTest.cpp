// Emergency stop and track power: the sequences on the wire and the states reported.
#include "ServerFixture.h"

using ServerEmStop = ServerFixture;

namespace {

QList<qint64> states(const QList<Event> &events)
{
    QList<qint64> out;
    for (const auto &e : events)
        out << e.a;
    return out;
}

} // namespace

TEST_F(ServerEmStop, SerialSequenceStopsEverythingUntilCleared)
{
    SimStation &station = addStation(QStringLiteral("/dev/sim0"), SimSystemKind::PowerPro);
    connectFirst();
    comm->queueCommand(hex("0501A200030600"));
    comm->setEmStop();
    comm->pollTimerTick();
    const QList<QByteArray> expected = {hex("8B"), hex("89"), hex("9360004141"), hex("9200") + QByteArray("MV-E'STP")};
    EXPECT_EQ(bench.writes, expected);
    EXPECT_EQ(states(named(QStringLiteral("EmergencyStop"))), QList<qint64>{15});
    EXPECT_EQ(station.emergencyStops(), 1);
    EXPECT_EQ(comm->ringWaiting(), 0) << "the ring is emptied";

    clearRecords();
    comm->queueCommand(hex("0501A200030601"));
    for (int k = 0; k < 10; ++k)
        comm->pollTimerTick();
    EXPECT_TRUE(bench.writes.isEmpty()) << "nothing is sent and nothing polled while the stop is in force";

    comm->setEmStop(); // a second stop cuts main-track power
    comm->pollTimerTick();
    EXPECT_EQ(bench.writes, QList<QByteArray>{hex("8B")});
    EXPECT_EQ(states(named(QStringLiteral("EmergencyStop"))), QList<qint64>{2});
    EXPECT_FALSE(station.trackPower());

    clearRecords();
    comm->clearEmStop();
    comm->pollTimerTick();
    EXPECT_EQ(states(named(QStringLiteral("EmergencyStop"))), QList<qint64>{0});
    EXPECT_TRUE(bench.writes.isEmpty()) << "the ring was emptied by the power switch";
}

TEST_F(ServerEmStop, UnacknowledgedStepEndsTheSerialSequenceWithItsCode)
{
    struct Case {
        int garbled; // which reply of the sequence is garbled (1-based)
        qint64 state;
        int sent;
    };
    for (const Case &c : {Case{1, 10, 1}, Case{2, 11, 2}, Case{3, 12, 3}, Case{4, 13, 4}}) {
        bench = SimBench{};
        events.clear();
        ports.clear();
        SetUp();
        SimStation &station = addStation(QStringLiteral("/dev/sim0"), SimSystemKind::PowerPro);
        connectFirst();
        // The whole sequence runs within one tick: garble the wanted step's reply as its command arrives.
        int seen = 0;
        station.onCommand = [&](const QByteArray &) {
            if (++seen == c.garbled)
                station.garbleReplies(1);
        };
        comm->setEmStop();
        comm->pollTimerTick();
        EXPECT_EQ(states(named(QStringLiteral("EmergencyStop"))), QList<qint64>{c.state}) << c.garbled;
        EXPECT_EQ(bench.writes.size(), c.sent) << c.garbled;
        for (int k = 0; k < 5; ++k)
            comm->pollTimerTick();
        EXPECT_EQ(bench.writes.size(), c.sent) << "the stop is in force all the same";
    }
}

TEST_F(ServerEmStop, UsbSequenceEntersAndLeavesTheProgrammingTrack)
{
    struct Case {
        const char *name;
        quint8 enterAnswer;
        bool dropExit;
        qint64 state;
        QList<QByteArray> sent;
        std::vector<qint64> pauses;
    };
    const Case cases[] = {
        {"acknowledged", '!', false, 15, {hex("9E"), hex("9F")}, {4000}},
        {"answered 3", '3', false, 15, {hex("9E"), hex("9F")}, {4000}},
        {"enter refused", 'x', false, 7, {hex("9E")}, {}},
        {"exit unanswered", '!', true, 8, {hex("9E"), hex("9F")}, {4000}},
    };
    for (const Case &c : cases) {
        bench = SimBench{};
        events.clear();
        ports.clear();
        SetUp();
        SimStation &station = addStation(QStringLiteral("/dev/sim0"), SimSystemKind::PowerCab);
        connectFirst();
        station.setProgTrackAnswer(c.enterAnswer);
        if (c.dropExit) {
            station.onCommand = [&](const QByteArray &cmd) {
                if (cmd == hex("9F"))
                    station.dropReplies(1);
            };
        }
        comm->setEmStop();
        comm->pollTimerTick();
        EXPECT_EQ(bench.writes, c.sent) << c.name;
        EXPECT_EQ(pauses, c.pauses) << c.name;
        EXPECT_EQ(states(named(QStringLiteral("EmergencyStop"))), QList<qint64>{c.state}) << c.name;
        EXPECT_EQ(bench.writeTimeouts.value(0).readConstant, std::chrono::milliseconds(8000)) << c.name;
        comm->queueCommand(hex("0501A200030600"));
        comm->clearEmStop();
        comm->pollTimerTick();
        EXPECT_EQ(bench.writes.last(), hex("A200030600")) << c.name;
        EXPECT_EQ(bench.writeTimeouts.last().readConstant, std::chrono::milliseconds(100)) << c.name;
    }
}

// Resume, then Pause again before the tick has served the Resume: the new stop is run and reported afresh and
// stays in force until the next Resume. It must not be taken for a second press on the stop still in force,
// which cut the track power and then ended the stop, leaving no alert to resume from.
TEST_F(ServerEmStop, StopAskedForBeforeAResumeIsServedRunsAfresh)
{
    struct Case {
        const char *name;
        SimSystemKind kind;
        QList<QByteArray> sequence;
    };
    const Case cases[] = {
        {"PowerPro",
         SimSystemKind::PowerPro,
         {hex("8B"), hex("89"), hex("9360004141"), hex("9200") + QByteArray("MV-E'STP")}},
        {"PowerCab", SimSystemKind::PowerCab, {hex("9E"), hex("9F")}},
    };
    for (const Case &c : cases) {
        bench = SimBench{};
        events.clear();
        ports.clear();
        SetUp();
        SimStation &station = addStation(QStringLiteral("/dev/sim0"), c.kind);
        connectFirst();
        comm->setEmStop();
        comm->pollTimerTick();
        ASSERT_EQ(states(named(QStringLiteral("EmergencyStop"))), QList<qint64>{15}) << c.name;

        clearRecords();
        // What Resume asks for, then the new stop, all before the next tick.
        comm->clearEmStop();
        comm->trackPower(true);
        comm->setEmStop();
        comm->pollTimerTick();
        EXPECT_EQ(bench.writes, c.sequence) << c.name;
        EXPECT_EQ(states(named(QStringLiteral("EmergencyStop"))), QList<qint64>{15}) << c.name;
        EXPECT_TRUE(station.trackPower()) << c.name;

        clearRecords();
        comm->queueCommand(hex("0501A200030600"));
        for (int k = 0; k < 5; ++k)
            comm->pollTimerTick();
        EXPECT_TRUE(bench.writes.isEmpty()) << c.name << ": the new stop is in force";
        EXPECT_TRUE(named(QStringLiteral("EmergencyStop")).isEmpty()) << c.name;

        comm->clearEmStop();
        comm->pollTimerTick();
        EXPECT_EQ(states(named(QStringLiteral("EmergencyStop"))), QList<qint64>{0}) << c.name;
        EXPECT_EQ(bench.writes.value(0), hex("A200030600")) << c.name << ": the ring runs again once resumed";
    }
}

TEST_F(ServerEmStop, TrackPowerSwitchesOnlyOnAChangeAndEmptiesTheRing)
{
    SimStation &station = addStation(QStringLiteral("/dev/sim0"), SimSystemKind::PowerPro);
    connectFirst();
    comm->queueCommand(hex("0501A200030600"));
    comm->trackPower(true);
    comm->pollTimerTick();
    EXPECT_EQ(bench.writes, QList<QByteArray>{hex("A200030600")}) << "power already on: nothing sent, ring kept";

    clearRecords();
    comm->queueCommand(hex("0501A200030601"));
    comm->trackPower(false);
    comm->pollTimerTick();
    EXPECT_EQ(bench.writes, QList<QByteArray>{hex("8B")});
    EXPECT_EQ(texts(QStringLiteral("Error")), QStringList{QStringLiteral("NCE Track Power Disabled")});
    EXPECT_FALSE(station.trackPower());
    EXPECT_EQ(comm->ringWaiting(), 0);

    clearRecords();
    station.dropReplies(1);
    comm->trackPower(true);
    comm->pollTimerTick();
    comm->pollTimerTick();
    EXPECT_EQ(bench.writes, (QList<QByteArray>{hex("89"), hex("89")})) << "repeated until acknowledged";
    EXPECT_EQ(texts(QStringLiteral("Error")), QStringList{QStringLiteral("NCE Track Power Enabled")});
    EXPECT_TRUE(station.trackPower());
}

TEST_F(ServerEmStop, ClearBeforeTheTickMeansNoSequence)
{
    addStation(QStringLiteral("/dev/sim0"), SimSystemKind::PowerPro);
    connectFirst();
    comm->setEmStop();
    comm->clearEmStop();
    comm->pollTimerTick();
    EXPECT_TRUE(named(QStringLiteral("EmergencyStop")).isEmpty());
    EXPECT_TRUE(bench.writes.isEmpty());
}
