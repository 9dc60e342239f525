// "Polls may run" as counted holds: no holder can end another's pause, and a hold always comes back.
#include "core/PollGate.h"

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>

namespace {

TEST(PollGate, PollsResumeOnlyWhenTheLastHolderLetsGo)
{
    PollGate gate;
    EXPECT_TRUE(gate.pollsMayRun());
    PollGate::Hold first = gate.hold();
    PollGate::Hold second = gate.hold();
    first.release();
    first.release(); // a second release of the same hold ends nobody else's
    EXPECT_FALSE(gate.pollsMayRun());
    EXPECT_EQ(gate.holders(), 1);
    second.release();
    EXPECT_TRUE(gate.pollsMayRun());
}

TEST(PollGate, AHolderLeftOnAnErrorPathGivesItsHoldBack)
{
    PollGate gate;
    const auto failingStep = [&gate] {
        const PollGate::Hold hold = gate.hold();
        throw std::runtime_error("the file could not be read");
    };
    EXPECT_THROW(failingStep(), std::runtime_error);
    EXPECT_TRUE(gate.pollsMayRun());

    // A hold moved on is still one hold, given back once.
    PollGate::Hold a = gate.hold();
    PollGate::Hold b = std::move(a);
    EXPECT_FALSE(a.held());
    EXPECT_EQ(gate.holders(), 1);
    {
        PollGate::Hold c = std::move(b);
    }
    EXPECT_TRUE(gate.pollsMayRun());
}

TEST(PollGate, ARequestIsHeldOnlyOnceTheLinkGrantsIt)
{
    PollGate gate;
    std::optional<PollGate::Hold> granted;
    gate.request([&](PollGate::Hold h) { granted = std::move(h); });
    const int withdrawn = gate.request([](PollGate::Hold) { ADD_FAILURE() << "a withdrawn request was granted"; });
    gate.withdraw(withdrawn);
    EXPECT_TRUE(gate.grantRequested());
    EXPECT_TRUE(gate.pollsMayRun());
    gate.grantWaiting();
    ASSERT_TRUE(granted && granted->held());
    EXPECT_FALSE(gate.grantRequested());
    EXPECT_EQ(gate.holders(), 1);
}

TEST(PollGate, ATransferGivesBackOnlyTheHoldsItCarries)
{
    PollGate gate;
    const PollGate::Hold window = gate.hold(); // a window that keeps the polls off while it is open
    gate.handTo(PollGate::Carrier::Transfer, gate.hold());
    EXPECT_EQ(gate.holders(), 2);
    gate.releaseTransfer();
    EXPECT_EQ(gate.holders(), 1);

    // A refused start gives the hold back to its caller.
    gate.handTo(PollGate::Carrier::Transfer, gate.hold());
    PollGate::Hold back = gate.takeBack(PollGate::Carrier::Transfer);
    EXPECT_TRUE(back.held());
    gate.releaseTransfer();
    EXPECT_EQ(gate.holders(), 2);
}

TEST(PollGate, AHoldThatOutlivesItsGateDoesNoHarm)
{
    PollGate::Hold kept;
    {
        PollGate gate;
        kept = gate.hold();
    }
    EXPECT_FALSE(kept.held());
    kept.release();
}

} // namespace
