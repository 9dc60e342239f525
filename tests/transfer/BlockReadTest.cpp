// Block-read stepping on both engines: the commands on the wire, their tags, progress, retry and giving up.
#include "TransferFixture.h"

#include <gtest/gtest.h>

namespace {

void startRead(Harness &h, nce::MemArea area, std::uint32_t from, std::uint32_t to, const QString &fileName = QString())
{
    // Every read here is a backup read for cab 0, with an optional suggested file name.
    h.engine.startMemoryRead(ReadRequest{area, from, to, ReadPurpose::Backup, 0, fileName});
}

} // namespace

TEST(BlockRead, SerialFreeRangeReadsEveryBlockUpToTheTopOfMemory)
{
    Harness h;
    h.view.savePath.clear(); // cancel the save: only the reads matter here
    startRead(h, nce::MemArea::Memory, 0x8000, 0xFFFF);
    h.run();
    // addressesOf collects, in order, the address of each sent command with the given opcode. Here
    // 0x8000 to 0xFFFF in 16-byte steps gives 2048 reads.
    const auto reads = h.link.addressesOf(0x8F);
    ASSERT_EQ(reads.size(), 2048);
    EXPECT_EQ(reads.first(), 0x8000u);
    EXPECT_EQ(reads.last(), 0xFFF0u);
    // The first command is the starter's: count 3, descriptor 0x30, 8F 80 00.
    EXPECT_EQ(h.link.sent.front().bytes, QByteArray::fromHex("03308F8000"));
    EXPECT_TRUE(h.idle());
}

TEST(BlockRead, TagsRunThirtyTwoSixtyFourNinetySix)
{
    Harness h;
    // The range 0xF500 to 0xF530 is four blocks. The descriptor tag steps by 0x20 through three
    // values and wraps back to 0x30 on the fourth.
    startRead(h, nce::MemArea::Consists, 0xF500, 0xF530);
    h.run();
    QList<int> desc;
    for (const auto &c : h.link.sent)
        desc << static_cast<std::uint8_t>(c.bytes.at(1));
    EXPECT_EQ(desc, (QList<int>{0x30, 0x50, 0x70, 0x30}));
}

TEST(BlockRead, SerialRangeNotAMultipleOfSixteenReadsWholeBlocks)
{
    Harness h;
    // The end address is inclusive, so the block starting at 0xDC40 is read whole, making five
    // reads.
    startRead(h, nce::MemArea::System, 0xDC00, 0xDC40);
    h.run();
    EXPECT_EQ(h.link.addressesOf(0x8F), (QList<std::uint32_t>{0xDC00, 0xDC10, 0xDC20, 0xDC30, 0xDC40}));
}

TEST(BlockRead, UsbReadSendsOneAddressThenFourByteReads)
{
    Harness h(true, nce::SystemKind::PowerCab);
    // One address command is followed by 256 / 4 = 64 four-byte reads.
    startRead(h, nce::MemArea::Consists, 0x0000, 0x00FF);
    h.run();
    EXPECT_EQ(h.link.count(0xB3), 1);
    EXPECT_EQ(h.link.count(0xB5), 64);
    EXPECT_EQ(h.link.sent.at(1).bytes, QByteArray::fromHex("0244B504"));
}

// Four 256-byte pages each get their own address command, then 64 reads each, so 256 reads in all,
// ending on a read.
TEST(BlockRead, UsbHandheldBackupReaddressesEveryPage)
{
    Harness h(true, nce::SystemKind::PowerCab);
    startRead(h, nce::MemArea::Cabs, 0x0200, 0x05FF, QStringLiteral("x.mbk"));
    h.run();
    EXPECT_EQ(h.link.addressesOf(0xB3), (QList<std::uint32_t>{0x0200, 0x0300, 0x0400, 0x0500}));
    EXPECT_EQ(h.link.count(0xB5), 256);
    EXPECT_EQ(h.link.opcodes().last(), 0xB5);
}

TEST(BlockRead, UsbFreeRangeStopsBelow0x1000WhateverTheEndSays)
{
    Harness h(true, nce::SystemKind::PowerCab);
    // From 0x0FC0, the limit at 0x1000 leaves 64 bytes, which is 16 four-byte reads, even though
    // the requested end is 0xFFFF.
    startRead(h, nce::MemArea::Memory, 0x0FC0, 0xFFFF);
    h.run();
    EXPECT_EQ(h.link.count(0xB5), 16);
    EXPECT_TRUE(h.idle());
}

TEST(BlockRead, MemoryWindowRetriesOnceThenGivesUp)
{
    Harness h;
    // garbleAt counts replies from 0, so reply 3 is the fourth block, 0x8000 + 3 × 16 = 0x8030.
    h.garbleAt = 3;
    startRead(h, nce::MemArea::Memory, 0x8000, 0x80FF);
    h.run();
    const auto reads = h.link.addressesOf(0x8F);
    // The failed block at 0x8030 is asked for again with a new tag; the rest goes on.
    EXPECT_EQ(reads.count(0x8030), 2);
    EXPECT_EQ(h.view.memRetryCount, 1);
    EXPECT_FALSE(h.view.memFailedShown);

    Harness twice;
    twice.garbleAt = 3;
    // A second bad reply in the same read uses up the single retry, so the failure is shown.
    twice.dropAt = 9;
    startRead(twice, nce::MemArea::Memory, 0x8000, 0x80FF);
    twice.run();
    EXPECT_TRUE(twice.view.memFailedShown);
    EXPECT_TRUE(twice.idle());
}

TEST(BlockRead, AreaReadGivesUpAtTheFirstBadReplyWithTheMessage)
{
    Harness h;
    h.garbleAt = 2;
    startRead(h, nce::MemArea::Consists, 0xF500, 0xFAF0);
    h.run();
    ASSERT_EQ(h.view.messages.size(), 1);
    EXPECT_EQ(h.view.messages[0].text,
              QStringLiteral("Error ! - Data Transfer Cancelled \r\n   Please Start Transfer Again"));
    EXPECT_EQ(h.view.messages[0].title, QStringLiteral("Data Transfer Error"));
    EXPECT_TRUE(h.view.progressClosed);
    EXPECT_TRUE(h.idle());
    EXPECT_EQ(h.link.aius, 1);
    EXPECT_EQ(h.link.cabs, 2);
    EXPECT_EQ(h.g.transfers().iNCEMemArea, nce::MemArea::Memory);
    // The read gave up, so no save dialog was opened.
    EXPECT_TRUE(h.view.dialogs.isEmpty());
}

TEST(BlockRead, StartupFailureIsSilentAndConsistLoadFailureMarksTheLinkDown)
{
    Harness quiet;
    // With the quiet start-up count set, a start-up read whose first reply is bad shows no
    // message.
    quiet.g.startupOwned().iStartQuietCount = 3;
    quiet.garbleAt = 0;
    startRead(quiet, nce::MemArea::System, 0xDC00, 0xDC40);
    quiet.run();
    EXPECT_TRUE(quiet.view.messages.isEmpty());

    Harness h(true, nce::SystemKind::PowerCab);
    h.g.linkOwned().bLoadNCECnst = true;
    h.garbleAt = 4;
    startRead(h, nce::MemArea::Consists, 0x0D00, 0x0D7C);
    h.run();
    EXPECT_TRUE(h.view.messages.isEmpty());
    EXPECT_FALSE(h.g.link().bConnected);
    // A failed USB consist load clears the connected flag, ends the load and still marks the
    // start-up reads done.
    EXPECT_EQ(h.view.connectionLosses, 1) << "the link searches for the station anew";
    EXPECT_FALSE(h.g.link().bLoadNCECnst);
    EXPECT_TRUE(h.g.startup().bStartReadsDone);
    EXPECT_TRUE(h.idle());
}

TEST(BlockRead, RepliesToOtherWindowsCommandsNeitherInterleaveNorAbort)
{
    Harness h;
    // Replies to other windows' commands arrive between this read's replies. They must neither be
    // taken as consist data nor abort the load.
    h.foreignEvery = 2;
    h.g.consistsOwned().sCnstStatus = QString(128, QLatin1Char('N'));
    h.g.linkOwned().bLoadNCECnst = true;
    h.station.mem[0xF500] = 0x12;
    startRead(h, nce::MemArea::Consists, 0xF500, 0xFAF0);
    h.run();
    EXPECT_FALSE(h.g.link().bLoadNCECnst);
    EXPECT_EQ(h.g.consists().CnstLead[0][0], 0x12);
    // 0xF500 to 0xFAF0 is 0x5F0 / 16 + 1 = 96 blocks, all read despite the interleaved replies.
    EXPECT_EQ(h.link.count(0x8F), 96);
    EXPECT_TRUE(h.view.messages.isEmpty());
}

TEST(BlockRead, RefusedCommandFailsAtOnceInsteadOfHanging)
{
    Harness h;
    h.link.refuse = true;
    startRead(h, nce::MemArea::System, 0xDC00, 0xDC40);
    h.run();
    EXPECT_EQ(h.view.messages.size(), 1);
    EXPECT_TRUE(h.idle());
    // A refused write fails at once, so the clock never advances waiting for a reply.
    EXPECT_EQ(h.now.count(), 0);
}
