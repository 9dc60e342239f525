// The CV editor as a user meets it: opened from Edit CVs on the demonstration list, a description and CVs
// changed on the base page and an index page with their catalogue names shown, Update Item putting the new
// row in the list and Undo bringing the old one back; every item type displayed; the clipboard between two
// editors; the same item never open twice.
#include "TestMain.h"
#include "LinkTickStandIn.h"
#include "ModalMessages.h"
#include "core/CountHold.h"
#include "core/MenuLocks.h"
#include "core/MorvaneState.h"
#include "core/frmMorvane.h"
#include "cveditor/CvCatalogue.h"
#include "cveditor/CvEditorAttachment.h"
#include "cveditor/frmConfigVars.h"
#include "items/ItemListAttachment.h"
#include "items/ItemListController.h"
#include "platform/ScriptedMessages.h"
#include "platform/Settings.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEventLoop>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>

namespace {

// Collects each top-level frmConfigVars that is not hidden. Tests treat its size as the number of
// editors open, and they wait for it to become empty after a close, because the close may finish
// later in the event loop.
QList<frmConfigVars *> editors()
{
    QList<frmConfigVars *> out;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *e = qobject_cast<frmConfigVars *>(w); e && !e->isHidden())
            out << e;
    return out;
}

template <class T>
T *frmConfigVarsChild(QWidget *w, const char *name)
{
    // Searches all descendants by object name and returns null when none matches. Each name passed
    // here must therefore equal the widget's object name exactly, since most callers dereference
    // the result at once.
    return w->findChild<T *>(QString::fromLatin1(name));
}

// Maps a CV offset k onto the grid's decimal layout: the units digit picks the row and the tens
// digit the column, each shifted by one past the header row and column. For example, k = 3 gives
// row 4, column 1; k = 15 gives row 6, column 2; k = 29 gives row 10, column 3.
QTableWidgetItem *cell(frmConfigVars *e, int k) { return e->grid()->item(k % 10 + 1, k / 10 + 1); }

// Right-clicks the centre of the cell's rectangle in the grid viewport, which opens the value
// editor on that cell. The window must be shown and exposed first, so that the cell rectangle has
// a real place on screen.
void rightClick(frmConfigVars *e, int k)
{
    QTableWidget *g = e->grid();
    const QRect r = g->visualItemRect(cell(e, k));
    QTest::mouseClick(g->viewport(), Qt::RightButton, {}, r.center());
}

// An assistive tool's Toggle on a box or option: its state changes with no click.
bool frmConfigVarsToggle(QAbstractButton *box)
{
    // Returns false without acting when the widget has no accessible interface or does not offer
    // Toggle. Callers can then tell a missing action apart from a toggle that changed nothing.
    QAccessibleInterface *a = QAccessible::queryAccessibleInterface(box);
    if (!a || !a->actionInterface() ||
        !a->actionInterface()->actionNames().contains(QAccessibleActionInterface::toggleAction()))
        return false;
    a->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    return true;
}

// A click on a check box or option button, on its indicator.
void frmConfigVarsClickBox(QWidget *box) { QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2)); }

void typeValue(frmConfigVars *e, const QString &dec)
{
    // Selecting everything first makes the typed digits replace the current value instead of being
    // inserted into it. OK then stores the value and closes the value editor.
    auto *field = frmConfigVarsChild<QLineEdit>(e, "txtCVVal0");
    field->selectAll();
    QTest::keyClicks(field, dec);
    frmConfigVarsChild<QPushButton>(e, "cmdCVValOK")->click();
}

} // namespace

// Each test slot gets a fresh state, settings, main window and attachments from init and loses
// them in cleanup, so no edit, open editor or lock carries over from one test to the next.
class ConfigVarsTest : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    std::unique_ptr<MorvaneState> state;
    std::unique_ptr<Settings> settings;
    std::unique_ptr<frmMorvane> window;
    // Tests set the reply with answer() before the action that asks, and read back asked() and
    // titles() afterwards; the window holds a pointer to this member.
    ScriptedMessages messages;
    std::unique_ptr<ItemListAttachment> items;
    std::unique_ptr<CvEditorAttachment> cved;
    // Built on the state's poll gate, so cleanup resets it before the state it refers to.
    std::unique_ptr<LinkTickStandIn> linkTick;

    // Makes the row the only selection and the current row, then runs Edit CVs as the menu would.
    // The editor is found by its tag, which is ConfigVars followed by the current item's key; null
    // comes back if no visible editor carries that tag.
    frmConfigVars *openRow(int row)
    {
        items->controller().selectOnlyRow(row);
        items->controller().setCurrentRow(row);
        window->runHandler(QStringLiteral("mnuItemEditCVs"));
        for (frmConfigVars *e : editors())
            if (e->property("tag").toString() == QStringLiteral("ConfigVars") + state->items().sCurItemKey)
                return e;
        return nullptr;
    }
    // The stored item of list row `row`, to be prepared before its editor opens.
    clsItem &storedItem(int row) { return items->listState().ItemList[size_t(items->controller().indexAtRow(row))]; }
    // An accessory programmed on main: an NCE decoder with `outputs` outputs at 17 onwards.
    void frmConfigVarsNceAccessory(clsItem &it, int outputs)
    {
        // Sets slots 112 to 119 before the per-output slots. A nonzero slot 112 is what the
        // item-type test reads as programmed on main.
        it.setHiddenCV(112, 1);
        it.setHiddenCV(113, quint8(outputs));
        it.setHiddenCV(114, 0);
        it.setHiddenCV(116, 1);
        it.setHiddenCV(117, 0);
        it.setHiddenCV(119, 0);
        // Output n gets slot n set to 17 + n and slot 8 + n cleared. With two outputs, slots 0 and
        // 1 hold 17 and 18, and slots 8 and 9 hold 0.
        for (int n = 0; n < outputs; ++n) {
            it.setHiddenCV(n, quint8(17 + n));
            it.setHiddenCV(8 + n, 0);
        }
    }
    // Returns null at the first step that fails: no editor for the description, a window not
    // exposed, or a window not made active within a minute. Only then is the tab chosen, so the
    // tab is picked on a window that is on screen and active.
    frmConfigVars *openShown(const QString &desc, int tab)
    {
        frmConfigVars *e = openRow(rowOf(desc));
        if (!e)
            return nullptr;
        e->show();
        if (!QTest::qWaitForWindowExposed(e, 60000))
            return nullptr;
        e->activateWindow();
        if (!QTest::qWaitForWindowActive(e, 60000))
            return nullptr;
        e->SelectTabCfigVars(tab);
        return e;
    }
    // List rows count from 1, so 0 means no shown row has this description in column 0. Several
    // tests check row > 0 before going on.
    int rowOf(const QString &desc)
    {
        for (int r = 1; r <= items->controller().shownRows(); ++r)
            if (items->controller().rowText(r, 0) == desc)
                return r;
        return 0;
    }

private slots:
    void init()
    {
        state = std::make_unique<MorvaneState>();
        linkTick = std::make_unique<LinkTickStandIn>(state->pollGate);
        // The settings file lives in the temporary directory. AutoLoadItemList set to 1 makes
        // Form_Load load an item list at start, which the bItemListLoaded check then confirms.
        settings = std::make_unique<Settings>(dir.filePath(QStringLiteral("Morvane.conf")));
        settings->SaveSetting(QStringLiteral("Main"), QStringLiteral("AutoLoadItemList"), QStringLiteral("1"));
        window = std::make_unique<frmMorvane>(*state, *settings);
        // A fresh scripted service for each test, so no answer or recorded question leaks in from
        // the test before.
        messages = ScriptedMessages();
        window->setMessageService(&messages);
        items = std::make_unique<ItemListAttachment>(*window, *state, *settings);
        // The CV editor attachment is built over the item list attachment, so it must be reset
        // before that attachment in cleanup.
        cved = std::make_unique<CvEditorAttachment>(*window, *state, *items);
        frmMorvane::StartOptions options;
        options.exampleDirs = {QStringLiteral(MORVANE_DATA_DIR "/Example_Item_Lists")};
        // Only the example lists from the data directory are offered, and the splash screen is
        // turned off.
        options.showSplash = false;
        window->Form_Load(options);
        QVERIFY(state->items().bItemListLoaded);
        // Every test reads CV names from the catalogue, so an empty catalogue fails here instead
        // of later.
        QVERIFY(!CvCatalogue::shared().isEmpty());
    }
    void cleanup()
    {
        cved.reset();
        items.reset();
        window.reset();
        linkTick.reset();
        state.reset();
    }

    void editLocoUpdateItemAndUndo()
    {
        const int row = rowOf(QStringLiteral("GP9 #1752 - Road Switcher"));
        QVERIFY(row > 0);
        frmConfigVars *e = openRow(row);
        QVERIFY(e);
        QCOMPARE(state->iOpenEditors, 1);
        QVERIFY(e->windowTitle().endsWith(QStringLiteral("Configuration Variables")));
        QCOMPARE(e->property("tag").toString(), QStringLiteral("ConfigVars") + state->items().sCurItemKey);
        // The same row again brings the open editor forward: still one.
        window->runHandler(QStringLiteral("mnuItemEditCVs"));
        QCOMPARE(editors().size(), 1);
        QCOMPARE(state->iOpenEditors, 1);

        auto *desc = frmConfigVarsChild<QLineEdit>(e, "txtItemDesc");
        desc->setText(QStringLiteral("GP9 #1752 - Yard Switcher"));
        // setText alone raises no editingFinished, so the signal is emitted by hand to make the
        // editor take the new description.
        emit desc->editingFinished();
        QVERIFY(e->bCVsChanged());
        QVERIFY(frmConfigVarsChild<QPushButton>(e, "cmdUpdate")->isEnabled());

        // CV 3 on the base page: its name from the catalogue, the value written and the cell marked changed.
        e->show();
        // Waiting for exposure gives the grid real cell rectangles for the right click.
        QVERIFY(QTest::qWaitForWindowExposed(e, 60000));
        rightClick(e, 3);
        QVERIFY(e->valueEditorOpen());
        QCOMPARE(frmConfigVarsChild<QLabel>(e, "lblCVVDesc")->text(), QStringLiteral("Acceleration Rate"));
        QCOMPARE(frmConfigVarsChild<QLabel>(e, "lblCVVNum")->text(), QStringLiteral("003"));
        typeValue(e, QStringLiteral("40"));
        QVERIFY(!e->valueEditorOpen());
        // The cell shows the value as three digits (40 as 040) on the changed-cell colour, and
        // flag position 3 of the working copy becomes P.
        QCOMPARE(cell(e, 3)->text(), QStringLiteral("040"));
        QCOMPARE(cell(e, 3)->background().color(), QColor(0xFF, 0xCC, 0xCC));
        QCOMPARE(e->session().EditItem.flagAt(3), u'P');

        // Cancel stores nothing.
        rightClick(e, 4);
        auto *field = frmConfigVarsChild<QLineEdit>(e, "txtCVVal0");
        field->selectAll();
        QTest::keyClicks(field, QStringLiteral("99"));
        frmConfigVarsChild<QPushButton>(e, "cmdCVVQuit")->click();
        // MainCV counts from 0, so index 3 is CV 4, the cell whose entry was just cancelled.
        QCOMPARE(e->session().EditItem.MainCV(3), 0);

        // An index page: NMRA pages added on the Pages tab, a CV of page 1 named and stored.
        e->SelectTabCfigVars(4);
        // Adding index pages gives this item four of them; choosing page option 2 then shows grid
        // 4.
        frmConfigVarsChild<QCheckBox>(e, "chkAddIndxPgs")->click();
        QCOMPARE(e->session().EditItem.IndexPages(), 4);
        frmConfigVarsChild<QRadioButton>(e, "optIndexPg2")->click();
        QCOMPARE(e->CurrGrid(), 4);
        QCOMPARE(cell(e, 0)->text(), QStringLiteral("X1L"));
        // Cell 5 of this page reads 1.261 in the value editor and is stored at index 4 of page 1,
        // one below its cell, as with main CVs.
        rightClick(e, 5);
        QCOMPARE(frmConfigVarsChild<QLabel>(e, "lblCVVNum")->text(), QStringLiteral("1.261"));
        typeValue(e, QStringLiteral("7"));
        QCOMPARE(e->session().EditItem.IndexCV(1, 4), 7);

        // Update Item appends the edited copy as a new stored item instead of writing over the old
        // one. The stored list grows by one while the old description leaves the shown rows.
        const int before = state->items().ItemCount;
        frmConfigVarsChild<QPushButton>(e, "cmdUpdate")->click();
        // The editor closes by itself after Update, and the open-editor count drops back to 0.
        QTRY_VERIFY_WITH_TIMEOUT(editors().isEmpty(), 60000);
        QCOMPARE(state->iOpenEditors, 0);
        QCOMPARE(int(items->listState().ItemList.size()), before + 1);
        QVERIFY(items->listState().ItemList[size_t(row - 1)].Deleted() ||
                rowOf(QStringLiteral("GP9 #1752 - Road Switcher")) == 0);
        QVERIFY(rowOf(QStringLiteral("GP9 #1752 - Yard Switcher")) > 0);
        QCOMPARE(rowOf(QStringLiteral("GP9 #1752 - Road Switcher")), 0);
        const clsItem &added = items->listState().ItemList.back();
        // The value typed into cell 3 is at index 2 of the new item, and the index-page value came
        // through as well.
        QCOMPARE(added.MainCV(2), 40);
        QCOMPARE(added.IndexCV(1, 4), 7);
        QVERIFY(window->panelText(1).endsWith(QStringLiteral(" @")));

        // Undo puts the old row back and removes the new description from the list; no question
        // was asked anywhere in this test.
        window->runHandler(QStringLiteral("mnuEditUndo"));
        QVERIFY(rowOf(QStringLiteral("GP9 #1752 - Road Switcher")) > 0);
        QCOMPARE(rowOf(QStringLiteral("GP9 #1752 - Yard Switcher")), 0);
        QVERIFY(messages.asked().isEmpty());
    }

    void everyItemTypeIsDisplayed()
    {
        // Each case names a demonstration item, the primary, extended and consist address texts
        // its editor shows, whether tab 1 is enabled, and whether the type counts as fixed.
        struct Case {
            const char *desc;
            const char *prim, *ext, *cnst;
            bool configTab, typeFixed;
        };
        const Case cases[] = {
            {"SD40-2 #7029 - Mainline", "003", "7029", "000", true, true},
            {"Freight Consist 10", "===", "====", "010", true, true},
            {"F7A #21 - Lead Unit", "021", "0000", "010     F", true, true},
            {"Yard Throat Turnouts", "0001", "====", "===", true, true},
            {"Blank Item #9", "000", "0000", "000", false, false},
        };
        // Each item is opened, checked and closed before the next one, so only one editor exists
        // at a time.
        for (const Case &c : cases) {
            frmConfigVars *e = openRow(rowOf(QString::fromUtf8(c.desc)));
            QVERIFY2(e, c.desc);
            QCOMPARE(frmConfigVarsChild<QLineEdit>(e, "txtPrimAddr")->text(), QString::fromLatin1(c.prim));
            QCOMPARE(frmConfigVarsChild<QLineEdit>(e, "txtExtdAddr")->text(), QString::fromLatin1(c.ext));
            QCOMPARE(frmConfigVarsChild<QLineEdit>(e, "txtCnstAddr")->text(), QString::fromLatin1(c.cnst));
            auto *tabs = frmConfigVarsChild<QTabWidget>(e, "sstCfigVars");
            QCOMPARE(tabs->isTabEnabled(1), c.configTab);
            // A consist shows its identity and its locomotive assignment only; an accessory its parameters, and
            // its address and names pages while it is programmed on main; a locomotive every tab.
            const bool acc = e->session().isAccessory();
            const bool onMain = e->session().EditItem.HiddenCV(112) != 0;
            // For tabs 2 to 5: an accessory shows only tabs 2 and 3, and only while slot 112 is
            // nonzero; any other item shows all four unless it is the consist case.
            for (int t = 2; t <= 5; ++t)
                QCOMPARE(tabs->isTabVisible(t),
                         acc ? (t == 2 || t == 3) && onMain
                             : QString::fromLatin1(c.desc) != QLatin1String("Freight Consist 10"));
            // The type counts as fixed when the locomotive option is disabled or already checked;
            // the blank item has it enabled and unchecked.
            QCOMPARE(!frmConfigVarsChild<QRadioButton>(e, "optTypeLoco")->isEnabled() ||
                         frmConfigVarsChild<QRadioButton>(e, "optTypeLoco")->isChecked(),
                     c.typeFixed);
            QVERIFY(!e->bCVsChanged());
            // The Pages tab of a loco paints its maker options without marking the item edited.
            if (QString::fromLatin1(c.desc).startsWith(QLatin1String("SD40"))) {
                e->SelectTabCfigVars(4);
                QVERIFY(!e->bCVsChanged());
                QCOMPARE(e->CurrDescList(), 0);
            }
            // Closed without changes, so no question is asked. The final checks see no messages,
            // no open editors and a load count back at 0.
            e->cmdQuitCV_Click();
            QTRY_VERIFY_WITH_TIMEOUT(editors().isEmpty(), 60000);
        }
        QVERIFY(messages.asked().isEmpty());
        QCOMPARE(state->iOpenEditors, 0);
        QCOMPARE(state->iCfgVarsLoaded, 0);
    }

    void cv29SaysWhichKindOfDecoderWithoutMarkingAnEdit()
    {
        // A locomotive stored with bit 7 of CV 29 set, an accessory stored with it clear: each editor shows and
        // would program CV 29 for its own kind of decoder, and neither counts that as an edit.
        struct Case {
            const char *desc;
            int stored, shown;
        };
        // Worked numbers: the locomotive stores 0x80 | 0x22 = 162 and its editor shows 0x22 = 34,
        // with cell text 034. The accessory stores 0x40 = 64 and its editor shows 0xC0 = 192.
        const Case cases[] = {
            {"SD40-2 #7029 - Mainline", 0x80 | 0x22, 0x22},
            {"Yard Throat Turnouts", 0x40, 0xC0},
        };
        for (const Case &c : cases) {
            const int row = rowOf(QString::fromUtf8(c.desc));
            // CV 29 is index 28 of the stored item. It is set before the editor opens so the
            // editor reads it on load.
            clsItem &stored = items->listState().ItemList[size_t(items->controller().indexAtRow(row))];
            stored.setMainCV(28, quint8(c.stored));
            frmConfigVars *e = openRow(row);
            QVERIFY2(e, c.desc);
            QCOMPARE(int(e->session().EditItem.MainCV(28)), c.shown);
            // Cell 29 is row 10, column 3; its text is the shown value padded to three digits.
            QCOMPARE(cell(e, 29)->text(), QString::number(c.shown).rightJustified(3, u'0'));
            QVERIFY(!e->bCVsChanged());
            QVERIFY(!e->session().EditItem.isEdited());
            e->cmdQuitCV_Click();
            QTRY_VERIFY_WITH_TIMEOUT(editors().isEmpty(), 60000);
            // The adjustment lives only in the working copy: after quitting, the stored item still
            // holds the value put there before opening.
            QCOMPARE(int(stored.MainCV(28)), c.stored);
        }
        QVERIFY(messages.asked().isEmpty());
    }

    void makerGreysCvsTheDecoderLacks()
    {
        frmConfigVars *e = openRow(rowOf(QStringLiteral("SD40-2 #7029 - Mainline")));
        e->SelectTabCfigVars(4);
        e->chooseMaker(3); // ESU LokSound: four index pages
        // Choosing a maker counts as an edit and sets the number of index pages.
        QVERIFY(e->bCVsChanged());
        QCOMPARE(e->session().EditItem.IndexPages(), 4);
        e->selectView(1, 0); // Extended Lo
        QCOMPARE(e->CurrGrid(), 2);
        QCOMPARE(e->CurrDescList(), 20);
        // In this view cell 1 is greyed with 0xDDDDDD and cell 3 is white. Show All sets the
        // shared flag bAllIndexCVs and repaints cell 1 white.
        QCOMPARE(cell(e, 1)->background().color(), QColor(0xDD, 0xDD, 0xDD));
        QCOMPARE(cell(e, 3)->background().color(), QColor(Qt::white));
        frmConfigVarsChild<QCheckBox>(e, "chkShowAll")->click();
        QVERIFY(state->cveditor().bAllIndexCVs);
        QCOMPARE(cell(e, 1)->background().color(), QColor(Qt::white));
        // A name chosen in a description list opens the value editor on its CV.
        e->chooseName(0, 0);
        QVERIFY(e->valueEditorOpen());
        // The reply No is set before Quit asks, so the close goes ahead without saving. The last
        // question's title begins with the 17 characters of Confirm Action - .
        messages.answer(Msg::No);
        e->cmdQuitCV_Click();
        QTRY_VERIFY_WITH_TIMEOUT(editors().isEmpty(), 60000);
        QCOMPARE(messages.titles().last().left(17), QStringLiteral("Confirm Action - "));
    }

    void closeWithChangesAsksAndCancelKeepsTheEdits()
    {
        frmConfigVars *e = openRow(rowOf(QStringLiteral("SD40-2 #7029 - Mainline")));
        auto *desc = frmConfigVarsChild<QLineEdit>(e, "txtItemDesc");
        desc->setText(QStringLiteral("Changed"));
        emit desc->editingFinished();
        // Cancel on the close question leaves the editor open with its edit. Yes then saves the
        // item, so the new description appears as a row.
        messages.answer(Msg::Cancel);
        e->cmdQuitCV_Click();
        QCOMPARE(editors().size(), 1);
        QVERIFY(e->bCVsChanged());
        messages.answer(Msg::Yes);
        e->cmdQuitCV_Click();
        QTRY_VERIFY_WITH_TIMEOUT(editors().isEmpty(), 60000);
        QVERIFY(rowOf(QStringLiteral("Changed")) > 0);
    }

    void lightItAndSusiEditTheGridThatIsShown()
    {
        // A Light-It accessory shows and edits CV 129-256.
        const int row = rowOf(QStringLiteral("Yard Throat Turnouts"));
        // Flag position 6 set to L on the stored item makes its editor open on grid 1, whose first
        // cell reads 128.
        items->listState().ItemList[size_t(items->controller().indexAtRow(row))].setFlagAt(6, u'L');
        frmConfigVars *acc = openRow(row);
        acc->show();
        QVERIFY(QTest::qWaitForWindowExposed(acc, 60000));
        QCOMPARE(acc->CurrGrid(), 1);
        QCOMPARE(cell(acc, 0)->text(), QStringLiteral("128"));
        // Cell 15 of that grid is CV 128 + 15 = 143, stored at MainCV index 142. Index 14, the
        // base-page CV 15, stays 0.
        rightClick(acc, 15);
        QCOMPARE(frmConfigVarsChild<QLabel>(acc, "lblCVVDesc")->text(), QStringLiteral("Light-It Address Low Byte"));
        typeValue(acc, QStringLiteral("9"));
        QCOMPARE(acc->session().EditItem.MainCV(142), 9);
        QCOMPARE(acc->session().EditItem.MainCV(14), 0);
        // While one editor is open the loaded count is 1; it returns to 0 once that editor closes.
        QCOMPARE(state->iCfgVarsLoaded, 1);
        messages.answer(Msg::No);
        acc->cmdQuitCV_Click();
        QTRY_VERIFY_WITH_TIMEOUT(editors().isEmpty(), 60000);
        QCOMPARE(state->iCfgVarsLoaded, 0);

        // The SUSI page shows grid 12; its value editor writes SUSI CVs, and leaving the page leaves the grid.
        frmConfigVars *e = openRow(rowOf(QStringLiteral("GP9 #1752 - Road Switcher")));
        e->show();
        QVERIFY(QTest::qWaitForWindowExposed(e, 60000));
        // The SUSI grid starts at 896, so cell 4 is CV 900. It lands at SusiCV index 3 and leaves
        // MainCV index 3 alone.
        e->SelectTabCfigVars(5);
        QCOMPARE(e->CurrGrid(), 12);
        QCOMPARE(cell(e, 0)->text(), QStringLiteral("896"));
        rightClick(e, 4);
        QCOMPARE(frmConfigVarsChild<QLabel>(e, "lblCVVNum")->text(), QStringLiteral("900"));
        QCOMPARE(frmConfigVarsChild<QLabel>(e, "lblCVVDesc")->text(), QStringLiteral("Manufacturer ID Number"));
        typeValue(e, QStringLiteral("12"));
        QCOMPARE(e->session().EditItem.SusiCV(3), 12);
        QCOMPARE(e->session().EditItem.MainCV(3), 0);
        // Back on tab 0, the same cell writes the main CV instead, and the SUSI value entered
        // before stays unchanged.
        e->SelectTabCfigVars(0);
        QCOMPARE(e->CurrGrid(), 0);
        rightClick(e, 4);
        typeValue(e, QStringLiteral("13"));
        QCOMPARE(e->session().EditItem.SusiCV(3), 12);
        QCOMPARE(e->session().EditItem.MainCV(3), 13);
    }

    void featurePagesAreReachedFromEditCVs()
    {
        // A loco's Speed, Funct'n and SUSI tabs open their pages; an edit there reaches the grid and the item.
        frmConfigVars *e = openRow(rowOf(QStringLiteral("GP9 #1752 - Road Switcher")));
        QVERIFY(e);
        e->show();
        QVERIFY(QTest::qWaitForWindowExposed(e, 60000));
        auto *tabs = frmConfigVarsChild<QTabWidget>(e, "sstCfigVars");
        // The Speed, Funct'n and SUSI tabs are 2, 3 and 5; the Pages tab, 4, is not part of this
        // check.
        for (int t : {2, 3, 5})
            QVERIFY(tabs->isTabEnabled(t));
        e->SelectTabCfigVars(2);
        QVERIFY(frmConfigVarsChild<QWidget>(e, "fraSpeedPage")->isVisible());
        // Enter in the speed page's first box stores 7 at MainCV index 2, and cell 3 of the base
        // grid then shows 007, so the page and the grid work on the same copy.
        auto *accel = frmConfigVarsChild<QLineEdit>(e, "txtSpdAdj0");
        accel->setFocus();
        accel->selectAll();
        QTest::keyClicks(accel, QStringLiteral("7"));
        QTest::keyClick(accel, Qt::Key_Return);
        QCOMPARE(e->session().EditItem.MainCV(2), 7);
        QCOMPARE(cell(e, 3)->text(), QStringLiteral("007"));
        e->SelectTabCfigVars(3);
        QVERIFY(frmConfigVarsChild<QWidget>(e, "fraFunctionPage")->isVisible());
        e->SelectTabCfigVars(5);
        QVERIFY(frmConfigVarsChild<QWidget>(e, "fraSusiPage")->isVisible());
        // Program stays disabled on the SUSI page in this setup.
        QVERIFY(!frmConfigVarsChild<QPushButton>(e, "cmdProgram")->isEnabled());
        messages.answer(Msg::No);
        e->cmdQuitCV_Click();
        QTRY_VERIFY_WITH_TIMEOUT(editors().isEmpty(), 60000);
    }

    void configPageWritesItsCvsByMeaning()
    {
        frmConfigVars *e = openRow(rowOf(QStringLiteral("GP9 #1752 - Road Switcher")));
        e->show();
        QVERIFY(QTest::qWaitForWindowExposed(e, 60000));
        e->SelectTabCfigVars(1);
        // The box is clicked on its indicator. Only bit 0x20 of CV 29 may flip, and the box must
        // then show the new state of that bit.
        const quint8 cv29 = e->session().EditItem.MainCV(28);
        auto *ext = frmConfigVarsChild<QCheckBox>(e, "chkCfgBas0");
        frmConfigVarsClickBox(ext);
        QCOMPARE(e->session().EditItem.MainCV(28), quint8(cv29 ^ 0x20));
        QCOMPARE(ext->isChecked(), bool((cv29 ^ 0x20) & 0x20));
        // Flag positions 1 and 2 read EP after this edit.
        QCOMPARE(e->session().EditItem.ItemFlags().mid(1, 2), QStringLiteral("EP"));
        QVERIFY(frmConfigVarsChild<QPushButton>(e, "cmdUpdate")->isEnabled());

        // A key on a bit box changes nothing.
        auto *fwdDc = frmConfigVarsChild<QCheckBox>(e, "chkAutoStop0");
        // Choosing parameter page 1 brings up the auto-stop boxes; the wait lets the box gain a
        // real size before it is clicked.
        frmConfigVarsChild<QRadioButton>(e, "optCfgSel1")->click();
        QTRY_VERIFY_WITH_TIMEOUT(fwdDc->isVisible() && fwdDc->width() > 0, 60000);
        // Space on this box must leave bit 0x20 of CV 27 (index 26) unchanged; only the click on
        // the indicator sets it.
        QTest::keyClick(fwdDc, Qt::Key_Space);
        QCOMPARE(e->session().EditItem.MainCV(26) & 0x20, 0);
        frmConfigVarsClickBox(fwdDc);
        QCOMPARE(e->session().EditItem.MainCV(26) & 0x20, 0x20);

        // The PWM period is stored as its CV 9 code and shown as the period that code gives.
        auto *pwm = frmConfigVarsChild<QLineEdit>(e, "txtPWM");
        pwm->setFocus();
        pwm->selectAll();
        QTest::keyClicks(pwm, QStringLiteral("300"));
        QTest::keyClick(pwm, Qt::Key_Return);
        // Typing 300 stores code 36 at index 8 (CV 9), and the box is rewritten as 294, the period
        // that code gives back.
        QCOMPARE(e->session().EditItem.MainCV(8), 36);
        QCOMPARE(pwm->text(), QStringLiteral("294"));

        // "1234" keeps "234", above the EMF limit: refused, nothing stored.
        auto *emf = frmConfigVarsChild<QLineEdit>(e, "txtEMF");
        const quint8 cv10 = e->session().EditItem.MainCV(9);
        emf->setFocus();
        emf->selectAll();
        // Only three digits fit, so 1234 leaves 234. The refusal comes while typing, so the test
        // waits for the question instead of pressing a key to leave the box.
        QTest::keyClicks(emf, QStringLiteral("1234"));
        QVERIFY(QTest::qWaitFor([&] { return !messages.asked().isEmpty(); }, 60000));
        QCOMPARE(messages.titles().last(), QStringLiteral("Entry Value Error"));
        QCOMPARE(messages.asked().last().message,
                 QStringLiteral("EMF Feedback Cutout values must be between 001 and 128"));
        // The box returns to 000, and CV 10 keeps the value read before typing.
        QCOMPARE(emf->text(), QStringLiteral("000"));
        QCOMPARE(e->session().EditItem.MainCV(9), cv10);

        // "TRIX" sets CV 12 to 8 once the power source may be chosen.
        if (!frmConfigVarsChild<QRadioButton>(e, "optCfgSel3")->isEnabled())
            frmConfigVarsClickBox(frmConfigVarsChild<QCheckBox>(e, "chkCfgBas3"));
        QVERIFY(frmConfigVarsChild<QRadioButton>(e, "optCfgSel3")->isEnabled());
        frmConfigVarsChild<QRadioButton>(e, "optCfgSel3")->click();
        QTRY_VERIFY_WITH_TIMEOUT(frmConfigVarsChild<QRadioButton>(e, "optCfgPwr3")->isVisible(), 60000);
        frmConfigVarsClickBox(frmConfigVarsChild<QRadioButton>(e, "optCfgPwr3"));
        // Choosing the fourth power option writes 8 to index 11, which is CV 12.
        QCOMPARE(e->session().EditItem.MainCV(11), 8);
        QVERIFY(frmConfigVarsChild<QRadioButton>(e, "optCfgPwr3")->isChecked());
        messages.answer(Msg::No);
        e->cmdQuitCV_Click();
        QTRY_VERIFY_WITH_TIMEOUT(editors().isEmpty(), 60000);
    }

    // An assistive tool's Toggle on any box or option of the editor acts as a click does: the working copy (or
    // what the window shows of it) follows, and the box shows what the working copy holds.
    void assistiveToggleActsAsAClick()
    {
        const QString gp9 = QStringLiteral("GP9 #1752 - Road Switcher"), blank = QStringLiteral("Blank Item #9"),
                      yard = QStringLiteral("Yard Throat Turnouts");
        using Witness = std::function<int(frmConfigVars *)>;
        // cvBit takes a CV number counted from 1 and tests its mask at index cv - 1, giving 0 or
        // 1.
        auto cvBit = [](int cv, int mask) -> Witness {
            return [cv, mask](frmConfigVars *e) { return e->session().EditItem.MainCV(cv - 1) & mask ? 1 : 0; };
        };
        // slot reads one hidden slot of the working copy as a number.
        auto slot = [](int i) -> Witness {
            return [i](frmConfigVars *e) { return int(e->session().EditItem.HiddenCV(i)); };
        };
        struct Case {
            QString item;
            // Each case also names the tab to open on, an optional step run after opening, a
            // witness that reads one number, and the value that number must reach.
            int outputs; // an NCE accessory with this many outputs; 0 leaves the stored item as it is
            int tab;
            const char *box;
            std::function<void(frmConfigVars *)> before;
            Witness witness;
            int expected; // -1: the opposite of what it was
        };
        // Worked case: chkCfgBas0 on the GP9 reads bit 0x20 of CV 29; if that bit was 0, want is 1
        // and the toggle must set it.
        const std::vector<Case> cases = {
            {gp9, 0, 1, "chkCfgBas0", {}, cvBit(29, 0x20), -1},
            {gp9,
             0,
             1,
             "optCfgSel1",
             {},
             [](frmConfigVars *e) {
                 return e->findChild<QStackedWidget *>(QStringLiteral("fraCfgPars"))->currentIndex();
             },
             1},
            {gp9, 0, 1, "optCfgPwr3",
             [](frmConfigVars *e) {
                 if (!e->findChild<QAbstractButton *>(QStringLiteral("optCfgSel3"))->isEnabled())
                     frmConfigVarsToggle(e->findChild<QAbstractButton *>(QStringLiteral("chkCfgBas3")));
             },
             [](frmConfigVars *e) { return int(e->session().EditItem.MainCV(11)); }, 8},
            {gp9,
             0,
             4,
             "chkAddIndxPgs",
             {},
             [](frmConfigVars *e) { return e->session().EditItem.IndexPages() > 0 ? 1 : 0; },
             -1},
            {gp9, 0, 4, "optIndexPg1", {}, [](frmConfigVars *e) { return e->ViewBlock(); }, 16},
            {gp9, 0, 4, "optSelViewCV1", {}, [](frmConfigVars *e) { return e->ViewBlock(); }, 1},
            {gp9, 0, 4, "chkShowAll",
             [](frmConfigVars *e) {
                 // The same maker and view as the grey-cell test, so Show All has index CVs to act
                 // on.
                 e->chooseMaker(3);
                 e->selectView(1, 0);
             },
             [this](frmConfigVars *) { return state->cveditor().bAllIndexCVs ? 1 : 0; }, -1},
            {gp9, 0, 0, "chkCVVBit7", [](frmConfigVars *e) { rightClick(e, 2); },
             [](frmConfigVars *e) {
                 // The value editor is opened on cell 2 first, and bit 7 is read back from the
                 // decimal text (128 = bit 7).
                 return e->findChild<QLineEdit *>(QStringLiteral("txtCVVal0"))->text().toInt() & 128 ? 1 : 0;
             },
             -1},
            {blank,
             0,
             0,
             "optTypeLoco",
             {},
             [](frmConfigVars *e) {
                 // 2 for an accessory, 1 for a locomotive, 0 otherwise; the loco option must move
                 // the blank item to 1.
                 return e->session().isAccessory() ? 2 : e->session().EditItem.ItemType() == clsItem::TypeLoco ? 1 : 0;
             },
             1},
            {blank, 0, 0, "chkManAcsy",
             [](frmConfigVars *e) {
                 // The manual box is first made reachable by toggling the accessory type option.
                 frmConfigVarsToggle(e->findChild<QAbstractButton *>(QStringLiteral("optTypeAcsy")));
             },
             [](frmConfigVars *e) { return e->session().EditItem.isManual() ? 1 : 0; }, 1},
            {yard, 2, 1, "chkAccParm0", {}, cvBit(29, 0x20), -1},
            {yard, 2, 1, "chkAccAux0", {}, cvBit(2, 0x01), -1},
            {yard, 2, 1, "chkAccProg", {}, slot(112), 0},
            {yard, 2, 1, "chkAccNCE", {}, slot(116), 0},
            {yard, 2, 1, "chkNCEMark2", {}, slot(117), 1},
            {yard, 2, 2, "chkSeqAddrs", {}, slot(115), 1},
            {yard, 2, 2, "chkNCEOpts3", {}, slot(32), 1},
            {yard, 2, 2, "optAccAdPrg1", {}, slot(114), 1},
        };
        for (const Case &c : cases) {
            const int row = rowOf(c.item);
            QVERIFY(row > 0);
            if (c.outputs)
                frmConfigVarsNceAccessory(storedItem(row), c.outputs);
            frmConfigVars *e = openShown(c.item, c.tab);
            QVERIFY2(e, c.box);
            if (c.before)
                c.before(e);
            auto *box = e->findChild<QAbstractButton *>(QString::fromLatin1(c.box));
            QVERIFY2(box && box->isEnabled(), c.box);
            const int was = c.witness(e);
            // want is the reverse of was when expected is -1, and the fixed value otherwise.
            // Requiring was != want means a toggle that does nothing cannot pass.
            const int want = c.expected < 0 ? !was : c.expected;
            QVERIFY2(was != want, c.box);
            QVERIFY2(frmConfigVarsToggle(box), c.box);
            // Processing events lets any handler queued by the toggle run before the witness reads
            // again.
            QCoreApplication::processEvents();
            QVERIFY2(c.witness(e) == want,
                     qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(c.box)).arg(c.witness(e))));
            // The box's own check state is compared only for check boxes whose witness is 0 or 1;
            // an expected value above 1, such as 16 or 8, is not a check state.
            if (qobject_cast<QCheckBox *>(box) && c.expected <= 1)
                QVERIFY2(box->isChecked() == bool(want), c.box);
            // Closed and freed before the next case opens the same item again.
            const QPointer<frmConfigVars> closing(e);
            messages.answer(Msg::No);
            e->cmdQuitCV_Click();
            // The guarded pointer turns null only once the editor object is deleted, not merely
            // hidden.
            QTRY_VERIFY_WITH_TIMEOUT(closing.isNull(), 60000);
        }
    }

    // A refused entry shows one message, after the key, however the box is then left; a value the editor put in a
    // box is never refused.
    void entryBoxRefusesOnce_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("prep"); // "nce1"/"nce2": an NCE accessory with 1/2 outputs; "lightit"
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("typedShows"); // the box once the keys are in
        QTest::addColumn<QString>("after");      // the box once the message has been answered
        QTest::addColumn<int>("slot");           // a hidden accessory slot the refusal stores (-1: nothing stored)
        QTest::addColumn<int>("slotValue");
        const QString gp9 = QStringLiteral("GP9 #1752 - Road Switcher"), yard = QStringLiteral("Yard Throat Turnouts");
        // 64 characters is the description limit. One more typed character is refused, and the box
        // keeps the 64.
        const QString desc64 = QString(64, QLatin1Char('d'));
        const QString byteError = QStringLiteral("Parameter values must be between 000 and 255");
        // Messages are matched by prefix, so leading spaces count, and some rows such as the PWM
        // one give only the start of the message.
        QTest::newRow("primary address") << gp9 << "" << 0 << "txtPrimAddr"
                                         << "200"
                                         << "Primary Address must be between 001 and 127"
                                         << "000"
                                         << "000" << -1 << 0;
        QTest::newRow("user identifier") << gp9 << "" << 0 << "txtUserID0"
                                         << "256"
                                         << "User Identity values must be between 000 and 255"
                                         << "000"
                                         << "000" << -1 << 0;
        QTest::newRow("user identifier 2") << gp9 << "" << 0 << "txtUserID1"
                                           << "300"
                                           << "User Identity values must be between 000 and 255"
                                           << "000"
                                           << "000" << -1 << 0;
        QTest::newRow("description") << gp9 << "" << 0 << "txtItemDesc" << desc64 + QLatin1Char('e')
                                     << "Item Description is limited to 64 Characters" << desc64 << desc64 << -2 << 0;
        QTest::newRow("EMF cutout") << gp9 << "" << 1 << "txtEMF"
                                    << "129"
                                    << "EMF Feedback Cutout values must be between 001 and 128"
                                    << "000"
                                    << "000" << -1 << 0;
        QTest::newRow("packet time-out") << gp9 << "" << 1 << "txtPktTO"
                                         << "256"
                                         << "Packet Timeout values must be between 000 and 255"
                                         << "000"
                                         << "000" << -1 << 0;
        QTest::newRow("PWM period") << gp9 << "" << 1 << "txtPWM"
                                    << "40000"
                                    << "PWM Period values must be between"
                                    << "000"
                                    << "000" << -1 << 0;
        QTest::newRow("acceleration") << gp9 << "" << 2 << "txtSpdAdj0"
                                      << "256" << byteError << "000"
                                      << "000" << -1 << 0;
        QTest::newRow("SUSI volume") << gp9 << "" << 5 << "txtSUOutVal0"
                                     << "256" << byteError << "000"
                                     << "000" << -1 << 0;
        QTest::newRow("time on") << yard << "nce2" << 1 << "txtAccTim0"
                                 << "256"
                                 << "  Time On value must be between 000 and 255"
                                 << "000"
                                 << "000" << -1 << 0;
        // Four digits fit, so 2045 is refused on the last key and the box is reset to 0001.
        QTest::newRow("output address, typed") << yard << "nce2" << 2 << "txtAccOPAdd0"
                                               << "2045"
                                               << " Output Address must be between 0001 and 2044"
                                               << "0001"
                                               << "0001" << -1 << 0;
        // Zero passes the keys; leaving refuses it and stores the first address.
        QTest::newRow("output address, left") << yard << "nce2" << 2 << "txtAccOPAdd1"
                                              << "0"
                                              << "  Output Address must be between 0001 and 2044"
                                              << "0"
                                              << "0001" << 1 << 1;
        QTest::newRow("NCE timing") << yard << "nce1" << 2 << "txtNCETime0"
                                    << "256"
                                    << "  Time Value must be between 000 and 255"
                                    << "000"
                                    << "000" << -1 << 0;
        // The Switch-Kat message carries text after the range, including CR LF pairs; only its
        // start up to (Switch-Kat is matched.
        QTest::newRow("Switch-Kat timing") << yard << "nce1" << 2 << "txtNCETime2"
                                           << "999"
                                           << "  Time Value must be between 000 and 255   \r\n\r\n(Switch-Kat"
                                           << "000"
                                           << "000" << -1 << 0;
        // A refused linked turnout resets to 0000, not to 0001 as an output address does.
        QTest::newRow("linked turnout") << yard << "nce2" << 3 << "txtLinked0"
                                        << "2045"
                                        << " Turnout Address must be between 0001 and 2044"
                                        << "0000"
                                        << "0000" << -1 << 0;
        QTest::newRow("Light-It brightness") << yard << "lightit" << 2 << "txtLiteBright0"
                                             << "256"
                                             << "Brightness values must be between 000 and 255"
                                             << "000"
                                             << "000" << -1 << 0;
    }
    void entryBoxRefusesOnce()
    {
        QFETCH(QString, item);
        QFETCH(QString, prep);
        QFETCH(int, tab);
        QFETCH(QString, box);
        QFETCH(QString, typed);
        QFETCH(QString, message);
        QFETCH(QString, typedShows);
        QFETCH(QString, after);
        QFETCH(int, slot);
        QFETCH(int, slotValue);
        const int row = rowOf(item);
        QVERIFY(row > 0);
        // nce1 and nce2 take their output count from the digits after nce; lightit uses one output
        // and then sets flag position 6 to L.
        if (prep.startsWith(QLatin1String("nce")))
            frmConfigVarsNceAccessory(storedItem(row), prep.mid(3).toInt());
        if (prep == QLatin1String("lightit")) {
            frmConfigVarsNceAccessory(storedItem(row), 1);
            storedItem(row).setFlagAt(6, u'L');
        }
        frmConfigVars *e = openShown(item, tab);
        QVERIFY(e);
        auto *field = e->findChild<QLineEdit *>(box);
        QVERIFY(field);
        QTRY_VERIFY_WITH_TIMEOUT(field->isVisible() && field->isEnabled(), 60000);
        // A copy of the working item taken before typing, to compare against after the refusal.
        const clsItem before = e->session().EditItem;
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, typed);
        // typedShows is what survives the keys: a refused key resets the box at once, while the
        // zero in the left-address case passes through untouched.
        QCOMPARE(field->text(), typedShows);
        // The focus leaves the box before the message comes up, and Enter is pressed in it too.
        QTest::keyClick(field, Qt::Key_Return);
        QTest::keyClick(field, Qt::Key_Tab);
        QVERIFY(QTest::qWaitFor([&] { return !messages.asked().isEmpty(); }, 60000));
        QCoreApplication::processEvents();
        // Exactly one question, even though both Enter and Tab followed the keys.
        QCOMPARE(messages.asked().size(), 1);
        QCOMPARE(messages.asked().front().title, QStringLiteral("Entry Value Error"));
        QVERIFY2(messages.asked().front().message.startsWith(message), qPrintable(messages.asked().front().message));
        QCOMPARE(field->text(), after);
        // The text left behind after the refusal is also selected.
        QCOMPARE(field->selectedText(), after);
        // What a refusal leaves stored: nothing, or the value the box was set back to.
        const clsItem &now = e->session().EditItem;
        // -1 requires every main CV and hidden slot to be unchanged; a slot of 0 or above must
        // hold slotValue.
        if (slot == -1) {
            for (int i = 0; i < 256; ++i)
                QVERIFY2(now.MainCV(i) == before.MainCV(i), qPrintable(QStringLiteral("CV %1").arg(i + 1)));
            for (int i = 0; i < 128; ++i)
                QVERIFY2(now.HiddenCV(i) == before.HiddenCV(i), qPrintable(QStringLiteral("slot %1").arg(i)));
        } else if (slot >= 0) {
            QCOMPARE(int(now.HiddenCV(slot)), slotValue);
        }

        // What the editor shows is not typed: entering and leaving the box asks nothing.
        field->setText(typed.left(64));
        field->setFocus();
        QTest::keyClick(field, Qt::Key_End);
        QTest::keyClick(field, Qt::Key_Return);
        QTest::keyClick(field, Qt::Key_Tab);
        QCoreApplication::processEvents();
        QCOMPARE(messages.asked().size(), 1);
        const QPointer<frmConfigVars> closing(e);
        messages.answer(Msg::No);
        e->cmdQuitCV_Click();
        QTRY_VERIFY_WITH_TIMEOUT(closing.isNull(), 60000);
    }

    void valueEditorRefusesAValueAbove255()
    {
        frmConfigVars *e = openRow(rowOf(QStringLiteral("GP9 #1752 - Road Switcher")));
        e->show();
        QVERIFY(QTest::qWaitForWindowExposed(e, 60000));
        rightClick(e, 2);
        auto *dec = frmConfigVarsChild<QLineEdit>(e, "txtCVVal0");
        dec->selectAll();
        QTest::keyClicks(dec, QStringLiteral("1234"));
        // Only three digits fit, so 1234 leaves 234, shown in hex as EA.
        QCOMPARE(dec->text(), QStringLiteral("234"));
        QCOMPARE(frmConfigVarsChild<QLineEdit>(e, "txtCVVal1")->text(), QStringLiteral("EA"));
        // One more digit takes the value out of range. The refusal resets the decimal box to 000
        // and the hex box to 00.
        QTest::keyClicks(dec, QStringLiteral("6"));
        QCOMPARE(messages.titles().last(), QStringLiteral("CV Value Error"));
        QCOMPARE(dec->text(), QStringLiteral("000"));
        QCOMPARE(frmConfigVarsChild<QLineEdit>(e, "txtCVVal1")->text(), QStringLiteral("00"));
        // Setting bits 7 and 0 from zero gives 128 + 1 = 129, hex 81.
        frmConfigVarsChild<QCheckBox>(e, "chkCVVBit7")->click();
        frmConfigVarsChild<QCheckBox>(e, "chkCVVBit0")->click();
        QCOMPARE(dec->text(), QStringLiteral("129"));
        QCOMPARE(frmConfigVarsChild<QLineEdit>(e, "txtCVVal1")->text(), QStringLiteral("81"));
    }

    // The editor closed (Close pressed by an assistive tool) while a message asked from one of its handlers runs
    // its own loop: the window is freed only once that handler has returned.
    void closedWhileItsMessageIsOpenOutlivesIt()
    {
        // The test's whileOpen hook below receives a done callback, which the test calls to end
        // the message.
        ModalMessages modal;
        window->setMessageService(&modal);
        frmConfigVars *e = openShown(QStringLiteral("GP9 #1752 - Road Switcher"), 0);
        QVERIFY(e);
        const QPointer<frmConfigVars> ed(e);
        rightClick(e, 2);
        auto *dec = frmConfigVarsChild<QLineEdit>(e, "txtCVVal0");
        auto *quit = frmConfigVarsChild<QPushButton>(e, "cmdQuitCV");
        QVERIFY(dec && quit);
        bool pressed = false, freedWhileOpen = false;
        QObject watch;
        modal.whileOpen = [&](const std::function<void()> &done) {
            // Quit is pressed through its accessible Press action while the message is up; the
            // click handler then queues a zero-delay step on watch.
            connect(quit, &QPushButton::clicked, &watch, [&, done] {
                pressed = true;
                // Anything the close queued for deletion runs inside this loop, as while the user reads the message.
                QTimer::singleShot(0, &watch, [&, done] {
                    // Delivering deferred deletes by hand here frees anything the close queued, so
                    // a null ed at this point would mean the editor was freed under its own
                    // handler.
                    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                    freedWhileOpen = ed.isNull();
                    done();
                });
            });
            QAccessibleInterface *a = QAccessible::queryAccessibleInterface(quit);
            QVERIFY(a && a->actionInterface());
            a->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        };
        dec->setFocus();
        dec->selectAll();
        // 256 is out of range and raises the message, and the hook above runs inside it.
        QTest::keyClicks(dec, QStringLiteral("256"));
        QVERIFY(pressed);
        QVERIFY(!freedWhileOpen);
        QCOMPARE(modal.shown, QStringList{QStringLiteral("CV Value must be between 0 and 255")});
        // Once the handler returns, the editor is freed and the open-editor count is back to 0.
        QVERIFY(QTest::qWaitFor([&] { return ed.isNull(); }, 60000));
        QVERIFY(editors().isEmpty());
        QCOMPARE(state->iOpenEditors, 0);
        // The scripted service goes back on the window, because modal is local and ends with this
        // test.
        window->setMessageService(&messages);
    }

    void clipboardCopiesBetweenTwoEditors()
    {
        frmConfigVars *from = openRow(rowOf(QStringLiteral("GP9 #1752 - Road Switcher")));
        frmConfigVars *to = openRow(rowOf(QStringLiteral("SD40-2 #7029 - Mainline")));
        QVERIFY(from && to && from != to);
        // Two editors on two different items, so two count as open.
        QCOMPARE(state->iOpenEditors, 2);
        QVERIFY(!frmConfigVarsChild<QPushButton>(to, "cmdPasteMnCV")->isEnabled());
        // Copy All sets the shared bCVsCopied flag and enables paste in the editor that copied.
        frmConfigVarsChild<QPushButton>(from, "cmdCopyAllCV")->click();
        QVERIFY(state->cveditor().bCVsCopied);
        QVERIFY(frmConfigVarsChild<QPushButton>(from, "cmdPasteMnCV")->isEnabled());
        // The other editor follows the clipboard when its paste rule runs again (here: a maker change).
        QVERIFY(!frmConfigVarsChild<QPushButton>(to, "cmdPasteMnCV")->isEnabled());
        // A maker change runs the paste rule of the second editor again.
        to->chooseMaker(3);
        QVERIFY(frmConfigVarsChild<QPushButton>(to, "cmdPasteMnCV")->isEnabled());
        frmConfigVarsChild<QPushButton>(to, "cmdPasteMnCV")->click();
        // After paste, CV 1 (index 0) reads 3 and CV 29 (index 28) reads 6; the editor counts as
        // changed and flag position 3 is P.
        QCOMPARE(to->session().EditItem.MainCV(0), 3);
        QCOMPARE(to->session().EditItem.MainCV(28), 6);
        QVERIFY(to->bCVsChanged());
        QCOMPARE(to->session().EditItem.flagAt(3), u'P');
    }
    void theListUnlocksWhateverOrderTheWindowsCloseIn()
    {
        // An editor open, then a window that blocks the list (the consist status view), the editor closed first.
        frmConfigVars *e = openRow(rowOf(QStringLiteral("SD40-2 #7029 - Mainline")));
        QVERIFY(e);
        // With an editor open, File Open is disabled.
        QVERIFY(!window->itemEnabled(QStringLiteral("mnuFileOpen")));
        // Built over iOpenEditors with -1000 and a callback that sets the dialog lock; the checks
        // below show the list stays locked until release().
        CountHold consistView(state->iOpenEditors, -1000, [this] { window->locks().SetDialogLock(); });
        e->cmdQuitCV_Click();
        QTRY_VERIFY_WITH_TIMEOUT(editors().isEmpty(), 60000);
        // Closing the editor first does not unlock the list while the hold remains.
        QVERIFY(!window->itemEnabled(QStringLiteral("mnuFileOpen")));
        consistView.release();
        // After release the count is 0, and File Open, File New and Edit Cut are all enabled
        // again.
        QCOMPARE(state->iOpenEditors, 0);
        QVERIFY(window->itemEnabled(QStringLiteral("mnuFileOpen")));
        QVERIFY(window->itemEnabled(QStringLiteral("mnuFileNew")));
        QVERIFY(window->itemEnabled(QStringLiteral("mnuEditCut")));
    }

    void twoNewConsistsTakeDifferentAddresses()
    {
        std::vector<clsItem> &list = items->listState().ItemList;
        // Two blank items are appended and the list refreshed; the test takes them to be the last
        // two shown rows.
        list.push_back(clsItem::blankTemplate());
        list.push_back(clsItem::blankTemplate());
        items->controller().RefreshItemList();
        const int rows = items->controller().shownRows();
        frmConfigVars *first = openRow(rows - 1);
        frmConfigVars *second = openRow(rows);
        QVERIFY(first && second && first != second);
        frmConfigVarsChild<QRadioButton>(first, "optTypeCnst")->click();
        frmConfigVarsChild<QRadioButton>(second, "optTypeCnst")->click();
        // Both items become consists with nonzero addresses that differ from each other.
        QVERIFY(first->session().isConsist() && second->session().isConsist());
        QVERIFY(first->session().consistAddress() != 0);
        QVERIFY(second->session().consistAddress() != 0);
        QVERIFY(first->session().consistAddress() != second->session().consistAddress());
        // A discarded consist gives its address back.
        const int freed = first->session().consistAddress();
        messages.answer(Msg::No);
        first->cmdQuitCV_Click();
        QTRY_COMPARE_WITH_TIMEOUT(editors().size(), 1, 60000);
        // One editor remains, and the consist status entry for the discarded address reads N.
        QCOMPARE(cved->consistStatus().at(freed), QChar(u'N'));
    }
};

// The test class declares Q_OBJECT inside this source file, so the moc output included after it is
// needed to build it.
MORVANE_QTEST_MAIN(ConfigVarsTest)
#include "frmConfigVarsTest.moc"
