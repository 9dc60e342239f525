// The operate panels in the main window as a user reaches them: Operate on a loco of the demonstration list
// opens its throttle, which takes an operate slot; the exit path closes it and gives the slot back. Loco
// tracking opened on a current row beyond the shown rows brings the list's current row back among them.
#include "TestMain.h"
#include "LinkTickStandIn.h"
#include "core/MorvaneState.h"
#include "core/frmMorvane.h"
#include "items/ItemListAttachment.h"
#include "items/ItemListController.h"
#include "items/QtItemListHost.h"
#include "operate/OperateAttachment.h"
#include "operate/frmLocoTrack.h"
#include "platform/ScriptedMessages.h"
#include "platform/Settings.h"

#include <QPointer>
#include <memory>
#include <QTemporaryDir>
#include <QTest>

// The main window with the item list and operate attached, started on the example list.
struct StartedWindow {
    QTemporaryDir dir;
    MorvaneState state;
    LinkTickStandIn linkTick{state.pollGate};
    Settings settings{dir.filePath(QStringLiteral("Morvane.conf"))};
    std::unique_ptr<frmMorvane> window;
    ScriptedMessages messages;
    std::unique_ptr<ItemListAttachment> items;
    std::unique_ptr<OperateAttachment> operate;

    StartedWindow()
    {
        settings.SaveSetting(QStringLiteral("Main"), QStringLiteral("AutoLoadItemList"), QStringLiteral("1"));
        window = std::make_unique<frmMorvane>(state, settings);
        window->setMessageService(&messages);
        items = std::make_unique<ItemListAttachment>(*window, state, settings);
        operate = std::make_unique<OperateAttachment>(*window, state, *items);
        frmMorvane::StartOptions options;
        options.exampleDirs = {QStringLiteral(MORVANE_DATA_DIR "/Example_Item_Lists")};
        options.showSplash = false;
        window->Form_Load(options);
    }
};

class OperateAttachmentTest : public QObject
{
    Q_OBJECT

private slots:
    void operateOnALocoOpensItsThrottle()
    {
        StartedWindow w;
        MorvaneState &state = w.state;
        frmMorvane &window = *w.window;
        ScriptedMessages &messages = w.messages;
        ItemListAttachment &items = *w.items;
        QVERIFY(state.items().bItemListLoaded);

        ItemListController &list = items.controller();
        int row = 0;
        for (int r = 1; r <= list.shownRows() && row == 0; ++r) {
            const clsItem &it = items.listState().ItemList[size_t(list.indexAtRow(r))];
            if (it.ItemType() == clsItem::TypeLoco && it.Controller() == 0)
                row = r;
        }
        QVERIFY(row > 0);
        const QString tag = QStringLiteral("OperateLoco") + ItemListState::rowKey(list.indexAtRow(row));

        list.selectOnlyRow(row);
        list.itemClick(row);
        window.runHandler(QStringLiteral("mnuItemOperate"));

        QPointer<QWidget> throttle = QtItemListHost::findWindow(tag);
        QVERIFY(throttle);
        QVERIFY(throttle->isVisible());
        QVERIFY(throttle->windowTitle().startsWith(QStringLiteral("Item #%1").arg(row)));
        QCOMPARE(state.opBuff.OperateSlots, QStringLiteral("ADDDDDDD"));
        QCOMPARE(state.iOperateCount, 1);

        // Operate again brings the open throttle forward instead of a second one on another slot.
        window.runHandler(QStringLiteral("mnuItemOperate"));
        QCOMPARE(state.opBuff.OperateSlots, QStringLiteral("ADDDDDDD"));

        window.exitHooks().unloadWindows(QStringLiteral("Operate"));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(throttle.isNull());
        QCOMPARE(state.opBuff.OperateSlots, QStringLiteral("DDDDDDDD"));
        QCOMPARE(state.iOperateCount, 0);
        QVERIFY(messages.asked().isEmpty());
    }

    void locoTrackingKeepsTheCurrentRowAmongTheShownRows()
    {
        StartedWindow w;
        MorvaneState &state = w.state;
        frmMorvane &window = *w.window;
        ItemListAttachment &items = *w.items;
        QVERIFY(state.items().bItemListLoaded);

        ItemListController &list = items.controller();
        int row = 0;
        for (int r = 1; r <= list.shownRows() && row == 0; ++r)
            if (items.listState().ItemList[size_t(list.indexAtRow(r))].ItemType() == clsItem::TypeLoco)
                row = r;
        QVERIFY(row > 0);
        list.selectOnlyRow(row);
        list.itemClick(row);
        // The list shrank under the current row (as after a delete), the item key still names the loco.
        state.itemsOwned().iCurRow = state.items().iShownItems + 3;

        window.runHandler(QStringLiteral("mnuItemLocoTrack"));
        QPointer<frmLocoTrack> tracking = window.widget().findChild<frmLocoTrack *>();
        QVERIFY(tracking);
        QCOMPARE(state.items().iCurRow, state.items().iShownItems);
        tracking->close();
    }
};

MORVANE_QTEST_MAIN(OperateAttachmentTest)
#include "OperateAttachmentTest.moc"
