// The speed, speed-table, function mapping and SUSI pages as a user meets them in the CV editor: values typed,
// options released, sliders moved by keys, wheel and mouse, tables saved into the working copy and shown in
// the grid, refused entries reported, and the speed-table buffers shared by two editors.
#include "TestMain.h"
#include "EditorHostFake.h"
#include "cveditor/CvCatalogue.h"
#include "cveditor/CvClipboard.h"
#include "cveditor/CvEditorHost.h"
#include "cveditor/DecoderFeatures.h"
#include "cveditor/FeaturePages.h"
#include "cveditor/SpeedTableView.h"
#include "cveditor/frmConfigVars.h"
#include "core/state/TurnoutTables.h"
#include "platform/ScriptedMessages.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QListWidget>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>

#include <memory>

#include <gtest/gtest.h>

namespace {

// A host whose station can be switched on: `station` answers both connected() and
// takeLinkForTransfer(), so with it false no run gets the link. Every queued command is kept in
// order for the test to compare, the queue always reports success and is reported empty at once,
// and each return of the link is counted.
class PagesHost : public EditorHostFake
{
public:
    // Returned by reference, so the editor's commits land in this vector: Update Item leaves the
    // old entry marked deleted and a new one after it, as the last test checks.
    std::vector<clsItem> &itemList() override { return items; }
    bool connected() const override { return station; }
    ConsistCommands::Connection connection() const override { return conn; }
    bool takeLinkForTransfer() override { return station; }
    // Appends rather than replaces, so a run made of several calls still shows all its commands in
    // the order they were queued; returning true means no test here sees a refused queue.
    bool queueCommands(const std::vector<QByteArray> &c) override
    {
        queued.insert(queued.end(), c.begin(), c.end());
        return true;
    }
    bool waitQueueEmpty() override { return true; }
    // The Light-It reset test expects exactly one return after one accepted reset; a second return
    // would show as 2.
    void giveBackLink() override { ++givenBack; }
    const TurnoutTables *turnoutTables() const override { return tables.get(); }

    bool station = false;
    // USB by default; the reset test sets Serial to check that the command bytes differ with the
    // connection.
    ConsistCommands::Connection conn = ConsistCommands::Connection::Usb;
    std::vector<QByteArray> queued;
    int givenBack = 0;
    // Owned by the host and handed out as a const pointer; tests fill TurnoutTable entries at the
    // indexes the accessory's outputs use as addresses, for example 10 and 11.
    std::unique_ptr<TurnoutTables> tables = std::make_unique<TurnoutTables>();

    // The editor opens one row of this list; rows are chosen by index in the Editor wrapper.
    std::vector<clsItem> items;
};

// Unlike a bare findChild, a missing widget records a failure that names it, so a renamed control
// shows up by name in the report; the null is still returned.
template <class T>
T *featurePagesChild(QWidget *w, const QString &name)
{
    T *c = w->findChild<T *>(name);
    EXPECT_NE(c, nullptr) << name.toStdString();
    return c;
}

// Opens a configuration window on one row of the host's list and deletes it at scope end. Held in
// a QPointer, so if the window has already been destroyed the pointer is null and the delete does
// nothing.
struct Editor {
    PagesHost &host;
    QPointer<frmConfigVars> ed;

    Editor(PagesHost &h, int row) : host(h)
    {
        // The key names the row counted from one: row 0 loads as "L1", row 1 as "L2".
        auto s = CvEditSession::load(host.items, QStringLiteral("L%1").arg(row + 1));
        // The loaded session is moved into the editor, which from then on holds the working copy
        // the tests read through item().
        ed = new frmConfigVars(host, CvCatalogue::shared(), std::move(*s));
        ed->show();
    }
    ~Editor() { delete ed; }

    // The working copy inside the editor, not host.items; the host's list changes only through the
    // editor's own commits.
    const clsItem &item() const { return ed->session().EditItem; }
    QTableWidgetItem *cell(int cv) const
    {
        // CVs above 896 are on the SUSI grid and CVs 129 to 896 on the next grid, each offset back
        // to 1 to 128. The cell is at row units+1, column tens+1: CV 942 gives 46, row 7, column
        // 5; CV 29 gives row 10, column 3. ed->grid() is whichever grid is shown, so the cell
        // holds the CV only while that grid is on screen.
        const int k = cv > 896 ? cv - 896 : cv > 128 ? cv - 128 : cv;
        return ed->grid()->item(k % 10 + 1, k / 10 + 1);
    }
    // Changes page by setting the index, with no click on the tab bar.
    void tab(int t) const { ed->findChild<QTabWidget *>(QStringLiteral("sstCfigVars"))->setCurrentIndex(t); }
    // Types into a value box and leaves it.
    void enter(const QString &box, const QString &text) const
    {
        auto *b = featurePagesChild<QLineEdit>(ed, box);
        // Selecting first makes the typed text replace the value; Return then commits it without
        // moving the focus.
        b->setFocus();
        b->selectAll();
        QTest::keyClicks(b, text);
        QTest::keyClick(b, Qt::Key_Return);
    }
    void click(const QString &name) const
    {
        auto *w = featurePagesChild<QWidget>(ed, name);
        // Clicks 6 pixels in from the left at mid-height, so the press lands inside the widget
        // however narrow its label.
        QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(6, w->height() / 2));
    }
    // Toggles a box or an option as an assistive tool does: its state changes with no click.
    void toggleByTool(const QString &name) const
    {
        QAccessibleInterface *a = QAccessible::queryAccessibleInterface(featurePagesChild<QAbstractButton>(ed, name));
        // An ASSERT here returns only from this helper: the calling test keeps running after the
        // failure, but doAction is skipped.
        ASSERT_TRUE(a && a->actionInterface());
        a->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    }
    // Fires the button's click directly, with no mouse position, unlike click() above.
    void press(const QString &name) const { featurePagesChild<QPushButton>(ed, name)->click(); }
};

// A locomotive at primary address 3 (CV1 is slot 0, each CV at its number minus one) with all ten
// flags blank and CV29 as given: 0x26 shows the 28-step option checked, 0x02 is the plain case
// most tests use.
clsItem featurePagesLoco(int cv29)
{
    clsItem it = clsItem::blankTemplate();
    it.setItemType(clsItem::TypeLoco);
    it.setDescription(QStringLiteral("Mogul"));
    it.setItemFlags(QStringLiteral("___________").left(10));
    it.setMainCV(0, 3);
    it.setMainCV(28, quint8(cv29));
    return it;
}

// Flag characters two and three; from all underscores the tests expect "EP" here once the working
// copy has been edited.
QString flags23(const clsItem &it) { return it.ItemFlags().mid(1, 2); }

} // namespace

TEST(FeaturePages, AdjustmentBoxStoresTheValueAndRefusesAboveByte)
{
    PagesHost host;
    host.items.push_back(featurePagesLoco(0x02));
    Editor e(host, 0);
    e.tab(2);
    e.enter(QStringLiteral("txtSpdAdj0"), QStringLiteral("5"));
    // txtSpdAdj0 is CV3, so slot 2 takes the value, the box pads it to three digits and grid cell
    // CV 3 shows the same.
    EXPECT_EQ(e.item().MainCV(2), 5);
    EXPECT_EQ(featurePagesChild<QLineEdit>(e.ed, QStringLiteral("txtSpdAdj0"))->text(), QStringLiteral("005"));
    EXPECT_EQ(e.cell(3)->text(), QStringLiteral("005"));
    EXPECT_EQ(flags23(e.item()), QStringLiteral("EP"));
    EXPECT_TRUE(featurePagesChild<QPushButton>(e.ed, QStringLiteral("cmdUpdate"))->isEnabled());

    // Four digits keep the last three; above 255 is refused on the key and the CV keeps its value.
    auto *box = featurePagesChild<QLineEdit>(e.ed, QStringLiteral("txtSpdAdj1"));
    box->setFocus();
    box->selectAll();
    QTest::keyClicks(box, QStringLiteral("1234"));
    // Typing the fourth digit drops the first: "1234" reads "234".
    EXPECT_EQ(box->text(), QStringLiteral("234"));
    box->selectAll();
    QTest::keyClicks(box, QStringLiteral("256"));
    // The message follows the key; leaving the box on the reset text adds none.
    QTest::keyClick(box, Qt::Key_Return);
    // The refusal message is posted rather than shown inside the key handler, so the test waits
    // for it and then lets pending events finish.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !host.messages.asked().isEmpty(); }, 60000));
    QCoreApplication::processEvents();
    ASSERT_EQ(host.messages.titles(), QStringList{QStringLiteral("Entry Value Error")});
    EXPECT_TRUE(host.messages.asked().front().message.startsWith(
        QStringLiteral("Parameter values must be between 000 and 255")));
    EXPECT_EQ(box->text(), QStringLiteral("000"));
    // After the refusal the box holds "000", and Return stores that text: slot 3, CV4, reads 0.
    EXPECT_EQ(e.item().MainCV(3), 0);

    // CV25 chooses the full table's mid step.
    e.enter(QStringLiteral("txtSpdAdj4"), QStringLiteral("130"));
    // CV25 is read back through the feature pages' full-table mid step, not through a grid cell.
    EXPECT_EQ(e.ed->features()->iSpTblMidStep(), 3);
}

TEST(FeaturePages, StepOptionsChangeTheMode)
{
    PagesHost host;
    host.items.push_back(featurePagesLoco(0x26));
    Editor e(host, 0);
    e.tab(2);
    EXPECT_TRUE(featurePagesChild<QRadioButton>(e.ed, QStringLiteral("opt28Step"))->isChecked());
    // The 14-step option clears 0x02 in CV29: 0x26 becomes 0x24, which the grid shows as "036".
    e.click(QStringLiteral("opt14Step"));
    EXPECT_EQ(e.item().MainCV(28), 0x24);
    EXPECT_EQ(e.item().SpeedSteps(), 14);
    EXPECT_TRUE(featurePagesChild<QRadioButton>(e.ed, QStringLiteral("opt14Step"))->isChecked());
    EXPECT_FALSE(featurePagesChild<QCheckBox>(e.ed, QStringLiteral("chkCfgBas4"))->isChecked());
    EXPECT_EQ(e.cell(29)->text(), QStringLiteral("036"));

    // 128 steps leaves CV29 at 0x24; the working copy's SpeedSteps() alone tells it from 14.
    e.click(QStringLiteral("opt128Step"));
    EXPECT_EQ(e.item().SpeedSteps(), 128);
    EXPECT_EQ(e.item().MainCV(28), 0x24);
    EXPECT_TRUE(featurePagesChild<QRadioButton>(e.ed, QStringLiteral("opt128Step"))->isChecked());
}

TEST(FeaturePages, OptionsAndBoxesFollowTheirStateHoweverItChanged)
{
    PagesHost host;
    host.items.push_back(featurePagesLoco(0x26));
    clsItem lite = clsItem::blankTemplate();
    lite.setItemType(clsItem::TypeAccessory);
    lite.setItemFlags(QStringLiteral("_____L____"));
    host.items.push_back(lite);
    {
        Editor e(host, 0);
        e.tab(2);
        // An assistive toggle must reach the same handler as a click: CV29 goes from 0x26 to 0x24
        // as in the previous test.
        e.toggleByTool(QStringLiteral("opt14Step"));
        EXPECT_EQ(e.item().SpeedSteps(), 14);
        EXPECT_EQ(e.item().MainCV(28), 0x24);
        e.tab(3);
        e.toggleByTool(QStringLiteral("chkFnAltEn1"));
        EXPECT_EQ(e.item().MainCV(13), 0x02);
        e.toggleByTool(QStringLiteral("chkFnOPCn2"));
        EXPECT_EQ(e.item().MainCV(32), 0x04); // FLF to output 3
        // A Space key on the box sets 0x04 in CV22 (slot 21), and its grid cell follows.
        QTest::keyClick(featurePagesChild<QCheckBox>(e.ed, QStringLiteral("chkFnCnst10")), Qt::Key_Space);
        EXPECT_EQ(e.item().MainCV(21), 0x04);
        EXPECT_EQ(e.cell(22)->text(), QStringLiteral("004"));
    }
    // The locomotive's editor was deleted when its block closed, so only the Light-It accessory's
    // editor is open here.
    Editor e(host, 1);
    e.tab(2);
    // Signal mode is stored as 4 in hidden slot 120 and brings up the aspect map button.
    e.toggleByTool(QStringLiteral("optLiteMode2"));
    EXPECT_EQ(e.item().HiddenCV(120), 4);
    EXPECT_TRUE(featurePagesChild<QPushButton>(e.ed, QStringLiteral("cmdViewAspect"))->isVisible());
}

TEST(FeaturePages, FullTableCurveSavedIntoTheWorkingCopy)
{
    PagesHost host;
    host.items.push_back(featurePagesLoco(0x02));
    Editor e(host, 0);
    e.tab(2);
    // Opening table 0 hides the grid and disables the other table's button while it is open;
    // iSpTblOpen reports 28 steps.
    e.press(QStringLiteral("cmdDefSpTb0"));
    EXPECT_FALSE(e.ed->grid()->isVisible());
    EXPECT_TRUE(featurePagesChild<QWidget>(e.ed, QStringLiteral("fraDefSpTb0"))->isVisible());
    EXPECT_FALSE(featurePagesChild<QPushButton>(e.ed, QStringLiteral("cmdDefSpTb1"))->isEnabled());
    EXPECT_EQ(e.ed->features()->iSpTblOpen(), 28);

    // Slider 27 at "000" becomes 255 before the curve is drawn.
    e.press(QStringLiteral("cmdSpTb283"));
    e.press(QStringLiteral("cmdSpTb286"));
    // The saved table must match a linear curve from 0 to 255 in CVs 67 to 94 (slots 66 to 93),
    // with CV 94 ending at 255.
    const auto line = features::fullCurve(features::Curve::Linear, 0, 255);
    for (int k = 0; k < 28; ++k)
        EXPECT_EQ(e.item().MainCV(66 + k), line[size_t(k)]) << k;
    EXPECT_EQ(e.cell(94)->text(), QStringLiteral("255"));
    EXPECT_TRUE(e.ed->grid()->isVisible());
    EXPECT_TRUE(featurePagesChild<QPushButton>(e.ed, QStringLiteral("cmdDefSpTb0"))->isEnabled());
    EXPECT_EQ(flags23(e.item()), QStringLiteral("EP"));
}

TEST(FeaturePages, SliderKeysWheelAndMouseThenCancel)
{
    PagesHost host;
    host.items.push_back(featurePagesLoco(0x02));
    // Step 6 of the full table (slot 71, CV 72) starts at 100, the value Escape later returns to.
    host.items[0].setMainCV(66 + 5, 100);
    Editor e(host, 0);
    e.tab(2);
    e.press(QStringLiteral("cmdDefSpTb0"));
    // Before a slider is chosen the value box reads "===", all of it in sight.
    auto *box = featurePagesChild<QLineEdit>(e.ed, QStringLiteral("txtSpTab28"));
    ASSERT_TRUE(box->isVisible());
    EXPECT_EQ(box->text(), QStringLiteral("==="));
    EXPECT_GE(box->contentsRect().width() - 4, box->fontMetrics().horizontalAdvance(box->text()));
    SpeedTableView *view = e.ed->features()->table(0);
    view->focusCursor(5);
    // PageUp moves the focused slider by 16 here: 100 becomes 116, and the value box follows it.
    QTest::keyClick(view, Qt::Key_PageUp);
    EXPECT_EQ(view->tag(5), QStringLiteral("116"));
    EXPECT_EQ(featurePagesChild<QLineEdit>(e.ed, QStringLiteral("txtSpTab28"))->text(), QStringLiteral("116"));
    QTest::keyClick(view, Qt::Key_Right);
    EXPECT_EQ(view->current(), 6);
    // The slider just left and the new current slider take different pictures, Red and Green.
    EXPECT_EQ(view->picture(5), SpeedTableView::Red);
    EXPECT_EQ(view->picture(6), SpeedTableView::Green);
    QTest::keyClick(view, Qt::Key_End);
    EXPECT_EQ(view->value(6), 255);
    // The wheel: Shift alone pages, Shift with Ctrl steps by one.
    EXPECT_EQ(SpeedTableView::wheelKey(120, Qt::ShiftModifier), int(Qt::Key_PageUp));
    EXPECT_EQ(SpeedTableView::wheelKey(0, Qt::ShiftModifier), int(Qt::Key_PageDown));
    EXPECT_EQ(SpeedTableView::wheelKey(120, Qt::ShiftModifier | Qt::ControlModifier), int(Qt::Key_Up));
    // Escape goes back to the working copy's value.
    view->focusCursor(5);
    QTest::keyClick(view, Qt::Key_Escape);
    EXPECT_EQ(view->value(5), 100);

    // A release on slider 2 at 1000 twips down the track.
    const QPoint at(2 * 15 + 7, 100);
    QTest::mousePress(view, Qt::LeftButton, {}, at);
    QTest::mouseRelease(view, Qt::LeftButton, {}, at);
    EXPECT_EQ(view->value(2), 143);
    EXPECT_EQ(view->top(2), 1105);

    // Cancel drops every move: the sliders moved by key and mouse read 0 and the working copy is
    // not marked edited.
    e.press(QStringLiteral("cmdSpTb287"));
    EXPECT_EQ(view->value(2), 0);
    EXPECT_EQ(view->value(6), 0);
    EXPECT_FALSE(e.item().isEdited());
}

TEST(FeaturePages, ThreeStepTableCopiedInOneEditorPastesInAnother)
{
    PagesHost host;
    host.items.push_back(featurePagesLoco(0x02));
    host.items.push_back(featurePagesLoco(0x02));
    // The three-step table is CV2, CV6 and CV5: CV2 starts at 20, CV5 at 200, and the Log curve
    // fills CV6 between them with 157.
    host.items[0].setMainCV(1, 20);
    host.items[0].setMainCV(4, 200);
    Editor a(host, 0);
    a.tab(2);
    a.press(QStringLiteral("cmdDefSpTb1"));
    a.press(QStringLiteral("cmdSpTab034")); // Log
    EXPECT_EQ(a.ed->features()->table(1)->value(1), 157);
    a.press(QStringLiteral("cmdSpTab030")); // Copy
    // The copy goes to the host's clipboard, which both editors share because both are opened on
    // the same host.
    EXPECT_EQ(host.clip.bySpTb3Copy, (std::array<quint8, 3>{20, 157, 200}));

    Editor b(host, 1);
    b.tab(2);
    b.press(QStringLiteral("cmdDefSpTb1"));
    b.press(QStringLiteral("cmdSpTab031")); // Paste
    b.press(QStringLiteral("cmdSpTab036")); // Save
    // Paste and Save put 20, 157 and 200 back into CV2, CV6 and CV5 of the second locomotive.
    EXPECT_EQ(b.item().MainCV(1), 20);
    EXPECT_EQ(b.item().MainCV(5), 157);
    EXPECT_EQ(b.item().MainCV(4), 200);
    EXPECT_EQ(b.cell(6)->text(), QStringLiteral("157"));
}

TEST(FeaturePages, FunctionBoxesEditTheirBits)
{
    PagesHost host;
    host.items.push_back(featurePagesLoco(0x02));
    Editor e(host, 0);
    e.tab(3);
    featurePagesChild<QRadioButton>(e.ed, QStringLiteral("optFnOPCn3"))->click(); // F2
    e.click(QStringLiteral("chkFnOPCn3"));
    // With F2 chosen, box 3 is bit 3 of CV36: ticking it gives 8, shown as "008".
    EXPECT_EQ(e.item().MainCV(35), 8);
    EXPECT_EQ(e.cell(36)->text(), QStringLiteral("008"));
    EXPECT_TRUE(featurePagesChild<QCheckBox>(e.ed, QStringLiteral("chkFnOPCn3"))->isChecked());

    featurePagesChild<QRadioButton>(e.ed, QStringLiteral("optFnOPCn5"))->click(); // F4: outputs 4-11
    // F4 enables only boxes 3 to 10, fourteen boxes checked one by one.
    for (int j = 0; j < 14; ++j)
        EXPECT_EQ(featurePagesChild<QCheckBox>(e.ed, QStringLiteral("chkFnOPCn%1").arg(j))->isEnabled(), j >= 3 && j <= 10) << j;

    e.click(QStringLiteral("chkFnAltEn1"));
    EXPECT_EQ(e.item().MainCV(13), 0x02);
    e.click(QStringLiteral("chkFnCnst10"));
    EXPECT_EQ(e.item().MainCV(21), 0x04);
    EXPECT_EQ(flags23(e.item()), QStringLiteral("EP"));

    // The tutorial's demonstration and its reset.
    featurePagesChild<QRadioButton>(e.ed, QStringLiteral("optFnOPCn3"))->click();
    // The demonstration flips 0x28 in CV36, so 8 becomes 0x20; ending it sets CV36 to 0 and clears
    // the edited state and Update Item, including the earlier tick.
    e.ed->features()->DemoFunctnMap(true);
    EXPECT_EQ(e.item().MainCV(35), 8 ^ 0x28);
    e.ed->features()->DemoFunctnMap(false);
    EXPECT_EQ(e.item().MainCV(35), 0);
    EXPECT_FALSE(e.item().isEdited());
    EXPECT_FALSE(featurePagesChild<QPushButton>(e.ed, QStringLiteral("cmdUpdate"))->isEnabled());
}

// Any mouse button toggles a function box's bit, as the left one does.
TEST(FeaturePages, FunctionBoxesToggleOnAnyMouseButton)
{
    PagesHost host;
    host.items.push_back(featurePagesLoco(0x02));
    Editor e(host, 0);
    e.tab(3);
    auto *box = featurePagesChild<QCheckBox>(e.ed, QStringLiteral("chkFnAltEn1")); // FLR: CV14 bit 1
    const struct {
        Qt::MouseButton button;
        int cv14;
    } steps[] = {{Qt::RightButton, 0x02}, {Qt::MiddleButton, 0x00}, {Qt::LeftButton, 0x02}, {Qt::RightButton, 0x00}};
    for (const auto &s : steps) {
        QTest::mouseClick(box, s.button, {}, QPoint(6, box->height() / 2));
        EXPECT_EQ(e.item().MainCV(13), s.cv14) << s.button;
        EXPECT_EQ(box->isChecked(), s.cv14 != 0) << s.button;
    }
    EXPECT_EQ(flags23(e.item()), QStringLiteral("EP"));
}

TEST(FeaturePages, SusiRangeAndValuesReachTheSusiGrid)
{
    PagesHost host;
    host.items.push_back(featurePagesLoco(0x02));
    host.items[0].setSusiCV(0, 7); // reads as range III
    Editor e(host, 0);
    EXPECT_TRUE(featurePagesChild<QRadioButton>(e.ed, QStringLiteral("optSURange2"))->isChecked());
    e.tab(5);
    // The SUSI page switches the editor to the SUSI grid with description list 2.
    EXPECT_EQ(e.ed->CurrGrid(), CvGrids::SusiGrid);
    EXPECT_EQ(e.ed->CurrDescList(), 2);
    featurePagesChild<QRadioButton>(e.ed, QStringLiteral("optSURange1"))->click();
    // Choosing range II writes 2 to SUSI slot 0 without marking the item edited.
    EXPECT_EQ(e.item().SusiCV(0), 2);
    EXPECT_FALSE(e.item().isEdited());
    featurePagesChild<QRadioButton>(e.ed, QStringLiteral("optSUSelect1"))->click();
    EXPECT_EQ(e.ed->CurrDescList(), 3);
    EXPECT_TRUE(featurePagesChild<QWidget>(e.ed, QStringLiteral("fraSUOutVal1"))->isVisible());
    EXPECT_FALSE(featurePagesChild<QWidget>(e.ed, QStringLiteral("fraSUOutVal0"))->isVisible());

    e.enter(QStringLiteral("txtSUFnOp0"), QStringLiteral("7"));
    // SUSI slots count from CV 897: CV 942 is slot 45, its cell found by the offset in cell().
    EXPECT_EQ(e.item().SusiCV(942 - 897), 7);
    EXPECT_EQ(e.cell(942)->text(), QStringLiteral("007"));
    // The sound frame reads the same CV.
    EXPECT_EQ(featurePagesChild<QLineEdit>(e.ed, QStringLiteral("txtSUOutVal0"))->text(), QStringLiteral("007"));

    e.enter(QStringLiteral("txtSUFnOp1"), QStringLiteral("300"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !host.messages.asked().isEmpty(); }, 60000));
    QCoreApplication::processEvents();
    EXPECT_EQ(host.messages.titles(), QStringList{QStringLiteral("Entry Value Error")});
    // 300 is refused and CV 943 keeps its 0.
    EXPECT_EQ(e.item().SusiCV(943 - 897), 0);
}

// A click into a value box selects its whole text, as Tab does: the digits typed replace the value shown.
TEST(FeaturePages, ClickIntoAValueBoxSelectsItsTextSoTypingReplacesIt)
{
    const struct {
        int tab;
        const char *select; // the option that shows the box, or null
        const char *box;
    } cases[] = {
        {0, nullptr, "txtPrimAddr"},    {0, nullptr, "txtItemDesc"}, {2, nullptr, "txtSpdAdj0"},
        {5, "optSUSelect0", "txtSUOutVal3"}, {5, "optSUSelect1", "txtSUFnOp0"}, {5, "optSUSelect2", "txtSUFeat15"},
    };
    for (const auto &c : cases) {
        PagesHost host;
        host.items.push_back(featurePagesLoco(0x02));
        host.items[0].setMainCV(2, 12);     // CV3
        host.items[0].setSusiCV(0, 2);      // range II
        // SUSI CVs 942 to 981 take 10 to 49, so every box in the cases shows text for the typed
        // digit to replace.
        for (int k = 0; k < 40; ++k)
            host.items[0].setSusiCV(942 - 897 + k, quint8(10 + k));
        Editor e(host, 0);
        e.ed->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(e.ed));
        e.tab(c.tab);
        if (c.select)
            e.click(QString::fromLatin1(c.select));
        auto *box = featurePagesChild<QLineEdit>(e.ed, QString::fromLatin1(c.box));
        ASSERT_TRUE(box->isVisible()) << c.box;
        ASSERT_FALSE(box->text().isEmpty()) << c.box;
        // A click at the centre would leave the caret mid-text; the box must select everything so
        // "7" alone remains.
        QTest::mouseClick(box, Qt::LeftButton, {}, box->rect().center());
        ASSERT_TRUE(box->hasFocus()) << c.box;
        QTest::keyClicks(box, QStringLiteral("7"));
        EXPECT_EQ(box->text(), QStringLiteral("7")) << c.box;
    }

    // What the user saw stored: "O'p A" of range II, typed 7 after a click, is CV 942 = 7.
    PagesHost host;
    host.items.push_back(featurePagesLoco(0x02));
    host.items[0].setSusiCV(0, 2);
    host.items[0].setSusiCV(942 - 897, 12);
    Editor e(host, 0);
    e.ed->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(e.ed));
    e.tab(5);
    e.click(QStringLiteral("optSUSelect1"));
    auto *box = featurePagesChild<QLineEdit>(e.ed, QStringLiteral("txtSUFnOp0"));
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(box->width() / 2, box->height() / 2));
    QTest::keyClicks(box, QStringLiteral("7"));
    QTest::keyClick(box, Qt::Key_Return);
    // Return after the click stores 7 in CV 942 and pads the box to "007".
    EXPECT_EQ(e.item().SusiCV(942 - 897), 7);
    EXPECT_EQ(box->text(), QStringLiteral("007"));
}

TEST(FeaturePages, LightItModesEffectsAndAspectMap)
{
    PagesHost host;
    clsItem lite = clsItem::blankTemplate();
    lite.setItemType(clsItem::TypeAccessory);
    lite.setItemFlags(QStringLiteral("_____L____"));
    host.items.push_back(lite);
    Editor e(host, 0);
    auto *tabs = e.ed->findChild<QTabWidget *>(QStringLiteral("sstCfigVars"));
    // A Light-It accessory names page 2 "Params" and hides page 3.
    EXPECT_EQ(tabs->tabText(2), QStringLiteral("Params"));
    EXPECT_FALSE(tabs->isTabVisible(3));
    e.tab(2);
    ASSERT_TRUE(e.ed->features()->lightItPage()->isVisible());

    // The same effect chosen again still counts; the function keys take CV 132-134.
    auto *effect = featurePagesChild<QComboBox>(e.ed, QStringLiteral("cboLiteEffect0"));
    // activated is emitted with the same index, not a change of item; the grid's CV 137 cell still
    // takes its colour and the item is flagged edited.
    effect->activated(0);
    EXPECT_EQ(e.cell(137)->background().color(), QColor(0xFF, 0xCC, 0xCC));
    EXPECT_EQ(flags23(e.item()), QStringLiteral("EP"));
    e.enter(QStringLiteral("txtLiteBright1"), QStringLiteral("5"));
    EXPECT_EQ(e.item().MainCV(140), 5);

    // Signal mode: the lists give way to the aspect map.
    featurePagesChild<QRadioButton>(e.ed, QStringLiteral("optLiteMode2"))->click();
    EXPECT_EQ(e.item().HiddenCV(120), 4);
    EXPECT_FALSE(effect->isVisible());
    auto *view = featurePagesChild<QPushButton>(e.ed, QStringLiteral("cmdViewAspect"));
    ASSERT_TRUE(view->isVisible());
    // The defaults are set and the signal mode chosen again, so the map opens on the default
    // aspects.
    e.ed->features()->SetLightItDefaults();
    e.tab(2);
    featurePagesChild<QRadioButton>(e.ed, QStringLiteral("optLiteMode2"))->click();
    QApplication::processEvents();
    // Measured before the map opens, to show that opening it asks for no more height.
    const int height = e.ed->minimumSizeHint().height();
    view->click();
    QApplication::processEvents();
    // The map opens without growing the editor, whose buttons stay on a 1000-pixel screen.
    EXPECT_EQ(e.ed->minimumSizeHint().height(), height);
    EXPECT_LE(height, 940);
    auto *map = featurePagesChild<QTableWidget>(e.ed, QStringLiteral("lstSigAspect"));
    ASSERT_TRUE(map);
    ASSERT_EQ(map->rowCount(), 16);
    for (int n = 0; n < 16; ++n) {
        // Each aspect number stands level with its own row.
        EXPECT_EQ(map->verticalHeaderItem(n)->text(), QString::number(n));
        // Each vertical header section must start where its row's first cell starts, so a number
        // cannot drift off its row.
        EXPECT_EQ(map->verticalHeader()->sectionViewportPosition(n), map->visualItemRect(map->item(n, 0)).top());
    }
    EXPECT_EQ(map->item(0, 0)->text(), QStringLiteral("Red"));
    EXPECT_EQ(map->item(15, 0)->text(), QStringLiteral("All On"));
    auto *hard = featurePagesChild<QTableWidget>(e.ed, QStringLiteral("lstSigHard"));
    EXPECT_EQ(hard->verticalHeaderItem(1)->text(), QStringLiteral("31"));
    EXPECT_EQ(hard->item(0, 0)->text(), QStringLiteral("All Flash"));
    EXPECT_EQ(hard->item(1, 0)->text(), QStringLiteral("All Off"));
    auto *up = featurePagesChild<QPushButton>(e.ed, QStringLiteral("cmdAspMoveUp"));
    auto *down = featurePagesChild<QPushButton>(e.ed, QStringLiteral("cmdAspMoveDn"));
    for (QPushButton *b : {up, down}) {
        // Our own pictures, with no icon theme.
        const QImage picture = b->icon().pixmap(16, 16).toImage();
        ASSERT_FALSE(picture.isNull());
        // A 16 × 16 picture with an opaque centre proves each button draws its own arrow.
        EXPECT_GT(qAlpha(picture.pixel(8, 8)), 0);
    }
    EXPECT_FALSE(up->isEnabled());
    // Moving row 0 down swaps the first two aspects: CV 145 takes 1 and CV 146 takes 0, and the
    // selection follows to row 1.
    down->click();
    EXPECT_EQ(e.item().MainCV(144), 1);
    EXPECT_EQ(e.item().MainCV(145), 0);
    EXPECT_EQ(map->currentRow(), 1);
    EXPECT_EQ(map->item(1, 0)->text(), QStringLiteral("Red"));
    EXPECT_EQ(map->item(0, 0)->text(), QStringLiteral("Yellow"));
    EXPECT_TRUE(up->isEnabled());
    view->click();
    // Closing and reopening the map keeps the swapped order and sixteen rows.
    view->click();
    EXPECT_EQ(map->rowCount(), 16);
    EXPECT_EQ(map->item(0, 0)->text(), QStringLiteral("Yellow"));
}

TEST(FeaturePages, LightItResetSendsOnceOnOkAndNothingOnCancel)
{
    const struct {
        ConsistCommands::Connection conn;
        Msg::Answer answer;
        const char *sent;
    } cases[] = {{ConsistCommands::Connection::Usb, Msg::OK, "0621ae00030080aa"},
                 {ConsistCommands::Connection::Serial, Msg::OK, "07219508 03ec7faa3a"},
                 {ConsistCommands::Connection::Usb, Msg::Cancel, ""}};
    for (const auto &c : cases) {
        PagesHost host;
        host.station = true;
        host.conn = c.conn;
        clsItem lite = clsItem::blankTemplate();
        lite.setItemType(clsItem::TypeAccessory);
        lite.setItemFlags(QStringLiteral("_____L____"));
        lite.setHiddenCV(120, 4);
        host.items.push_back(lite);
        Editor e(host, 0);
        e.tab(2);
        host.messages.answer(c.answer);
        featurePagesChild<QPushButton>(e.ed, QStringLiteral("cmdResetLiteIt"))->click();
        EXPECT_EQ(host.messages.titles(), QStringList{QStringLiteral("Reset Light-It to Factory Defaults")});
        // Spaces are dropped before hex decoding; the Cancel case's empty string gives an empty
        // array, which picks the no-send branch.
        const QByteArray want = QByteArray::fromHex(QByteArray(c.sent).replace(' ', ""));
        if (want.isEmpty()) {
            EXPECT_TRUE(host.queued.empty());
            EXPECT_EQ(e.item().HiddenCV(120), 4);
            continue;
        }
        // An accepted reset queues exactly one command, returns the link once and puts the page
        // back to its starting state: mode 1, CV 142 at 255, description list 52.
        ASSERT_EQ(host.queued.size(), 1u);
        EXPECT_EQ(host.queued.front(), want);
        EXPECT_EQ(host.givenBack, 1);
        EXPECT_EQ(e.item().HiddenCV(120), 1);
        EXPECT_EQ(e.item().MainCV(141), 255);
        EXPECT_EQ(e.ed->CurrDescList(), 52);
        EXPECT_TRUE(featurePagesChild<QRadioButton>(e.ed, QStringLiteral("optLiteMode0"))->isChecked());
        EXPECT_EQ(featurePagesChild<QComboBox>(e.ed, QStringLiteral("cboLiteEffect0"))->currentText(), QStringLiteral("Steady On"));
        EXPECT_EQ(featurePagesChild<QLineEdit>(e.ed, QStringLiteral("txtLiteBright2"))->text(), QStringLiteral("255"));
        EXPECT_EQ(flags23(e.item()), QStringLiteral("EP"));
    }
}

TEST(FeaturePages, NamesPageLinksTwoOutputsOfAManualAccessory)
{
    PagesHost host;
    clsItem acc = clsItem::blankTemplate();
    acc.setItemType(clsItem::TypeAccessory);
    acc.setItemFlags(QStringLiteral("_____M____"));
    acc.setHiddenCV(113, 2);
    acc.setHiddenCV(0, 10);
    acc.setHiddenCV(1, 11);
    host.items.push_back(acc);
    // Turnout entries at 10 and 11 match the accessory's two output addresses in hidden slots 0
    // and 1.
    host.tables->TurnoutTable[10] = {0, 1, 0, 0, 0, 0};
    host.tables->TurnoutTable[11] = {1, 1, 0, 0, 0, 0};
    Editor e(host, 0);
    auto *tabs = e.ed->findChild<QTabWidget *>(QStringLiteral("sstCfigVars"));
    ASSERT_TRUE(tabs->isTabEnabled(3));
    EXPECT_EQ(tabs->tabText(3), QStringLiteral("Names"));
    e.tab(3);
    ASSERT_TRUE(e.ed->features()->namesPage()->isVisible());
    EXPECT_FALSE(featurePagesChild<QPushButton>(e.ed, QStringLiteral("cmdProgram"))->isEnabled());
    // A manual accessory names its outputs but links nothing.
    EXPECT_FALSE(featurePagesChild<QLineEdit>(e.ed, QStringLiteral("txtLinked0"))->isEnabled());
    e.enter(QStringLiteral("txtAcOpName0"), QStringLiteral("Up main"));
    // A FunctionName holds 48 characters: this output's name is the first 24.
    EXPECT_EQ(e.item().FunctionName(0).left(24).trimmed(), QStringLiteral("Up main"));
    EXPECT_EQ(e.item().FunctionName(0).size(), 48);
    // Only two outputs exist, so the third name box shows its dashed placeholder.
    EXPECT_EQ(featurePagesChild<QLineEdit>(e.ed, QStringLiteral("txtAcOpName2"))->text(),
              QStringLiteral(" - - - - - - - - - - - -"));
}

TEST(FeaturePages, NamesPageLinksAndReportsAMissingTurnout)
{
    PagesHost host;
    clsItem acc = clsItem::blankTemplate();
    acc.setItemType(clsItem::TypeAccessory);
    acc.setItemFlags(QStringLiteral("__________"));
    acc.setHiddenCV(112, 1); // programmed on the main track
    acc.setHiddenCV(113, 2);
    acc.setHiddenCV(0, 10);
    acc.setHiddenCV(1, 11);
    host.items.push_back(acc);
    host.tables->TurnoutTable[10] = {0, 1, 0, 0, 0, 0};
    host.tables->TurnoutTable[11] = {1, 1, 0, 0, 0, 0};
    Editor e(host, 0);
    e.tab(3);
    // Linking output 1 to 11, direction R, writes 0x05 into both hidden slots 24 and 25: output 2
    // links back to 10 and carries output 1's name in its second half.
    e.enter(QStringLiteral("txtLinked0"), QStringLiteral("11"));
    e.enter(QStringLiteral("txtLnkDir0"), QStringLiteral("r"));
    EXPECT_EQ(featurePagesChild<QLineEdit>(e.ed, QStringLiteral("txtLnkDir0"))->text(), QStringLiteral("R"));
    EXPECT_EQ(e.item().HiddenCV(24), 0x05);
    EXPECT_EQ(e.item().HiddenCV(25), 0x05);
    EXPECT_EQ(featurePagesChild<QLineEdit>(e.ed, QStringLiteral("txtLinked1"))->text(), QStringLiteral("0010"));
    EXPECT_EQ(e.item().FunctionName(1).mid(24).trimmed(), e.item().FunctionName(0).left(24).trimmed());

    // No turnout entry exists at 30, so the link is reported missing and slot 25 cleared.
    e.enter(QStringLiteral("txtLinked1"), QStringLiteral("30"));
    e.enter(QStringLiteral("txtLnkDir1"), QStringLiteral("N"));
    ASSERT_EQ(host.messages.titles().value(0), QStringLiteral("Item with Linked Turnout Missing"));
    EXPECT_EQ(e.item().HiddenCV(25), 0);

    // 10, output 1's own address here, is refused, and the box resets to "0000".
    e.enter(QStringLiteral("txtLinked0"), QStringLiteral("10"));
    // The refusal's one message comes once the key's handler has returned.
    ASSERT_TRUE(QTest::qWaitFor([&] { return host.messages.asked().size() >= 2; }, 60000));
    QCoreApplication::processEvents();
    EXPECT_EQ(host.messages.asked().size(), 2);
    EXPECT_EQ(host.messages.titles().value(1), QStringLiteral("Entry Value Error"));
    EXPECT_EQ(featurePagesChild<QLineEdit>(e.ed, QStringLiteral("txtLinked0"))->text(), QStringLiteral("0000"));
}

TEST(FeaturePages, NamesPageAppliesALinkWhenTheUserLeavesAndKeepsNamesTo24Characters)
{
    PagesHost host;
    clsItem acc = clsItem::blankTemplate();
    acc.setItemType(clsItem::TypeAccessory);
    acc.setItemFlags(QStringLiteral("__________"));
    acc.setHiddenCV(112, 1);
    acc.setHiddenCV(113, 3);
    for (int n = 0; n < 3; ++n)
        acc.setHiddenCV(n, quint8(10 + n));
    acc.setHiddenCV(24, 0x01); // output 1 linked to turnout 11, direction N
    acc.setHiddenCV(48, 11);
    host.items.push_back(acc);
    // Entries 10 to 12 match the three outputs' addresses, with n in their first field.
    for (int n = 0; n < 3; ++n)
        host.tables->TurnoutTable[size_t(10 + n)] = {qint16(n), 1, 0, 0, 0, 0};
    Editor e(host, 0);
    e.tab(3);
    e.ed->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(e.ed, 60000));

    // A new link number applies as the user leaves its box, by key or by mouse.
    auto *linked = featurePagesChild<QLineEdit>(e.ed, QStringLiteral("txtLinked0"));
    linked->setFocus();
    linked->selectAll();
    // Leaving by Tab applies the link: slot 48 takes 12 and output 3, at address 12, links back
    // with 0x01.
    QTest::keyClicks(linked, QStringLiteral("12"));
    QTest::keyClick(linked, Qt::Key_Tab);
    EXPECT_EQ(e.item().HiddenCV(48), 12);
    EXPECT_EQ(e.item().HiddenCV(26), 0x01); // output 3 links back
    // Ticking the name link adds 0x10 to slot 24, and the name box then shows the linked half of
    // the name.
    e.toggleByTool(QStringLiteral("chkLinkName0"));
    EXPECT_EQ(e.item().HiddenCV(24), 0x11);
    EXPECT_EQ(featurePagesChild<QLineEdit>(e.ed, QStringLiteral("txtAcOpName0"))->text(),
              e.item().FunctionName(0).mid(24).trimmed());
    QTest::mouseClick(linked, Qt::LeftButton);
    linked->selectAll();
    QTest::keyClicks(linked, QStringLiteral("0"));
    // Leaving by a mouse click on another box also applies the link: 0 removes it and the
    // direction shows "U".
    QTest::mouseClick(featurePagesChild<QLineEdit>(e.ed, QStringLiteral("txtAcOpName2")), Qt::LeftButton);
    EXPECT_EQ(e.item().HiddenCV(24), 0);
    EXPECT_EQ(featurePagesChild<QLineEdit>(e.ed, QStringLiteral("txtLnkDir0"))->text(), QStringLiteral("U"));

    // A name typed past 24 characters is refused once and cut to 24; leaving the box by mouse stores it.
    auto *name = featurePagesChild<QLineEdit>(e.ed, QStringLiteral("txtAcOpName1"));
    name->setFocus();
    name->selectAll();
    // Twenty-five characters typed: the twenty-fifth is dropped and one refusal is asked.
    QTest::keyClicks(name, QStringLiteral("Up main to the goods yard"));
    EXPECT_EQ(name->text(), QStringLiteral("Up main to the goods yar"));
    EXPECT_EQ(host.messages.titles(), QStringList{QStringLiteral("Entry Value Error")});
    QTest::mouseClick(featurePagesChild<QLineEdit>(e.ed, QStringLiteral("txtAcOpName2")), Qt::LeftButton);
    EXPECT_EQ(e.item().FunctionName(1).left(24), QStringLiteral("Up main to the goods yar"));

    // Update Item commits what the boxes show, even a name the user never left, and a name cut to 24
    // characters whose box was never left.
    auto *third = featurePagesChild<QLineEdit>(e.ed, QStringLiteral("txtAcOpName2"));
    third->selectAll();
    QTest::keyClicks(third, QStringLiteral("Goods yard"));
    name->selectAll();
    QTest::keyClicks(name, QStringLiteral("Down main from the goodsX"));
    EXPECT_EQ(name->text(), QStringLiteral("Down main from the goods"));
    // Update Item takes the text still in the boxes, so the third name and the cut second name are
    // committed without their boxes being left.
    featurePagesChild<QPushButton>(e.ed, QStringLiteral("cmdUpdate"))->click();
    ASSERT_EQ(host.items.size(), 2u);
    // The commit leaves the opened entry marked deleted and appends the updated item after it.
    EXPECT_TRUE(host.items[0].Deleted());
    EXPECT_EQ(host.items[1].FunctionName(2).left(24).trimmed(), QStringLiteral("Goods yard"));
    EXPECT_EQ(host.items[1].FunctionName(1).left(24), QStringLiteral("Down main from the goods"));
}

MORVANE_TEST_MAIN(FeaturePagesTest)
{
    // The application object must exist before any editor window is made, and lives until every
    // test has run.
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
