// End to end: a route found across three diagrams of the demonstration set and switched at once puts its
// turnouts' accessory commands on the simulated station's line, in route order; saved, its macros show in the
// route macro window.
#include "TestMain.h"
#include "../common/StationTest.h"

#include "items/TurnoutWord.h"
#include "mimic/DemoMimicSet.h"
#include "mimic/MimicPanel.h"
#include "mimic/RouteFinder.h"
#include "mimic/RoutePanel.h"
#include "mimic/frmMimic.h"
#include "ncedata/MacroState.h"
#include "ncedata/frmNCEMacroSetup.h"
#include "platform/ScriptedMessages.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

class RouteEndToEnd : public StationTest
{
protected:
    MimicState mimic;
    std::unique_ptr<MimicPanel> panel;
    std::unique_ptr<RouteFinder> finder;
    std::vector<std::unique_ptr<frmMimic>> windows;
    MacroState macros;
    ScriptedMessages macroMessages;
    std::unique_ptr<frmNCEMacroSetup> macroWindow;
    // The messages the finder showed, by title; any is a failure unless the test expects one.
    QStringList shownTitles, shownTexts;
    bool expectMessages = false;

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
        finder = std::make_unique<RouteFinder>(*panel, ms);
        RouteFinder::Services s;
        s.windows = [this] {
            std::vector<frmMimic *> out;
            for (auto &w : windows)
                out.push_back(w.get());
            return out;
        };
        s.message = [this](const QString &text, Msg::Style, const QString &title) {
            if (!expectMessages)
                ADD_FAILURE() << text.toStdString();
            shownTitles << title;
            shownTexts << text;
            return Msg::OK;
        };
        s.macros = [this] { return &macros; };
        s.showMacroWindow = [this]() -> frmNCEMacroSetup * {
            if (!macroWindow)
                macroWindow = std::make_unique<frmNCEMacroSetup>(macros, ms, session->link(), settings, macroMessages,
                                                                 frmNCEMacroSetup::Services{});
            macroWindow->show();
            return macroWindow.get();
        };
        finder->setServices(s);
        for (int n = 1; n <= 3; ++n) {
            auto w = std::make_unique<frmMimic>(*panel, n);
            w->show();
            windows.push_back(std::move(w));
        }
        startSession();
        ASSERT_TRUE(waitConnected()) << trail();
    }

    void TearDown() override
    {
        finder.reset();
        macroWindow.reset();
        windows.clear();
        StationTest::TearDown();
    }

    // What the press dispatcher does on a Ctrl+press.
    RoutePanel &ctrlPress(int n, int c, int r)
    {
        frmMimic &w = *windows[size_t(n - 1)];
        finder->openPanel(w, c, r);
        RoutePanel *p = finder->panel(w);
        EXPECT_TRUE(p && p->isVisible());
        return *p;
    }

    // Line numbers of the commands in the station's log, -1 for one not received.
    std::vector<int> positions(const QStringList &commands) const
    {
        QFile f(log);
        const QStringList lines =
            f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()).split(QLatin1Char('\n')) : QStringList();
        std::vector<int> out;
        for (const QString &c : commands)
            out.push_back(int(lines.indexOf(c)));
        return out;
    }
};

TEST_P(RouteEndToEnd, ARouteSwitchedAtOncePutsItsTurnoutCommandsOnTheLineInOrder)
{
    RoutePanel &start = ctrlPress(1, 2, 6);
    EXPECT_EQ(start.txtSelected->text(), QStringLiteral("Down"));
    start.cmdRouteStart->click();
    start.cmdRteDirn[1]->click();
    RoutePanel &end = ctrlPress(3, 13, 4);
    EXPECT_EQ(end.txtSelected->text(), QStringLiteral("Shed"));
    end.cmdRouteEnd->click();
    end.cmdFindRoute->click();
    ASSERT_EQ(end.txtSelected->text(), QStringLiteral("Route Found"));
    // The trailing crossover leg, the spur points and the branch junction, framed on their own diagrams.
    EXPECT_EQ(windows[0]->routeFrames().size(), 1u);
    EXPECT_EQ(windows[1]->routeFrames().size(), 1u);
    ASSERT_EQ(windows[2]->routeFrames().size(), 1u);
    EXPECT_FALSE(windows[2]->routeFrames()[0].normal);
    EXPECT_EQ(mimic.MimicTable[3][2], QStringLiteral("0001"));

    ASSERT_EQ(end.cmdFindRoute->text(), QStringLiteral("Run Route"));
    end.cmdFindRoute->click();
    const QStringList commands = {QStringLiteral("AD 00 05 03 00"), QStringLiteral("AD 00 04 03 00"),
                                  QStringLiteral("AD 00 06 04 00")};
    ASSERT_TRUE(waitUntil([&] { return received(commands.last()); }, 60000));
    const std::vector<int> at = positions(commands);
    EXPECT_GE(at[0], 0);
    EXPECT_LT(at[0], at[1]);
    EXPECT_LT(at[1], at[2]);

    // Close takes every frame away.
    end.cmdCloseRoute->click();
    for (auto &w : windows)
        EXPECT_TRUE(w->routeFrames().empty());
    EXPECT_EQ(mimic.MimicTable[3][2], QStringLiteral("0000"));
}

TEST_P(RouteEndToEnd, ASavedRouteShowsItsMacrosInTheRouteMacroWindow)
{
    RoutePanel &start = ctrlPress(1, 2, 6);
    start.cmdRouteStart->click();
    start.cmdRteDirn[1]->click();
    RoutePanel &end = ctrlPress(3, 13, 4);
    end.cmdRouteEnd->click();
    end.cmdFindRoute->click();
    ASSERT_EQ(end.txtSelected->text(), QStringLiteral("Route Found"));
    end.txtRouteNum->setText(QStringLiteral("010"));
    end.cmdSaveRoute->click();
    ASSERT_TRUE(macroWindow && macroWindow->isVisible());
    EXPECT_EQ(macros.MacroDescription[10], QStringLiteral("Down-Shed (1)"));
    // The window is filled once it has had a moment to draw itself: macro 010 selected, its set marked edited.
    EXPECT_TRUE(waitUntil([&] { return macroWindow->lblMacrAddr()->text() == QLatin1String("010"); }, 60000));
    EXPECT_EQ(macroWindow->lblLoaded(0)->text(), QStringLiteral("Edited"));
}

// The route run, the answer to its first throw held back past the server's wait: the link drops and the two
// throws behind it never reach the station. Those turnouts show where they were again, the first where it was
// sent (the station may have thrown it), and the finder names all three.
TEST_P(RouteEndToEnd, ARouteRunOverALostLinkNamesTheThrowsAndPutsBackThoseNeverSent)
{
    expectMessages = true;
    const auto &table = ms.turnouts().TurnoutTable;
    auto normal = [&](int t) { return bool(table[size_t(t)][0] & TurnoutWord::CommandedNormal); };
    RoutePanel &start = ctrlPress(1, 2, 6);
    start.cmdRouteStart->click();
    start.cmdRteDirn[1]->click();
    RoutePanel &end = ctrlPress(3, 13, 4);
    end.cmdRouteEnd->click();
    end.cmdFindRoute->click();
    ASSERT_EQ(end.cmdFindRoute->text(), QStringLiteral("Run Route"));
    // The route throws 4 Normal and 6 Reverse: both stand the other way.
    ms.turnoutsOwned().TurnoutTable[6][0] |= TurnoutWord::CommandedNormal;
    ASSERT_FALSE(normal(4));

    const SimAnswer held = sim->request(QStringLiteral("delay-on 3000 AD 00 05"));
    ASSERT_TRUE(held.ok) << held.error.toStdString();
    QTest::mouseClick(end.cmdFindRoute, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return shownTitles.contains(QStringLiteral("Run Route")); }, 60000)) << trail();
    const QString text = shownTexts.last();
    EXPECT_TRUE(text.contains(QStringLiteral("Turnout 0005 Normal  -  Not Confirmed"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Turnout 0004 Normal  -  Not Sent"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Turnout 0006 Reverse  -  Not Sent"))) << text.toStdString();
    EXPECT_TRUE(received(QStringLiteral("AD 00 05 03 00")));
    EXPECT_FALSE(received(QStringLiteral("AD 00 04 03 00")));
    EXPECT_FALSE(received(QStringLiteral("AD 00 06 04 00")));
    EXPECT_TRUE(normal(5));
    EXPECT_FALSE(normal(4));
    EXPECT_TRUE(normal(6));
}

INSTANTIATE_TEST_SUITE_P(Systems, RouteEndToEnd, ::testing::Values("powercab", "powerpro"));

} // namespace

MORVANE_TEST_MAIN(RouteEndToEndTest)
{
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
