// The page text of a recall-stack write: the page as read, with the record's entries and parameter block over
// it. Checked byte by byte, and through the engine against a station whose page is full of the cab's own bytes:
// only the entries and the parameter block change.
#include "TransferFixture.h"

#include "transfer/CabPagePatch.h"

#include <gtest/gtest.h>

namespace {

// Entry n byte k reads 0xA0 + 16n + k (k < 16); parameter byte j reads 0x90 + j; the page as read holds its
// own offset in every byte.
NceCabData record()
{
    NceCabData rec;
    for (int n = 0; n < 6; ++n) {
        QString e;
        for (int k = 0; k < 18; ++k)
            e += QStringLiteral("%1").arg(0xA0 + 16 * n + (k & 15), 2, 16, QLatin1Char('0')).toUpper();
        rec.Loco[size_t(n)] = e;
    }
    for (int j = 0; j < 16; ++j)
        rec.CabParams += QStringLiteral("%1").arg(0x90 + j, 2, 16, QLatin1Char('0')).toUpper();
    rec.MemoryPage.resize(256);
    for (int i = 0; i < 256; ++i)
        rec.MemoryPage[i] = char(i);
    return rec;
}

int entry(int n, int k) { return 0xA0 + 16 * n + (k & 15); }

} // namespace

TEST(CabPagePatch, EntriesAndParametersOverThePageAsRead)
{
    struct Case {
        bool usb;
        int offset;
        int expected;
    };
    const Case cases[] = {
        // PowerPro: entries of 18 bytes at 0x20, 0x34, 0x88, 0x9C, 0xB0, 0xC4; parameters 0x50-0x5F.
        {false, 0x1F, 0x1F},
        {false, 0x20, entry(0, 0)},
        {false, 0x31, entry(0, 17)},
        {false, 0x32, 0x32},
        {false, 0x33, 0x33},
        {false, 0x34, entry(1, 0)},
        {false, 0x46, 0x46},
        {false, 0x47, 0x47},
        {false, 0x50, 0x90},
        {false, 0x5F, 0x9F},
        {false, 0x9A, 0x9A},
        {false, 0x9B, 0x9B},
        {false, 0x9C, entry(3, 0)},
        {false, 0xD5, entry(5, 17)},
        {false, 0xD6, 0xD6},
        {false, 0xD7, 0xD7},
        // USB: entries of 13 bytes at 0x20, 0x2D, 0x88, 0x98, 0xA8, 0xB8; parameters 0x3A-0x3F.
        {true, 0x2C, entry(0, 12)},
        {true, 0x2D, entry(1, 0)},
        {true, 0x39, entry(1, 12)},
        {true, 0x3A, 0x90},
        {true, 0x3F, 0x95},
        {true, 0x40, 0x40},
        {true, 0x47, 0x47},
        {true, 0x58, 0x58},
        {true, 0x5B, 0x5B},
        {true, 0x7C, 0x7C},
        {true, 0x95, 0x95},
        {true, 0x97, 0x97},
        {true, 0x98, entry(3, 0)},
        {true, 0xC4, entry(5, 12)},
        {true, 0xC5, 0xC5},
    };
    const NceCabData rec = record();
    for (const Case &c : cases)
        EXPECT_EQ(quint8(CabPagePatch::patchedPage(c.usb, rec).at(c.offset)), c.expected)
            << (c.usb ? "USB " : "PowerPro ") << std::hex << c.offset;
}

TEST(CabPagePatch, TextLinesAndAPageNeverRead)
{
    NceCabData rec = record();
    const CabPagePatch::Result r = CabPagePatch::pageText(0x8B00, false, rec);
    ASSERT_TRUE(r.ok());
    const QStringList lines = r.text.split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 18); // 16 lines, one more CR LF, then nothing
    EXPECT_EQ(lines[0], QStringLiteral("8B00  00010203  04050607  08090A0B  0C0D0E0F"));
    EXPECT_EQ(lines[3], QStringLiteral("8B30  A0A13233  B0B1B2B3  B4B5B6B7  B8B9BABB"));
    EXPECT_EQ(lines[15].left(4), QStringLiteral("8BF0"));

    rec.MemoryPage.clear();
    const CabPagePatch::Result refused = CabPagePatch::pageText(0x0300, true, rec);
    EXPECT_FALSE(refused.ok());
    EXPECT_TRUE(refused.text.isEmpty());
}

// Read a page, change the recall stack, write it back: every other byte of the station's page is as it was.
TEST(CabPagePatch, AWriteGivesBackEveryByteItDoesNotChange)
{
    for (bool usb : {false, true}) {
        Harness h(usb, usb ? nce::SystemKind::PowerCab : nce::SystemKind::PowerPro);
        const std::uint32_t page = usb ? 0x0300 : 0x8B00;
        for (std::uint32_t o = 0; o < 256; ++o)
            h.station.mem[page + o] = std::uint8_t(0x5A ^ o);
        h.station.mem[page + (usb ? 0x46 : 0x65)] = 0x02; // a hand-held cab
        h.engine.startMemoryRead(ReadRequest{nce::MemArea::Cabs, page, page + 0xFF, ReadPurpose::CabStatus, 3});
        h.run();
        NceCabData rec = h.cabs.cab(3);
        ASSERT_EQ(rec.MemoryPage.size(), 256) << usb;
        const FakeStation before = h.station;
        rec.Loco[0] = QStringLiteral("0000000C") + QString(28, QLatin1Char('0'));

        const CabPagePatch::Result text = CabPagePatch::pageText(page, usb, rec);
        ASSERT_TRUE(text.ok());
        ASSERT_TRUE(h.engine
                        .startCabMemWrite(WriteRequest{nce::MemArea::Cabs, page, page + (usb ? 112u : 0xFFu), text.text,
                                                       WritePurpose::CabStatus})
                        .isEmpty());
        h.run();
        const int entryBytes = usb ? 13 : 18;
        for (std::uint32_t o = 0; o < 256; ++o) {
            std::uint8_t want = before.mem[page + o];
            if (o >= 0x20 && o < 0x20u + entryBytes)
                want = o == 0x23 ? 0x0C : 0;
            EXPECT_EQ(h.station.mem[page + o], want) << (usb ? "USB " : "PowerPro ") << std::hex << o;
        }
    }
}
