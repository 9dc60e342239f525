// The mimic editor as a user reaches it without a station: Mimic > One-Click Edit Mimic, a press on a cell
// opens the edit panel, a picked element with typed text is accepted into the diagram, undone and redone from
// the panel, a selection copied and pasted, the set saved and loaded back; the panel's own Save, Delete and Print
// buttons; the corner markers that point at the pressed cell; block numbers that go when the window loses the
// focus; presses refused while a station is found or a CV editor is open.
#include "TestMain.h"
#include "LinkTickStandIn.h"
#include "ModalMessages.h"
#include "platform/FileDialogs.h"
#include "platform/ScriptedFileChooser.h"
#include "core/MorvaneState.h"
#include "core/frmMorvane.h"
#include "items/ItemListAttachment.h"
#include "mimic/DemoMimicSet.h"
#include "mimic/MimicAttachment.h"
#include "mimic/MimicFile.h"
#include "mimic/frmMimic.h"
#include "mimic/frmMimicEditPanel.h"
#include "mimic/frmMimicSelectOp.h"
#include "mimic/frmMimicSetBlock.h"
#include "operate/OperateAttachment.h"
#include "platform/HelpWindow.h"
#include "platform/ScriptedMessages.h"
#include "platform/Settings.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// A whole program in a temporary directory. Members are built in declaration order: dir before the
// settings file inside it, and state before the link tick and the window that take it.
struct Program {
    QTemporaryDir dir;
    MorvaneState state;
    LinkTickStandIn linkTick{state.pollGate};
    Settings settings{dir.filePath(QStringLiteral("Morvane.conf"))};
    frmMorvane window{state, settings};
    ScriptedMessages messages;
    ScriptedFileChooser files;
    std::unique_ptr<ItemListAttachment> items;
    std::unique_ptr<OperateAttachment> operate;
    std::unique_ptr<MimicAttachment> mimic;
    QString demo;

    // Attachments are created only after the message and file services are installed. Items comes
    // before operate, which takes it, and mimic is then bound to operate.
    Program()
    {
        // Written before Form_Load runs.
        settings.SaveSetting(QStringLiteral("Main"), QStringLiteral("AutoLoadItemList"), QStringLiteral("1"));
        // Scripted dialogs: answers queued with answer() are used by the next question or file
        // choice in turn.
        window.setMessageService(&messages);
        FileDialogs::install(window, &files);
        items = std::make_unique<ItemListAttachment>(window, state, settings);
        operate = std::make_unique<OperateAttachment>(window, state, *items);
        mimic = std::make_unique<MimicAttachment>(window, state, settings);
        mimic->bindOperate(*operate);
        frmMorvane::StartOptions options;
        // Example lists and help pages come from the build's data directory, with no splash
        // screen.
        options.exampleDirs = {QStringLiteral(MORVANE_DATA_DIR "/Example_Item_Lists")};
        options.showSplash = false;
        options.helpDir = QStringLiteral(MORVANE_DATA_DIR "/help");
        window.Form_Load(options);
        // The demo set is copied into the temporary directory, so later loads and saves never
        // touch the data directory.
        demo = dir.filePath(QString::fromLatin1(DemoMimicSet::FileName));
        QFile::copy(QStringLiteral(MORVANE_DATA_DIR "/Example_Item_Lists/") +
                        QString::fromLatin1(DemoMimicSet::FileName),
                    demo);
        // The file and the Yes are queued before mnuMimicLoad runs, so the load finds them
        // waiting.
        files.answer(demo);
        messages.answer(Msg::Yes);
        window.runHandler(QStringLiteral("mnuMimicLoad"));
    }
    // Attachments are released in reverse of creation, mimic first, which was bound to operate,
    // while window and state still exist.
    ~Program()
    {
        mimic.reset();
        operate.reset();
        items.reset();
    }
    // The first window, diagram 1's, which every test presses on.
    frmMimic &station() { return *mimic->windows()[0]; }
    const clsMimic &diagram(int n) { return *mimic->mimicState().diagram(n); }
    // Press and release at the cell's centre. The default is a left button with no keys held.
    void press(frmMimic &w, int c, int r, Qt::MouseButton b = Qt::LeftButton, Qt::KeyboardModifiers mods = {})
    {
        QTest::mousePress(&w, b, mods, w.cellRect(c, r).center());
        QTest::mouseRelease(&w, b, mods, w.cellRect(c, r).center());
    }
    // Can be null before a press has opened a panel, so tests check the pointer before use.
    frmMimicEditPanel *panel(frmMimic &w) { return mimic->editor().editPanel(w); }
    // An empty cell away from the edges of diagram 1.
    QPoint emptyCell()
    {
        // Only rows and columns 2..13 are scanned. A found cell is never (0,0), so the null point
        // returned on failure can be told apart with isNull.
        for (int r = 2; r < 14; ++r)
            for (int c = 2; c < 14; ++c)
                if (diagram(1).CellElement(c, r) == 0)
                    return QPoint(c, r);
        return {};
    }
    // Empty when nothing was asked yet, so a test can compare it without checking the count.
    QString lastTitle() { return messages.asked().isEmpty() ? QString() : messages.asked().last().title; }
};

} // namespace

class MimicEditorWindowTest : public QObject
{
    Q_OBJECT

private slots:
    // Edit mode is entered from the menu, a cell is edited through the panel, undone, redone,
    // saved and loaded back.
    void aCellIsEditedUndoneRedoneSavedAndLoadedBack()
    {
        Program p;
        // Both are enabled once the demo set is loaded in the constructor.
        QVERIFY(p.window.itemEnabled(QStringLiteral("mnuMimicPrepEdit")));
        QVERIFY(p.window.button(QStringLiteral("EditMimic"))->isEnabled());
        p.window.runHandler(QStringLiteral("mnuMimicPrepEdit"));
        QVERIFY(p.mimic->mimicState().bEditMimicMode);
        QCOMPARE(p.window.button(QStringLiteral("EditMimic"))->toolTip(),
                 QStringLiteral("Edit Selected Mimic Diagram - On"));

        frmMimic &w = p.station();
        const QPoint cell = p.emptyCell();
        QVERIFY(!cell.isNull());
        // A copy taken before the edit, for comparing after Undo.
        const clsMimic before = p.diagram(1);
        p.press(w, cell.x(), cell.y());
        frmMimicEditPanel *panel = p.panel(w);
        QVERIFY(panel && panel->isVisible());
        // A fresh panel starts on index 0 with Undo off, since no step has been stored for this
        // diagram yet.
        QCOMPARE(panel->icbElements->currentIndex(), 0);
        QVERIFY(!panel->cmdMimicUndo->isEnabled());

        panel->icbElements->setCurrentIndex(1);
        // setCurrentIndex does not emit activated, which Qt emits only for a user choice, so it is
        // emitted by hand to run the panel's handler.
        emit panel->icbElements->activated(1);
        QVERIFY(panel->txtDesc->isEnabled());
        QTest::keyClicks(panel->txtDesc, QStringLiteral("Up Main"));
        // Accept closes the panel. Index 1 leaves element 0x10 with the typed text and marks the
        // set changed.
        QTest::mouseClick(panel->cmdAcceptEdit, Qt::LeftButton);
        QVERIFY(!panel->isVisible());
        QCOMPARE(p.diagram(1).CellElement(cell.x(), cell.y()), std::uint8_t(0x10));
        QCOMPARE(p.diagram(1).CellText(cell.x(), cell.y()), QStringLiteral("Up Main"));
        QVERIFY(p.state.mimic().bMimicSetChanged);

        // Undo from the panel brings the diagram back, Redo the edit.
        p.press(w, cell.x(), cell.y());
        QVERIFY(panel->cmdMimicUndo->isEnabled());
        QTest::mouseClick(panel->cmdMimicUndo, Qt::LeftButton);
        QVERIFY(p.diagram(1) == before);
        p.press(w, cell.x(), cell.y());
        QVERIFY(panel->cmdMimicRedo->isEnabled());
        QTest::mouseClick(panel->cmdMimicRedo, Qt::LeftButton);
        QCOMPARE(p.diagram(1).CellText(cell.x(), cell.y()), QStringLiteral("Up Main"));
        // After Redo there is nothing more to redo, but the edit itself can still be undone.
        p.press(w, cell.x(), cell.y());
        QVERIFY(!panel->cmdMimicRedo->isEnabled());
        QVERIFY(panel->cmdMimicUndo->isEnabled());
        QTest::mouseClick(panel->cmdQuitEdit, Qt::LeftButton);
        QVERIFY(!panel->isVisible());

        // A new diagram starts a history of its own; the edited diagram keeps its.
        p.window.runHandler(QStringLiteral("mnuMimicNew"));
        QCOMPARE(int(p.mimic->windows().size()), 4);
        QVERIFY(p.mimic->editor().editorState().undo.canUndo(1));
        QVERIFY(!p.mimic->editor().editorState().undo.canUndo(4));

        // Saved and loaded back, the edit is there.
        const auto edited = p.mimic->mimicState().MimicSet;
        const QString saved = p.dir.filePath(QStringLiteral("edited.lmd"));
        p.files.answer(saved);
        // Saving clears the changed flag.
        p.window.runHandler(QStringLiteral("mnuMimicSave"));
        QVERIFY(!p.state.mimic().bMimicSetChanged);
        p.files.answer(saved);
        // The file and the No are queued before mnuMimicLoad runs, so the load finds them waiting.
        p.messages.answer(Msg::No);
        p.window.runHandler(QStringLiteral("mnuMimicLoad"));
        QVERIFY(p.mimic->mimicState().MimicSet == edited);
        QCOMPARE(p.diagram(1).CellText(cell.x(), cell.y()), QStringLiteral("Up Main"));
    }

    // Outside edit mode, a plain press and a Shift press select cells. Copy fills the clipboard,
    // and a right press opens the edit panel, where Paste writes at the pressed cell.
    void aSelectionIsCopiedAndPastedWhereTheEditPanelOpens()
    {
        Program p;
        frmMimic &w = p.station();
        // Sixteen cells each way, so cellRect has a place on screen for column and row 15.
        w.resize(frmMimic::CellWidth * 16, frmMimic::CellHeight * 16);
        p.press(w, 0, 5);
        p.press(w, 3, 6, Qt::LeftButton, Qt::ShiftModifier);
        QVERIFY(p.mimic->editor().selectionBarsVisible(w));
        frmMimicSelectOp *ops = p.mimic->editor().selectOpPanel(w);
        QVERIFY(ops && ops->isVisible());
        // The corners are inclusive: columns 0..3 and rows 5..6, four cells by two.
        QCOMPARE(p.mimic->editor().editorState().selection(), QRect(QPoint(0, 5), QPoint(3, 6)));
        QTest::mouseClick(ops->cmdCopySeln, Qt::LeftButton);
        QVERIFY(!ops->isVisible());

        // A right press opens the edit panel with the paste target framed, cut at the right edge.
        p.press(w, 14, 10, Qt::RightButton);
        frmMimicEditPanel *panel = p.panel(w);
        QVERIFY(panel->isVisible());
        QVERIFY(panel->cmdPasteBuff->isEnabled());
        QVERIFY(p.mimic->editor().selectionBarsVisible(w));
        QTest::mouseClick(panel->cmdPasteBuff, Qt::LeftButton);
        // The cell offset is +14 columns and +5 rows. The test masks the source element with 0xF0,
        // so only the high half must match.
        QCOMPARE(p.diagram(1).CellElement(14, 10), std::uint8_t(p.diagram(1).CellElement(0, 5) & 0xF0));
        QCOMPARE(p.diagram(1).CellPath(15, 11), p.diagram(1).CellPath(1, 6));
    }

    // The panel's Save, Print and Delete buttons, and where its corner marker sits.
    void theEditPanelSavesTheSetPrintsAndDeletesItsDiagram()
    {
        Program p;
        frmMimic &w = p.station();
        w.resize(frmMimic::CellWidth * 16, frmMimic::CellHeight * 16);
        // The marker sits in the panel's corner that touches the pressed cell.
        p.press(w, 8, 8, Qt::RightButton);
        frmMimicEditPanel *panel = p.panel(w);
        QVERIFY(panel && panel->isVisible());
        QCOMPARE(panel->corner(), 3);
        QCOMPARE(panel->markerRect().bottomRight(), panel->rect().bottomRight());
        // The same panel moves for the new press. At (7,7) it opens below and right, corner 0.
        p.press(w, 7, 7, Qt::RightButton);
        QCOMPARE(panel->corner(), 0);
        QCOMPARE(panel->markerRect().topLeft(), QPoint(0, 0));

        const QString saved = p.dir.filePath(QStringLiteral("from-panel.lmd"));
        p.files.answer(saved);
        // Saving from the panel closes it, hides the selection bars, writes a file that reads back
        // equal to the set, and clears the changed flag.
        QTest::mouseClick(panel->cmdSaveMimics, Qt::LeftButton);
        QVERIFY(!panel->isVisible());
        QVERIFY(!p.mimic->editor().selectionBarsVisible(w));
        const MimicFile::ReadResult back = MimicFile::read(saved);
        QVERIFY(back.ok());
        QVERIFY(back.diagrams == p.mimic->mimicState().MimicSet);
        QVERIFY(!p.state.mimic().bMimicSetChanged);

        p.press(w, 7, 7, Qt::RightButton);
        // Print closes the edit panel and shows the window's pbxPrintOptions child.
        QTest::mouseClick(panel->cmdShowPrint, Qt::LeftButton);
        QVERIFY(!panel->isVisible());
        auto *print = w.findChild<QWidget *>(QStringLiteral("pbxPrintOptions"));
        QVERIFY(print && print->isVisible());
        // F1 opens the page of what the window shows: the print panel's, then the diagram's after a press.
        QTest::keyClick(&w, Qt::Key_F1);
        QVERIFY(p.window.helpWindow());
        QVERIFY(p.window.helpWindow()->currentPage().endsWith(QStringLiteral("topic-502.html")));
        print->hide();
        p.press(w, 7, 7);
        QTest::keyClick(&w, Qt::Key_F1);
        QVERIFY(p.window.helpWindow()->currentPage().endsWith(QStringLiteral("topic-501.html")));

        // Delete Mimic on the yard's window: No keeps it; Yes removes it and the branch becomes diagram 2.
        const QString branch = p.diagram(3).Title;
        frmMimic *yard = p.mimic->windows()[1];
        p.press(*yard, 7, 7, Qt::RightButton);
        // No keeps the diagram. processEvents lets queued work run before the count is read.
        p.messages.answer(Msg::No);
        QTest::mouseClick(p.panel(*yard)->cmdDelete, Qt::LeftButton);
        QCOMPARE(p.lastTitle(), QStringLiteral("Delete Mimic Diagram"));
        QCoreApplication::processEvents();
        QCOMPARE(p.mimic->mimicState().lngMimicCount(), 3);
        p.press(*yard, 7, 7, Qt::RightButton);
        p.messages.answer(Msg::Yes);
        QTest::mouseClick(p.panel(*yard)->cmdDelete, Qt::LeftButton);
        // The removal is awaited for up to 60 s, as it is not complete when the click returns.
        QTRY_COMPARE_WITH_TIMEOUT(p.mimic->mimicState().lngMimicCount(), 2, 60000);
        QCOMPARE(int(p.mimic->windows().size()), 2);
        QCOMPARE(p.diagram(2).Title, branch);
        // The remaining window's title is the two-digit number, a space and the title.
        QCOMPARE(p.mimic->windows()[1]->windowTitle(), QStringLiteral("02 ") + branch);
        QVERIFY(p.state.mimic().bMimicSetChanged);
    }

    // Block numbers shown from the selection panel go away once another window takes the focus.
    void checkBlockIdentityEndsWhenTheWindowLosesTheFocus()
    {
        Program p;
        frmMimic &w = p.station();
        w.resize(frmMimic::CellWidth * 16, frmMimic::CellHeight * 16);
        // The window must be active before the test, or there would be no focus to lose.
        QApplication::setActiveWindow(&w);
        QVERIFY(QTest::qWaitForWindowActive(&w, 60000));
        p.press(w, 10, 5);
        p.press(w, 13, 6, Qt::LeftButton, Qt::ShiftModifier);
        frmMimicSelectOp *ops = p.mimic->editor().selectOpPanel(w);
        QVERIFY(ops && ops->isVisible());
        // A selection of columns 10..13, rows 5..6, opens the select panel in corner 1.
        QCOMPARE(ops->corner(), 1);
        QTest::mouseClick(ops->cmdShowBlock, Qt::LeftButton);
        QVERIFY(p.mimic->editor().showsBlockNumbers(w));
        QVERIFY(!w.blockNumberCells().isEmpty());

        QWidget other;
        other.show();
        // Activating a second window is what takes the focus away. The check waits up to 60 s for
        // the numbers to go.
        QApplication::setActiveWindow(&other);
        QTRY_VERIFY_WITH_TIMEOUT(!p.mimic->editor().showsBlockNumbers(w), 60000);
        QVERIFY(w.blockNumberCells().isEmpty());
    }

    // Each number box of the edit and block panels, typed into with keys: a refused number gives exactly one
    // message (none while a key check already refused it) and the box its reset text; a good number left is
    // written with four digits.
    void numberBoxesRefuseWhatIsTypedOnce_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<bool>("leave");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("text");
        // One message text serves every turnout refusal, whether it comes on a key or on leaving.
        const QString turnout = QStringLiteral(" Turnout Address must be between 0001 and 2044    ");
        // 5045 is refused while typing, so no Tab is needed. 2500 is refused only on leaving.
        QTest::newRow("turnout above 5044 on the key") << "turnout"
                                                       << "5045" << false << turnout << "0000";
        QTest::newRow("turnout 2045-3000 on leaving") << "turnout"
                                                      << "2500" << true << turnout << "0000";
        QTest::newRow("turnout second leg kept") << "turnout"
                                                 << "3001" << true << QString() << "3001";
        QTest::newRow("turnout padded on leaving") << "turnout"
                                                   << "7" << true << QString() << "0007";
        QTest::newRow("cell block 2048 on the key") << "block"
                                                    << "2048" << true << " Block Number must be less than 2048    "
                                                    << "0000";
        QTest::newRow("cell block padded on leaving") << "block"
                                                      << "12" << true << QString() << "0012";
        // The set-block box states its own range, 0001 to 2047, in its message.
        QTest::newRow("set block 2048 on the key")
            << "setblock"
            << "2048" << true << " Block Number must be between 0001 and 2047    "
            << "0000";
        QTest::newRow("set block padded on leaving") << "setblock"
                                                     << "7" << true << QString() << "0007";
    }
    void numberBoxesRefuseWhatIsTypedOnce()
    {
        QFETCH(QString, box);
        QFETCH(QString, keys);
        QFETCH(bool, leave);
        QFETCH(QString, message);
        QFETCH(QString, text);
        Program p;
        // Replaces the program's scripted messages for this row. All counts below read from it.
        FocusClearingMessages messages;
        p.window.setMessageService(&messages);
        frmMimic &w = p.station();
        w.resize(frmMimic::CellWidth * 16, frmMimic::CellHeight * 16);
        QApplication::setActiveWindow(&w);
        QVERIFY(QTest::qWaitForWindowActive(&w, 60000));
        QLineEdit *edit = nullptr;
        // The set-block box is reached through a selection and its Add Block button. The others
        // are reached through the edit panel in edit mode.
        if (box == QLatin1String("setblock")) {
            p.press(w, 10, 5);
            p.press(w, 13, 6, Qt::LeftButton, Qt::ShiftModifier);
            frmMimicSelectOp *ops = p.mimic->editor().selectOpPanel(w);
            QVERIFY(ops && ops->isVisible());
            QTest::mouseClick(ops->cmdAddBlock, Qt::LeftButton);
            edit = p.mimic->editor().setBlockPanel(w)->txtAddBlkNmbr;
        } else {
            const QPoint cell = p.emptyCell();
            p.window.runHandler(QStringLiteral("mnuMimicPrepEdit"));
            p.press(w, cell.x(), cell.y());
            frmMimicEditPanel *panel = p.panel(w);
            QVERIFY(panel && panel->isVisible());
            panel->icbElements->setCurrentIndex(8); // a turnout: address and block boxes both open
            emit panel->icbElements->activated(8);
            edit = box == QLatin1String("turnout") ? panel->txtTurnAddr : panel->txtBlockNum;
        }
        QVERIFY(edit->isEnabled() && edit->isVisible());
        // The window is made active again after the panel opens, so the click can give the box the
        // focus.
        QApplication::setActiveWindow(&w);
        QVERIFY(QTest::qWaitForWindowActive(&w, 60000));
        QTest::mouseClick(edit, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(edit->hasFocus(), 60000);
        // Selecting all makes the keys replace whatever the box already shows.
        edit->selectAll();
        QTest::keyClicks(edit, keys);
        // Tab is pressed only if the box still has the focus, since a refusal while typing may
        // already have taken it.
        if (leave && edit->hasFocus())
            QTest::keyClick(edit, Qt::Key_Tab);
        if (!message.isEmpty())
            QVERIFY(QTest::qWaitFor([&] { return !messages.asked().isEmpty(); }, 60000));
        // Runs pending events so that a second message, if any, arrives before the count.
        QCoreApplication::processEvents();
        QCOMPARE(messages.asked().size(), message.isEmpty() ? 0 : 1);
        if (!message.isEmpty()) {
            QCOMPARE(messages.asked().front().title, QStringLiteral("Entry Value Error"));
            QVERIFY2(messages.asked().front().message.startsWith(message),
                     qPrintable(messages.asked().front().message));
        }
        QCOMPARE(edit->text(), text);
    }

    // Right and Shift presses are refused with a message while a station is found or configuration
    // variables are loaded. No panel and no selection bars appear.
    void editingIsRefusedWhileAStationIsFoundOrACvEditorIsOpen()
    {
        Program p;
        frmMimic &w = p.station();
        // With the flag set, the right press brings "Editing Inhibited" naming the active system,
        // and no panel.
        p.state.linkOwned().bSystemFound = true;
        p.press(w, 4, 4, Qt::RightButton);
        QCOMPARE(p.lastTitle(), QStringLiteral("Editing Inhibited"));
        QVERIFY(p.messages.asked().last().message.contains(QStringLiteral("an Active NCE System")));
        QVERIFY(!p.panel(w) || !p.panel(w)->isVisible());
        // A Shift press under the same condition shows no selection bars.
        p.press(w, 6, 6, Qt::LeftButton, Qt::ShiftModifier);
        QVERIFY(!p.mimic->editor().selectionBarsVisible(w));

        // The station flag is cleared first, so only the loaded configuration variables refuse the
        // next press.
        p.state.linkOwned().bSystemFound = false;
        p.state.iCfgVarsLoaded = 1;
        const int asked = int(p.messages.asked().size());
        p.press(w, 4, 4, Qt::RightButton);
        // Exactly one new message, which names the other edit.
        QCOMPARE(int(p.messages.asked().size()), asked + 1);
        QVERIFY(p.messages.asked().last().message.contains(QStringLiteral("are also being Edited")));
        QVERIFY(!p.panel(w) || !p.panel(w)->isVisible());
    }
};

MORVANE_QTEST_MAIN(MimicEditorWindowTest)
#include "MimicEditorWindowTest.moc"
