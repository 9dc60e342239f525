// What other modules may change of an accessory address: each named writer changes its own bits and leaves the
// item list's (the owner item, its output number, the link flags and address) as they were, so that a mimic click
// or an AIU report never turns a turnout into another output or another address.
#include "core/MorvaneState.h"
#include "core/state/TurnoutWrites.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using Entry = std::array<int16_t, 6>;

// Output 5, link always normal, linked, inverted, shown normal with a mismatch; owner item 7; drawn at 0x0123; sensed by input 0x45; second leg
// sensed by 0x155 with its commanded and shown bits set.
constexpr Entry kStart = {int16_t(0x56F5), 7, 0x0123, 0x45, int16_t(0x1955), 0x0211};

struct Case {
    const char *name;
    std::function<void(TurnoutWrites &)> write;
    Entry expected;
};

class TurnoutWritesTable : public ::testing::TestWithParam<Case>
{
};

TEST_P(TurnoutWritesTable, ChangesOnlyItsOwnBits)
{
    MorvaneState state;
    state.turnoutsOwned().TurnoutTable[100] = kStart;
    state.turnoutsOwned().TurnoutTable[101] = kStart;
    TurnoutWrites writes(state);
    GetParam().write(writes);
    EXPECT_EQ(state.turnouts().TurnoutTable[100], GetParam().expected);
    EXPECT_EQ(state.turnouts().TurnoutTable[101], kStart);
}

INSTANTIATE_TEST_SUITE_P(
    Writers, TurnoutWritesTable,
    ::testing::Values(
        Case{"PositionAllSet", [](TurnoutWrites &w) { w.setPosition(100, 0xFFFF); },
             {int16_t(0x5FF5), 7, 0x0123, 0x45, int16_t(0x1955), 0x0211}},
        Case{"PositionAllClear", [](TurnoutWrites &w) { w.setPosition(100, 0); },
             {int16_t(0x50F5), 7, 0x0123, 0x45, int16_t(0x1955), 0x0211}},
        Case{"PositionCommandedOnly", [](TurnoutWrites &w) { w.setPosition(100, 0x0100); },
             {int16_t(0x51F5), 7, 0x0123, 0x45, int16_t(0x1955), 0x0211}},
        Case{"SecondLegAllSet", [](TurnoutWrites &w) { w.setSecondLegPosition(100, 0xFFFF); },
             {int16_t(0x56F5), 7, 0x0123, 0x45, int16_t(0x7955), 0x0211}},
        Case{"SecondLegAllClear", [](TurnoutWrites &w) { w.setSecondLegPosition(100, 0); },
             {int16_t(0x56F5), 7, 0x0123, 0x45, int16_t(0x0155), 0x0211}},
        Case{"SensingInput", [](TurnoutWrites &w) { w.setSensingInput(100, 0x3F2); },
             {int16_t(0x56F5), 7, 0x0123, 0x3F2, int16_t(0x1955), 0x0211}},
        Case{"SecondLegSensingInput", [](TurnoutWrites &w) { w.setSecondLegSensingInput(100, 0x2A); },
             {int16_t(0x56F5), 7, 0x0123, 0x45, int16_t(0x182A), 0x0211}},
        Case{"FirstLegLocation", [](TurnoutWrites &w) { w.setFirstLegLocation(100, 0x0312); },
             {int16_t(0x56F5), 7, 0x0312, 0x45, int16_t(0x1955), 0x0211}},
        Case{"SecondLegLocation", [](TurnoutWrites &w) { w.setSecondLegLocation(100, 0x0445); },
             {int16_t(0x56F5), 7, 0x0123, 0x45, int16_t(0x1955), 0x0445}},
        Case{"AddressBeyondTable", [](TurnoutWrites &w) {
                 w.setPosition(2048, 0xFFFF);
                 w.setSensingInput(-1, 1);
                 w.setFirstLegLocation(2048, 1);
             },
             kStart}),
    [](const ::testing::TestParamInfo<Case> &info) { return std::string(info.param.name); });

TEST(TurnoutWrites, EveryAddressWaitsForItsReportAndLosesItsMimicPlaces)
{
    MorvaneState state;
    state.turnoutsOwned().TurnoutTable[0] = kStart;
    state.turnoutsOwned().TurnoutTable[2047] = kStart;
    TurnoutWrites writes(state);
    writes.markAllNotReported();
    writes.clearLegLocations();
    const Entry expected = {int16_t(0x5EF5), 7, 0, 0x45, int16_t(0x1955), 0};
    EXPECT_EQ(state.turnouts().TurnoutTable[0], expected);
    EXPECT_EQ(state.turnouts().TurnoutTable[2047], expected);
}

TEST(TurnoutWrites, StateBitsOfTheFirstAndLastAddress)
{
    MorvaneState state;
    TurnoutWrites writes(state);
    writes.setStateBit(1, false);
    writes.setStateBit(2048, false);
    writes.setStateBit(0, false); // no address 0 bit: nothing changes
    EXPECT_EQ(state.turnouts().TurnoutStates[0], 0xFE);
    EXPECT_EQ(state.turnouts().TurnoutStates[255], 0x7F);
    for (int k = 1; k < 255; ++k)
        ASSERT_EQ(state.turnouts().TurnoutStates[size_t(k)], 0xFF) << k;
    writes.setStateBit(2048, true);
    EXPECT_EQ(state.turnouts().TurnoutStates[255], 0xFF);
}

TEST(TurnoutWrites, StationStatesKeepTheMemoryText)
{
    MorvaneState state;
    std::array<std::uint8_t, 256> states{};
    states[3] = 0x5A;
    TurnoutWrites(state).setStationStates(QString(600, u'0'), states);
    EXPECT_EQ(state.turnouts().sTurnoutMemHex, QString(512, u'0'));
    EXPECT_EQ(state.turnouts().TurnoutStates, states);
}

} // namespace
