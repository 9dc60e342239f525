// The link bound to the item list and the operate panels as the program binds them, with a recording server:
// an outside request opens a list, cab reports reach the list's Controller column, AIU reports reach an open
// accessory panel and the accessory's outputs column, and nothing reaches an attachment that has gone.
#include "TestMain.h"
#include "LinkFakes.h"

#include "core/MorvaneState.h"
#include "core/frmMorvane.h"
#include "items/ItemListAttachment.h"
#include "items/ItemListController.h"
#include "items/QtItemListHost.h"
#include "link/LinkAttach.h"
#include "link/LinkController.h"
#include "link/LinkSession.h"
#include "link/frmFoundSystems.h"
#include "operate/OperateAttachment.h"
#include "core/UserAlertModel.h"
#include "operate/frmOperItem.h"
#include "platform/Intervals.h"
#include "operate/frmOperAcsy.h"
#include "platform/ScriptedMessages.h"
#include "platform/Settings.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>
#include <QTest>

#include <memory>

namespace {

QString hex2(int v) { return QStringLiteral("%1").arg(v, 2, 16, QLatin1Char('0')).toUpper(); }

// Cab `cab` runs short address `address` at speed 5, forward, 128 steps, headlight and functions 1, 2, 5, 7.
QString cabReport(int cab, int address)
{
    return hex2(cab) + QStringLiteral("0500") + hex2(address) + QStringLiteral("061305");
}

const QString kLinkProgramPowerCab = QStringLiteral("System Connect Success @1-#:Handle=3:Port=/dev/pts/7:Rate=9600:NCE-USB=1:"
                                         "NCEType=PowerCab:NCESyID=1:NCECfig=3:NCESoft=7.3.3-#");
const QString kLinkProgramPowerPro = QStringLiteral("System Connect Success @2-#:Handle=4:Port=1:Rate=9600:NCE-USB=0:"
                                         "NCEType=PowerPro:NCESyID=8:NCECfig=0:NCESoft=6.2.1-#");

// The program as main() puts it together, with a recording server in place of the command server.
struct Program {
    QTemporaryDir dir;
    MorvaneState state;
    Settings settings{dir.filePath(QStringLiteral("Morvane.conf"))};
    frmMorvane window{state, settings};
    ScriptedMessages messages;
    // The link asks through the window's message service as it is when the link attaches.
    LinkAttach link{(window.setMessageService(&messages), window), state, settings};
    std::unique_ptr<ItemListAttachment> items;
    std::unique_ptr<OperateAttachment> operate;
    FakeServer server;

    explicit Program(bool withList)
    {
        window.setMessageService(&messages);
        // The CV editor attaches beside the list in the program; its entries follow the list's locks.
        window.setWindowAvailable(SubsystemWindow::CVEditor);
        settings.SaveSetting(QStringLiteral("Main"), QStringLiteral("AutoLoadItemList"), QStringLiteral("0"));
        items = std::make_unique<ItemListAttachment>(window, state, settings);
        operate = std::make_unique<OperateAttachment>(window, state, *items);
        items->bindLink(link);
        operate->bindLink(link);
        frmMorvane::StartOptions options;
        options.showSplash = false;
        if (withList) {
            const QString path = dir.filePath(QStringLiteral("Demo.itl"));
            QFile::copy(QStringLiteral(MORVANE_DATA_DIR "/Example_Item_Lists/MV-Tutorial-Demo-44.itl"), path);
            options.arguments = {path};
        }
        window.Form_Load(options);
        link.session().link().setServer(&server);
    }
    ~Program()
    {
        operate.reset();
        items.reset();
    }
    LinkController &lc() { return link.session().link(); }
    void fullCycle()
    {
        state.linkOwned().iCmndCount = 9;
        lc().tick();
    }
    QStringList selectConnection() const
    {
        QStringList shown;
        for (QAction *a : window.menu(QStringLiteral("mnuNCESelConnect"))->actions())
            if (a->isVisible())
                shown << a->text();
        return shown;
    }
};

} // namespace

class LinkProgramTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Intervals::setScale(0.01); }

    void withNoStationTheUserCanOpenAListAndSearchAgain()
    {
        Program p(false);
        emit p.server.finished(QStringLiteral("System Scan Completed @0"));
        QTRY_VERIFY_WITH_TIMEOUT(p.state.startup().bStartReadsDone, 60000);
        p.fullCycle();
        QVERIFY(p.state.startup().bStartupDone);
        for (const char *name : {"mnuFile", "mnuFileOpen", "mnuFileNew", "mnuNCE", "mnuNCEFindSystems"})
            QVERIFY2(p.window.itemEnabled(QLatin1String(name)), name);
        for (const char *name : {"mnuNCECnstBack", "mnuNCESystRest", "mnuItemOperate", "mnuNCESelConnect"})
            QVERIFY2(!p.window.itemEnabled(QLatin1String(name)), name);
        QCOMPARE(p.window.panelText(5), QStringLiteral("Not Connected"));

        // Find Connected Systems: the server is told to let go and to search every port again.
        p.server.take();
        p.window.runHandler(QStringLiteral("mnuNCEFindSystems"));
        QVERIFY(p.server.calls.contains(QStringLiteral("Disconnect")));
        QTRY_VERIFY_WITH_TIMEOUT(p.server.calls.contains(QStringLiteral("Connect 0")), 60000);
    }

    // The list's requests reach the link's cab scan: a new, empty list drops a rescan still pending, a list
    // opened asks for every cab to be scanned again.
    void theListsCabRescanRequestsReachTheLink()
    {
        Program p(false);
        p.state.linkOwned().bNCECabRescan = p.state.linkOwned().bUserNCECabScan = true;
        // File New waits for the link's grant, which its next tick gives.
        QTimer::singleShot(0, &p.window, [&p] { p.lc().tick(); });
        p.window.runHandler(QStringLiteral("mnuFileNew"));
        QVERIFY(p.state.items().bItemListLoaded);
        QVERIFY(!p.state.link().bNCECabRescan);
        QVERIFY(!p.state.link().bUserNCECabScan);

        const QString path = p.dir.filePath(QStringLiteral("Yard.itl"));
        QVERIFY(QFile::copy(QStringLiteral(MORVANE_DATA_DIR "/Example_Item_Lists/MV-Tutorial-Demo-44.itl"), path));
        p.link.session().services().autoOpenItemList(path);
        QCoreApplication::processEvents();
        QCOMPARE(p.items->listState().sItemListFile, path);
        QVERIFY(p.state.link().bNCECabRescan);
        QVERIFY(p.state.link().bUserNCECabScan);
    }

    void severalStationsAreListedToChooseFromOrToLeave()
    {
        Program p(false);
        emit p.server.finished(kLinkProgramPowerCab);
        emit p.server.finished(kLinkProgramPowerPro);
        emit p.server.finished(QStringLiteral("System Scan Completed @2"));
        QTRY_COMPARE_WITH_TIMEOUT(p.selectConnection().size(), 2, 60000);
        QVERIFY(p.selectConnection().at(0).startsWith(QStringLiteral("01 NCE PowerCab - ")));
        QCOMPARE(p.selectConnection().at(1), QStringLiteral("02 NCE PowerPro - COM 01"));
        QVERIFY(p.window.itemEnabled(QStringLiteral("mnuNCESelConnect")));
        QTRY_VERIFY_WITH_TIMEOUT(p.window.findChild<frmFoundSystems *>(), 60000);

        // Choosing the second entry of the menu connects to it, once the NCE menu is open to the user.
        p.window.setItemEnabled(QStringLiteral("mnuNCE"), true);
        p.server.take();
        p.window.menu(QStringLiteral("mnuNCESelConnect"))->actions().at(1)->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(p.server.calls.contains(QStringLiteral("Connect 2")), 60000);
        QVERIFY(p.window.menu(QStringLiteral("mnuNCESelConnect"))->actions().at(1)->isChecked());

        // Cancel in the choice window: no connection, and a new search is still possible.
        frmFoundSystems *choice = p.window.findChild<frmFoundSystems *>();
        QVERIFY(choice);
        for (QPushButton *b : choice->findChildren<QPushButton *>())
            if (b->text() == QLatin1String("Cancel"))
                b->click();
        QVERIFY(!p.window.itemEnabled(QStringLiteral("mnuNCESelConnect")));
        QVERIFY(p.window.itemEnabled(QStringLiteral("mnuNCE")));
        QVERIFY(p.window.itemEnabled(QStringLiteral("mnuFile")));
        QVERIFY(p.window.itemEnabled(QStringLiteral("mnuNCEFindSystems")));
        QVERIFY(!p.window.itemEnabled(QStringLiteral("mnuNCECnstBack")));
        QTRY_VERIFY_WITH_TIMEOUT(p.state.startup().bStartReadsDone, 60000);
    }

    // A station let go from the Diagnostics menu, or a chosen one that is not found, leaves the program
    // unconnected everywhere: no NCE window or cab entry that needs the station stays open to the user.
    void aDisconnectedOrMissingStationCountsAsUnconnected()
    {
        const char *stationEntries[] = {"mnuNCESystBack", "mnuNCECnstRest", "mnuNCESetupCmnd", "mnuNCESetupHCab",
                                        "mnuItemAllocNCE", "mnuItemOperate"};
        for (const bool notFound : {false, true}) {
            Program p(true);
            emit p.server.finished(kLinkProgramPowerCab);
            emit p.server.finished(kLinkProgramPowerPro);
            emit p.server.finished(QStringLiteral("System Scan Completed @2"));
            QTRY_COMPARE(p.selectConnection().size(), 2);
            // Connected to the first, its NCE entries open.
            ConnectionState &c = p.state.linkOwned();
            c.bConnected = c.bSystemFound = c.bNCEStarted = c.bPortConnected = c.bConnectTried = true;
            for (const char *name : stationEntries)
                p.window.setItemEnabled(QLatin1String(name), true);

            if (notFound) {
                p.messages.answer(Msg::Cancel);
                emit p.server.finished(QStringLiteral("Selected System Not Found @1:"));
                QTRY_VERIFY(!p.state.link().bConnected);
                QCOMPARE(p.window.windowTitle(), QStringLiteral(" Morvane - No NCE System Connected"));
            } else {
                p.window.runHandler(QStringLiteral("mnuDiagDisconnect"));
                QVERIFY(p.server.calls.contains(QStringLiteral("Disconnect")));
            }
            QVERIFY2(!p.state.link().bConnected, notFound ? "not found" : "disconnected");
            for (const char *name : stationEntries)
                QVERIFY2(!p.window.itemEnabled(QLatin1String(name)), name);
            QVERIFY(!p.window.buttonEnabled(QStringLiteral("Operate")));
            // Commands for the station are no longer sent.
            p.server.take();
            p.state.queue.QueueNCECommand(QByteArray::fromHex("0501A200030600"));
            p.lc().tick();
            for (const QString &call : p.server.calls)
                QVERIFY2(!call.startsWith(QLatin1String("Queue")), qPrintable(call));
        }
    }

    void aThrottleKeepsTheListLockedAcrossFullCycles()
    {
        Program p(true);
        QVERIFY(p.state.items().bItemListLoaded);
        // Connected to a serial station whose cab scan has ended.
        p.state.linkOwned().bConnected = p.state.linkOwned().bSystemFound = p.state.linkOwned().bNCEStarted =
            p.state.linkOwned().bConnectTried = true;
        p.state.startupOwned().bStartupDone = true;
        p.state.linkOwned().bNCECabRescan = p.state.linkOwned().bUserNCECabScan = false;
        p.state.transfersOwned().bCabDataRead = p.state.transfersOwned().bCabScanDone = true;
        p.fullCycle();
        QVERIFY(p.window.itemEnabled(QStringLiteral("mnuEdit")));
        QVERIFY(p.window.buttonEnabled(QStringLiteral("Cut")));

        ItemListController &list = p.items->controller();
        int locoRow = 0;
        for (int r = 1; r <= list.shownRows() && locoRow == 0; ++r)
            if (p.items->listState().ItemList[size_t(list.indexAtRow(r))].ItemType() == clsItem::TypeLoco)
                locoRow = r;
        QVERIFY(locoRow > 0);
        list.selectOnlyRow(locoRow);
        list.itemClick(locoRow);
        p.window.runHandler(QStringLiteral("mnuItemOperate"));
        QPointer<frmOperItem> throttle = qobject_cast<frmOperItem *>(QtItemListHost::findWindow(
            QStringLiteral("OperateLoco") + ItemListState::rowKey(list.indexAtRow(locoRow))));
        QVERIFY(throttle);
        QCOMPARE(p.state.iOperateCount, 1);

        for (int cycle = 0; cycle < 3; ++cycle) {
            p.fullCycle();
            QVERIFY(!p.window.itemEnabled(QStringLiteral("mnuEdit")));
            QVERIFY(!p.window.itemEnabled(QStringLiteral("mnuItemEditCVs")));
            QVERIFY(p.window.itemEnabled(QStringLiteral("mnuItem")));
            for (const char *key : {"Cut", "Delete", "Open", "Paste", "CutAppend"})
                QVERIFY2(!p.window.buttonEnabled(QLatin1String(key)), key);
            QVERIFY(!p.window.itemEnabled(QStringLiteral("mnuFileOpen")));
        }

        // The last panel closes: the list is free again, and the next full cycles leave it so.
        throttle->close();
        QTRY_COMPARE_WITH_TIMEOUT(p.state.iOperateCount, 0, 60000);
        p.fullCycle();
        QVERIFY(p.window.itemEnabled(QStringLiteral("mnuEdit")));
        QVERIFY(p.window.itemEnabled(QStringLiteral("mnuItemEditCVs")));
        QVERIFY(p.window.buttonEnabled(QStringLiteral("Cut")));
    }

    void theServersEmergencyStopReportsShowTheAlertWithResume()
    {
        Program p(false);
        p.state.linkOwned().bConnected = p.state.linkOwned().bSystemFound = p.state.linkOwned().bConnectTried = true;
        UserAlertModel &alert = p.window.alertModel();

        emit p.server.emergencyStop(15);
        QTRY_VERIFY_WITH_TIMEOUT(alert.loaded(), 60000);
        QVERIFY(alert.isStop());
        QVERIFY(alert.resumeVisible());
        QVERIFY(alert.cutPowerVisible());
        QCOMPARE(alert.caption(), QStringLiteral("Emergency Stop"));
        QCOMPARE(alert.subject(), QStringLiteral("Emergency Stop Activated !"));
        QCOMPARE(alert.note(),
                 QStringLiteral("Click Resume to restart operations\r\n - AFTER cause of problem is resolved"
                                "\r\n\r\n Click Cut Power to remove Track Power"));

        // The server reports the track power off: the alert shows it and the Diagnostics entry offers it back.
        emit p.server.error(QStringLiteral("NCE Track Power Disabled"));
        QTRY_VERIFY_WITH_TIMEOUT(alert.powerOffShown(), 60000);
        QCOMPARE(alert.note(),
                 QStringLiteral("Click Resume to restart operations\r\n- AFTER cause of problem is resolved"));
        QVERIFY(!p.state.link().bTrackPowerOn);
        emit p.server.emergencyStop(2);
        QTRY_COMPARE_WITH_TIMEOUT(
            alert.note(), QStringLiteral("Click Resume to restart operations\r\n - AFTER cause of problem is resolved"),
            60000);
        QVERIFY(alert.powerOffShown());
        QVERIFY(!alert.cutPowerVisible());
        QCOMPARE(p.window.action(QStringLiteral("mnuDiagTrackPower"))->text(), QStringLiteral("Enable Track Power"));

        // Resume asks the server to end the stop; its report that the stop has ended closes the alert.
        p.server.take();
        alert.resume();
        QVERIFY(p.server.calls.contains(QStringLiteral("ClearEmStop")));
        QVERIFY(p.server.calls.contains(QStringLiteral("TrackPower 1")));
        emit p.server.emergencyStop(0);
        QTRY_VERIFY_WITH_TIMEOUT(!alert.loaded(), 60000);
        QVERIFY(p.state.pollGate.pollsMayRun());

        // A step of the stop that failed: its code in the subject, no Cut Power, and a later power-off text
        // changes nothing.
        emit p.server.emergencyStop(10);
        QTRY_VERIFY_WITH_TIMEOUT(alert.loaded(), 60000);
        QCOMPARE(alert.subject(), QStringLiteral("Emergency Stop Failed !   A"));
        QVERIFY(!alert.cutPowerEnabled());
        QVERIFY(p.state.link().bEmStopFailed);
        emit p.server.error(QStringLiteral("NCE Track Power Disabled"));
        QTest::qWait(50);
        QVERIFY(!alert.powerOffShown());
    }

    void aListOpenedAtStartIsUsableOnceTheLinkHasRunAFullCycle()
    {
        QTemporaryDir dir;
        MorvaneState state;
        Settings settings(dir.filePath(QStringLiteral("Morvane.conf")));
        frmMorvane window(state, settings);
        ScriptedMessages messages;
        window.setMessageService(&messages);
        LinkAttach link(window, state, settings);
        ItemListAttachment items(window, state, settings);
        items.bindLink(link);

        const QString path = dir.filePath(QStringLiteral("Start.itl"));
        QVERIFY(QFile::copy(QStringLiteral(MORVANE_DATA_DIR "/Example_Item_Lists/MV-Tutorial-Demo-44.itl"), path));
        frmMorvane::StartOptions options;
        options.showSplash = false;
        options.arguments = {path};
        window.Form_Load(options);
        QVERIFY(state.items().bItemListLoaded);
        QVERIFY(!window.lvwItems()->isEnabled()); // held while the start-up list opens

        FakeServer server;
        LinkController &lc = link.session().link();
        lc.setServer(&server);
        state.linkOwned().bConnectTried = true; // no station: the full cycle only gives the list back
        state.linkOwned().iCmndCount = 9;
        lc.tick();
        QVERIFY(window.lvwItems()->isEnabled());
        // View > Arrange Items, the submenu the user opens, is usable with the list.
        QMenu *arrange = window.menu(QStringLiteral("mnuViewArrangeItems"));
        QVERIFY(arrange);
        QVERIFY(window.itemEnabled(QStringLiteral("mnuViewArrangeItems")));
        QVERIFY(window.menu(QStringLiteral("mnuView"))->actions().contains(arrange->menuAction()));
    }

    // The link's timer runs from the start-up on, as main() starts it: the start-up list waits for the grant of
    // the link's first full cycle (ten ticks), not for the whole of its bounded wait, and opens holding it.
    void theStartUpListOpensWithTheGrantOfTheLinksFirstFullCycle()
    {
        Intervals::setScale(1.0);
        QTemporaryDir dir;
        MorvaneState state;
        Settings settings(dir.filePath(QStringLiteral("Morvane.conf")));
        frmMorvane window(state, settings);
        ScriptedMessages messages;
        window.setMessageService(&messages);
        LinkAttach link(window, state, settings);
        ItemListAttachment items(window, state, settings);
        items.bindLink(link);
        FakeServer server;
        LinkController &lc = link.session().link();

        const QString path = dir.filePath(QStringLiteral("Start.itl"));
        QVERIFY(QFile::copy(QStringLiteral(MORVANE_DATA_DIR "/Example_Item_Lists/MV-Tutorial-Demo-44.itl"), path));
        frmMorvane::StartOptions options;
        options.showSplash = false;
        options.arguments = {path};
        bool listOpenedBeforeTheLink = false;
        options.startLink = [&] {
            listOpenedBeforeTheLink = state.items().bItemListLoaded;
            state.linkOwned().bConnectTried = true; // no station: the full cycle only grants and gives back
            lc.setServer(&server);
            lc.start();
        };
        window.Form_Load(options);
        Intervals::setScale(0.01);
        QVERIFY(!listOpenedBeforeTheLink);
        QVERIFY(state.items().bItemListLoaded);
        // The grant of a full cycle handed the memory access back to the server before the list opened.
        QVERIFY(server.calls.contains(QStringLiteral("NCEMemAccess 0")));
        lc.shutDown();
    }

    void theLinkReachesTheListAndThePanelsWhileTheyAreThere()
    {
        QTemporaryDir dir;
        MorvaneState state;
        Settings settings(dir.filePath(QStringLiteral("Morvane.conf")));
        settings.SaveSetting(QStringLiteral("Main"), QStringLiteral("AutoLoadItemList"), QStringLiteral("0"));
        frmMorvane window(state, settings);
        ScriptedMessages messages;
        window.setMessageService(&messages);
        LinkAttach link(window, state, settings);
        auto items = std::make_unique<ItemListAttachment>(window, state, settings);
        auto operate = std::make_unique<OperateAttachment>(window, state, *items);
        items->bindLink(link);
        operate->bindLink(link);

        frmMorvane::StartOptions options;
        options.showSplash = false;
        window.Form_Load(options);
        QVERIFY(!state.items().bItemListLoaded);

        FakeServer server;
        LinkController &lc = link.session().link();
        lc.setServer(&server);
        state.startupOwned().bStartupDone = true;
        state.linkOwned().bConnectTried = true; // no connection attempt: the server is a recording
        auto fullCycle = [&] {
            state.linkOwned().iCmndCount = 9;
            lc.tick();
        };

        // An outside request, written into the settings file by another program, names a list in quotes: the
        // next full cycle takes it and the list opens.
        const QString path = dir.filePath(QStringLiteral("Demo List.itl"));
        QVERIFY(QFile::copy(QStringLiteral(MORVANE_DATA_DIR "/Example_Item_Lists/MV-Tutorial-Demo-44.itl"), path));
        settings.Sync();
        {
            Settings outside(settings.FileName());
            outside.SaveSetting(QStringLiteral("Main"), QStringLiteral("Command"), u'"' + path + u'"');
            outside.Sync();
        }
        fullCycle();
        QCOMPARE(settings.GetSetting(QStringLiteral("Main"), QStringLiteral("Command"), QString()),
                 QStringLiteral("None"));
        QCoreApplication::processEvents();
        QVERIFY(state.items().bItemListLoaded);
        QCOMPARE(items->listState().sItemListFile, path);

        // Two cab reports arriving together are both applied to the rows of their locos.
        ItemListController &list = items->controller();
        QList<int> locoRows;
        int accessoryRow = 0;
        for (int r = 1; r <= list.shownRows(); ++r) {
            const clsItem &it = items->listState().ItemList[size_t(list.indexAtRow(r))];
            const QString pr = list.rowText(r, ItemFormat::PrAddr);
            if (it.ItemType() == clsItem::TypeLoco && pr.startsWith(u'>') && locoRows.size() < 2 &&
                (locoRows.isEmpty() || list.rowText(locoRows[0], ItemFormat::PrAddr) != pr))
                locoRows << r;
            if (it.ItemType() == clsItem::TypeAccessory && accessoryRow == 0)
                accessoryRow = r;
        }
        QCOMPARE(locoRows.size(), 2);
        QVERIFY(accessoryRow > 0);
        state.linkOwned().bNCECabRescan = state.linkOwned().bUserNCECabScan =
            false; // as the scan the new list asked for leaves them
        QSignalSpy cabApplied(&lc, &LinkController::cabReportApplied);
        emit server.cabChanged(cabReport(3, list.rowText(locoRows[0], ItemFormat::PrAddr).mid(1).toInt()));
        emit server.cabChanged(cabReport(4, list.rowText(locoRows[1], ItemFormat::PrAddr).mid(1).toInt()));
        QTRY_COMPARE_WITH_TIMEOUT(cabApplied.count(), 2, 60000);
        QCOMPARE(list.rowText(locoRows[0], ItemFormat::Controller), QStringLiteral("NC 03"));
        QCOMPARE(list.rowText(locoRows[1], ItemFormat::Controller), QStringLiteral("NC 04"));
        QCOMPARE(items->listState().ItemList[size_t(list.indexAtRow(locoRows[1]))].Controller(), qint16(36));

        // The accessory's panel watches the turnout of its first output; AIU 5 senses that turnout.
        const int index = list.indexAtRow(accessoryRow);
        const QString key = ItemListState::rowKey(index);
        int turnout = 0;
        for (int n = 1; n < MorvaneState::Turnouts && turnout == 0; ++n)
            if (state.turnouts().TurnoutTable[size_t(n)][1] == index + 1)
                turnout = n;
        QVERIFY(turnout > 0);
        const int output = state.turnouts().TurnoutTable[size_t(turnout)][0] & 7;
        list.selectOnlyRow(accessoryRow);
        list.itemClick(accessoryRow);
        window.runHandler(QStringLiteral("mnuItemOperate"));
        QPointer<frmOperAcsy> panel =
            qobject_cast<frmOperAcsy *>(QtItemListHost::findWindow(QStringLiteral("OperateAcsy") + key));
        QVERIFY(panel);
        panel->model().setProgramMode(true);
        panel->model().setAddressText(QStringLiteral("%1").arg(turnout, 4, 10, QLatin1Char('0')));
        QVERIFY(panel->model().validateAddress());
        state.aiuOwned().AIUInputs[5][0] = qint16(turnout);
        state.aiuOwned().AIUInputs[6][0] = qint16(0x2000 | 9); // block 9
        // Inputs 1-3 of AIU 5: unallocated, a turnout past the tables, the link sensor of one past them.
        state.aiuOwned().AIUInputs[5][2] = qint16(2500);
        state.aiuOwned().AIUInputs[5][3] = qint16(3000 + 2100);
        const auto statesBefore = state.aiu().AIUInputStates[5];

        QSignalSpy aiuApplied(&lc, &LinkController::aiuReportApplied);
        emit server.aiuChanged(QStringLiteral("05000F0001")); // inputs 0-3 set, the first report: all apply
        emit server.aiuChanged(QStringLiteral("0600000001")); // block 9 occupied
        QTRY_COMPARE_WITH_TIMEOUT(aiuApplied.count(), 2, 60000);
        QVERIFY(panel->model().sensedNormal());
        for (int e = 1; e <= 3; ++e)
            QCOMPARE(state.aiu().AIUInputStates[5][size_t(e)], statesBefore[size_t(e)]);
        QCOMPARE(list.rowText(accessoryRow, ItemFormat::Funct).at(output), u'0');
        QCOMPARE(state.aiu().AIUInputStates[6][0], QStringLiteral("O"));
        emit server.aiuChanged(QStringLiteral("0500000001")); // input 0 clear: "R"
        QTRY_COMPARE_WITH_TIMEOUT(aiuApplied.count(), 3, 60000);
        QVERIFY(!panel->model().sensedNormal());
        QCOMPARE(list.rowText(accessoryRow, ItemFormat::Funct).at(output), QChar(u'1' + output));
        QVERIFY(state.items().bAcsyStatusChanged);

        // A request taken just before the exit path begins opens nothing.
        const QString other = dir.filePath(QStringLiteral("Other.itl"));
        QVERIFY(QFile::copy(path, other));
        settings.SaveSetting(QStringLiteral("Main"), QStringLiteral("Command"), other);
        fullCycle();
        state.linkOwned().bShutDown = true;
        QCoreApplication::processEvents();
        QCOMPARE(items->listState().sItemListFile, path);
        state.linkOwned().bShutDown = false;

        // A request taken just before the item list goes is dropped with it; reports then change only the
        // link's own tables, and the link's exit steps still run.
        settings.SaveSetting(QStringLiteral("Main"), QStringLiteral("Command"), path);
        fullCycle();
        operate.reset();
        items.reset();
        QCoreApplication::processEvents();
        state.aiuOwned().AIUInputs[5][1] = qint16(turnout);
        emit server.cabChanged(cabReport(3, 3));
        emit server.aiuChanged(QStringLiteral("0500020002"));
        QTRY_COMPARE_WITH_TIMEOUT(aiuApplied.count(), 4, 60000);
        QCOMPARE(state.aiu().AIUInputStates[5][1], QStringLiteral("N"));
        // Nor do the window's entries and exit steps reach the list that has gone.
        window.runHandler(QStringLiteral("mnuEditSelectAll"));
        window.runHandler(QStringLiteral("mnuFileMRU0"));
        QVERIFY(!window.exitHooks().saveItemListAs);
        QVERIFY(!window.exitHooks().closeItemList);
        window.exitHooks().stopLinkTimer();
        window.exitHooks().releaseServer();
        QVERIFY(state.link().bShutDown);
        QVERIFY(!lc.server());
    }
};

MORVANE_QTEST_MAIN(LinkProgramTest)
#include "LinkProgramTest.moc"
