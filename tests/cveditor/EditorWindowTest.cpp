// The CV editor window as a user meets it with the programming track bound: a consist offers no programming, an
// accessory's pages stay where the user put them while its boxes are ticked, its address is typed on the Identity
// page, a blank accessory is made manual, Ctrl+L picks the failed CVs, and the window manager's close asks
// before edits are lost.
#include "TestMain.h"
#include "cveditor/CvCatalogue.h"
#include "cveditor/CvClipboard.h"
#include "cveditor/CvEditorHost.h"
#include "cveditor/CvGrids.h"
#include "cveditor/ProgTrack.h"
#include "cveditor/frmConfigVars.h"
#include "platform/ScriptedMessages.h"

#include "../link/LinkFakes.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QCloseEvent>
#include <QWindow>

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

class TrackHost : public CvEditorHost
{
public:
    TrackHost(std::vector<clsItem> &items, ProgTrack &track) : m_items(items), m_track(track) {}
    std::vector<clsItem> &itemList() override { return m_items; }
    void listCommitted(int) override {}
    void accessoryEditorAdded() override {}
    void setListUpdating(bool) override {}
    Msg::Answer message(const QString &text, Msg::Style style, const QString &title) override
    {
        return messages.MsgBoxCentre(text, style, title);
    }
    bool allIndexCVs() const override { return false; }
    void setAllIndexCVs(bool) override {}
    bool showAcsyCVs() const override { return false; }
    CvClipboard &clipboard() override { return m_clip; }
    QString consistStatus() const override { return QString(128, u'N'); }
    void storeConsistTables(int, const ConsistCommands::Transfer &) override {}
    bool connected() const override { return false; }
    ConsistCommands::Connection connection() const override { return ConsistCommands::Connection::Serial; }
    bool takeLinkForTransfer() override { return false; }
    bool queueCommands(const std::vector<QByteArray> &) override { return false; }
    bool waitQueueEmpty() override { return false; }
    void giveBackLink() override {}
    ProgTrack *progTrack() override { return &m_track; }

    ScriptedMessages messages;

private:
    std::vector<clsItem> &m_items;
    ProgTrack &m_track;
    CvClipboard m_clip;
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

TEST_F(EditorWindow, CtrlLSelectsTheCvsThatFailed)
{
    open(item(clsItem::TypeLoco));
    editor->cellFailed = [](int grid, int k) { return grid == 0 && (k == 5 || k == 29); };
    QTest::keyClick(editor->grid(), Qt::Key_L, Qt::ControlModifier);
    for (int k = 1; k <= 128; ++k)
        EXPECT_EQ(editor->session().grids.colour(0, k) == CvGrids::Selected, k == 5 || k == 29) << k;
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
    EXPECT_TRUE(host->messages.titles().first().startsWith(QStringLiteral("Confirm Action - Item #1 003")));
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
