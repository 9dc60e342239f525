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
        {"PowerCab 00", kPowerCab, 0, caballoc::colour::Reserved, true},
        {"PowerCab 02", kPowerCab, 2, caballoc::colour::Selectable, false},
        {"PowerCab 05", kPowerCab, 5, caballoc::colour::Selectable, false},
        {"PowerCab 06", kPowerCab, 6, caballoc::colour::Absent, false},
        {"PowerCab 08", kPowerCab, 8, caballoc::colour::Absent, false},
        {"SB5 07", kSb5, 7, caballoc::colour::Selectable, false},
        {"SB5 63", kSb5, 63, caballoc::colour::Absent, false},
        {"Twin 00", kTwin, 0, caballoc::colour::Selectable, false},
        {"Twin 01", kTwin, 1, caballoc::colour::Selectable, false},
        {"Twin 09", kTwin, 9, caballoc::colour::Absent, false},
        {"PowerPro 01", kPowerPro, 1, caballoc::colour::Reserved, true},
        {"PowerPro 63", kPowerPro, 63, caballoc::colour::Selectable, false},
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
    EXPECT_EQ(gridColours(cells, kPowerPro).back[3], caballoc::colour::Normal);
    EXPECT_EQ(gridColours(cells, kPowerPro).back[4], caballoc::colour::Normal);
    EXPECT_EQ(gridColours(cells, kTwin).back[0], caballoc::colour::Selectable);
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
        {"selectable", kPowerCab, 3, caballoc::colour::Selectable, false, false, true, "Click"},
        {"selected again", kPowerCab, 3, caballoc::colour::Selected, false, false, true, "Click"},
        {"not detected", kPowerPro, 9, caballoc::colour::Normal, false, false, false, "Click"},
        {"absent", kPowerCab, 6, caballoc::colour::Absent, false, false, false, "Not"},
        {"reserved", kPowerPro, 1, caballoc::colour::Reserved, false, false, false, "Not"},
        {"twin own cab", kTwin, 1, caballoc::colour::Selectable, false, false, true, "Click"},
        {"deallocating", kPowerPro, 3, caballoc::colour::Selectable, true, false, false, "Click"},
        {"item placed", kPowerPro, 3, caballoc::colour::Selectable, false, true, false, "Click"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(clickTaken(c.cab, c.cell, c.sys, c.dealloc, c.placed), c.taken) << c.name;
        EXPECT_TRUE(cellTip(c.cab, c.cell, c.sys).startsWith(QLatin1String(c.tip))) << c.name;
    }
    EXPECT_EQ(cellTip(2, caballoc::colour::Selectable, kPowerCab), QStringLiteral("Click to Retrieve/Refresh Allocated Items"));
    EXPECT_EQ(cellTip(6, caballoc::colour::Absent, kPowerCab), QStringLiteral("Not Available"));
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
        if (!isLong && key == QLatin1String(">000"))
            return QStringLiteral("Blank Item #9"); // a blank item carries address 0
        return std::nullopt;
    };
    const auto rows = listStack(locos, 4, true, lookup);
    EXPECT_EQ(rows[0].description, QStringLiteral("Big Boy"));
    EXPECT_EQ(rows[0].address, QStringLiteral("1234"));
    EXPECT_EQ(rows[1].description, QStringLiteral("Switcher"));
    EXPECT_EQ(rows[1].address, QStringLiteral("0003"));
    EXPECT_EQ(rows[2].description, QStringLiteral("Item not found in Loaded Item List"));
    // An empty entry shows address 0 and is found in the list as no item, not even a blank one at address 0.
    EXPECT_EQ(rows[3].address, QStringLiteral("0000"));
    EXPECT_EQ(rows[3].description, QStringLiteral("Item not found in Loaded Item List"));
    EXPECT_TRUE(rows[3].used);
    EXPECT_EQ(rows[4].description, QStringLiteral(" - - - - - - - - - - - -"));
    EXPECT_EQ(rows[5].address, QStringLiteral(" - - - -"));
    EXPECT_FALSE(rows[5].used);

    const auto closed = listStack(locos, 2, false, lookup);
    EXPECT_EQ(closed[0].description, QStringLiteral("No Item List Loaded"));
    EXPECT_EQ(closed[0].address, QStringLiteral("1234"));
    EXPECT_EQ(listStack(locos, 4, false, lookup)[3].description, QStringLiteral("No Item List Loaded"));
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

namespace {

// A page as a cab holds it: every byte its own (0x80 + its offset, so that any byte written elsewhere shows),
// the six recall entries locos 1 to 6 and a stack six deep.
QByteArray readPage(const CabPagePatch::Layout &layout)
{
    QByteArray page(256, '\0');
    for (int o = 0; o < 256; ++o)
        page[o] = char(0x80 + o);
    for (int n = 0; n < 6; ++n) {
        const QByteArray e =
            QByteArray::fromHex(entry(QStringLiteral("%1").arg(n + 1, 4, 10, QLatin1Char('0'))).toLatin1());
        page.replace(layout.entries[size_t(n)], layout.entryBytes, e.left(layout.entryBytes));
    }
    return page;
}

// The six entries of the cab record, as the page read decodes them.
std::array<QString, 6> recordEntries(const CabPagePatch::Layout &layout, const QByteArray &page)
{
    std::array<QString, 6> locos;
    for (int n = 0; n < 6; ++n)
        locos[size_t(n)] = QString::fromLatin1(page.mid(layout.entries[size_t(n)], layout.entryBytes).toHex().toUpper())
                               .leftJustified(36, u'0');
    return locos;
}

QString paramsOf(const CabPagePatch::Layout &layout, const QByteArray &page)
{
    return QString::fromLatin1(page.mid(layout.params, layout.paramBytes).toHex().toUpper());
}

} // namespace

TEST(CabAllocation, WrittenPageIsThePageReadWithTheNewStack)
{
    const QString item = allocationEntry({"Loco", true, 128, false, 0, 3, 0xC4, 0xD2, 0}, true, false);
    struct Case {
        const char *name;
        System sys;
        int cab;
        const char *moves; // U or D and the position it is pressed on, in order
        int position;
        bool deallocate;
        const char *stack; // what each position then holds: 1-6 the locos read, I the item, 0 the empty entry
    } cases[] = {
        {"PowerPro position 0", kPowerPro, 5, "", 0, false, "I23456"},
        {"PowerPro position 1", kPowerPro, 5, "", 1, false, "1I3456"},
        {"PowerPro position 2", kPowerPro, 5, "", 2, false, "12I456"},
        {"PowerPro position 3", kPowerPro, 5, "", 3, false, "123I56"},
        {"PowerPro position 4", kPowerPro, 5, "", 4, false, "1234I6"},
        {"PowerPro position 5", kPowerPro, 5, "", 5, false, "12345I"},
        {"PowerCab position 0", kPowerCab, 3, "", 0, false, "I23456"},
        {"PowerCab position 1", kPowerCab, 3, "", 1, false, "1I3456"},
        {"PowerCab position 2", kPowerCab, 3, "", 2, false, "12I456"},
        {"PowerCab position 3", kPowerCab, 3, "", 3, false, "123I56"},
        {"PowerCab position 4", kPowerCab, 3, "", 4, false, "1234I6"},
        {"PowerCab position 5", kPowerCab, 3, "", 5, false, "12345I"},
        {"PowerPro move up", kPowerPro, 5, "U2", 1, false, "2I4561"},
        {"PowerPro move down twice", kPowerPro, 5, "D5D0", 1, false, "5I1234"},
        {"PowerCab move down", kPowerCab, 3, "D1", 2, false, "61I345"},
        {"PowerCab move up from the top", kPowerCab, 3, "U0", 5, false, "23456I"},
        {"PowerPro deallocation", kPowerPro, 5, "", 2, true, "120456"},
        {"PowerCab deallocation", kPowerCab, 3, "", 0, true, "023456"},
    };
    for (const Case &c : cases) {
        const CabPagePatch::Layout &layout = CabPagePatch::layout(c.sys.usbMemory);
        const QByteArray page = readPage(layout);
        std::array<QString, 6> locos = recordEntries(layout, page);
        for (const char *m = c.moves; *m; m += 2)
            rotate(locos, 6, m[1] - '0', m[0] == 'U');
        locos[size_t(c.position)] = c.deallocate ? emptyEntry() : item;
        const CabPagePatch::Result text = stackPageText(c.cab, c.sys, page, locos, paramsOf(layout, page));
        ASSERT_TRUE(text.ok()) << c.name;

        QByteArray want = page;
        for (int n = 0; n < 6; ++n) {
            const QChar who = QLatin1Char(c.stack[n]);
            const QString e = who == u'I' ? item
                              : who == u'0'
                                  ? emptyEntry()
                                  : entry(QStringLiteral("%1").arg(who.digitValue(), 4, 10, QLatin1Char('0')));
            want.replace(layout.entries[size_t(n)], layout.entryBytes,
                         QByteArray::fromHex(e.toLatin1()).left(layout.entryBytes));
        }
        const std::uint32_t start = readRange(c.cab, c.sys).start;
        const QList<int> got = bytesOf(text.text, start);
        for (int o = 0; o < 256; ++o)
            EXPECT_EQ(got[o], std::uint8_t(want[o])) << c.name << " offset " << o;
        EXPECT_EQ(text.text.left(4), QStringLiteral("%1").arg(start, 4, 16, QLatin1Char('0')).toUpper()) << c.name;
    }
}

TEST(CabAllocation, PageTextLinesAndWriteRange)
{
    const CabPagePatch::Layout &pro = CabPagePatch::layout(false);
    const QByteArray page = readPage(pro);
    const QString text = stackPageText(5, kPowerPro, page, recordEntries(pro, page), paramsOf(pro, page)).text;
    ASSERT_EQ(text.size(), 738);
    EXPECT_TRUE(text.startsWith(QStringLiteral("8D00  80818283  84858687  88898A8B  8C8D8E8F\r\n8D10  ")));
    EXPECT_TRUE(text.endsWith(QStringLiteral("8DF0  70717273  74757677  78797A7B  7C7D7E7F\r\n\r\n")));
    EXPECT_EQ(writeRange(5, kPowerPro).start, 0x8D00u);
    EXPECT_EQ(writeRange(5, kPowerPro).end, 0x8DFFu);
    EXPECT_EQ(writeRange(5, kPowerCab).start, 0x0500u);
    EXPECT_EQ(writeRange(5, kPowerCab).end, 0x0570u);
    // The DCC Twin's own cabs share page 0.
    const CabPagePatch::Layout &usb = CabPagePatch::layout(true);
    const QByteArray twinPage = readPage(usb);
    EXPECT_EQ(stackPageText(1, kTwin, twinPage, recordEntries(usb, twinPage), QString()).text.left(4),
              QStringLiteral("0000"));
    EXPECT_EQ(writeRange(1, kTwin).start, 0x0000u);
    EXPECT_EQ(writeRange(1, kTwin).end, 0x0070u);
}

TEST(CabAllocation, APageNeverReadIsNotWritten)
{
    std::array<QString, 6> locos;
    locos.fill(emptyEntry());
    for (const QByteArray &read : {QByteArray(), readPage(CabPagePatch::layout(false)).left(255)}) {
        const CabPagePatch::Result text = stackPageText(5, kPowerPro, read, locos, QString());
        EXPECT_FALSE(text.ok());
        EXPECT_TRUE(text.text.isEmpty());
    }
}

TEST(CabAllocation, TheReplacedLocoLeavesTheStackOnlyWhenNoOtherPositionHoldsIt)
{
    std::array<QString, 6> locos = {entry(QStringLiteral("0007")), entry(QStringLiteral("C4D2")),
                                    entry(QStringLiteral("0005")), entry(QStringLiteral("0000")),
                                    entry(QStringLiteral("0007")), entry(QStringLiteral("0000"))};
    EXPECT_TRUE(leavesStack(entry(QStringLiteral("0005")), locos, 4, 2));
    // Loco 7 is also on position 4, within a stack five deep, but not within one four deep.
    EXPECT_FALSE(leavesStack(entry(QStringLiteral("0007")), locos, 5, 0));
    EXPECT_TRUE(leavesStack(entry(QStringLiteral("0007")), locos, 4, 0));
    // An empty position held nobody.
    EXPECT_FALSE(leavesStack(entry(QStringLiteral("0000")), locos, 4, 3));
}

TEST(CabAllocation, EnabledControlsByWhereTheWindowStands)
{
    struct Case {
        const char *name;
        WindowState state;
        bool grid, stack, moves, ok, cancel;
        int positions; // the first n positions are offered
    } cases[] = {
        {"waiting for the link", {Stage::Waiting, false, false, 0, true, true}, false, false, false, false, false, 0},
        {"reading", {Stage::Reading, false, true, 4, true, true}, false, false, false, false, false, 0},
        {"cab not there", {Stage::Choosing, false, false, 0, true, true}, true, true, false, false, true, 0},
        {"stack listed", {Stage::Choosing, false, true, 4, true, true}, true, true, true, true, true, 4},
        {"Twin's own cab", {Stage::Choosing, false, true, 2, false, true}, true, true, false, true, true, 2},
        {"placed", {Stage::Placed, false, true, 4, true, true}, false, true, false, true, true, 0},
        {"writing", {Stage::Writing, false, true, 4, true, true}, false, false, false, false, false, 0},
        {"written", {Stage::Written, false, true, 4, true, true}, false, true, false, false, true, 0},
        {"write failed", {Stage::Failed, false, true, 4, true, true}, false, true, false, false, true, 0},
        {"deallocating", {Stage::Choosing, true, true, 4, true, true}, false, true, false, true, true, 0},
        {"deallocating, item not held",
         {Stage::Choosing, true, true, 4, true, false},
         false,
         true,
         false,
         false,
         true,
         0},
    };
    for (const Case &c : cases) {
        const Controls got = controlsFor(c.state);
        EXPECT_EQ(got.grid, c.grid) << c.name;
        EXPECT_EQ(got.stack, c.stack) << c.name;
        EXPECT_EQ(got.moves, c.moves) << c.name;
        EXPECT_EQ(got.ok, c.ok) << c.name;
        EXPECT_EQ(got.cancel, c.cancel) << c.name;
        for (int n = 0; n < 6; ++n)
            EXPECT_EQ(got.positions[size_t(n)], n < c.positions) << c.name << " position " << n;
    }
}
