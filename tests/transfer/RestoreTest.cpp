// Backup then restore on the simulated station for every area of a PowerPro and a PowerCab, comparing
// memory; the restore text is checked whole before the first command.
#include "TransferFixture.h"

#include "transfer/BackupText.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// One parameter set of the round trip: name becomes the test's suffix, usb selects the USB memory
// path of the Harness, and from..to is an inclusive address range.
struct Area {
    const char *name;
    bool usb;
    nce::SystemKind system;
    nce::MemArea area;
    std::uint32_t from, to;
};

// Runs a backup read of the area on a fresh Harness whose station is a copy of original, then
// returns the file the engine saved as Latin-1 text; a file that fails to open is only a non-fatal
// failure and gives empty text, which the caller asserts against.
QString backupText(const Area &a, FakeStation &original)
{
    QTemporaryDir dir;
    Harness h(a.usb, a.system);
    // The harness station starts all zero, so copying original is what makes the backup hold the
    // seeded bytes.
    h.station = original;
    // FakeView::askSavePath answers with savePath, and the file is read back from this path, not
    // from the name in the request.
    h.view.savePath = dir.filePath(QStringLiteral("b.mbk"));
    h.engine.startMemoryRead(ReadRequest{a.area, a.from, a.to, ReadPurpose::Backup, 0, QStringLiteral("x.mbk")});
    h.run();
    QFile f(h.view.savePath);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    // The text is read before the temporary directory is removed on return.
    return QString::fromLatin1(f.readAll());
}

// Page offsets a cab memory write puts back.
bool cabWritten(bool usb, std::uint32_t offset)
{
    // A cab memory restore writes only these offsets of each 256-byte page; every other offset
    // keeps the value the station had after the backup, so offset 0x48 on the serial path yields
    // false and expects the changed byte.
    if (usb)
        return (offset >= 0x20 && offset <= 0x3F) || (offset >= 0x7C && offset <= 0xC7);
    return (offset >= 0x20 && offset <= 0x47) || (offset >= 0x50 && offset <= 0x5F) ||
           (offset >= 0x88 && offset <= 0xD7);
}

} // namespace

// Runs RestoreBringsTheMemoryBack once for each Area given to INSTANTIATE_TEST_SUITE_P.
class RoundTrip : public ::testing::TestWithParam<Area>
{};

// Backs up memory seeded with 3, overwrites the whole station with seed 11, restores, then checks
// each address holds the backup byte where the restore writes and the changed byte where it does
// not.
TEST_P(RoundTrip, RestoreBringsTheMemoryBack)
{
    const Area a = GetParam();
    FakeStation original;
    // Seeds 3 and 11 differ by 8 * 17 = 136 in fill's sum, which is never a multiple of 256, so
    // every byte differs between the two fills and any byte the restore misses shows as a
    // mismatch.
    original.fill(0, 0xFFFF, 3);
    const QString text = backupText(a, original);
    ASSERT_FALSE(text.isEmpty());

    Harness h(a.usb, a.system);
    h.station.fill(0, 0xFFFF, 11); // the memory changed since the backup
    // Snapshot of the station before the restore, the expected value of every byte the restore
    // leaves alone.
    const FakeStation changed = h.station;
    // The combined restore writes only the cab pages of this list, so naming cabs 2 to 7 makes
    // every page of 0x0200-0x07FF a restored one here.
    h.g.transfersOwned().DetCabList = {2, 3, 4, 5, 6, 7};
    QString error;
    // Both start functions return an error text that is empty when the write starts.
    const WriteRequest request{a.area, a.from, a.to, text};
    if (a.area == nce::MemArea::Cabs)
        error = h.engine.startCabMemWrite(request);
    else
        error = h.engine.startMemoryWrite(request);
    // After the run the engine must be idle with memory access off, and its last message must
    // carry the Information icon.
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    h.run();
    EXPECT_TRUE(h.idle());
    ASSERT_FALSE(h.view.messages.isEmpty());
    EXPECT_EQ(h.view.messages.last().icon, MessageIcon::Information);

    QList<std::uint32_t> mismatches;
    // A combined file covers the lines comboAddresses lists, 16 bytes each, not the from..to
    // range, so the expected bytes are walked line by line.
    if (a.area == nce::MemArea::Combined) {
        // Only checked for content; the expected values still come from original.mem.
        const QByteArray bytes = backup::checkCombo(text, a.system).bytes;
        ASSERT_FALSE(bytes.isEmpty());
        const auto lines = backup::comboAddresses(a.system);
        for (qsizetype l = 0; l < lines.size(); ++l)
            for (std::uint32_t k = 0; k < 16; ++k) {
                const std::uint32_t addr = lines[l] + k;
                const std::uint32_t off = addr & 0xFF;
                // Cab records skip 0x78-0x7B and 0xC4-0xC7; the DCC Twin block writes 0x7C-0xD7 only.
                const bool cabLine = addr >= 0x200 && addr < 0x800;
                // For example 0x0279 is a cab line at offset 0x79, so it keeps the changed byte;
                // on a DCC Twin 0x0075 lies in 0x70-0xDF but below 0x7C, so it does too.
                const bool notWritten = (cabLine && ((off >= 0x78 && off <= 0x7B) || (off >= 0xC4 && off <= 0xC7))) ||
                                        (a.system == nce::SystemKind::DccTwin && addr >= 0x70 && addr <= 0xDF &&
                                         (addr < 0x7C || addr > 0xD7));
                const std::uint8_t want = notWritten ? changed.mem[addr] : original.mem[addr];
                if (h.station.mem[addr] != want)
                    mismatches << addr;
            }
    } else {
        // Other areas are walked over the whole inclusive range; only the Cabs area uses
        // cabWritten, with the offset inside the page.
        for (std::uint32_t addr = a.from; addr <= a.to; ++addr) {
            const bool written = a.area != nce::MemArea::Cabs || cabWritten(a.usb, addr & 0xFF);
            const std::uint8_t want = written ? original.mem[addr] : changed.mem[addr];
            if (h.station.mem[addr] != want)
                mismatches << addr;
        }
    }
    // value(0) gives 0 on an empty list, so the printed address only matters when the check fails.
    EXPECT_TRUE(mismatches.isEmpty()) << "first mismatch at " << std::hex << mismatches.value(0);
}

// The name lambda turns each Area's name into the test's suffix. The PowerPro macro range is
// shifted by 1280 (0x500), giving 0xCD00-0xD1FF.
INSTANTIATE_TEST_SUITE_P(
    Areas, RoundTrip,
    ::testing::Values(
        Area{"PowerProFree", false, nce::SystemKind::PowerPro, nce::MemArea::Memory, 0x9000, 0x93FF},
        Area{"PowerProSystem", false, nce::SystemKind::PowerPro, nce::MemArea::System, 0xDC00, 0xDC4F},
        Area{"PowerProMacros", false, nce::SystemKind::PowerPro, nce::MemArea::Macros, 0xC800 + 1280, 0xCCFF + 1280},
        Area{"PowerProConsists", false, nce::SystemKind::PowerPro, nce::MemArea::Consists, 0xF500, 0xFAFF},
        Area{"PowerProHandheld", false, nce::SystemKind::PowerPro, nce::MemArea::Cabs, 0x8A00, 0x8BFF},
        Area{"PowerCabFree", true, nce::SystemKind::PowerCab, nce::MemArea::Memory, 0x0100, 0x01FF},
        Area{"PowerCabSystem", true, nce::SystemKind::PowerCab, nce::MemArea::System, 0x0040, 0x005F},
        Area{"PowerCabMacros", true, nce::SystemKind::PowerCab, nce::MemArea::Macros, 0x0E00, 0x0EFF},
        Area{"PowerCabConsists", true, nce::SystemKind::PowerCab, nce::MemArea::Consists, 0x0D00, 0x0D7F},
        Area{"PowerCabHandheld", true, nce::SystemKind::PowerCab, nce::MemArea::Cabs, 0x0200, 0x05FF},
        Area{"PowerCabCombined", true, nce::SystemKind::PowerCab, nce::MemArea::Combined, 0x0040, 0x0EFF},
        Area{"DccTwinCombined", true, nce::SystemKind::DccTwin, nce::MemArea::Combined, 0x0030, 0x0EFF}),
    [](const auto &info) { return std::string(info.param.name); });

namespace {

// Builds a Line16 backup of blocks * 16 bytes from from, byte k holding k & 0xFF, so 5 blocks give
// 80 bytes, 0x00 to 0x4F.
QString serialText(std::uint32_t from, int blocks)
{
    QString hex;
    for (int k = 0; k < 16 * blocks; ++k)
        hex += QStringLiteral("%1").arg(k & 0xFF, 2, 16, QLatin1Char('0'));
    // The CRLF is appended after the last line buildLines returns.
    return backup::buildLines(BackupLineForm::Line16, from, from + 16 * blocks - 1, 0x10000, hex) +
           QStringLiteral("\r\n");
}

} // namespace

TEST(Restore, SerialPacingNopAfterEveryFourthBlockAndAPauseBeforeEachBlock)
{
    // The counts cover 1 block, the largest count with no 0x80 (5), the first with one (6) and a
    // count with two (10).
    for (int blocks : {1, 5, 6, 10}) {
        Harness h;
        ASSERT_TRUE(h.engine
                        .startMemoryWrite(WriteRequest{nce::MemArea::Memory, 0x9000,
                                                       static_cast<std::uint32_t>(0x9000 + 16 * blocks - 1),
                                                       serialText(0x9000, blocks)})
                        .isEmpty());
        h.run();
        QList<int> ops = h.link.opcodes();
        EXPECT_EQ(ops.count(0x8E), blocks);
        // (blocks - 2) / 4 gives 1 for 6 blocks and 2 for 10; 5 or fewer blocks send no 0x80.
        EXPECT_EQ(ops.count(0x80), blocks > 5 ? (blocks - 2) / 4 : 0) << blocks;
        if (blocks == 6) {
            EXPECT_EQ(ops, (QList<int>{0x8E, 0x8E, 0x8E, 0x8E, 0x8E, 0x80, 0x8E}));
        }
        // The fake clock only moves when the engine asks to be woken, so 300 ms per block after
        // the first gives 2700 ms for 10 blocks.
        EXPECT_EQ(h.now.count(), 300 * (blocks - 1));
        // Byte 1 is the descriptor 0x21, whose low five bits ask FakeStation for a one-byte reply;
        // after the opcode come address 0x9000 and a length of 0x10 bytes, as FakeStation's 0x8E
        // case reads them.
        EXPECT_EQ(h.link.sent.front().bytes.left(6), QByteArray::fromHex("14218E900010"));
    }
}

// Each bad text must be refused by startMemoryWrite with nothing sent, memory access off, the area
// back at Memory, polls allowed and exactly one "Incorrect File Format" message.
TEST(Restore, TextIsCheckedWholeBeforeTheFirstCommand)
{
    const QString good = serialText(0xDC00, 5);
    // The last case passes a null text, which the loop replaces with 3198 colons; the "range past
    // the USB memory" case covers 16 blocks from 0x0F80, ending at 0x107F.
    struct Bad {
        const char *why;
        QString text;
        nce::MemArea area;
        nce::SystemKind system;
        bool usb;
        std::uint32_t from, to;
    } cases[] = {
        {"address out of order", QString(good).replace(QStringLiteral(":DC20"), QStringLiteral(":DC30")),
         nce::MemArea::System, nce::SystemKind::PowerPro, false, 0xDC00, 0xDC4F},
        {"not hex", QString(good).replace(100, 1, QLatin1Char('G')), nce::MemArea::System, nce::SystemKind::PowerPro,
         false, 0xDC00, 0xDC4F},
        {"missing last line", good.left(good.size() - 49) + QStringLiteral("\r\n"), nce::MemArea::Memory,
         nce::SystemKind::PowerPro, false, 0xDC00, 0xDC4F},
        {"PowerPro file on a PowerCab", good, nce::MemArea::System, nce::SystemKind::PowerCab, true, 0xDC00, 0xDC4F},
        {"range past the USB memory", serialText(0x0F80, 16), nce::MemArea::Memory, nce::SystemKind::PowerCab, true,
         0x0F80, 0x107F},
        {"combined file of another system", QString(), nce::MemArea::Combined, nce::SystemKind::SB5, true, 0x30, 0xEFF},
    };
    // Each case gets its own Harness, so no state carries over between them.
    for (auto &c : cases) {
        Harness h(c.usb, c.system);
        // Hands a poll-gate hold to the transfer as a caller would, so pollsMayRun being true
        // afterwards shows the refused start gave that hold back.
        h.g.pollGate.handTo(PollGate::Carrier::Transfer, h.g.pollGate.hold()); // the caller's hold
        EXPECT_FALSE(h.engine
                         .startMemoryWrite(WriteRequest{c.area, c.from, c.to,
                                                        c.text.isNull() ? QString(3198, QLatin1Char(':')) : c.text})
                         .isEmpty())
            << c.why;
        EXPECT_TRUE(h.link.sent.empty()) << c.why;
        EXPECT_FALSE(h.link.memAccess) << c.why;
        EXPECT_EQ(h.g.transfers().iNCEMemArea, nce::MemArea::Memory) << c.why;
        EXPECT_TRUE(h.g.pollGate.pollsMayRun()) << c.why;
        ASSERT_EQ(h.view.messages.size(), 1) << c.why;
        EXPECT_EQ(h.view.messages[0].title, QStringLiteral("Incorrect File Format"));
    }
}

// The list is read up to its first zero, and the third case expects cab 5, listed after 9, not to
// be written.
TEST(Restore, CombinedRestoreWritesTheCabsOfTheDetectedList)
{
    QFile f(QStringLiteral(MORVANE_TRANSFER_GOLDEN "/powercab-combo.cbk"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromLatin1(f.readAll());
    // list is the detected-cab list; written is the cab pages expected to be restored, in order.
    struct Case {
        std::array<std::uint8_t, 64> list;
        QList<int> written;
    } cases[] = {{{2, 4, 0}, {2, 4}}, {{2, 0}, {2}}, {{2, 3, 9, 5}, {2, 3}}};
    for (const auto &c : cases) {
        Harness h(true, nce::SystemKind::PowerCab);
        h.g.transfersOwned().DetCabList = c.list;
        ASSERT_TRUE(h.engine.startMemoryWrite(WriteRequest{nce::MemArea::Combined, 0x0040, 0x0EFF, text}).isEmpty());
        h.run();
        QList<int> pages;
        // FakeStation's 0xB3 sets the write pointer, so a pointer set to offset 0x20 of a page in
        // 0x0200-0x07FF marks a restored cab page, and a >> 8 is its cab number.
        for (std::uint32_t a : h.link.addressesOf(0xB3))
            if (a >= 0x200 && a < 0x800 && (a & 0xFF) == 0x20)
                pages << static_cast<int>(a >> 8);
        EXPECT_EQ(pages, c.written);
        // The last two pointer settings must be 0x0D00 and 0x0E00, so those blocks follow the cab
        // pages.
        EXPECT_EQ(h.link.addressesOf(0xB3).mid(h.link.addressesOf(0xB3).size() - 2),
                  (QList<std::uint32_t>{0x0D00, 0x0E00}));
        // The expected text keeps its trailing space.
        EXPECT_EQ(h.view.messages.last().text, QStringLiteral("PowerCab Data Restored "));
        EXPECT_TRUE(h.idle());
    }
}

// With bManComboRest set, the end of the restore goes through FakeLink::comboRestoreEnded, which
// sets bLoadNCECnst and asks for a cab rescan.
TEST(Restore, CombinedRestoreRefreshesTheConsistTables)
{
    Harness h(true, nce::SystemKind::PowerCab);
    h.g.consistsOwned().sCnstStatus = QString(128, QLatin1Char('C'));
    // A combined file whose data are all zero except the lead of consist 127.
    const auto addrs = backup::comboAddresses(nce::SystemKind::PowerCab);
    QString text;
    // Every combo line is zero except the first of 0x0D00, whose bytes are 0x34 then 0x12.
    for (std::uint32_t a : addrs)
        text += backup::line(BackupLineForm::Line16, a,
                             a == 0x0D00 ? QStringLiteral("3412") + QString(28, QLatin1Char('0'))
                                         : QString(32, QLatin1Char('0')));
    h.g.linkOwned().bManComboRest = true;
    ASSERT_TRUE(
        h.engine.startMemoryWrite(WriteRequest{nce::MemArea::Combined, 0x0040, 0x0EFF, text + QStringLiteral("\r\n")})
            .isEmpty());
    h.run();
    // The expectations put the second byte, 0x12, in CnstLead[0][127] and the first, 0x34, in
    // CnstLead[1][127].
    EXPECT_EQ(h.g.consists().CnstLead[0][127], 0x12);
    EXPECT_EQ(h.g.consists().CnstLead[1][127], 0x34);
    // Consist 127 keeps its 'C' because it has a lead, while 126, now all zero, becomes 'N'.
    EXPECT_EQ(h.g.consists().sCnstStatus.at(127), QLatin1Char('C'));
    EXPECT_EQ(h.g.consists().sCnstStatus.at(126), QLatin1Char('N'));
    EXPECT_TRUE(h.g.link().bLoadNCECnst);
    EXPECT_TRUE(h.g.link().bNCECabRescan);
    // setPollCounts was called with no cabs, and a combined restore ending this way shows no
    // message.
    EXPECT_EQ(h.link.cabs, 0);
    EXPECT_TRUE(h.view.messages.isEmpty());
}

// A garbled awaited reply on the USB path must mark the link lost, report one connection loss,
// tell the macro window the restore failed and clear bMacroRest.
TEST(Restore, UsbFailureMarksTheLinkLostAndTellsTheMacroEditor)
{
    Harness h(true, nce::SystemKind::PowerCab);
    h.garbleAt = 40;
    // 512 zero digits are the 256 bytes of 0x0E00-0x0EFF.
    QString hex(512, QLatin1Char('0'));
    ASSERT_TRUE(
        h.engine
            .startMemoryWrite(WriteRequest{nce::MemArea::Macros, 0x0E00, 0x0EFF,
                                           backup::buildLines(BackupLineForm::Line16, 0x0E00, 0x0EFF, 0x1000, hex) +
                                               QStringLiteral("\r\n"),
                                           WritePurpose::MacroWindow})
            .isEmpty());
    h.run();
    EXPECT_FALSE(h.g.link().bConnected);
    EXPECT_EQ(h.view.connectionLosses, 1);
    EXPECT_EQ(h.view.macroRestore, std::optional<bool>(false));
    EXPECT_FALSE(h.g.transfers().bMacroRest);
    EXPECT_TRUE(h.idle());
    EXPECT_EQ(h.view.messages.last().title, QStringLiteral("Data Transfer Error"));
}

// An incomplete reply to the eleventh awaited command must be retried, so all 32 bytes still land,
// with one retry reported and the memory window closed.
TEST(Restore, UsbMemoryWindowRetryWritesTheFailedByteAgain)
{
    Harness h(true, nce::SystemKind::PowerCab);
    h.garbleAt = 10;
    QString hex;
    // Bytes 0xA0 to 0xBF, so a byte written to the wrong place or left out shows in the check
    // below.
    for (int k = 0; k < 32; ++k)
        hex += QStringLiteral("%1").arg(0xA0 + k, 2, 16, QLatin1Char('0'));
    ASSERT_TRUE(
        h.engine
            .startMemoryWrite(WriteRequest{nce::MemArea::Memory, 0x0100, 0x011F,
                                           backup::buildLines(BackupLineForm::Line16, 0x0100, 0x011F, 0x1000, hex) +
                                               QStringLiteral("\r\n")})
            .isEmpty());
    h.run();
    for (int k = 0; k < 32; ++k)
        EXPECT_EQ(h.station.mem[0x100 + k], 0xA0 + k);
    EXPECT_EQ(h.view.memRetryCount, 1);
    EXPECT_TRUE(h.view.memClosed);
    EXPECT_TRUE(h.idle());
}
