// End to end: the operator's program's link session starts its own command server, which finds a simulated
// station on a pseudo-terminal; queued commands reach the line byte for byte, and a station that stops
// answering, or is restarted, or is switched on only after the first search, is found again without restarting
// the program.
#include "TestMain.h"
#include "../common/StationTest.h"

namespace {

class LinkEndToEnd : public StationTest
{
protected:
    virtual bool startMuted() const { return false; }

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(startStation());
        if (startMuted()) {
            ASSERT_TRUE(sim->control(QStringLiteral("mute on")));
        }
        startSession();
    }
};

TEST_P(LinkEndToEnd, ConnectsAndSendsAQueuedLocoCommandByteForByte)
{
    ASSERT_TRUE(waitConnected()) << trail();
    EXPECT_EQ(ms.link().bNCEUSB, QLatin1String(GetParam()) == QLatin1String("powercab"));
    EXPECT_EQ(session->linkState().stationLamp, Lamp::Green);
    EXPECT_EQ(session->linkState().portLamp, Lamp::Green);

    // Loco 3, forward at 128-step speed 20.
    ms.queue.QueueNCECommand(QByteArray::fromHex("0501A200030414"));
    EXPECT_TRUE(waitUntil([&] { return received(QStringLiteral("A2 00 03 04 14")); }, 60000));
    EXPECT_TRUE(waitUntil([&] { return ms.queue.bQueueEmpty() && !session->link().tickRunning(); }, 60000));
}

TEST_P(LinkEndToEnd, AStationThatStopsAnsweringAndComesBackIsReconnected)
{
    ASSERT_TRUE(waitConnected()) << trail();
    ASSERT_TRUE(sim->control(QStringLiteral("mute on")));
    ms.queue.QueueNCECommand(QByteArray::fromHex("0501A200030414"));
    ASSERT_TRUE(waitUntil([&] { return !ms.link().bConnected; }, 180000));
    ASSERT_TRUE(sim->control(QStringLiteral("mute off")));
    EXPECT_TRUE(waitConnected()) << trail();
}

TEST_P(LinkEndToEnd, AStationRestartedUnderTheProgramsFeetIsFoundAgain)
{
    ASSERT_TRUE(waitConnected()) << trail();
    sim->stop();
    ms.queue.QueueNCECommand(QByteArray::fromHex("0501A200030414"));
    ASSERT_TRUE(waitUntil([&] { return !ms.link().bConnected; }, 180000));
    sim = std::make_unique<Sim>(system(), link, log);
    ASSERT_TRUE(sim->started());
    EXPECT_TRUE(waitConnected()) << trail();
}

INSTANTIATE_TEST_SUITE_P(Systems, LinkEndToEnd, ::testing::Values("powercab", "powerpro"));

class LinkSwitchedOnLater : public LinkEndToEnd
{
protected:
    bool startMuted() const override { return true; }
};

// A station switched on after the program has searched once is found by the server's next search, without the
// user asking for one.
TEST_P(LinkSwitchedOnLater, AStationSwitchedOnAfterTheFirstSearchIsFound)
{
    ASSERT_TRUE(waitUntil(
        [&] { return linkTrail.contains(QStringLiteral("link: No Connections to NCE Systems Available")); }, 180000))
        << trail();
    ASSERT_TRUE(sim->control(QStringLiteral("mute off")));
    EXPECT_TRUE(waitConnected()) << trail();
}

INSTANTIATE_TEST_SUITE_P(Systems, LinkSwitchedOnLater, ::testing::Values("powercab", "powerpro"));

} // namespace

MORVANE_TEST_MAIN(LinkEndToEndTest)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
