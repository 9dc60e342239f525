/*
 * A Qt Test suite that builds the real frmMorvane main window over a fresh MorvaneState, a
 * Settings file in a temporary folder and a LinkCoreControl, then checks its start-up menus,
 * toolbar, status panels, geometry and saved settings, the exit confirmation, the Pause-key
 * emergency stop, the alert buttons, help pages and the owner of message boxes. init gives each
 * test a new settings file and fresh scripted answers, start builds, loads and shows the window,
 * and cleanup takes things down in an order that respects who refers to whom. Every message box is
 * answered by ScriptedMessages, whose record of titles is what most checks read.
 */
#include "TestMain.h"
#include "core/EmergencyStop.h"
#include "core/MorvaneState.h"
#include "core/Startup.h"
#include "core/frmAbout.h"
#include "core/frmMorvane.h"
#include "core/frmSplash.h"
#include "core/frmUserAlert.h"
#include "link/LinkCoreControl.h"
#include "core/UserAlertModel.h"
#include "core/StatusPanelLabel.h"
#include "platform/HelpKeyFilter.h"
#include "platform/HelpTopics.h"
#include "platform/HelpWindow.h"
#include "platform/WidgetMessageService.h"
#include "platform/PulsorTimer.h"
#include "platform/ScriptedMessages.h"
#include "platform/Settings.h"

#include <algorithm>

#include <QAction>
#include <QDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QPushButton>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QLabel>
#include <QToolBar>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <memory>

using namespace std::chrono_literals;

class MainWindowTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> tmp;
    // Writes into the temporary folder; must outlive the window, which holds a reference to it,
    // and go before the folder.
    std::unique_ptr<Settings> settings;
    std::unique_ptr<MorvaneState> state;
    std::unique_ptr<frmMorvane> window;
    std::unique_ptr<LinkCoreControl> link;
    // A plain member reset in init, so answers queued and questions asked by one test never reach
    // the next.
    ScriptedMessages messages;

    // Builds a new state and window per call; the link and the message service are set before
    // Form_Load so anything the load asks or starts goes through them. Tests that need stored
    // settings write them before calling this.
    void start(const QStringList &arguments = {})
    {
        state = std::make_unique<MorvaneState>();
        state->iInstanceNo = 1;
        window = std::make_unique<frmMorvane>(*state, *settings);
        link = std::make_unique<LinkCoreControl>(*state);
        window->setLinkControl(link.get());
        window->setMessageService(&messages);
        frmMorvane::StartOptions options;
        options.arguments = arguments;
        // Help pages come from the test's help folder, and the splash is kept off so nothing waits
        // on it.
        options.helpDir = QStringLiteral(MORVANE_TEST_HELP_DIR);
        options.showSplash = false;
        window->Form_Load(options);
        window->show();
    }

private slots:
    void init()
    {
        tmp = std::make_unique<QTemporaryDir>();
        settings = std::make_unique<Settings>(tmp->filePath(QStringLiteral("Morvane.conf")));
        messages = ScriptedMessages();
    }
    // The window goes first, since it refers to the link, the state and the settings; the link
    // next, since it refers to the state.
    void cleanup()
    {
        window.reset();
        link.reset();
        state.reset();
        // The settings write their file as they go: gone before their folder, or they would make it again.
        settings.reset();
        tmp.reset();
    }

    // With no list loaded and no link, these menus and entries start disabled.
    void startupMenuState()
    {
        start();
        for (const char *name :
             {"mnuFile", "mnuEdit", "mnuView", "mnuItem", "mnuNCE", "mnuRoute", "mnuMimic", "mnuHelp",
              "mnuNCESelConnect", "mnuFileNew", "mnuFileExit", "mnuEditUndo", "mnuViewMonitor", "mnuItemOperate",
              "mnuPopUpDelItem", "mnuMimicSave", "mnuMimicReorder"})
            QVERIFY2(!window->itemEnabled(QLatin1String(name)), name);
        // The auto-load switches of the AIU allocation and the mimic set lead to windows not built here: off.
        QVERIFY(!window->itemEnabled(QStringLiteral("mnuFileAIUAlloc")));
        QVERIFY(!window->itemEnabled(QStringLiteral("mnuFileMimicLoad")));
        // Entries that start hidden, among them the diagnostics menu and the MRU separator when
        // there is no MRU list.
        for (const char *name : {"mnuDiag", "mnuPopUp", "mnuFileSave", "mnuFilePrintPreview", "mnuFilePrintSetup",
                                 "mnuItemDeallocate", "mnuPopUpDeallocate", "mnuFileMRUSep"})
            QVERIFY2(!window->itemVisible(QLatin1String(name)), name);
        QVERIFY(window->itemChecked(QStringLiteral("mnuViewToolbar")));
        QVERIFY(window->itemChecked(QStringLiteral("mnuViewStatusBar")));
        QVERIFY(window->itemChecked(QStringLiteral("mnuDiagStartLog")));
        QVERIFY(window->itemChecked(QStringLiteral("mnuViewDetails")));
        QVERIFY(window->itemChecked(QStringLiteral("mnuMimicCascade")));
        QVERIFY(window->itemChecked(QStringLiteral("mnuHelpTutorial")));
        // The caption offers to disable, so the window starts with track power taken as on.
        QCOMPARE(window->action(QStringLiteral("mnuDiagTrackPower"))->text(), QStringLiteral("Disable Track Power"));

        // The toolbar: 38 entries, separators where the locks count them, only the auto-load switches on.
        const QList<QAction *> &entries = window->toolbarEntries();
        // Positions below are counted from 1, hence pos - 1 as the index.
        QCOMPARE(entries.size(), 38);
        for (int pos : {8, 15, 18, 24, 30, 33, 37})
            QVERIFY2(entries[pos - 1]->isSeparator(), qPrintable(QString::number(pos)));
        // Index 26, the 27th entry, is the route macro table button.
        QCOMPARE(entries[26], window->button(QStringLiteral("RouteMacroTable")));
        for (const char *key : {"New", "Open", "AutoLoad", "Undo", "Refresh", "RouteMacroTable", "MimicUndo",
                                "FindRoute", "EditMimic", "OneClick", "Help"})
            QVERIFY2(!window->buttonEnabled(QLatin1String(key)), key);
        QVERIFY(!window->buttonEnabled(QStringLiteral("AIUAlloc")));
        QVERIFY(!window->buttonEnabled(QStringLiteral("MimicAutoLoad")));
        // Once their subsystem says the window is there, they take the state the start-up gave them.
        window->setWindowAvailable(SubsystemWindow::AIUAllocation);
        window->setWindowAvailable(SubsystemWindow::Mimic);
        QVERIFY(window->itemEnabled(QStringLiteral("mnuFileAIUAlloc")));
        QVERIFY(window->itemEnabled(QStringLiteral("mnuFileMimicLoad")));
        QVERIFY(window->buttonEnabled(QStringLiteral("AIUAlloc")));
        QVERIFY(window->buttonEnabled(QStringLiteral("MimicAutoLoad")));
        // Mimic being available does not enable saving a mimic set; only the auto-load entries
        // follow availability.
        QVERIFY(!window->itemEnabled(QStringLiteral("mnuMimicSave")));
        window->setWindowAvailable(SubsystemWindow::Mimic, false);
        QVERIFY(!window->itemEnabled(QStringLiteral("mnuFileMimicLoad")));
        QCOMPARE(window->button(QStringLiteral("OneClick"))->toolTip(),
                 QStringLiteral("Execute Actions with Single Click - Off"));

        // Panels 4 to 6 all start red with "Not Connected" until the link reports.
        QCOMPARE(window->panelText(1), QStringLiteral("Item List : None Loaded"));
        for (int panel = 4; panel <= 6; ++panel) {
            QCOMPARE(window->panelPicture(panel), QStringLiteral("imgUSBRed"));
            QCOMPARE(window->panelToolTip(panel), QStringLiteral("Not Connected"));
        }
        QVERIFY(window->windowTitle().startsWith(QStringLiteral(" Morvane -")));
        QCOMPARE(state->windows.find(QStringLiteral("Morvane_Main")), window.get());

        // The exit timer waits, off, for the close box.
        QCOMPARE(window->ExitTimer->interval(), 0ms);
        QVERIFY(!window->ExitTimer->enabled());

        // First run: placed at 300/150 twips, widened to the list and the border allowance. The list's columns
        // open at their 11400 twips, each widened where its caption needs more at this font.
        QCOMPARE(window->geometry().x(), 20);
        QCOMPARE(window->geometry().y(), 10);
        const QHeaderView *header = window->lvwItems()->header();
        // Starts at the 480-twip allowance, then adds each column's pixel width back in twips.
        int listTwips = 480;
        for (int i = 0; i < 10; ++i) {
            // Each column is the larger of its default width in pixels and the width the header's
            // hint asks for its caption.
            const int px = std::max(Startup::kDefaultColWidths[size_t(i)] / frmMorvane::kTwipsPerPixel,
                                    header->sectionSizeHint(i));
            // The last column also stretches to the list's edge.
            if (i < 9)
                QCOMPARE(header->sectionSize(i), px);
            else
                QVERIFY(header->sectionSize(i) >= px);
            listTwips += px * frmMorvane::kTwipsPerPixel;
        }
        // The defaults only ever grow, so the list is at least its default width.
        QVERIFY(listTwips >= 11400);
        // As wide as the list and the border allowance (11640 twips when the captions fit their columns),
        // however wide the toolbar.
        QCOMPARE(window->width() * frmMorvane::kTwipsPerPixel, listTwips + 240);
        settings->Sync();
        // A first start writes these list defaults into the settings file.
        QCOMPARE(settings->GetSetting(QStringLiteral("List"), QStringLiteral("AutoDef")), QStringLiteral("1"));
        QCOMPARE(settings->GetSetting(QStringLiteral("List"), QStringLiteral("CabStatusAuto")), QStringLiteral("0"));
        QVERIFY(window->startList().isEmpty());

        // The status log has been opened with its first line.
        QVERIFY(state->log.sLogText().contains(QStringLiteral("   StartCommand-Status Log\r\n")));
    }

    void storedSwitchesShowInMenusAndButtons()
    {
        settings->SaveSetting(QStringLiteral("Main"), QStringLiteral("AIULoadAuto"), 1);
        settings->SaveSetting(QStringLiteral("Main"), QStringLiteral("AutoLoadItemList"), 1);
        settings->SaveSetting(QStringLiteral("Start"), QStringLiteral("ShowMimics"), QStringLiteral("Tiled"));
        settings->SaveSetting(QStringLiteral("Start"), QStringLiteral("NoShow"), 1);
        // A single MRU entry: slot 0 shows, slot 1 stays hidden, and the separator shows.
        settings->SaveSetting(QStringLiteral("MRUFiles"), QStringLiteral("0"), QStringLiteral("/lists/yard.itl"));
        start();
        QVERIFY(window->itemChecked(QStringLiteral("mnuFileAIUAlloc")));
        QVERIFY(window->itemChecked(QStringLiteral("mnuFileAutoLoad")));
        QVERIFY(window->itemChecked(QStringLiteral("mnuMimicTile")));
        QVERIFY(!window->itemChecked(QStringLiteral("mnuHelpTutorial")));
        QVERIFY(window->itemVisible(QStringLiteral("mnuFileMRU0")));
        QVERIFY(!window->itemVisible(QStringLiteral("mnuFileMRU1")));
        QVERIFY(window->itemVisible(QStringLiteral("mnuFileMRUSep")));
        // Auto-load with no last list opens the tutorial demonstration list.
        QVERIFY(window->startList().endsWith(QStringLiteral("/Morvane Item Lists/MV-Tutorial-Demo-44.itl")));
        // With a list waiting to load at start, the list view is disabled and no tutorial is
        // opened at start.
        QVERIFY(!window->lvwItems()->isEnabled());
        QVERIFY(!window->tutorialAtStart());
    }

    void closeBoxAsksTheSameConfirmationAndNoKeepsRunning()
    {
        start();
        bool ended = false;
        // The exit path ends in this hook instead of ending the test process.
        window->exitHooks().endProcess = [&] { ended = true; };
        QSignalSpy exitTick(window->ExitTimer, &PulsorTimer::Timer);

        messages.answer(Msg::No);
        // false: the close box is refused for now and the question is put off to the exit timer,
        // armed at 20 ms.
        QVERIFY(!window->Form_QueryUnload(true));
        QCOMPARE(window->ExitTimer->interval(), 20ms);
        // The confirmation is asked on the timer's tick and answered No: no shutdown, timer off
        // again, hook not run.
        QVERIFY(exitTick.wait(60000));
        QCOMPARE(messages.titles(), QStringList{QStringLiteral("Confirm Program Exit")});
        QVERIFY(!state->link().bShutDown);
        QVERIFY(!window->ExitTimer->enabled());
        QVERIFY(!ended);

        // A second close asks again; Yes runs the exit path to its end.
        messages.answer(Msg::Yes);
        QVERIFY(!window->Form_QueryUnload(true));
        QVERIFY(exitTick.wait(60000));
        QVERIFY(ended);
        QVERIFY(state->link().bShutDown);
        settings->Sync();
        // Saved on the way out: no pending command, a normal window state, and column 1 at its
        // 3900-twip default.
        QCOMPARE(settings->GetSetting(QStringLiteral("Main"), QStringLiteral("Command")), QStringLiteral("None"));
        QCOMPARE(settings->GetSetting(QStringLiteral("Main"), QStringLiteral("WindowState")), QStringLiteral("0"));
        QCOMPARE(settings->GetSetting(QStringLiteral("List"), QStringLiteral("ColWidth1")), QStringLiteral("3900"));
        // Once shutting down, a close goes straight through.
        QVERIFY(window->Form_QueryUnload(true));
    }

    void pauseKeyStartsTheEmergencyStopWhereverTheFocusIs()
    {
        start();
        // No link tick runs here to grant the link: keep the stop's bounded waits short.
        window->emergencyStop().setLimits({50ms, 50ms, 50ms});
        window->activateWindow();
        window->lvwItems()->setFocus();
        // Pause on the list view starts the stop; with no link the only box is "No Connection to
        // Track".
        QTest::keyClick(window->lvwItems(), Qt::Key_Pause);
        QCOMPARE(messages.titles(), QStringList{QStringLiteral("No Connection to Track")});
        QVERIFY(state->link().bEmStopActive);

        // The About window sees the key too; Escape closes it.
        state->linkOwned().bEmStopActive = false;
        auto *about = new frmAbout(window.get());
        about->show();
        QCOMPARE(about->windowTitle(), QStringLiteral("About Morvane"));
        QTest::keyClick(about, Qt::Key_Pause);
        // The second box shows the About window's Pause reached the stop.
        QCOMPARE(messages.asked().size(), 2);
        // The About window may delete itself when closed, so it is watched through a QPointer.
        QPointer<frmAbout> guard(about);
        QTest::keyClick(about, Qt::Key_Escape);
        QTRY_VERIFY_WITH_TIMEOUT(guard.isNull() || !guard->isVisible(), 60000);
    }

    void splashStaysUntilTheLinkClosesIt()
    {
        start();
        // Escape, a click and close() all leave the splash up: only the link closes it.
        auto *splash = new frmSplash(window.get());
        splash->show();
        QTest::keyClick(splash, Qt::Key_Escape);
        QTest::mouseClick(splash, Qt::LeftButton);
        splash->close();
        QVERIFY(splash->isVisible());
        QCOMPARE(splash->connectText(), QStringLiteral("Scanning for Available COM Interface Connections"));
        QVERIFY(frmSplash::versionText().startsWith(QStringLiteral("Version ")));
    }

    void alertButtonsByKindAndLink()
    {
        start();
        frmUserAlert &alert = window->alert();
        UserAlertModel &model = window->alertModel();
        // On a USB link the stop alert shows Resume only, at 1740 twips, 116 pixels.
        state->linkOwned().bNCEUSB = true;
        model.showUserAlert(QStringLiteral("Emergency Stop"), 2, QStringLiteral("Emergency Stop Activated !"),
                            QString());
        QVERIFY(state->bAlertShown);
        QVERIFY(alert.isVisible());
        QVERIFY(!alert.cmdResume()->isHidden());
        QVERIFY(alert.cmdCutPower()->isHidden());
        QVERIFY(alert.cmdUAQuit()->isHidden());
        QCOMPARE(alert.cmdResume()->x(), 1740 / 15);
        // ok closes the alert and clears bAlertShown.
        model.ok();
        QVERIFY(!alert.isVisible());
        QVERIFY(!state->bAlertShown);

        // Without USB, Resume moves to 720 twips, 48 pixels, and Cut Power appears beside it.
        state->linkOwned().bNCEUSB = false;
        model.showUserAlert(QStringLiteral("Emergency Stop"), 2, QString(), QString());
        QCOMPARE(alert.cmdResume()->x(), 720 / 15);
        QVERIFY(!alert.cmdCutPower()->isHidden());
        // A warning while the stop alert is up does not take Resume and Cut Power away.
        model.showUserAlert(QStringLiteral("Console Operation"), 1, QStringLiteral("Maximum Number of Items Exceeded"),
                            QString());
        QVERIFY(!alert.cmdResume()->isHidden());
        QVERIFY(!alert.cmdCutPower()->isHidden());
        QVERIFY(alert.stopShown());

        // Pause in the stop alert cuts the power instead of starting another stop; the power-off display shows
        // its symbol and words, clear of the buttons.
        auto *symbol = alert.findChild<QLabel *>(QStringLiteral("imgPwrOff"));
        auto *words = alert.findChild<QLabel *>(QStringLiteral("lblPwrOff"));
        QVERIFY(symbol && words);
        QVERIFY(!symbol->isVisible() && !words->isVisible());
        // Pause on the stop alert's Resume button cuts track power and starts no stop, so no box
        // is asked.
        QTest::keyClick(alert.cmdResume(), Qt::Key_Pause);
        QVERIFY(!state->link().bTrackPowerOn);
        QVERIFY(symbol->isVisible() && !symbol->pixmap().isNull());
        QVERIFY(words->isVisible());
        QCOMPARE(words->text(), QStringLiteral("Track Power Off !"));
        QVERIFY(!symbol->geometry().intersects(alert.cmdResume()->geometry()));
        QVERIFY(!symbol->geometry().intersects(words->geometry()));
        // The menu caption follows the power: now it offers to enable.
        QCOMPARE(window->action(QStringLiteral("mnuDiagTrackPower"))->text(), QStringLiteral("Enable Track Power"));
        QVERIFY(messages.asked().isEmpty());

        // Set so Resume has a stop to end: its click clears the flag, closes the alert and turns
        // power back on.
        state->linkOwned().bEmStopActive = true;
        alert.cmdResume()->click();
        QVERIFY(!state->link().bEmStopActive);
        QVERIFY(!state->bAlertShown);
        QVERIFY(state->link().bTrackPowerOn);
        QCOMPARE(window->action(QStringLiteral("mnuDiagTrackPower"))->text(), QStringLiteral("Disable Track Power"));
    }

    // First start: every toolbar button is on the bar, none behind its extension button.
    void theFirstStartShowsTheWholeToolbar()
    {
        start();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        auto *bar = window->findChild<QToolBar *>();
        QVERIFY(bar);
        int shown = 0;
        // Every visible action must have a visible button on the bar; one pushed behind the
        // extension button would not.
        for (QAction *a : bar->actions()) {
            if (a->isSeparator() || !a->isVisible())
                continue;
            QWidget *button = bar->widgetForAction(a);
            QVERIFY2(button && button->isVisible(), qPrintable(a->toolTip()));
            ++shown;
        }
        QVERIFY(shown > 0);
    }

    void resizeKeepsTheMinimumHeightAndSavesGeometryOnlyWhenNormal()
    {
        start();
        // 100 pixels is below the minimum: the window comes back to 4920 twips, 328 pixels, and
        // saves that height.
        window->resize(window->width(), 100);
        QTRY_COMPARE_WITH_TIMEOUT(window->height(), 4920 / 15, 60000);
        settings->Sync();
        QCOMPARE(settings->GetSetting(QStringLiteral("Main"), QStringLiteral("Height")), QStringLiteral("4920"));
        // Kept to check that saving while minimized leaves the normal position alone.
        const QString left = settings->GetSetting(QStringLiteral("Main"), QStringLiteral("Left"));

        // Column 0 grows from 3900 twips to 500 pixels, 7500 twips, so the window's least width
        // becomes 11400 - 3900 + 7500 + 480 + 240 = 15720 twips, 1048 pixels, and shrinking it by
        // 10 pixels must not go below that.
        window->lvwItems()->header()->resizeSection(0, 500);
        window->resize(window->width() - 10, window->height());
        QTRY_VERIFY_WITH_TIMEOUT(window->width() * 15 >= 11400 - 3900 + 500 * 15 + 480 + 240, 60000);

        // Saved once normal, then minimized: WindowState becomes 1 while Left keeps the normal
        // value.
        window->saveWindowSettings();
        window->showMinimized();
        window->saveWindowSettings();
        settings->Sync();
        QCOMPARE(settings->GetSetting(QStringLiteral("Main"), QStringLiteral("WindowState")), QStringLiteral("1"));
        QCOMPARE(settings->GetSetting(QStringLiteral("Main"), QStringLiteral("Left")), left);
    }

    void toolbarButtonsRunTheirMenuHandlers()
    {
        start();
        QStringList ran;
        window->setHandler(QStringLiteral("mnuFileNew"), [&] { ran << QStringLiteral("new"); });
        window->setHandler(QStringLiteral("mnuViewRefresh"), [&] { ran << QStringLiteral("refresh"); });
        window->setWindowAvailable(SubsystemWindow::Mimic);
        // MimicUndo and MimicRedo run their own handlers, so ran holds only "new" and "refresh";
        // Refresh also sets the user's cab scan flag.
        for (const char *key : {"New", "Refresh", "MimicUndo", "MimicRedo"}) {
            window->setButtonEnabled(QLatin1String(key), true);
            window->button(QLatin1String(key))->trigger();
        }
        QCOMPARE(ran, (QStringList{QStringLiteral("new"), QStringLiteral("refresh")}));
        QVERIFY(state->link().bUserNCECabScan);
    }

    void toolbarRefreshAsksTheLinkForTheUsersScanBeforeTheMenuHandlerRuns()
    {
        start();
        state->linkOwned().bUserNCECabScan = false; // the start-up scan is over
        QList<bool> seen;
        window->setHandler(QStringLiteral("mnuViewRefresh"), [&] { seen << state->link().bUserNCECabScan; });
        // Run from the menu the handler sees the flag still false; the toolbar button sets it
        // before the handler runs.
        window->runHandler(QStringLiteral("mnuViewRefresh"));
        window->setButtonEnabled(QStringLiteral("Refresh"), true);
        window->button(QStringLiteral("Refresh"))->trigger();
        // The menu entry asks its question; the toolbar's scan goes ahead without it.
        QCOMPARE(seen, (QList<bool>{false, true}));
    }

    void helpTopicsAndTheProgrammingGuard()
    {
        start();
        // While programming is active ShowHelpTopic opens no help window.
        state->cveditorOwned().bProgActive = true;
        window->ShowHelpTopic(0);
        QVERIFY(!window->helpWindow());
        state->cveditorOwned().bProgActive = false;
        window->ShowHelpTopic(0);
        QVERIFY(window->helpWindow());
        QVERIFY(window->helpWindow()->currentPage().endsWith(QStringLiteral("index.html")));
        // A topic number with no page of its own falls back to the contents page.
        QCOMPARE(HelpWindow::pageFor(QStringLiteral(MORVANE_TEST_HELP_DIR), 999999),
                 QDir(QStringLiteral(MORVANE_TEST_HELP_DIR)).filePath(QStringLiteral("index.html")));
        window->CloseAllHelp();
    }

    void f1OpensThePageOfTheWindowItIsPressedIn()
    {
        start();
        QVERIFY(QTest::qWaitForWindowExposed(window.get(), 60000));
        // F1 in the main window's list opens that window's topic, page 2.
        QTest::keyClick(window->findChild<QTreeView *>(), Qt::Key_F1);
        QVERIFY(window->helpWindow());
        QVERIFY(window->helpWindow()->currentPage().endsWith(QStringLiteral("/topic-2.html")));

        // A window of its own (here with the Find window's topic) opens its page from whatever control has the
        // focus; a window without a topic opens the contents, not its owner's page.
        QDialog find(window.get());
        // The dialog's topic reaches F1 pressed in any of its child controls, here the line edit.
        HelpKeyFilter::setHelpContext(&find, HelpTopic::FindItem);
        auto *text = new QLineEdit(&find);
        find.show();
        QTest::keyClick(text, Qt::Key_F1);
        QVERIFY(window->helpWindow()->currentPage().endsWith(QStringLiteral("/topic-10.html")));
        QDialog plain(window.get());
        auto *other = new QLineEdit(&plain);
        plain.show();
        QTest::keyClick(other, Qt::Key_F1);
        // A dialog with no topic gets the contents, not its owner's topic-2 page.
        QVERIFY(window->helpWindow()->currentPage().endsWith(QStringLiteral("/index.html")));
        window->CloseAllHelp();
    }

    // Every topic a window can carry has a page of its own, written out (a heading, text and a worked example),
    // and the contents lead to it.
    void everyTopicHasItsOwnPage()
    {
        const QString dir = QStringLiteral(MORVANE_TEST_HELP_DIR);
        QFile index(QDir(dir).filePath(QStringLiteral("index.html")));
        QVERIFY(index.open(QIODevice::ReadOnly));
        const QString contents = QString::fromUtf8(index.readAll());
        // For each topic: its page path ends in topic-N.html, the page has an <h1> heading and
        // more than 400 characters, and the contents link to it.
        for (int topic : HelpTopic::kAll) {
            const QString page = HelpWindow::pageFor(dir, topic);
            QVERIFY2(page.endsWith(QStringLiteral("/topic-%1.html").arg(topic)), qPrintable(page));
            QFile f(page);
            QVERIFY(f.open(QIODevice::ReadOnly));
            const QString html = QString::fromUtf8(f.readAll());
            QVERIFY2(html.contains(QStringLiteral("<h1>")) && html.size() > 400, qPrintable(page));
            QVERIFY2(contents.contains(QStringLiteral("href=\"topic-%1.html\"").arg(topic)), qPrintable(page));
        }
    }

    // A message asked through the main window's service by a dialog the user works in goes over that dialog.
    void aMessageGoesOverTheWindowThatAsks()
    {
        start();
        QDialog setup(window.get());
        QDialog inner(&setup);
        QWidget stranger;
        // boxOwner gives back the asking dialog, nested or not, when it belongs to the main
        // window; a widget outside it, or null, gives the main window.
        QCOMPARE(WidgetMessageService::boxOwner(window.get(), &setup), &setup);
        QCOMPARE(WidgetMessageService::boxOwner(window.get(), &inner), &inner);
        QCOMPARE(WidgetMessageService::boxOwner(window.get(), &stranger), window.get());
        QCOMPARE(WidgetMessageService::boxOwner(window.get(), nullptr), window.get());

        setup.resize(300, 200);
        setup.move(40, 40);
        setup.show();
        setup.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&setup, 60000));
        QWidget *parentSeen = nullptr;
        // Runs once the box's own event loop turns: it records the box's parent and accepts the
        // box so MsgBoxCentre returns.
        QTimer::singleShot(0, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (box) {
                parentSeen = box->parentWidget();
                box->accept();
            }
        });
        WidgetMessageService(window.get())
            .MsgBoxCentre(QStringLiteral("Out of range"), Msg::Exclamation, QStringLiteral("Entry Value Error"));
        QCOMPARE(parentSeen, &setup);
    }

    // At the main window's first size, a long item-list path loses its middle, not the unsaved mark at its end.
    void theUnsavedMarkStaysInSight()
    {
        start();
        QVERIFY(QTest::qWaitForWindowExposed(window.get(), 60000));
        const QString text = QStringLiteral("Item List : /home/railway/Documents/Morvane Item Lists/Club layout/"
                                            "Thursday operating session - all locomotives and consists.itl @");
        // The stored text keeps the whole path; only the label's shown text is shortened in the
        // middle.
        window->setPanelText(1, text);
        auto *label = window->findChild<StatusPanelLabel *>(QStringLiteral("sbrPanelText1"));
        QVERIFY(label);
        QCOMPARE(window->panelText(1), text);
        // Shortened to fit, yet still ending with " @", the unsaved mark, with the full text in
        // the tooltip.
        QVERIFY(label->shownText() != text);
        QVERIFY(label->shownText().endsWith(QStringLiteral(" @")));
        QCOMPARE(label->toolTip(), text);
    }

    void aFullQueueIsShownToTheUser()
    {
        start();
        // 512 commands are queued before one more is offered; that last one is refused.
        for (int i = 0; i < 512; ++i)
            state->queue.QueueNCECommand(QByteArray::fromHex("0201AD"));
        state->queue.QueueNCECommand(QByteArray::fromHex("0201AE"));
        // The box comes later than the refusal, so the check retries until it appears.
        QTRY_COMPARE_WITH_TIMEOUT(messages.titles(), QStringList{QStringLiteral("Command Queue Full")}, 60000);
        QVERIFY(state->log.sLogText().contains(QStringLiteral("CommandQueue Full - Command Refused")));
    }

    void diagnosticsGestureOnTheStatusBar()
    {
        start();
        // Shift+Alt with the right button toggles diagnostics on and shows the menu, a second time
        // turns it off, and Shift alone changes nothing.
        QTest::mouseClick(window->statusBar(), Qt::RightButton, Qt::ShiftModifier | Qt::AltModifier);
        QVERIFY(state->bDiagnostics);
        QVERIFY(window->itemVisible(QStringLiteral("mnuDiag")));
        QTest::mouseClick(window->statusBar(), Qt::RightButton, Qt::ShiftModifier | Qt::AltModifier);
        QVERIFY(!state->bDiagnostics);
        QTest::mouseClick(window->statusBar(), Qt::RightButton, Qt::ShiftModifier);
        QVERIFY(!state->bDiagnostics);
    }
};

// Builds the test application and runs the suite's slots, each between init and cleanup.
MORVANE_QTEST_MAIN(MainWindowTest)
#include "MainWindowTest.moc"
