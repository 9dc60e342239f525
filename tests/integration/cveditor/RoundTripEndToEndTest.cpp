// End to end, as a user checks a decoder: CVs changed in one editor are programmed through the Program dialog,
// then read through the Read/Verify dialog of a fresh editor of the same item, whose working copy still holds
// the list's old values; the values read are the values written. Once per programming-track mode (paged,
// direct, register, address, and an index page's CV through its page selection) and for the main line, whose
// operations-mode writes cannot be read back there: the station's '!' marks them written, and the decoder,
// moved to the programming track, is read in direct mode. On a serial PowerPro and on a PowerCab behind the
// USB interface.
#include "TestMain.h"
#include "CvEditorStation.h"

#include <QApplication>

namespace {

struct Cell {
    int grid, k;
    quint8 value;
    int stationCv; // the decoder's CV as the station numbers it
};

struct RoundTrip {
    const char *name;
    const char *key; // the list entry
    int pageOption;  // the editor's view: 0 CVs 1-128, 2 index page 1 (CVs 257-384 of the page)
    bool main;       // written on the main line
    int writeMode;   // on the programming track: 0 paged, 1 direct, 2 register, 3 address
    int readMode;    // the same numbers
    std::vector<Cell> cells;
    QStringList writeLines; // commands the station must have received for the writes ({} on the main line)
    QString readLine;       // the read command of the first cell
};

} // namespace

class RoundTripEndToEnd : public CvEditorStation
{
protected:
    void SetUp() override
    {
        items.push_back(loco(QStringLiteral("Switcher 3"), 3));
        clsItem indexed = loco(QStringLiteral("Indexed 5"), 5);
        indexed.setIndexPages(1);
        items.push_back(indexed);
        ASSERT_NO_FATAL_FAILURE(startEditorStation());
    }

    frmConfigVars *openAt(const RoundTrip &c)
    {
        frmConfigVars *e = open(QString::fromLatin1(c.key));
        if (e && c.pageOption != 0)
            e->selectView(c.pageOption, 0);
        return e;
    }

    // The commands the station has received so far, as its log writes them.
    QStringList receivedLines() const
    {
        QFile f(log);
        return f.open(QIODevice::ReadOnly)
                   ? QString::fromLatin1(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)
                   : QStringList();
    }

    // The main line's write of CV 3 to locomotive address 3: the USB interface's own command, or an NMRA
    // operations-mode packet queued on a serial station.
    QString mainWrite(quint8 value) const
    {
        return usb() ? QStringLiteral("AE 00 03 00 03 %1").arg(value, 2, 16, QLatin1Char('0')).toUpper()
                     : QStringLiteral("95 08 03 EC 02 %1 %2")
                           .arg(value, 2, 16, QLatin1Char('0'))
                           .arg(0x03 ^ 0xEC ^ 0x02 ^ value, 2, 16, QLatin1Char('0'))
                           .toUpper();
    }
};

TEST_P(RoundTripEndToEnd, WhatIsWrittenIsReadBack)
{
    const RoundTrip cases[] = {
        {"paged", "L1", 0, false, 0, 0, {{0, 3, 25, 3}, {0, 4, 26, 4}}, {"A0 00 03 19", "A0 00 04 1A"}, "A1 00 03"},
        {"direct", "L1", 0, false, 1, 1, {{0, 3, 27, 3}, {0, 5, 200, 5}}, {"A8 00 03 1B", "A8 00 05 C8"}, "A9 00 03"},
        {"register", "L1", 0, false, 2, 2, {{0, 3, 28, 3}, {0, 4, 29, 4}}, {"A6 03 1C", "A6 04 1D"}, "A7 03"},
        {"index page", "L2", 2, false, 0, 0, {{4, 1, 77, 1281}}, {"A0 00 20 01", "A0 01 01 4D"}, "A1 01 01"},
        {"main line", "L1", 0, true, 0, 1, {{0, 3, 40, 3}, {0, 4, 41, 4}}, {}, "A9 00 03"},
        // Last: the decoder answers to its new address afterwards.
        {"address", "L1", 0, false, 3, 3, {{0, 1, 5, 1}}, {"A6 06 01", "A6 01 05"}, "A7 01"},
    };
    for (const RoundTrip &c : cases) {
        SCOPED_TRACE(c.name);
        const qsizetype before = receivedLines().size();
        auto sent = [&](const QString &line) { return receivedLines().mid(before).contains(line); };
        // The decoder starts with other values than those to be written.
        for (const Cell &cell : c.cells)
            ASSERT_TRUE(sim->control(QStringLiteral("cv %1 %2").arg(cell.stationCv).arg(quint8(~cell.value))));

        frmConfigVars *e = openAt(c);
        ASSERT_TRUE(e);
        for (const Cell &cell : c.cells)
            ASSERT_TRUE(e->editSession().setCV(cell.grid, cell.k, cell.value, false));
        frmProgramCVs *d = program(e, c.main, 2, c.writeMode);
        ASSERT_TRUE(d);
        ASSERT_TRUE(ends(d));
        EXPECT_EQ(d->resultText(), QStringLiteral("Programming Completed Successfully"));
        for (const Cell &cell : c.cells) {
            EXPECT_EQ(e->session().grids.colour(cell.grid, cell.k), CvGrids::Done) << "CV cell " << cell.k;
            EXPECT_EQ(simCv(cell.stationCv), cell.value) << "CV " << cell.stationCv;
        }
        for (const QString &line : c.writeLines)
            EXPECT_TRUE(sent(line)) << line.toStdString();
        if (c.main) {
            EXPECT_TRUE(sent(mainWrite(c.cells.front().value))) << mainWrite(c.cells.front().value).toStdString();
        }
        expectGivenBack();
        child<QPushButton>(d, QStringLiteral("cmdProgQuit"))->click();
        editors.clear();

        frmConfigVars *r = openAt(c);
        ASSERT_TRUE(r);
        for (const Cell &cell : c.cells) {
            ASSERT_NE(CvGrids::value(r->session().EditItem, cell.grid, cell.k, false), cell.value);
            selectCell(r, cell.k, &cell == &c.cells.front() ? Qt::NoModifier : Qt::ControlModifier);
        }
        EXPECT_EQ(read(r, c.readMode, 1), QStringLiteral("Read/Verify Completed Successfully"));
        for (const Cell &cell : c.cells) {
            EXPECT_EQ(CvGrids::value(r->session().EditItem, cell.grid, cell.k, false), cell.value)
                << "CV cell " << cell.k;
            EXPECT_EQ(r->session().grids.colour(cell.grid, cell.k), CvGrids::Changed) << "CV cell " << cell.k;
        }
        EXPECT_TRUE(sent(c.readLine)) << c.readLine.toStdString();
        finishRead(r);
        expectGivenBack();
        editors.clear();
    }
}

INSTANTIATE_TEST_SUITE_P(Systems, RoundTripEndToEnd, ::testing::Values("powercab", "powerpro"));

MORVANE_TEST_MAIN(RoundTripEndToEndTest)
{
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
