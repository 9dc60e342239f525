// What the AIU allocation and the AIU report may change of a block: its sensing input and its occupied flag,
// never whether it is drawn on a loaded mimic.
#include "core/MorvaneState.h"
#include "core/state/BlockWrites.h"

#include <gtest/gtest.h>

namespace {

TEST(BlockWrites, SensingInputKeepsTheMimicFlagAndWaitsForTheNextReport)
{
    MorvaneState state;
    state.blocksOwned().BlockTable[9] = int16_t(0x1800 | 0x21); // on a mimic, occupied, input 0x21
    state.blocksOwned().BlockTable[10] = int16_t(0x0800 | 0x21); // occupied, on no mimic
    BlockWrites writes(state);
    writes.setSensingInput(9, 0x3C);
    writes.setSensingInput(10, 0x3C);
    EXPECT_EQ(state.blocks().BlockTable[9], 0x1000 | 0x3C);
    EXPECT_EQ(state.blocks().BlockTable[10], 0x3C);
}

TEST(BlockWrites, OccupiedFlagAloneChanges)
{
    MorvaneState state;
    state.blocksOwned().BlockTable[9] = int16_t(0x1000 | 0x21);
    BlockWrites writes(state);
    writes.setOccupied(9, true);
    EXPECT_EQ(state.blocks().BlockTable[9], 0x1800 | 0x21);
    writes.setOccupied(9, false);
    EXPECT_EQ(state.blocks().BlockTable[9], 0x1000 | 0x21);
    writes.setOccupied(2048, true); // beyond the table: nothing
    writes.setSensingInput(-1, 1);
    EXPECT_EQ(state.blocks().BlockTable[0], 0);
}

} // namespace
