// End to end: a diagram window of the operator's program against a simulated station through the program's own
// link and command server. A double-click on a turnout cell puts its accessory command on the station's line and
// the cell follows.
#include "TestMain.h"
#include "../common/StationTest.h"
#include "AccessibleEvents.h"

#include "mimic/CellPictures.h"
#include "mimic/DemoMimicSet.h"
#include "mimic/MimicPainter.h"
#include "mimic/MimicPanel.h"
#include "mimic/frmMimic.h"

#include <QAccessible>
#include <QApplication>
#include <QTest>

namespace {

class MimicEndToEnd : public StationTest
{
protected:
    MimicState mimic;
    std::unique_ptr<MimicPanel> panel;
    std::unique_ptr<frmMimic> station;

    QString picture(int c, int r)
    {
        return CellPictures::key(MimicPainter::look(mimic.MimicSet.at(0), c, r, ms).picture);
    }

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(startStation());
        // Address 5 (the crossover, second leg drawn as 3005) belongs to an item.
        ms.turnoutsOwned().TurnoutTable[5][1] = 1;
        ms.turnoutsOwned().TurnoutTable[5][0] = 0x2000 | 0x0300;

        panel = std::make_unique<MimicPanel>(mimic, ms);
        const QString path = dir.filePath(QStringLiteral("demo.lmd"));
        ASSERT_TRUE(MimicFile::write(path, DemoMimicSet::diagrams()).ok());
        ASSERT_TRUE(panel->LoadMimicSet(path).ok());
        station = std::make_unique<frmMimic>(*panel, 1);
        frmMimic::Requests r;
        r.operate = [this](frmMimic &w) { panel->operateCell(w.iMimicNo(), w.LastCol, w.LastRow); };
        station->setRequests(r);
        station->show();

        startSession();
        ASSERT_TRUE(waitConnected()) << trail();
    }

    void TearDown() override
    {
        station.reset();
        StationTest::TearDown();
    }
};

TEST_P(MimicEndToEnd, ADoubleClickOnATurnoutPutsItsCommandOnTheLine)
{
    ASSERT_EQ(picture(6, 5), QStringLiteral("TC421"));
    QTest::mouseDClick(station.get(), Qt::LeftButton, {}, station->cellRect(6, 5).center());
    EXPECT_TRUE(waitUntil([&] { return received(QStringLiteral("AD 00 05 04 00")); }, 60000));
    EXPECT_EQ(picture(6, 5), QStringLiteral("TC812"));
    EXPECT_EQ(CellPictures::key(MimicPainter::look(mimic.MimicSet.at(0), 7, 6, ms).picture), QStringLiteral("TB832"));
    QTest::mouseDClick(station.get(), Qt::LeftButton, {}, station->cellRect(6, 5).center());
    EXPECT_TRUE(waitUntil([&] { return received(QStringLiteral("AD 00 05 03 00")); }, 60000));
    EXPECT_EQ(picture(6, 5), QStringLiteral("TC421"));
}

// By keys: the arrows bring the current cell to the turnout, Enter throws it as a double click does, and the cell
// as a screen reader reads it follows the station.
TEST_P(MimicEndToEnd, EnterOnATurnoutCellThrowsItAndTheCellSaysWhichWayItLies)
{
    station->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(station.get(), 60000));
    ASSERT_TRUE(waitUntil([&] { return station->hasFocus(); }, 60000));
    const auto keyTo = [&](Qt::Key k, int times) {
        for (int i = 0; i < times; ++i)
            QTest::keyClick(station->windowHandle(), k);
    };
    keyTo(Qt::Key_Right, 6);
    keyTo(Qt::Key_Down, 5);
    QAccessibleInterface *grid = QAccessible::queryAccessibleInterface(station.get())->child(0);
    ASSERT_TRUE(grid && grid->tableInterface());
    QAccessibleInterface *cell = grid->tableInterface()->cellAt(5, 6);
    ASSERT_TRUE(cell);
    EXPECT_TRUE(cell->state().focused);
    EXPECT_TRUE(cell->text(QAccessible::Name).startsWith(QLatin1String("Turnout 0005 Normal")))
        << cell->text(QAccessible::Name).toStdString();
    a11y::EventLog heard;
    ASSERT_TRUE(heard.start());
    QTest::keyClick(station->windowHandle(), Qt::Key_Return);
    EXPECT_TRUE(waitUntil([&] { return received(QStringLiteral("AD 00 05 04 00")); }, 60000));
    EXPECT_TRUE(cell->text(QAccessible::Name).startsWith(QLatin1String("Turnout 0005 Reverse")))
        << cell->text(QAccessible::Name).toStdString();
    // The throw is told once, by its new name, however often the diagram was redrawn for it.
    EXPECT_TRUE(waitUntil([&] { return ms.queue.bQueueEmpty(); }, 60000));
    QCoreApplication::processEvents();
    QStringList told;
    for (const a11y::Heard &h : heard.heard())
        if (h.type == QAccessible::NameChanged && h.name.startsWith(QLatin1String("Turnout 0005")))
            told << h.name;
    ASSERT_EQ(told.size(), 1) << told.join(QLatin1String(" | ")).toStdString();
    EXPECT_TRUE(told.first().startsWith(QLatin1String("Turnout 0005 Reverse"))) << told.first().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Systems, MimicEndToEnd, ::testing::Values("powercab", "powerpro"));

} // namespace

MORVANE_TEST_MAIN(MimicEndToEndTest)
{
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
