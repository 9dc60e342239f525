/*
 * Checks the list reports built by ListReports: route macros, auxiliary input unit allocations,
 * turnouts and track blocks. Each is checked as a PagedReport for text, RTF and printing and also
 * as a CSV writer. Tests fill the state tables directly, render them with the fixed test date, and
 * compare exact line text, page and line counts, and CSV rows. The AIU tests use a small fixture
 * that holds the three tables and an AiuReportData pointing at them.
 */
#include "core/state/AiuTables.h"
#include "core/state/TurnoutTables.h"
#include "core/state/BlockTables.h"
#include "print/ListReports.h"
#include "print/ReportFile.h"
#include "ReportTestData.h"

#include <gtest/gtest.h>

using namespace reporttest;
using ListReports::MacroGrid;

namespace {

class ListReportsTest : public ::testing::Test
{
protected:
    void SetUp() override { QLocale::setDefault(QLocale::c()); }

    // Gives a macro a single entry. The tests below use this to decide which macros print as their
    // own lines and which fall into a blank run.
    static void fill(MacroGrid::Macro &m) { m.entries[0] = QStringLiteral("0001 N"); }
    // Lays the grid out on A4 and flattens all pages into one list. Each empty line becomes "-"
    // and each other line becomes characters 1 to 3, which hold the macro number (" 007 ..." in
    // the next test).
    QStringList macroLines(const MacroGrid &g, bool selection)
    {
        QStringList out;
        for (const PagedReport::Page &p : ListReports::routeMacros(g, true, selection, testDate()).pages)
            for (const PagedReport::Line &l : p)
                out << (l.text.isEmpty() ? QStringLiteral("-") : l.text.mid(1, 3));
        return out;
    }
};

TEST_F(ListReportsTest, MacroLineAndCsvRow)
{
    MacroGrid g;
    MacroGrid::Macro &m = g.macros[7];
    // The colour code "C2" is expected to print as "Red" padded to eight columns. The entries lose
    // their inner space: "0123 N" becomes "0123N", and "> 012" becomes ">012".
    m.colour = QStringLiteral("C2");
    m.description = QStringLiteral("Yard Entry");
    m.entries[0] = QStringLiteral("0123 N");
    m.entries[1] = QStringLiteral("0124 R");
    m.entries[2] = QStringLiteral("> 012");
    const PagedReport r = ListReports::routeMacros(g, true, false, testDate());
    ASSERT_EQ(r.pages.size(), 1);
    const QString line = r.pages[0][1].text;
    EXPECT_EQ(line,
              QStringLiteral(" 007  Red     Yard Entry                0123N  0124R  >012  ") + QString(7 * 7, u' '));
    EXPECT_EQ(line.size(), 109);
    // The heading's "01" sits one character to the right of where the first entry starts in the
    // body line.
    EXPECT_EQ(r.heading.indexOf(QLatin1String("01")), line.indexOf(QLatin1String("0123N")) + 1);

    CapturedFile out;
    ReportFile f(out.buffer);
    ListReports::routeMacrosCsv(f, g, false, testDate());
    const QStringList rows = out.lines();
    // Row 0 has thirteen blank fields. Row 1 is the file row, and row 4 holds the column headings.
    // In row 6 the colour keeps its padding, a three-character entry is padded to five, and each
    // unused entry is a single space.
    EXPECT_EQ(rows[0], QLatin1String(" , , , , , , , , , , , , "));
    EXPECT_EQ(rows[1], QLatin1String(",,,,,,,,,,,,")); // no route list: the file row holds only the commas
    EXPECT_EQ(rows[4], QLatin1String("Macro,Colour,Description,01,02,03,04,05,06,07,08,09,10"));
    EXPECT_EQ(rows[6], QStringLiteral("7,Red     ,Yard Entry,0123N,0124R,>012 ,") + QStringLiteral(" ,").repeated(7));
}

TEST_F(ListReportsTest, RunsOfMacrosLeftOutShowAsOneBlankLineEach)
{
    MacroGrid g;
    EXPECT_EQ(macroLines(g, false), QStringList{"-"});
    g.macros[3].selected = g.macros[4].selected = true;
    fill(g.macros[3]);
    fill(g.macros[4]);
    // Only macros 3 and 4 are selected and filled, so the unselected macros before them and the
    // ones after them each collapse into one blank line.
    EXPECT_EQ(macroLines(g, true), (QStringList{"-", "003", "004", "-"}));
    MacroGrid h;
    h.macros[5].selected = h.macros[6].selected = true;
    fill(h.macros[6]);
    // Macro 5 is selected but has no entry, and macro 6 is filled. The expected list has two blank
    // lines before 006, one more than the case above where both selected macros had entries.
    EXPECT_EQ(macroLines(h, true), (QStringList{"-", "-", "006", "-"}));
}

TEST_F(ListReportsTest, MacroPagesOnA4AndLetter)
{
    MacroGrid g;
    for (auto &m : g.macros)
        fill(m);
    // With every macro filled, both page sizes give seven pages, but the last page holds 22 lines
    // on A4 and 10 on Letter.
    for (const auto &[a4, pages, last] : {std::tuple{true, 7, 22}, std::tuple{false, 7, 10}}) {
        const PagedReport r = ListReports::routeMacros(g, a4, false, testDate());
        ASSERT_EQ(r.pages.size(), pages);
        EXPECT_EQ(r.pages.last().size(), last);
    }
    MacroGrid part;
    // Filling macros 0 to 38 on A4 gives a second page that holds only the one blank line standing
    // for the unfilled macros after them.
    for (int n = 0; n <= 38; ++n)
        fill(part.macros[size_t(n)]);
    const PagedReport r = ListReports::routeMacros(part, true, false, testDate());
    ASSERT_EQ(r.pages.size(), 2);
    EXPECT_EQ(r.pages[1].size(), 1);
    EXPECT_TRUE(r.pages[1][0].text.isEmpty());
}

// Holds the three tables by value and an AiuReportData that points at them. The pointers refer to
// this object, so the fixture has to be used where it was built and not copied.
struct AiuFixture {
    AiuTables aiu;
    TurnoutTables turnouts;
    BlockTables blocks;
    ListReports::AiuReportData data;
    AiuFixture(std::initializer_list<int> units)
    {
        // Each listed unit number is stored at its own index in AIUAllocated, and allocCount is
        // the number of units given.
        for (int n : units)
            aiu.AIUAllocated[size_t(n)] = qint16(n);
        data.aiu = &aiu;
        data.turnouts = &turnouts;
        data.blocks = &blocks;
        data.allocCount = int(units.size());
        blocks.reset();
    }
};

TEST_F(ListReportsTest, AiuBlocksAreNeverSplitAndFivePerPage)
{
    AiuFixture six({1, 2, 3, 4, 5, 6});
    const PagedReport r = ListReports::aiuAllocations(six.data, true, testDate());
    // Each unit takes 11 lines and is never split across pages. Five units fill 55 of the 63 lines
    // on page 1, and the sixth unit starts page 2.
    ASSERT_EQ(r.pages.size(), 2);
    EXPECT_EQ(r.pages[0].size(), 55);
    EXPECT_EQ(r.pages[1].size(), 11);
    EXPECT_EQ(r.linesPerPage, 63);
    CapturedFile out;
    ReportFile f(out.buffer);
    r.writeText(f);
    const QStringList lines = out.lines();
    ASSERT_EQ(lines.size(), 2 * 65 + 1); // 63 lines, an empty line and the page line, twice, and one between
    EXPECT_TRUE(lines[64].startsWith(QLatin1String("Page 1")));
}

TEST_F(ListReportsTest, AiuHeadingsAndInputs)
{
    AiuFixture two({48, 50});
    // Marks unit 50 as detected, so its heading reads "Connected" while unit 48's reads "Not
    // Connected".
    two.data.detected[0] = 50;
    two.data.detectedCount = 1;
    two.aiu.AIUInputs[48][0] = qint16(12 | 0x2000);
    two.aiu.AIUInputStates[48][0] = QStringLiteral("E");
    two.blocks.BlockNames[12] = QStringLiteral("  Up Main  ");
    two.aiu.AIUInputs[48][7] = 3005;
    two.turnouts.LinkNames[5] = QStringLiteral("A name longer than twenty-four");
    const PagedReport r = ListReports::aiuAllocations(two.data, true, testDate());
    ASSERT_EQ(r.pages.size(), 1);
    const PagedReport::Page &p = r.pages[0];
    EXPECT_EQ(p[0].text, QLatin1String("Auxiliary Input Unit : 48 - Not Connected"));
    EXPECT_TRUE(p[0].bold && p[1].bold && !p[2].bold);
    EXPECT_EQ(p[11].text, QLatin1String("Auxiliary Input Unit : 50 - Connected"));
    // Input 01 shows block 12 with the state letters "BE", and the block name is trimmed of
    // spaces. Input 08 shows 3005 with a linked name cut to 24 characters. The left half is padded
    // to 38 columns before the right half starts.
    EXPECT_EQ(p[2].text, QStringLiteral(" 01 0012  BE  Up Main").leftJustified(38) +
                             QStringLiteral("     08 3005  TN  A name longer than twent"));

    CapturedFile out;
    ReportFile f(out.buffer);
    ListReports::aiuAllocationsCsv(f, two.data, testDate());
    const QStringList rows = out.lines();
    // In the CSV, row 4 is unit 48's heading and row 7 is its first input. Row 20 is input 14,
    // which has no name and so gets a blank field padded to 24. Row 21 is the all-comma line that
    // separates units.
    EXPECT_EQ(rows[4], QLatin1String("Auxiliary Input Unit : 48 - Not Connected,,,"));
    EXPECT_EQ(rows[7], QLatin1String("01,0012,BE,Up Main                 "));
    EXPECT_EQ(rows[20], QLatin1String("14,0000,TN,                        "));
    EXPECT_EQ(rows[21], QLatin1String(",,,,"));

    AiuFixture none({});
    CapturedFile empty;
    ReportFile e(empty.buffer);
    ListReports::aiuAllocationsCsv(e, none.data, testDate());
    // With no unit allocated, only the blank title row is written.
    EXPECT_EQ(empty.lines(), QStringList{" , , , "});
}

TEST_F(ListReportsTest, TurnoutLines)
{
    TurnoutTables t;
    // Gives turnout a an entry in column 1 and an output name; the report lists these three
    // turnouts in number order, 5, 12, 20.
    auto drive = [&](int a, const QString &name) {
        t.TurnoutTable[size_t(a)][1] = 1;
        t.OutputNames[size_t(a)] = name;
    };
    drive(12, QStringLiteral("Crossover"));
    t.TurnoutTable[12][0] = qint16(0x1000 | 0x2000);
    // Worked value: 2 * 16 + 3 = 35 prints as "02-04". The multiple of 16 gives the first pair,
    // and the remainder plus one gives the second.
    t.TurnoutTable[12][4] = 2 * 16 + 3; // turnout 3012 sensed by AIU 2 input 4
    t.LinkNames[12] = QStringLiteral("Crossover far");
    drive(20, QStringLiteral("Siding"));
    t.TurnoutTable[20][0] = qint16(0x1000 | 0x4000 | 0x80); // T wins over R
    t.TurnoutTable[20][4] = 5;
    drive(5, QStringLiteral("Goods"));
    // Turnout 5 has its sense value in column 3, not 4, and it prints at the "02-04" position
    // right after its number.
    t.TurnoutTable[5][3] = 2 * 16 + 3;
    const PagedReport r = ListReports::turnouts(t, true, QStringLiteral("/m.lmd"), testDate());
    ASSERT_EQ(r.pages.size(), 1);
    const PagedReport::Page &p = r.pages[0];
    ASSERT_EQ(p.size(), 3);
    EXPECT_EQ(p[0].text, QLatin1String("  0005  02-04 Goods                   "));
    EXPECT_EQ(p[1].text,
              QLatin1String("  0012  00-00 Crossover                 3012   N  02-04 Crossover far           "));
    EXPECT_EQ(p[2].text,
              QLatin1String("  0020  00-00 Siding                    0005   T  02-04 Goods                   "));

    CapturedFile out;
    ReportFile f(out.buffer);
    ListReports::turnoutsCsv(f, t, QStringLiteral("/m.lmd"), testDate());
    const QStringList rows = out.lines();
    // Row 1 holds the list path, and row 5 is empty before the data. Row 6 has turnout 5 with four
    // empty trailing fields, and row 7 keeps the same seven fields.
    EXPECT_EQ(rows[1], QLatin1String("/m.lmd,,,,,,"));
    EXPECT_EQ(rows[5], QString());
    EXPECT_EQ(rows[6], QLatin1String("0005, 02-04,Goods                   ,,,,"));
    EXPECT_EQ(rows[7].count(u','), 6);

    // A name with a comma stays in its own field.
    t.OutputNames[5] = QStringLiteral("Goods, east");
    CapturedFile quoted;
    ReportFile q(quoted.buffer);
    ListReports::turnoutsCsv(q, t, QStringLiteral("/m.lmd"), testDate());
    // A name with a comma is padded to 24 characters inside its quotes, both in its own row and
    // where turnout 20 refers to it.
    EXPECT_EQ(quoted.lines()[6], QLatin1String("0005, 02-04,\"Goods, east             \",,,,"));
    EXPECT_EQ(quoted.lines()[8],
              QLatin1String("0020, 00-00,Siding                  ,0005,T, 02-04,\"Goods, east             \""));
}

TEST_F(ListReportsTest, TrackBlockLinesAndEmptyList)
{
    BlockTables b;
    b.reset();
    // Worked value: 5 * 16 prints as "05-01", following the same rule as the turnout sense values.
    b.BlockTable[603] = 5 * 16;
    b.BlockNames[603] = QStringLiteral("Station");
    b.BlockTable[7] = 0x800; // only occupied
    b.BlockNames[1] = QStringLiteral("Named");
    // Block 7 has table data but no name, and block 1 has a name but no data; both are listed.
    // Letter gives 57 lines a page.
    const PagedReport r = ListReports::trackBlocks(b, false, QStringLiteral("/m.lmd"), testDate());
    ASSERT_EQ(r.pages.size(), 1);
    EXPECT_EQ(r.linesPerPage, 57);
    const PagedReport::Page &p = r.pages[0];
    ASSERT_EQ(p.size(), 3);
    EXPECT_EQ(p[0].text, QLatin1String(" 0001   00-00   Named"));
    EXPECT_EQ(p[1].text, QLatin1String(" 0007   00-00   "));
    EXPECT_EQ(p[2].text, QLatin1String(" 0603   05-01   Station"));

    BlockTables none;
    none.reset();
    CapturedFile text, rtf, csv;
    ReportFile t(text.buffer), rf(rtf.buffer), c(csv.buffer);
    // An empty block list gives no text, an RTF frame of three lines, and CSV title and heading
    // rows only.
    const PagedReport empty = ListReports::trackBlocks(none, true, QString(), testDate());
    empty.writeText(t);
    empty.writeRtf(rf);
    ListReports::trackBlocksCsv(c, none, QString(), testDate());
    EXPECT_TRUE(text.bytes.isEmpty());
    EXPECT_EQ(rtf.lines().size(), 3);
    EXPECT_EQ(csv.lines(), (QStringList{" , , ", "Block,AIU-In,BlockName"}));
}

TEST_F(ListReportsTest, ListPagesAreFilledToTheirLength)
{
    BlockTables b;
    b.reset();
    for (int n = 1; n <= 62; ++n) // 61 lines per A4 page, and one more
        b.BlockNames[size_t(n)] = QStringLiteral("B");
    CapturedFile rtf;
    ReportFile f(rtf.buffer);
    ListReports::trackBlocks(b, true, QStringLiteral("C:\\a\\b.lmd"), testDate()).writeRtf(f);
    const QStringList lines = rtf.lines();
    EXPECT_EQ(lines[2], QLatin1String("\\b Block  AIU-In   Block Name\\b0\\par\\par"));
    const QString firstFoot = lines[2 + 1 + 61];
    EXPECT_TRUE(firstFoot.startsWith(QLatin1String("\\par\\b Page 1    Printed : 14 Dec 2026")));
    EXPECT_TRUE(firstFoot.endsWith(QLatin1String("C:\\\\a\\\\b.lmd\\b0\\par\\page")));
    // Page 2 holds one block and is filled out with 60 empty \par lines to reach its 61 lines. The
    // last page does not end in \page.
    EXPECT_EQ(lines[2 + 1 + 61 + 3], QStringLiteral("\\par").repeated(60));
    EXPECT_FALSE(lines[lines.size() - 2].endsWith(QLatin1String("\\page")));
}

} // namespace
