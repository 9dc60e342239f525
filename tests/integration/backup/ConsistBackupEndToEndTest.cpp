// As a new user would: the program, connected through its own command server to a simulated PowerPro (and to a
// PowerCab behind the USB interface), backs up the station's consists from the NCE menu to a file; the station's
// memory is changed; a file of another system is refused with nothing sent; the backup is restored from the NCE
// menu and the memory matches again.
#include "TestMain.h"
#include "BackupProgram.h"
#include "backup/BackupMenus.h"
#include "platform/ScriptedFileChooser.h"
#include "platform/FileDialogs.h"
#include "link/frmWaitNCEData.h"
#include "core/MorvaneState.h"
#include "core/frmMorvane.h"
#include "items/ItemListAttachment.h"
#include "link/LinkAttach.h"
#include "link/LinkController.h"
#include "link/LinkSession.h"
#include "operate/OperateAttachment.h"
#include "platform/ScriptedMessages.h"
#include "platform/Settings.h"
#include "../common/SimControl.h"

#include <QAction>
#include <QElapsedTimer>
#include <QFile>
#include <QProgressBar>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Memory writes the station has received so far (the polls that go on meanwhile are not counted).
int writesReceived(const BackupSim &sim)
{
    int n = 0;
    for (const QString &line : sim.received())
        for (const char *write : {"8E ", "97 ", "9A ", "B4 "})
            n += line.startsWith(QLatin1String(write)) ? 1 : 0;
    return n;
}

// Waits for `done` for as long as the transfer moves on (its progress changes): a busy machine may run it slowly,
// but a transfer that stops moving fails after `stallMs` however long it had been running.
bool waitWhileMoving(const std::function<bool()> &done, const std::function<QString()> &progress, int stallMs)
{
    QString last = progress();
    QElapsedTimer still;
    still.start();
    while (!done()) {
        const QString now = progress();
        if (now != last) {
            last = now;
            still.restart();
        } else if (still.hasExpired(stallMs)) {
            return false;
        }
        QTest::qWait(50);
    }
    return true;
}

} // namespace

class ConsistBackupEndToEnd : public QObject
{
    Q_OBJECT

private slots:
    void backupChangeAndRestoreFromTheNceMenu_data()
    {
        QTest::addColumn<QString>("system");
        QTest::addColumn<uint>("area"); // the station's consist area
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("fileLength"); // of the backup written
        QTest::addColumn<QString>("name");   // the save dialog's proposal starts so
        QTest::addColumn<uint>("otherArea"); // a consist backup of the other kind of system
        QTest::addColumn<int>("otherLines");
        QTest::newRow("PowerPro") << "powerpro" << 0xF500u << 1536 << 4514 << "NCE-PwrPro-Cnst-Backup-" << 0x0D00u << 8;
        QTest::newRow("PowerCab") << "powercab" << 0x0D00u << 128 << 378 << "NCE-PwrCab-Cnst-Backup-" << 0xF500u << 96;
    }

    void backupChangeAndRestoreFromTheNceMenu()
    {
        QFETCH(QString, system);
        QFETCH(uint, area);
        QFETCH(int, size);
        QFETCH(int, fileLength);
        QFETCH(QString, name);
        QFETCH(uint, otherArea);
        QFETCH(int, otherLines);
        QTemporaryDir dir;
        BackupSim sim;
        const QString pty = dir.filePath(QStringLiteral("pty"));
        QVERIFY(sim.start(system, pty, dir.filePath(QStringLiteral("received.log"))));
        const QByteArray original = backupPattern(size, 5);
        sim.poke(area, original);
        QCOMPARE(sim.dump(area, size), original);

        // The program as main() puts it together, with scripted boxes and file dialogs.
        Settings settings; // the server reads its ports from the same file
        settings.SaveSetting(QStringLiteral("Start"), QStringLiteral("ExtraPorts"), pty);
        settings.Sync();
        MorvaneState state;
        auto window = std::make_unique<frmMorvane>(state, settings);
        ScriptedMessages messages;
        window->setMessageService(&messages);
        ScriptedFileChooser files;
        FileDialogs::install(*window, &files);
        auto link = std::make_unique<LinkAttach>(*window, state, settings);
        auto items = std::make_unique<ItemListAttachment>(*window, state, settings);
        auto operate = std::make_unique<OperateAttachment>(*window, state, *items);
        auto backups = std::make_unique<BackupMenus>(*window, state, link->session().link(), settings);
        // Bound and started as main() does it, splash window included, with no item list open.
        items->bindLink(*link);
        operate->bindLink(*link);
        frmMorvane::StartOptions options;
        window->Form_Load(options);
        window->show();
        link->start();
        LinkController &ctl = link->session().link();

        QAction *backup = window->action(QStringLiteral("mnuNCECnstBack"));
        QAction *restore = window->action(QStringLiteral("mnuNCECnstRest"));
        auto idle = [&] {
            return state.link().bConnected && state.link().bSystemFound && state.startup().bStartupDone &&
                   !state.link().bNCECabRescan && !state.transfers().bNCECabs && state.transfers().bCabDataRead &&
                   !ctl.transferBusy() && window->itemEnabled(QStringLiteral("mnuNCE")) && backup->isEnabled() &&
                   restore->isEnabled();
        };
        // Connecting, the start-up reads and the first cab scan.
        QVERIFY2(QTest::qWaitFor(idle, 180000), qPrintable(messages.titles().join(QLatin1Char(','))));
        const qsizetype shownBefore = messages.asked().size();
        // The start-up read's wait window is gone, and the system panel keeps the scan's last lamp and tip
        // however often the link repaints its panels.
        QVERIFY(!frmWaitNCEData::find(*window));
        if (system == QLatin1String("powerpro")) {
            const int cycles = state.link().iLinkCount;
            QVERIFY(QTest::qWaitFor([&] { return state.link().iLinkCount >= cycles + 2; }, 60000));
            QCOMPARE(window->panelPicture(5), QStringLiteral("imgPwrPro"));
            QCOMPARE(window->panelToolTip(5), QStringLiteral("Input of Data from 01 Cabs Complete"));
        }

        // Backup: the menu entry, the save dialog answered, the file written.
        const QString path = dir.filePath(QStringLiteral("consists.mbk"));
        files.answer(path);
        backup->trigger();
        QVERIFY(!window->itemEnabled(QStringLiteral("mnuNCE")));
        auto readProgress = [&] {
            const frmWaitNCEData *wait = frmWaitNCEData::find(*window);
            return QStringLiteral("%1 %2 %3")
                .arg(wait ? wait->prgWaitNCEData()->value() : -1)
                .arg(QFileInfo::exists(path))
                .arg(idle());
        };
        QVERIFY2(waitWhileMoving([&] { return QFileInfo::exists(path) && idle() && !frmWaitNCEData::find(*window); },
                                 readProgress, 60000),
                 qPrintable(QStringLiteral("the backup stopped at ") + readProgress()));
        QCOMPARE(files.asked().size(), 1);
        QCOMPARE(files.asked().at(0).title, QStringLiteral("Save NCE Memory Backup"));
        QVERIFY(files.asked().at(0).fileName.startsWith(name));
        QCOMPARE(messages.asked().at(shownBefore).message, QStringLiteral("Consist Data Saved to File "));
        QFile saved(path);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        const QByteArray text = saved.readAll();
        QCOMPARE(text.size(), fileLength);
        QVERIFY(text.startsWith(QStringLiteral(":%1 ").arg(area, 4, 16, QLatin1Char('0')).toUpper().toLatin1()));
        QCOMPARE(window->cursor().shape(), Qt::ArrowCursor);

        // The station's consists change.
        sim.poke(area, backupPattern(size, 99));
        QVERIFY(sim.dump(area, size) != original);
        const QByteArray changed = sim.dump(area, size);

        // A consist backup of the other kind of system is refused before anything is sent, and the menus come back.
        const QString other = dir.filePath(QStringLiteral("other.mbk"));
        {
            QFile f(other);
            QVERIFY(f.open(QIODevice::WriteOnly));
            QByteArray t;
            for (int i = 0; i < otherLines; ++i)
                t += QStringLiteral(":%1 0000 0000 0000 0000 0000 0000 0000 0000\r\n")
                         .arg(otherArea + 16 * i, 4, 16, QLatin1Char('0'))
                         .toUpper()
                         .toLatin1();
            f.write(t + "\r\n");
        }
        messages.answer(Msg::Yes);
        files.answer(other);
        const qsizetype beforeRefusal = messages.asked().size();
        restore->trigger();
        QVERIFY2(QTest::qWaitFor([&] { return messages.asked().size() >= beforeRefusal + 2; }, 60000),
                 qPrintable(messages.titles().join(QLatin1Char(','))));
        QCOMPARE(messages.asked().at(beforeRefusal).title, QStringLiteral("Confirm Action"));
        QCOMPARE(messages.asked().at(beforeRefusal + 1).message,
                 QStringLiteral("Not a Consist Backup File   \r\nfor this NCE System "));
        QCOMPARE(messages.asked().at(beforeRefusal + 1).title, QStringLiteral("Incorrect File Format"));
        QVERIFY(window->itemEnabled(QStringLiteral("mnuNCE")));
        // The NCE menus are given back; the Operate entries too, though with no list open they stay off for want
        // of a highlighted row.
        QVERIFY(state.link().bNCEMenuOn);
        QVERIFY(!state.link().bPollSuspended);
        QVERIFY(!ctl.transferBusy());
        QCOMPARE(sim.dump(area, size), changed);

        // The backup restored from the menu: confirmed, the file chosen, the memory written back.
        QVERIFY(QTest::qWaitFor(idle, 60000));
        messages.answer(Msg::Yes);
        files.answer(path);
        const qsizetype beforeRestore = messages.asked().size();
        restore->trigger();
        auto progress = [&] {
            const frmWaitNCEData *wait = frmWaitNCEData::find(*window);
            return QStringLiteral("%1 %2 %3")
                .arg(writesReceived(sim))
                .arg(wait ? wait->prgWaitNCEData()->value() : -1)
                .arg(messages.asked().size());
        };
        QVERIFY2(waitWhileMoving(
                     [&] {
                         return messages.asked().size() >= beforeRestore + 2 && !ctl.transferBusy() &&
                                !frmWaitNCEData::find(*window);
                     },
                     progress, 60000),
                 qPrintable(QStringLiteral("the restore stopped at ") + progress()));
        QCOMPARE(messages.asked().at(beforeRestore + 1).message, QStringLiteral("Consist Data Restored "));
        QCOMPARE(messages.asked().at(beforeRestore + 1).title, QStringLiteral("NCE Restore Complete"));
        QCOMPARE(files.asked().last().title, QStringLiteral("Restore NCE Consist Backup"));
        QCOMPARE(sim.dump(area, size), original);
        QVERIFY(window->itemEnabled(QStringLiteral("mnuNCE")));

        backups.reset();
        operate.reset();
        items.reset();
        link.reset();
        window.reset();
    }
};

MORVANE_QTEST_MAIN(ConsistBackupEndToEnd)
#include "ConsistBackupEndToEndTest.moc"
