// The route panel as a user drives it, without a station: locations taken by Ctrl+presses, a route that cannot
// be found, Run Route refused while no station is connected, and Save Route writing the macro table only after
// its checks and the user's answer.
#include "TestMain.h"
#include "core/MorvaneState.h"
#include "mimic/DemoMimicSet.h"
#include "mimic/MimicPanel.h"
#include "mimic/RouteFinder.h"
#include "mimic/RoutePanel.h"
#include "mimic/frmMimic.h"
#include "ncedata/MacroState.h"

#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class RouteFinderTest : public ::testing::Test
{
protected:
    MorvaneState ms;
    MimicState mimic;
    MimicPanel panel{mimic, ms};
    MacroState macros;
    RouteFinder finder{panel, ms};
    std::vector<std::unique_ptr<frmMimic>> windows;
    QStringList titles;
    Msg::Answer answer = Msg::No;
    bool windowShown = false;

    void SetUp() override
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("demo.lmd"));
        ASSERT_TRUE(MimicFile::write(path, DemoMimicSet::diagrams()).ok());
        ASSERT_TRUE(panel.LoadMimicSet(path).ok());
        RouteFinder::Services s;
        s.windows = [this] {
            std::vector<frmMimic *> out;
            for (auto &w : windows)
                out.push_back(w.get());
            return out;
        };
        s.message = [this](const QString &, Msg::Style, const QString &title) {
            // A box takes the focus from the control that asked for it, as a real one does.
            if (QWidget *focused = QApplication::focusWidget())
                focused->clearFocus();
            titles << title;
            return answer;
        };
        s.macros = [this] { return &macros; };
        s.showMacroWindow = [this]() -> frmNCEMacroSetup * {
            windowShown = true;
            return nullptr;
        };
        finder.setServices(s);
        for (int n = 1; n <= 3; ++n) {
            auto w = std::make_unique<frmMimic>(panel, n);
            w->show();
            windows.push_back(std::move(w));
        }
    }

    // What the press dispatcher does on a Ctrl+press.
    RoutePanel &ctrlPress(int n, int c, int r)
    {
        frmMimic &w = *windows[size_t(n - 1)];
        finder.openPanel(w, c, r);
        return *finder.panel(w);
    }

    // Down platform to the goods shed, East: three turnouts over three diagrams.
    RoutePanel &findShedRoute()
    {
        RoutePanel &a = ctrlPress(1, 2, 6);
        a.cmdRouteStart->click();
        a.cmdRteDirn[1]->click();
        RoutePanel &b = ctrlPress(3, 13, 4);
        b.cmdRouteEnd->click();
        b.cmdFindRoute->click();
        return b;
    }
};

TEST_F(RouteFinderTest, ATurnoutCellIsNoLocationAndAnUnreachableEndShowsNoRoute)
{
    RoutePanel &t = ctrlPress(1, 6, 5);
    EXPECT_EQ(t.txtSelected->text(), QStringLiteral("Undefined"));
    EXPECT_FALSE(t.cmdRouteVia->isEnabled());

    RoutePanel &a = ctrlPress(2, 13, 2); // Y1, then West towards ... the branch's shed: no way
    a.cmdRouteStart->click();
    a.cmdRteDirn[0]->click();
    RoutePanel &b = ctrlPress(3, 13, 4);
    b.cmdRouteEnd->click();
    b.cmdFindRoute->click();
    EXPECT_EQ(b.txtSelected->text(), QStringLiteral("No Route Found"));
    EXPECT_EQ(b.result(), RoutePanel::Result::Failed);
    EXPECT_FALSE(b.cmdFindRoute->isEnabled());
    EXPECT_FALSE(b.cmdSaveRoute->isEnabled());
    EXPECT_EQ(b.cmdCloseRoute->text(), QStringLiteral("Close"));
}

// W and E are one choice: a screen reader hears which one is chosen, and an assistive tool's toggle chooses it
// for the search. From the down platform the goods shed lies East: West finds no way.
TEST_F(RouteFinderTest, TheChosenDirectionSaysSoAndAToolsToggleChoosesIt)
{
    for (const int d : {0, 1}) {
        RoutePanel &a = ctrlPress(1, 2, 6);
        a.cmdRouteStart->click();
        const auto chosen = [&](int k) {
            const QAccessible::State s = QAccessible::queryAccessibleInterface(a.cmdRteDirn[k])->state();
            return s.checkable && s.checked;
        };
        const auto toggle = [&](int k) {
            QAccessibleActionInterface *actions =
                QAccessible::queryAccessibleInterface(a.cmdRteDirn[k])->actionInterface();
            ASSERT_TRUE(actions);
            ASSERT_TRUE(actions->actionNames().contains(QAccessibleActionInterface::toggleAction()));
            actions->doAction(QAccessibleActionInterface::toggleAction());
        };
        toggle(1 - d);
        EXPECT_TRUE(chosen(1 - d));
        EXPECT_FALSE(chosen(d));
        toggle(d);
        EXPECT_TRUE(chosen(d));
        EXPECT_FALSE(chosen(1 - d));
        RoutePanel &b = ctrlPress(3, 13, 4);
        b.cmdRouteEnd->click();
        b.cmdFindRoute->click();
        EXPECT_EQ(b.result(), d == 1 ? RoutePanel::Result::Found : RoutePanel::Result::Failed) << d;
        b.cmdCloseRoute->click();
    }
}

TEST_F(RouteFinderTest, RunRouteWithoutAStationQueuesNothing)
{
    RoutePanel &p = findShedRoute();
    ASSERT_EQ(p.cmdFindRoute->text(), QStringLiteral("Run Route"));
    // A screen reader hears what the buttons do now, as their tips say.
    auto name = [](QWidget *w) { return QAccessible::queryAccessibleInterface(w)->text(QAccessible::Name); };
    EXPECT_EQ(name(p.cmdFindRoute), QStringLiteral("Switch Selected Turnouts on Found Route"));
    EXPECT_EQ(name(p.cmdCloseRoute), QStringLiteral("Clear any Unsaved Route Data and Exit"));
    p.cmdFindRoute->click();
    EXPECT_EQ(titles, QStringList{QStringLiteral("Run Route")});
    EXPECT_EQ(ms.queue.waiting(), 0);
}

TEST_F(RouteFinderTest, SaveRouteWritesTheMacrosOnlyAfterItsChecks)
{
    RoutePanel &p = findShedRoute();
    ASSERT_TRUE(p.cmdSaveRoute->isEnabled());

    // Occupied: the user says No and the table stays as it was.
    macros.MacroTable[11][0] = 0x90;
    macros.MacroTable[11][1] = 0xF9;
    p.txtRouteNum->setText(QStringLiteral("010"));
    p.cmdSaveRoute->click();
    EXPECT_EQ(titles.last(), QStringLiteral("Route List Not Empty"));
    EXPECT_EQ(macros.MacroTable[10][0], 0);
    EXPECT_EQ(macros.MacroSetEdited, 0);

    answer = Msg::Yes;
    p.cmdSaveRoute->click();
    // 3005 Normal is output 5 Normal; 4 Normal; 6 Reverse.
    EXPECT_EQ(macros.entry(10, 1), (MacroEntryBytes{0x82, 0xF9}));
    EXPECT_EQ(macros.entry(10, 2), (MacroEntryBytes{0x81, 0xFF}));
    EXPECT_EQ(macros.entry(10, 3), (MacroEntryBytes{0x82, 0xFA}));
    EXPECT_EQ(macros.MacroDescription[10], QStringLiteral("Down-Shed (1)"));
    EXPECT_EQ(macros.MacroSetEdited, 0x01);
    EXPECT_TRUE(windowShown);

    // A USB station holds 16 macros: 016 is refused and nothing is written there.
    ms.linkOwned().bNCEUSB = true;
    p.txtRouteNum->setText(QStringLiteral("016"));
    p.cmdSaveRoute->click();
    EXPECT_EQ(titles.last(), QStringLiteral("Entry Value Error"));
    EXPECT_EQ(p.txtRouteNum->text(), QStringLiteral("000"));
    EXPECT_EQ(macros.MacroTable[16][0], 0);
}

} // namespace

MORVANE_TEST_MAIN(RouteFinderTest)
{
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

// The route number typed with keys: a number out of range (or none left) gives exactly one message and "000"; only
// the last three digits count; a number left is written with three digits; the "000" the box shows on entering is
// never refused, whatever key is pressed and released without typing.
TEST_F(RouteFinderTest, TheRouteNumberRefusesWhatIsTypedOnce)
{
    struct Case {
        const char *name;
        QList<int> keys; // Qt key codes
        bool leave;
        int messages;
        QString text;
    };
    const Case cases[] = {
        {"above 256", {Qt::Key_3, Qt::Key_0, Qt::Key_0}, false, 1, QStringLiteral("000")},
        {"last digit deleted", {Qt::Key_5, Qt::Key_Backspace}, false, 1, QStringLiteral("000")},
        {"last three digits kept", {Qt::Key_1, Qt::Key_2, Qt::Key_3, Qt::Key_4}, false, 0, QStringLiteral("234")},
        {"padded on leaving", {Qt::Key_5}, true, 0, QStringLiteral("005")},
        {"as the box showed it", {Qt::Key_Shift, Qt::Key_Left}, true, 0, QStringLiteral("000")},
    };
    RoutePanel &p = findShedRoute();
    ASSERT_TRUE(p.txtRouteNum->isEnabled());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QApplication::setActiveWindow(p.window());
        ASSERT_TRUE(QTest::qWaitForWindowActive(p.window(), 60000));
        p.cmdSaveRoute->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
        titles.clear();
        p.txtRouteNum->setText(QStringLiteral("001-256"));
        p.txtRouteNum->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(QTest::qWaitFor([&] { return p.txtRouteNum->hasFocus(); }, 60000));
        QCoreApplication::processEvents();
        EXPECT_EQ(p.txtRouteNum->text(), QStringLiteral("000"));
        p.txtRouteNum->selectAll();
        for (int key : c.keys)
            QTest::keyClick(p.txtRouteNum, Qt::Key(key));
        if (c.leave && p.txtRouteNum->hasFocus())
            p.cmdSaveRoute->setFocus(Qt::TabFocusReason);
        if (c.messages > 0) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return !titles.isEmpty(); }, 60000));
        }
        QCoreApplication::processEvents();
        EXPECT_EQ(titles.size(), c.messages);
        if (c.messages > 0) {
            EXPECT_EQ(titles.first(), QStringLiteral("Entry Value Error"));
        }
        EXPECT_EQ(p.txtRouteNum->text(), c.text);
    }
}
