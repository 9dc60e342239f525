/*
 * Exercises OperateBuffer's per-slot command buffer, its cyclic search for the next pending slot,
 * and the eight operate-panel slots tracked in the OperateSlots string.
 */
#include "core/OperateBuffer.h"

#include <gtest/gtest.h>

TEST(OperateBuffer, CyclicSearchServesOneSlotPerTickFromTheIndex)
{
    OperateBuffer b;
    b.send(2, QByteArray("\x02\x01\xA2", 3));
    b.send(5, QByteArray("\x02\x01\xA3", 3));
    b.iOpBuffIndex = 4;

    // The search starts at iOpBuffIndex 4, finds slot 5, marks it with state 0 and moves the index
    // past it to 6. The flag stays set while slot 2 waits, and the next search wraps round to 2.
    // With nothing left, it returns nullopt and clears the flag.
    EXPECT_EQ(b.takeNextPending(), 5);
    EXPECT_EQ(b.iOpBuffIndex, 6);
    EXPECT_EQ(b.OpCmndBuff[5].state, QStringLiteral("0"));
    EXPECT_TRUE(b.bOpCmndPending);
    EXPECT_EQ(b.takeNextPending(), 2);
    EXPECT_EQ(b.iOpBuffIndex, 3);
    EXPECT_EQ(b.takeNextPending(), std::nullopt);
    EXPECT_FALSE(b.bOpCmndPending);
}

TEST(OperateBuffer, ANewerCommandReplacesOneNotYetSent)
{
    OperateBuffer b;
    b.send(0, QByteArray("first"));
    // Both sends go to slot 0 before any take, so only the second command is held and one take
    // empties the buffer.
    b.send(0, QByteArray("second"));
    ASSERT_EQ(b.takeNextPending(), 0);
    EXPECT_EQ(b.OpCmndBuff[0].command, QByteArray("second"));
    EXPECT_EQ(b.takeNextPending(), std::nullopt);
}

TEST(OperateBuffer, PanelSlotsAndTheUnconnectedDrop)
{
    OperateBuffer b;
    EXPECT_EQ(b.OpCmndBuff[3].command, QByteArray(1, '\xFF'));
    // Panel slots are numbered from 1 and the lowest free one is handed out, so released slot 1
    // comes back before slot 3. In OperateSlots, D marks a free slot and A a slot in use, and 0 is
    // returned once all eight are taken.
    EXPECT_EQ(b.takePanelSlot(), 1);
    EXPECT_EQ(b.takePanelSlot(), 2);
    b.releasePanelSlot(1);
    EXPECT_EQ(b.OperateSlots, QStringLiteral("DADDDDDD"));
    EXPECT_EQ(b.takePanelSlot(), 1);
    for (int i = 0; i < 6; ++i)
        b.takePanelSlot();
    EXPECT_EQ(b.takePanelSlot(), 0); // all eight in use
    EXPECT_TRUE(b.anyPanelSlotInUse());

    b.send(4, QByteArray("x"));
    b.dropAll();
    EXPECT_FALSE(b.bOpCmndPending);
    EXPECT_EQ(b.takeNextPending(), std::nullopt);
    b.reset();
    EXPECT_EQ(b.OperateSlots, QStringLiteral("DDDDDDDD"));
}
