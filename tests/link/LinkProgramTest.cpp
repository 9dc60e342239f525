// The link bound to the item list and the operate panels as the program binds them, with a recording server:
// an outside request opens a list, cab reports reach the list's Controller column, AIU reports reach an open
// accessory panel and the accessory's outputs column, and nothing reaches an attachment that has gone.
#include "LinkFakes.h"

#include "core/MorvaneState.h"
#include "core/frmMorvane.h"
#include "items/ItemListAttachment.h"
#include "items/ItemListController.h"
#include "items/QtItemListHost.h"
#include "link/LinkAttach.h"
#include "link/LinkController.h"
#include "link/LinkSession.h"
#include "operate/OperateAttachment.h"
#include "operate/frmOperAcsy.h"
#include "platform/ScriptedMessages.h"
#include "platform/Settings.h"

#include <QFile>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTreeView>
#include <QTest>

#include <memory>

namespace {

QString hex2(int v) { return QStringLiteral("%1").arg(v, 2, 16, QLatin1Char('0')).toUpper(); }

// Cab `cab` runs short address `address` at speed 5, forward, 128 steps, headlight and functions 1, 2, 5, 7.
QString cabReport(int cab, int address) { return hex2(cab) + QStringLiteral("0500") + hex2(address) + QStringLiteral("061305"); }

} // namespace

class LinkProgramTest : public QObject
{
    Q_OBJECT

private slots:
private slots:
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
        QVERIFY(state.bItemListLoaded);
        QVERIFY(!window.lvwItems()->isEnabled()); // held while the start-up list opens

        FakeServer server;
        LinkController &lc = link.session().link();
        lc.setServer(&server);
        state.bConnectTried = true; // no station: the full cycle only gives the list back
        state.iCmndCount = 9;
        lc.tick();
        QVERIFY(window.lvwItems()->isEnabled());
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
        QVERIFY(!state.bItemListLoaded);

        FakeServer server;
        LinkController &lc = link.session().link();
        lc.setServer(&server);
        state.bStartupDone = true;
        state.bConnectTried = true; // no connection attempt: the server is a recording
        auto fullCycle = [&] {
            state.iCmndCount = 9;
            lc.tick();
        };

        // An outside request names a list in quotes: the next full cycle takes it and the list opens.
        const QString path = dir.filePath(QStringLiteral("Demo List.itl"));
        QVERIFY(QFile::copy(QStringLiteral(MORVANE_DATA_DIR "/Example_Item_Lists/MV-Tutorial-Demo-44.itl"), path));
        settings.SaveSetting(QStringLiteral("Main"), QStringLiteral("Command"), u'"' + path + u'"');
        fullCycle();
        QCOMPARE(settings.GetSetting(QStringLiteral("Main"), QStringLiteral("Command"), QString()), QStringLiteral("None"));
        QCoreApplication::processEvents();
        QVERIFY(state.bItemListLoaded);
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
        state.bNCECabRescan = state.bUserNCECabScan = false; // as the scan the new list asked for leaves them
        QSignalSpy cabApplied(&lc, &LinkController::cabReportApplied);
        emit server.cabChanged(cabReport(3, list.rowText(locoRows[0], ItemFormat::PrAddr).mid(1).toInt()));
        emit server.cabChanged(cabReport(4, list.rowText(locoRows[1], ItemFormat::PrAddr).mid(1).toInt()));
        QTRY_COMPARE(cabApplied.count(), 2);
        QCOMPARE(list.rowText(locoRows[0], ItemFormat::Controller), QStringLiteral("NC 03"));
        QCOMPARE(list.rowText(locoRows[1], ItemFormat::Controller), QStringLiteral("NC 04"));
        QCOMPARE(items->listState().ItemList[size_t(list.indexAtRow(locoRows[1]))].Controller(), qint16(36));

        // The accessory's panel watches the turnout of its first output; AIU 5 senses that turnout.
        const int index = list.indexAtRow(accessoryRow);
        const QString key = ItemListState::rowKey(index);
        int turnout = 0;
        for (int n = 1; n < MorvaneState::Turnouts && turnout == 0; ++n)
            if (state.TurnoutTable[size_t(n)][1] == index + 1)
                turnout = n;
        QVERIFY(turnout > 0);
        const int output = state.TurnoutTable[size_t(turnout)][0] & 7;
        list.selectOnlyRow(accessoryRow);
        list.itemClick(accessoryRow);
        window.runHandler(QStringLiteral("mnuItemOperate"));
        QPointer<frmOperAcsy> panel = qobject_cast<frmOperAcsy *>(QtItemListHost::findWindow(QStringLiteral("OperateAcsy") + key));
        QVERIFY(panel);
        panel->model().setProgramMode(true);
        panel->model().setAddressText(QStringLiteral("%1").arg(turnout, 4, 10, QLatin1Char('0')));
        QVERIFY(panel->model().validateAddress());
        state.AIUInputs[5][0] = qint16(turnout);
        state.AIUInputs[6][0] = qint16(0x2000 | 9); // block 9
        // Inputs 1-3 of AIU 5: unallocated, a turnout past the tables, the link sensor of one past them.
        state.AIUInputs[5][2] = qint16(2500);
        state.AIUInputs[5][3] = qint16(3000 + 2100);
        const auto statesBefore = state.AIUInputStates[5];

        QSignalSpy aiuApplied(&lc, &LinkController::aiuReportApplied);
        emit server.aiuChanged(QStringLiteral("05000F0001")); // inputs 0-3 set, the first report: all apply
        emit server.aiuChanged(QStringLiteral("0600000001")); // block 9 occupied
        QTRY_COMPARE(aiuApplied.count(), 2);
        QVERIFY(panel->model().sensedNormal());
        for (int e = 1; e <= 3; ++e)
            QCOMPARE(state.AIUInputStates[5][size_t(e)], statesBefore[size_t(e)]);
        QCOMPARE(list.rowText(accessoryRow, ItemFormat::Funct).at(output), u'0');
        QCOMPARE(state.AIUInputStates[6][0], QStringLiteral("O"));
        emit server.aiuChanged(QStringLiteral("0500000001")); // input 0 clear: "R"
        QTRY_COMPARE(aiuApplied.count(), 3);
        QVERIFY(!panel->model().sensedNormal());
        QCOMPARE(list.rowText(accessoryRow, ItemFormat::Funct).at(output), QChar(u'1' + output));
        QVERIFY(state.bAcsyStatusChanged);

        // A request taken just before the exit path begins opens nothing.
        const QString other = dir.filePath(QStringLiteral("Other.itl"));
        QVERIFY(QFile::copy(path, other));
        settings.SaveSetting(QStringLiteral("Main"), QStringLiteral("Command"), other);
        fullCycle();
        state.bShutDown = true;
        QCoreApplication::processEvents();
        QCOMPARE(items->listState().sItemListFile, path);
        state.bShutDown = false;

        // A request taken just before the item list goes is dropped with it; reports then change only the
        // link's own tables, and the link's exit steps still run.
        settings.SaveSetting(QStringLiteral("Main"), QStringLiteral("Command"), path);
        fullCycle();
        operate.reset();
        items.reset();
        QCoreApplication::processEvents();
        state.AIUInputs[5][1] = qint16(turnout);
        emit server.cabChanged(cabReport(3, 3));
        emit server.aiuChanged(QStringLiteral("0500020002"));
        QTRY_COMPARE(aiuApplied.count(), 4);
        QCOMPARE(state.AIUInputStates[5][1], QStringLiteral("N"));
        // Nor do the window's entries and exit steps reach the list that has gone.
        window.runHandler(QStringLiteral("mnuEditSelectAll"));
        window.runHandler(QStringLiteral("mnuFileMRU0"));
        QVERIFY(!window.exitHooks().saveItemListAs);
        QVERIFY(!window.exitHooks().closeItemList);
        window.exitHooks().stopLinkTimer();
        window.exitHooks().releaseServer();
        QVERIFY(state.bShutDown);
        QVERIFY(!lc.server());
    }
};

QTEST_MAIN(LinkProgramTest)
#include "LinkProgramTest.moc"
