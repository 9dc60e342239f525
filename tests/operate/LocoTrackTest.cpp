// Placing locomotives in detection blocks and taking them out again.
#include "FakeOperateHost.h"
#include "core/MorvaneState.h"
#include "operate/LocoTrackModel.h"

#include <gtest/gtest.h>

namespace {

class LocoTrack : public ::testing::Test
{
protected:
    void SetUp() override
    {
        state.itemsOwned().bItemListLoaded = true;
        state.itemsOwned().iShownItems = 2;
        state.itemsOwned().iCurRow = 1;
        state.itemsOwned().sCurItemKey = QStringLiteral("L1");
        clsItem &loco = host.addLoco(0);
        loco.setMainCV(16, 0xC4);
        loco.setMainCV(17, 0xD2);
        loco.setMainCV(28, 0x20); // long address 1234
        state.blocksOwned().BlockTable[5] = 0x1000;
        state.blocksOwned().BlockTable[6] = 0x1000;
        state.blocksOwned().BlockNames[5] = QStringLiteral("Up Main");
    }
    MorvaneState state;
    FakeOperateHost host;
};

TEST_F(LocoTrack, AddressesOfLocosAndConsists)
{
    LocoTrackModel m(host, state);
    m.load();
    EXPECT_EQ(m.addressLabel(), QStringLiteral("Loco Address"));
    EXPECT_EQ(m.addressText(), QStringLiteral("1234"));
    EXPECT_FALSE(m.stopEnabled());

    host.items[0].setItemType(clsItem::TypeConsist);
    host.items[0].setMainCV(18, 42);
    LocoTrackModel c(host, state);
    c.load();
    EXPECT_EQ(c.addressLabel(), QStringLiteral("Consist Address"));
    EXPECT_EQ(c.addressText(), QStringLiteral("0042"));
}

TEST_F(LocoTrack, BlockBox)
{
    LocoTrackModel m(host, state);
    m.load();
    m.blockFocus();
    EXPECT_EQ(m.blockText(), QStringLiteral("0001"));
    m.setBlockText(QStringLiteral("3000"));
    const auto err = m.blockKeyUp();
    ASSERT_TRUE(err);
    EXPECT_EQ(err->title, QStringLiteral("Entry Value Error"));
    EXPECT_EQ(m.blockText(), QStringLiteral("0001"));
    m.setBlockText(QStringLiteral("5"));
    EXPECT_FALSE(m.validateBlock());
    EXPECT_EQ(m.blockText(), QStringLiteral("0005"));
    EXPECT_EQ(m.blockName(), QStringLiteral("Up Main"));
    EXPECT_FALSE(LocoTrackModel::blockCharAllowed(QLatin1Char('a')));
}

TEST_F(LocoTrack, TrackReplaceAndStop)
{
    LocoTrackModel m(host, state);
    m.load();
    m.setBlockText(QStringLiteral("0009"));
    ASSERT_TRUE(m.trackRefusal());
    EXPECT_EQ(m.trackRefusal()->title, QStringLiteral("Warning - Non-Existent Block"));

    // Another loco faces West in block 5; ours replaces it facing East.
    state.trackingOwned().BlockOccupancy[5] = {77, 0x100, 1};
    m.setBlockText(QStringLiteral("0005"));
    EXPECT_FALSE(m.trackRefusal());
    ASSERT_TRUE(m.replaceQuestion());
    EXPECT_TRUE(m.replaceQuestion()->text.contains(QStringLiteral("occupied by Loco/Consist 0077")));
    EXPECT_EQ(m.confirmQuestion().text, QStringLiteral(" Set Loco/Consist 1234 in Block 0005 facing East ?   "));
    m.track();
    EXPECT_EQ(state.tracking().BlockOccupancy[5][0], 1234);
    EXPECT_EQ(state.tracking().BlockOccupancy[5][1], 0);
    EXPECT_EQ(state.tracking().BlockOccupancy[5][2], 0);
    EXPECT_EQ(host.items[0].OptionValue(4), 5);
    EXPECT_TRUE(host.items[0].FunctionFlag(0));
    EXPECT_EQ(host.trackChanges, 1);

    // Reopened: it shows the block and its facing, and moving it clears the old block.
    LocoTrackModel again(host, state);
    again.load();
    EXPECT_EQ(again.currentBlock(), 5);
    EXPECT_TRUE(again.stopEnabled());
    again.setBlockText(QStringLiteral("6"));
    again.setFacingWest(true);
    again.track();
    EXPECT_EQ(state.tracking().BlockOccupancy[5][0], 0);
    EXPECT_EQ(state.tracking().BlockOccupancy[6][1], 0x100);
    EXPECT_TRUE(host.items[0].FunctionFlag(1));

    LocoTrackModel stop(host, state);
    stop.load();
    EXPECT_EQ(stop.stopQuestion().text, QStringLiteral(" Remove Loco/Consist 1234 in Block 0006 from Tracking ?   "));
    stop.stopTracking();
    EXPECT_EQ(state.tracking().BlockOccupancy[6][0], 0);
    EXPECT_EQ(host.items[0].OptionValue(4), 0);
    EXPECT_FALSE(host.items[0].FunctionFlag(0));
}

TEST_F(LocoTrack, TrackRefusesTheUntouchedBlockBoxAndABadAddress)
{
    LocoTrackModel m(host, state);
    m.load();
    EXPECT_TRUE(m.trackRefusal()); // still "1-2047"
    m.setBlockText(QStringLiteral("0005"));
    m.setAddressText(QStringLiteral("abc"));
    EXPECT_TRUE(m.trackRefusal());
    m.track();
    EXPECT_EQ(state.tracking().BlockOccupancy[5][0], 0);
}

} // namespace
