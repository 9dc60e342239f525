// The route macro window driven as a user drives it, without a station: the first display with columns as wide
// as their texts, the entry editor typed with N and R, the run refused when the command queue cannot take it, a
// run that sets the turnouts it sends on the mimic panel, a failed start of a retrieve, route lists saved and
// loaded back through the file dialogs, and damaged files refused whole.
#include "TestMain.h"
#include "KeyboardUser.h"
#include "platform/FileDialogs.h"
#include "platform/ScriptedFileChooser.h"
#include "core/MorvaneState.h"
#include "link/LinkSession.h"
#include "mimic/MimicPanel.h"
#include "ncedata/MacroFiles.h"
#include "ncedata/frmNCEMacroRange.h"
#include "ncedata/frmNCEMacroSetup.h"
#include "platform/ScriptedMessages.h"
#include "platform/Settings.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QFontMetrics>
#include <QStyle>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

namespace {

struct MacroWindowRig {
    QTemporaryDir dir;
    MorvaneState state;
    Settings settings{dir.filePath(QStringLiteral("Morvane.conf"))};
    ScriptedMessages messages;
    LinkSession session{state, settings, &messages};
    MacroState macros;
    ScriptedFileChooser files;
    std::unique_ptr<frmNCEMacroSetup> form;

    explicit MacroWindowRig(bool firstDisplay = true)
    {
        state.sItemListDir = dir.path();
        form = std::make_unique<frmNCEMacroSetup>(macros, state, session.link(), settings, messages,
                                                  frmNCEMacroSetup::Services{});
        FileDialogs::install(*form, &files);
        form->show();
        if (firstDisplay)
            form->LoadTimer_Timer();
    }
    ~MacroWindowRig() { frmNCEMacroRange::script = nullptr; }

    QString cell(int macroNo, int entry) const { return form->fxgMacros()->item(macroNo, entry + 1)->text(); }
};

} // namespace

class MacroWindowTest : public QObject
{
    Q_OBJECT

private slots:
    void firstOpeningShowsSetZero()
    {
        MacroWindowRig r;
        QVERIFY(r.form->optMacSet(0)->isChecked());
        QCOMPARE(r.macros.SelectedMacroSet, 0);
        QCOMPARE(r.form->lblMacrAddr()->text(), QStringLiteral("000"));
        QCOMPARE(r.form->lblMacrAcsy()->text(), QStringLiteral("1"));
        for (int k = 0; k < 4; ++k)
            QVERIFY(!r.form->lblLoaded(k)->isVisible());
        QVERIFY(!r.form->button(QStringLiteral("cmdRetrieveSet"))->isEnabled());
        QVERIFY(r.state.bMacroFormOpen);

        // Choosing set 2 selects macro 128 and shows its block at the top.
        r.form->optMacSet_Click(2);
        QCOMPARE(r.macros.SelectedMacro, 128);
        QCOMPARE(r.form->lblMacrAddr()->text(), QStringLiteral("128"));
        QCOMPARE(r.form->fxgMacros()->rowAt(0), 128);
    }

    // A screen reader reads beside each cell the macro of its row and what its column holds, and a selected macro's
    // number as selected.
    void gridReadsItsMacrosAndEntries()
    {
        MacroWindowRig r;
        r.macros.setEntry(3, 1, *macro::EncodeAccessory(12, true));
        r.form->DisplayMacroData();
        QTableWidget *g = r.form->fxgMacros();
        QCOMPARE(keys::cellName(g, 3, 2), QStringLiteral("0012 N"));
        QCOMPARE(keys::cellHeaders(g, 3, 2), (QStringList{QStringLiteral("Entry 1"), QStringLiteral("Macro 003")}));
        QCOMPARE(keys::cellHeaders(g, 3, 0).value(0), QStringLiteral("Macro"));
        QCOMPARE(keys::cellName(g, 3, 0), QStringLiteral("003"));
        r.form->pressCell(3, 1, Qt::LeftButton, Qt::NoModifier);
        QCOMPARE(keys::cellName(g, 3, 0), QStringLiteral("003, selected"));
        QCOMPARE(keys::cellName(g, 0, 0), QStringLiteral("000"));
    }

    // Every entry, the macro number and the longest description fit their columns in the grid's own font.
    void columnsAreAsWideAsTheirTexts()
    {
        MacroWindowRig r;
        const QString desc = QStringLiteral("Down Main to Up Yard 12W");
        r.macros.setEntry(255, 10, *macro::EncodeAccessory(2044, false));
        r.macros.MacroDescription[255] = desc;
        r.form->DisplayMacroData();
        r.form->pressCell(255, 10, Qt::LeftButton, Qt::NoModifier); // the selected entry is drawn bold
        QTableWidget *g = r.form->fxgMacros();
        QFont bold = g->font();
        bold.setBold(true);
        const int margin = 2 * (g->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, g) + 1);
        QCOMPARE(r.cell(255, 10), QStringLiteral("2044 R"));
        QVERIFY(g->columnWidth(11) >= QFontMetrics(bold).horizontalAdvance(r.cell(255, 10)) + margin);
        QVERIFY(g->columnWidth(1) >= QFontMetrics(g->font()).horizontalAdvance(desc) + margin);
        QVERIFY(g->columnWidth(0) >= QFontMetrics(bold).horizontalAdvance(QStringLiteral("255")) + margin);
    }

    void typingARouteWithNAndR()
    {
        MacroWindowRig r;
        r.form->pressCell(20, 2, Qt::RightButton, Qt::NoModifier);
        QVERIFY(r.form->editorOpen());
        QLineEdit *addr = r.form->txtSetAddr();
        addr->selectAll();
        QTest::keyClicks(addr, QStringLiteral("12"));
        QTest::keyClick(addr, Qt::Key_N);
        QCOMPARE(r.cell(20, 1), QStringLiteral("0012 N"));
        QVERIFY(r.form->editorOpen());
        QCOMPARE(r.macros.SelectedEntry, 2);
        addr->selectAll();
        QTest::keyClicks(addr, QStringLiteral("2044"));
        QTest::keyClick(addr, Qt::Key_R);
        QCOMPARE(r.cell(20, 2), QStringLiteral("2044 R"));
        QCOMPARE(r.macros.entry(20, 2), (MacroEntryBytes{0xBF, 0x8E}));
        addr->selectAll();
        QTest::keyClick(addr, Qt::Key_0);
        QTest::keyClick(addr, Qt::Key_Return);
        QVERIFY(!r.form->editorOpen());
        QCOMPARE(r.macros.SelectedEntry, 2);
        QCOMPARE(r.macros.MacroSetEdited, 1);
        QCOMPARE(r.form->lblLoaded(0)->text(), QStringLiteral("Edited"));
        QVERIFY(r.macros.edited(20));

        // 2045 is refused and changes nothing; its message follows once Accept has returned.
        r.form->pressCell(21, 2, Qt::RightButton, Qt::NoModifier);
        addr->setText(QStringLiteral("2045"));
        r.form->cmdAcceptEdit_Click();
        QVERIFY(QTest::qWaitFor([&] { return !r.messages.asked().isEmpty(); }, 60000));
        QCOMPARE(r.messages.titles().last(), QStringLiteral("Entry Value Error"));
        QCOMPARE(r.messages.asked().last().message, QStringLiteral("Accessory Address must be less than 2044"));
        QCOMPARE(r.cell(21, 1), QString());
        QVERIFY(!r.form->editorOpen());

        // A link and a pasted value that is not a number.
        r.form->pressCell(21, 2, Qt::RightButton, Qt::NoModifier);
        r.form->optEntry(1)->click();
        addr->setText(QStringLiteral("040"));
        r.form->cmdAcceptEdit_Click();
        QCOMPARE(r.cell(21, 1), QStringLiteral("> 040"));
        r.form->pressCell(22, 2, Qt::RightButton, Qt::NoModifier);
        QApplication::clipboard()->setText(QStringLiteral("1x"));
        addr->selectAll();
        QTest::keyClick(addr, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(addr->text(), QStringLiteral("0000"));
        QVERIFY(QTest::qWaitFor([&] { return r.messages.asked().size() == 2; }, 60000));
        QCOMPARE(r.messages.asked().last().message, QStringLiteral("Accessory Address must be less than 2044"));
    }

    // A cell chosen before the window's first display has come due (a busy machine) keeps its entry: the first
    // display, when its time comes, neither refills the open editor nor moves the entry Accept writes.
    void aCellChosenBeforeTheFirstDisplayKeepsItsEntry()
    {
        MacroWindowRig r(false);
        r.form->pressCell(20, 2, Qt::RightButton, Qt::NoModifier);
        QVERIFY(r.form->editorOpen());
        r.form->optAcsyDir(1)->click();
        r.form->txtSetAddr()->setText(QStringLiteral("0012"));
        r.form->LoadTimer_Timer();
        QVERIFY(r.form->editorOpen());
        QVERIFY(r.form->optAcsyDir(1)->isChecked());
        QCOMPARE(r.form->txtSetAddr()->text(), QStringLiteral("0012"));
        r.form->cmdAcceptEdit_Click();
        QCOMPARE(r.cell(20, 1), QStringLiteral("0012 R"));
        QCOMPARE(r.cell(0, 1), QString());
        QVERIFY(!r.macros.edited(0));
    }

    // A run the command queue cannot take whole is refused: no command waiting to be sent is overwritten.
    void runNeverOverwritesUnsentCommands()
    {
        MacroWindowRig r;
        r.state.linkOwned().bSystemFound = r.state.linkOwned().bConnected = true;
        for (int k = 1; k <= 3; ++k)
            r.macros.setEntry(5, k, *macro::EncodeAccessory(k, true));
        r.form->DisplayMacroData();
        r.form->pressCell(5, 2, Qt::LeftButton, Qt::NoModifier);
        for (int i = 0; i < CommandQueue::Size - 2; ++i)
            r.state.queue.GenCmdPkt(QByteArray::fromHex("0501AD00630300"), 99, 0, 0);
        r.form->cmdRunSelMac_Click();
        QCOMPARE(r.messages.titles().last(), QStringLiteral("Run Macro - Error"));
        QCOMPARE(r.state.queue.waiting(), CommandQueue::Size - 2);
        while (!r.state.queue.bQueueEmpty())
            r.state.queue.consumeNext();
        r.form->cmdRunSelMac_Click();
        QCOMPARE(r.state.queue.waiting(), 3);
        const CommandQueueEntry &first = r.state.queue.next();
        QCOMPARE(first.command, QByteArray::fromHex("0501AD00010300"));
        QCOMPARE(first.row, QStringLiteral("6"));
        QCOMPARE(first.column, QStringLiteral("2"));
    }

    // Demonstration macro 3 (0001 R, 0004 R) run entry by entry, behind the USB interface and on the serial
    // PowerPro: the bytes go out, the turnout table takes the positions and the diagram that draws both
    // turnouts shows them, so the next click starts from there.
    void aRunShowsTheTurnoutsItSets_data()
    {
        QTest::addColumn<bool>("usb");
        QTest::newRow("USB") << true;
        QTest::newRow("serial") << false;
    }
    void aRunShowsTheTurnoutsItSets()
    {
        QFETCH(bool, usb);
        MacroWindowRig r;
        MimicState mimic;
        MimicPanel panel(mimic, r.state);
        r.form->setTurnouts(&panel);
        for (int a : {1, 4}) { // items own both addresses, both at Normal
            r.state.turnoutsOwned().TurnoutTable[size_t(a)][1] = std::int16_t(a);
            r.state.turnoutsOwned().TurnoutTable[size_t(a)][0] = 0x0300;
        }
        QVERIFY(panel
                    .LoadMimicSet(
                        QStringLiteral(MORVANE_SOURCE_DIR "/data/Example_Item_Lists/VudoVizid-MimicList-Demo-44.lmd"))
                    .ok());
        auto shownReverse = [&](int a) {
            const int loc = r.state.turnouts().TurnoutTable[size_t(a)][2];
            const clsMimic *m = mimic.diagram(loc >> 8);
            return m && (m->CellElement((loc & 0xFF) >> 4, loc & 15) & 0x08);
        };
        QVERIFY(!shownReverse(1) && !shownReverse(4));
        QVERIFY(r.form->loadPath(
            QStringLiteral(MORVANE_SOURCE_DIR "/data/Example_Item_Lists/RouteList-000-063-Demo-44.rbk")));
        ConnectionState &link = r.state.linkOwned();
        link.bSystemFound = link.bConnected = true;
        link.bNCEUSB = link.bUSBMemAccess = usb;
        r.form->pressCell(3, 2, Qt::LeftButton, Qt::NoModifier);
        r.form->cmdRunSelMac_Click();

        QStringList sent;
        while (!r.state.queue.bQueueEmpty()) {
            sent << QString::fromLatin1(r.state.queue.next().command.toHex(' ').toUpper());
            r.state.queue.consumeNext();
        }
        QCOMPARE(sent, (QStringList{QStringLiteral("05 01 AD 00 01 04 00"), QStringLiteral("05 01 AD 00 04 04 00")}));
        const int diagram = r.state.turnouts().TurnoutTable[1][2] >> 8;
        QCOMPARE(mimic.diagram(diagram)->Title, QStringLiteral("Vizid Yard Throat"));
        for (int a : {1, 4}) {
            QVERIFY2(!(r.state.turnouts().TurnoutTable[size_t(a)][0] & 0x0100), "commanded Reverse");
            QVERIFY2(shownReverse(a), "drawn Reverse");
        }
    }

    // The grid from the keyboard, after a click on demonstration macro 3: the arrows select the macro the cell
    // moves to, so Ctrl+R runs that macro (the bytes a click on it would send), and Return, Enter, F2, Space and
    // the Menu key open the entry editor on that macro as a right-click does.
    void gridKeysChooseTheMacroRunAndEdited_data()
    {
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<int>("macroNo"); // the macro the keys land on
        QTest::addColumn<int>("edit");    // the key that then opens the editor; 0: Ctrl+R runs the macro
        QTest::newRow("Down, Ctrl+R") << QList<int>{Qt::Key_Down} << 4 << 0;
        QTest::newRow("Up, Ctrl+R") << QList<int>{Qt::Key_Up} << 2 << 0;
        QTest::newRow("Down Down Up, Ctrl+R") << QList<int>{Qt::Key_Down, Qt::Key_Down, Qt::Key_Up} << 4 << 0;
        QTest::newRow("Right, Ctrl+R") << QList<int>{Qt::Key_Right} << 3 << 0;
        QTest::newRow("Down, Return") << QList<int>{Qt::Key_Down} << 4 << int(Qt::Key_Return);
        QTest::newRow("Down, Enter") << QList<int>{Qt::Key_Down} << 4 << int(Qt::Key_Enter);
        QTest::newRow("Up, F2") << QList<int>{Qt::Key_Up} << 2 << int(Qt::Key_F2);
        QTest::newRow("Space") << QList<int>{} << 3 << int(Qt::Key_Space);
        QTest::newRow("Down, Menu key") << QList<int>{Qt::Key_Down} << 4 << int(Qt::Key_Menu);
    }
    void gridKeysChooseTheMacroRunAndEdited()
    {
        QFETCH(QList<int>, keys);
        QFETCH(int, macroNo);
        QFETCH(int, edit);
        const QString routes = QStringLiteral(MORVANE_SOURCE_DIR "/data/Example_Item_Lists/RouteList-000-063-Demo-44.rbk");
        const auto sentBy = [](MacroWindowRig &r) {
            QStringList sent;
            while (!r.state.queue.bQueueEmpty()) {
                sent << QString::fromLatin1(r.state.queue.next().command.toHex(' ').toUpper());
                r.state.queue.consumeNext();
            }
            return sent;
        };
        // What a click on the macro and Run send.
        MacroWindowRig clicked;
        QVERIFY(clicked.form->loadPath(routes));
        clicked.state.linkOwned().bSystemFound = clicked.state.linkOwned().bConnected = true;
        clicked.form->pressCell(macroNo, 2, Qt::LeftButton, Qt::NoModifier);
        clicked.form->cmdRunSelMac_Click();
        const QStringList expected = sentBy(clicked);
        QVERIFY(!expected.isEmpty());

        MacroWindowRig r;
        r.state.linkOwned().bSystemFound = r.state.linkOwned().bConnected = true;
        QVERIFY(r.form->loadPath(routes));
        QVERIFY(r.form->button(QStringLiteral("cmdRunSelMac"))->isEnabled());
        r.form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(r.form.get(), 60000));
        QTableWidget *g = r.form->fxgMacros();
        const QRect cell = g->visualRect(g->model()->index(3, 2));
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, cell.center());
        QCOMPARE(r.form->lblMacrAddr()->text(), QStringLiteral("003"));
        g->setFocus();
        for (int key : std::as_const(keys))
            QTest::keyClick(g, Qt::Key(key));
        QCOMPARE(r.macros.SelectedMacro, macroNo);
        QCOMPARE(r.form->lblMacrAddr()->text(), QStringLiteral("%1").arg(macroNo, 3, 10, QLatin1Char('0')));
        QCOMPARE(g->currentRow(), macroNo);
        if (!edit) {
            QTest::keyClick(g, Qt::Key_R, Qt::ControlModifier);
            QCOMPARE(sentBy(r), expected);
            return;
        }
        QVERIFY(!r.form->editorOpen());
        QTest::keyClick(g, Qt::Key(edit));
        QVERIFY(r.form->editorOpen());
        QCOMPARE(g->currentRow(), macroNo);
        QCOMPARE(r.form->lblMacrAddr()->text(), QStringLiteral("%1").arg(macroNo, 3, 10, QLatin1Char('0')));
        QVERIFY(r.form->txtSetAddr()->hasFocus());
    }

    void retrieveThatCannotStartLeavesEverything()
    {
        MacroWindowRig r;
        r.state.linkOwned().bSystemFound = r.state.linkOwned().bConnected = true;
        const PollGate::Hold elsewhere = r.state.pollGate.hold(); // the polls are already off
        r.macros.setEntry(3, 1, *macro::EncodeAccessory(7, false));
        const MacroState::Record before = r.macros.MacroTable[3];
        r.form->cmdRetrieveSet_Click();
        QVERIFY(!r.form->transferRunning());
        QCOMPARE(r.macros.MacroTable[3], before);
        QCOMPARE(r.macros.MacroSetRead, 0);
        QVERIFY(r.form->button(QStringLiteral("cmdLoadFile"))->isEnabled());
        QCOMPARE(r.state.transfers().iNCEMemArea, nce::MemArea::Memory);
        QCOMPARE(r.state.pollGate.holders(), 1); // the window gave back only its own hold
    }

    // A set retrieved before the connection was lost is not written into the station found again: the user is
    // told, and nothing asks for the link.
    void updateOfASetReadBeforeALostConnectionWritesNothing()
    {
        MacroWindowRig r;
        r.state.linkOwned().bSystemFound = r.state.linkOwned().bConnected = true;
        r.macros.retrieved(0);
        r.macros.connectionLost();
        r.messages.answer(Msg::Yes);
        r.form->cmdUpdateSet_Click();
        QVERIFY(!r.form->transferRunning());
        QCOMPARE(r.messages.asked().last().title, QStringLiteral("Connection Error"));
        QVERIFY2(r.messages.asked().last().message.startsWith(QStringLiteral("The Macro Set shown was retrieved")),
                 qPrintable(r.messages.asked().last().message));
        QCOMPARE(r.macros.MacroSetUpdated, 0);
        QCOMPARE(r.state.pollGate.holders(), 0);
    }

    void routeListSavedAndLoadedBack()
    {
        MacroWindowRig r;
        r.macros.setEntry(70, 1, *macro::EncodeAccessory(5, true));
        r.macros.setEntry(70, 2, *macro::EncodeLink(71));
        r.macros.MacroDescription[70] = QStringLiteral("Yard throat");
        r.macros.MacroColour[70] = QStringLiteral("C5");
        r.macros.markEdited(70);
        r.macros.markEdited(10);
        r.form->optMacSet_Click(1);
        const QString path = r.dir.filePath(QStringLiteral("routes.rbk"));
        frmNCEMacroRange::script = [](frmNCEMacroRange::Mode, int start) {
            return std::optional<frmNCEMacroRange::Choice>({start, MacroFileKind::RouteList});
        };
        r.files.answer(path);
        r.form->cmdSaveFile_Click();
        QCOMPARE(r.messages.titles().last(), QStringLiteral("Save Complete"));
        QCOMPARE(r.files.asked().last().fileName.left(25), QStringLiteral("RouteList-064-127-Backup-"));
        QCOMPARE(r.form->lblLoaded(1)->text(), QStringLiteral("Saved"));
        QCOMPARE(r.macros.MacroSetEdited, 1); // macro 10 of set 0 was not saved

        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray written = f.readAll();
        f.close();
        MacroState expect;
        expect.MacroTable = r.macros.MacroTable;
        expect.MacroDescription = r.macros.MacroDescription;
        expect.MacroColour = r.macros.MacroColour;
        QCOMPARE(QString::fromLatin1(written), macrofile::fileText(expect, MacroFileKind::RouteList, 64));

        r.macros.MacroTable[70].fill(0);
        r.macros.MacroDescription[70].clear();
        r.files.answer(path);
        r.form->cmdLoadFile_Click();
        QCOMPARE(r.cell(70, 1), QStringLiteral("0005 N"));
        QCOMPARE(r.cell(70, 2), QStringLiteral("> 071"));
        QCOMPARE(r.macros.MacroDescription[70], QStringLiteral("Yard throat"));
        QCOMPARE(r.form->lblLoaded(1)->text(), QStringLiteral("Loaded"));
        QCOMPARE(r.macros.SelectedMacroSet, 1);
    }

    // Save File as a small station's macro backup: the name offered numbers the first and last macro with three
    // digits, and the file holds the sixteen macros from the first chosen.
    void smallBackupOffersThreeDigitNames_data()
    {
        QTest::addColumn<int>("system");
        QTest::addColumn<int>("first");
        QTest::addColumn<QString>("name");
        QTest::newRow("PowerCab from 000") << int(nce::SystemKind::PowerCab) << 0 << "NCE-PwrCab-Macro-000-015-Backup-";
        QTest::newRow("SB5 from 040") << int(nce::SystemKind::SB5) << 40 << "NCE-SmBst5-Macro-040-055-Backup-";
        QTest::newRow("DCC Twin from 001") << int(nce::SystemKind::DccTwin) << 1 << "NCE-DCCTwn-Macro-001-016-Backup-";
    }

    void smallBackupOffersThreeDigitNames()
    {
        QFETCH(int, system);
        QFETCH(int, first);
        QFETCH(QString, name);
        MacroWindowRig r;
        r.state.linkOwned().iSystemType = nce::SystemKind(system);
        r.macros.setEntry(first + 2, 1, *macro::EncodeAccessory(12, false));
        frmNCEMacroRange::script = [first](frmNCEMacroRange::Mode, int) {
            return std::optional<frmNCEMacroRange::Choice>({first, MacroFileKind::SmallBackup});
        };
        const QString path = r.dir.filePath(QStringLiteral("small.mbk"));
        r.files.answer(path);
        r.form->cmdSaveFile_Click();
        QCOMPARE(r.messages.titles().last(), QStringLiteral("Save Complete"));
        const QString offered = r.files.asked().last().fileName;
        QVERIFY2(offered.startsWith(name) && offered.endsWith(QLatin1String(".mbk")), qPrintable(offered));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromLatin1(f.readAll()), macrofile::fileText(r.macros, MacroFileKind::SmallBackup, first));
    }

    void damagedFileChangesNothing()
    {
        MacroWindowRig r;
        r.macros.setEntry(0, 1, *macro::EncodeAccessory(1, true));
        const QString good = macrofile::fileText(r.macros, MacroFileKind::RouteList, 0);
        r.macros.setEntry(0, 1, *macro::EncodeAccessory(9, false));
        r.form->DisplayMacroData();
        QString bad = good;
        bad.replace(57 * 40 + 2, 3, QStringLiteral("041"));
        const QString path = r.dir.filePath(QStringLiteral("bad.rbk"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bad.toLatin1());
        f.close();
        r.files.answer(path);
        r.form->cmdLoadFile_Click();
        QCOMPARE(r.messages.asked().last().message, QStringLiteral("Sequence Error in Route List File"));
        QCOMPARE(r.cell(0, 1), QStringLiteral("0009 R"));
        QVERIFY(r.form->button(QStringLiteral("cmdLoadFile"))->isEnabled());

        // The tutorial's entry takes only the demonstration list, and marks it as never to be sent.
        r.form->TutorialLoadFile(path);
        QCOMPARE(r.messages.titles().last(), QStringLiteral("Incorrect Tutorial File"));
        const QString demo =
            QStringLiteral(MORVANE_SOURCE_DIR "/data/Example_Item_Lists/RouteList-000-063-Demo-44.rbk");
        r.form->TutorialLoadFile(demo);
        QCOMPARE(r.cell(0, 1), QStringLiteral("0001 N"));
        r.state.linkOwned().bSystemFound = r.state.linkOwned().bConnected = true;
        r.form->pressCell(0, 2, Qt::LeftButton, Qt::NoModifier);
        r.form->cmdRunSelMac_Click();
        QVERIFY(r.state.queue.bQueueEmpty());
        QCOMPARE(r.messages.titles().last(), QStringLiteral("Run Macro - Error"));
    }
};

MORVANE_QTEST_MAIN(MacroWindowTest)
#include "MacroWindowTest.moc"
