// The consist entries over a link whose server and clock are fakes: a start that cannot be made, or access
// that is not granted, gives back everything the entry took (menus, polls, the wait window, the transfer
// request) and sends nothing; a finished restore marks the consists to be read again.
#include "TestMain.h"
#include "LinkBench.h"

#include "backup/BackupMenus.h"
#include "platform/ScriptedFileChooser.h"
#include "platform/FileDialogs.h"
#include "core/CommonTexts.h"
#include "link/frmWaitNCEData.h"
#include "core/MorvaneState.h"
#include "core/frmMorvane.h"
#include "link/LinkController.h"
#include "link/LinkState.h"
#include "link/MemoryTransfers.h"
#include "platform/ScriptedMessages.h"
#include "platform/Settings.h"
#include "transfer/BackupText.h"

#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

namespace {

struct FakeTransfers : MemoryTransfers {
    QStringList calls;
    bool isBusy = false;
    nce::MemArea lastArea = nce::MemArea::Memory;
    void range(nce::MemArea area, std::uint32_t a, std::uint32_t b)
    {
        lastArea = area;
        calls << QStringLiteral("Range %1 %2").arg(a, 0, 16).arg(b, 0, 16);
    }
    void startMemoryRead(const ReadRequest &r) override
    {
        range(r.area, r.start, r.end);
        calls << QStringLiteral("MemoryRead");
        isBusy = true;
    }
    QString startMemoryWrite(const WriteRequest &r) override
    {
        range(r.area, r.start, r.end);
        calls << QStringLiteral("Text %1").arg(r.text.size()) << QStringLiteral("MemoryWrite");
        isBusy = true;
        return {};
    }
    QString startCabMemWrite(const WriteRequest &) override { return {}; }
    void startScanStep() override {}
    void onReply(const QString &, quint32) override {}
    bool busy() const override { return isBusy; }
};

// The program's pieces around the entries, with the station reached through fakes.
struct Bench : LinkBench<FakeTransfers> {
    BackupMenus menus{window, ms, link, settings};

    Bench()
    {
        connectStation();
        ms.transfersOwned().iNumDetAIUs = 2;
        ms.transfersOwned().iNumDetCabs = 3;
        window.setItemEnabled(QStringLiteral("mnuItemOperate"), true);
    }

    QString consistFile()
    {
        QString text;
        for (std::uint32_t a = 0xF500; a < 0xFB00; a += 16)
            text += backup::line(BackupLineForm::Line16, a, QString(32, QLatin1Char('0')));
        const QString path = dir.filePath(QStringLiteral("consists.mbk"));
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write((text + QStringLiteral("\r\n")).toLatin1());
        return path;
    }

    void everythingGivenBack()
    {
        QVERIFY(window.itemEnabled(QStringLiteral("mnuNCE")));
        QVERIFY(ms.link().bNCEMenuOn);
        QVERIFY(window.itemEnabled(QStringLiteral("mnuItemOperate")));
        QVERIFY(!frmWaitNCEData::find(window));
        QCOMPARE(window.cursor().shape(), Qt::ArrowCursor);
        QVERIFY(ms.pollGate.pollsMayRun());
        QVERIFY(!ms.link().bPollSuspended);
        QCOMPARE(ms.transfers().iNCEMemArea, nce::MemArea::Memory);
        QVERIFY(!link.transferBusy());
    }
};

} // namespace

class BackupFailureTest : public QObject
{
    Q_OBJECT

private slots:
    // The wait window is at least its designed size and wide enough for its caption and texts with this
    // platform's fonts, with and without the automatic-restore banner.
    void theWaitWindowFitsItsCaptionAndTexts()
    {
        QWidget owner;
        owner.resize(800, 600);
        for (bool autoRestore : {false, true}) {
            const QString caption = QStringLiteral("NCE Data Transfer - Consist Status");
            frmWaitNCEData *w = frmWaitNCEData::load(owner, caption, autoRestore);
            QVERIFY(QTest::qWaitForWindowExposed(w, 60000));
            QVERIFY(w->width() >= 3855 / 15);
            QVERIFY(w->height() >= (autoRestore ? 1950 : 1185) / 15);
            QVERIFY(w->width() >= w->fontMetrics().horizontalAdvance(caption) + 100);
            for (QLabel *l : w->findChildren<QLabel *>()) {
                if (l->isVisible())
                    QVERIFY2(l->width() >= l->sizeHint().width() && l->height() >= l->sizeHint().height(),
                             qPrintable(l->text()));
            }
            frmWaitNCEData::unload(owner);
        }
    }

    void aRestoreTheServerNeverLetsStartGivesEverythingBack()
    {
        Bench b;
        b.server.pollActive = true; // the server's polls never pause
        b.messages.answer(Msg::Yes);
        b.files.answer(b.consistFile());
        b.window.runHandler(QStringLiteral("mnuNCECnstRest"));
        QVERIFY(!b.window.itemEnabled(QStringLiteral("mnuNCE")));
        b.sched.advance(2000); // a full cycle grants the station
        QCoreApplication::processEvents();
        QCOMPARE(b.messages.titles(), QStringList{"Confirm Action"});
        QCOMPARE(b.files.asked().size(), 1);
        QVERIFY(frmWaitNCEData::find(b.window));
        QVERIFY(!b.server.memAccess);
        QVERIFY(b.server.calls.contains(QStringLiteral("NumberAIUs 0")));
        b.server.calls.clear();

        b.sched.advance(10000);
        QVERIFY(b.transfers.calls.isEmpty());
        b.everythingGivenBack();
        QVERIFY(b.server.calls.contains(QStringLiteral("NumberAIUs 2")));
        QVERIFY(b.server.calls.contains(QStringLiteral("NumberCabs 3")));
    }

    void accessNotGrantedGivesEverythingBackWithAMessage()
    {
        Bench b;
        b.link.requestExclusiveAccess([](bool) {}); // another window waits for the station first
        b.window.runHandler(QStringLiteral("mnuNCECnstBack"));
        QCoreApplication::processEvents();
        QCOMPARE(b.messages.titles(), QStringList{"Data Access Error"});
        b.everythingGivenBack();
        QVERIFY(b.transfers.calls.isEmpty());
    }

    // While a cab scan holds the station, every backup and restore entry says it is not free under one title,
    // and takes nothing.
    void aStationNotFreeIsNamedAlikeByEveryEntry()
    {
        for (const char *entry : {"mnuNCESystBack", "mnuNCECnstBack", "mnuNCESystRest", "mnuNCECnstRest",
                                  "mnuNCEHandRest"}) {
            Bench b;
            b.ms.linkOwned().bNCECabRescan = true;
            b.window.runHandler(QLatin1String(entry));
            QCoreApplication::processEvents();
            QCOMPARE(b.messages.asked().size(), 1);
            QCOMPARE(b.messages.asked()[0].message, CommonTexts::StationNotFree);
            QCOMPARE(b.messages.asked()[0].title, QStringLiteral("Data Access Error"));
            QVERIFY2(!b.ms.pollGate.grantRequested(), entry);
            QVERIFY2(b.transfers.calls.isEmpty(), entry);
        }
    }

    void aBackupAsksForTheConsistAreaAndARestoreEndsWithAConsistRead()
    {
        Bench b;
        b.window.runHandler(QStringLiteral("mnuNCECnstBack"));
        b.sched.advance(2000);
        QCoreApplication::processEvents();
        QCOMPARE(b.transfers.calls, (QStringList{"Range f500 faf0", "MemoryRead"}));
        QCOMPARE(b.transfers.lastArea, nce::MemArea::Consists);
        QCOMPARE(frmWaitNCEData::find(b.window)->windowTitle(), QStringLiteral("NCE Data Transfer - Consist Status"));
        // While it runs a second click does nothing.
        b.window.setItemEnabled(QStringLiteral("mnuNCE"), true);
        b.window.runHandler(QStringLiteral("mnuNCECnstRest"));
        QVERIFY(b.messages.asked().isEmpty());
        b.transfers.isBusy = false; // the engines have finished and given the menus back
        b.transfers.calls.clear();

        b.messages.answer(Msg::Yes);
        b.files.answer(b.consistFile());
        b.window.runHandler(QStringLiteral("mnuNCECnstRest"));
        b.sched.advance(2000);
        QCoreApplication::processEvents();
        QCOMPARE(b.transfers.calls, (QStringList{"Range f500 faff", "Text 4514", "MemoryWrite"}));
        QCOMPARE(b.files.asked().last().title, QStringLiteral("Restore NCE Consist Backup"));
        QCOMPARE(b.settings.GetSetting(QStringLiteral("Main"), QStringLiteral("LastBackDir")), b.dir.path());
        b.ms.linkOwned().bLoadNCECnst = false;
        b.ms.linkOwned().bLoadedCnst = true;
        b.transfers.isBusy = false;
        QTRY_VERIFY_WITH_TIMEOUT(b.ms.link().bLoadNCECnst, 60000);
        QVERIFY(!b.ms.link().bLoadedCnst);
    }
};

MORVANE_QTEST_MAIN(BackupFailureTest)
#include "BackupFailureTest.moc"
