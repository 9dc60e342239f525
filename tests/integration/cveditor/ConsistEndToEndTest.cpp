// End to end: a consist built and cleared on the CV editor's consist page and committed with Update Item goes
// to a simulated station through the program's own queue, link and command server, byte for byte; a refused
// transfer leaves the item list as it was.
#include "TestMain.h"
#include "../../cveditor/EditorHostFake.h"
#include "../common/StationTest.h"

#include "cveditor/ConsistStation.h"
#include "cveditor/CvCatalogue.h"
#include "cveditor/CvClipboard.h"
#include "cveditor/CvEditorHost.h"
#include "cveditor/frmConfigVars.h"
#include "platform/ScriptedMessages.h"

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

namespace {

// The editor's host over the test's own state: the item list, the station, scripted answers.
class StationHost : public EditorHostFake
{
public:
    // The ConsistStation is built over the test's own MorvaneState, and the item list is held by
    // reference, so the fixture's `items` must outlive the host; the fixture declares `items`
    // first, so it is destroyed last.
    StationHost(MorvaneState &ms, std::vector<clsItem> &items) : m_station(ms), m_items(items) {}

    std::vector<clsItem> &itemList() override { return m_items; }
    void listCommitted(int newIndex) override { committed = newIndex; }
    QString consistStatus() const override { return m_station.consistStatus(); }
    void storeConsistTables(int c, const ConsistCommands::Transfer &t) override { m_station.storeTables(c, t); }
    bool connected() const override { return m_station.connected(); }
    ConsistCommands::Connection connection() const override { return m_station.connection(); }
    bool takeLinkForTransfer() override { return m_station.takeLink(); }
    // With `refuseQueue` set the commands never reach the station and the queue step reports
    // failure, which is how the refused-transfer test makes Update Item fail after the edits are
    // made.
    bool queueCommands(const std::vector<QByteArray> &c) override
    {
        return refuseQueue ? false : m_station.queueCommands(c);
    }
    bool waitQueueEmpty() override { return m_station.waitQueueEmpty(); }
    void giveBackLink() override { m_station.giveBackLink(); }

    // Stays -1 until the editor calls listCommitted, so a test reads ">= 0" as "the list was
    // committed" and uses it as the index of the new entry.
    int committed = -1;
    bool refuseQueue = false;

private:
    ConsistStation m_station;
    std::vector<clsItem> &m_items;
};

// A short address goes into index 0 with index 28 set to 2; a long one is split over indexes 16
// and 17, for example 1234 = 0x04D2 gives 0xC0 | 0x04 = 0xC4 and 0xD2, and index 28 gets 0x22, the
// short value plus the 0x20 bit.
clsItem loco(const QString &desc, int address, bool longAddr)
{
    clsItem it = clsItem::blankTemplate();
    it.setItemType(clsItem::TypeLoco);
    it.setDescription(desc);
    if (longAddr) {
        it.setMainCV(0, 3);
        it.setMainCV(16, quint8(0xC0 | (address >> 8)));
        it.setMainCV(17, quint8(address & 0xFF));
        it.setMainCV(28, 0x22);
    } else {
        it.setMainCV(0, quint8(address));
        it.setMainCV(28, 2);
    }
    return it;
}

} // namespace

class ConsistEndToEnd : public StationTest
{
protected:
    std::vector<clsItem> items;
    std::unique_ptr<StationHost> host;

    // Only "powercab" counts here; the member commands expected on the line take a different form
    // on each system.
    bool usb() const { return QLatin1String(GetParam()) == QLatin1String("powercab"); }

    // After SetUp the list holds the two locomotives at indexes 0 and 1 and consist 5 at index 2,
    // its address at index 18, the index the build test reads as CV19.
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(startStation());
        items.push_back(loco(QStringLiteral("Switcher 3"), 3, false));
        items.push_back(loco(QStringLiteral("Road 1234"), 1234, true));
        clsItem consist = clsItem::blankTemplate();
        consist.setItemType(clsItem::TypeConsist);
        consist.setDescription(QStringLiteral("Consist 5"));
        consist.setMainCV(18, 5);
        items.push_back(consist);
        host = std::make_unique<StationHost>(ms, items);
        startSession();
        ASSERT_TRUE(waitConnected()) << trail();
        // The station holds a consist at address 5 already.
        ms.consistsOwned().sCnstStatus = QString(128, u'N');
        ms.consistsOwned().sCnstStatus[5] = u'B';
    }

    // The editor is not owned by the fixture; null when no list entry has this key.
    frmConfigVars *open(const QString &key)
    {
        auto s = CvEditSession::load(items, key);
        return s ? new frmConfigVars(*host, CvCatalogue::shared(), std::move(*s)) : nullptr;
    }

    // Picks the member slot, types the address, sets the direction and presses Add/Remove, in the
    // order a user would.
    void addMember(frmConfigVars *e, int slot, const QString &address, bool reversed)
    {
        e->findChild<QListWidget *>(QStringLiteral("cboCnLocos"))->setCurrentRow(slot);
        e->findChild<QLineEdit *>(QStringLiteral("txtAssgnAddr"))->setText(address);
        e->findChild<QRadioButton *>(QStringLiteral("optLocoRev"))->setChecked(reversed);
        e->findChild<QPushButton *>(QStringLiteral("cmdCnAddRem"))->click();
    }

    // Polls the station's command log for up to 60 seconds, running the event loop so the queue
    // and the link can send meanwhile.
    bool onTheLine(const QString &line)
    {
        return waitUntil([&] { return received(line); }, 60000);
    }
};

TEST_P(ConsistEndToEnd, BuildingAConsistPutsItsCommandsOnTheLine)
{
    frmConfigVars *e = open(QStringLiteral("L3"));
    ASSERT_TRUE(e);
    addMember(e, 0, QStringLiteral("3"), false);
    addMember(e, 5, QStringLiteral("1234"), true);
    // Slot 5's low byte is 0xD2, the low byte of 1234.
    ASSERT_EQ(ConsistCommands::slot(e->session().EditItem, 5).lo, 0xD2);
    // Scripted answers are used in the order the boxes appear: first the "Consist Address Exists"
    // question, then the main-line notice.
    host->messages.answer(Msg::Yes); // replace the stored consist
    host->messages.answer(Msg::OK);  // locomotives on the main line
    e->cmdUpdate_Click();
    ASSERT_GE(host->committed, 0) << host->messages.titles().join(u',').toStdString();
    EXPECT_EQ(host->messages.titles().first(), QStringLiteral("Consist Address Exists"));
    EXPECT_TRUE(onTheLine(QStringLiteral("A2 00 05 11 00")));
    if (usb()) {
        EXPECT_TRUE(onTheLine(QStringLiteral("AE 00 03 00 13 05")));
        EXPECT_TRUE(onTheLine(QStringLiteral("AE C4 D2 00 13 85")));
    } else {
        EXPECT_TRUE(onTheLine(QStringLiteral("A2 00 03 0B 05")));
        EXPECT_TRUE(onTheLine(QStringLiteral("A2 C4 D2 0C 05")));
    }
    // CnstRear for consist 5 holds the member address 1234 as 0xC4 then 0xD2.
    EXPECT_EQ(ms.consists().CnstRear[0][5], 0xC4);
    EXPECT_EQ(ms.consists().CnstRear[1][5], 0xD2);
    // The consist is committed activated; its members become "Multiple" members with CV19 the consist.
    const clsItem &committed = items[size_t(host->committed)];
    EXPECT_EQ(committed.flagAt(9), u'V');
    EXPECT_EQ(committed.MainCV(62), 1);
    // The old consist entry is marked deleted and the committed consist sits at a new index.
    EXPECT_TRUE(items[2].Deleted());
    int members = 0;
    for (const clsItem &it : items)
        if (!it.Deleted() && it.ItemType() == clsItem::TypeMultiple) {
            ++members;
            // The mask drops the top bit, so the reversed member is still compared against address
            // 5 alone.
            EXPECT_EQ(it.MainCV(18) & 0x7F, 5);
        }
    EXPECT_EQ(members, 2);
}

TEST_P(ConsistEndToEnd, ClearingAConsistKillsItAndReleasesItsMembers)
{
    // A consist stored with Lead 3.
    items[2].setMainCV(49, 0);
    items[2].setMainCV(50, 3);
    frmConfigVars *e = open(QStringLiteral("L3"));
    ASSERT_TRUE(e);
    e->findChild<QPushButton *>(QStringLiteral("cmdCnClear"))->click();
    // After Clear, slot 0 reads low byte 0.
    EXPECT_EQ(ConsistCommands::slot(e->session().EditItem, 0).lo, 0);
    host->messages.answer(Msg::Yes);
    host->messages.answer(Msg::OK);
    e->cmdUpdate_Click();
    ASSERT_GE(host->committed, 0);
    EXPECT_TRUE(onTheLine(QStringLiteral("A2 00 05 11 00")));
    EXPECT_TRUE(onTheLine(QStringLiteral("AE 00 03 00 13 00")));
    EXPECT_EQ(items[size_t(host->committed)].MainCV(62), 0); // no member left: not active
}

TEST_P(ConsistEndToEnd, ARefusedTransferLeavesTheListAsItWas)
{
    frmConfigVars *e = open(QStringLiteral("L3"));
    ASSERT_TRUE(e);
    addMember(e, 0, QStringLiteral("3"), false);
    host->refuseQueue = true;
    host->messages.answer(Msg::Yes);
    host->messages.answer(Msg::OK);
    // The size taken now shows below that no entry was appended.
    const size_t before = items.size();
    e->cmdUpdate_Click();
    EXPECT_EQ(host->committed, -1);
    EXPECT_EQ(items.size(), before);
    EXPECT_FALSE(items[2].Deleted());
    EXPECT_EQ(host->messages.titles().last(), QStringLiteral("Consist Transfer Failed"));
    EXPECT_TRUE(e->bCVsChanged()); // the editor stays open with its edits
    delete e;
}

// Every test runs twice, once per station kind; usb() chooses which command form to expect.
INSTANTIATE_TEST_SUITE_P(Systems, ConsistEndToEnd, ::testing::Values("powercab", "powerpro"));

MORVANE_TEST_MAIN(ConsistEndToEndTest)
{
    // The QApplication exists before any test runs, because the editors built in the tests are
    // widgets.
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
