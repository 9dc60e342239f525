/*
 * Checks the item details report at three levels. ItemSheet::build turns one item, optional list
 * rows and the fixed test date into sheet lines and a footer. CvBlocks decides which CV blocks
 * apply to an item and formats their rows. ItemDetailsReport writes whole text, RTF and CSV files
 * through a ReportFile into a CapturedFile buffer. Tests set CVs with zero-based indices and
 * compare exact strings, line positions and line counts, including page lengths and fills. A final
 * test compares all three outputs byte for byte with golden files.
 */
#include "cveditor/CvCatalogue.h"
#include "print/CvBlocks.h"
#include "print/ItemDetailsReport.h"
#include "print/ItemSheet.h"
#include "print/ReportFile.h"
#include "ReportTestData.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace reporttest;

namespace {

class ItemDetailsReportTest : public ::testing::Test
{
protected:
    // The default locale is C before each test, so expected strings do not depend on the host's
    // locale settings.
    void SetUp() override { QLocale::setDefault(QLocale::c()); }

    // Rows default to empty, so a consist built here finds none of its members in a list.
    ItemSheet sheetOf(const clsItem &item, const ItemRows &rows = {})
    {
        return ItemSheet::build(item, rows, testDate());
    }
    // Each writer runs against a fresh CapturedFile, so no output carries over between calls; the
    // captured output comes back as lines.
    QStringList text(const std::vector<clsItem> &items, const ReportChoices &c)
    {
        CapturedFile out;
        ReportFile f(out.buffer);
        ItemDetailsReport::writeText(f, rowsOf(items), c, testDate(), CvCatalogue::shared());
        return out.lines();
    }
    QStringList rtf(const std::vector<clsItem> &items, const ReportChoices &c)
    {
        CapturedFile out;
        ReportFile f(out.buffer);
        ItemDetailsReport::writeRtf(f, rowsOf(items), c, testDate(), CvCatalogue::shared());
        return out.lines();
    }
    QStringList csv(const std::vector<clsItem> &items, const ReportChoices &c)
    {
        CapturedFile out;
        ReportFile f(out.buffer);
        // All three helpers pass the same test date and shared catalogue, so text, RTF and CSV
        // differ only in their writer.
        ItemDetailsReport::writeCsv(f, rowsOf(items), c, testDate(), CvCatalogue::shared());
        return out.lines();
    }
};

TEST_F(ItemDetailsReportTest, TheAddressInUseIsMarkedAndEndsTheFooter)
{
    // Field names give the CV number; the setter calls below pass it less one.
    struct Case {
        int cv1, cv17, cv18, cv19, cv29;
        const char *line;
        const char *footerEnd;
    };
    const Case cases[] = {
        {3, 0, 0, 0, 0, "Prim'y Addr : >003      Consist Addr : 000         Extend Addr : 0000", " Loco 003"},
        {3, 0xC4, 0xD2, 0, 0x20, "Prim'y Addr : 003       Consist Addr : 000         Extend Addr : >1234",
         " Loco 1234"},
        {3, 0, 0, 5, 0, "Prim'y Addr : 003       Consist Addr : >005        Extend Addr : 0000", " Loco"},
        {3, 0xE7, 0x0F, 0, 0x20, "Prim'y Addr : 003       Consist Addr : 000         Extend Addr : >9999",
         " Loco 9999"},
        {3, 0xE8, 0x00, 0, 0x20,
         "Prim'y Addr : 003       Consist Addr : 000         Extend Addr : >====", " Loco ===="},
    };
    for (const Case &c : cases) {
        clsItem it = loco(QStringLiteral("L"), c.cv1);
        // setMainCV takes a zero-based index, so CV17 is index 16; the CSV test shows index 4
        // landing on CV 005.
        it.setMainCV(16, quint8(c.cv17));
        it.setMainCV(17, quint8(c.cv18));
        it.setMainCV(18, quint8(c.cv19));
        it.setMainCV(28, quint8(c.cv29));
        const ItemSheet s = sheetOf(it);
        EXPECT_EQ(s.lines[2].text(), QLatin1String(c.line)) << c.footerEnd;
        EXPECT_TRUE(s.footer.endsWith(QLatin1String(c.footerEnd))) << qPrintable(s.footer);
        // Each footer opens with the page number and the fixed test date.
        EXPECT_TRUE(s.footer.startsWith(QLatin1String("Page 1                     Printed : 14 Dec 2026")));
    }
}

TEST_F(ItemDetailsReportTest, ControllerTexts)
{
    struct Case {
        int controller;
        const char *flags;
        const char *text;
    };
    // A controller of 40 with flags starting "C" is expected in lower case, and 16 as "None
    // Allocated"; every text is padded to 25 characters.
    for (const Case &c :
         {Case{9, "A_________", "HH 02 Yellow             "}, Case{16, "A_________", "None Allocated           "},
          Case{32, "A_________", "NC 00                    "}, Case{40, "C_________", "nc 08                    "}}) {
        clsItem it = loco(QStringLiteral("L"));
        it.setController(qint16(c.controller));
        it.setItemFlags(QLatin1String(c.flags));
        EXPECT_EQ(sheetOf(it).lines[6].spans[1].text, QLatin1String(c.text)) << c.controller;
    }
}

TEST_F(ItemDetailsReportTest, SpeedChartAndFunctionMapMarks)
{
    clsItem it = loco(QStringLiteral("L"));
    it.setMainCV(66, 255); // step 1: "^" in the 240 row
    it.setMainCV(67, 0);   // step 2: "." in the 000 row
    it.setMainCV(68, 10);  // step 3: "^" in the 000 row
    it.setMainCV(34, 4);   // F1 drives output F1
    const ItemSheet s = sheetOf(it);
    const QString top = s.lines[21].text(), bottom = s.lines[36].text();
    // Step n sits at column 10 + 2n, so steps 1, 2 and 3 fall at columns 12, 14 and 16.
    EXPECT_EQ(top.mid(12, 1), QLatin1String("^"));    // column 13, under step 1 of the axis
    EXPECT_EQ(bottom.mid(14, 1), QLatin1String(".")); // step 2
    EXPECT_EQ(bottom.mid(16, 1), QLatin1String("^")); // step 3
    EXPECT_EQ(s.lines[37].text().mid(12, 1), QLatin1String("1"));
    const QString f1 = s.lines[44 + 11].text(); // rows F12 ... F1: F1 is row 11
    EXPECT_EQ(f1.mid(8, 3), QLatin1String(" F1"));
    // The mark falls one column after the start of the output's label in the heading.
    EXPECT_EQ(f1.indexOf(u'#'), s.lines[43].text().indexOf(QLatin1String("F1 ")) + 1);
    const QString flf = s.lines[44 + 13].text(); // a mapping of 0: its own output, FLF
    EXPECT_EQ(flf.indexOf(u'#'), s.lines[43].text().indexOf(QLatin1String("FLF")) + 1);
}

TEST_F(ItemDetailsReportTest, ConsistMembersAreLookedUpInTheList)
{
    std::vector<clsItem> items{loco(QStringLiteral("Lead Engine"), 3)};
    clsItem consist = loco(QStringLiteral("Train"));
    consist.setItemType(clsItem::TypeConsist);
    // Index 50 holds the lead address and index 61 its direction; setting the latter to 1 prints
    // the lead as R.
    consist.setMainCV(50, 3);  // lead: short address 3, listed
    consist.setMainCV(61, 1);  // ... and reversed
    consist.setMainCV(52, 12); // mid 1: short address 12, not listed
    // The item list is passed as rows, so the lead is found by its short address while mid 1 is
    // not.
    const ItemSheet s = sheetOf(consist, rowsOf(items));
    ASSERT_EQ(s.lines.size(), 18);
    EXPECT_EQ(s.lines[12].text(), QLatin1String("Lead : 0003  R  Lead Engine"));
    EXPECT_EQ(s.lines[13].text(), QLatin1String("Mid1 : 0012  F  Item not found in Loaded Item List"));
    // A member with address 0 prints as unassigned, not as missing from the list.
    EXPECT_EQ(s.lines[17].text(), QLatin1String("Rear : 0000  F  No Locomotive Assigned"));
}

TEST_F(ItemDetailsReportTest, AccessoryOutputRows)
{
    clsItem decoder = accessory(QStringLiteral("Points"), 4);
    const ItemSheet d = sheetOf(decoder);
    EXPECT_TRUE(d.footer.endsWith(QLatin1String(" Acsy 0001")));
    EXPECT_EQ(d.lines[2].text(), QLatin1String("DecoderAddr : >0001                    Output Addr : 0001"));
    // Without hidden CV 112 set, the output addresses count up from the decoder address, 0001 to
    // 0004.
    EXPECT_EQ(d.lines[17].text(), QLatin1String("  00   0001                     "));
    EXPECT_EQ(d.lines[20].text(), QLatin1String("  03   0004                     "));

    clsItem outputs = accessory(QStringLiteral("Yard"), 2);
    outputs.setHiddenCV(112, 1);
    outputs.setHiddenCV(0, 0x2C); // output 0 at 300 ...
    outputs.setHiddenCV(8, 1);
    outputs.setHiddenCV(24, 5); // ... linked reversed to 0005
    outputs.setHiddenCV(48, 5);
    // The function name text holds a 24-character name field followed by the link text.
    outputs.setFunctionName(0, QStringLiteral("West Throat").leftJustified(24) + QStringLiteral("Not Linked"));
    const ItemSheet o = sheetOf(outputs);
    // Two outputs give 21 lines here; eight outputs give 25.
    ASSERT_EQ(o.lines.size(), 21);
    EXPECT_EQ(o.lines[17].text(),
              QStringLiteral("  00   0300 West Throat               R   0005 Not Linked").leftJustified(71));
    // An output with no values set shows "====" for both addresses and U.
    EXPECT_EQ(o.lines[19].text(), QLatin1String("  02   ====                           U   ===="));
    EXPECT_EQ(sheetOf(accessory(QStringLiteral("Eight"), 8)).lines.size(), 25);
}

TEST_F(ItemDetailsReportTest, AnOutputCountBeyondEightPrintsEightRowsAndEveryCv)
{
    // A foreign or damaged list: the accessory claims 40 outputs.
    clsItem claims = accessory(QStringLiteral("Foreign"), 40);
    // Sets the hidden CV that switches the sheet to per-output addressing; the claimed count of 40
    // is still read.
    claims.setHiddenCV(112, 1);
    ReportChoices c;
    c.selCVs = true;
    c.allCVs = true;
    // One CV row: a three-digit number, a name, a three-digit value and an eight-bit binary, with
    // an optional RTF \par.
    const QRegularExpression cvRow(QStringLiteral("^ \\d{3}  .* \\d{3} [01]{4}:[01]{4}(\\\\par)?$"));
    const QStringList t = text({claims}, c);
    // Output rows are capped at eight however many the item claims.
    EXPECT_EQ(t.filter(QRegularExpression(QStringLiteral("^  0\\d   "))).size(), 8);
    // All 128 CV rows are printed.
    EXPECT_EQ(t.filter(cvRow).size(), 128);
    // 36 - 8 rows under the sheet, then 54 and 46.
    for (const char *last : {" 028  .*", " 082  .*"})
        EXPECT_TRUE(t.value(int(t.indexOf(QRegularExpression(QLatin1String(last)))) + 1).isEmpty()) << last;
    const QStringList r = rtf({claims}, c);
    EXPECT_EQ(r.filter(cvRow).size(), 128);
    // The RTF file closes with its brace even after an over-long item.
    EXPECT_EQ(r.last(), QLatin1String("}"));
    EXPECT_EQ(csv({claims}, c).filter(QRegularExpression(QStringLiteral("^BSL-\\d{3},"))).size(), 128);
}

TEST_F(ItemDetailsReportTest, TextPagesHoldThePageLengthBeforeTheirFooter)
{
    ReportChoices c;
    for (const auto &[a4, fill] : {std::pair{true, 5}, std::pair{false, 1}}) {
        c.a4 = a4;
        const QStringList lines = text({loco(QStringLiteral("One")), loco(QStringLiteral("Two"))}, c);
        // A4 pages hold 64 lines before the footer, other paper 60.
        const int L = a4 ? 64 : 60;
        // Two pages of L lines plus a footer each, and one more line: 2 * 65 + 1 = 131 for A4.
        ASSERT_EQ(lines.size(), 2 * (L + 1) + 1) << a4;
        EXPECT_TRUE(lines[58].startsWith(QLatin1String("O/P Active>")));
        // The footer falls at index L: 58 + 5 + 1 = 64 on A4, 58 + 1 + 1 = 60 otherwise.
        EXPECT_TRUE(lines[58 + fill + 1].startsWith(QLatin1String("Page 1 "))) << a4;
        EXPECT_TRUE(lines[L + 1].isEmpty()); // every later page opens with an empty line
        // Page 2's first item line follows its empty opening line.
        EXPECT_TRUE(lines[L + 2].startsWith(QLatin1String("Item Descr  : Two")));
        EXPECT_TRUE(lines[2 * L + 2].startsWith(QLatin1String("Page 2 ")));
    }
}

TEST_F(ItemDetailsReportTest, ACvBlockRunsOverPagesOf54Rows)
{
    ReportChoices c;
    c.selCVs = true;
    c.blocks[0] = true;
    const QStringList lines = text({loco(QStringLiteral("One"))}, c);
    // The item page, then three block pages: 54, 54 and 20 rows, each its own empty line, heading and footer.
    ASSERT_EQ(lines.size(), 65 + 3 * 66);
    QStringList footers, titles;
    for (const QString &l : lines) {
        if (l.startsWith(QLatin1String("Page ")))
            footers << l.left(7);
        if (l.startsWith(QLatin1String("CV-Block")))
            titles << l;
    }
    EXPECT_EQ(footers, (QStringList{"Page 1 ", "Page 2 ", "Page 3 ", "Page 4 "}));
    EXPECT_EQ(titles.size(), 3);
    EXPECT_EQ(lines[66], QLatin1String("CV-Block Base Low (CVs 001 - 128)"));
    EXPECT_EQ(lines[68], QLatin1String("CV-No Description") + QString(51, u' ') + QLatin1String("Dec Binary"));
    EXPECT_TRUE(lines[70].startsWith(QLatin1String(" 001  ")));
    // CV 1 holds the loco's address 3, printed as 003 and in binary split by a colon.
    EXPECT_TRUE(lines[70].endsWith(QLatin1String("003 0000:0011")));
    EXPECT_EQ(lines[70].size(), 81);
    EXPECT_TRUE(lines[70 + 53].startsWith(QLatin1String(" 054  ")));
    // The third block page starts with row 109 = 54 + 54 + 1, after the same five heading lines.
    EXPECT_TRUE(lines[3 * 66 + 4].startsWith(QLatin1String(" 109  "))); // page 4 starts at row 109
}

TEST_F(ItemDetailsReportTest, AnAccessoryBlockStartsUnderItsSheet)
{
    ReportChoices c;
    c.selCVs = true;
    c.allCVs = true;
    // Choosing every CV prints the accessory block even though no block is chosen individually.
    const QStringList lines = rtf({accessory(QStringLiteral("Points"), 4)}, c);
    // Frame lines, 21 sheet lines, "\par", the head without a page break, 32 rows, a fill of 6, the footer.
    ASSERT_GT(lines.size(), 2 + 21 + 1 + 1 + 32 + 2);
    // Two frame lines, then 21 sheet lines, then the \par that separates sheet and block.
    EXPECT_EQ(lines[2 + 21], QLatin1String("\\par"));
    EXPECT_TRUE(
        lines[2 + 22].startsWith(QLatin1String("\\b Accessory CV-Block (CVs 001 - 128)\\b0\\par\\par\\b CV-No")));
    // The fill is a single line of repeated \par.
    EXPECT_EQ(lines[2 + 22 + 32 + 1], QStringLiteral("\\par").repeated(6));
    EXPECT_TRUE(lines[2 + 22 + 32 + 2].startsWith(QLatin1String("\\b Page 1 ")));
    // The next block page opens with \page on the same line as its title.
    EXPECT_TRUE(lines[2 + 22 + 32 + 3].startsWith(QLatin1String("\\page\\b Accessory CV-Block")));
    // 128 = 32 + 54 + 42; the last page is filled with 64 - 42 - 4 = 18.
    EXPECT_EQ(lines[lines.size() - 3], QStringLiteral("\\par").repeated(18));
    EXPECT_TRUE(lines[lines.size() - 2].startsWith(QLatin1String("\\b Page 3 ")));
    EXPECT_EQ(lines.last(), QLatin1String("}"));
}

TEST_F(ItemDetailsReportTest, RtfDocumentFrameAndEscapes)
{
    ReportChoices c;
    // With no items only the frame is written: two opening lines and the closing brace.
    EXPECT_EQ(rtf({}, c).size(), 3);
    clsItem consist = loco(QStringLiteral("{Up} \\ Down"));
    consist.setItemType(clsItem::TypeConsist);
    const QStringList lines = rtf({consist, loco(QStringLiteral("Next"))}, c);
    // The description is set in italics, and braces and backslashes each get a backslash.
    EXPECT_EQ(lines[2], QLatin1String("\\b Item Descr  : \\i \\{Up\\} \\\\ Down\\i0\\b0\\par"));
    EXPECT_EQ(lines[2 + 18], QStringLiteral("\\par").repeated(46));
    EXPECT_TRUE(lines[2 + 19].startsWith(QLatin1String("\\b Page 1 ")));
    EXPECT_TRUE(lines[2 + 20].startsWith(QLatin1String("\\page\\b Item Descr  : \\i Next")));
    EXPECT_EQ(lines.last(), QLatin1String("}"));
    // No \page follows the last item, so the brace closes right after its footer.
    EXPECT_FALSE(lines.join(QString()).contains(QLatin1String("\\page}")));
}

TEST_F(ItemDetailsReportTest, UserTextIsEscapedInRtfAndQuotedInCsv)
{
    const QString description = QStringLiteral("GP9, \"Road\" {Sw}\\1752 \u00e9");
    ReportChoices c;
    const QStringList r = rtf({loco(description)}, c);
    // Non-ASCII characters are written as \' with two hex digits, é as \'e9.
    EXPECT_EQ(r[2], QStringLiteral("\\b Item Descr  : \\i GP9, \"Road\" \\{Sw\\}\\\\1752 \\'e9\\i0\\b0\\par"));
    for (const QString &l : r)
        for (QChar ch : l)
            ASSERT_LT(ch.unicode(), 0x80) << l.toStdString();
    const QStringList lines = csv({loco(description)}, c);
    // The description field is quoted because it holds a comma, its quotes are doubled, and braces
    // and backslashes are left as they are.
    EXPECT_EQ(lines[4], QStringLiteral("Loco, >003,\"GP9, \"\"Road\"\" {Sw}\\1752 \u00e9\",,"));
}

TEST_F(ItemDetailsReportTest, CsvIdentifiesEachItemAndListsItsBlocks)
{
    ReportChoices c;
    c.selCVs = true;
    c.blocks[0] = c.blocks[1] = true;
    clsItem it = loco(QStringLiteral("Class 66"));
    it.setMainCV(4, 5);
    const QStringList lines = csv({it}, c);
    EXPECT_EQ(lines[0], QLatin1String(" , , , , "));
    EXPECT_EQ(lines[1], QLatin1String("/home/op/Layout.itl,,,,"));
    EXPECT_EQ(lines[2], QLatin1String("Printed : 14 Dec 2026,,,,"));
    EXPECT_EQ(lines[4], QLatin1String("Loco, >003,Class 66,,"));
    EXPECT_EQ(lines[6], QLatin1String("Block-Ref, CV-No,Description,Dec, Binary"));
    // Each chosen block adds 129 lines: its 128 rows and one more line.
    ASSERT_EQ(lines.size(), 7 + 2 * 129);
    EXPECT_TRUE(lines[7].startsWith(QLatin1String("BSL-001, 0-001,")));
    EXPECT_TRUE(lines[11].endsWith(QLatin1String(",005, 0000-0101")));
    // Four commas keep every row at five fields.
    EXPECT_EQ(lines[11].count(u','), 4);
    // Base Hi rows carry CVs 129 to 256, so its row 128 is CV 256.
    EXPECT_TRUE(lines[7 + 129 + 127].startsWith(QLatin1String("BSH-128, 0-256,")));
}

TEST_F(ItemDetailsReportTest, LightItBlockDiffersBetweenTextAndCsv)
{
    ReportChoices c;
    c.selCVs = true;
    c.blocks[1] = true; // Base Hi only
    const std::vector<clsItem> items{accessory(QStringLiteral("Signal"), 1, u'L')};
    // For this accessory the text report prints no Base Hi block, while the CSV below still lists
    // it.
    EXPECT_FALSE(text(items, c).join(u'\n').contains(QLatin1String("CV-Block")));
    const QStringList rows = csv(items, c);
    EXPECT_TRUE(rows[7].startsWith(QLatin1String("BSH-001, 0-129,")));
    // Seven heading lines, then one block of 129 lines.
    EXPECT_EQ(rows.size(), 7 + 129);
}

TEST_F(ItemDetailsReportTest, BlockRulesAndLists)
{
    struct Case {
        QChar profile;
        int indexPages;
        // Every block is asked about, so this lists the blocks that apply.
        std::vector<int> blocks; // printed with every block chosen
        // The catalogue list each applicable block reads from, in the same order.
        std::vector<int> lists;
    };
    const Case cases[] = {
        {u'0', 2, {0, 1, 2, 3, 4, 5, 6, 7}, {0, 4, 4, 4, 4, 4, 4, 4}},
        {u'2', 0, {0, 1}, {5, 4}},
        {u';', 0, {0, 1, 2, 3}, {46, 47, 48, 49}},
        {u'3', 4, {0, 1, 4, 5, 6, 7, 8, 9, 10, 11}, {11, 50, 12, 13, 14, 15, 16, 17, 42, 43}},
    };
    for (const Case &c : cases) {
        clsItem it = loco(QStringLiteral("L"));
        // Flag 6 selects the profile, and index pages changes both the blocks chosen and the lists
        // they read.
        it.setFlagAt(6, c.profile);
        it.setIndexPages(qint16(c.indexPages));
        std::vector<int> blocks, lists;
        // Only blocks that apply to the text report get a catalogue list.
        for (int b = 0; b < CvBlocks::Blocks; ++b)
            if (CvBlocks::textApplies(it, b)) {
                blocks.push_back(b);
                lists.push_back(CvBlocks::catalogueList(it, b));
            }
        EXPECT_EQ(blocks, c.blocks) << c.profile.toLatin1();
        EXPECT_EQ(lists, c.lists) << c.profile.toLatin1();
    }
}

TEST_F(ItemDetailsReportTest, CvRowColumns)
{
    clsItem esu = loco(QStringLiteral("L"));
    esu.setFlagAt(6, u'6');
    esu.setIndexPages(1);
    const CvCatalogue &cat = CvCatalogue::shared();
    // The first column gives the index page and the CV number: block 5 row 0 prints as 1.385,
    // block 2 as 0.257.
    EXPECT_TRUE(CvBlocks::textRow(esu, 5, 0, cat).startsWith(QLatin1String("1.385 ")));
    EXPECT_TRUE(CvBlocks::textRow(esu, 2, 0, cat).startsWith(QLatin1String("0.257 ")));
    EXPECT_TRUE(CvBlocks::csvRow(esu, 5, 0, cat).startsWith(QLatin1String("X1H-001, 1-385,")));
    // A name that fits is padded with three spaces after its width.
    EXPECT_EQ(CvBlocks::nameColumn(QString(59, u'n'), 59), QString(59, u'n') + QLatin1String("   "));
    // A longer name is cut to 59 characters and marked with "..", keeping the same total width of
    // 62.
    EXPECT_EQ(CvBlocks::nameColumn(QString(62, u'n'), 59), QString(59, u'n') + QLatin1String(".. "));
}

} // namespace

namespace {

// All three outputs come from one item list and one set of choices, so the golden files stay in
// step with each other.
TEST_F(ItemDetailsReportTest, TextRtfAndCsvFilesMatchTheirGoldens)
{
    clsItem engine = loco(QStringLiteral("Class 08 {Shunter}"), 8);
    engine.setMainCV(2, 12);    // acceleration
    // Index 28 also selects the extended address built from indices 16 and 17.
    engine.setMainCV(28, 0x26); // long address, speed table, alternate power
    engine.setMainCV(16, 0xC4);
    engine.setMainCV(17, 0xD2);
    engine.setMainCV(11, 1);
    // Fills the 28 speed-table entries with 0, 9, 18 and so on up to 243.
    for (int s = 0; s < 28; ++s)
        engine.setMainCV(66 + s, quint8(9 * s));
    engine.setMainCV(32, 1);
    engine.setMainCV(33, 2);
    clsItem points = accessory(QStringLiteral("Yard Points"), 2);
    points.setHiddenCV(112, 1);
    points.setHiddenCV(0, 17);
    points.setHiddenCV(1, 18);
    points.setFunctionName(0, QStringLiteral("East"));
    const std::vector<clsItem> items{engine, points};
    ReportChoices c;
    // Uses the non-A4 page length of 60 lines and only the Base Hi block.
    c.a4 = false;
    c.selCVs = true;
    c.blocks[1] = true;
    CapturedFile text, rtf, csv;
    ReportFile t(text.buffer), r(rtf.buffer), v(csv.buffer);
    ItemDetailsReport::writeText(t, rowsOf(items), c, testDate(), CvCatalogue::shared());
    ItemDetailsReport::writeRtf(r, rowsOf(items), c, testDate(), CvCatalogue::shared());
    ItemDetailsReport::writeCsv(v, rowsOf(items), c, testDate(), CvCatalogue::shared());
    // The golden helper receives the bytes just written as well as the golden file's name.
    EXPECT_EQ(text.bytes, golden("details.txt", text.bytes));
    EXPECT_EQ(rtf.bytes, golden("details.rtf", rtf.bytes));
    EXPECT_EQ(csv.bytes, golden("details.csv", csv.bytes));
}

} // namespace
