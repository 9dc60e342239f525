// The order in which a panel's commands reach the wire through its one operate-buffer entry.
#include "FakeOperateEntry.h"
#include "operate/OperateOutbox.h"

#include <gtest/gtest.h>

namespace {

const QByteArray A("A"), B("B"), C("C"), D("D");

TEST(OperateOutbox, ANewerCommandReplacesOneNotYetTaken)
{
    FakeOperateEntry entry;
    OperateOutbox box(entry);
    box.send(A);
    box.send(B);
    entry.tick();
    entry.tick();
    EXPECT_EQ(entry.wire, QByteArrayList({B}));
}

TEST(OperateOutbox, OrderedCommandsAllReachTheWireInOrder)
{
    FakeOperateEntry entry;
    OperateOutbox box(entry);
    box.send(A);             // the stop's speed
    box.sendAfterPending(B); // group one off
    box.sendAfterPending(C); // group two off
    EXPECT_FALSE(box.idle());
    for (int i = 0; i < 4; ++i) {
        entry.tick();
        box.flush();
    }
    EXPECT_EQ(entry.wire, QByteArrayList({A, B, C}));
    EXPECT_TRUE(box.idle());
}

TEST(OperateOutbox, APlainCommandBehindWaitingOnesKeepsOnlyTheLatest)
{
    FakeOperateEntry entry;
    OperateOutbox box(entry);
    box.send(A);
    box.sendAfterPending(B);
    box.send(C); // dial moved while the stop waits
    box.send(D); // and again
    for (int i = 0; i < 4; ++i) {
        entry.tick();
        box.flush();
    }
    EXPECT_EQ(entry.wire, QByteArrayList({A, B, D}));
}

TEST(OperateOutbox, APlainCommandNeverReplacesAnOrderedOneNotYetTaken)
{
    FakeOperateEntry entry;
    OperateOutbox box(entry);
    box.sendAfterPending(A); // a function press
    box.send(B);             // the dial moved before the link took it
    box.send(C);             // and again: only the latest speed waits
    for (int i = 0; i < 3; ++i) {
        entry.tick();
        box.flush();
    }
    EXPECT_EQ(entry.wire, QByteArrayList({A, C}));
}

TEST(OperateOutbox, DropAllForgetsThePendingAndTheWaiting)
{
    FakeOperateEntry entry;
    OperateOutbox box(entry);
    box.send(A);
    box.sendAfterPending(B);
    box.dropAll();
    box.send(C); // the emergency stop
    entry.tick();
    box.flush();
    entry.tick();
    EXPECT_EQ(entry.wire, QByteArrayList({C}));
    EXPECT_TRUE(box.idle());
}

} // namespace
