// As a new user would: the program, connected through its own command server to a simulated PowerPro and to a
// PowerCab behind the USB interface, backs up the station's system area and its hand-held cab pages from the
// NCE menu; the file written is read back by the restore; the station's memory is changed; a backup of the other
// kind of system is refused with nothing sent; the backup is restored and the memory matches again.
#include "TestMain.h"
#include "BackupProgram.h"
#include "transfer/BackupText.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

struct Region {
    std::uint32_t at;
    int length;
};

} // namespace

class StationBackupEndToEnd : public QObject
{
    Q_OBJECT

private slots:
    void backupChangeAndRestore_data()
    {
        QTest::addColumn<QString>("system");
        QTest::addColumn<QString>("entry"); // backup entry; the restore entry is its twin
        QTest::addColumn<QString>("restoreEntry");
        QTest::addColumn<QList<uint>>("regions"); // start, length pairs the change and the restore touch
        QTest::addColumn<int>("fileLength");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("saved");
        QTest::addColumn<QString>("restored");
        QTest::addColumn<QString>("openTitle");
        QTest::addColumn<QString>("foreign"); // a backup of the same kind from the other system
        QTest::addColumn<QString>("refusal");

        auto lines = [](const char *form, std::uint32_t from, int count) {
            QString t;
            for (int i = 0; i < count; ++i) {
                const QString a =
                    QStringLiteral("%1").arg(from + 16u * std::uint32_t(i), 4, 16, QLatin1Char('0')).toUpper();
                t += QString::fromLatin1(form).arg(a);
            }
            return t + QStringLiteral("\r\n");
        };
        const char *sys = ":%1 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00\r\n";
        const char *l16 = ":%1 0000 0000 0000 0000 0000 0000 0000 0000\r\n";
        const QString notSystem = QStringLiteral("Not a System Backup File   \r\nfor this NCE System ");
        const QString notHand = QStringLiteral("Not a Handheld Backup File   \r\nfor this NCE System ");

        QTest::newRow("PowerPro system") << "powerpro"
                                         << "mnuNCESystBack"
                                         << "mnuNCESystRest" << QList<uint>{0xDC00, 80} << 277
                                         << "NCE-PwrPro-Syst-Backup-"
                                         << "System Data Saved to File "
                                         << "System Data Restored "
                                         << "Restore NCE System Backup" << lines(sys, 0x40, 2) << notSystem;
        QTest::newRow("PowerCab system") << "powercab"
                                         << "mnuNCESystBack"
                                         << "mnuNCESystRest" << QList<uint>{0x40, 32} << 112
                                         << "NCE-PwrCab-Syst-Backup-"
                                         << "System Data Saved to File "
                                         << "System Data Restored "
                                         << "Restore NCE System Backup" << lines(sys, 0xDC00, 5) << notSystem;
        QTest::newRow("PowerPro hand-held")
            << "powerpro"
            << "mnuNCEHandBack"
            << "mnuNCEHandRest" << QList<uint>{0x8A20, 32, 0x8B20, 32} << 32 * 47 + 2 << "NCE-PwrPro-Hand-02-03-Backup-"
            << "Handheld Data Saved to File "
            << "Handheld Cab Data Restored "
            << "Restore NCE Handheld Backup" << lines(l16, 0x0200, 64) << notHand;
        QTest::newRow("PowerCab hand-held")
            << "powercab"
            << "mnuNCEHandBack"
            << "mnuNCEHandRest" << QList<uint>{0x220, 32, 0x320, 32, 0x420, 32, 0x520, 32} << 3010
            << "NCE-PwrCab-Hand-02-05-Backup-"
            << "Handheld Data Saved to File "
            << "Handheld Cab Data Restored "
            << "Restore NCE Handheld Backup" << lines(l16, 0x8A00, 32) << notHand;
    }

    void backupChangeAndRestore()
    {
        QFETCH(QString, system);
        QFETCH(QString, entry);
        QFETCH(QString, restoreEntry);
        QFETCH(QList<uint>, regions);
        QFETCH(int, fileLength);
        QFETCH(QString, name);
        QFETCH(QString, saved);
        QFETCH(QString, restored);
        QFETCH(QString, openTitle);
        QFETCH(QString, foreign);
        QFETCH(QString, refusal);

        QTemporaryDir dir;
        BackupSim sim;
        const QString pty = dir.filePath(QStringLiteral("pty"));
        QVERIFY(sim.start(system, pty));
        auto dumpAll = [&] {
            QByteArray all;
            for (qsizetype i = 0; i + 1 < regions.size(); i += 2)
                all += sim.dump(regions[i], int(regions[i + 1]));
            return all;
        };
        auto pokeAll = [&](int seed) {
            for (qsizetype i = 0; i + 1 < regions.size(); i += 2)
                sim.poke(regions[i], backupPattern(int(regions[i + 1]), seed + int(i)));
        };
        pokeAll(5);
        const QByteArray original = dumpAll();

        BackupProgram p(pty);
        p.backups->setCabRangeAsk([] {
            return std::pair<QString, QString>{QStringLiteral("02"), QStringLiteral("03")};
        });
        p.start();
        QAction *backup = p.window->action(entry);
        QAction *restore = p.window->action(restoreEntry);
        QVERIFY2(QTest::qWaitFor([&] { return p.idle() && backup->isEnabled() && restore->isEnabled(); }, 180000),
                 qPrintable(p.messages.titles().join(QLatin1Char(','))));

        // Backup: the entry, the save dialog answered, the file written.
        const QString path = dir.filePath(QStringLiteral("station.mbk"));
        p.files.answer(path);
        const qsizetype shownBefore = p.messages.asked().size();
        backup->trigger();
        QVERIFY(!p.window->itemEnabled(QStringLiteral("mnuNCE")));
        QVERIFY2(QTest::qWaitFor([&] { return QFileInfo::exists(path) && p.idle(); }, 120000),
                 qPrintable(p.messages.titles().join(QLatin1Char(','))));
        QCOMPARE(p.files.asked().last().title, QStringLiteral("Save NCE Memory Backup"));
        QVERIFY2(p.files.asked().last().fileName.startsWith(name), qPrintable(p.files.asked().last().fileName));
        QCOMPARE(p.messages.asked().at(shownBefore).message, saved);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll().size(), fileLength);
        QCOMPARE(p.window->cursor().shape(), Qt::ArrowCursor);

        // The station's memory changes.
        pokeAll(99);
        const QByteArray changed = dumpAll();
        QVERIFY(changed != original);

        // A backup of the same kind from the other system is refused before anything is sent.
        const QString other = dir.filePath(QStringLiteral("other.mbk"));
        {
            QFile f(other);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(foreign.toLatin1());
        }
        p.messages.answer(Msg::Yes);
        p.files.answer(other);
        const qsizetype beforeRefusal = p.messages.asked().size();
        restore->trigger();
        QVERIFY2(QTest::qWaitFor([&] { return p.messages.asked().size() >= beforeRefusal + 2; }, 60000),
                 qPrintable(p.messages.titles().join(QLatin1Char(','))));
        QCOMPARE(p.messages.asked().at(beforeRefusal).title, QStringLiteral("Confirm Action"));
        QCOMPARE(p.messages.asked().at(beforeRefusal + 1).message, refusal);
        QCOMPARE(p.messages.asked().at(beforeRefusal + 1).title, QStringLiteral("Incorrect File Format"));
        QCOMPARE(p.files.asked().last().title, openTitle);
        QVERIFY(p.window->itemEnabled(QStringLiteral("mnuNCE")));
        QVERIFY(!p.state.link().bPollSuspended);
        QCOMPARE(dumpAll(), changed);

        // The backup restored from the menu: the file the backup wrote is what the restore reads.
        QVERIFY(QTest::qWaitFor([&] { return p.idle(); }, 60000));
        p.messages.answer(Msg::Yes);
        p.files.answer(path);
        const qsizetype beforeRestore = p.messages.asked().size();
        restore->trigger();
        QVERIFY2(QTest::qWaitFor([&] { return p.messages.asked().size() >= beforeRestore + 2 && p.idle(); }, 180000),
                 qPrintable(p.messages.titles().join(QLatin1Char(','))));
        QCOMPARE(p.messages.asked().at(beforeRestore + 1).message, restored);
        QCOMPARE(p.messages.asked().at(beforeRestore + 1).title, QStringLiteral("NCE Restore Complete"));
        QCOMPARE(dumpAll(), original);
        QVERIFY(p.window->itemEnabled(QStringLiteral("mnuNCE")));
    }

    // Two hand-held restores on the PowerCab, the second chosen again and again until it starts, right after the
    // first has ended (while the cab scan that follows a restore may be under way): each writes its file whole and
    // says so, and nothing of the first stops the second.
    void handheldRestoresBackToBack()
    {
        QTemporaryDir dir;
        BackupSim sim;
        const QString pty = dir.filePath(QStringLiteral("pty"));
        QVERIFY(sim.start(QStringLiteral("powercab"), pty));
        constexpr std::uint32_t kFirst = 0x200;
        constexpr int kSize = 0x400;
        const QByteArray memory = sim.dump(kFirst, kSize);
        QCOMPARE(memory.size(), kSize);
        // The bytes a hand-held restore writes back in each cab page.
        const QList<Region> written = {{0x20, 32}, {0x7C, 4}, {0x80, 72}};
        auto backupOf = [&](int seed, QByteArray &image) {
            image = memory;
            for (std::uint32_t page = 0; page < kSize; page += 256)
                for (const Region &r : written)
                    image.replace(int(page + r.at), r.length, backupPattern(r.length, seed + int(page)));
            QString text;
            for (int at = 0; at < kSize; at += 16)
                text += backup::line(BackupLineForm::Line16, kFirst + std::uint32_t(at),
                                     QString::fromLatin1(image.mid(at, 16).toHex().toUpper()));
            const QString path = dir.filePath(QStringLiteral("hand-%1.mbk").arg(seed));
            QFile f(path);
            return f.open(QIODevice::WriteOnly) && f.write((text + QStringLiteral("\r\n")).toLatin1()) > 0 ? path
                                                                                                          : QString();
        };
        auto writtenPart = [&](const QByteArray &image) {
            QByteArray part;
            for (int page = 0; page < kSize; page += 256)
                for (const Region &r : written)
                    part += image.mid(page + int(r.at), r.length);
            return part;
        };

        BackupProgram p(pty);
        p.start();
        QAction *restore = p.window->action(QStringLiteral("mnuNCEHandRest"));
        QVERIFY2(QTest::qWaitFor([&] { return p.idle() && restore->isEnabled(); }, 180000),
                 qPrintable(p.messages.titles().join(QLatin1Char(','))));

        const QString restoredText = QStringLiteral("Handheld Cab Data Restored ");
        auto restoredCount = [&] {
            int n = 0;
            for (const auto &a : p.messages.asked())
                n += a.message == restoredText ? 1 : 0;
            return n;
        };
        for (int round = 1; round <= 2; ++round) {
            QByteArray image;
            const QString path = backupOf(round * 40, image);
            QVERIFY(!path.isEmpty());
            // Chosen as soon as the entry takes it: a click the menus refuse (the station not free yet) is
            // repeated at once.
            const qsizetype askedBefore = p.messages.asked().size();
            p.files.answer(path);
            QVERIFY2(QTest::qWaitFor(
                         [&] {
                             if (p.backups->running())
                                 return true;
                             if (restore->isEnabled() && !p.ctl().transferBusy()) {
                                 if (p.messages.scriptUsedUp())
                                     p.messages.answer(Msg::Yes);
                                 restore->trigger();
                             }
                             return p.backups->running();
                         },
                         180000),
                     qPrintable(p.messages.titles().join(QLatin1Char(','))));
            QVERIFY2(QTest::qWaitFor([&] { return restoredCount() == round && !p.backups->running(); }, 180000),
                     qPrintable(p.messages.asked().mid(askedBefore).isEmpty()
                                    ? QStringLiteral("nothing shown")
                                    : p.messages.asked().last().message));
            QCOMPARE(writtenPart(sim.dump(kFirst, kSize)), writtenPart(image));
        }
        for (const auto &a : p.messages.asked())
            QVERIFY2(a.title != QLatin1String("Data Transfer Error"), qPrintable(a.message));
        QVERIFY(QTest::qWaitFor([&] { return p.idle(); }, 180000));
    }

    // The line garbles one byte of the first read of a block: with the second read on (the default) the block is
    // read again and the file holds the station's bytes; with it off the garbled byte goes into the file.
    void garbledReplyIsReadAgain_data()
    {
        QTest::addColumn<QString>("system");
        QTest::addColumn<uint>("start");
        QTest::addColumn<int>("length");
        QTest::addColumn<uint>("garbled");
        QTest::newRow("PowerPro") << "powerpro" << 0xDC00u << 80 << 0xDC10u;
        QTest::newRow("PowerCab") << "powercab" << 0x40u << 32 << 0x44u;
    }

    void garbledReplyIsReadAgain()
    {
        QFETCH(QString, system);
        QFETCH(uint, start);
        QFETCH(int, length);
        QFETCH(uint, garbled);

        QTemporaryDir dir;
        BackupSim sim;
        const QString pty = dir.filePath(QStringLiteral("pty"));
        QVERIFY(sim.start(system, pty));
        sim.poke(start, backupPattern(length, 11));
        const QByteArray memory = sim.dump(start, length);

        BackupProgram p(pty);
        // The settings file outlives a row: each row starts from the default.
        p.settings.DeleteSetting(QStringLiteral("Main"), QStringLiteral("VerifyReads"));
        p.start();
        QAction *backup = p.window->action(QStringLiteral("mnuNCESystBack"));
        QVERIFY2(QTest::qWaitFor([&] { return p.idle() && backup->isEnabled(); }, 180000),
                 qPrintable(p.messages.titles().join(QLatin1Char(','))));

        // The bytes of a saved system backup, or empty when none was saved.
        auto backupWithGarble = [&](const QString &name) {
            const QString path = dir.filePath(name);
            const SimAnswer armed =
                sim.control().request(QStringLiteral("garble-at %1 1").arg(garbled, 4, 16, QLatin1Char('0')));
            if (!armed.ok)
                return QByteArray("garble-at refused: ") + armed.error.toLatin1();
            p.files.answer(path);
            // Arming waits on the simulator's answer, while the program goes on: a cab scan may have taken the
            // entry off meanwhile, as it would for a user, who chooses it once it is back.
            if (!QTest::qWaitFor([&] { return p.idle() && backup->isEnabled(); }, 180000))
                return QByteArray("never idle: ") + p.messages.titles().join(QLatin1Char(',')).toLatin1();
            backup->trigger();
            if (!QTest::qWaitFor([&] { return QFileInfo::exists(path) && p.idle(); }, 180000))
                return QByteArray("no file: ") + p.messages.titles().join(QLatin1Char(',')).toLatin1();
            QFile f(path);
            f.open(QIODevice::ReadOnly);
            const QString text = QString::fromLatin1(f.readAll());
            return backup::parseLines(text, BackupLineForm::System, start).bytes.left(length);
        };

        QCOMPARE(backupWithGarble(QStringLiteral("checked.mbk")), memory);
        QCOMPARE(p.messages.asked().last().message, QStringLiteral("System Data Saved to File "));

        p.settings.SaveSetting(QStringLiteral("Main"), QStringLiteral("VerifyReads"), QStringLiteral("0"));
        const QByteArray once = backupWithGarble(QStringLiteral("once.mbk"));
        QCOMPARE(once.size(), memory.size());
        QVERIFY2(once != memory, "read once, the garbled byte is saved: the fault was injected");
        QCOMPARE(sim.dump(start, length), memory);
    }
};

MORVANE_QTEST_MAIN(StationBackupEndToEnd)
#include "StationBackupEndToEndTest.moc"
