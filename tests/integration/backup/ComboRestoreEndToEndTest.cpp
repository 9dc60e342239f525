// As a new user would, against a simulated PowerCab behind the USB interface: the combined backup from the NCE
// menu writes a .cbk that its reader accepts; a combined backup of another system is refused with nothing sent;
// the combined restore from the NCE menu brings the memory back; and after connecting, the automatic combined
// restore runs when its setting is on and not when it is off, and the start-up completes either way.
#include "TestMain.h"
#include "BackupProgram.h"
#include "backup/RestoreFile.h"
#include "backup/frmComboDataSetup.h"
#include "transfer/BackupText.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

// Status lines, consists and macros: what every combined restore writes whichever cabs were found.
const QList<QPair<std::uint32_t, int>> kRegions = {{0x0040, 32}, {0x0D00, 128}, {0x0E00, 256}};

QByteArray dumpRegions(BackupSim &sim)
{
    QByteArray all;
    for (const auto &r : kRegions)
        all += sim.dump(r.first, r.second);
    return all;
}

void pokeRegions(BackupSim &sim, int seed)
{
    int k = 0;
    for (const auto &r : kRegions)
        sim.poke(r.first, backupPattern(r.second, seed + k++));
}

} // namespace

class ComboRestoreEndToEnd : public QObject
{
    Q_OBJECT

private slots:
    void backupAndRestoreFromTheNceMenu()
    {
        QTemporaryDir dir;
        BackupSim sim;
        const QString pty = dir.filePath(QStringLiteral("pty"));
        QVERIFY(sim.start(QStringLiteral("powercab"), pty));
        pokeRegions(sim, 5);
        const QByteArray original = dumpRegions(sim);

        BackupProgram p(pty);
        p.start();
        QAction *backup = p.entry("mnuNCEComboBack");
        QAction *restore = p.entry("mnuNCEComboRest");
        QVERIFY2(QTest::qWaitFor([&] { return p.idle() && backup->isEnabled() && restore->isEnabled(); }, 180000),
                 qPrintable(p.messages.titles().join(QLatin1Char(','))));
        QCOMPARE(backup->text(), QStringLiteral("PowerCab Combo &Backup"));

        // The combined backup: the file, the settings that name it, and its reader accepts it.
        const QString path = dir.filePath(QStringLiteral("combo.cbk"));
        p.files.answer(path);
        const qsizetype shownBefore = p.messages.asked().size();
        backup->trigger();
        QVERIFY2(QTest::qWaitFor([&] { return QFileInfo::exists(path) && p.idle(); }, 180000),
                 qPrintable(p.messages.titles().join(QLatin1Char(','))));
        QCOMPARE(p.files.asked().last().title, QStringLiteral("Save NCE Combined Data Backup"));
        QVERIFY(p.files.asked().last().fileName.startsWith(QStringLiteral("NCE-PwrCab-Combo-Backup-")));
        QCOMPARE(p.messages.asked().at(shownBefore).message, QStringLiteral("PowerCab Data Saved to File "));
        QCOMPARE(p.settings.GetSetting(QStringLiteral("Main"), QStringLiteral("LastComboFile")), path);
        QCOMPARE(p.settings.GetSetting(QStringLiteral("Main"), QStringLiteral("ComboSystemID")), QStringLiteral("1"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromLatin1(file.readAll());
        QCOMPARE(text.size(), 3198);
        QVERIFY(backup::checkRestoreFile(RestoreKind::Combo, text, nce::SystemKind::PowerCab).ok());

        pokeRegions(sim, 77);
        const QByteArray changed = dumpRegions(sim);
        QVERIFY(changed != original);

        // A combined backup of an SB5 is refused before anything is sent.
        const QString other = dir.filePath(QStringLiteral("sb5.cbk"));
        {
            QFile f(other);
            QVERIFY(f.open(QIODevice::WriteOnly));
            QString t;
            for (std::uint32_t a : backup::comboAddresses(nce::SystemKind::SB5))
                t += backup::line(BackupLineForm::Line16, a, QString(32, QLatin1Char('0')));
            f.write((t + QStringLiteral("\r\n")).toLatin1());
        }
        p.files.answer(other);
        const qsizetype beforeRefusal = p.messages.asked().size();
        restore->trigger();
        QVERIFY(QTest::qWaitFor([&] { return p.messages.asked().size() > beforeRefusal; }, 60000));
        QCOMPARE(p.messages.asked().at(beforeRefusal).message,
                 QStringLiteral("Not a Combo Backup File   \r\nfor this NCE System "));
        QVERIFY(p.window->itemEnabled(QStringLiteral("mnuNCE")));
        QVERIFY(!p.state.link().bManComboRest);
        QCOMPARE(p.settings.GetSetting(QStringLiteral("Main"), QStringLiteral("LastComboFile")), path);
        QCOMPARE(dumpRegions(sim), changed);

        // The restore from the menu: the link's next cycle restores the chosen file, the menus come back.
        QVERIFY(QTest::qWaitFor([&] { return p.idle(); }, 60000));
        p.files.answer(path);
        restore->trigger();
        QVERIFY(QTest::qWaitFor([&] { return p.state.link().bManComboRest; }, 60000));
        QVERIFY2(QTest::qWaitFor([&] { return !p.state.link().bManComboRest && p.idle(); }, 240000),
                 qPrintable(p.messages.titles().join(QLatin1Char(','))));
        QCOMPARE(p.files.asked().last().title, QStringLiteral("Restore NCE System Backup"));
        QCOMPARE(dumpRegions(sim), original);
        QVERIFY(!p.window->pbxCabScan()->isVisible());
        QVERIFY(p.window->itemEnabled(QStringLiteral("mnuNCE")));

        // File > Combo Data Restore Setup, Restore Now: the file selected there is restored and reported.
        pokeRegions(sim, 33);
        p.window->runHandler(QStringLiteral("mnuFileComboData"));
        auto *setup = p.window->findChild<frmComboDataSetup *>();
        QVERIFY(setup && setup->isVisible());
        QCOMPARE(setup->windowTitle(), QStringLiteral("Combo Data Restore Setup - Power Cab"));
        QCOMPARE(setup->selectedFile(), path);
        const qsizetype beforeNow = p.messages.asked().size();
        setup->cmdRestoreNow_Click();
        QVERIFY2(QTest::qWaitFor(
                     [&] {
                         return p.messages.asked().size() > beforeNow && p.idle() &&
                                !p.window->findChild<frmComboDataSetup *>();
                     },
                     240000),
                 qPrintable(p.messages.titles().join(QLatin1Char(','))));
        QCOMPARE(p.messages.asked().at(beforeNow).message, QStringLiteral("PowerCab Data Restored "));
        QCOMPARE(dumpRegions(sim), original);
    }

    void restoreAfterConnecting_data()
    {
        QTest::addColumn<bool>("automatic");
        QTest::newRow("setting on") << true;
        QTest::newRow("setting off") << false;
    }

    void restoreAfterConnecting()
    {
        QFETCH(bool, automatic);
        QTemporaryDir dir;
        BackupSim sim;
        const QString pty = dir.filePath(QStringLiteral("pty"));
        QVERIFY(sim.start(QStringLiteral("powercab"), pty));
        pokeRegions(sim, 11);
        const QByteArray original = dumpRegions(sim);
        // The station's memory as a combined backup.
        QString text;
        for (std::uint32_t a : backup::comboAddresses(nce::SystemKind::PowerCab))
            text += backup::line(BackupLineForm::Line16, a, QString::fromLatin1(sim.dump(a, 16).toHex()));
        text += QStringLiteral("\r\n");
        const QString path = dir.filePath(QStringLiteral("start.cbk"));
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(text.toLatin1());
        }
        pokeRegions(sim, 55);
        const QByteArray changed = dumpRegions(sim);

        BackupProgram p(pty);
        p.settings.SaveSetting(QStringLiteral("Main"), QStringLiteral("ComboLoadAuto"),
                               automatic ? QStringLiteral("1") : QStringLiteral("0"));
        p.settings.SaveSetting(QStringLiteral("Main"), QStringLiteral("LastComboFile"), path);
        p.start();
        QCOMPARE(p.window->itemChecked(QStringLiteral("mnuFileComboData")), automatic);
        QVERIFY2(QTest::qWaitFor([&] { return p.idle() && !p.state.link().bLoadComboSyst; }, 240000),
                 qPrintable(p.messages.titles().join(QLatin1Char(','))));
        QCOMPARE(p.state.link().bComboRestored, automatic);
        QCOMPARE(dumpRegions(sim), automatic ? original : changed);
        // The automatic restore says nothing; the banner is gone.
        QVERIFY(!p.messages.titles().contains(QStringLiteral("NCE Restore Complete")));
        QVERIFY(!p.window->pbxCabScan()->isVisible());
    }
};

MORVANE_QTEST_MAIN(ComboRestoreEndToEnd)
#include "ComboRestoreEndToEndTest.moc"
