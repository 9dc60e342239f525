// The cab status window's rules: what a recall entry, an AIU input and an address look like, which addresses
// can be picked, the parameter boxes' checks, the bytes a transfer queues and the range a deallocation writes.
#include "ncedata/CabStatusRules.h"

#include "nce/CommandString.h"

#include <gtest/gtest.h>

using namespace cabstatus;

namespace {

const CabSystem kCabStatusRulesPowerPro{false, 8};
const CabSystem kCabStatusRulesPowerCab{true, 1};
const CabSystem kCabStatusRulesSb5{true, 2};
const CabSystem kCabStatusRulesTwin{true, 3};

// Recall entries are given here by their first 12 characters, and the remaining 24 are filled with
// '0', making 36 characters in all.
QString cabStatusRulesEntry(const char *first12) { return QLatin1String(first12) + QString(24, QLatin1Char('0')); }

// Command bytes become upper-case hex pairs separated by blanks, so a queued command compares as
// text such as "04 01 97 8D 57 03".
QString hex(const QByteArray &b) { return QString::fromLatin1(b.toHex(' ').toUpper()); }

} // namespace

TEST(CabStatusRules, RecallEntryAsItsRowShowsIt)
{
    struct Case {
        const char *entry;
        const char *speed, *address, *key;
        bool longAddress;
        const char *functions;
    };
    // The first byte gives the speed text: 2D reads as "F 045" and FF as "R 255". The address
    // shows as four digits and longAddress flags C12C (0300) and C4D2 (1234). The key is '>' plus
    // three digits for a short address and four for a long one. In the nine-character function
    // text, '_' marks a function that is off.
    const Case cases[] = {
        {"2DC12C041F0F", "F 045", "0300", ">0300", true, "L12345678"},
        {"000003000000", "R 000", "0003", ">003", false, "_________"},
        {"FF0003FB1902", "R 255", "0003", ">003", false, "L1__4_6__"},
        {"05C4D2060000", "F 005", "1234", ">1234", true, "_________"},
        {"0000000C0000", "F 000", "0000", "", false, "_________"}, // an empty entry holds no loco
    };
    for (const Case &c : cases) {
        const RecallRow r = recallRow(cabStatusRulesEntry(c.entry));
        EXPECT_EQ(r.speed, QLatin1String(c.speed)) << c.entry;
        EXPECT_EQ(r.address, QLatin1String(c.address)) << c.entry;
        EXPECT_EQ(r.key, QLatin1String(c.key)) << c.entry;
        EXPECT_EQ(r.longAddress, c.longAddress) << c.entry;
        EXPECT_EQ(r.functions, QLatin1String(c.functions)) << c.entry;
    }
}

TEST(CabStatusRules, TypeTextByKindAddressAndSystem)
{
    struct Case {
        const char *type;
        int address;
        CabSystem sys;
        const char *text;
    };
    // Type "a" depends on both address and system. On the PowerCab system, address 2 reads
    // "PowerCab" and address 3 reads "ProCab", while on a PowerPro address 2 is a ProCab. On the
    // twin system, type "t" at addresses 0 and 1 names sides A and B.
    const Case cases[] = {
        {"a", 2, kCabStatusRulesPowerCab, "PowerCab"},  {"a", 3, kCabStatusRulesPowerCab, "ProCab"},        {"a", 2, kCabStatusRulesPowerPro, "ProCab"},
        {"b", 4, kCabStatusRulesPowerPro, "Cab 04/06"}, {"c", 9, kCabStatusRulesPowerCab, "USB Interface"}, {"d", 5, kCabStatusRulesPowerPro, "Aux I/P Unit"},
        {"t", 0, kCabStatusRulesTwin, "DCC Twin A"},    {"t", 1, kCabStatusRulesTwin, "DCC Twin B"},        {"u", 7, kCabStatusRulesPowerPro, "Undefined"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(typeText(QLatin1String(c.type), c.address, c.sys), QLatin1String(c.text)) << c.type << c.address;
}

TEST(CabStatusRules, AddressesAUserMayPick)
{
    struct Case {
        int address;
        CabSystem sys;
        bool selectable;
        int usable;
    };
    // A refused address maps to usable address 2, and an accepted one maps to itself. Address 0 is
    // refused except on the twin system. The PowerCab system accepts 10 but not 11,
    // kCabStatusRulesSb5 refuses 12, and a PowerPro accepts 1 and 63.
    const Case cases[] = {
        {0, kCabStatusRulesPowerPro, false, 2},  {1, kCabStatusRulesPowerPro, true, 1}, {63, kCabStatusRulesPowerPro, true, 63}, {10, kCabStatusRulesPowerCab, true, 10},
        {11, kCabStatusRulesPowerCab, false, 2}, {12, kCabStatusRulesSb5, false, 2},    {0, kCabStatusRulesPowerCab, false, 2},  {0, kCabStatusRulesTwin, true, 0},
        {1, kCabStatusRulesTwin, true, 1},       {11, kCabStatusRulesTwin, false, 2},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(selectable(c.address, c.sys), c.selectable) << c.address << " " << c.sys.systemType;
        EXPECT_EQ(usableAddress(c.address, c.sys), c.usable) << c.address << " " << c.sys.systemType;
    }
}

TEST(CabStatusRules, GridColoursAndTheSelectedForms)
{
    // The records build on one another: none is default, missing is scanned but not detected, cab
    // is also detected with type "a", and usb and aiu change only the type, to "c" and "d".
    NceCabData none;
    NceCabData missing;
    missing.Scanned = true;
    NceCabData cab = missing;
    cab.Detected = true;
    cab.CabType = QStringLiteral("a");
    NceCabData usb = cab;
    usb.CabType = QStringLiteral("c");
    NceCabData aiu = cab;
    aiu.CabType = QStringLiteral("d");

    // Addresses 0 and 1 are coloured by position rather than by record. On a PowerPro, address 0
    // is near black with the flag set even for a detected cab, and address 1 is light red. On the
    // twin system both are light green with an empty record.
    EXPECT_EQ(openingCell(0, cab, kCabStatusRulesPowerPro), (CellLook{cabstatus::colour::NearBlack, true}));
    EXPECT_EQ(openingCell(1, cab, kCabStatusRulesPowerPro), (CellLook{cabstatus::colour::LightRed, false}));
    EXPECT_EQ(openingCell(0, none, kCabStatusRulesTwin), (CellLook{cabstatus::colour::LightGreen, false}));
    EXPECT_EQ(openingCell(1, none, kCabStatusRulesTwin), (CellLook{cabstatus::colour::LightGreen, false}));
    // At address 5 the colour follows the record: white when never scanned, light red when scanned
    // but not detected, then light green, yellow or light blue according to the cab type.
    EXPECT_EQ(openingCell(5, none, kCabStatusRulesPowerPro).back, cabstatus::colour::White);
    EXPECT_EQ(openingCell(5, missing, kCabStatusRulesPowerPro).back, cabstatus::colour::LightRed);
    EXPECT_EQ(openingCell(5, cab, kCabStatusRulesPowerPro).back, cabstatus::colour::LightGreen);
    EXPECT_EQ(openingCell(5, usb, kCabStatusRulesPowerPro).back, cabstatus::colour::Yellow);
    EXPECT_EQ(openingCell(5, aiu, kCabStatusRulesPowerPro).back, cabstatus::colour::LightBlue);

    // Selecting swaps each light colour for its dark partner and sets the flag, and unselecting
    // reverses it exactly, so selecting and then unselecting restores the opening look.
    for (auto [light, dark] :
         {std::pair{cabstatus::colour::LightRed, cabstatus::colour::DarkRed}, std::pair{cabstatus::colour::LightGreen, cabstatus::colour::DarkGreen},
          std::pair{cabstatus::colour::LightBlue, cabstatus::colour::DarkBlue}}) {
        EXPECT_EQ(selectedForm({light, false}), (CellLook{dark, true}));
        EXPECT_EQ(unselectedForm({dark, true}), (CellLook{light, false}));
    }
    // White, the USB interface's yellow and address 0's near black keep their look either way.
    for (CellLook keep :
         {CellLook{cabstatus::colour::White, false}, CellLook{cabstatus::colour::Yellow, false}, CellLook{cabstatus::colour::NearBlack, true}}) {
        EXPECT_EQ(selectedForm(keep), keep);
        EXPECT_EQ(unselectedForm(keep), keep);
    }

    // An unscanned record gives no look at all. The others get the selected form of their opening
    // colour, except the USB interface, which keeps yellow with the flag clear.
    EXPECT_FALSE(shownCell(none));
    EXPECT_EQ(*shownCell(missing), (CellLook{cabstatus::colour::DarkRed, true}));
    EXPECT_EQ(*shownCell(cab), (CellLook{cabstatus::colour::DarkGreen, true}));
    EXPECT_EQ(*shownCell(usb), (CellLook{cabstatus::colour::Yellow, false})); // black text even when selected
    EXPECT_EQ(*shownCell(aiu), (CellLook{cabstatus::colour::DarkBlue, true}));
}

TEST(CabStatusRules, AiuInputRows)
{
    struct Case {
        int allocation;
        bool bit;
        char type;
        const char *number;
        char state;
        std::uint32_t colour;
        int block, output, link;
    };
    // An allocation with 0x2000 set is a block row numbered by the low bits, where the bit chooses
    // 'E' on light blue over 'O' on yellow. The rest are 'T' rows: 'N' on light green when the bit
    // is set, 'R' on light red when it is clear. Here 0, 12 and 3000 fill output, while 3005 fills
    // link with 5 instead. Fields that do not apply stay -1.
    const Case cases[] = {
        {0x2000 | 5, false, 'B', "0005", 'O', cabstatus::colour::Yellow, 5, -1, -1},
        {0x2000 | 5, true, 'B', "0005", 'E', cabstatus::colour::LightBlue, 5, -1, -1},
        {12, true, 'T', "0012", 'N', cabstatus::colour::LightGreen, -1, 12, -1},
        {12, false, 'T', "0012", 'R', cabstatus::colour::LightRed, -1, 12, -1},
        {3000, true, 'T', "3000", 'N', cabstatus::colour::LightGreen, -1, 3000, -1},
        {3005, true, 'T', "3005", 'N', cabstatus::colour::LightGreen, -1, -1, 5},
        {0, true, 'T', "0000", 'N', cabstatus::colour::LightGreen, -1, 0, -1},
    };
    for (const Case &c : cases) {
        const AiuRow r = aiuRow(c.allocation, c.bit);
        EXPECT_EQ(r.type, QLatin1Char(c.type)) << c.allocation;
        EXPECT_EQ(r.number, QLatin1String(c.number)) << c.allocation;
        EXPECT_EQ(r.state, QLatin1Char(c.state)) << c.allocation;
        EXPECT_EQ(r.stateColour, c.colour) << c.allocation;
        EXPECT_EQ(r.block, c.block) << c.allocation;
        EXPECT_EQ(r.output, c.output) << c.allocation;
        EXPECT_EQ(r.link, c.link) << c.allocation;
    }
    // The state word is read from the four hex digits at characters 20 to 23 of the entry.
    EXPECT_EQ(aiuStateWord(QStringLiteral("00000000000000000000A5C3000000000000")), 0xA5C3);
}

TEST(CabStatusRules, ParameterBoxesShiftDigitsInAndRefuseWhatIsAboveTheirBound)
{
    struct Case {
        int box;
        const char *typed;
        const char *kept;
        std::optional<int> value;
    };
    // Each box keeps as many rightmost characters as its width, two for box 0 and three for box 3,
    // so "1255" becomes "255". paramValue then gives no value for anything above the box's bound
    // (6, 255 or 15) or for non-digits, and 0 for an empty box.
    const Case cases[] = {
        {0, "123", "23", std::nullopt}, // above 6
        {0, "06", "06", 6},
        {0, "00", "00", 0}, // only the upper bound is checked
        {3, "300", "300", std::nullopt},
        {3, "1255", "255", 255},
        {4, "", "", 0},
        {5, "16", "16", std::nullopt},
        {1, "1a", "1a", std::nullopt}, // pasted text
    };
    for (const Case &c : cases) {
        const QString kept = keepRightmost(c.box, QLatin1String(c.typed));
        EXPECT_EQ(kept, QLatin1String(c.kept)) << c.box << c.typed;
        EXPECT_EQ(paramValue(c.box, kept), c.value) << c.box << c.typed;
    }
    // paramText pads a value to the box's width: three digits for box 4 and two for box 5. The
    // messages quote each box's bounds with the same padding.
    EXPECT_EQ(paramText(4, 0), QStringLiteral("000"));
    EXPECT_EQ(paramText(5, 8), QStringLiteral("08"));
    EXPECT_EQ(paramMessage(0), QStringLiteral("Recall Depth must be   \r\n\r\n  between 00 and 06"));
    EXPECT_EQ(paramMessage(3), QStringLiteral("Channel Number must be   \r\n\r\n  between 001 and 255"));
    EXPECT_EQ(paramMessage(5), QStringLiteral("Analog Bias Value must be   \r\n\r\n  between 01 and 15"));

    // Boxes 1 and 2 come from the two nibbles of BellHornFunction, so 0x52 gives 5 and 2. Box 0 is
    // RecallDepth, box 3 AnalogHorn, box 4 AnalogAux and box 5 AnalogBias.
    NceCabData rec;
    rec.RecallDepth = 3;
    rec.BellHornFunction = 0x52;
    rec.AnalogHorn = 2;
    rec.AnalogAux = 4;
    rec.AnalogBias = 8;
    const int expected[kParams] = {3, 5, 2, 2, 4, 8};
    for (int k = 0; k < kParams; ++k)
        EXPECT_EQ(recordParam(k, rec), expected[k]) << k;
}

TEST(CabStatusRules, TransferBytesOnEachSystemKind)
{
    NceCabData pp;
    // CabParams is 32 hex digits for bytes 0x50 to 0x5F, so byte 0x5D is at characters 26 and 27.
    pp.CabParams = QStringLiteral("00000000000000000000000000A90000"); // byte 0x5D = 0xA9
    pp.RecallDepth = 1;
    pp.BellHornFunction = 0x12;
    pp.AnalogHorn = 2;

    // PowerPro, cab 5, only the horn channel changed to 3: exactly one write.
    ParamTransfer t =
        paramTransfer(kCabStatusRulesPowerPro, 5, pp, {1, 1, 2, 3, 0, 0}, {false, false, false, true, false, false}, true);
    ASSERT_EQ(t.commands.size(), 1);
    EXPECT_EQ(hex(t.commands[0]), QStringLiteral("04 01 97 8D 57 03"));
    EXPECT_EQ(t.record.AnalogHorn, 3);
    EXPECT_EQ(t.written, (std::array<bool, kParams>{false, false, false, true, false, false}));

    // Every group changed: the depth keeps the cab's own bits 3-7, bell and horn share a byte.
    t = paramTransfer(kCabStatusRulesPowerPro, 3, pp, {4, 6, 9, 200, 17, 15}, {true, false, true, true, true, true}, true);
    QStringList sent;
    for (const QByteArray &c : t.commands)
        sent << hex(c);
    EXPECT_EQ(sent, (QStringList{"04 01 97 8B 5D AC", "04 01 97 8B 5C 69", "04 01 97 8B 57 C8", "04 01 97 8B 56 11",
                                 "04 01 97 8B 55 0F"}));
    EXPECT_EQ(t.record.RecallDepth, 4);
    EXPECT_EQ(t.record.BellHornFunction, 0x69);
    // The record's copy of the parameter block follows, so that a later page write keeps the new values.
    EXPECT_EQ(t.record.CabParams, QStringLiteral("00000000000F11C80000000069AC0000"));

    // Changed and changed back: nothing marked changed, so the PowerPro gets nothing...
    t = paramTransfer(kCabStatusRulesPowerPro, 3, pp, {1, 1, 2, 2, 0, 0}, {}, true);
    EXPECT_TRUE(t.commands.isEmpty());
    // ...and nothing at all goes when no box was ever found changed.
    EXPECT_TRUE(paramTransfer(kCabStatusRulesPowerCab, 2, pp, {1, 1, 2, 2, 0, 0}, {}, false).commands.isEmpty());

    // USB-memory system, cab 2, depth 4, bell 3, last-read byte 0x3C = 0x80: always all five.
    NceCabData small;
    small.CabParams = QStringLiteral("0000800A0B0C");
    // This system gets a five-byte command followed by four four-byte ones carrying B3, 0A, 0B and
    // 0C, whatever the changed flags say. The first of these is the depth-and-bell byte, which
    // keeps the 0x80 read from CabParams, and B3 is stored back at characters 4 and 5.
    t = paramTransfer(kCabStatusRulesPowerCab, 2, small, {4, 3, 0, 10, 11, 12}, {}, true);
    sent.clear();
    for (const QByteArray &c : t.commands)
        sent << hex(c);
    EXPECT_EQ(sent, (QStringList{"03 01 B3 02 3C", "02 01 B4 B3", "02 01 B4 0A", "02 01 B4 0B", "02 01 B4 0C"}));
    EXPECT_EQ(t.record.RecallDepth, 4);
    EXPECT_EQ(t.record.BellHornFunction, 0x30);
    EXPECT_FALSE(t.written[2]); // these systems keep no horn function
    EXPECT_EQ(t.record.CabParams, QStringLiteral("0000B30A0B0C"));
    // A depth of 00 is written as the lowest the cab byte holds.
    t = paramTransfer(kCabStatusRulesSb5, 4, small, {0, 1, 0, 0, 0, 0}, {}, true);
    // A depth of 0 is recorded as RecallDepth 1, and the byte sent is 0x81.
    EXPECT_EQ(hex(t.commands[1]), QStringLiteral("02 01 B4 81"));
    EXPECT_EQ(t.record.RecallDepth, 1);
    // The test requires nce::checkCommandString to return an empty result for each queued command.
    for (const QByteArray &c : t.commands)
        EXPECT_TRUE(nce::checkCommandString(c).isEmpty());
}

TEST(CabStatusRules, RefreshReadsTheCabsPage)
{
    struct Case {
        int cab;
        CabSystem sys;
        std::uint32_t start, end;
    };
    // Twin cabs 0 and 1 both read page 0x0000. The other cases read the 256 bytes at their cab's
    // page: 0x0400 for twin cab 4, 0x8D00 for PowerPro cab 5, and 0x0300 for PowerCab cab 3.
    const Case cases[] = {{1, kCabStatusRulesTwin, 0x0000, 0x00FF},
                          {0, kCabStatusRulesTwin, 0x0000, 0x00FF},
                          {4, kCabStatusRulesTwin, 0x0400, 0x04FF},
                          {5, kCabStatusRulesPowerPro, 0x8D00, 0x8DFF},
                          {3, kCabStatusRulesPowerCab, 0x0300, 0x03FF}};
    for (const Case &c : cases) {
        const PageRange r = refreshRange(c.cab, c.sys);
        EXPECT_EQ(r.start, c.start) << c.cab;
        EXPECT_EQ(r.end, c.end) << c.cab;
    }
}

TEST(CabStatusRules, DeallocationEntryAndRange)
{
    // The deallocation entry puts 04 at characters 6-7 for twin cab 0 and 0C for cab 5. 0C at
    // those characters is what recallRow shows as an empty entry with no key. The PowerPro entry
    // is otherwise all zeros, 36 characters in all.
    EXPECT_EQ(emptyRecallEntry(0, kCabStatusRulesTwin).mid(6, 2), QStringLiteral("04"));
    EXPECT_EQ(emptyRecallEntry(5, kCabStatusRulesTwin).mid(6, 2), QStringLiteral("0C"));
    EXPECT_EQ(emptyRecallEntry(5, kCabStatusRulesPowerPro), QStringLiteral("0000000C") + QString(28, QLatin1Char('0')));
    // On a PowerPro the range covers the cab's whole page, 0x8B00 to 0x8BFF for cab 3. On a
    // PowerCab it stops at 0x0370, short of the 0x03FF that refreshRange reads.
    EXPECT_EQ(deallocRange(3, kCabStatusRulesPowerPro).start, 0x8B00u);
    EXPECT_EQ(deallocRange(3, kCabStatusRulesPowerPro).end, 0x8BFFu);
    EXPECT_EQ(deallocRange(3, kCabStatusRulesPowerCab).start, 0x0300u);
    EXPECT_EQ(deallocRange(3, kCabStatusRulesPowerCab).end, 0x0370u);
    EXPECT_EQ(deallocRange(1, kCabStatusRulesTwin).start, 0x0000u);
}
