// Decoders of the server's texts and the builders of the link's own command strings.
#include "LinkFakes.h"
#include "link/AiuLayout.h"
#include "link/AiuReport.h"
#include "link/CabItemRows.h"
#include "link/CabReport.h"
#include "link/FoundSystem.h"
#include "link/MemoryCommands.h"
#include "link/StateAiuLayout.h"
#include "core/MorvaneState.h"
#include "nce/CommandString.h"

#include <QMap>
#include <gtest/gtest.h>

namespace {

// Turns a hex text into raw bytes, so that the expected commands further down can be written as
// readable hex.
QByteArray hex(const char *h) { return QByteArray::fromHex(h); }

// ---- found systems ----------------------------------------------------------------------------------------

TEST(FoundSystemTest, ParsesTheFieldsByTheirTags)
{
    // Each row holds one connect text, the fields the parser must pick out by their tags, and the
    // display text built from them.
    struct Case {
        const char *text;
        int entry;
        const char *port;
        bool usb;
        const char *type;
        int id, cfg;
        const char *soft;
        const char *systemText;
    } cases[] = {
        {"System Connect Success @1-#:Handle=468:Port=4:Rate=9600:NCE-USB=1:NCEType=PowerCab:NCESyID=1:NCECfig=3:"
         "NCESoft=7.3.3-#\\\\.\\COM4-BTG96S96",
         1, "4", true, "PowerCab", 1, 3, "7.3.3", "NCE PowerCab - COM 04 - USB I/F 7.3.3"},
        // A version of more than five characters and a device path must be taken whole.
        {"System Connect Success @2-#:Handle=7:Port=/dev/ttyUSB0:Rate=19200:NCE-USB=1:NCEType=SB5     :NCESyID=2:"
         "NCECfig=1:NCESoft=7.3.10-#trace",
         2, "/dev/ttyUSB0", true, "SB5", 2, 1, "7.3.10", "NCE SB5 - ttyUSB0 - USB I/F 7.3.10"},
        {"System Connect Success @3-#:Handle=9:Port=1:Rate=9600:NCE-USB=0:NCEType=PowerPro:NCESyID=8:NCECfig=0:"
         "NCESoft=6.2.1-#",
         3, "1", false, "PowerPro", 8, 0, "6.2.1", "NCE PowerPro - COM 01"},
    };
    // Every text in the table must parse. A null result stops that row with the text shown, before
    // the field checks dereference it.
    for (const Case &c : cases) {
        auto s = FoundSystem::parse(QString::fromLatin1(c.text));
        ASSERT_TRUE(s) << c.text;
        EXPECT_EQ(s->entry, c.entry);
        EXPECT_EQ(s->port, QLatin1String(c.port));
        EXPECT_EQ(s->nceUsb, c.usb);
        EXPECT_EQ(s->typeName, QLatin1String(c.type));
        EXPECT_EQ(s->systemTypeId, c.id);
        EXPECT_EQ(s->usbConfig, c.cfg);
        EXPECT_EQ(s->softVersion, QLatin1String(c.soft));
        // systemText pads a numeric port to two digits, so 4 becomes COM 04. It drops /dev/ from a
        // device path, leaving ttyUSB0, and drops the spaces padding a type name. It adds the USB
        // I/F part with the version only when NCE-USB is 1.
        EXPECT_EQ(s->systemText(), QLatin1String(c.systemText));
    }
    // The caption begins with a space and names the type and port, but not the version.
    EXPECT_EQ(FoundSystem::parse(QString::fromLatin1(cases[0].text))->caption(),
              QStringLiteral(" Morvane - PowerCab - COM 04"));
}

TEST(FoundSystemTest, RefusesMalformedTexts)
{
    // Each of these texts is refused whole: no entry number, a non-numeric entry, entry 5 even
    // though every field is present, a non-numeric NCE-USB value, and a selection reply, which is
    // not a connect text.
    for (const char *t :
         {"System Connect Success", "System Connect Success @x-#:Port=4",
          "System Connect Success "
          "@5-#:Handle=1:Port=4:Rate=9600:NCE-USB=1:NCEType=PowerCab:NCESyID=1:NCECfig=3:NCESoft=7.3.3-#",
          "System Connect Success "
          "@1-#:Handle=1:Port=4:Rate=9600:NCE-USB=x:NCEType=PowerCab:NCESyID=1:NCECfig=3:NCESoft=7.3.3-#",
          "Selected System Connected @1:PowerCab :ID=1 "})
        EXPECT_FALSE(FoundSystem::parse(QString::fromLatin1(t))) << t;
}

// ---- AIU reports ------------------------------------------------------------------------------------------

TEST(AiuReportTest, ParsesOnlyTenHexDigits)
{
    // A report is ten hex digits: two for the AIU, four for the input word, and four for the mask
    // of changed inputs.
    auto r = AiuReport::parse(QStringLiteral("05000300FF"));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->aiu, 5);
    EXPECT_EQ(r->word, 0x0003);
    EXPECT_EQ(r->changed, 0x00FF);
    // Empty text, nine digits, eleven digits and a non-hex digit are all refused.
    for (const char *t : {"", "05000300F", "05000300FFF", "0500030GFF"})
        EXPECT_FALSE(AiuReport::parse(QString::fromLatin1(t))) << t;
}

TEST(AiuReportTest, FirstReportAppliesEveryBlockInput)
{
    // Input e of AIU 5 is allocated 0x2000 plus a block number, so it senses block 100 + e.
    FakeAiuLayout l;
    for (int e = 0; e < 14; ++e)
        l.alloc[{5, e}] = 0x2000 + 100 + e;
    l.blocks[100] = 0x800; // occupied before: input 0 reports it empty
    // This report has word 0x0003 and no changed bits, yet as the first report it applies all 14
    // inputs. Set bits 0 and 1 read E and every clear bit reads O. So block 100 drops from 0x800
    // to 0 and block 113 becomes 0x800.
    const auto fx = applyAiuReport(*AiuReport::parse(QStringLiteral("0500030000")), l);
    EXPECT_EQ(fx.blocks.size(), 14);
    EXPECT_EQ(l.states[qMakePair(5, 0)], QLatin1Char('E'));
    EXPECT_EQ(l.states[qMakePair(5, 1)], QLatin1Char('E'));
    for (int e = 2; e < 14; ++e)
        EXPECT_EQ(l.states[qMakePair(5, e)], QLatin1Char('O')) << e;
    EXPECT_EQ(l.blocks[100], 0);
    EXPECT_EQ(l.blocks[113], 0x800);
    // The AIU's record stores the word as four hex digits at column 20, and FF at column 26.
    EXPECT_EQ(l.records[5].mid(20, 4), QStringLiteral("0003"));
    EXPECT_EQ(l.records[5].mid(26, 2), QStringLiteral("FF"));

    // Later reports apply only the changed inputs.
    const auto fx2 = applyAiuReport(*AiuReport::parse(QStringLiteral("0500070004")), l);
    // Word 7 with mask 4 applies input 2 alone. Its bit is set, so only block 102 is reported and
    // cleared, although inputs 0 and 1 are also set.
    EXPECT_EQ(fx2.blocks, QList<int>{102});
    EXPECT_EQ(l.blocks[102], 0);
}

TEST(AiuReportTest, TheAiusRecordIsItsCabRecordAndARebuiltCabListReappliesEveryInput)
{
    // The layout here is the real state. The AIU's record lives in CabList under the AIU's number,
    // and the input letters live in AIUInputStates.
    MorvaneState ms;
    StateAiuLayout layout(ms);
    ms.aiuOwned().AIUInputs[7][0] = 0x2000 + 40; // input 0 senses block 40
    ms.aiuOwned().AIUInputs[7][1] = 0x2000 + 41;

    applyAiuReport(*AiuReport::parse(QStringLiteral("0700030000")), layout);
    EXPECT_EQ(ms.cabs().CabList[7].Loco(1).mid(20, 4), QStringLiteral("0003"));
    EXPECT_EQ(ms.cabs().CabList[7].Loco(1).mid(26, 2), QStringLiteral("FF"));
    EXPECT_EQ(ms.aiu().AIUInputStates[7][1], QStringLiteral("E"));

    // The station changed input 1 while nothing was polled; a report naming no change applies nothing...
    applyAiuReport(*AiuReport::parse(QStringLiteral("0700010000")), layout);
    // Word 1 clears input 1's bit, but the mask is 0, so the input keeps its E.
    EXPECT_EQ(ms.aiu().AIUInputStates[7][1], QStringLiteral("E"));
    // ...until the cab list is rebuilt for a scan: then the first report applies every input again.
    ms.cabsOwned().resetCabList();
    // After resetCabList the record is back to 36 zeros, so the next report counts as a first
    // report again.
    EXPECT_EQ(ms.cabs().CabList[7].Loco(1), QString(36, QLatin1Char('0')));
    const auto fx = applyAiuReport(*AiuReport::parse(QStringLiteral("0700010000")), layout);
    EXPECT_EQ(ms.aiu().AIUInputStates[7][1], QStringLiteral("O"));
    // Both allocated inputs come back as changed blocks. Input 1, now clear, reads O.
    EXPECT_EQ(fx.blocks, (QList<int>{40, 41}));
}

TEST(AiuReportTest, TurnoutPositionBitsAndTheOwningItem)
{
    // AIU 3's record already holds FF at column 26, as it does after a first report, so only the
    // inputs named in the mask are applied.
    FakeAiuLayout l;
    l.records[3] = QString(26, QLatin1Char('0')) + QStringLiteral("FF") + QString(8, QLatin1Char('0'));
    l.items = 2;
    // turnouts[{n, k}] is word k of turnout n. Word 0 carries output 3 in its low bits and word 1
    // carries owner item 2. The fake's functions and outputs keep that item at index 1.
    l.alloc[{3, 0}] = 12; // turnout 12, owned by item 2 (index 1), output 3
    l.turnouts[{12, 0}] = 3;
    l.turnouts[{12, 1}] = 2;
    l.functions[1] = 0x08;
    l.outputs[1] = QStringLiteral("___0____");

    // Input 0 clear: "R"; output 3 shows its digit 4 and its bit goes.
    auto fx = applyAiuReport(*AiuReport::parse(QStringLiteral("0300000001")), l);
    // With mask 1 and word 0, input 0 reads R. Digit 4 replaces the 0 at output 3's place in the
    // item's output text, and bit 3 (0x08) of its function byte is cleared. The turnout stops
    // being normal and the layout is told that its status changed.
    EXPECT_EQ(l.states[qMakePair(3, 0)], QLatin1Char('R'));
    EXPECT_EQ(l.outputs[1], QStringLiteral("___4____"));
    EXPECT_EQ(l.functions[1], 0);
    EXPECT_FALSE(l.normal[12]);
    EXPECT_TRUE(l.statusChanged);
    // Each sensed entry pairs the turnout number with the letter that was read.
    ASSERT_EQ(fx.sensed.size(), 1);
    EXPECT_EQ(fx.sensed[0], qMakePair(12, QChar(QLatin1Char('R'))));

    // Take-over bit 11: the next "N" sets bits 8 and 9 alike, no disagreement.
    l.turnouts[{12, 0}] = 0x800 | 3;
    // With bit 11 set, input 0 set reads N. Bits 8 and 9 are both set and bit 11 is removed, so
    // 0x800|3 becomes 0x300|3.
    applyAiuReport(*AiuReport::parse(QStringLiteral("0300010001")), l);
    EXPECT_EQ(l.turnouts[qMakePair(12, 0)], 0x300 | 3);
    EXPECT_TRUE(l.normal[12]);

    // Without take-over only bit 9 follows; bits 8 and 9 now disagree.
    applyAiuReport(*AiuReport::parse(QStringLiteral("0300000001")), l);
    // Without bit 11, an R clears only bit 9. Bit 8 stays and bit 10 is also set, giving
    // 0x100|0x400|3.
    EXPECT_EQ(l.turnouts[qMakePair(12, 0)], 0x100 | 0x400 | 3);
}

TEST(AiuReportTest, LinkSensorTouchesOnlyTheLinkWord)
{
    FakeAiuLayout l;
    l.records[3] = QString(26, QLatin1Char('0')) + QStringLiteral("FF") + QString(8, QLatin1Char('0'));
    l.items = 1;
    // 3000 plus a turnout number allocates a link sensor, so input 2 becomes the link sensor of
    // turnout 5.
    l.alloc[{3, 2}] = 3005;
    l.turnouts[{5, 1}] = 1;
    // Word 4 with mask 4 sets input 2. Only word 4 of turnout 5 changes, to 0x1000|0x2000. The
    // turnout is listed in fx.turnouts, but nothing is sensed and no output text changes.
    const auto fx = applyAiuReport(*AiuReport::parse(QStringLiteral("0300040004")), l);
    EXPECT_EQ(l.turnouts[qMakePair(5, 4)], 0x1000 | 0x2000);
    EXPECT_EQ(l.turnouts.value(qMakePair(5, 0)), 0);
    EXPECT_FALSE(l.normal.contains(5));
    EXPECT_TRUE(l.outputs.isEmpty());
    EXPECT_TRUE(fx.sensed.isEmpty());
    EXPECT_EQ(fx.turnouts, QList<int>{5});
}

TEST(AiuReportTest, SkipsUnallocatedInputsAndNumbersOutOfRange)
{
    FakeAiuLayout l;
    l.alloc[{4, 1}] = 2500;        // neither a turnout below 2048 nor a link sensor
    l.alloc[{4, 2}] = 3000 + 2100; // link to a turnout out of range
    // A first report with word 0 and mask 0 would apply every input, yet neither of these entries
    // leaves a state, a turnout word or an effect.
    const auto fx = applyAiuReport(*AiuReport::parse(QStringLiteral("0400000000")), l);
    EXPECT_TRUE(fx.blocks.isEmpty());
    EXPECT_TRUE(fx.turnouts.isEmpty());
    EXPECT_TRUE(l.states.isEmpty());
    EXPECT_TRUE(l.turnouts.isEmpty());
    // AIU 00 and AIUs above 63 change nothing at all.
    applyAiuReport(*AiuReport::parse(QStringLiteral("00FFFFFFFF")), l);
    applyAiuReport(*AiuReport::parse(QStringLiteral("40FFFFFFFF")), l);
    EXPECT_FALSE(l.records.contains(0));
    EXPECT_FALSE(l.records.contains(0x40));
}

// ---- cab reports ------------------------------------------------------------------------------------------

struct Row {
    // Ten text columns per row. The checks use column 2 for status, 3 and 4 for the two address
    // keys, 5 for the cab mark, 6 for steps, 7 for direction and speed, 8 for light and 9 for
    // functions.
    QString cols[10];
    int item;
};

// Records every CabItemRows call in maps keyed by cab or item, so a test can check exactly which
// items were touched. Rows are numbered from 1, as the interface passes them.
struct FakeRows : CabItemRows {
    QList<Row> rows;
    QMap<int, QString> flags;
    QMap<int, int> controller;
    QMap<int, QString> loco0;
    QMap<int, bool> active;
    QMap<int, int> speed, steps;
    QMap<int, bool> forward, light;
    QMap<int, quint8> fn;
    bool open = true;

    // Keeps the cab record text, and whether the report marked the cab active.
    void setCabRecord(int c, const QString &t, bool a) override
    {
        loco0[c] = t;
        active[c] = a;
    }
    bool listOpen() const override { return open; }
    int rowCount() const override { return int(rows.size()); }
    QString rowText(int r, int c) const override { return rows[r - 1].cols[c]; }
    void setRowText(int r, int c, const QString &t) override { rows[r - 1].cols[c] = t; }
    int rowItem(int r) const override { return rows[r - 1].item; }
    QString itemFlags(int i) const override { return flags.value(i, QStringLiteral("__________")); }
    void setItemFlags(int i, const QString &f) override { flags[i] = f; }
    void setItemController(int i, int c) override { controller[i] = c; }
    // A zero step count is not stored, so steps.contains shows whether a non-zero count was ever
    // passed for that item.
    void setItemRunState(int i, int s, bool f, int st, bool h, quint8 b) override
    {
        speed[i] = s;
        forward[i] = f;
        if (st)
            steps[i] = st;
        light[i] = h;
        fn[i] = b;
    }
    // Fills only the two address-key columns. The item number is the row's zero-based index.
    void addRow(const char *pr, const char *ex)
    {
        Row r;
        r.cols[3] = QLatin1String(pr);
        r.cols[4] = QLatin1String(ex);
        r.item = int(rows.size());
        rows.append(r);
    }
};

TEST(CabReportTest, DecodesTheWorkedExample)
{
    // Two hex digits give the cab number and the rest is the record. Its bytes C4D2 give long
    // address 1234, and 0x53 is the low function byte.
    auto rep = CabReport::parse(QStringLiteral("0500C4D2061305"));
    ASSERT_TRUE(rep);
    ASSERT_EQ(rep->records.size(), 1);
    const CabRecord &r = rep->records[0];
    EXPECT_EQ(r.cab, 5);
    EXPECT_TRUE(r.longAddress);
    EXPECT_EQ(r.address, 1234);
    EXPECT_EQ(r.addressKey(), QStringLiteral(">1234"));
    EXPECT_FALSE(r.active());
    EXPECT_TRUE(r.forward);
    EXPECT_TRUE(r.steps128);
    EXPECT_TRUE(r.headlight);
    EXPECT_EQ(r.functionsLow, 0x53);
    // Refused: empty text, a cab number alone, a record one byte short, cab 0x40, and non-hex
    // digits.
    for (const char *t : {"", "05", "0500C4D20613", "4000C4D2061305", "05ZZC4D2061305"})
        EXPECT_FALSE(CabReport::parse(QString::fromLatin1(t))) << t;
}

TEST(CabReportTest, MarksTheRowOfTheCabsLocoAndLeavesThePreviousOne)
{
    FakeRows rows;
    rows.addRow(" 003", ">1234");
    rows.addRow(">003", " 0003");
    rows.addRow(">1234", "");
    // Short address 3 at speed 16 marks the row keyed >003. Its NC 05 mark, 28 steps, R 016 and L
    // land in columns 5 to 8.
    applyCabReport(*CabReport::parse(QStringLiteral("05100003001000")), rows); // short 3, speed 16
    EXPECT_EQ(rows.rows[0].cols[5], QString());                                // " 003": its long address is in use
    EXPECT_EQ(rows.rows[1].cols[5], QStringLiteral("NC 05"));
    EXPECT_EQ(rows.controller[1], 37);
    EXPECT_EQ(rows.flags[1].left(1), QStringLiteral("A"));
    EXPECT_EQ(rows.rows[1].cols[6], QStringLiteral(" 28"));
    EXPECT_EQ(rows.rows[1].cols[7], QStringLiteral("R 016 "));
    EXPECT_EQ(rows.rows[1].cols[8], QStringLiteral("L"));
    EXPECT_TRUE(rows.active[5]);

    // The cab moves to long address 1234. The row it left keeps a lower-case nc 05 and flag C, and
    // the first row with >1234 in its extended column takes the mark.
    applyCabReport(*CabReport::parse(QStringLiteral("0500C4D2061305")), rows);
    EXPECT_EQ(rows.rows[1].cols[5], QStringLiteral("nc 05"));
    EXPECT_EQ(rows.flags[1].left(1), QStringLiteral("C"));
    EXPECT_EQ(rows.rows[1].cols[2], QStringLiteral("C___"));
    EXPECT_EQ(rows.rows[0].cols[5], QStringLiteral("NC 05")); // first row whose extended column is >1234
    // Function byte 0x53 has bits 0, 1, 4 and 6 set. Bit n shows as digit n+1 and each clear bit
    // shows as an underscore.
    EXPECT_EQ(rows.rows[0].cols[9], QStringLiteral("12__5_7_"));
    // This record's 128 steps reach the item, and cab 5 is no longer active.
    EXPECT_EQ(rows.steps[0], 128);
    EXPECT_FALSE(rows.active[5]);
}

// An empty record (address bytes 0) runs no locomotive: an item on address 0 is never marked as held.
TEST(CabReportTest, AnEmptyRecordMarksNoRow)
{
    FakeRows rows;
    rows.addRow(">000", "");
    rows.addRow(">003", "");
    applyCabReport(*CabReport::parse(QStringLiteral("05100003001000")), rows);
    ASSERT_EQ(rows.rows[1].cols[5], QStringLiteral("NC 05"));
    // All address bytes are zero. No row is marked, not even the one keyed >000, and no controller
    // is set for item 0.
    applyCabReport(*CabReport::parse(QStringLiteral("05000000000000")), rows);
    EXPECT_EQ(rows.rows[0].cols[5], QString());
    EXPECT_FALSE(rows.controller.contains(0));
    EXPECT_EQ(rows.rows[1].cols[5], QStringLiteral("nc 05")) << "the loco it ran before is left";
    const QString empty(32, QLatin1Char('0'));
    // A twin report made of two empty 16-byte records marks nothing either.
    applyCabReport(*CabReport::parse(QStringLiteral("01") + empty + empty), rows);
    EXPECT_EQ(rows.rows[0].cols[5], QString());
}

TEST(CabReportTest, TwinReportAlways128StepsDirectionFromByte15)
{
    FakeRows rows;
    rows.addRow(">003", "");
    rows.addRow(">004", "");
    // Each twin record is 32 hex digits. Its last byte, byte 15, gives the direction: 80 is
    // forward and 00 is reverse.
    const QString rec0 = QStringLiteral("08000300") + QString(22, QLatin1Char('0')) + QStringLiteral("80"); // fwd
    const QString rec1 = QStringLiteral("08000406") + QString(22, QLatin1Char('0')) + QStringLiteral("00"); // rev
    auto rep = CabReport::parse(QStringLiteral("01") + rec0 + rec1);
    ASSERT_TRUE(rep);
    ASSERT_TRUE(rep->twin);
    // The parser rewrites hex digits 6 and 7 of each record: 00 becomes 06 and 06 becomes 02.
    EXPECT_EQ(rep->records[0].hex.mid(6, 2), QStringLiteral("06"));
    EXPECT_EQ(rep->records[1].hex.mid(6, 2), QStringLiteral("02"));
    applyCabReport(*rep, rows);
    // In a twin report a record's position is its cab, so the marks read NC 00 and NC 01.
    EXPECT_EQ(rows.rows[0].cols[5], QStringLiteral("NC 00"));
    EXPECT_EQ(rows.rows[1].cols[5], QStringLiteral("NC 01"));
    EXPECT_EQ(rows.rows[0].cols[6], QStringLiteral("128"));
    EXPECT_EQ(rows.rows[1].cols[6], QStringLiteral("128"));
    EXPECT_TRUE(rows.forward[0]);
    EXPECT_FALSE(rows.forward[1]);
    EXPECT_FALSE(rows.steps.contains(0));       // the item's own steps are not changed
    EXPECT_EQ(rows.rows[0].cols[2], QString()); // nor its status column
}

TEST(CabReportTest, WithoutAListOnlyTheCabRecordChanges)
{
    FakeRows rows;
    rows.open = false;
    rows.addRow(">003", "");
    // Cab 2's record text, everything after the cab digits, is kept even when the list is closed.
    // No row is marked.
    applyCabReport(*CabReport::parse(QStringLiteral("02050003061000")), rows);
    EXPECT_EQ(rows.loco0[2], QStringLiteral("050003061000"));
    EXPECT_TRUE(rows.active[2]);
    EXPECT_EQ(rows.rows[0].cols[5], QString());
}

// ---- command strings --------------------------------------------------------------------------------------

TEST(MemoryCommandsTest, FirstReadsOfATransferByteForByte)
{
    // Each expected array is the complete command as sent, compared byte for byte. commandHex
    // prints the bytes back as upper-case hex with no separators.
    EXPECT_EQ(MemoryCommands::serialRead16(0xDC00, 0x20), hex("03308FDC00"));
    EXPECT_EQ(MemoryCommands::usbCabAddress(0x00, 0x40, 0x20), hex("0321B30040"));
    EXPECT_EQ(MemoryCommands::serialRead1(0x8965, 0x20), hex("03219D8965"));
    EXPECT_EQ(MemoryCommands::serialWrite8(0x8D20, hex("0102030405060708"), 0x20), hex("0B219A8D200102030405060708"));
    EXPECT_EQ(nce::commandHex(hex("0321B30040")), QStringLiteral("0321B30040"));
}

} // namespace
