// The CV editor window as a user meets it with the programming track bound: a consist offers no programming, an
// accessory's pages stay where the user put them while its boxes are ticked, its address is typed on the Identity
// page, a blank accessory is made manual, Ctrl+L picks the failed CVs, and the window manager's close asks
// before edits are lost.
#include "TestMain.h"
#include "EditorHostFake.h"
#include "cveditor/CvCatalogue.h"
#include "cveditor/CvClipboard.h"
#include "cveditor/CvEditorHost.h"
#include "cveditor/CvGrids.h"
#include "cveditor/ProgTrack.h"
#include "cveditor/frmConfigVars.h"
#include "cveditor/frmProgramCVs.h"
#include "platform/ScriptedMessages.h"
#include "KeyboardUser.h"

#include "../link/LinkFakes.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QCloseEvent>
#include <QWindow>

#include <map>

#include <gtest/gtest.h>

namespace {

struct IdleLink : ProgTrackLink {
    Connection conn{true, false, 0, 0, nce::SystemKind::PowerPro};
    Connection connection() const override { return conn; }
    void send(const QByteArray &, std::function<void(quint32)> taken) override { taken(0); }
    void setProgVrfyMode(bool) override {}
    void takeLink(std::function<void(bool)> done) override { done(false); }
    void giveBackLink() override {}
    void pausePolls(std::function<void()> ready) override { ready(); }
    void resumePolls() override {}
};

class TrackHost : public EditorHostFake
{
public:
    TrackHost(std::vector<clsItem> &items, ProgTrack &track) : m_items(items), m_track(track) {}
    std::vector<clsItem> &itemList() override { return m_items; }
    ProgTrack *progTrack() override { return &m_track; }

private:
    std::vector<clsItem> &m_items;
    ProgTrack &m_track;
};

template <class T>
T *child(QWidget *w, const QString &name)
{
    return w->findChild<T *>(name);
}

// The close the window manager sends for its close button or Alt+F4: it reaches the widget through its window.
void windowManagerClose(QWidget *w)
{
    QCloseEvent close;
    QApplication::sendEvent(w->windowHandle(), &close);
}

void clickBox(QWidget *box) { QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2)); }

struct EditorWindow : ::testing::Test {
    IdleLink link;
    FakeScheduler sched;
    ProgTrack track{link, sched};
    std::vector<clsItem> items;
    std::unique_ptr<TrackHost> host;
    QPointer<frmConfigVars> editor;

    frmConfigVars *open(const clsItem &item)
    {
        items = {item};
        host = std::make_unique<TrackHost>(items, track);
        editor = new frmConfigVars(*host, CvCatalogue::shared(), *CvEditSession::load(items, QStringLiteral("L1")));
        editor->show();
        return editor;
    }
    void TearDown() override { delete editor.data(); }
    QPushButton *button(const char *name) { return child<QPushButton>(editor, QString::fromLatin1(name)); }
    QTabWidget *tabs() { return child<QTabWidget>(editor, QStringLiteral("sstCfigVars")); }
};

clsItem item(const QString &type)
{
    clsItem it = clsItem::blankTemplate();
    it.setItemType(type);
    it.setItemFlags(QStringLiteral("__P_______"));
    return it;
}

} // namespace

TEST_F(EditorWindow, AConsistOffersNoProgrammingOnAnyPage)
{
    clsItem c = item(clsItem::TypeConsist);
    c.setMainCV(18, 10);
    c.setMainCV(50, 21);
    open(c);
    for (int t : {0, 1}) {
        editor->SelectTabCfigVars(t);
        EXPECT_FALSE(button("cmdProgram")->isEnabled()) << t;
        EXPECT_FALSE(button("cmdVerify")->isEnabled()) << t;
    }
    // Its members carry its address: it cannot be changed under them.
    EXPECT_TRUE(child<QLineEdit>(editor, QStringLiteral("txtCnstAddr"))->isReadOnly());
    // A locomotive in the same window setting has both.
    delete editor.data();
    open(item(clsItem::TypeLoco));
    EXPECT_TRUE(button("cmdProgram")->isEnabled());
    EXPECT_TRUE(button("cmdVerify")->isEnabled());
}

// A screen reader reads each CV cell as the CV it holds, named as its tooltip names it, with its value and the
// marks its colour shows, and beside it the grid's own headers: the tens above, the units beside.
TEST_F(EditorWindow, AGridCellIsReadAsTheCvItHolds)
{
    clsItem loco = item(clsItem::TypeLoco);
    loco.setMainCV(2, 40);
    open(loco);
    QTableWidget *g = editor->grid();
    const auto heard = [&](int k) { return keys::cellName(g, k % 10 + 1, k / 10 + 1); };
    EXPECT_EQ(heard(3), QStringLiteral("CV-003 Acceleration Rate: 040"));
    EXPECT_EQ(keys::cellHeaders(g, 4, 1), (QStringList{QStringLiteral("0x"), QStringLiteral("3")}));
    EXPECT_EQ(keys::cellHeaders(g, 10, 3), (QStringList{QStringLiteral("2x"), QStringLiteral("9")}));

    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualItemRect(g->item(5, 1)).center());
    EXPECT_EQ(heard(4), QStringLiteral("CV-004 Deceleration Rate: 000, selected"));
    editor->openValueEditor(3);
    auto *value = child<QLineEdit>(editor, QStringLiteral("txtCVVal0"));
    value->selectAll();
    QTest::keyClicks(value, QStringLiteral("41"));
    button("cmdCVValOK")->click();
    EXPECT_EQ(heard(3), QStringLiteral("CV-003 Acceleration Rate: 041, changed"));

    // The next grid holds CV 129 onwards; a CV the decoder's maker lacks is read as not available.
    editor->selectView(0, 1);
    EXPECT_TRUE(heard(3).startsWith(QStringLiteral("CV-131 "))) << heard(3).toStdString();
    editor->SelectTabCfigVars(4);
    editor->chooseMaker(3); // ESU LokSound
    editor->selectView(1, 0);
    EXPECT_TRUE(heard(1).endsWith(QStringLiteral(": not available"))) << heard(1).toStdString();
}

TEST_F(EditorWindow, ABlankItemMadeAConsistOffersNoProgramming)
{
    open(item(clsItem::TypeNone));
    EXPECT_FALSE(button("cmdProgram")->isEnabled());
    clickBox(child<QRadioButton>(editor, QStringLiteral("optTypeCnst")));
    ASSERT_TRUE(editor->session().isConsist());
    EXPECT_FALSE(button("cmdProgram")->isEnabled());
    EXPECT_FALSE(button("cmdVerify")->isEnabled());
    EXPECT_FALSE(button("cmdCopyAllCV")->isEnabled());
    EXPECT_TRUE(button("cmdUpdate")->isEnabled());
}

TEST_F(EditorWindow, AnAccessorysPageStaysWhereTheUserPutIt)
{
    clsItem acc = item(clsItem::TypeAccessory);
    acc.setMainCV(0, 5);
    open(acc);
    QTabWidget *t = tabs();
    t->setCurrentIndex(1);
    clickBox(child<QCheckBox>(editor, QStringLiteral("chkAccProg")));
    ASSERT_EQ(editor->session().EditItem.HiddenCV(112), 1);
    EXPECT_EQ(t->currentIndex(), 1);
    EXPECT_TRUE(t->isTabVisible(2));
    clickBox(child<QCheckBox>(editor, QStringLiteral("chkAccNCE")));
    ASSERT_EQ(editor->session().EditItem.HiddenCV(116), 1);
    EXPECT_EQ(t->currentIndex(), 1);

    t->setCurrentIndex(2);
    auto *outputs = child<QComboBox>(editor, QStringLiteral("cboNumOutputs"));
    ASSERT_TRUE(outputs->isEnabled());
    outputs->setCurrentIndex(2);
    emit outputs->activated(2);
    EXPECT_EQ(editor->session().EditItem.HiddenCV(113), 3);
    EXPECT_EQ(t->currentIndex(), 2);
}

TEST_F(EditorWindow, AnAccessorysAddressIsTypedOnTheIdentityPage)
{
    clsItem acc = item(clsItem::TypeAccessory);
    acc.setMainCV(28, 0x80);
    acc.setMainCV(0, 1);
    open(acc);
    auto *prim = child<QLineEdit>(editor, QStringLiteral("txtPrimAddr"));
    ASSERT_TRUE(prim->isEnabled());
    prim->setFocus();
    prim->selectAll();
    QTest::keyClicks(prim, QStringLiteral("300"));
    QTest::keyClick(prim, Qt::Key_Return);
    EXPECT_EQ(editor->session().EditItem.MainCV(0), 44);
    EXPECT_EQ(editor->session().EditItem.MainCV(8), 4);
    EXPECT_EQ(prim->text(), QStringLiteral("0300"));
    EXPECT_TRUE(button("cmdUpdate")->isEnabled());

    // A multiple's addresses belong to its consist.
    delete editor.data();
    open(item(clsItem::TypeMultiple));
    EXPECT_FALSE(child<QLineEdit>(editor, QStringLiteral("txtPrimAddr"))->isEnabled());
    EXPECT_FALSE(child<QLineEdit>(editor, QStringLiteral("txtExtdAddr"))->isEnabled());
}

TEST_F(EditorWindow, ANewAccessoryIsMadeManualWithTheMouse)
{
    open(item(clsItem::TypeNone));
    auto *manual = child<QCheckBox>(editor, QStringLiteral("chkManAcsy"));
    EXPECT_FALSE(manual->isEnabled());
    clickBox(child<QRadioButton>(editor, QStringLiteral("optTypeAcsy")));
    ASSERT_TRUE(manual->isEnabled());
    QTest::keyClick(manual, Qt::Key_Space);
    EXPECT_EQ(editor->session().EditItem.profile(), u'_');
    clickBox(manual);
    EXPECT_EQ(editor->session().EditItem.profile(), u'M');
    EXPECT_EQ(editor->session().EditItem.MainCV(28), 0x60);
    EXPECT_TRUE(manual->isChecked());
    EXPECT_FALSE(manual->isEnabled());
    EXPECT_EQ(tabs()->tabText(2), QStringLiteral("Addrs"));
    EXPECT_FALSE(tabs()->isTabVisible(1));
}

TEST_F(EditorWindow, ALightItsModuleAddressAndProgramAsShareItsParamsPage)
{
    // A Light-It in accessory mode at module address 0100, programmed on main.
    clsItem lit = item(clsItem::TypeAccessory);
    lit.setItemFlags(QStringLiteral("__P__L____"));
    for (auto [slot, value] : {std::pair{112, 1}, {113, 1}, {116, 1}, {119, 1}, {120, 2}, {0, 100}})
        lit.setHiddenCV(slot, quint8(value));
    lit.setMainCV(142, 100);
    open(lit);
    ASSERT_EQ(tabs()->tabText(2), QStringLiteral("Params"));
    tabs()->setCurrentIndex(2);
    auto *frame = child<QWidget>(editor, QStringLiteral("fraAccOPAddr"));
    auto *address = child<QLineEdit>(editor, QStringLiteral("txtAccOPAdd0"));
    auto *programAs = button("cmdProgAccsy");
    ASSERT_TRUE(frame->isVisible());
    EXPECT_EQ(frame->property("title").toString(), QStringLiteral("Module Address"));
    EXPECT_TRUE(child<QWidget>(editor, QStringLiteral("lblAccOPAdd0"))->isVisible());
    for (int n = 1; n < 8; ++n)
        EXPECT_FALSE(child<QWidget>(editor, QStringLiteral("txtAccOPAdd%1").arg(n))->isVisible()) << n;
    EXPECT_TRUE(address->isVisible() && address->isEnabled());
    EXPECT_EQ(address->text(), QStringLiteral("0100"));
    EXPECT_GE(address->contentsRect().width() - 4, address->fontMetrics().horizontalAdvance(address->text()))
        << "the whole address in sight";
    EXPECT_TRUE(child<QWidget>(editor, QStringLiteral("optLiteMode1"))->isVisible()) << "the modes on the same page";
    EXPECT_TRUE(child<QWidget>(editor, QStringLiteral("fraLiteBright"))->isVisible());
    EXPECT_FALSE(child<QWidget>(editor, QStringLiteral("fraNCEOptions"))->isVisible());
    ASSERT_TRUE(programAs->isVisible());
    EXPECT_EQ(programAs->text(), QStringLiteral("Program As"));
    EXPECT_TRUE(programAs->isEnabled());

    // The user types the new module address: CV143 and CV144 take it.
    address->setFocus();
    address->selectAll();
    QTest::keyClicks(address, QStringLiteral("0300"));
    QTest::keyClick(address, Qt::Key_Return);
    EXPECT_EQ(editor->session().EditItem.MainCV(142), 300 & 255);
    EXPECT_EQ(editor->session().EditItem.MainCV(143), 1);
    EXPECT_EQ(address->text(), QStringLiteral("0300"));

    host->messages.answer(Msg::OK);
    QTest::mouseClick(programAs, Qt::LeftButton);
    ASSERT_TRUE(editor->programDialog() && editor->programDialog()->isVisible());
    EXPECT_EQ(host->messages.titles(), QStringList{QStringLiteral("Check Light-It in Program Mode")});

    // Another maker's decoder programmed on main shows its addresses without the Light-It's controls.
    delete editor.data();
    clsItem acc = item(clsItem::TypeAccessory);
    for (auto [slot, value] : {std::pair{112, 1}, {113, 2}, {0, 17}, {1, 18}})
        acc.setHiddenCV(slot, quint8(value));
    open(acc);
    tabs()->setCurrentIndex(2);
    EXPECT_EQ(tabs()->tabText(2), QStringLiteral("Addrs"));
    EXPECT_TRUE(child<QWidget>(editor, QStringLiteral("fraAccOPAddr"))->isVisible());
    EXPECT_FALSE(child<QWidget>(editor, QStringLiteral("optLiteMode1"))->isVisible());
    EXPECT_EQ(button("cmdProgAccsy")->text(), QStringLiteral("Program Accs'y"));
}

TEST_F(EditorWindow, AConsistShowsNoDecoderIdentityAndNamesATypedMember)
{
    clsItem loco = item(clsItem::TypeLoco);
    loco.setDescription(QStringLiteral("Switcher"));
    loco.setMainCV(0, 3);
    clsItem c = item(clsItem::TypeConsist);
    c.setMainCV(18, 10);
    c.setMainCV(6, 12);
    c.setMainCV(104, 7);
    items = {c, loco};
    host = std::make_unique<TrackHost>(items, track);
    editor = new frmConfigVars(*host, CvCatalogue::shared(), *CvEditSession::load(items, QStringLiteral("L1")));
    editor->show();
    for (const char *name : {"txtManufVer", "txtManufID", "txtUserID0", "txtUserID1"}) {
        auto *box = child<QLineEdit>(editor, QString::fromLatin1(name));
        EXPECT_EQ(box->text(), QStringLiteral("===")) << name;
        EXPECT_FALSE(box->isEnabled()) << name;
    }

    tabs()->setCurrentIndex(1);
    auto *address = child<QLineEdit>(editor, QStringLiteral("txtAssgnAddr"));
    auto *found = child<QLabel>(editor, QStringLiteral("txtAssgnLoco"));
    struct Case {
        const char *typed, *shown;
    };
    for (const Case &k : {Case{"3", "Switcher"}, Case{"44", "Item not found in Loaded Item List"},
                          Case{"0003", "Item not found in Loaded Item List"}}) {
        address->setFocus();
        address->selectAll();
        QTest::keyClicks(address, QString::fromLatin1(k.typed));
        QTest::keyClick(address, Qt::Key_Return);
        EXPECT_EQ(found->text(), QString::fromLatin1(k.shown)) << k.typed;
    }
}

// A QSDD's display moves the decoder address (CV1) to its selected output's: the item is edited, and says so.
TEST_F(EditorWindow, AQsddsDecoderAddressMovedByItsDisplayLightsTheEditedMark)
{
    clsItem q = item(clsItem::TypeAccessory);
    q.setItemFlags(QStringLiteral("__P__Q____"));
    q.setHiddenCV(112, 1); // programmed on the main
    q.setMainCV(40, 13);   // CV41: output 1 at address 13, decoder address 4
    open(q);
    ASSERT_EQ(editor->session().EditItem.MainCV(0), 4);
    EXPECT_TRUE(child<QLabel>(editor, QStringLiteral("imgEdited"))->isEnabled());
    EXPECT_TRUE(child<QLabel>(editor, QStringLiteral("imgNotProg"))->isEnabled());
    EXPECT_TRUE(button("cmdUpdate")->isEnabled());
}

// 6555 twips (437 pixels) wide on every tab but Pages, 11580 (772) there; wider only where the page shown, or the
// buttons under it, need more at the font in use: a page not shown asks for no width.
TEST_F(EditorWindow, TheWindowTakesItsWidthFromTheTabShown)
{
    open(item(clsItem::TypeLoco));
    editor->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(editor));
    std::map<int, int> widths;
    for (int tab : {5, 4, 0, 1, 2, 3}) {
        QTest::mouseClick(tabs()->tabBar(), Qt::LeftButton, {}, tabs()->tabBar()->tabRect(tab).center());
        ASSERT_EQ(tabs()->currentIndex(), tab);
        const int part = tab == 4 ? 772 : 437;
        EXPECT_EQ(editor->width(), std::max(part, editor->minimumSizeHint().width())) << tab;
        widths[tab] = editor->width();
    }
    // The SUSI page is no wider than the speed page, and not as wide as the Identity page's item types.
    EXPECT_EQ(widths[5], widths[2]);
    EXPECT_LT(widths[5], widths[0]);
}

TEST_F(EditorWindow, ThePrimaryAddressBoxIsNamedByItsLabel)
{
    auto name = [this] {
        QWidget *box = child<QLineEdit>(editor, QStringLiteral("txtPrimAddr"));
        return QAccessible::queryAccessibleInterface(box)->text(QAccessible::Name);
    };
    open(item(clsItem::TypeLoco));
    EXPECT_EQ(name(), QStringLiteral("Primary Address"));
    // The Read/Verify option frames each say which option they hold.
    button("cmdVerify")->click();
    for (auto [frame, said] : {std::pair{"fraVrfyRange", "CV Range"}, {"fraVfCVScope", "CV Scope"},
                               {"fraVrfyMode", "Mode"}}) {
        QWidget *w = child<QWidget>(editor, QString::fromLatin1(frame));
        ASSERT_TRUE(w && w->isVisible()) << frame;
        EXPECT_EQ(QAccessible::queryAccessibleInterface(w)->text(QAccessible::Name), QString::fromLatin1(said));
    }
    delete editor.data();
    clsItem acc = item(clsItem::TypeAccessory);
    acc.setMainCV(28, 0xC0);
    open(acc);
    EXPECT_EQ(name(), QStringLiteral("Acc'y Output Addr"));
}

TEST_F(EditorWindow, CtrlLSelectsTheCvsThatFailed)
{
    open(item(clsItem::TypeLoco));
    editor->cellFailed = [](int grid, int k) { return grid == 0 && (k == 5 || k == 29); };
    QTest::keyClick(editor->grid(), Qt::Key_L, Qt::ControlModifier);
    for (int k = 1; k <= 128; ++k)
        EXPECT_EQ(editor->session().grids.colour(0, k) == CvGrids::Selected, k == 5 || k == 29) << k;
}

// After a click on a CV cell the grid has the keys: the arrows move its cell; Return, keypad Enter, F2, the Menu key
// and Shift+F10 open the value editor on it as a right-click does; Space, Ctrl+Space and Shift+Space choose CVs
// for a run on the "Selected" CVs as a click, a Ctrl+click and a Shift+click do.
TEST_F(EditorWindow, TheGridTakesKeysFromTheCellClicked)
{
    open(item(clsItem::TypeLoco));
    editor->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(editor));
    QTableWidget *grid = editor->grid();
    auto *number = child<QLabel>(editor, QStringLiteral("lblCVVNum"));
    const auto click = [&](int k) {
        const QRect cell = grid->visualItemRect(grid->item(CvGrids::row(k), CvGrids::column(k)));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    };
    const auto keys = [](const std::vector<std::pair<Qt::Key, Qt::KeyboardModifiers>> &presses) {
        for (const auto &[key, modifiers] : presses)
            QTest::keyClick(QApplication::focusWidget(), key, modifiers);
    };

    const struct {
        const char *what;
        std::vector<std::pair<Qt::Key, Qt::KeyboardModifiers>> presses;
        const char *opensOn; // the CV the value editor shows
    } openers[] = {
        {"Return", {{Qt::Key_Return, {}}}, "005"},
        {"keypad Enter", {{Qt::Key_Enter, Qt::KeypadModifier}}, "005"},
        {"F2", {{Qt::Key_F2, {}}}, "005"},
        {"Menu", {{Qt::Key_Menu, {}}}, "005"},
        {"Shift+F10", {{Qt::Key_F10, Qt::ShiftModifier}}, "005"},
        {"Down, Return", {{Qt::Key_Down, {}}, {Qt::Key_Return, {}}}, "006"},
        {"Right, F2", {{Qt::Key_Right, {}}, {Qt::Key_F2, {}}}, "015"},
    };
    for (const auto &c : openers) {
        click(5);
        ASSERT_FALSE(editor->valueEditorOpen()) << c.what;
        keys(c.presses);
        EXPECT_TRUE(editor->valueEditorOpen()) << c.what;
        EXPECT_EQ(number->text(), QString::fromLatin1(c.opensOn)) << c.what;
        // The editor's Cancel gives the keys back to the grid.
        QTest::mouseClick(button("cmdCVVQuit"), Qt::LeftButton);
        EXPECT_EQ(QApplication::focusWidget(), grid) << c.what;
    }

    const auto chosen = [&] {
        std::vector<int> cvs;
        for (int k = 1; k <= 128; ++k) {
            const quint32 colour = editor->session().grids.colour(0, k);
            if (colour == CvGrids::Selected || colour == CvGrids::ChangedSelected)
                cvs.push_back(k);
        }
        return cvs;
    };
    click(5);
    keys({{Qt::Key_Down, {}}, {Qt::Key_Space, {}}});
    EXPECT_EQ(chosen(), (std::vector<int>{6}));
    keys({{Qt::Key_Down, {}}, {Qt::Key_Space, Qt::ControlModifier}});
    EXPECT_EQ(chosen(), (std::vector<int>{6, 7}));
    keys({{Qt::Key_Down, {}}, {Qt::Key_Down, {}}, {Qt::Key_Space, Qt::ShiftModifier}});
    EXPECT_EQ(chosen(), (std::vector<int>{6, 7, 8, 9}));
    keys({{Qt::Key_Space, Qt::ControlModifier}});
    EXPECT_EQ(chosen(), (std::vector<int>{6, 7, 8}));
}

// What a refusal leaves in a box is what leaving the box stores: the CV that held 5 before 256 was typed and refused
// holds 0 once the box is left by Tab, as the box shows, and so is what a programming run sends. The message takes
// the focus from the box, as a real one does.
TEST_F(EditorWindow, ARefusedValueIsStoredWhenTheBoxIsLeft)
{
    struct FocusTakingHost : TrackHost {
        using TrackHost::TrackHost;
        Msg::Answer message(const QString &text, Msg::Style style, const QString &title) override
        {
            if (QWidget *focused = QApplication::focusWidget())
                focused->clearFocus();
            return TrackHost::message(text, style, title);
        }
    };
    // An NCE accessory decoder with `outputs` outputs programmed on the main track.
    const auto nceAccessory = [](int outputs, QChar profile) {
        clsItem it = item(clsItem::TypeAccessory);
        it.setFlagAt(6, profile);
        it.setHiddenCV(112, 1);
        it.setHiddenCV(113, quint8(outputs));
        it.setHiddenCV(116, 1);
        for (int n = 0; n < outputs; ++n)
            it.setHiddenCV(n, quint8(17 + n));
        return it;
    };
    const struct {
        const char *what;
        clsItem item;
        int tab;
        const char *box;
        int cv;
        const char *typed;
    } cases[] = {
        {"acceleration rate", item(clsItem::TypeLoco), 2, "txtSpdAdj0", 3, "256"},
        {"kick start", item(clsItem::TypeLoco), 2, "txtSpdAdj5", 65, "256"},
        {"packet time-out", item(clsItem::TypeLoco), 1, "txtPktTO", 11, "256"},
        {"EMF cutout", item(clsItem::TypeLoco), 1, "txtEMF", 10, "129"},
        {"user identifier", item(clsItem::TypeLoco), 0, "txtUserID0", 105, "256"},
        {"Light-It brightness", nceAccessory(1, u'L'), 2, "txtLiteBright0", 140, "256"},
        {"time on", nceAccessory(2, u'_'), 1, "txtAccTim0", 3, "256"},
    };
    for (const auto &c : cases) {
        items = {c.item};
        items[0].setMainCV(c.cv - 1, 5);
        FocusTakingHost taking(items, track);
        const QPointer<frmConfigVars> e =
            new frmConfigVars(taking, CvCatalogue::shared(), *CvEditSession::load(items, QStringLiteral("L1")));
        e->show();
        e->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(e)) << c.what;
        e->SelectTabCfigVars(c.tab);
        auto *field = child<QLineEdit>(e, QLatin1String(c.box));
        ASSERT_TRUE(field && field->isVisible() && field->isEnabled()) << c.what;
        QTest::mouseClick(field, Qt::LeftButton, {}, field->rect().center());
        QTest::keyClicks(field, QLatin1String(c.typed));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !taking.messages.asked().isEmpty(); }, 60000)) << c.what;
        QCoreApplication::processEvents();
        EXPECT_EQ(taking.messages.asked().front().title, QStringLiteral("Entry Value Error")) << c.what;
        EXPECT_EQ(field->text(), QStringLiteral("000")) << c.what;
        EXPECT_EQ(e->session().EditItem.MainCV(c.cv - 1), 5) << c.what;

        ASSERT_TRUE(QTest::qWaitFor([&] { return field->hasFocus(); }, 60000)) << c.what;
        QTest::keyClick(field, Qt::Key_Tab);
        QCoreApplication::processEvents();
        EXPECT_EQ(e->session().EditItem.MainCV(c.cv - 1), 0) << c.what;
        EXPECT_EQ(field->text(), QStringLiteral("000")) << c.what;
        EXPECT_EQ(taking.messages.asked().size(), 1u) << c.what;
        delete e.data();
    }
}

TEST_F(EditorWindow, TheWindowManagersCloseAsksBeforeEditsAreLost)
{
    open(item(clsItem::TypeLoco));
    editor->setWindowTitle(QStringLiteral("Item #1 003 - Configuration Variables"));
    auto *desc = child<QLineEdit>(editor, QStringLiteral("txtItemDesc"));
    desc->setText(QStringLiteral("Changed"));
    emit desc->editingFinished();
    ASSERT_TRUE(editor->bCVsChanged());
    host->messages.answer(Msg::Cancel);
    windowManagerClose(editor);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !host->messages.titles().isEmpty(); }, 60000));
    EXPECT_EQ(host->messages.titles().first(), QStringLiteral("Confirm Action - Item #1 003 -"));
    EXPECT_TRUE(editor->isVisible());
    EXPECT_TRUE(editor->bCVsChanged());

    host->messages.answer(Msg::No);
    windowManagerClose(editor);
    ASSERT_TRUE(QTest::qWaitFor([&] { return editor.isNull() || !editor->isVisible(); }, 60000));
    EXPECT_EQ(host->messages.titles().size(), 2);
}

MORVANE_TEST_MAIN(EditorWindowTest)
{
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
