// The item list as cab reports and memory transfers mark it: the address search, a cab's marks on a row and
// its item, their release, and reports that arrive after the list was closed or reopened.
#include "TestMain.h"
#include "TestHost.h"
#include "core/MorvaneState.h"
#include "items/ItemListController.h"
#include "items/ItemListFile.h"
#include "items/ItemListRows.h"
#include "link/CabReport.h"

#include <QCoreApplication>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

clsItem loco(const QString &name, int shortAddress, int longAddress = 0)
{
    clsItem it = clsItem::blankTemplate();
    it.setItemType(clsItem::TypeLoco);
    it.setDescription(name);
    it.setMainCV(0, quint8(shortAddress));
    if (longAddress) {
        it.setMainCV(16, quint8(0xC0 | (longAddress >> 8)));
        it.setMainCV(17, quint8(longAddress & 0xFF));
        it.setMainCV(28, quint8(it.MainCV(28) | 32));
    }
    return it;
}

class ItemListRowsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        settings = std::make_unique<QSettings>(dir.filePath(QStringLiteral("Morvane.conf")), QSettings::IniFormat);
        state.sItemListDir = dir.path();
        controller = std::make_unique<ItemListController>(state, host, *settings);
        rows = std::make_unique<ItemListRows>(state, *controller);

        clsItem points = clsItem::blankTemplate();
        points.setItemType(clsItem::TypeAccessory);
        points.setDescription(QStringLiteral("Points"));
        points.setMainCV(0, 4);                               // decoder 4: output 1 answers to 13
        points.setMainCV(28, quint8(points.MainCV(28) | 64)); // output addressing: ExAddr ">0013"
        open({loco(QStringLiteral("Runs on 2003"), 3, 2003), loco(QStringLiteral("Runs on 3"), 3),
              loco(QStringLiteral("Runs on 1234"), 7, 1234), points, loco(QStringLiteral("Runs on 13"), 13)});
    }

    void open(const std::vector<clsItem> &items)
    {
        const QString path = dir.filePath(QStringLiteral("List%1.itl").arg(++files));
        ASSERT_TRUE(ItemListFile::write(path, items).ok());
        controller->OpenItemList(path);
        ASSERT_TRUE(state.bItemListLoaded);
    }

    QString cell(int n, int column)
    {
        return controller->rowText(controller->rowOfKey(ItemListState::rowKey(n - 1)), column);
    }
    const clsItem &item(int n) { return state.ItemList[size_t(n - 1)]; }

    void report(const QString &text)
    {
        const auto r = CabReport::parse(text);
        ASSERT_TRUE(r);
        applyCabReport(*r, *rows);
    }

    QTemporaryDir dir;
    std::unique_ptr<QSettings> settings;
    MorvaneState shared;
    ItemListState state{shared};
    TestHost host;
    std::unique_ptr<ItemListController> controller;
    std::unique_ptr<ItemListRows> rows;
    int files = 0;
};

TEST_F(ItemListRowsTest, TheAddressSearchFindsOnlyTheAddressAnItemRunsOn)
{
    ASSERT_EQ(cell(1, ItemFormat::PrAddr), QStringLiteral(" 003"));
    ASSERT_EQ(cell(4, ItemFormat::ExAddr), QStringLiteral(">0013"));
    struct Case {
        const char *key;
        bool longAddress;
        std::optional<int> n;
    };
    const Case cases[] = {
        {">003", false, 2}, // row 1 shows 003 without the mark: it runs on its long address
        {">1234", true, 3},           {">2003", true, 1},
        {">013", false, 5},           {">0013", true, std::nullopt}, // only the accessory's column reads so
        {">003", true, std::nullopt},                                // a short key in the long column
        {"003", false, std::nullopt}, {">007", false, std::nullopt}, // item 3's short address is not the one in use
    };
    for (const Case &c : cases)
        EXPECT_EQ(rows->findItem(QLatin1String(c.key), c.longAddress), c.n) << c.key;

    // Display order decides between equal rows.
    open({loco(QStringLiteral("A"), 3), loco(QStringLiteral("B"), 3)});
    EXPECT_EQ(rows->findItem(QStringLiteral(">003"), false), 1);
    controller->SortItemsByColumn(0);
    controller->SortItemsByColumn(0);
    ASSERT_EQ(controller->rowText(1, ItemFormat::Description), QStringLiteral("B"));
    EXPECT_EQ(rows->findItem(QStringLiteral(">003"), false), 2);
}

TEST_F(ItemListRowsTest, ACabReportMarksItsLocoAndTheNextLocoMovesTheMark)
{
    // Cab 3 runs short address 3: speed 5, forward, 128 steps, headlight, functions 1, 2, 5 and 7.
    report(QStringLiteral("03050003061305"));
    EXPECT_EQ(shared.cabs().CabList[3].Loco(0), QStringLiteral("050003061305"));
    EXPECT_TRUE(shared.cabs().CabList[3].Active());
    EXPECT_EQ(cell(2, ItemFormat::Controller), QStringLiteral("NC 03"));
    EXPECT_EQ(item(2).Controller(), 35);
    EXPECT_EQ(item(2).flagAt(1), u'A');
    EXPECT_EQ(cell(2, ItemFormat::Flags), ItemFormat::flagsText(item(2)));
    EXPECT_EQ(cell(2, ItemFormat::SpSts), QStringLiteral("128"));
    EXPECT_EQ(cell(2, ItemFormat::Speed), QStringLiteral("F 005 "));
    EXPECT_EQ(cell(2, ItemFormat::FL), QStringLiteral("L"));
    EXPECT_EQ(cell(2, ItemFormat::Funct), QStringLiteral("12__5_7_"));
    EXPECT_EQ(item(2).Speed(), 5);
    EXPECT_TRUE(item(2).Forward());
    EXPECT_EQ(item(2).SpeedSteps(), 128);
    EXPECT_TRUE(item(2).Headlight());
    EXPECT_EQ(item(2).FunctionsLow(), 0x53);
    EXPECT_TRUE(cell(1, ItemFormat::Controller).trimmed().isEmpty()); // the same digits on its unused address

    // Cab 3 moves on to long address 1234 (stopped, reverse, 28 steps); a long address 13 is no accessory's.
    report(QStringLiteral("0300C4D2000000"));
    report(QStringLiteral("0400C00D020000"));
    EXPECT_EQ(cell(2, ItemFormat::Controller), QStringLiteral("nc 03"));
    EXPECT_EQ(item(2).flagAt(1), u'C');
    EXPECT_EQ(cell(3, ItemFormat::Controller), QStringLiteral("NC 03"));
    EXPECT_EQ(cell(3, ItemFormat::SpSts), QStringLiteral(" 28"));
    EXPECT_EQ(cell(3, ItemFormat::Speed), QStringLiteral("R 000 "));
    EXPECT_FALSE(shared.cabs().CabList[3].Active());
    EXPECT_EQ(item(4).Controller(), 0);
    EXPECT_TRUE(cell(4, ItemFormat::Controller).trimmed().isEmpty());

    // The scan start releases every cab-held item; what the list shows agrees with a rebuild.
    rows->releaseCabHeldItems();
    for (int n : {2, 3}) {
        EXPECT_EQ(item(n).Controller(), 0);
        EXPECT_EQ(item(n).flagAt(1), u'_');
        EXPECT_TRUE(cell(n, ItemFormat::Controller).trimmed().isEmpty());
    }
    const QStringList shown = {cell(2, ItemFormat::Flags), cell(2, ItemFormat::Controller)};
    controller->RefreshItemList();
    EXPECT_EQ((QStringList{cell(2, ItemFormat::Flags), cell(2, ItemFormat::Controller)}), shown);
}

TEST_F(ItemListRowsTest, TransfersHoldAndReleaseItemsByTheirRowKey)
{
    CabEntryState st;
    st.speed = 40;
    st.forward = true;
    st.headlight = false;
    st.functionsLow = 0x81;
    rows->holdByCab(3, 12, false, st);
    EXPECT_EQ(rows->controller(3), 44);
    EXPECT_EQ(rows->controllerText(3), QStringLiteral("nc 12"));
    EXPECT_EQ(item(3).flagAt(1), u'C');
    EXPECT_EQ(item(3).SpeedSteps(), 28);
    EXPECT_EQ(cell(3, ItemFormat::Speed), QStringLiteral("F 040 "));
    EXPECT_EQ(cell(3, ItemFormat::FL), QStringLiteral("_"));
    EXPECT_EQ(cell(3, ItemFormat::Funct), QStringLiteral("1______8"));
    // What the list shows is what a rebuild from the item shows.
    const QString shown = cell(3, ItemFormat::Controller);
    controller->RefreshItemList();
    EXPECT_EQ(cell(3, ItemFormat::Controller), shown);

    rows->release(3);
    EXPECT_EQ(rows->controller(3), 0);
    EXPECT_EQ(item(3).flagAt(1), u'_');
    EXPECT_TRUE(rows->controllerText(3).trimmed().isEmpty());
}

TEST_F(ItemListRowsTest, ReportsForAListThatIsGoneChangeOnlyTheCabRecord)
{
    controller->mnuFileClose();
    ASSERT_FALSE(state.bItemListLoaded);
    report(QStringLiteral("03050003061305"));
    EXPECT_EQ(shared.cabs().CabList[3].Loco(0), QStringLiteral("050003061305"));
    EXPECT_FALSE(rows->findItem(QStringLiteral(">003"), false));
    rows->holdByCab(2, 3, true, {});
    rows->release(2);
    EXPECT_FALSE(rows->itemExists(0));

    // Reopened with one item: numbers of the old list name nothing, and the new row is found.
    open({loco(QStringLiteral("Only"), 3)});
    for (int n : {0, 2, 5, 40000}) {
        rows->holdByCab(n, 3, true, {});
        rows->release(n);
        EXPECT_EQ(rows->controller(n), 0);
        EXPECT_FALSE(rows->itemExists(n - 1));
        rows->setItemOutputsText(n - 1, QStringLiteral("12345678"));
    }
    report(QStringLiteral("03050003061305"));
    EXPECT_EQ(cell(1, ItemFormat::Controller), QStringLiteral("NC 03"));
}

} // namespace

MORVANE_TEST_MAIN(ItemListRowsTest)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
