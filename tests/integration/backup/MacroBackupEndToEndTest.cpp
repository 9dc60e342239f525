// As a new user would, against a simulated PowerCab behind the USB interface: NCE > Macro Backup reads the
// station's sixteen macros, offers the small station's own name for them (macros 00 to 15) and writes the bytes the
// station holds.
#include "TestMain.h"
#include "BackupProgram.h"
#include "ncedata/MacroMenus.h"
#include "transfer/BackupText.h"

#include <QFile>
#include <QTemporaryDir>

class MacroBackupEndToEnd : public QObject
{
    Q_OBJECT

private slots:
    void stationMacrosBackedUpUnderTheirOwnName()
    {
        QTemporaryDir dir;
        BackupSim sim;
        const QString pty = dir.filePath(QStringLiteral("pty"));
        QVERIFY(sim.start(QStringLiteral("powercab"), pty));
        // The sixteen macros fill 256 bytes from 0x0E00, so the backup should produce sixteen
        // 16-byte lines starting at this address.
        constexpr std::uint32_t area = 0x0E00;
        sim.poke(area, backupPattern(256, 3));
        // The expected bytes are read back from the simulator after the poke, so the file is
        // compared with what the station holds rather than with the pattern.
        const QByteArray memory = sim.dump(area, 256);

        BackupProgram p(pty);
        auto macros = std::make_unique<MacroMenus>(*p.window, p.state, *p.link, p.settings);
        p.start();
        QAction *backup = p.entry("mnuNCEMacrBack");
        // Startup can take up to three minutes; on timeout the failure shows the titles of every
        // message shown so far.
        QVERIFY2(QTest::qWaitFor([&] { return p.idle() && backup->isEnabled(); }, 180000),
                 qPrintable(p.messages.titles().join(QLatin1Char(','))));

        const QString path = dir.filePath(QStringLiteral("macros.mbk"));
        // The save dialog's answer is queued before the trigger, so the dialog returns this path
        // at once.
        p.files.answer(path);
        backup->trigger();
        QVERIFY2(QTest::qWaitFor([&] { return QFileInfo::exists(path) && p.idle(); }, 120000),
                 qPrintable(p.messages.titles().join(QLatin1Char(','))));
        // The name checked is the one the program offered in the save dialog, not the path
        // answered.
        const QString offered = p.files.asked().last().fileName;
        QVERIFY2(offered.startsWith(QLatin1String("NCE-PwrCab-Macro-00-15-Backup-")) &&
                     offered.endsWith(QLatin1String(".mbk")),
                 qPrintable(offered));
        QCOMPARE(p.messages.asked().last().message, QStringLiteral("Macro Data Saved to File "));

        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromLatin1(file.readAll());
        // Sixteen full lines plus two trailing characters; a short last line or an extra line
        // changes the size.
        QCOMPARE(text.size(), 16 * backup::lineLength(BackupLineForm::Line16) + 2);
        // Parsing against the area address makes the check fail if the lines carry any other start
        // address.
        const RestoreCheck read = backup::parseLines(text, BackupLineForm::Line16, area);
        QVERIFY2(read.ok(), qPrintable(read.error));
        QCOMPARE(read.bytes, memory);
        macros.reset();
    }
};

MORVANE_QTEST_MAIN(MacroBackupEndToEnd)
#include "MacroBackupEndToEndTest.moc"
