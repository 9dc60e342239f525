// The Diagnostics menu and the combined-data setup over a link whose server and clock are fakes: the gesture
// that shows and hides the menu, the status log's save (a failed save keeps the log), the table views, the
// setup window's auto-restore switch, F1 in a Diagnostics window, and a combined restore refused on a
// system not known before anything is sent.
#include "TestMain.h"
#include "LinkBench.h"

#include "backup/BackupMenus.h"
#include "backup/DiagnosticViews.h"
#include "backup/DiagnosticsMenu.h"
#include "platform/FileDialogs.h"
#include "platform/ScriptedFileChooser.h"
#include "backup/frmComboDataSetup.h"
#include "backup/frmNCEMemory.h"
#include "backup/frmNCEWatch.h"
#include "backup/frmNCECommand.h"
#include "backup/frmPwrCabDump.h"
#include "core/MorvaneState.h"
#include "core/frmMorvane.h"
#include "platform/HelpWindow.h"
#include "link/LinkController.h"
#include "link/LinkState.h"
#include "link/MemoryTransfers.h"
#include "platform/ScriptedMessages.h"
#include "PressWhileMessageOpen.h"
#include "platform/Settings.h"
#include "transfer/BackupText.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLineEdit>
#include <QPushButton>
#include <QFile>
#include <QListWidget>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>

namespace {

struct RecordingTransfers : MemoryTransfers {
    QStringList calls;
    void startMemoryRead(const ReadRequest &) override
    {
        calls << QStringLiteral("Range") << QStringLiteral("MemoryRead");
    }
    QString startMemoryWrite(const WriteRequest &) override
    {
        calls << QStringLiteral("Range") << QStringLiteral("Text") << QStringLiteral("MemoryWrite");
        return {};
    }
    QString startCabMemWrite(const WriteRequest &) override
    {
        calls << QStringLiteral("Range") << QStringLiteral("Text") << QStringLiteral("CabMemWrite");
        return {};
    }
    void startScanStep() override {}
    void onReply(const QString &, quint32) override {}
    bool busy() const override { return false; }
};

struct DiagnosticsBench : LinkBench<RecordingTransfers> {
    BackupMenus menus{window, ms, link, settings};
    DiagnosticsMenu diag{window, ms, link, settings};

    DiagnosticsBench() { connectStation(); }
    // A full link cycle grants the station; what follows a grant runs queued.
    void grant()
    {
        sched.advance(2000);
        QCoreApplication::processEvents();
    }
    QString write(const QString &name, const QString &text)
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(text.toLatin1());
        return path;
    }
};

void pressOnStatusBar(frmMorvane &w, Qt::KeyboardModifiers mods)
{
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::RightButton, Qt::RightButton, mods);
    QCoreApplication::sendEvent(w.statusBar(), &press);
}

} // namespace

class DiagnosticsTest : public QObject
{
    Q_OBJECT

private slots:
    void shiftAltRightButtonOnTheStatusBarShowsAndHidesTheMenu()
    {
        DiagnosticsBench b;
        b.window.setItemVisible(QStringLiteral("mnuDiag"), false); // as the start-up leaves it
        b.window.show();
        for (auto mods : {Qt::KeyboardModifiers(Qt::ShiftModifier), Qt::KeyboardModifiers(Qt::AltModifier),
                          Qt::ShiftModifier | Qt::AltModifier | Qt::ControlModifier}) {
            pressOnStatusBar(b.window, mods);
            QVERIFY(!b.window.itemVisible(QStringLiteral("mnuDiag")));
        }
        pressOnStatusBar(b.window, Qt::ShiftModifier | Qt::AltModifier);
        QVERIFY(b.window.itemVisible(QStringLiteral("mnuDiag")));
        QVERIFY(b.ms.bDiagnostics);
        QVERIFY(b.window.lstServerLog()->isVisible());
        b.window.runHandler(QStringLiteral("mnuDiagShowAcsyCV"));
        b.window.runHandler(QStringLiteral("mnuDiagShowAllIndex"));
        QVERIFY(b.ms.cveditor().bShowAcsyCVs && b.ms.cveditor().bAllIndexCVs);
        pressOnStatusBar(b.window, Qt::ShiftModifier | Qt::AltModifier);
        QVERIFY(!b.window.itemVisible(QStringLiteral("mnuDiag")));
        QVERIFY(!b.ms.cveditor().bShowAcsyCVs);
        QVERIFY(!b.window.itemChecked(QStringLiteral("mnuDiagShowAcsyCV")));
        QVERIFY(b.ms.cveditor().bAllIndexCVs);
    }

    void readingTwiceIsOnUntilTheUserTurnsItOff()
    {
        DiagnosticsBench b;
        QVERIFY(b.window.itemEnabled(QStringLiteral("mnuDiagVerifyReads")));
        QVERIFY(b.window.itemChecked(QStringLiteral("mnuDiagVerifyReads")));
        b.window.runHandler(QStringLiteral("mnuDiagVerifyReads"));
        QVERIFY(!b.window.itemChecked(QStringLiteral("mnuDiagVerifyReads")));
        QCOMPARE(b.settings.GetSetting(QStringLiteral("Main"), QStringLiteral("VerifyReads")), QStringLiteral("0"));
        // The choice outlives the program: a new menu over the same settings starts from it.
        {
            frmMorvane again{b.ms, b.settings};
            DiagnosticsMenu menu{again, b.ms, b.link, b.settings};
            QVERIFY(!again.itemChecked(QStringLiteral("mnuDiagVerifyReads")));
        }
        b.window.runHandler(QStringLiteral("mnuDiagVerifyReads"));
        QCOMPARE(b.settings.GetSetting(QStringLiteral("Main"), QStringLiteral("VerifyReads")), QStringLiteral("1"));
        QVERIFY(b.window.itemChecked(QStringLiteral("mnuDiagVerifyReads")));
    }

    void aFailedSaveKeepsTheStatusLogAndASavedOneEmptiesIt()
    {
        DiagnosticsBench b;
        b.window.runHandler(QStringLiteral("mnuDiagStopLog"));
        QVERIFY(!b.ms.log.bStatusLog());
        b.ms.log.write(QStringLiteral("first line"));
        const QString text = b.ms.log.sLogText();
        QVERIFY(!text.isEmpty());

        b.files.answer(b.dir.filePath(QStringLiteral("no/folder/here.log")));
        b.window.runHandler(QStringLiteral("mnuDiagSaveLog"));
        b.grant();
        QCOMPARE(b.messages.titles(), QStringList{"Save Error"});
        QVERIFY(b.ms.log.sLogText().startsWith(text)); // nothing of the log was lost
        QVERIFY(b.ms.pollGate.pollsMayRun());
        QVERIFY(b.files.asked().last().fileName.startsWith(QStringLiteral("Command-Status-Cumul")));

        const QString path = b.dir.filePath(QStringLiteral("status.log"));
        b.files.answer(path);
        b.window.runHandler(QStringLiteral("mnuDiagSaveLog"));
        b.grant();
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QString saved = QString::fromLatin1(f.readAll());
        QVERIFY(saved.startsWith(text));
        QVERIFY(saved.endsWith(QStringLiteral("\r\n\r\n")));
        QVERIFY(!b.ms.log.sLogText().contains(QStringLiteral("first line")));
        // Start with text in the log asks whether to save it; Cancel keeps the log stopped and its text.
        b.ms.log.write(QStringLiteral("second line"));
        b.messages.answer(Msg::Cancel);
        b.window.runHandler(QStringLiteral("mnuDiagStartLog"));
        b.grant();
        QCOMPARE(b.messages.asked().last().message, QStringLiteral("Status Log Not Empty  -  Save Log ?   "));
        QVERIFY(!b.ms.log.bStatusLog());
        QVERIFY(b.ms.log.sLogText().contains(QStringLiteral("second line")));
    }

    void tableViewsAsFixedWidthText()
    {
        MorvaneState ms;
        for (auto &row : ms.turnoutsOwned().TurnoutTable)
            row.fill(0);
        ms.turnoutsOwned().TurnoutTable[5][1] = 1;
        ms.turnoutsOwned().TurnoutTable[5][3] = 5 * 16 + 0; // AIU 5 input 0
        ms.turnoutsOwned().OutputNames[5] = QStringLiteral("A name longer than twenty-four characters");
        ms.turnoutsOwned().TurnoutTable[12][1] = 2;
        ms.turnoutsOwned().TurnoutTable[12][0] = 0x1000 | 0x2000 | 0x80;
        ms.turnoutsOwned().TurnoutTable[12][4] = 3 * 16 + 2;
        ms.turnoutsOwned().LinkNames[12] = QStringLiteral("Far");
        const QStringList lines = backup::turnoutView(ms).split(QStringLiteral("\r\n"));
        QCOMPARE(lines.at(0), QStringLiteral("Turnout AIU-I Turnout Name             Linked Dir AIU-I Linked Name"));
        QCOMPARE(lines.at(1), QString(80, QLatin1Char('-')));
        QCOMPARE(lines.at(2), QStringLiteral("  0005  05-01 A name longer than twent"));
        QCOMPARE(lines.at(3), QStringLiteral("  0012  00-00 ") + QString(24, QLatin1Char(' ')) +
                                  QStringLiteral("  3012   T  03-03 Far") + QString(21, QLatin1Char(' ')));
        ms.blocksOwned().BlockNames[7] = QStringLiteral("Station");
        QCOMPARE(backup::blockView(ms).split(QStringLiteral("\r\n")).at(2), QStringLiteral(" 0007   00-00   Station"));
        QVERIFY(backup::adjacencyView(ms).isEmpty());
        // Two blocks on a mimic: their neighbours first, then the cells of each.
        for (int b : {9, 11}) {
            ms.blocksOwned().BlockTable[size_t(b)] = 0x1000;
            ms.blocksOwned().BlockEastAdj[size_t(b)] = QStringLiteral("x0000b%1").arg(b + 1, 4, 10, QLatin1Char('0'));
            ms.blocksOwned().BlockWestAdj[size_t(b)] = QString();
            ms.blocksOwned().BlockElements[size_t(b)] = QStringLiteral("e02t0000e11t0046").left(b == 9 ? 8 : 16);
        }
        QCOMPARE(
            backup::adjacencyView(ms).split(QStringLiteral("\r\n")),
            QStringList({" 0009 - East - x0000b0010", " 0009 - West - ", " 0011 - East - x0000b0012", " 0011 - West - ",
                         " 0009 - Elmnts - e02t0000", " 0011 - Elmnts - e02t0000e11t0046", ""}));
    }

    void theSetupWindowSwitchesTheAutomaticRestore()
    {
        DiagnosticsBench b;
        b.ms.linkOwned().iSystemType = nce::SystemKind::PowerCab;
        b.settings.SaveSetting(QStringLiteral("Main"), QStringLiteral("ComboSystemID"), QStringLiteral("2"));
        frmComboDataSetup w(b.window, b.ms, b.settings, b.link, b.menus);
        QCOMPARE(w.windowTitle(), QStringLiteral("Combo Data Restore Setup - Power Cab"));
        QVERIFY(!w.chkAutoLoadCombo()->isChecked());
        // A file of another system kind was selected last: the tick is refused and taken back.
        w.chkAutoLoadCombo()->click();
        QVERIFY(!w.chkAutoLoadCombo()->isChecked());
        QCOMPARE(b.messages.asked().last().message,
                 QStringLiteral("Not a Combo Backup File    \r\nfor Connected NCE System   "));
        b.settings.SaveSetting(QStringLiteral("Main"), QStringLiteral("ComboSystemID"), QStringLiteral("1"));
        w.chkAutoLoadCombo()->click();
        QVERIFY(w.chkAutoLoadCombo()->isChecked());
        w.cmdComboSave_Click();
        QCOMPARE(b.settings.GetSetting(QStringLiteral("Main"), QStringLiteral("ComboLoadAuto")), QStringLiteral("1"));
        QVERIFY(b.window.itemChecked(QStringLiteral("mnuFileComboData")));
        QVERIFY(b.ms.startup().bComboAutoLoad);
        QCOMPARE(frmComboDataSetup::shortText(QString(44, QLatin1Char('a'))), QString(44, QLatin1Char('a')));
        QCOMPARE(frmComboDataSetup::shortText(QString(45, QLatin1Char('a'))).size(), 6 + 4 + 41);
    }

    // A click into the raw command box selects the last command: the bytes typed replace it, never join it.
    void aClickIntoTheRawCommandBoxSelectsTheLastCommand()
    {
        DiagnosticsBench b;
        frmNCECommand raw(b.messages, &b.window);
        raw.show();
        raw.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&raw));
        raw.txtBinCmnd()->setPlainText(QStringLiteral("05108F8000"));
        raw.findChild<QPushButton *>(QStringLiteral("cmdSend"))->setFocus();
        QWidget *area = raw.txtBinCmnd()->viewport();
        QTest::mouseClick(area, Qt::LeftButton, {}, QPoint(area->width() / 2, area->height() / 2));
        QTRY_COMPARE_WITH_TIMEOUT(raw.txtBinCmnd()->textCursor().selectedText(), QStringLiteral("05108F8000"), 60000);
        QTest::keyClicks(raw.txtBinCmnd(), QStringLiteral("0310"));
        QCOMPARE(raw.txtBinCmnd()->toPlainText(), QStringLiteral("0310"));
    }

    // Entering the raw command box again shows the last command entered, as its bytes go out: an odd last digit
    // stands as a byte of its own, and a box emptied and left gets the last command back.
    void theRawCommandBoxShowsTheLastCommandEnteredAgain()
    {
        DiagnosticsBench b;
        frmNCECommand raw(b.messages, &b.window);
        raw.show();
        raw.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&raw));
        QPlainTextEdit *box = raw.txtBinCmnd();
        QWidget *area = box->viewport();
        const QPoint middle(area->width() / 2, area->height() / 2);
        QTest::mouseClick(area, Qt::LeftButton, {}, middle);
        QTRY_VERIFY(box->hasFocus());
        QTest::keyClicks(box, QStringLiteral("a203f"));
        QCOMPARE(box->toPlainText(), QStringLiteral("A203F"));
        QTest::keyClick(box, Qt::Key_Tab);
        QTRY_VERIFY(!box->hasFocus());
        QTest::mouseClick(area, Qt::LeftButton, {}, middle);
        QTRY_COMPARE(box->textCursor().selectedText(), QStringLiteral("A2030F"));

        QTest::keyClick(box, Qt::Key_Delete);
        QCOMPARE(box->toPlainText(), QString());
        QTest::keyClick(box, Qt::Key_Tab);
        QTRY_VERIFY(!box->hasFocus());
        QTest::mouseClick(area, Qt::LeftButton, {}, middle);
        QTRY_COMPARE(box->textCursor().selectedText(), QStringLiteral("A2030F"));
    }

    void f1InADiagnosticsWindowOpensItsOwnPage()
    {
        DiagnosticsBench b;
        auto *raw = new frmNCECommand(b.messages, &b.window);
        QTest::keyClick(raw, Qt::Key_F1);
        QVERIFY(b.window.helpWindow());
        QVERIFY(b.window.helpWindow()->currentPage().endsWith(QStringLiteral("/topic-24.html")));
        delete raw;
    }

    // The address boxes of the memory windows: a fifth character typed or pasted gives one message and is taken
    // off; an address the window was given is never refused.
    void addressBoxesRefuseOnlyWhatIsTyped_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("pasted");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("message");
        const QString start = QStringLiteral("Memory Address cannot exceed 2 Bytes (4 Characters)");
        QTest::newRow("backup start typed") << "txtNCEMemStart"
                                            << "80001" << false << "8000" << start;
        QTest::newRow("backup end pasted") << "txtNCEMemEnd"
                                           << "abcde" << true << "ABCD" << start + QStringLiteral("  ");
        QTest::newRow("watch start typed") << "txtNCEViewStart"
                                           << "4fff0" << false << "4FFF" << start;
        QTest::newRow("four digits pass") << "txtNCEMemStart"
                                          << "9abc" << false << "9ABC" << QString();
    }
    void addressBoxesRefuseOnlyWhatIsTyped()
    {
        QFETCH(QString, box);
        QFETCH(QString, typed);
        QFETCH(bool, pasted);
        QFETCH(QString, shown);
        QFETCH(QString, message);
        DiagnosticsBench b;
        auto messages = [&b]() -> MessageService & { return b.messages; };
        frmNCEMemory memory(messages, &b.window);
        frmNCEWatch watch(messages, &b.window);
        memory.show();
        watch.show();
        auto *edit = box == QLatin1String("txtNCEViewStart") ? watch.findChild<QLineEdit *>(box)
                                                             : memory.findChild<QLineEdit *>(box);
        QVERIFY(edit);
        // Given, not typed: never refused.
        edit->setText(QStringLiteral("12345"));
        QTest::keyClick(edit, Qt::Key_Shift);
        edit->clearFocus();
        QCoreApplication::processEvents();
        QVERIFY(b.messages.asked().isEmpty());
        QCOMPARE(edit->text(), QStringLiteral("12345"));

        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        if (pasted) {
            QApplication::clipboard()->setText(typed);
            QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
        } else {
            QTest::keyClicks(edit, typed);
        }
        QCOMPARE(edit->text(), shown);
        edit->clearFocus();
        QCoreApplication::processEvents();
        if (message.isEmpty()) {
            QVERIFY(b.messages.asked().isEmpty());
            return;
        }
        QVERIFY(QTest::qWaitFor([&] { return !b.messages.asked().isEmpty(); }, 60000));
        QCOMPARE(b.messages.asked().size(), 1);
        QCOMPARE(b.messages.asked()[0].message, message);
        QCOMPARE(b.messages.asked()[0].title, QStringLiteral("Entry Value Error"));
        QCOMPARE(edit->text(), shown);
    }

    // Quit pressed through the accessibility interface while the dump's message is open: the window is freed
    // only once the message has returned.
    void theMemoryDumpQuitWhileItsMessageIsOpen()
    {
        DiagnosticsBench b;
        b.ms.linkOwned().bConnected = false;
        PressWhileMessageOpen press;
        b.window.setMessageService(&press);
        QPointer<frmPwrCabDump> dump = new frmPwrCabDump(b.window, b.ms, b.settings, b.link);
        dump->show();
        press.button = dump->findChild<QPushButton *>(QStringLiteral("cmdPageReadQuit"));
        press.watched = dump.data();
        dump->findChild<QPushButton *>(QStringLiteral("cmdPageReadOK"))->click();
        QVERIFY(press.pressed);
        QVERIFY(!press.freedWhileOpen);
        QCOMPARE(press.shown, QStringList{QStringLiteral("NCE Command Station Not Connected  ")});
        QVERIFY(QTest::qWaitFor([&] { return dump.isNull(); }, 60000));
        QVERIFY(b.server.sent.isEmpty());
        b.window.setMessageService(&b.messages);
    }

    // Proceed reads nothing without a station whose memory the dump reads, and says which of the two it lacks.
    void theMemoryDumpChecksTheConnectionFirst()
    {
        const struct {
            const char *what;
            bool connected;
            QString message;
            QString title;
        } cases[] = {
            {"no station", false, QStringLiteral("NCE Command Station Not Connected  "),
             QStringLiteral("Connection Error")},
            {"a PowerPro", true,
             QStringLiteral("The Memory Dump reads a PowerCab or SB5   \r\nthrough an NCE USB Interface of Version 7  "
                            " \r\nNot Available for the Connected NCE System  "),
             QStringLiteral("Power Cab / SB5 Full Memory Dump")},
        };
        for (const auto &c : cases) {
            DiagnosticsBench b;
            b.ms.linkOwned().bConnected = c.connected;
            auto *dump = new frmPwrCabDump(b.window, b.ms, b.settings, b.link);
            dump->cmdPageReadOK_Click();
            QCOMPARE(b.messages.asked().size(), 1);
            QCOMPARE(b.messages.asked().last().message, c.message);
            QCOMPARE(b.messages.asked().last().title, c.title);
            QVERIFY2(!dump->reading(), c.what);
            b.grant();
            QVERIFY2(b.server.sent.isEmpty(), c.what);
            QVERIFY2(b.files.asked().isEmpty(), c.what);
            delete dump;
        }
    }

    // A chosen file whose addresses cannot be read names its error; one that reads but is not this station's
    // backup is refused as such. Either way the selection stays as it was.
    void aComboFileIsRefusedWithTheReasonItFails()
    {
        QString pc;
        for (std::uint32_t a : backup::comboAddresses(nce::SystemKind::PowerCab))
            pc += backup::line(BackupLineForm::Line16, a, QString(32, QLatin1Char('0')));
        pc += QStringLiteral("\r\n");
        QString sb5;
        for (std::uint32_t a : backup::comboAddresses(nce::SystemKind::SB5))
            sb5 += backup::line(BackupLineForm::Line16, a, QString(32, QLatin1Char('0')));
        sb5 += QStringLiteral("\r\n");
        QString badFirst = pc;
        badFirst.replace(1, 4, QStringLiteral("00G0"));
        QString badLast = pc;
        badLast.replace(pc.size() - 48, 3, QStringLiteral("0E "));
        const QString notAnAddress = QStringLiteral("Address / Data Error in Backup File - Error ");
        const struct {
            const char *what;
            QString text;
            QString message;
        } cases[] = {
            {"first address not hexadecimal", badFirst, notAnAddress + QStringLiteral("13")},
            {"last address not hexadecimal", badLast, notAnAddress + QStringLiteral("13")},
            {"too short for a last line", pc.left(40), notAnAddress + QStringLiteral("5")},
            {"longer than 32767 characters", pc.repeated(11), notAnAddress + QStringLiteral("6")},
            {"another system's backup", sb5, QStringLiteral("Not a Combo Backup File    \r\nfor Connected NCE System   ")},
        };
        for (const auto &c : cases) {
            DiagnosticsBench b;
            b.ms.linkOwned().bUSBMemAccess = true;
            b.ms.linkOwned().iSystemType = nce::SystemKind::PowerCab;
            b.settings.SaveSetting(QStringLiteral("Main"), QStringLiteral("LastComboFile"), QStringLiteral("/kept.cbk"));
            frmComboDataSetup w(b.window, b.ms, b.settings, b.link, b.menus);
            FileDialogs::install(w, &b.files);
            w.show();
            b.files.answer(b.write(QStringLiteral("chosen.cbk"), c.text));
            QTest::mouseClick(w.findChild<QPushButton *>(QStringLiteral("cmdComboSelect")), Qt::LeftButton);
            b.grant();
            QVERIFY2(QTest::qWaitFor([&] { return !b.messages.asked().isEmpty(); }, 60000), c.what);
            QCOMPARE(b.messages.asked().last().message, c.message);
            QCOMPARE(b.messages.asked().last().title, QStringLiteral("Incorrect File Format"));
            QCOMPARE(b.settings.GetSetting(QStringLiteral("Main"), QStringLiteral("LastComboFile")),
                     QStringLiteral("/kept.cbk"));
        }
    }

    void aCombinedRestoreOnASystemNotKnownSendsNothing()
    {
        DiagnosticsBench b;
        b.ms.linkOwned().bUSBMemAccess = true;
        b.ms.linkOwned().iSystemType = nce::SystemKind::None; // the cab scan has not said which system this is
        QString text;
        for (std::uint32_t a : backup::comboAddresses(nce::SystemKind::PowerCab))
            text += backup::line(BackupLineForm::Line16, a, QString(32, QLatin1Char('0')));
        b.files.answer(b.write(QStringLiteral("pc.cbk"), text + QStringLiteral("\r\n")));
        b.window.runHandler(QStringLiteral("mnuNCEComboRest"));
        QVERIFY(!b.window.itemEnabled(QStringLiteral("mnuNCE")));
        b.grant();
        QCOMPARE(b.messages.asked().last().message,
                 QStringLiteral("Not a Combo Backup File   \r\nfor this NCE System "));
        QVERIFY(b.transfers.calls.isEmpty());
        QVERIFY(!b.ms.link().bManComboRest);
        QVERIFY(b.window.itemEnabled(QStringLiteral("mnuNCE")));
        QVERIFY(b.ms.pollGate.pollsMayRun());
        // Nor does the link's restore run for it.
        b.ms.linkOwned().bManComboRest = true;
        b.menus.RestoreComboData(b.dir.filePath(QStringLiteral("pc.cbk")));
        QCOMPARE(b.ms.transfers().iNCEMemArea, nce::MemArea::Memory);
        QVERIFY(b.transfers.calls.isEmpty());
        QVERIFY(!b.ms.link().bManComboRest);
    }
};

MORVANE_QTEST_MAIN(DiagnosticsTest)
#include "DiagnosticsTest.moc"
