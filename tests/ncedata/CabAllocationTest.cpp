// The cab allocation rules: which page is read, what the cab grid offers on each system, how a recall stack is
// listed and rotated, the recall entry an item becomes, and the page text its write sends.
#include "ncedata/CabAllocation.h"
#include "transfer/BackupText.h"

#include <gtest/gtest.h>

using namespace caballoc;
using nce::SystemKind;

namespace {

const System kPowerPro{false, SystemKind::PowerPro};
const System kPowerCab{true, SystemKind::PowerCab};
const System kSb5{true, SystemKind::SB5};
const System kTwin{true, SystemKind::DccTwin};

QString entry(const QString &addressDigits) { return (QStringLiteral("00") + addressDigits).leftJustified(36, u'0'); }

std::array<CabCell, 64> allDetected(const QString &type = QStringLiteral("a"))
{
    std::array<CabCell, 64> cells;
    cells.fill(CabCell{true, type});
    return cells;
}

// Page bytes of a text as the cab write reads them back.
QList<int> bytesOf(const QString &text, std::uint32_t page)
{
    const auto bytes = backup::cabPage(text, page);
    EXPECT_TRUE(bytes.has_value());
    return bytes.value_or(QList<int>(256, -1));
}

} // namespace

TEST(CabAllocation, PageReadRange)
{
    struct Case {
        System sys;
        int cab;
        std::uint32_t start, end;
    } cases[] = {
        {kPowerPro, 5, 0x8D00, 0x8DFF}, {kPowerPro, 63, 0xC700, 0xC7FF}, {kPowerCab, 5, 0x0500, 0x05FF},
        {kTwin, 0, 0x0000, 0x00FF},     {kTwin, 1, 0x0000, 0x00FF},      {kTwin, 3, 0x0300, 0x03FF},
    };
    for (const Case &c : cases) {
        const Range r = readRange(c.cab, c.sys);
        EXPECT_EQ(r.start, c.start) << c.cab;
        EXPECT_EQ(r.end, c.end) << c.cab;
    }
}

TEST(CabAllocation, FirstCabSkipsTheReservedAddressesExceptOnTheTwin)
{
    EXPECT_EQ(firstCab(0, kPowerPro), 2);
    EXPECT_EQ(firstCab(1, kPowerCab), 2);
    EXPECT_EQ(firstCab(7, kPowerPro), 7);
    EXPECT_EQ(firstCab(1, kTwin), 1);
}

TEST(CabAllocation, GridOffersWhatEachSystemHas)
{
    struct Case {
        const char *name;
        System sys;
        int cab;
        std::uint32_t back;
        bool white;
    } cases[] = {
        {"PowerCab 00", kPowerCab, 0, colour::Reserved, true},
        {"PowerCab 02", kPowerCab, 2, colour::Selectable, false},
        {"PowerCab 05", kPowerCab, 5, colour::Selectable, false},
        {"PowerCab 06", kPowerCab, 6, colour::Absent, false},
        {"PowerCab 08", kPowerCab, 8, colour::Absent, false},
        {"SB5 07", kSb5, 7, colour::Selectable, false},
        {"SB5 63", kSb5, 63, colour::Absent, false},
        {"Twin 00", kTwin, 0, colour::Selectable, false},
        {"Twin 01", kTwin, 1, colour::Selectable, false},
        {"Twin 09", kTwin, 9, colour::Absent, false},
        {"PowerPro 01", kPowerPro, 1, colour::Reserved, true},
        {"PowerPro 63", kPowerPro, 63, colour::Selectable, false},
    };
    auto cells = allDetected();
    for (const Case &c : cases) {
        const Grid g = gridColours(cells, c.sys);
        EXPECT_EQ(g.back[size_t(c.cab)], c.back) << c.name;
        EXPECT_EQ(g.whiteText[size_t(c.cab)], c.white) << c.name;
    }
    // Only detected hand-held cabs can be chosen; the Twin's own cabs whatever the detection says.
    cells[3] = CabCell{false, QStringLiteral("a")};
    cells[4] = CabCell{true, QStringLiteral("d")};
    cells[0] = cells[1] = CabCell{};
    EXPECT_EQ(gridColours(cells, kPowerPro).back[3], colour::Normal);
    EXPECT_EQ(gridColours(cells, kPowerPro).back[4], colour::Normal);
    EXPECT_EQ(gridColours(cells, kTwin).back[0], colour::Selectable);
}

TEST(CabAllocation, GridClicksAndTips)
{
    struct Case {
        const char *name;
        System sys;
        int cab;
        std::uint32_t cell;
        bool dealloc, placed, taken;
        const char *tip;
    } cases[] = {
        {"selectable", kPowerCab, 3, colour::Selectable, false, false, true, "Click"},
        {"selected again", kPowerCab, 3, colour::Selected, false, false, true, "Click"},
        {"not detected", kPowerPro, 9, colour::Normal, false, false, false, "Click"},
        {"absent", kPowerCab, 6, colour::Absent, false, false, false, "Not"},
        {"reserved", kPowerPro, 1, colour::Reserved, false, false, false, "Not"},
        {"twin own cab", kTwin, 1, colour::Selectable, false, false, true, "Click"},
        {"deallocating", kPowerPro, 3, colour::Selectable, true, false, false, "Click"},
        {"item placed", kPowerPro, 3, colour::Selectable, false, true, false, "Click"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(clickTaken(c.cab, c.cell, c.sys, c.dealloc, c.placed), c.taken) << c.name;
        EXPECT_TRUE(cellTip(c.cab, c.cell, c.sys).startsWith(QLatin1String(c.tip))) << c.name;
    }
    EXPECT_EQ(cellTip(2, colour::Selectable, kPowerCab), QStringLiteral("Click to Retrieve/Refresh Allocated Items"));
    EXPECT_EQ(cellTip(6, colour::Absent, kPowerCab), QStringLiteral("Not Available"));
}

TEST(CabAllocation, StackListing)
{
    const std::array<QString, 6> locos = {entry(QStringLiteral("C4D2")), entry(QStringLiteral("0003")),
                                          entry(QStringLiteral("0007")), entry(QStringLiteral("0000")),
                                          entry(QStringLiteral("0000")), entry(QStringLiteral("0000"))};
    const RowLookup lookup = [](const QString &key, bool isLong) -> std::optional<QString> {
        if (isLong && key == QLatin1String(">1234"))
            return QStringLiteral("Big Boy");
        if (!isLong && key == QLatin1String(">003"))
            return QStringLiteral("Switcher");
        return std::nullopt;
    };
    const auto rows = listStack(locos, 4, true, lookup);
    EXPECT_EQ(rows[0].description, QStringLiteral("Big Boy"));
    EXPECT_EQ(rows[0].address, QStringLiteral("1234"));
    EXPECT_EQ(rows[1].description, QStringLiteral("Switcher"));
    EXPECT_EQ(rows[1].address, QStringLiteral("0003"));
    EXPECT_EQ(rows[2].description, QStringLiteral("Item not found in Loaded Item List"));
    // An empty entry is decoded like any other: short address 0.
    EXPECT_EQ(rows[3].address, QStringLiteral("0000"));
    EXPECT_TRUE(rows[3].used);
    EXPECT_EQ(rows[4].description, QStringLiteral(" - - - - - - - - - - - -"));
    EXPECT_EQ(rows[5].address, QStringLiteral(" - - - -"));
    EXPECT_FALSE(rows[5].used);

    const auto closed = listStack(locos, 2, false, lookup);
    EXPECT_EQ(closed[0].description, QStringLiteral("No Item List Loaded"));
    EXPECT_EQ(closed[0].address, QStringLiteral("1234"));
    EXPECT_EQ(closed[2].address, QStringLiteral(" - - - -"));
}

TEST(CabAllocation, RotatingTheStack)
{
    const std::array<QString, 6> start = {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"),
                                          QStringLiteral("D"), QStringLiteral("E"), QStringLiteral("F")};
    struct Case {
        int depth, position;
        bool up;
        const char *order;
        int moved;
    } cases[] = {
        {2, 0, true, "BACDEF", 1},  // depth 2: Move Up on position 0 swaps the two
        {4, 3, false, "DABCEF", 0}, // Move Down on the last used position wraps it to the top
        {4, 2, true, "BCDAEF", 1},  {4, 0, false, "DABCEF", 1}, {6, 5, true, "BCDEFA", 4},
        {9, 0, true, "BCDEFA", 5}, // a depth read beyond six rotates the six positions there are
        {4, 5, true, "ABCDEF", 5}, // a position beyond the depth moves nothing
    };
    for (const Case &c : cases) {
        std::array<QString, 6> locos = start;
        EXPECT_EQ(rotate(locos, c.depth, c.position, c.up), c.moved) << c.order;
        QString order;
        for (const QString &s : locos)
            order += s;
        EXPECT_EQ(order, QLatin1String(c.order));
    }
}

TEST(CabAllocation, ActiveAddressOfARow)
{
    EXPECT_EQ(activeAddressText(QStringLiteral(">003"), QStringLiteral(" 1234")), QStringLiteral("0003"));
    EXPECT_EQ(activeAddressText(QStringLiteral(" 003"), QStringLiteral(">1234")), QStringLiteral("1234"));
    EXPECT_FALSE(usesLongAddress(QStringLiteral(">003")));
    EXPECT_TRUE(usesLongAddress(QStringLiteral(" 003")));
}

TEST(CabAllocation, RecallEntryOfAnItem)
{
    struct Case {
        const char *name;
        EntryItem item;
        bool longAddress, twinOwnCab;
        const char *digits; // the first 14 digits; the rest are zeros
    } cases[] = {
        {"short 3, 28 steps, reverse", {"Loco", false, 28, false, 0, 3, 0, 0, 0}, false, false, "00000308000000"},
        {"128 steps forward F0 F2", {"Loco", true, 128, true, 0x02, 3, 0, 0, 0}, false, false, "0000030E120000"},
        {"long 1234", {"Loco", true, 28, false, 0x00, 3, 0xC4, 0xD2, 0}, true, false, "00C4D20C000000"},
        {"F5-F8 in byte 5", {"Loco", true, 28, false, 0xA5, 3, 0, 0, 0}, false, false, "0000030C050A00"},
        {"consist runs on CV19", {"Consist", true, 28, false, 0, 3, 0, 0, 0x95}, false, false, "0000150C000000"},
        {"multiple carries its consist",
         {"Multiple", true, 28, false, 0, 3, 0, 0, 0x95},
         false,
         false,
         "0000030C000015"},
        {"DCC Twin own cab", {"Loco", true, 128, false, 0, 3, 0, 0, 0}, false, true, "00000306000000"},
        {"long address without marker bits",
         {"Loco", true, 28, false, 0, 3, 0x04, 0xD2, 0},
         true,
         false,
         "00C4D20C000000"},
    };
    for (const Case &c : cases) {
        const QString e = allocationEntry(c.item, c.longAddress, c.twinOwnCab);
        EXPECT_EQ(e.size(), 36) << c.name;
        EXPECT_EQ(e.left(14), QLatin1String(c.digits)) << c.name;
        EXPECT_EQ(e.mid(14), QString(22, u'0')) << c.name;
    }
    EXPECT_EQ(emptyEntry(), QStringLiteral("0000000C") + QString(28, u'0'));
}

TEST(CabAllocation, BlankPageTextLayout)
{
    const QString text = blankPageText();
    ASSERT_EQ(text.size(), kPageTextLength);
    EXPECT_TRUE(text.startsWith(QStringLiteral("0x00  00000000  00000000  00000000  00000000\r\n0x10  ")));
    EXPECT_TRUE(text.endsWith(QStringLiteral("0xF0  00000000  00000000  00000000  00000000\r\n\r\n")));
    EXPECT_EQ(pageTextIndex(0), 6);
    EXPECT_EQ(pageTextIndex(0x25), 46 * 2 + 6 + 10 + 2);
}

TEST(CabAllocation, PageTextOfAPowerProCab)
{
    std::array<QString, 6> locos;
    for (int n = 0; n < 6; ++n)
        locos[size_t(n)] = QStringLiteral("%1").arg(n + 1, 2, 10, QLatin1Char('0')).repeated(18);
    const QString params = QStringLiteral("A0A1A2A3A4A5A6A7A8A9AAABACADAEAF");
    const QString text = cabPageText(5, kPowerPro, locos, params);
    ASSERT_EQ(text.size(), kPageTextLength);
    for (int k = 0; k < 16; ++k)
        EXPECT_EQ(text.mid(46 * k, 4), QStringLiteral("8D") + QString::number(k, 16).toUpper() + u'0');
    const Range r = writeRange(text, kPowerPro);
    EXPECT_EQ(r.start, 0x8D00u);
    EXPECT_EQ(r.end, 0x8DFFu);
    const QList<int> b = bytesOf(text, 0x8D00);
    const int entries[6] = {0x20, 0x34, 0x88, 0x9C, 0xB0, 0xC4};
    for (int n = 0; n < 6; ++n) {
        EXPECT_EQ(b[entries[n]], n + 1) << n;
        EXPECT_EQ(b[entries[n] + 17], n + 1) << n;
    }
    EXPECT_EQ(b[0x50], 0xA0);
    EXPECT_EQ(b[0x5F], 0xAF);
    // Whatever was not patched goes out as zero.
    for (int o : {0x00, 0x1F, 0x46, 0x60, 0x87, 0xD6, 0xFF})
        EXPECT_EQ(b[o], 0) << o;
}

TEST(CabAllocation, PageTextOfAUsbCab)
{
    std::array<QString, 6> locos;
    for (int n = 0; n < 6; ++n)
        locos[size_t(n)] = QStringLiteral("%1").arg(n + 1, 2, 10, QLatin1Char('0')).repeated(18);
    const QString text = cabPageText(5, kPowerCab, locos, QStringLiteral("B0B1B2B3B4B5B6B7"));
    for (int k = 0; k < 16; ++k)
        EXPECT_EQ(text.mid(46 * k, 4), QStringLiteral("05") + QString::number(k, 16).toUpper() + u'0');
    const Range r = writeRange(text, kPowerCab);
    EXPECT_EQ(r.start, 0x0500u);
    EXPECT_EQ(r.end, 0x0570u);
    const QList<int> b = bytesOf(text, 0x0500);
    const int entries[6] = {0x20, 0x2D, 0x88, 0x98, 0xA8, 0xB8};
    for (int n = 0; n < 6; ++n) {
        EXPECT_EQ(b[entries[n] + 12], n + 1) << n;
        // Thirteen bytes an entry on these systems: the byte after is not the entry's.
        if (n >= 2) {
            EXPECT_EQ(b[entries[n] + 13], 0) << n;
        }
    }
    // Six bytes of parameters.
    EXPECT_EQ(b[0x3A], 0xB0);
    EXPECT_EQ(b[0x3F], 0xB5);
    EXPECT_EQ(b[0x40], 0);

    // The DCC Twin's own cabs write page 0.
    const QString twin = cabPageText(1, kTwin, locos, QString());
    EXPECT_EQ(twin.left(4), QStringLiteral("0000"));
    EXPECT_EQ(writeRange(twin, kTwin).end, 0x0070u);
}
