// The consist backup and restore entries of the main window without a station, and the transfer wait window.
#include "TestMain.h"
#include "backup/BackupMenus.h"
#include "link/frmWaitNCEData.h"
#include "core/MorvaneState.h"
#include "core/frmMorvane.h"
#include "link/LinkSession.h"
#include "platform/ScriptedMessages.h"
#include "platform/Settings.h"

#include <QLabel>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QAccessible>
#include <QTest>

#include <functional>

class BackupMenusTest : public QObject
{
    Q_OBJECT

private slots:
    void withoutAStationBothEntriesSayNotConnectedAndTakeNothing()
    {
        QTemporaryDir dir;
        MorvaneState state;
        Settings settings(dir.filePath(QStringLiteral("Morvane.conf")));
        frmMorvane window(state, settings);
        ScriptedMessages messages;
        window.setMessageService(&messages);
        LinkSession session(state, settings, &messages);
        BackupMenus menus(window, state, session.link(), settings);
        window.setItemEnabled(QStringLiteral("mnuNCE"), true);

        window.runHandler(QStringLiteral("mnuNCECnstBack"));
        window.runHandler(QStringLiteral("mnuNCECnstRest"));
        QCOMPARE(messages.titles(), (QStringList{"Data Access Error", "Connection Error"}));
        QCOMPARE(messages.asked().at(0).message, QStringLiteral("NCE Command Station Not Connected  "));
        QVERIFY(messages.asked().at(0).style == Msg::Exclamation);
        QVERIFY(window.itemEnabled(QStringLiteral("mnuNCE")));
        QVERIFY(!state.pollGate.grantRequested());
        QCOMPARE(state.transfers().iNCEMemArea, nce::MemArea::Memory);
        QVERIFY(!frmWaitNCEData::find(window));
    }

    void theWaitWindowHoldsTheBusyPointerUntilItIsUnloaded()
    {
        QWidget owner;
        frmWaitNCEData *w = frmWaitNCEData::load(owner, QStringLiteral("NCE Data Transfer - Consist Status"));
        QVERIFY(w->isVisible());
        QCOMPARE(w->windowTitle(), QStringLiteral("NCE Data Transfer - Consist Status"));
        QCOMPARE(owner.cursor().shape(), Qt::WaitCursor);
        QVERIFY(!w->lblAutoSysLoad()->isVisible());
        w->setProgress(42.6);
        QCOMPARE(w->prgWaitNCEData()->value(), 43);

        // The user cannot close it; loading it again starts from the design.
        QVERIFY(!w->close());
        QVERIFY(w->isVisible());
        QCOMPARE(frmWaitNCEData::load(owner, QStringLiteral("NCE Data Transfer - DCC Twin Status"), true), w);
        QCOMPARE(w->prgWaitNCEData()->value(), 0);
        QVERIFY(w->lblAutoSysLoad()->isVisible());
        QVERIFY(w->height() > 1185 / 15);

        frmWaitNCEData::unload(owner);
        QVERIFY(!frmWaitNCEData::find(owner));
        QCOMPARE(owner.cursor().shape(), Qt::ArrowCursor);
        frmWaitNCEData::unload(owner); // nothing loaded: nothing happens
    }

    // What a screen reader finds in the wait window: the auto restore's line in the connect-time restore only.
    void onlyTheConnectTimeRestoreReadsAutoRestore()
    {
        std::function<QStringList(QAccessibleInterface *)> texts = [&](QAccessibleInterface *iface) {
            QStringList out;
            if (!iface)
                return out;
            out << iface->text(QAccessible::Name) << iface->text(QAccessible::Description);
            for (int i = 0; i < iface->childCount(); ++i)
                out << texts(iface->child(i));
            return out;
        };
        auto readsAutoRestore = [&](QWidget *w) {
            return texts(QAccessible::queryAccessibleInterface(w)).join(QLatin1Char('|')).contains(
                QLatin1String("Auto Restore"));
        };
        QWidget owner;
        frmWaitNCEData *w = frmWaitNCEData::load(owner, QStringLiteral("NCE Data Transfer - Consist Status"));
        QVERIFY(!readsAutoRestore(w));
        QCOMPARE(frmWaitNCEData::load(owner, QStringLiteral("NCE Data Transfer - DCC Twin Status"), true), w);
        QVERIFY(readsAutoRestore(w));
        QCOMPARE(frmWaitNCEData::load(owner, QStringLiteral("NCE Data Transfer - Macro Status")), w);
        QVERIFY(!readsAutoRestore(w));
        frmWaitNCEData::unload(owner);
    }
};

MORVANE_QTEST_MAIN(BackupMenusTest)
#include "BackupMenusTest.moc"
