// Choosing by keys alone, as a keyboard user does it and a screen reader follows it, in the program put together as
// main() does against a simulated station: the grids that choose a cab or a consist, the groups of exclusive
// choices, F1 from a modal window and a file dialog, Enter and Escape where a user expects them, the keys given back
// when a window closes. Keys go to the shown, active window; the station's memory and command log are the witness
// of what reached it.
#include "TestMain.h"
#include "../common/ProgramStation.h"
#include "HeardEvents.h"
#include "KeyboardUser.h"
#include "platform/FileDialogs.h"

#include "backup/frmNCECommand.h"
#include "core/clsItem.h"
#include "items/ItemListAttachment.h"
#include "items/ItemListController.h"
#include "items/ItemListState.h"
#include "link/LinkAttach.h"
#include "ncedata/CabAllocationMenus.h"
#include "ncedata/frmNCEAllocate.h"
#include "ncedata/frmNCEHandSetup.h"
#include "ncedata/frmNCEMacroSetup.h"
#include "platform/HelpWindow.h"

#include <QAccessible>
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <QWindow>

#include <algorithm>
#include <functional>

namespace choicekeys {

constexpr int kChoiceWait = 120000;

// The program on the demonstration list, connected and quiet.
bool startProgram(ProgramStation &p)
{
    if (!p.stationStarted())
        return false;
    const QString list = p.dir.filePath(QStringLiteral("Layout.itl"));
    if (!QFile::copy(QStringLiteral(MORVANE_DATA_DIR "/Example_Item_Lists/MV-Tutorial-Demo-44.itl"), list))
        return false;
    p.load({list});
    p.start();
    return p.waitIdle();
}

} // namespace choicekeys



class ChoiceKeysTest : public QObject
{
    Q_OBJECT

private slots:
    // Item > Allocate NCE Cab on the GP9 and nothing but keys in the window: Tab reaches the cab grid, which reads
    // each cab as what it is; the Right arrow chooses cab 03 as a click does and its stack is read; Tab to
    // Allocate, Space, Space again and Yes write the GP9 to position 0 of the cab's page in the station.
    void allocateByKeys_data()
    {
        QTest::addColumn<QString>("system");
        QTest::addColumn<uint>("page");
        QTest::addColumn<int>("statusAt");
        QTest::addColumn<int>("depthAt");
        QTest::addColumn<int>("depth");
        QTest::addColumn<int>("entryBytes");
        QTest::newRow("PowerPro") << "powerpro" << 0x8B00u << 0x65 << 0x5D << 0x03 << 18;
        QTest::newRow("PowerCab") << "powercab" << 0x0300u << 0x46 << 0x3C << 0x20 << 13;
    }
    void allocateByKeys()
    {
        QFETCH(QString, system);
        QFETCH(uint, page);
        QFETCH(int, statusAt);
        QFETCH(int, depthAt);
        QFETCH(int, depth);
        QFETCH(int, entryBytes);
        ProgramStation p(system);
        p.settings.SaveSetting(QStringLiteral("List"), QStringLiteral("LastCabAlloc"), QStringLiteral("2"));
        p.settings.Sync();
        // Cab 03 is a hand-held cab with an empty recall stack three deep.
        QByteArray cab(256, '\0');
        cab[statusAt] = 0x02;
        cab[depthAt] = char(depth);
        p.sim.poke(page, cab);
        QVERIFY2(choicekeys::startProgram(p), qPrintable(p.why()));
        QVERIFY(p.state.cabs().CabList[3].Detected());

        QVERIFY(p.selectItem([](const clsItem &i) { return i.Description().startsWith(QLatin1String("GP9")); }));
        QVERIFY(p.trigger("mnuItemAllocNCE"));
        frmNCEAllocate *form = p.parts->cabAllocation().window();
        QVERIFY(form);
        QTableWidget *grid = form->fxgCabs();
        QTRY_VERIFY_WITH_TIMEOUT(grid->isEnabled() && p.quiet(), choicekeys::kChoiceWait);
        QVERIFY(keys::activate(form));

        QVERIFY(keys::tabUntil(form, [&](QWidget *w) { return w == grid; }));
        QCOMPARE(grid->currentRow() * 8 + grid->currentColumn(), 2);
        QCOMPARE(keys::cellName(grid, 0, 2), QStringLiteral("Cab 02 - not detected"));
        QCOMPARE(keys::cellName(grid, 0, 0), QStringLiteral("Cab 00 - not available"));
        QCOMPARE(keys::cellName(grid, 0, 3), QStringLiteral("Cab 03 - ProCab"));
        keys::press(form, Qt::Key_Right);
        QTRY_VERIFY_WITH_TIMEOUT(form->cmdNCECabOK()->isEnabled() && !p.ctl().transferBusy(), choicekeys::kChoiceWait);
        QCOMPARE(form->selectedCab(), 3);
        // The grid had the keys when the read turned it off: it has them again.
        QTRY_VERIFY_WITH_TIMEOUT(grid->hasFocus(), choicekeys::kChoiceWait);
        // Enter in the grid reads the cab again; it does not press Allocate, the window's default button.
        keys::press(form, Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(form->cmdNCECabOK()->isEnabled() && !p.ctl().transferBusy(), choicekeys::kChoiceWait);
        QCOMPARE(form->cmdNCECabOK()->text(), QStringLiteral("Allocate"));
        QTRY_VERIFY_WITH_TIMEOUT(grid->hasFocus(), choicekeys::kChoiceWait);
        QCOMPARE(keys::focusedCells(grid), QStringList{QStringLiteral("Cab 03 - ProCab")});

        // Once Tab has left the grid, no cell of it says it has the focus; the cab stays chosen.
        QVERIFY(keys::tabUntil(form, [&](QWidget *w) { return w == form->cmdNCECabOK(); }));
        QCOMPARE(keys::focusedCells(grid), QStringList());
        QCOMPARE(form->selectedCab(), 3);
        keys::press(form, Qt::Key_Space);
        QCOMPARE(form->cmdNCECabOK()->text(), QStringLiteral("Confirm"));
        p.messages.answer(Msg::Yes);
        keys::press(form, Qt::Key_Space);
        QTRY_VERIFY_WITH_TIMEOUT(form->stage() == caballoc::Stage::Written && !p.ctl().transferBusy(), choicekeys::kChoiceWait);
        // Position 0 of the page holds the GP9 (short 3, forward, 28 steps); nothing else of it changed.
        QByteArray allocated = cab;
        const int entry0 = 0x20;
        allocated.replace(entry0, entryBytes, QByteArray::fromHex("0000030C").leftJustified(entryBytes, '\0'));
        QCOMPARE(p.sim.dump(page, 256), allocated);

        // F1 opens the window's own page; Escape is Finish.
        QVERIFY(keys::activate(form));
        keys::press(form, Qt::Key_F1);
        QTRY_VERIFY_WITH_TIMEOUT(p.window->helpWindow() && p.window->helpWindow()->isVisible(), choicekeys::kChoiceWait);
        QVERIFY(p.window->helpWindow()->currentPage().endsWith(QStringLiteral("/topic-33.html")));
        p.window->CloseAllHelp();
        QVERIFY(keys::activate(form));
        keys::press(form, Qt::Key_Escape);
        QTRY_VERIFY_WITH_TIMEOUT(p.parts->cabAllocation().window() == nullptr, choicekeys::kChoiceWait);
        QVERIFY(p.waitIdle());
    }

    // The hand-held cab / AIU status window: Tab reaches the grid, whose cells read as their cab, and the arrows
    // choose the cab shown as a click does.
    void cabStatusByKeys()
    {
        ProgramStation p(QStringLiteral("powerpro"));
        QVERIFY2(choicekeys::startProgram(p), qPrintable(p.why()));
        p.window->runHandler(QStringLiteral("mnuNCESetupHCab"));
        QWidget *window = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((window = keys::shown("frmNCEHandSetup")) != nullptr && p.quiet() &&
                                     !p.parts->link().cabRefreshRunning(),
                                 choicekeys::kChoiceWait);
        auto *status = qobject_cast<frmNCEHandSetup *>(window);
        auto *grid = window->findChild<QTableWidget *>(QStringLiteral("fxgCabs"));
        QVERIFY(status && grid);
        QVERIFY(keys::activate(window));
        QVERIFY(keys::tabUntil(window, [&](QWidget *w) { return w == grid; }));
        QCOMPARE(keys::cellName(grid, 0, 0), QStringLiteral("Cab 00 - not available"));
        const int from = status->selectedCab();
        keys::press(window, from % 8 == 7 ? Qt::Key_Left : Qt::Key_Right);
        const int to = from % 8 == 7 ? from - 1 : from + 1;
        QTRY_VERIFY_WITH_TIMEOUT(status->selectedCab() == to && !p.parts->link().cabRefreshRunning(), choicekeys::kChoiceWait);
        QVERIFY(keys::cellName(grid, to / 8, to % 8).startsWith(QStringLiteral("Cab %1 - ").arg(to, 2, 10, QLatin1Char('0'))));
        keys::press(window, Qt::Key_Escape);
        QTRY_VERIFY_WITH_TIMEOUT(!keys::shown("frmNCEHandSetup"), choicekeys::kChoiceWait);
        QVERIFY(p.waitIdle());
    }

    // The consist status window: Tab reaches the "NCE Command Station" / "Current Item List" choice and the
    // "Consist Addresses" grid, whose arrows choose the consist shown; Escape closes the window.
    void consistStatusByKeys()
    {
        ProgramStation p(QStringLiteral("powerpro"));
        QVERIFY2(choicekeys::startProgram(p), qPrintable(p.why()));
        p.window->runHandler(QStringLiteral("mnuViewConsists"));
        QWidget *window = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((window = keys::shown("frmNCECnstSetup")) != nullptr && p.quiet(), choicekeys::kChoiceWait);
        auto *grid = window->findChild<QTableWidget *>(QStringLiteral("fxgCnsts"));
        auto *source = window->findChild<QRadioButton *>(QStringLiteral("optAssigned0"));
        auto *list = window->findChild<QRadioButton *>(QStringLiteral("optAssigned1"));
        auto *address = window->findChild<QLabel *>(QStringLiteral("lblCnstAddr"));
        QVERIFY(grid && source && list && address);
        QTRY_VERIFY_WITH_TIMEOUT(grid->isEnabled() && address->text() != QLatin1String("000"), choicekeys::kChoiceWait);
        QVERIFY(keys::activate(window));
        QVERIFY(keys::tabUntil(window, [&](QWidget *w) { return w == grid; }));
        // Down the grid's first column, each arrow choosing the consist shown, to one with both sources to show.
        const QString before = address->text();
        grid->setCurrentCell(0, 0);
        for (int r = 1; r < 10 && !(source->isEnabled() && list->isEnabled()); ++r) {
            keys::press(window, Qt::Key_Down);
            QCOMPARE(address->text().toInt(), r);
            QVERIFY(grid->hasFocus());
        }
        QVERIFY(address->text() != before);
        if (source->isEnabled() && list->isEnabled()) {
            QRadioButton *chosen = source->isChecked() ? source : list;
            QRadioButton *other = chosen == source ? list : source;
            QCOMPARE(keys::tabUntil(window, [&](QWidget *w) { return w == source || w == list; }), chosen);
            keys::press(window, chosen == source ? Qt::Key_Right : Qt::Key_Left);
            QVERIFY(other->isChecked());
        }
        keys::press(window, Qt::Key_Escape);
        QTRY_VERIFY_WITH_TIMEOUT(!keys::shown("frmNCECnstSetup"), choicekeys::kChoiceWait);
        QVERIFY(p.waitIdle());
    }

    // A group of exclusive choices is one Tab stop, entered at its chosen button by Tab and by Shift+Tab; an
    // arrow chooses the next button as a click does, and Tab then leaves the group.
    void radioGroupsByKeys_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QStringList>("group");
        QTest::newRow("Find direction") << "frmFindItem" << "mnuEditFind" << QStringList{"optDirn0", "optDirn1"};
        QTest::newRow("Setup clock mode") << "frmNCECmndSetup" << "mnuNCESetupCmnd"
                                          << QStringList{"opt1224_0", "opt1224_1"};
        QTest::newRow("Setup clock run") << "frmNCECmndSetup" << "mnuNCESetupCmnd"
                                         << QStringList{"optClockRun_0", "optClockRun_1"};
        QTest::newRow("macro entry direction")
            << "frmNCEMacroSetup" << "mnuRouteDisplay" << QStringList{"optAcsyDir0", "optAcsyDir1"};
    }
    void radioGroupsByKeys()
    {
        QFETCH(QString, window);
        QFETCH(QString, entry);
        QFETCH(QStringList, group);
        ProgramStation p(QStringLiteral("powerpro"));
        QVERIFY2(choicekeys::startProgram(p), qPrintable(p.why()));
        QVERIFY(p.selectItem([](const clsItem &i) { return i.ItemType() == QLatin1String("Access'y"); }));
        if (entry.startsWith(QLatin1String("mnuItem")) || entry == QLatin1String("mnuEditFind"))
            QVERIFY(p.trigger(entry.toLatin1().constData()));
        else
            p.window->runHandler(entry);
        QWidget *w = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((w = keys::shown(window.toLatin1().constData())) != nullptr && p.quiet(), choicekeys::kChoiceWait);
        if (auto *macros = qobject_cast<frmNCEMacroSetup *>(w)) {
            // The floating editor of an entry, as a right-click on its cell opens it.
            macros->pressCell(20, 2, Qt::RightButton, Qt::NoModifier);
            QTRY_VERIFY_WITH_TIMEOUT(macros->editorOpen(), choicekeys::kChoiceWait);
        }
        QList<QRadioButton *> buttons;
        for (const QString &name : group) {
            auto *b = w->findChild<QRadioButton *>(name);
            QVERIFY2(b, qPrintable(name));
            buttons << b;
        }
        auto member = [&](QWidget *f) { return buttons.contains(qobject_cast<QRadioButton *>(f)); };
        // A button other than the first chosen (by a click where the window starts on the first): Tab must stop
        // at it, not at the first of the group.
        auto enabled = [](QRadioButton *b) { return b->isEnabled(); };
        QTRY_VERIFY_WITH_TIMEOUT(std::count_if(buttons.begin(), buttons.end(), enabled) > 1, choicekeys::kChoiceWait);
        if (buttons.first()->isChecked())
            QTest::mouseClick(buttons.last(), Qt::LeftButton);
        qsizetype chosen = 1;
        while (chosen < buttons.size() && !buttons.at(chosen)->isChecked())
            ++chosen;
        QVERIFY(chosen < buttons.size());
        qsizetype earlier = chosen - 1;
        while (earlier >= 0 && !buttons.at(earlier)->isEnabled())
            --earlier;
        QVERIFY(earlier >= 0);
        QRadioButton *before = buttons.at(earlier);
        QVERIFY(keys::activate(w));
        // A screen reader hears the group only at its chosen button, however Tab or Shift+Tab enters it.
        HeardEvents heard;
        QVERIFY(HeardEvents::listening());
        const auto heardOnlyAt = [&](QRadioButton *b) {
            for (const HeardEvents::Heard &h : heard.focus())
                if (member(qobject_cast<QWidget *>(h.object.data())))
                    QVERIFY2(h.object == b, qPrintable(QStringLiteral("heard at ") + h.name));
            heard.clear();
        };
        QCOMPARE(keys::tabUntil(w, member), buttons.at(chosen));
        heardOnlyAt(buttons.at(chosen));
        // Up chooses the button before it (the window may then move the focus on, as after a click).
        keys::press(w, Qt::Key_Up);
        QVERIFY(before->isChecked());
        heard.clear();
        QCOMPARE(keys::tabUntil(w, member), before);
        heardOnlyAt(before);
        keys::press(w, Qt::Key_Tab);
        QVERIFY(!member(QApplication::focusWidget()));
        keys::press(w, Qt::Key_Tab, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), before);
        heardOnlyAt(before);
        QVERIFY(!member(keys::tabUntil(w, [&](QWidget *f) { return !member(f); }, Qt::ShiftModifier)));
        heard.clear();
        QCOMPARE(keys::tabUntil(w, member, Qt::ShiftModifier), before);
        heardOnlyAt(before);
    }

    // F1 in a modal window gives the help the keys; Escape then closes the help and leaves the window open.
    void helpFromAModalWindow_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("entry");
        QTest::newRow("Command Station Setup") << "frmNCECmndSetup" << "mnuNCESetupCmnd";
        QTest::newRow("NCE Watch") << "frmNCEWatch" << "mnuDiagNCEWatch";
    }
    void helpFromAModalWindow()
    {
        QFETCH(QString, window);
        QFETCH(QString, entry);
        ProgramStation p(QStringLiteral("powerpro"));
        QVERIFY2(choicekeys::startProgram(p), qPrintable(p.why()));
        p.window->runHandler(entry);
        QWidget *w = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((w = keys::shown(window.toLatin1().constData())) != nullptr && p.quiet(), choicekeys::kChoiceWait);
        QVERIFY(w->isModal());
        QVERIFY(keys::activate(w));
        keys::press(w, Qt::Key_F1);
        QTRY_VERIFY_WITH_TIMEOUT(p.window->helpWindow() && p.window->helpWindow()->isVisible(), choicekeys::kChoiceWait);
        HelpWindow *help = p.window->helpWindow();
        QTRY_VERIFY_WITH_TIMEOUT(QApplication::activeWindow() == help, choicekeys::kChoiceWait);
        keys::press(help, Qt::Key_Escape);
        QTRY_VERIFY_WITH_TIMEOUT(!p.window->helpWindow() || !p.window->helpWindow()->isVisible(), choicekeys::kChoiceWait);
        QVERIFY(w->isVisible());
        QVERIFY(keys::activate(w));
        keys::press(w, Qt::Key_Escape);
        QTRY_VERIFY_WITH_TIMEOUT(!keys::shown(window.toLatin1().constData()), choicekeys::kChoiceWait);
        QVERIFY(p.waitIdle());
    }

    // F1 in a file dialog opens the page of what the file is for: that of the main window, whose list File > Open
    // replaces, and the backups' page for the file a backup is saved to. The dialog is the platform's own, and the
    // key goes to it as a user presses it.
    void helpFromAFileDialog_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("page");
        QTest::newRow("File > Open") << "mnuFileOpen" << "/topic-2.html";
        QTest::newRow("NCE > System Backup") << "mnuNCESystBack" << "/topic-31.html";
    }
    void helpFromAFileDialog()
    {
        QFETCH(QString, entry);
        QFETCH(QString, page);
        ProgramStation p(QStringLiteral("powerpro"));
        QVERIFY2(choicekeys::startProgram(p), qPrintable(p.why()));
        FileDialogs::install(*p.window, nullptr);
        // While the dialog runs its own loop: F1 in it once it has the keys, the page the help shows, the help
        // closed and the dialog cancelled.
        QString shown;
        bool pressed = false;
        QTimer watch;
        connect(&watch, &QTimer::timeout, this, [&] {
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            if (!dialog || pressed)
                return;
            if (QApplication::activeWindow() != dialog) {
                dialog->activateWindow();
                return;
            }
            pressed = true;
            keys::press(dialog, Qt::Key_F1);
            const bool helped = QTest::qWaitFor(
                [&] { return p.window->helpWindow() && p.window->helpWindow()->isVisible(); }, choicekeys::kChoiceWait);
            shown = helped ? p.window->helpWindow()->currentPage() : QStringLiteral("no help shown");
            p.window->CloseAllHelp();
            dialog->reject();
        });
        watch.start(50);
        QVERIFY(p.trigger(entry.toLatin1().constData()));
        QTRY_VERIFY_WITH_TIMEOUT(!shown.isEmpty(), choicekeys::kChoiceWait);
        QVERIFY2(shown.endsWith(page), qPrintable(shown));
        watch.stop();
        QVERIFY(p.waitIdle());
    }

    // A window closed by Escape gives the keys back to the control that opened it: the item list, whose arrows
    // move its current row at once.
    void closingGivesTheKeysBack_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("entry");
        QTest::newRow("Handheld Cab / AIU Status") << "frmNCEHandSetup" << "mnuNCESetupHCab";
        QTest::newRow("consist status") << "frmNCECnstSetup" << "mnuViewConsists";
        QTest::newRow("NCE Command") << "frmNCECommand" << "mnuDiagNCECommand";
    }
    void closingGivesTheKeysBack()
    {
        QFETCH(QString, window);
        QFETCH(QString, entry);
        ProgramStation p(QStringLiteral("powerpro"));
        QVERIFY2(choicekeys::startProgram(p), qPrintable(p.why()));
        QTreeView *list = p.window->lvwItems();
        QVERIFY(keys::activate(p.window.get()));
        QVERIFY(keys::tabUntil(p.window.get(), [&](QWidget *w) { return w == list; }));
        p.window->runHandler(entry);
        QWidget *w = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((w = keys::shown(window.toLatin1().constData())) != nullptr && p.quiet(),
                                 choicekeys::kChoiceWait);
        QVERIFY(keys::activate(w));
        keys::press(w, Qt::Key_Escape);
        QTRY_VERIFY_WITH_TIMEOUT(!keys::shown(window.toLatin1().constData()), choicekeys::kChoiceWait);
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), static_cast<QWidget *>(list), choicekeys::kChoiceWait);
        const int row = list->currentIndex().row();
        keys::press(p.window.get(), Qt::Key_Down);
        QTRY_COMPARE_WITH_TIMEOUT(list->currentIndex().row(), row + 1, choicekeys::kChoiceWait);
        QVERIFY(p.waitIdle());
    }

    // The raw command window: Enter in the command box sends the command, as Send, the default button, does.
    void rawCommandEnterSends()
    {
        ProgramStation p(QStringLiteral("powerpro"));
        QVERIFY2(choicekeys::startProgram(p), qPrintable(p.why()));
        p.window->runHandler(QStringLiteral("mnuDiagNCECommand"));
        QWidget *w = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((w = keys::shown("frmNCECommand")) != nullptr && p.quiet(), choicekeys::kChoiceWait);
        auto *form = qobject_cast<frmNCECommand *>(w);
        QVERIFY(form);
        QVERIFY(keys::activate(w));
        form->txtBinCmnd()->setFocus();
        const qsizetype sent = p.sim.received().count(QStringLiteral("AA"));
        QTest::keyClicks(form->txtBinCmnd(), QStringLiteral("0103AA"));
        keys::press(w, Qt::Key_Return);
        // At least once: on a busy machine the server may also have asked the version while finding the station again.
        QTRY_VERIFY_WITH_TIMEOUT(p.sim.received().count(QStringLiteral("AA")) > sent, choicekeys::kChoiceWait);
        QCOMPARE(form->txtBinCmnd()->toPlainText(), QStringLiteral("0103AA"));
        keys::press(w, Qt::Key_Escape);
        QTRY_VERIFY_WITH_TIMEOUT(!keys::shown("frmNCECommand"), choicekeys::kChoiceWait);
        QVERIFY(p.waitIdle());
    }
};

MORVANE_QTEST_MAIN(ChoiceKeysTest)
#include "ChoiceKeysTest.moc"
