// Cab memory: page writes on both kinds, the DCC Twin's shared block, and page reads with the recall-stack
// check.
#include "TransferFixture.h"

#include "transfer/BackupText.h"

#include <gtest/gtest.h>

namespace {

// A whole page in the plain line form the allocation windows build.
QString plainPage(std::uint32_t page, const std::vector<std::uint8_t> &bytes)
{
    // Builds 16 Plain lines of 16 bytes each, in upper-case two-digit hex.
    QString text;
    for (int l = 0; l < 16; ++l) {
        QString hex;
        for (int k = 0; k < 16; ++k)
            hex += QStringLiteral("%1")
                       .arg(bytes[static_cast<std::size_t>(16 * l + k)], 2, 16, QLatin1Char('0'))
                       .toUpper();
        text += backup::line(BackupLineForm::Plain, page + 16 * static_cast<std::uint32_t>(l), hex);
    }
    return text;
}

std::vector<std::uint8_t> pageBytes(std::uint8_t seed)
{
    std::vector<std::uint8_t> b(256);
    for (int k = 0; k < 256; ++k)
        b[static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(k ^ seed);
    return b;
}

} // namespace

TEST(CabWrite, PowerProAllocationWritesSeventeenBlocksThenResets)
{
    Harness h;
    ASSERT_TRUE(h.engine
                    .startCabMemWrite(WriteRequest{nce::MemArea::Cabs, 0x8A00, 0x8AFF,
                                                   plainPage(0x8A00, pageBytes(0x5A)), WritePurpose::CabAllocation})
                    .isEmpty());
    h.run();
    // The 17 eight-byte writes cover offsets 0x20 to 0x47, 0x50 to 0x5F and 0x88 to 0xD7 of the
    // page, and nothing else.
    EXPECT_EQ(h.link.addressesOf(0x9A),
              (QList<std::uint32_t>{0x8A20, 0x8A28, 0x8A30, 0x8A38, 0x8A40, 0x8A50, 0x8A58, 0x8A88, 0x8A90, 0x8A98,
                                    0x8AA0, 0x8AA8, 0x8AB0, 0x8AB8, 0x8AC0, 0x8AC8, 0x8AD0}));
    EXPECT_EQ(h.link.sent.back().bytes, QByteArray::fromHex("0100AB"));
    EXPECT_EQ(h.station.resets, 1);
    EXPECT_EQ(h.view.messages.last().text, QStringLiteral("Cab Allocation Updated "));
    EXPECT_EQ(h.view.messages.last().title, QStringLiteral("NCE Cab Allocate"));
    EXPECT_FALSE(h.view.operateEnabled);
    // The total waiting time is pinned at 16 × 100 on the harness clock.
    EXPECT_EQ(h.now.count(), 16 * 100);
    for (std::uint32_t o : {0x20u, 0x47u, 0x50u, 0x5Fu, 0x88u, 0xD7u})
        EXPECT_EQ(h.station.mem[0x8A00 + o], o ^ 0x5A);
    for (std::uint32_t o : {0x1Fu, 0x48u, 0x60u, 0x87u, 0xD8u})
        EXPECT_EQ(h.station.mem[0x8A00 + o], 0);
    EXPECT_TRUE(h.idle());
}

TEST(CabWrite, UsbAllocationPageIsOneHundredAndTenCommands)
{
    Harness h(true, nce::SystemKind::PowerCab);
    h.g.linkOwned().bCabDeAlloc = true;
    ASSERT_TRUE(h.engine
                    .startCabMemWrite(WriteRequest{nce::MemArea::Cabs, 0x0300, 0x0300 + 112,
                                                   plainPage(0x0300, pageBytes(0x33)), WritePurpose::CabAllocation})
                    .isEmpty());
    h.run();
    // The 110 commands are 2 address commands plus 108 single-byte writes: 32 for 0x20 to 0x3F and
    // 76 for 0x7C to 0xC7.
    EXPECT_EQ(h.link.sent.size(), 110u);
    EXPECT_EQ(h.link.addressesOf(0xB3), (QList<std::uint32_t>{0x0320, 0x037C}));
    EXPECT_EQ(h.link.count(0xB4), 108);
    // Every byte goes where it lies in the page text: 0x20-0x3F and 0x7C-0xC7, nothing else.
    for (std::uint32_t o = 0; o < 256; ++o) {
        const bool written = (o >= 0x20 && o <= 0x3F) || (o >= 0x7C && o <= 0xC7);
        EXPECT_EQ(h.station.mem[0x0300 + o], written ? (o ^ 0x33) : 0) << std::hex << o;
    }
    // With the deallocate flag set, the closing message carries the deallocate title, and the
    // operate control is left enabled.
    EXPECT_EQ(h.view.messages.last().title, QStringLiteral("NCE Cab Deallocate"));
    EXPECT_TRUE(h.view.operateEnabled);
}

TEST(CabWrite, DccTwinBlockIsReadFreshSoOnlyTheCabsEntryChanges)
{
    Harness h(true, nce::SystemKind::DccTwin);
    h.station.fill(0x007C, 0x00DF, 5);
    // A copy taken before the write, so every byte of the shared block can be compared with its
    // old value.
    const FakeStation before = h.station;
    std::vector<std::uint8_t> page(256, 0);
    for (int k = 0; k < 8; ++k)
        page[static_cast<std::size_t>(0x20 + k)] = static_cast<std::uint8_t>(0xE0 + k);
    ASSERT_TRUE(h.engine
                    .startCabMemWrite(WriteRequest{nce::MemArea::Cabs, 0x0000, 0x0070, plainPage(0x0000, page),
                                                   WritePurpose::CabAllocation, 1})
                    .isEmpty());
    h.run();
    // Only cab B's entry at 0xD0 to 0xD7 takes the page bytes from offsets 0x20 to 0x27, and 0xCF
    // becomes 0x80. All other bytes keep the values read from the station.
    for (std::uint32_t a = 0x7C; a <= 0xDF; ++a) {
        std::uint8_t want = before.mem[a];
        if (a >= 0xD0 && a <= 0xD7)
            want = static_cast<std::uint8_t>(0xE0 + (a - 0xD0));
        if (a == 0xCF)
            want = 0x80;
        EXPECT_EQ(h.station.mem[a], want) << std::hex << a;
    }
    EXPECT_EQ(h.link.count(0xB4), 92);
    EXPECT_TRUE(h.idle());
}

TEST(CabWrite, MissingPageIsRefusedBeforeAnythingIsWritten)
{
    Harness h;
    // The text holds no page 0x8B00.
    EXPECT_FALSE(
        h.engine.startCabMemWrite(WriteRequest{nce::MemArea::Cabs, 0x8A00, 0x8BFF, plainPage(0x8A00, pageBytes(1))})
            .isEmpty());
    EXPECT_TRUE(h.link.sent.empty());
    EXPECT_EQ(h.g.transfers().iNCEMemArea, nce::MemArea::Memory);
}

TEST(CabWrite, SerialFailureKeepsTheLinkAndUsbFailureMarksItLost)
{
    for (bool usb : {false, true}) {
        Harness h(usb, usb ? nce::SystemKind::PowerCab : nce::SystemKind::PowerPro);
        h.garbleAt = 3;
        const std::uint32_t page = usb ? 0x0300 : 0x8A00;
        ASSERT_TRUE(h.engine
                        .startCabMemWrite(WriteRequest{nce::MemArea::Cabs, page, page + 0xFF,
                                                       plainPage(page, pageBytes(2)), WritePurpose::CabAllocation})
                        .isEmpty());
        h.run();
        // The serial message has one extra blank before its CRLF. The serial link stays connected,
        // while a USB failure clears the connected flag.
        EXPECT_EQ(h.g.link().bConnected, !usb);
        EXPECT_EQ(h.view.messages.last().text, QStringLiteral("Error ! - Data Transfer Cancelled") +
                                                   (usb ? QString() : QStringLiteral(" ")) +
                                                   QStringLiteral("\r\n   Please Start Transfer Again"));
        EXPECT_EQ(h.view.cabWriteFailures, 1);
        EXPECT_TRUE(h.idle());
        EXPECT_FALSE(h.engine.busy());
    }
}

namespace {

void refresh(Harness &h, int cab, ReadPurpose purpose = ReadPurpose::CabStatus)
{
    // PowerPro cab pages start at 0x8800 + 256 × cab; over USB a cab's page starts at 256 × cab.
    std::uint32_t page = h.g.link().bUSBMemAccess ? 256u * cab : 0x8800u + 256u * cab;
    if (h.g.link().bUSBMemAccess && h.g.link().iSystemType == nce::SystemKind::DccTwin && cab <= 1)
        page = 0; // the DCC Twin's own cabs share page 0
    h.engine.startMemoryRead(ReadRequest{nce::MemArea::Cabs, page, page + 0xFF, purpose, cab});
    h.run();
}

} // namespace

TEST(CabRefresh, PowerProPageMarksTheRecallStack)
{
    Harness h;
    // Cab 5's page is 0x8800 + 0x500 = 0x8D00. Status and recall depth sit at offsets 0x65 and
    // 0x5D.
    const std::uint32_t p = 0x8800 + 256 * 5;
    h.station.mem[p + 0x65] = 0x06; // present, active, ProCab
    h.station.mem[p + 0x5D] = 3;    // recall depth 3
    h.station.mem[p + 0x20] = 40;   // entry 0: speed 40, long 1234, 128 steps forward
    h.station.mem[p + 0x21] = 0xC4;
    h.station.mem[p + 0x22] = 0xD2;
    h.station.mem[p + 0x23] = 0x06;
    h.station.mem[p + 0x24] = 0x11;
    h.station.mem[p + 0x35] = 0x00; // entry 1: short 3
    h.station.mem[p + 0x36] = 0x03;
    h.station.mem[p + 0x9D] = 0x00; // entry 3 lies beyond the depth
    h.station.mem[p + 0x9E] = 0x07;
    h.items.add(1, QString(), QStringLiteral(">1234"), 40, QStringLiteral("NC 08"));
    h.items.add(2, QStringLiteral(">003"), QString(), 0, QString());
    h.items.add(3, QStringLiteral(">007"), QString(), 0, QString());
    refresh(h, 5);
    const NceCabData rec = h.cabs.cab(5);
    EXPECT_EQ(rec.CabType, QStringLiteral("a"));
    EXPECT_TRUE(rec.Detected && rec.Active && rec.Allocated && rec.DataLoaded);
    EXPECT_EQ(rec.RecallDepth, 3);
    // The controller numbers seen here, 37 for cab 5 and 33 for cab 1 below, fit 32 plus the cab
    // number.
    EXPECT_EQ(h.items.rows[1].controller, 37);
    EXPECT_EQ(h.items.rows[1].controllerText, QStringLiteral("NC 05"));
    EXPECT_EQ(h.items.rows[1].state.speed, 40);
    EXPECT_TRUE(h.items.rows[1].state.steps128 && h.items.rows[1].state.forward && h.items.rows[1].state.headlight);
    EXPECT_EQ(h.items.rows[1].state.functionsLow, 0x01);
    EXPECT_EQ(h.items.rows[2].controllerText, QStringLiteral("nc 05"));
    // The item at entry 3 lies past the recall depth of 3, so it is not assigned to the cab.
    EXPECT_EQ(h.items.rows[3].controller, 0);
    EXPECT_EQ(h.view.statusRefreshed, QList<int>{5});
    EXPECT_TRUE(h.idle());
}

TEST(CabRefresh, ItemOnAnOperatingPanelStopsWithTheConflict)
{
    Harness h;
    const std::uint32_t p = 0x8800 + 256 * 12;
    h.station.mem[p + 0x65] = 0x02;
    h.station.mem[p + 0x22] = 0x03;
    h.items.add(4, QStringLiteral(">003"), QString(), 18, QStringLiteral("OP 02"));
    // Item 4 is held by operating panel OP 02, so the allocation read stops with a conflict. It
    // asks for a rescan and leaves the controller at 18.
    refresh(h, 12, ReadPurpose::CabAllocation);
    ASSERT_EQ(h.view.messages.size(), 1);
    EXPECT_EQ(h.view.messages[0].title, QStringLiteral("Allocation Conflict"));
    EXPECT_TRUE(h.view.messages[0].text.startsWith(
        QStringLiteral("Conflict ! - Item #4 is currently  \r\nallocated to Controller OP 02")));
    EXPECT_TRUE(h.view.messages[0].text.contains(QStringLiteral("same time to NCE Handheld Cab 12\r\n")));
    EXPECT_TRUE(h.g.link().bNCECabRescan);
    EXPECT_FALSE(h.engine.cabRefreshRunning());
    EXPECT_EQ(h.items.rows[4].controller, 18);
    EXPECT_TRUE(h.idle());
}

// The allocation window's read: the cab's record keeps the page as the station holds it and the window is told,
// and the hold its start was handed goes back however the read ends (the window keeps one of its own while it
// is open).
TEST(CabRefresh, AllocationReadKeepsThePageAndGivesItsHoldBack)
{
    struct Case {
        const char *name;
        bool usb;
        bool conflict;
        bool fails;
    } cases[] = {
        {"PowerPro", false, false, false},         {"PowerCab", true, false, false},
        {"PowerPro conflict", false, true, false}, {"PowerPro failed", false, false, true},
        {"PowerCab failed", true, false, true},
    };
    for (const Case &c : cases) {
        Harness h(c.usb, c.usb ? nce::SystemKind::PowerCab : nce::SystemKind::PowerPro);
        const std::uint32_t p = c.usb ? 0x0300 : 0x8B00;
        for (std::uint32_t o = 0; o < 256; ++o)
            h.station.mem[p + o] = static_cast<std::uint8_t>(o ^ 0xA5);
        // The status and depth offsets differ by kind: 0x46 and 0x3C over USB, 0x65 and 0x5D on
        // the PowerPro. Bytes 0x20 to 0x22 give short address 3, which matches item 4.
        h.station.mem[p + (c.usb ? 0x46 : 0x65)] = 0x02;
        h.station.mem[p + (c.usb ? 0x3C : 0x5D)] = c.usb ? 0x10 : 0x02;
        h.station.mem[p + 0x20] = 0;
        h.station.mem[p + 0x21] = 0;
        h.station.mem[p + 0x22] = 3;
        h.items.add(4, QStringLiteral(">003"), QString(), c.conflict ? 18 : 0, QString());
        if (c.fails)
            h.garbleAt = 2;
        // The hold is handed to the transfer before the start, and every case must leave polls
        // free to run again.
        h.g.pollGate.handTo(PollGate::Carrier::Transfer, h.g.pollGate.hold());
        h.engine.startMemoryRead(ReadRequest{nce::MemArea::Cabs, p, p + 0xFF, ReadPurpose::CabAllocation, 3});
        h.run();
        EXPECT_TRUE(h.g.pollGate.pollsMayRun()) << c.name;
        EXPECT_TRUE(h.idle()) << c.name;
        EXPECT_FALSE(h.engine.cabRefreshRunning()) << c.name;
        if (c.conflict || c.fails) {
            EXPECT_TRUE(h.view.allocRefreshed.isEmpty()) << c.name;
            continue;
        }
        ASSERT_EQ(h.view.allocRefreshed, QList<int>{3}) << c.name;
        QByteArray want;
        for (std::uint32_t o = 0; o < 256; ++o)
            want += static_cast<char>(h.station.mem[p + o]);
        // The cab record keeps the page exactly as the station holds it, including the XOR filler.
        EXPECT_EQ(h.cabs.cab(3).MemoryPage, want) << c.name;
    }
}

TEST(CabRefresh, AiuInputStateOnBothKinds)
{
    Harness pro;
    pro.station.mem[0x8800 + 256 * 9 + 0x65] = 0x83;
    // Status 0x83 gives cab type "d". The PowerPro fetches the input state with one 0x9B command
    // and shows it as hex in characters 20 to 23 of Loco[1].
    pro.station.aiu[9] = 0xBEEF;
    refresh(pro, 9);
    EXPECT_EQ(pro.link.count(0x9B), 1);
    EXPECT_EQ(pro.cabs.cab(9).CabType, QStringLiteral("d"));
    EXPECT_EQ(pro.cabs.cab(9).Loco[1].mid(20, 4), QStringLiteral("BEEF"));

    Harness cab(true, nce::SystemKind::PowerCab);
    cab.station.mem[256 * 4 + 0x46] = 0x83;
    // Over USB, cab 4's input state is read from 0x0B08, low byte first, so EF BE reads as 0xBEEF.
    cab.station.mem[0x0B08] = 0xEF; // low byte first
    cab.station.mem[0x0B09] = 0xBE;
    refresh(cab, 4);
    EXPECT_EQ(cab.cabs.cab(4).Loco[1].mid(20, 4), QStringLiteral("BEEF"));
    EXPECT_EQ(cab.link.addressesOf(0xB3).last(), 0x0B08u);
    EXPECT_TRUE(cab.idle());
}

TEST(CabRefresh, DccTwinCabsDecodeFromTheSharedBlock)
{
    Harness h(true, nce::SystemKind::DccTwin);
    // Cab B's entry at 0x00D0: speed 9, short 3, byte 15 forward.
    h.station.mem[0xD0] = 9;
    h.station.mem[0xD2] = 3;
    h.station.mem[0xD3] = 0x00;
    // Byte 15 of the entry, at 0xDF, is set to 0x80; this entry decodes as forward and 128 steps.
    h.station.mem[0xDF] = 0x80;
    h.items.add(7, QStringLiteral(">003"), QString(), 0, QString());
    refresh(h, 1);
    EXPECT_EQ(h.items.rows[7].controller, 33);
    EXPECT_EQ(h.items.rows[7].controllerText, QStringLiteral("NC 01"));
    EXPECT_TRUE(h.items.rows[7].state.forward);
    EXPECT_TRUE(h.items.rows[7].state.steps128);
    const NceCabData b = h.cabs.cab(1);
    EXPECT_EQ(b.CabType, QStringLiteral("t"));
    EXPECT_EQ(b.Loco[0].mid(6, 2), QStringLiteral("06"));
    // Cab 1 is appended as the third detected cab, after the two already listed.
    EXPECT_EQ(h.g.transfers().DetCabList[2], 1); // appended behind the two cabs already listed
    EXPECT_TRUE(h.idle());
}
