// The mimic panel in the main window as a user reaches it: Mimic > Load Mimic Set opens the demonstration set
// and shows its windows, Save All Mimics writes a file that loads back identical, a changed set is never
// replaced unsaved, Refresh All draws a set loaded before its list as the list has it, a text the file cannot
// hold is named before the save, a double-click on a turnout queues its command only while a station is
// connected, one-click mode and X, occupancy drawn in a cell, tiling and cascading, and the print and image
// panel with its errors.
#include "TestMain.h"
#include "AccessibleEvents.h"
#include "mimic/MimicFile.h"
#include "LinkTickStandIn.h"
#include "platform/FileDialogs.h"
#include "platform/ScriptedFileChooser.h"
#include "core/MorvaneState.h"
#include "core/frmMorvane.h"
#include "items/ItemListAttachment.h"
#include "items/ItemListController.h"
#include "link/LinkAttach.h"
#include "mimic/DemoMimicSet.h"
#include "mimic/MimicAttachment.h"
#include "mimic/MimicPainter.h"
#include "mimic/RouteFinder.h"
#include "mimic/RoutePanel.h"
#include "mimic/CellPictures.h"
#include "mimic/frmMimic.h"
#include "mimic/frmMimicPrint.h"
#include "mimic/frmMimicReorder.h"
#include "mimic/frmMimicEditPanel.h"
#include "operate/OperateAttachment.h"
#include "platform/ScriptedMessages.h"
#include "platform/Settings.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QFile>
#include <QGuiApplication>
#include <QRadioButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

QStringList mimicWindowQueued(MorvaneState &state)
{
    QStringList out;
    while (state.queue.waiting() > 0) {
        out << QString::fromLatin1(state.queue.next().command.toHex(' ').toUpper());
        state.queue.consumeNext();
    }
    return out;
}

int yellowPixels(const QImage &img)
{
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QColor c = img.pixelColor(x, y);
            n += c.red() > 230 && c.green() > 230 && c.blue() < 40;
        }
    return n;
}

// The program as main() builds it, without the link: main window, item list, operate panels, mimic panel.
struct MimicWindowProgram {
    QTemporaryDir dir;
    MorvaneState state;
    LinkTickStandIn linkTick{state.pollGate};
    Settings settings{dir.filePath(QStringLiteral("Morvane.conf"))};
    frmMorvane window{state, settings};
    ScriptedMessages messages;
    ScriptedFileChooser files;
    std::unique_ptr<ItemListAttachment> items;
    std::unique_ptr<OperateAttachment> operate;
    std::unique_ptr<MimicAttachment> mimic;
    QString demo;

    // `stored`: settings written before the start-up reads them.
    explicit MimicWindowProgram(const std::function<void(Settings &)> &stored = {})
    {
        settings.SaveSetting(QStringLiteral("Main"), QStringLiteral("AutoLoadItemList"), QStringLiteral("1"));
        if (stored)
            stored(settings);
        window.setMessageService(&messages);
        FileDialogs::install(window, &files);
        items = std::make_unique<ItemListAttachment>(window, state, settings);
        operate = std::make_unique<OperateAttachment>(window, state, *items);
        mimic = std::make_unique<MimicAttachment>(window, state, settings);
        mimic->bindOperate(*operate);
        frmMorvane::StartOptions options;
        options.exampleDirs = {QStringLiteral(MORVANE_DATA_DIR "/Example_Item_Lists")};
        options.showSplash = false;
        window.Form_Load(options);
        demo = dir.filePath(QString::fromLatin1(DemoMimicSet::FileName));
        QFile::copy(QStringLiteral(MORVANE_DATA_DIR "/Example_Item_Lists/") +
                        QString::fromLatin1(DemoMimicSet::FileName),
                    demo);
    }
    ~MimicWindowProgram()
    {
        mimic.reset();
        operate.reset();
        items.reset();
    }
    // Mimic > Load Mimic Set with the demonstration set, answering the question to show the windows.
    void loadDemo(Msg::Answer showAnswer = Msg::Yes)
    {
        files.answer(demo);
        messages.answer(showAnswer);
        window.runHandler(QStringLiteral("mnuMimicLoad"));
    }
    bool enabled(const char *name) { return window.itemEnabled(QLatin1String(name)); }
    void doubleClick(frmMimic &w, int c, int r)
    {
        QTest::mouseDClick(&w, Qt::LeftButton, {}, w.cellRect(c, r).center());
    }
    QString picture(int n, int c, int r)
    {
        return CellPictures::key(
            MimicPainter::look(mimic->mimicState().MimicSet.at(size_t(n - 1)), c, r, state).picture);
    }
    // Every cell's picture, diagram by diagram.
    QStringList drawn()
    {
        QStringList cells;
        for (int n = 1; n <= mimic->mimicState().lngMimicCount(); ++n)
            for (int r = 0; r < clsMimic::Size; ++r)
                for (int c = 0; c < clsMimic::Size; ++c)
                    cells << picture(n, c, r);
        return cells;
    }
};

// A key as the platform gives it: to the shown window, which hands it to its focus widget.
void key(QWidget &w, Qt::Key k, Qt::KeyboardModifiers mods = {})
{
    QTest::keyClick(w.window()->windowHandle(), k, mods);
}

// The window given the keyboard, as a window manager gives it.
bool activate(QWidget &w)
{
    w.activateWindow();
    return QTest::qWaitForWindowActive(&w, 60000);
}

// From the current cell to (col, row) by the arrows.
void arrowsTo(frmMimic &w, int col, int row)
{
    while (w.LastCol != col)
        key(w, w.LastCol < col ? Qt::Key_Right : Qt::Key_Left);
    while (w.LastRow != row)
        key(w, w.LastRow < row ? Qt::Key_Down : Qt::Key_Up);
}

// A cell as a screen reader finds it: in the window, the diagram's table, then the cell at its row and column.
QAccessibleInterface *cellOf(frmMimic &w, int col, int row)
{
    QAccessibleInterface *window = QAccessible::queryAccessibleInterface(&w);
    QAccessibleInterface *grid = window ? window->child(0) : nullptr;
    return grid && grid->tableInterface() ? grid->tableInterface()->cellAt(row, col) : nullptr;
}
QString nameOf(frmMimic &w, int col, int row)
{
    QAccessibleInterface *c = cellOf(w, col, row);
    return c ? c->text(QAccessible::Name) : QString();
}

// Tab until the control of this name has the focus.
bool tabTo(QWidget &w, const QString &name)
{
    for (int i = 0; i < 40; ++i) {
        if (QApplication::focusWidget() && QApplication::focusWidget()->accessibleName() == name)
            return true;
        key(w, Qt::Key_Tab);
    }
    return false;
}

} // namespace

class MimicWindowTest : public QObject
{
    Q_OBJECT

private slots:
    // By keys alone: the arrows move the current cell, read out by what it shows; Ctrl+Space offers the cell to the
    // route panel, whose Route Start and Route End take it; Enter finds the route, and the cells say so.
    void theKeysFindARouteBetweenTwoCells()
    {
        MimicWindowProgram p;
        p.loadDemo();
        frmMimic &first = *p.mimic->windows()[0];
        frmMimic &third = *p.mimic->windows()[2];
        QVERIFY(activate(first));
        QTRY_VERIFY_WITH_TIMEOUT(first.hasFocus(), 60000);
        QAccessibleInterface *window = QAccessible::queryAccessibleInterface(&first);
        QCOMPARE(window->role(), QAccessible::Window);
        QCOMPARE(window->child(0)->role(), QAccessible::Table);
        QCOMPARE(window->child(0)->childCount(), 256);
        QCOMPARE(window->focusChild(), cellOf(first, 0, 0));

        arrowsTo(first, 2, 6);
        QCOMPARE(window->focusChild(), cellOf(first, 2, 6));
        QVERIFY(cellOf(first, 2, 6)->state().focused);
        QVERIFY2(nameOf(first, 2, 6).contains(QLatin1String("Down")), qPrintable(nameOf(first, 2, 6)));
        key(first, Qt::Key_Space, Qt::ControlModifier);
        RoutePanel *start = p.mimic->routeFinder().panel(first);
        QVERIFY(start && start->isVisible());
        QCOMPARE(start->txtSelected->text(), QStringLiteral("Down"));
        QVERIFY(tabTo(first, QStringLiteral("Confirm Selected Cell as Start of Route")));
        key(first, Qt::Key_Space);
        QCOMPARE(start->txtRouteStart->text(), QStringLiteral("Down"));
        QVERIFY2(nameOf(first, 2, 6).endsWith(QLatin1String(", Route start")), qPrintable(nameOf(first, 2, 6)));
        // The direction is one choice: Tab stops at the chosen West, the arrow chooses East.
        QVERIFY(tabTo(first, QStringLiteral("Search West (Left)")));
        key(first, Qt::Key_Right);
        QVERIFY(p.mimic->routeFinder().state().bRouteEast);
        // Tab goes round the panel and back to the diagram, whose arrows move the cell again.
        for (int i = 0; i < 40 && !first.hasFocus(); ++i)
            key(first, Qt::Key_Tab);
        QVERIFY(first.hasFocus());
        key(first, Qt::Key_Right);
        QCOMPARE(first.LastCol, 3);

        QVERIFY(activate(third));
        QTRY_VERIFY_WITH_TIMEOUT(third.hasFocus(), 60000);
        arrowsTo(third, 13, 4);
        key(third, Qt::Key_Space, Qt::ControlModifier);
        RoutePanel *end = p.mimic->routeFinder().panel(third);
        QVERIFY(end && end->isVisible());
        QCOMPARE(end->txtSelected->text(), QStringLiteral("Shed"));
        QVERIFY(tabTo(third, QStringLiteral("Confirm Selected Cell as End of Route")));
        key(third, Qt::Key_Space);
        a11y::EventLog heard;
        QVERIFY(heard.start());
        key(third, Qt::Key_Return);
        QCOMPARE(end->txtSelected->text(), QStringLiteral("Route Found"));
        QCOMPARE(heard.said(), QStringList{QStringLiteral("Route Found")});
        QVERIFY2(nameOf(third, 13, 4).endsWith(QLatin1String(", Route end")), qPrintable(nameOf(third, 13, 4)));
        QCOMPARE(third.routeFrames().size(), size_t(1));
        const frmMimic::RouteFrame f = third.routeFrames()[0];
        QVERIFY2(nameOf(third, f.col, f.row).endsWith(f.normal ? QLatin1String("on the route, set Normal")
                                                               : QLatin1String("on the route, set Reverse")),
                 qPrintable(nameOf(third, f.col, f.row)));
    }

    // Route Start, Via and End on a cell with no name to route by take nothing, and a screen reader hears why; a
    // search's result, shown in the panel's box only, is heard too.
    void aLocationButtonThatTakesNothingSaysWhy()
    {
        MimicWindowProgram p;
        p.loadDemo();
        frmMimic &first = *p.mimic->windows()[0];
        QVERIFY(activate(first));
        QTRY_VERIFY_WITH_TIMEOUT(first.hasFocus(), 60000);
        a11y::EventLog heard;
        QVERIFY(heard.start());
        arrowsTo(first, 0, 0);
        key(first, Qt::Key_Space, Qt::ControlModifier);
        RoutePanel *panel = p.mimic->routeFinder().panel(first);
        QVERIFY(panel && panel->isVisible());
        QCOMPARE(panel->txtSelected->text(), QStringLiteral("Undefined"));
        QVERIFY(tabTo(first, QStringLiteral("Confirm Selected Cell as Start of Route")));
        key(first, Qt::Key_Space);
        QCOMPARE(panel->txtRouteStart->text(), QStringLiteral("Undefined"));
        QCOMPARE(heard.said(), QStringList{QStringLiteral("Route Start Not Set - The Selected Cell is not a Named "
                                                          "Track, Terminal or Link Cell")});

        // A start taken, then a cell with no name as its end: the end is not taken, and the start stays.
        key(first, Qt::Key_Escape);
        QTRY_VERIFY_WITH_TIMEOUT(first.hasFocus(), 60000);
        arrowsTo(first, 2, 6);
        key(first, Qt::Key_Space, Qt::ControlModifier);
        QVERIFY(tabTo(first, QStringLiteral("Confirm Selected Cell as Start of Route")));
        key(first, Qt::Key_Space);
        QCOMPARE(panel->txtRouteStart->text(), QStringLiteral("Down"));
        for (int i = 0; i < 40 && !first.hasFocus(); ++i)
            key(first, Qt::Key_Tab);
        arrowsTo(first, 0, 0);
        key(first, Qt::Key_Space, Qt::ControlModifier);
        heard.clear();
        QVERIFY(tabTo(first, QStringLiteral("Confirm Selected Cell as End of Route")));
        key(first, Qt::Key_Space);
        QCOMPARE(heard.said(), QStringList{QStringLiteral("Route End Not Set - The Selected Cell is not a Named "
                                                          "Track, Terminal or Link Cell")});
        QVERIFY(!panel->cmdFindRoute->isEnabled());
        QCOMPARE(panel->txtRouteStart->text(), QStringLiteral("Down"));
    }

    // The cell edit panel by keys: Shift+F10 (or the menu key) opens it on the current cell as a right press
    // does, Escape cancels it and gives the keys back to the diagram, Enter accepts what was typed.
    void theEditPanelOpensAcceptsAndCancelsByKeys()
    {
        MimicWindowProgram p;
        p.loadDemo();
        frmMimic &w = *p.mimic->windows()[0];
        const clsMimic &d = *p.mimic->mimicState().diagram(1);
        QPoint cell;
        for (int r = 2; r < 14 && cell.isNull(); ++r)
            for (int c = 2; c < 14 && cell.isNull(); ++c)
                if (d.CellElement(c, r) == 0 && d.CellText(c, r).isEmpty())
                    cell = QPoint(c, r);
        QVERIFY(!cell.isNull());
        QVERIFY(activate(w));
        QTRY_VERIFY_WITH_TIMEOUT(w.hasFocus(), 60000);
        arrowsTo(w, cell.x(), cell.y());
        QCOMPARE(nameOf(w, cell.x(), cell.y()), QStringLiteral("Empty"));
        const clsMimic before = d;

        key(w, Qt::Key_F10, Qt::ShiftModifier);
        frmMimicEditPanel *panel = p.mimic->editor().editPanel(w);
        QVERIFY(panel && panel->isVisible());
        QVERIFY(tabTo(w, QStringLiteral("Cell Text")));
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Up Main"));
        key(w, Qt::Key_Escape);
        QVERIFY(!panel->isVisible());
        QVERIFY(w.hasFocus());
        QVERIFY(*p.mimic->mimicState().diagram(1) == before);

        key(w, Qt::Key_Menu);
        QVERIFY(panel->isVisible());
        QVERIFY(tabTo(w, QStringLiteral("Cell Text")));
        for (QChar ch : QStringLiteral("Up Main"))
            QTest::keyClick(w.windowHandle(), ch.toLatin1());
        key(w, Qt::Key_Return);
        QVERIFY(!panel->isVisible());
        QCOMPARE(p.mimic->mimicState().diagram(1)->CellText(cell.x(), cell.y()), QStringLiteral("Up Main"));
        QCOMPARE(nameOf(w, cell.x(), cell.y()), QStringLiteral("Up Main"));
    }

    // A set of no diagrams is a loaded set: its modes are offered for the diagrams the user adds to it.
    void aSetOfNoDiagramsOffersItsModes()
    {
        MimicWindowProgram p;
        const QString empty = p.dir.filePath(QStringLiteral("empty.lmd"));
        QVERIFY(MimicFile::write(empty, {}).ok());
        p.files.answer(empty);
        p.messages.answer(Msg::Yes);
        p.window.runHandler(QStringLiteral("mnuMimicLoad"));
        QVERIFY(p.state.mimic().bMimicSetLoaded);
        QCOMPARE(p.mimic->mimicState().lngMimicCount(), 0);
        for (const char *item : {"mnuMimicPrepFind", "mnuMimicPrepEdit", "mnuMimicRefresh", "mnuMimicSave"})
            QVERIFY2(p.enabled(item), item);
        for (const char *button : {"FindRoute", "EditMimic"})
            QVERIFY2(p.window.buttonEnabled(QLatin1String(button)), button);
        p.window.runHandler(QStringLiteral("mnuMimicPrepFind"));
        QVERIFY(p.window.itemChecked(QStringLiteral("mnuMimicPrepFind")));
    }

    void theFindRouteModeOpensTheRoutePanelOnAPlainPress()
    {
        MimicWindowProgram p;
        QVERIFY(!p.window.buttonEnabled(QStringLiteral("FindRoute")));
        p.loadDemo();
        QVERIFY(p.enabled("mnuMimicPrepFind"));
        QVERIFY(p.window.buttonEnabled(QStringLiteral("FindRoute")));
        frmMimic &w = *p.mimic->windows()[0];
        // Without the mode a plain press opens nothing; Ctrl opens the panel in every mode.
        QTest::mouseClick(&w, Qt::LeftButton, {}, w.cellRect(2, 6).center());
        QVERIFY(!p.mimic->routeFinder().panel(w));
        p.window.runHandler(QStringLiteral("mnuMimicPrepFind"));
        QVERIFY(p.window.itemChecked(QStringLiteral("mnuMimicPrepFind")));
        QCOMPARE(p.window.button(QStringLiteral("FindRoute"))->toolTip(),
                 QStringLiteral("Find Route between Selected Locations - On"));
        QTest::mouseClick(&w, Qt::LeftButton, {}, w.cellRect(2, 6).center());
        RoutePanel *panel = p.mimic->routeFinder().panel(w);
        QVERIFY(panel && panel->isVisible());
        QCOMPARE(panel->txtSelected->text(), QStringLiteral("Down"));
        // X abandons the route finder, wherever the focus is in the window.
        QTest::keyClick(&w, Qt::Key_X);
        QVERIFY(!panel->isVisible());
        QTest::mouseClick(&w, Qt::LeftButton, {}, w.cellRect(2, 6).center());
        QVERIFY(panel->isVisible());
        // Switching another mode on switches this one off; the next press closes the panel.
        p.window.runHandler(QStringLiteral("mnuMimicPrepClick"));
        QVERIFY(!p.mimic->mimicState().bFindRouteMode);
        QVERIFY(!p.window.itemChecked(QStringLiteral("mnuMimicPrepFind")));
        QCOMPARE(p.window.button(QStringLiteral("FindRoute"))->toolTip(),
                 QStringLiteral("Find Route between Selected Locations - Off"));
        QTest::mouseClick(&w, Qt::LeftButton, {}, w.cellRect(3, 3).center());
        QVERIFY(!panel->isVisible());
    }

    void theDemonstrationSetLoadsShowsAndSavesBackIdentical()
    {
        MimicWindowProgram p;
        QVERIFY(p.state.items().bItemListLoaded);
        QVERIFY(!p.enabled("mnuMimicSave"));
        p.loadDemo();
        QVERIFY(p.state.mimic().bMimicSetLoaded);
        const auto &windows = p.mimic->windows();
        QCOMPARE(int(windows.size()), 3);
        QCOMPARE(windows[0]->windowTitle(), QStringLiteral("01 Vudo Station"));
        QCOMPARE(windows[0]->tag(), QStringLiteral("Mimic-01"));
        for (frmMimic *w : windows)
            QVERIFY(w->isVisible());
        QCOMPARE(p.window.action(QStringLiteral("mnuMimicDiag0"))->text(), QStringLiteral("Hide All"));
        QCOMPARE(p.window.action(QStringLiteral("mnuMimicDiag2"))->text(), QStringLiteral("02 Vizid Yard Throat"));
        QVERIFY(p.window.itemChecked(QStringLiteral("mnuMimicDiag2")));
        QVERIFY(!p.window.itemVisible(QStringLiteral("mnuMimicDiag4")));
        QCOMPARE(p.messages.asked().value(0).title, QStringLiteral("Mimic Set Loaded"));
        // The crossover's two legs drawn from the item list's positions (all N).
        QCOMPARE(p.picture(1, 6, 5), QStringLiteral("TC421"));
        QCOMPARE(p.picture(1, 7, 6), QStringLiteral("TB423"));

        // While no station is connected the set can be saved, edited, drawn again and new diagrams made, and
        // routes found; switching by one click not.
        QVERIFY(p.enabled("mnuMimicSave"));
        QVERIFY(p.enabled("mnuMimicNew"));
        QVERIFY(!p.enabled("mnuMimicPrepClick"));
        QVERIFY(p.enabled("mnuMimicRefresh"));
        QVERIFY(p.enabled("mnuMimicPrepEdit"));
        QVERIFY(p.enabled("mnuMimicPrepFind"));
        const QString saved = p.dir.filePath(QStringLiteral("saved.lmd"));
        p.files.answer(saved);
        p.window.runHandler(QStringLiteral("mnuMimicSave"));
        const auto back = MimicFile::read(saved);
        QVERIFY(back.ok());
        QVERIFY(back.diagrams == p.mimic->mimicState().MimicSet);
        QVERIFY(!p.state.mimic().bMimicSetChanged);

        // Hide All and Show All from the first Display Mimic entry.
        p.window.runHandler(QStringLiteral("mnuMimicDiag0"));
        for (frmMimic *w : windows)
            QVERIFY(!w->isVisible());
        QCOMPARE(p.window.action(QStringLiteral("mnuMimicDiag0"))->text(), QStringLiteral("Show All"));
        p.window.runHandler(QStringLiteral("mnuMimicDiag3"));
        QVERIFY(windows[2]->isVisible());
        QVERIFY(p.window.itemChecked(QStringLiteral("mnuMimicDiag3")));
    }

    // Load asks to save a changed set first; a save that does not happen abandons the load. A text the file
    // cannot hold is named before the save, which goes ahead only when the user says so.
    void aChangedSetIsNeverReplacedUnsaved()
    {
        MimicWindowProgram p;
        p.loadDemo(Msg::No);
        MimicState &mimic = p.mimic->mimicState();
        mimic.MimicSet[1].Title = QStringLiteral("Vizid Yard");
        p.state.mimicOwned().bMimicSetChanged = true;
        const qsizetype dialogs = p.files.asked().size();
        p.messages.answer(Msg::Yes); // Mimic Set Changed: save it first; the save dialog is cancelled
        p.window.runHandler(QStringLiteral("mnuMimicLoad"));
        QCOMPARE(p.messages.asked().last().title, QStringLiteral("Mimic Set Changed"));
        QCOMPARE(p.files.asked().size(), dialogs + 1);
        QCOMPARE(p.files.asked().last().title, QStringLiteral("Morvane - Save Mimic List"));
        QCOMPARE(mimic.MimicSet[1].Title, QStringLiteral("Vizid Yard"));
        QVERIFY(p.state.mimic().bMimicSetChanged);

        mimic.MimicSet[1].Title = QStringLiteral("Vizid \u2192 Yard");
        const QString path = p.dir.filePath(QStringLiteral("arrows.lmd"));
        p.messages.answer(Msg::No);
        p.window.runHandler(QStringLiteral("mnuMimicSave"));
        QCOMPARE(p.messages.asked().last().title, QStringLiteral("Mimic Set Characters"));
        QVERIFY(p.messages.asked().last().message.contains(QStringLiteral("Diagram 02 :  Vizid \u2192 Yard")));
        QCOMPARE(p.files.asked().size(), dialogs + 1);
        QVERIFY(p.state.mimic().bMimicSetChanged);

        p.messages.answer(Msg::Yes);
        p.files.answer(path);
        p.window.runHandler(QStringLiteral("mnuMimicSave"));
        const auto back = MimicFile::read(path);
        QVERIFY(back.ok());
        QCOMPARE(back.diagrams[1].Title, QStringLiteral("Vizid ? Yard"));
        QVERIFY(!p.state.mimic().bMimicSetChanged);
    }

    void aDamagedFileIsRefusedAndTheOpenSetStays()
    {
        MimicWindowProgram p;
        p.loadDemo(Msg::No);
        const auto before = p.mimic->mimicState().MimicSet;
        const QString bad = p.dir.filePath(QStringLiteral("bad.lmd"));
        QFile f(bad);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QFile demo(p.demo);
        QVERIFY(demo.open(QIODevice::ReadOnly));
        f.write(demo.readAll().left(5000));
        f.close();
        p.files.answer(bad);
        p.window.runHandler(QStringLiteral("mnuMimicLoad"));
        QCOMPARE(p.messages.asked().last().title, QStringLiteral("Load Mimic Set Error"));
        QVERIFY(p.messages.asked().last().message.startsWith(QStringLiteral("Device I/O Error")));
        QVERIFY(p.mimic->mimicState().MimicSet == before);
        QCOMPARE(int(p.mimic->windows().size()), 3);

        QFile foreign(bad);
        QVERIFY(foreign.open(QIODevice::WriteOnly));
        foreign.write("MorvaneW........\0\0\0\0", 20);
        foreign.close();
        p.files.answer(bad);
        p.window.runHandler(QStringLiteral("mnuMimicLoad"));
        QCOMPARE(p.messages.asked().last().title, QStringLiteral("Incorrect File Format"));
        QVERIFY(p.mimic->mimicState().MimicSet == before);
    }

    void aTurnoutIsThrownOnlyWhileAStationIsConnected()
    {
        MimicWindowProgram p;
        p.loadDemo();
        frmMimic &station = *p.mimic->windows()[0];
        p.state.queue.ClearCommandQueue();
        const int asked = int(p.messages.asked().size());

        p.doubleClick(station, 6, 5);
        QVERIFY(mimicWindowQueued(p.state).isEmpty());
        QCOMPARE(int(p.messages.asked().size()), asked + 1);
        QVERIFY(p.messages.asked().last().message.startsWith(QStringLiteral("NCE Command Station Not Connected")));
        QCOMPARE(p.picture(1, 6, 5), QStringLiteral("TC421"));

        p.state.linkOwned().bConnected = true;
        p.mimic->applyMenuState();
        p.doubleClick(station, 6, 5);
        QCOMPARE(mimicWindowQueued(p.state), QStringList{QStringLiteral("05 01 AD 00 05 04 00")});
        QCOMPARE(p.picture(1, 6, 5), QStringLiteral("TC812"));
        QCOMPARE(p.picture(1, 7, 6), QStringLiteral("TB832"));
        // The owner's list column shows output 1 reversed.
        QCOMPARE(int(p.messages.asked().size()), asked + 1);

        // The junction throws its linked siding points first.
        frmMimic &branch = *p.mimic->windows()[2];
        p.doubleClick(branch, 5, 5);
        QCOMPARE(mimicWindowQueued(p.state),
                 (QStringList{QStringLiteral("05 01 AD 00 07 04 00"), QStringLiteral("05 01 AD 00 06 04 00")}));
        QCOMPARE(p.picture(3, 9, 5), QStringLiteral("TC812"));

        // Saving and editing are not offered while connected; one-click switching and Refresh All are.
        QVERIFY(!p.enabled("mnuMimicSave"));
        QVERIFY(!p.enabled("mnuMimicNew"));
        QVERIFY(p.enabled("mnuMimicPrepClick"));
        QVERIFY(p.enabled("mnuMimicRefresh"));

        // One-click mode: a single press acts, the double-click's second press does not act again.
        p.window.runHandler(QStringLiteral("mnuMimicPrepClick"));
        QVERIFY(p.mimic->mimicState().bOneClickMode);
        QVERIFY(p.window.itemChecked(QStringLiteral("mnuMimicPrepClick")));
        QCOMPARE(p.window.button(QStringLiteral("OneClick"))->toolTip(),
                 QStringLiteral("Execute Actions with Single Click - On"));
        QTest::mouseClick(&station, Qt::LeftButton, {}, station.cellRect(6, 5).center());
        QCOMPARE(mimicWindowQueued(p.state), QStringList{QStringLiteral("05 01 AD 00 05 03 00")});
        QTest::mouseClick(&station, Qt::LeftButton, Qt::ShiftModifier, station.cellRect(6, 5).center());
        QVERIFY(mimicWindowQueued(p.state).isEmpty());
        p.window.runHandler(QStringLiteral("mnuMimicPrepClick"));
        QVERIFY(!p.mimic->mimicState().bOneClickMode);
        QCOMPARE(p.window.button(QStringLiteral("OneClick"))->toolTip(),
                 QStringLiteral("Execute Actions with Single Click - Off"));
    }

    // A set loaded before the list that owns its turnouts shows them as it found them, unowned and without
    // routes, until Mimic > Refresh All, on offer with no station, draws every diagram again from the list and
    // traces every route: then each cell shows what a set loaded with its list shows.
    void refreshAllDrawsASetLoadedBeforeItsListAsTheListHasIt()
    {
        QStringList withList;
        {
            MimicWindowProgram p;
            QVERIFY(p.state.items().bItemListLoaded);
            p.loadDemo();
            withList = p.drawn();
        }
        MimicWindowProgram p([](Settings &s) {
            s.SaveSetting(QStringLiteral("Main"), QStringLiteral("AutoLoadItemList"), QStringLiteral("0"));
        });
        QVERIFY(!p.state.items().bItemListLoaded);
        p.loadDemo();
        const QString list = p.dir.filePath(QStringLiteral("Layout.itl"));
        QVERIFY(QFile::copy(QStringLiteral(MORVANE_DATA_DIR "/Example_Item_Lists/MV-Tutorial-Demo-44.itl"), list));
        p.items->controller().OpenItemList(list);
        QVERIFY(p.state.items().bItemListLoaded);
        // The crossover is still drawn as the set found it.
        QVERIFY(p.picture(1, 6, 5) != QStringLiteral("TC421"));
        frmMimic &station = *p.mimic->windows()[0];
        QVERIFY(QTest::qWaitForWindowExposed(&station, 60000));
        const QImage before = station.grab().toImage();

        // The menu as a start with no station leaves it: the Mimic menu open, Refresh All on offer.
        p.window.setItemEnabled(QStringLiteral("mnuMimic"), true);
        QVERIFY(p.enabled("mnuMimicRefresh"));
        p.window.action(QStringLiteral("mnuMimicRefresh"))->trigger();
        QCOMPARE(p.drawn(), withList);
        QCOMPARE(p.picture(1, 6, 5), QStringLiteral("TC421"));
        QVERIFY(station.grab().toImage() != before);
    }

    void anOccupiedBlockIsDrawnWithYellowBands()
    {
        MimicWindowProgram p;
        p.loadDemo();
        frmMimic &station = *p.mimic->windows()[0];
        station.resize(frmMimic::CellWidth * 16, frmMimic::CellHeight * 16);
        const QRect terminal = station.cellRect(0, 5), track = station.cellRect(2, 5);
        QCOMPARE(yellowPixels(station.grab(terminal).toImage()), 0);
        p.state.blocksOwned().BlockTable[10] = std::int16_t(p.state.blocks().BlockTable[10] | 0x0800);
        AiuReportEffects fx;
        fx.blocks = {10};
        p.mimic->panel().aiuReportApplied(fx);
        QCOMPARE(p.picture(1, 0, 5), QStringLiteral("J8000"));
        QCOMPARE(p.picture(1, 2, 5), QStringLiteral("J1122"));
        QVERIFY(yellowPixels(station.grab(terminal).toImage()) > 20);
        QVERIFY(yellowPixels(station.grab(track).toImage()) > 20);
        p.state.blocksOwned().BlockTable[10] = std::int16_t(p.state.blocks().BlockTable[10] & ~0x0800);
        p.mimic->panel().aiuReportApplied(fx);
        QCOMPARE(yellowPixels(station.grab(track).toImage()), 0);
    }

    void theStoredArrangementAndAutomaticLoadReachTheMimicSetAtStart()
    {
        MimicWindowProgram p([](Settings &s) {
            s.SaveSetting(QStringLiteral("Start"), QStringLiteral("ShowMimics"), QStringLiteral("Tiled"));
            s.SaveSetting(QStringLiteral("Main"), QStringLiteral("AutoLoadMimics"), QStringLiteral("1"));
        });
        QVERIFY(p.state.mimic().bMimicsTiled);
        QVERIFY(p.state.mimic().bAutoLoadMimics);
        QVERIFY(p.window.itemChecked(QStringLiteral("mnuMimicTile")));
        QVERIFY(p.window.itemChecked(QStringLiteral("mnuFileMimicLoad")));
    }

    void windowsAreTiledAndCascaded()
    {
        MimicWindowProgram p;
        p.loadDemo(Msg::No);
        for (int i = 0; i < 2; ++i)
            p.window.runHandler(QStringLiteral("mnuMimicNew"));
        const auto &windows = p.mimic->windows();
        QCOMPARE(int(windows.size()), 5);
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        p.window.runHandler(QStringLiteral("mnuMimicCascade"));
        QVERIFY(p.window.itemChecked(QStringLiteral("mnuMimicCascade")));
        QVERIFY(!p.state.mimic().bMimicsTiled);
        for (int i = 0; i < 5; ++i) {
            QVERIFY(windows[size_t(i)]->isVisible());
            if (i == 0)
                QCOMPARE(windows[0]->pos(), area.topLeft() + QPoint(24, 24));
        }
        p.window.runHandler(QStringLiteral("mnuMimicTile"));
        QVERIFY(p.state.mimic().bMimicsTiled);
        QCOMPARE(p.settings.GetSetting(QStringLiteral("Start"), QStringLiteral("ShowMimics")), QStringLiteral("Tiled"));
        const int page = p.state.mimic().iTileCols * p.state.mimic().iTileRows;
        QVERIFY(page >= 1);
        for (int i = 0; i < 5; ++i)
            QCOMPARE(windows[size_t(i)]->isVisible(), i < page);
        // Keys of a diagram window: H hides every window.
        QTest::keyClick(windows[0], Qt::Key_H);
        for (frmMimic *w : windows)
            QVERIFY(!w->isVisible());
        QCOMPARE(p.window.action(QStringLiteral("mnuMimicDiag0"))->text(), QStringLiteral("Show All"));
    }

    void theReorderDialogRenumbersTheSet()
    {
        MimicWindowProgram p;
        p.loadDemo();
        QVERIFY(p.enabled("mnuMimicReorder"));
        p.window.runHandler(QStringLiteral("mnuMimicReorder"));
        frmMimicReorder *dlg = p.mimic->reorderDialog();
        QVERIFY(dlg);
        for (frmMimic *w : p.mimic->windows())
            QVERIFY(!w->isVisible());
        QCOMPARE(dlg->listedCount(), 3);
        QCOMPARE(dlg->selectedRow(), 1);
        QVERIFY(!dlg->cmdMoveUp()->isEnabled());
        QVERIFY(dlg->cmdMoveDn()->isEnabled());
        dlg->selectRow(3);
        dlg->cmdMoveUp_Click();
        dlg->cmdMoveUp_Click();
        QCOMPARE(dlg->grid()->item(0, 0)->text(), QStringLiteral("Vudo Branch"));
        QCOMPARE(dlg->grid()->item(0, 1)->text(), QStringLiteral("3"));
        QVERIFY(!dlg->cmdMoveUp()->isEnabled());
        dlg->cmdReorder_Click();
        QCOMPARE(dlg->cmdCancel()->text(), QStringLiteral("Finish"));
        QVERIFY(!dlg->cmdReorder()->isEnabled());
        QCOMPARE(dlg->grid()->item(0, 1)->text(), QStringLiteral("1"));
        const MimicState &s = p.mimic->mimicState();
        QCOMPARE(s.MimicSet[0].Title, QStringLiteral("Vudo Branch"));
        QCOMPARE(s.MimicSet[1].Title, QStringLiteral("Vudo Station"));
        // The station's links to the yard now lead to diagram 3.
        QCOMPARE(int(s.MimicSet[1].CellLinkMimic(15, 5)), 3);
        dlg->cmdCancel_Click();
        QCOMPARE(p.window.action(QStringLiteral("mnuMimicDiag1"))->text(), QStringLiteral("01 Vudo Branch"));
        QVERIFY(p.mimic->windows()[0]->isVisible());
        QVERIFY(p.state.mimic().bMimicSetChanged);
    }

    void aDiagramIsSavedAsAnImageAndPrintedToPdf()
    {
        MimicWindowProgram p;
        p.loadDemo();
        frmMimic &station = *p.mimic->windows()[0];
        FileDialogs::install(station, &p.files);
        station.showPrintOptions();
        auto *panel = station.findChild<frmMimicPrint *>();
        QVERIFY(panel);
        QVERIFY(panel->isVisible());
        QCOMPARE(panel->frameGeometry().topLeft(), station.mapToGlobal(QPoint(0, 0)));
        auto *selectPrinter = panel->findChild<QWidget *>(QStringLiteral("lblSelectPrinter"));
        QVERIFY(selectPrinter && selectPrinter->isEnabled());
        panel->optImage()->setChecked(true);
        QVERIFY(!selectPrinter->isEnabled());
        QVERIFY(!panel->cboPrinters()->isEnabled());
        for (const char *name : {"image.bmp", "image.png"}) {
            const QString path = p.dir.filePath(QLatin1String(name));
            p.files.answer(path);
            panel->cmdPrintMimic_Click();
            QImage img(path);
            QCOMPARE(img.size(), station.size());
            QCOMPARE(p.messages.asked().last().title, QStringLiteral("Save OK"));
        }
        QVERIFY(p.files.asked().last().fileName.startsWith(QStringLiteral("Mimic01-Image-")));
        panel->optPrinter()->setChecked(true);
        panel->cboPrinters()->setCurrentIndex(panel->cboPrinters()->findText(QStringLiteral("PDF File")));
        const QString pdf = p.dir.filePath(QStringLiteral("mimic.pdf"));
        p.files.answer(pdf);
        panel->cmdPrintMimic_Click();
        QFile f(pdf);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(f.read(4) == "%PDF");

        // A file the printer cannot open is reported, not passed over.
        const QString nowhere = p.dir.filePath(QStringLiteral("no-such-folder/mimic.pdf"));
        p.files.answer(nowhere);
        panel->cmdPrintMimic_Click();
        QCOMPARE(p.messages.asked().last().title, QStringLiteral("Print Error"));
        QCOMPARE(p.messages.asked().last().message, QStringLiteral("Error reported by Printer Driver"));
        QVERIFY(!QFile::exists(nowhere));
    }
};

MORVANE_QTEST_MAIN(MimicWindowTest)
#include "MimicWindowTest.moc"
