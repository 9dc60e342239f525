// As a new user would, against a simulated PowerPro: the Diagnostics menu's raw memory backup writes a range to
// a .mbk (with its .bin beside it), the raw restore reads that very file back into a changed station, and the
// memory watch shows a change the station's memory undergoes while it watches.
#include "TestMain.h"
#include "BackupProgram.h"
#include "backup/frmNCECommand.h"
#include "backup/frmNCEMemory.h"
#include "backup/frmNCEWatch.h"
#include "backup/frmPwrCabDump.h"
#include "core/CommonTexts.h"
#include "cveditor/LinkProgTrackLink.h"
#include "PressWhileMessageOpen.h"
#include "transfer/BackupText.h"

#include <QCheckBox>

#include <algorithm>

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

class MemoryToolsEndToEnd : public QObject
{
    Q_OBJECT

private slots:
    void rawBackupRestoreAndWatch()
    {
        QTemporaryDir dir;
        BackupSim sim;
        const QString pty = dir.filePath(QStringLiteral("pty"));
        QVERIFY(sim.start(QStringLiteral("powerpro"), pty));
        const QByteArray original = backupPattern(256, 3);
        sim.poke(0x8000, original);

        BackupProgram p(pty);
        QVERIFY2(p.startIdle(), qPrintable(p.shownTitles()));

        // Raw backup of 8000-80FF: the window, the range, Transfer, the save dialog.
        frmNCEMemory *mem = p.openTool("mnuDiagNCEBackup", &MemoryTools::memoryWindow);
        QVERIFY(mem);
        QCOMPARE(mem->lblNCEMemAccess()->text(), QStringLiteral("Backing up . . ."));
        QVERIFY(!p.window->itemEnabled(QStringLiteral("mnuNCE")));
        mem->txtNCEMemStart()->setText(QStringLiteral("8007"));
        mem->txtNCEMemEnd()->setText(QStringLiteral("80FF"));
        const QString path = dir.filePath(QStringLiteral("raw.mbk"));
        p.files.answer(path);
        mem->cmdNCEMemTransfer()->click();
        QCOMPARE(mem->txtNCEMemStart()->text(), QStringLiteral("8000"));
        QVERIFY2(
            QTest::qWaitFor([&] { return QFileInfo::exists(path) && !p.tools->memoryWindow() && p.idle(); }, 120000),
            qPrintable(p.messages.titles().join(QLatin1Char(','))));
        QCOMPARE(p.files.asked().last().fileName.left(18), QStringLiteral("NCE-Memory-Backup-"));
        QCOMPARE(p.messages.asked().last().message, QStringLiteral("Selected Data Saved to File "));
        QFile bin(dir.filePath(QStringLiteral("raw.bin")));
        QVERIFY(bin.open(QIODevice::ReadOnly));
        QCOMPARE(bin.readAll(), original);
        QFile text(path);
        QVERIFY(text.open(QIODevice::ReadOnly));
        QCOMPARE(text.readAll().size(), 16 * 47 + 2);

        // The station changes; the raw restore reads the backup's own lines back.
        sim.poke(0x8000, backupPattern(256, 90));
        p.files.answer(path);
        mem = p.openTool("mnuDiagNCERestore", &MemoryTools::memoryWindow);
        QVERIFY(mem);
        QCOMPARE(mem->lblNCEMemAccess()->text(), QStringLiteral("Restoring from . . ."));
        QCOMPARE(mem->txtNCEMemStart()->text(), QStringLiteral("8000"));
        QCOMPARE(mem->txtNCEMemEnd()->text(), QStringLiteral("80FF"));
        const qsizetype before = p.messages.asked().size();
        mem->cmdNCEMemTransfer()->click();
        QVERIFY2(
            QTest::qWaitFor([&] { return p.messages.asked().size() > before && !p.tools->memoryWindow() && p.idle(); },
                            120000),
            qPrintable(p.messages.titles().join(QLatin1Char(','))));
        QCOMPARE(p.messages.asked().at(before).message, QStringLiteral("Selected Data Restored "));
        QCOMPARE(sim.dump(0x8000, 256), original);

        // The watch shows 8000-801F, then the change the station's memory undergoes.
        frmNCEWatch *watch = p.openTool("mnuDiagNCEWatch", &MemoryTools::watchWindow);
        QVERIFY(watch);
        watch->cmdNCEViewShow()->click();
        QCOMPARE(watch->cmdNCEViewShow()->text(), QStringLiteral("Pause"));
        QVERIFY(!watch->cmdNCEViewQuit()->isEnabled());
        const QString first = QStringLiteral("8000  ") + QString::fromLatin1(original.left(4).toHex().toUpper());
        QVERIFY2(QTest::qWaitFor([&] { return watch->txtNCEMemView()->toPlainText().startsWith(first); }, 60000),
                 qPrintable(watch->txtNCEMemView()->toPlainText()));
        sim.poke(0x8010, QByteArray::fromHex("DEADBEEF"));
        QVERIFY(QTest::qWaitFor(
            [&] { return watch->txtNCEMemView()->toPlainText().contains(QStringLiteral("8010  DEADBEEF")); }, 60000));
        watch->cmdNCEViewShow()->click(); // Pause
        QVERIFY(QTest::qWaitFor(
            [&] {
                return watch->cmdNCEViewShow()->text() == QLatin1String("Display") &&
                       watch->cmdNCEViewQuit()->isEnabled();
            },
            60000));
        QCOMPARE(watch->lamp(), frmNCEWatch::Lamp::Red);
        watch->cmdNCEViewQuit()->click();
        QVERIFY(QTest::qWaitFor([&] { return !p.tools->watchWindow() && p.idle(); }, 60000));
        QVERIFY(p.window->itemEnabled(QStringLiteral("mnuNCE")));

        // The raw command window: a count byte that does not fit its command is refused and nothing is sent; a
        // good command goes to the station byte for byte and its reply shows.
        QVERIFY(sim.control().request(QStringLiteral("clearlog")).ok);
        frmNCECommand *raw = p.openTool("mnuDiagNCECommand", &MemoryTools::commandWindow);
        QVERIFY(raw);
        const qsizetype beforeRaw = p.messages.asked().size();
        raw->txtBinCmnd()->setPlainText(QStringLiteral("05108f8000"));
        raw->cmdSend_Click();
        QCOMPARE(p.messages.asked().size(), beforeRaw + 1);
        QCOMPARE(p.messages.asked().last().title, QStringLiteral("Entry Value Error"));
        raw->txtBinCmnd()->setPlainText(QStringLiteral("03108F8000"));
        QCOMPARE(raw->txtBinCmnd()->toPlainText(), QStringLiteral("03108F8000"));
        raw->cmdSend_Click();
        QVERIFY(raw->txtResponse()->text().endsWith(QStringLiteral("(03108F8000)")));
        QVERIFY(QTest::qWaitFor([&] { return raw->lstResponse()->count() >= 1; }, 60000));
        QCOMPARE(raw->txtResponse()->text().size(), 64);
        QVERIFY2(raw->lstResponse()
                     ->item(raw->lstResponse()->count() - 1)
                     ->text()
                     .startsWith(QString::fromLatin1(original.left(4).toHex().toUpper())),
                 qPrintable(raw->lstResponse()->item(0)->text()));
        const QStringList sent = sim.control().request(QStringLiteral("log")).lines.filter(QStringLiteral("8F 80 00"));
        QCOMPARE(sent, QStringList{QStringLiteral("> 8F 80 00")});
        raw->cmdExit_Click();
        QVERIFY(QTest::qWaitFor([&] { return !p.tools->commandWindow(); }, 60000));
        QVERIFY(p.state.pollGate.pollsMayRun());
    }

    // The address boxes refuse what is typed with one message each, and nothing is read or sent; the memory and
    // raw command windows closed (through the accessibility interface) while their message is open are freed only
    // once it has returned.
    void addressRefusalsAndClosingWhileTheirMessageIsOpen()
    {
        QTemporaryDir dir;
        BackupSim sim;
        const QString pty = dir.filePath(QStringLiteral("pty"));
        QVERIFY(sim.start(QStringLiteral("powerpro"), pty));
        BackupProgram p(pty);
        QVERIFY2(p.startIdle(), qPrintable(p.shownTitles()));
        QVERIFY(sim.control().request(QStringLiteral("clearlog")).ok);
        auto typeInto = [](QWidget *box, const QString &text) {
            QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(box, text);
        };
        auto oneMoreMessage = [&](qsizetype before) {
            const bool shown = QTest::qWaitFor([&] { return p.messages.asked().size() > before; }, 60000);
            QCoreApplication::processEvents();
            return shown && p.messages.asked().size() == before + 1;
        };

        QPointer<frmNCEMemory> mem = p.openTool("mnuDiagNCEBackup", &MemoryTools::memoryWindow);
        QVERIFY(mem);
        // A fifth character: one message, the text cut back to four.
        qsizetype before = p.messages.asked().size();
        typeInto(mem->txtNCEMemStart(), QStringLiteral("80001"));
        QCOMPARE(mem->txtNCEMemStart()->text(), QStringLiteral("8000"));
        mem->txtNCEMemEnd()->setFocus();
        QVERIFY(oneMoreMessage(before));
        QCOMPARE(p.messages.asked().last().message,
                 QStringLiteral("Memory Address cannot exceed 2 Bytes (4 Characters)"));
        QCOMPARE(p.messages.asked().last().title, QStringLiteral("Entry Value Error"));
        // An end below the start: one message, the end back to FFFF, nothing read.
        before = p.messages.asked().size();
        typeInto(mem->txtNCEMemEnd(), QStringLiteral("7fff"));
        QCOMPARE(mem->txtNCEMemEnd()->text(), QStringLiteral("7FFF"));
        mem->cmdNCEMemTransfer()->click();
        QCOMPARE(mem->txtNCEMemEnd()->text(), QStringLiteral("FFFF"));
        QVERIFY(oneMoreMessage(before));
        QCOMPARE(p.messages.asked().last().message,
                 QStringLiteral("End Memory Address cannot be less than Start Address  "));
        QVERIFY(mem->isVisible());
        QVERIFY(p.files.asked().isEmpty());

        // The same refusal, and Cancel pressed while its message is open.
        PressWhileMessageOpen press;
        press.button = mem->findChild<QPushButton *>(QStringLiteral("cmdNCEMemQuit"));
        press.watched = mem.data();
        p.window->setMessageService(&press);
        typeInto(mem->txtNCEMemEnd(), QStringLiteral("7FFF"));
        mem->cmdNCEMemTransfer()->click();
        QVERIFY(QTest::qWaitFor([&] { return press.pressed && !p.tools->memoryWindow(); }, 60000));
        QVERIFY(!press.freedWhileOpen);
        QVERIFY(QTest::qWaitFor([&] { return mem.isNull() && p.idle(); }, 60000));
        QCOMPARE(press.shown, QStringList{QStringLiteral("End Memory Address cannot be less than Start Address  ")});
        p.window->setMessageService(&p.messages);
        const QStringList reads =
            sim.control().request(QStringLiteral("log")).lines.filter(QStringLiteral("> 8F 80 00"));
        QCOMPARE(reads, QStringList());

        // The watch: a start below 4000 typed and Display: one message, the start 4000, no watch started.
        frmNCEWatch *watch = p.openTool("mnuDiagNCEWatch", &MemoryTools::watchWindow);
        QVERIFY(watch);
        auto *start = watch->findChild<QLineEdit *>(QStringLiteral("txtNCEViewStart"));
        before = p.messages.asked().size();
        typeInto(start, QStringLiteral("3fff"));
        watch->cmdNCEViewShow()->click();
        QCOMPARE(start->text(), QStringLiteral("4000"));
        QVERIFY(oneMoreMessage(before));
        QCOMPARE(p.messages.asked().last().message,
                 QStringLiteral("Start Memory Address cannot be less than 4000 Hex"));
        QCOMPARE(watch->cmdNCEViewShow()->text(), QStringLiteral("Display"));
        watch->cmdNCEViewQuit()->click();
        QVERIFY(QTest::qWaitFor([&] { return !p.tools->watchWindow() && p.idle(); }, 60000));

        // The raw command window: a 45th character's message open while Cancel is pressed.
        // The window takes the service it is opened with.
        PressWhileMessageOpen pressRaw;
        p.window->setMessageService(&pressRaw);
        QPointer<frmNCECommand> raw = p.openTool("mnuDiagNCECommand", &MemoryTools::commandWindow);
        QVERIFY(raw);
        pressRaw.button = raw->findChild<QPushButton *>(QStringLiteral("cmdExit"));
        pressRaw.watched = raw.data();
        raw->txtBinCmnd()->setFocus();
        QTest::keyClicks(raw->txtBinCmnd(), QString(45, QLatin1Char('A')));
        QCOMPARE(raw->txtBinCmnd()->toPlainText(), QString(44, QLatin1Char('A')));
        QVERIFY(QTest::qWaitFor([&] { return pressRaw.pressed && !p.tools->commandWindow(); }, 60000));
        QVERIFY(!pressRaw.freedWhileOpen);
        QVERIFY(QTest::qWaitFor([&] { return raw.isNull(); }, 60000));
        QCOMPARE(pressRaw.shown, QStringList{QStringLiteral("Binary Command cannot exceed 22 Bytes (44 Characters)")});
        p.window->setMessageService(&p.messages);
        QVERIFY(p.state.pollGate.pollsMayRun());
    }

    // Behind the USB interface, too, the raw backup holds every byte of the range typed: its last line whole in
    // the .mbk, and the same bytes in the .bin.
    void usbRawBackupHoldsEveryByteAskedFor_data()
    {
        QTest::addColumn<QString>("system");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("lines");
        QTest::newRow("PowerCab 0D07-0D3F") << "powercab"
                                            << "0D07"
                                            << "0D3F" << 0x0D00 << 4;
        QTest::newRow("SB5 0200-022F") << "sb5"
                                       << "0200"
                                       << "022F" << 0x0200 << 3;
        QTest::newRow("PowerCab 0FF8-0FFF") << "powercab"
                                            << "0FF8"
                                            << "0FFF" << 0x0FF0 << 1;
    }
    void usbRawBackupHoldsEveryByteAskedFor()
    {
        QFETCH(QString, system);
        QFETCH(QString, start);
        QFETCH(QString, end);
        QFETCH(int, from);
        QFETCH(int, lines);
        QTemporaryDir dir;
        BackupSim sim;
        const QString pty = dir.filePath(QStringLiteral("pty"));
        QVERIFY(sim.start(system, pty));
        const QByteArray held = backupPattern(16 * lines, 41);
        sim.poke(std::uint32_t(from), held);

        BackupProgram p(pty);
        QVERIFY2(p.startIdle(), qPrintable(p.shownTitles()));
        frmNCEMemory *mem = p.openTool("mnuDiagNCEBackup", &MemoryTools::memoryWindow);
        QVERIFY(mem);
        mem->txtNCEMemStart()->setText(start);
        mem->txtNCEMemEnd()->setText(end);
        const QString path = dir.filePath(QStringLiteral("raw.mbk"));
        p.files.answer(path);
        mem->cmdNCEMemTransfer()->click();
        QVERIFY2(
            QTest::qWaitFor([&] { return QFileInfo::exists(path) && !p.tools->memoryWindow() && p.idle(); }, 120000),
            qPrintable(p.messages.titles().join(QLatin1Char(','))));
        QCOMPARE(p.messages.asked().last().message, QStringLiteral("Selected Data Saved to File "));

        QFile text(path);
        QVERIFY(text.open(QIODevice::ReadOnly));
        QString expected;
        for (int i = 0; i < lines; ++i)
            expected += backup::line(BackupLineForm::Line16, std::uint32_t(from + 16 * i),
                                     QString::fromLatin1(held.mid(16 * i, 16).toHex()));
        QCOMPARE(QString::fromLatin1(text.readAll()), expected + QStringLiteral("\r\n"));
        QFile bin(dir.filePath(QStringLiteral("raw.bin")));
        QVERIFY(bin.open(QIODevice::ReadOnly));
        QCOMPARE(bin.readAll(), held);
    }

    // A dump chosen while a hand-held backup runs, and again while its restore runs, waits for its turn at the
    // memory: the station takes the dump's pointer commands as one unbroken stream after the transfer's, the
    // backup file and the dump file hold the station's bytes, and the restore writes nowhere else. Entries that
    // cannot run meanwhile say so, and the raw command window opened during a backup waits for it to end.
    void dumpWaitsForTheRunningTransfer_data()
    {
        QTest::addColumn<QString>("system");
        QTest::newRow("PowerCab") << "powercab";
        QTest::newRow("SB5") << "sb5";
    }
    void dumpWaitsForTheRunningTransfer()
    {
        QFETCH(QString, system);
        QTemporaryDir dir;
        BackupSim sim;
        const QString pty = dir.filePath(QStringLiteral("pty"));
        QVERIFY(sim.start(system, pty));
        // The parameter blocks of cabs 2 to 5, which the hand-held backup holds.
        const QList<std::uint32_t> blocks{0x220, 0x320, 0x420, 0x520};
        for (std::uint32_t at : blocks)
            sim.poke(at, backupPattern(32, 13 + int(at >> 8)));

        BackupProgram p(pty);
        p.backups->setCabRangeAsk([] {
            return std::pair<QString, QString>{QStringLiteral("02"), QStringLiteral("05")};
        });
        p.start();
        QAction *backup = p.entry("mnuNCEHandBack");
        QAction *restore = p.entry("mnuNCEHandRest");
        QVERIFY2(QTest::qWaitFor([&] { return p.idle() && backup->isEnabled() && restore->isEnabled(); }, 180000),
                 qPrintable(p.messages.titles().join(QLatin1Char(','))));

        auto fileLines = [](const QString &path) {
            QFile f(path);
            return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()).split(QStringLiteral("\r\n"))
                                               : QStringList();
        };
        // The lines of a file whose bytes are not those the station's memory holds now.
        auto unequalToMemory = [&](const QString &path) {
            QStringList wrong;
            const QStringList lines = fileLines(path);
            for (const QString &l : lines) {
                if (l.isEmpty())
                    continue;
                const QByteArray bytes = QByteArray::fromHex(l.mid(6).remove(QLatin1Char(' ')).toLatin1());
                if (bytes.isEmpty() || sim.dump(l.mid(1, 4).toUInt(nullptr, 16), int(bytes.size())) != bytes)
                    wrong << l.left(5);
            }
            return lines.size() > 2 ? wrong : QStringList{QStringLiteral("no lines in ") + path};
        };
        // The dump's pages 00-05 (cabs 2 to 5 among them), each a pointer command and 64 reads, one unbroken
        // stream from its first pointer command on.
        auto dumpStreamWhole = [&]() -> QString {
            QStringList memory;
            for (const QString &l : sim.control().request(QStringLiteral("log")).lines)
                if (l.startsWith(QLatin1String("> B3 ")) || l.startsWith(QLatin1String("> B4 ")) ||
                    l.startsWith(QLatin1String("> B5 ")))
                    memory << l.mid(2);
            const qsizetype first = memory.indexOf(QStringLiteral("B3 00 00"));
            if (first < 0)
                return QStringLiteral("no dump pointer command");
            QStringList expected;
            for (int page = 0; page < 6; ++page) {
                expected << QStringLiteral("B3 %1 00").arg(page, 2, 16, QLatin1Char('0')).toUpper();
                for (int r = 0; r < 64; ++r)
                    expected << QStringLiteral("B5 04");
            }
            if (memory.mid(first, expected.size()) != expected)
                return QStringLiteral("interleaved: ") + memory.mid(first, expected.size()).join(QLatin1Char('|'));
            // The transfer it waited for wrote nothing after the dump had started.
            for (const QString &c : memory.mid(first))
                if (c.startsWith(QLatin1String("B4 ")))
                    return QStringLiteral("written after the dump started: ") + c;
            return QString();
        };
        auto proceedWithDump = [&](const QString &path) {
            p.window->runHandler(QStringLiteral("mnuDiagPwrCabFull"));
            frmPwrCabDump *dump = p.tools->dumpWindow();
            if (!dump)
                return false;
            for (int page = 0; page < 15; ++page)
                dump->chkPageSel(page)->setChecked(page < 6);
            p.files.answer(path);
            QTest::mouseClick(dump->findChild<QPushButton *>(QStringLiteral("cmdPageReadOK")), Qt::LeftButton);
            return true;
        };
        auto messageShown = [&](const QString &text) {
            return std::any_of(p.messages.asked().begin(), p.messages.asked().end(),
                               [&](const auto &a) { return a.message == text; });
        };

        // The backup runs; the dump is chosen meanwhile, and so are the watch and the raw backup.
        QVERIFY(sim.control().request(QStringLiteral("clearlog")).ok);
        const QString backupPath = dir.filePath(QStringLiteral("hand.mbk"));
        const QString dumpPath = dir.filePath(QStringLiteral("dump.mbk"));
        p.files.answer(backupPath);
        backup->trigger();
        QVERIFY(QTest::qWaitFor([&] { return p.ctl().transferBusy(); }, 60000));
        QVERIFY(proceedWithDump(dumpPath));
        for (const char *entry : {"mnuDiagNCEWatch", "mnuDiagNCEBackup"}) {
            const qsizetype before = p.messages.asked().size();
            p.window->runHandler(QLatin1String(entry));
            QVERIFY2(p.messages.asked().size() == before + 1 &&
                         p.messages.asked().last().message == CommonTexts::StationNotFree,
                     entry);
        }
        QVERIFY2(
            QTest::qWaitFor([&] { return QFileInfo::exists(dumpPath) && !p.tools->dumpWindow() && p.idle(); }, 240000),
            qPrintable(p.messages.titles().join(QLatin1Char(','))));
        QVERIFY(messageShown(QStringLiteral("Handheld Data Saved to File ")));
        QVERIFY(messageShown(QStringLiteral("PowerCab/SB5 Data Saved to File ")));
        QCOMPARE(unequalToMemory(backupPath), QStringList());
        QCOMPARE(unequalToMemory(dumpPath), QStringList());
        QCOMPARE(fileLines(dumpPath).size(), 6 * 16 + 2);
        QCOMPARE(dumpStreamWhole(), QString());

        // The memory changes where the backup holds it; the restore runs with a dump chosen meanwhile. The
        // restore brings the backup's bytes back and writes nowhere else.
        const QByteArray before = sim.dump(0x0000, 0x0F00);
        for (std::uint32_t at : blocks)
            sim.poke(at, backupPattern(32, 77 + int(at >> 8)));
        QVERIFY(sim.dump(0x0000, 0x0F00) != before);
        QVERIFY(sim.control().request(QStringLiteral("clearlog")).ok);
        QFile::remove(dumpPath);
        p.messages.answer(Msg::Yes);
        p.files.answer(backupPath);
        const qsizetype beforeRestore = p.messages.asked().size();
        restore->trigger();
        QVERIFY(QTest::qWaitFor([&] { return p.ctl().transferBusy(); }, 60000));
        QVERIFY(proceedWithDump(dumpPath));
        QVERIFY2(
            QTest::qWaitFor([&] { return QFileInfo::exists(dumpPath) && !p.tools->dumpWindow() && p.idle(); }, 240000),
            qPrintable(p.messages.titles().join(QLatin1Char(','))));
        QCOMPARE(p.messages.asked().at(beforeRestore + 1).message, QStringLiteral("Handheld Cab Data Restored "));
        QCOMPARE(sim.dump(0x0000, 0x0F00), before);
        QCOMPARE(unequalToMemory(dumpPath), QStringList());
        QCOMPARE(dumpStreamWhole(), QString());

        // The raw command window opened during a backup opens once the backup has ended, which it does whole.
        const QString againPath = dir.filePath(QStringLiteral("system.mbk"));
        p.files.answer(againPath);
        p.entry("mnuNCESystBack")->trigger();
        QVERIFY(QTest::qWaitFor([&] { return p.ctl().transferBusy(); }, 60000));
        p.window->runHandler(QStringLiteral("mnuDiagNCECommand"));
        QVERIFY2(QTest::qWaitFor([&] { return p.tools->commandWindow() && QFileInfo::exists(againPath); }, 120000),
                 qPrintable(p.messages.titles().join(QLatin1Char(','))));
        QCOMPARE(p.messages.asked().last().message, QStringLiteral("System Data Saved to File "));
        QCOMPARE(unequalToMemory(againPath), QStringList());
        p.tools->commandWindow()->cmdExit_Click();
        QVERIFY(QTest::qWaitFor([&] { return !p.tools->commandWindow() && p.idle(); }, 60000));
        QVERIFY(p.state.pollGate.pollsMayRun());
    }

    // A programming-track run and a transfer take the same turn at the station: a consist backup chosen while a
    // run has the link says the station is not free and reads nothing; a run asked for while the backup runs
    // gets the link once the backup has ended, and the backup saves the station's consists whole.
    void aProgrammingRunAndATransferTakeTurns()
    {
        QTemporaryDir dir;
        BackupSim sim;
        const QString pty = dir.filePath(QStringLiteral("pty"));
        QVERIFY(sim.start(QStringLiteral("powerpro"), pty));
        const QByteArray consists = backupPattern(0x600, 5);
        sim.poke(0xF500, consists);
        BackupProgram p(pty);
        p.start();
        QAction *backup = p.entry("mnuNCECnstBack");
        QVERIFY2(QTest::qWaitFor([&] { return p.idle() && backup->isEnabled(); }, 180000),
                 qPrintable(p.messages.titles().join(QLatin1Char(','))));

        LinkProgTrackLink run(p.ctl(), p.state, {});
        bool answered = false, granted = false, transferRanOn = true;
        auto take = [&] {
            answered = granted = false;
            run.takeLink([&](bool ok) {
                answered = true;
                granted = ok;
                transferRanOn = p.ctl().transferBusy();
            });
        };
        take();
        QVERIFY(QTest::qWaitFor([&] { return answered; }, 60000));
        QVERIFY(granted);
        const qsizetype before = p.messages.asked().size();
        backup->trigger();
        QCOMPARE(p.messages.asked().size(), before + 1);
        QCOMPARE(p.messages.asked().last().message, CommonTexts::StationNotFree);
        // Nothing was started: no transfer waits for the station, and the menus stay open.
        QVERIFY(!p.ctl().transferBusy());
        QVERIFY(p.window->itemEnabled(QStringLiteral("mnuNCE")));
        run.giveBackLink();

        QVERIFY(QTest::qWaitFor([&] { return p.idle() && backup->isEnabled(); }, 60000));
        const QString path = dir.filePath(QStringLiteral("consists.mbk"));
        p.files.answer(path);
        backup->trigger();
        QVERIFY(QTest::qWaitFor([&] { return p.ctl().transferBusy(); }, 60000));
        take();
        QVERIFY2(QTest::qWaitFor([&] { return answered && QFileInfo::exists(path); }, 120000),
                 qPrintable(p.messages.titles().join(QLatin1Char(','))));
        QVERIFY(granted);
        QVERIFY(!transferRanOn);
        run.giveBackLink();
        QVERIFY(QTest::qWaitFor([&] { return p.idle(); }, 60000));
        QCOMPARE(p.messages.asked().last().message, QStringLiteral("Consist Data Saved to File "));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QString text = QString::fromLatin1(f.readAll());
        QCOMPARE(backup::parseLines(text, BackupLineForm::Line16, 0xF500).bytes.left(consists.size()), consists);
    }

    void powerCabMemoryDumpOfTwoPages()
    {
        QTemporaryDir dir;
        BackupSim sim;
        const QString pty = dir.filePath(QStringLiteral("pty"));
        QVERIFY(sim.start(QStringLiteral("powercab"), pty));
        const QByteArray macros = backupPattern(256, 21);
        sim.poke(0x0E00, macros);

        BackupProgram p(pty);
        QVERIFY2(p.startIdle(), qPrintable(p.shownTitles()));
        p.window->runHandler(QStringLiteral("mnuDiagPwrCabFull"));
        frmPwrCabDump *dump = p.tools->dumpWindow();
        QVERIFY(dump && dump->isVisible());
        for (int page = 0; page < 15; ++page)
            dump->chkPageSel(page)->setChecked(page == 0 || page == 14);
        const QString path = dir.filePath(QStringLiteral("dump.mbk"));
        p.files.answer(path);
        dump->cmdPageReadOK_Click();
        QVERIFY2(QTest::qWaitFor([&] { return QFileInfo::exists(path) && !p.tools->dumpWindow(); }, 180000),
                 qPrintable(p.messages.titles().join(QLatin1Char(','))));
        QCOMPARE(p.messages.asked().last().message, QStringLiteral("PowerCab/SB5 Data Saved to File "));
        QCOMPARE(p.settings.GetSetting(QStringLiteral("Main"), QStringLiteral("PageSel")),
                 QStringLiteral("100000000000001"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromLatin1(f.readAll()).split(QStringLiteral("\r\n"));
        QCOMPARE(lines.size(), 32 + 2); // 32 lines, the final CR LF, and what follows it
        QVERIFY(lines.at(0).startsWith(QStringLiteral(":0000 ")));
        QVERIFY(lines.at(16).startsWith(QStringLiteral(":0E00 ")));
        QCOMPARE(lines.at(31).left(5), QStringLiteral(":0EF0"));
        const QByteArray e0 = macros.left(16).toHex().toUpper();
        QCOMPARE(lines.at(16).mid(6).remove(QLatin1Char(' ')), QString::fromLatin1(e0));
        QVERIFY(QTest::qWaitFor([&] { return p.idle(); }, 60000));
        QVERIFY(p.state.pollGate.pollsMayRun());
    }
};

MORVANE_QTEST_MAIN(MemoryToolsEndToEnd)
#include "MemoryToolsEndToEndTest.moc"
