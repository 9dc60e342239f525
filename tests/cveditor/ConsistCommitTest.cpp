// The consist commit as a user meets it in the editor: which boxes are asked on each connection, what each
// answer leaves in the list and on the queue, the commit of a stale copy refused before anything is sent,
// and Edit Loco opening a member's own editor.
#include "TestMain.h"
#include "EditorHostFake.h"
#include "cveditor/CvCatalogue.h"
#include "cveditor/CvClipboard.h"
#include "cveditor/CvEditorHost.h"
#include "cveditor/frmConfigVars.h"
#include "platform/ScriptedMessages.h"

#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QLineEdit>
#include <QPointer>
#include <QListWidget>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

class FakeHost : public EditorHostFake
{
public:
    std::vector<clsItem> &itemList() override { return items; }
    void listCommitted(int newIndex) override { committed = newIndex; }
    void setListUpdating(bool on) override { updating = on; }
    void openItemEditor(int index) override { opened = index; }
    QString consistStatus() const override { return status; }
    bool connected() const override { return true; }
    ConsistCommands::Connection connection() const override { return conn; }
    bool takeLinkForTransfer() override { return ++linkTaken, true; }
    bool queueCommands(const std::vector<QByteArray> &c) override
    {
        queued.insert(queued.end(), c.begin(), c.end());
        return true;
    }
    bool waitQueueEmpty() override { return true; }
    void giveBackLink() override { ++linkGiven; }

    std::vector<clsItem> items;
    QString status = QString(128, u'N');
    ConsistCommands::Connection conn = ConsistCommands::Connection::Usb;
    std::vector<QByteArray> queued;
    int committed = -1;
    int opened = -1;
    int linkTaken = 0;
    int linkGiven = 0;
    bool updating = false;
};

clsItem loco(const QString &desc, int address)
{
    clsItem it = clsItem::blankTemplate();
    it.setItemType(clsItem::TypeLoco);
    it.setDescription(desc);
    it.setMainCV(0, quint8(address));
    it.setMainCV(28, 2);
    return it;
}

// A consist 5 with Lead 3, opened in an editor in which Mid 1 has been given locomotive 4.
struct Session {
    FakeHost host;
    QPointer<frmConfigVars> editor;

    explicit Session(bool previouslyActivated)
    {
        host.items.push_back(loco(QStringLiteral("Switcher 3"), 3));
        host.items.push_back(loco(QStringLiteral("Switcher 4"), 4));
        clsItem c = clsItem::blankTemplate();
        c.setItemType(clsItem::TypeConsist);
        c.setDescription(QStringLiteral("Consist 5"));
        c.setMainCV(18, 5);
        c.setMainCV(50, 3);
        c.setMainCV(62, previouslyActivated ? 1 : 0);
        host.items.push_back(c);
        auto s = CvEditSession::load(host.items, QStringLiteral("L3"));
        editor = new frmConfigVars(host, CvCatalogue::shared(), std::move(*s));
        editor->findChild<QListWidget *>(QStringLiteral("cboCnLocos"))->setCurrentRow(1);
        editor->findChild<QLineEdit *>(QStringLiteral("txtAssgnAddr"))->setText(QStringLiteral("4"));
        editor->findChild<QPushButton *>(QStringLiteral("cmdCnAddRem"))->click();
    }
    ~Session() { delete editor; }
};

} // namespace

TEST(ConsistCommit, EachConnectionAsksItsBoxesAndEachAnswerEndsAsTheUserChose)
{
    using C = ConsistCommands::Connection;
    enum End { Committed, Activated, StaysOpen, Discarded };
    const struct {
        C conn;
        bool previouslyActivated;
        std::vector<Msg::Answer> answers;
        QStringList titles;
        End end;
    } cases[] = {
        {C::Usb,
         false,
         {Msg::OK, Msg::No},
         {"NCE PowerCab/SmartBooster Connected", "Activate Updated Consist"},
         Committed},
        {C::Usb,
         false,
         {Msg::OK, Msg::Yes, Msg::OK},
         {"NCE PowerCab/SmartBooster Connected", "Activate Updated Consist", "Consist Locos on Track"},
         Activated},
        {C::Usb,
         true,
         {Msg::OK, Msg::No},
         {"NCE PowerCab/SmartBooster Connected", "Consist Previously Activated"},
         Discarded},
        {C::Usb,
         true,
         {Msg::OK, Msg::Yes, Msg::OK},
         {"NCE PowerCab/SmartBooster Connected", "Consist Previously Activated", "Consist Locos on Track"},
         Activated},
        {C::Serial, false, {Msg::No}, {"Activate Updated Consist"}, Committed},
        {C::Serial, false, {Msg::Yes, Msg::Cancel}, {"Activate Updated Consist", "Consist Locos on Track"}, StaysOpen},
    };
    for (const auto &c : cases) {
        Session t(c.previouslyActivated);
        FakeHost &host = t.host;
        ASSERT_TRUE(t.editor->bCVsChanged());
        host.conn = c.conn;
        for (Msg::Answer a : c.answers)
            host.messages.answer(a);
        const size_t before = host.items.size();
        t.editor->cmdUpdate_Click();
        const std::string what = host.messages.titles().join(u',').toStdString();
        EXPECT_EQ(host.messages.titles(), c.titles) << what;
        EXPECT_FALSE(host.updating) << what;
        EXPECT_EQ(host.linkTaken, host.linkGiven) << what;
        if (c.end == Committed || c.end == Activated) {
            ASSERT_GE(host.committed, 0) << what;
            EXPECT_EQ(host.items[size_t(host.committed)].flagAt(9), c.end == Activated ? u'V' : u'_') << what;
            EXPECT_EQ(host.queued.empty(), c.end == Committed) << what;
            EXPECT_TRUE(host.items[2].Deleted()) << what;
        } else {
            EXPECT_EQ(host.committed, -1) << what;
            EXPECT_EQ(host.items.size(), before) << what;
            EXPECT_FALSE(host.items[2].Deleted()) << what;
            EXPECT_TRUE(host.queued.empty()) << what;
            // Cancel returns to the editor with its edits; a discard closes it without them.
            const bool keepsEdits = !t.editor.isNull() && t.editor->bCVsChanged();
            EXPECT_EQ(keepsEdits, c.end == StaysOpen) << what;
        }
    }
}

TEST(ConsistCommit, AStaleCopyIsRefusedBeforeAnythingIsSent)
{
    Session t(false);
    FakeHost &host = t.host;
    frmConfigVars *editor = t.editor;
    host.conn = ConsistCommands::Connection::Serial;
    host.items[2].setDeleted(true); // another editor committed the consist meanwhile
    host.messages.answer(Msg::Yes);
    host.messages.answer(Msg::OK);
    editor->cmdUpdate_Click();
    EXPECT_EQ(host.messages.titles(), QStringList{QStringLiteral("Update Item")});
    EXPECT_EQ(host.committed, -1);
    EXPECT_TRUE(host.queued.empty());
    EXPECT_EQ(host.linkTaken, 0);
    EXPECT_FALSE(host.updating);
    EXPECT_TRUE(editor->bCVsChanged());
}

TEST(ConsistCommit, AnAddressNotInTheListIsAddedOnlyWhenTheUserSaysSo)
{
    Session t(false);
    FakeHost &host = t.host;
    auto *list = t.editor->findChild<QListWidget *>(QStringLiteral("cboCnLocos"));
    auto *address = t.editor->findChild<QLineEdit *>(QStringLiteral("txtAssgnAddr"));
    auto *add = t.editor->findChild<QPushButton *>(QStringLiteral("cmdCnAddRem"));
    list->setCurrentRow(2);
    address->setText(QStringLiteral("9"));
    host.messages.answer(Msg::No);
    add->click();
    EXPECT_EQ(host.messages.titles(), QStringList{QStringLiteral("Loco Not Found")});
    EXPECT_EQ(t.editor->session().EditItem.MainCV(54), 0);
    EXPECT_EQ(address->text(), QStringLiteral("0000"));

    list->setCurrentRow(2);
    address->setText(QStringLiteral("9"));
    host.messages.answer(Msg::Yes);
    add->click();
    EXPECT_EQ(t.editor->session().EditItem.MainCV(54), 9);
}

// Leaving the address box checks what was typed: a refused address is named at once and the box goes back to
// "0000"; one not in the list is only named. Add Loco clicked to leave the box then adds nothing.
TEST(ConsistCommit, AnAddressIsCheckedWhenTheUserLeavesItsBox)
{
    const struct {
        const char *typed, *title, *shown;
    } cases[] = {
        {"3", "Loco Already Assigned", "No Locomotive Assigned"}, // the Lead
        {"4", "Loco Already Assigned", "No Locomotive Assigned"}, // Mid 1, added in this editor
        {"5", "Incorrect Assignment", "No Locomotive Assigned"},  // the consist itself
        {"9", nullptr, "Item not found in Loaded Item List"},
        {"0003", nullptr, "Item not found in Loaded Item List"},  // long address 3: no such locomotive
    };
    for (const auto &c : cases) {
        Session t(false);
        t.editor->show();
        t.editor->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(t.editor));
        t.editor->findChild<QListWidget *>(QStringLiteral("cboCnLocos"))->setCurrentRow(2); // Mid 2: empty
        auto *address = t.editor->findChild<QLineEdit *>(QStringLiteral("txtAssgnAddr"));
        auto *shown = t.editor->findChild<QLabel *>(QStringLiteral("txtAssgnLoco"));
        QTest::mouseClick(address, Qt::LeftButton, {}, address->rect().center());
        QTest::keyClicks(address, QString::fromLatin1(c.typed));
        QTest::keyClick(address, Qt::Key_Tab);
        if (c.title) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return !t.host.messages.asked().isEmpty(); }, 60000)) << c.typed;
            EXPECT_EQ(t.host.messages.titles(), QStringList{QString::fromLatin1(c.title)}) << c.typed;
            EXPECT_EQ(address->text(), QStringLiteral("0000")) << c.typed;
        } else {
            QCoreApplication::processEvents();
            EXPECT_TRUE(t.host.messages.asked().isEmpty()) << c.typed;
            EXPECT_EQ(address->text(), QString::fromLatin1(c.typed)) << c.typed;
        }
        EXPECT_EQ(shown->text(), QString::fromLatin1(c.shown)) << c.typed;
    }

    Session t(false);
    t.editor->show();
    t.editor->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(t.editor));
    t.editor->findChild<QListWidget *>(QStringLiteral("cboCnLocos"))->setCurrentRow(2);
    auto *address = t.editor->findChild<QLineEdit *>(QStringLiteral("txtAssgnAddr"));
    QTest::mouseClick(address, Qt::LeftButton, {}, address->rect().center());
    QTest::keyClicks(address, QStringLiteral("3"));
    QTest::mouseClick(t.editor->findChild<QPushButton *>(QStringLiteral("cmdCnAddRem")), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !t.host.messages.asked().isEmpty(); }, 60000));
    QCoreApplication::processEvents();
    EXPECT_EQ(t.host.messages.titles(), QStringList{QStringLiteral("Loco Already Assigned")});
    EXPECT_EQ(address->text(), QStringLiteral("0000"));
    EXPECT_EQ(t.editor->session().EditItem.MainCV(54), 0);
    EXPECT_EQ(t.editor->session().EditItem.MainCV(55), 0);
}

TEST(ConsistCommit, EditLocoOpensTheMembersOwnEditor)
{
    Session t(false);
    FakeHost &host = t.host;
    frmConfigVars *editor = t.editor;
    auto *list = editor->findChild<QListWidget *>(QStringLiteral("cboCnLocos"));
    auto *edit = editor->findChild<QPushButton *>(QStringLiteral("cmdCnEdit"));
    ASSERT_TRUE(edit);
    list->setCurrentRow(2); // Mid 2: empty
    EXPECT_FALSE(edit->isEnabled());
    list->setCurrentRow(0); // Lead: locomotive 3
    ASSERT_TRUE(edit->isEnabled());
    edit->click();
    EXPECT_EQ(host.opened, 0);
}

MORVANE_TEST_MAIN(ConsistCommitTest)
{
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
