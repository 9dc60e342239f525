/*
 * Checks the item summary report: the fixed columns of each body line, how layout splits rows into
 * pages, and the text, RTF and CSV files written from the same rows. Each test builds ItemRows
 * from clsItem values with the shared test data helpers. It either lays them out with
 * ItemSummaryReport::layout and writes the resulting PagedReport, or calls writeCsv straight from
 * the rows. It then compares exact strings, line counts or golden files.
 */
#include "print/ItemSummaryReport.h"
#include "print/ReportFile.h"
#include "ReportTestData.h"

#include <gtest/gtest.h>

#include <QFile>

using namespace reporttest;

namespace {

// Fixture for the summary tests: two items whose names hold braces and a backslash, the rows made
// from them, and default report choices that each test may change.
class ItemSummaryReportTest : public ::testing::Test
{
protected:
    // Sets the C locale before each test, so dates and numbers format the same whatever machine
    // runs the tests.
    void SetUp() override { QLocale::setDefault(QLocale::c()); }
    std::vector<clsItem> items{loco(QStringLiteral("Class 66 {Freight}")),
                               accessory(QStringLiteral("Yard \\ Points"), 4)};
    // Built once from items when the fixture is made; a test that replaces items must rebuild rows
    // itself, as the CSV quoting test does.
    ItemRows rows = rowsOf(items);
    ReportChoices choices;
};

TEST_F(ItemSummaryReportTest, DescriptionIsCutToLeaveTwoColumnsOfDots)
{
    ListRow row;
    row.cols[1] = QStringLiteral("Loco");
    // Lengths 34, 35 and 36: 34 characters fit whole, while 35 and 36 are both cut to 34
    // characters plus two dots. The padded 37-column field therefore holds at most 36 visible
    // characters and at least one space.
    for (const auto &[length, shown] : {std::pair{34, QString(34, u'd')}, std::pair{35, QString(34, u'd') + ".."},
                                        std::pair{36, QString(34, u'd') + ".."}}) {
        row.text = QString(length, u'd');
        EXPECT_EQ(ItemSummaryReport::bodyLine(row, false).left(37), shown.leftJustified(37, u' ')) << length;
    }
}

TEST_F(ItemSummaryReportTest, AddressesEndInOneColumnAndTheControllerClosesUp)
{
    ListRow acc;
    acc.cols = {QString(),
                QStringLiteral("Access'y"),
                QStringLiteral("A__S"),
                QStringLiteral(">0012"),
                QStringLiteral(" 0000"),
                QStringLiteral("HH 01 Rd"),
                QStringLiteral("   ")};
    ListRow loc = acc;
    loc.cols[1] = QStringLiteral("Loco");
    loc.cols[3] = QStringLiteral(">003");
    loc.cols[5] = QStringLiteral("NC 05");
    // Width of the description field, as the previous test shows, so every offset below is counted
    // from the end of it.
    const int d = 37;
    const QString a = ItemSummaryReport::bodyLine(acc, false), l = ItemSummaryReport::bodyLine(loc, false);
    // Worked offsets: ">0012" fills columns 53 to 57 and ">003" fills 54 to 57, so addresses of
    // either length end in the same column.
    EXPECT_EQ(a.mid(d + 16, 5), QLatin1String(">0012"));
    EXPECT_EQ(l.mid(d + 17, 4), QLatin1String(">003"));
    EXPECT_EQ(a.mid(d + 10, 4), QLatin1String("A__ "));
    // The controller text "HH 01 Rd" loses its inner spaces and is padded to nine columns; the
    // whole line is 81 characters.
    EXPECT_EQ(a.mid(d + 31, 9), QLatin1String("HH01Rd   "));
    EXPECT_EQ(l.mid(d + 31, 9), QLatin1String("NC05     "));
    EXPECT_EQ(a.size(), 81);
}

TEST_F(ItemSummaryReportTest, TextRtfAndCsvFilesMatchTheirGoldens)
{
    choices.a4 = false;
    // Text and RTF come from one PagedReport. The CSV is written from the rows directly, not from
    // pages, so it has no page breaks.
    choices.landscape = true; // 41 body lines a page keep the goldens short
    const PagedReport report = ItemSummaryReport::layout(rows, choices, testDate());
    CapturedFile text, rtf, csv;
    ReportFile t(text.buffer), r(rtf.buffer), c(csv.buffer);
    report.writeText(t);
    report.writeRtf(r);
    ItemSummaryReport::writeCsv(c, rows, choices, testDate());
    EXPECT_EQ(text.bytes, golden("summary.txt", text.bytes));
    EXPECT_EQ(rtf.bytes, golden("summary.rtf", rtf.bytes));
    EXPECT_EQ(csv.bytes, golden("summary.csv", csv.bytes));
}

TEST_F(ItemSummaryReportTest, ACsvFieldWithACommaOrAQuoteStaysOneField)
{
    // The first name holds a comma, double quotes, braces and a backslash. Only the comma and the
    // quotes change how the CSV field is written.
    items = {loco(QStringLiteral("GP9, \"Road\" {Sw}\\1752")), loco(QStringLiteral("Plain"), 4)};
    rows = rowsOf(items);
    rows.itemListFile = QStringLiteral("/home/op/Layouts, old/Layout.itl");
    CapturedFile out;
    ReportFile f(out.buffer);
    ItemSummaryReport::writeCsv(f, rows, choices, testDate());
    const QStringList lines = out.lines();
    // Row 1 holds the item list path, quoted because of its comma, then the printed date, then
    // empty fields up to seven columns. The quoted name in row 4 has its inner quotes doubled, and
    // the plain name in row 5 is left unquoted.
    EXPECT_EQ(lines[1], QLatin1String("\"/home/op/Layouts, old/Layout.itl\",Printed : 14 Dec 2026,,,,,"));
    EXPECT_EQ(lines[4], QLatin1String("\"GP9, \"\"Road\"\" {Sw}\\1752\",Loco,__P_,>003, 0000, ,28 "));
    EXPECT_EQ(lines[5], QLatin1String("Plain,Loco,__P_,>004, 0000, ,28 "));
}

TEST_F(ItemSummaryReportTest, APageClosesOnlyWhenFullSoUncheckedRowsAfterItAddABlankPage)
{
    // 62 rows on A4 portrait (61 body lines a page), the first 61 checked: the last, unchecked row is examined
    // on a page of its own, which prints blank.
    std::vector<clsItem> many(62, loco(QStringLiteral("Loco")));
    ItemRows r = rowsOf(many);
    // Stops one short of the end, so only the last of the 62 rows stays unchecked.
    for (size_t i = 0; i + 1 < r.rows.size(); ++i)
        r.rows[i].checked = true;
    choices.items = ItemChoice::Checked;
    const PagedReport report = ItemSummaryReport::layout(r, choices, testDate());
    ASSERT_EQ(report.pages.size(), 2);
    EXPECT_EQ(report.pages[0].size(), 61);
    EXPECT_TRUE(report.pages[1].isEmpty());

    CapturedFile text;
    ReportFile t(text.buffer);
    report.writeText(t);
    const QStringList lines = text.lines();
    // Heading, its empty line, 61 body lines, the empty line and the page line; one empty line between pages.
    ASSERT_EQ(lines.size(), 2 * 65 + 1);
    // Index 64 is the footer of page 1, after 64 lines of heading, blank, 61 body lines and blank.
    // Index 65 separates the pages, 66 starts page 2's heading, and 68, its first body line, is
    // empty. Index 130 is the last footer.
    EXPECT_TRUE(lines[64].startsWith(QLatin1String("Page 1    Printed : 14 Dec 2026")));
    EXPECT_TRUE(lines[66].startsWith(QLatin1String("Description")));
    EXPECT_TRUE(lines[68].trimmed().isEmpty());
    EXPECT_TRUE(lines[130].startsWith(QLatin1String("Page 2    Printed : 14 Dec 2026")));
}

TEST_F(ItemSummaryReportTest, AnEmptyViewMakesNoPage)
{
    rows.rows.clear();
    // With no rows, layout makes no page, so the text file stays empty. The RTF still has its
    // three lines of frame, and the CSV still has its title row and column headings.
    const PagedReport report = ItemSummaryReport::layout(rows, choices, testDate());
    CapturedFile text, rtf, csv;
    ReportFile t(text.buffer), r(rtf.buffer), c(csv.buffer);
    report.writeText(t);
    report.writeRtf(r);
    ItemSummaryReport::writeCsv(c, rows, choices, testDate());
    EXPECT_TRUE(text.bytes.isEmpty());
    EXPECT_EQ(rtf.lines().size(), 3);
    EXPECT_EQ(rtf.lines().last(), QLatin1String("}"));
    EXPECT_EQ(csv.lines(), (QStringList{QStringLiteral(" , , , , , , "),
                                        QStringLiteral("Description,Type,Flags,PrAddr,ExtAddr,Control,SpSts")}));
}

} // namespace
