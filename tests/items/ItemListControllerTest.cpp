#include "ItemFixtures.h"
#include "TestHost.h"
#include "items/ItemListController.h"
#include "items/ItemListFile.h"
#include "core/MorvaneState.h"

#include <QCoreApplication>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <QtEndian>
#include <gtest/gtest.h>

namespace {

class ItemListControllerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        settings = std::make_unique<QSettings>(dir.filePath(QStringLiteral("Morvane.conf")), QSettings::IniFormat);
        state.sItemListDir = dir.path();
        controller = std::make_unique<ItemListController>(state, host, *settings);
        controller->loadSettings();
    }

    QString writeList(const QString &name, const std::vector<clsItem> &items)
    {
        const QString path = dir.filePath(name);
        EXPECT_TRUE(ItemListFile::write(path, items).ok());
        return path;
    }

    QString writeBytes(const QString &name, const QByteArray &bytes)
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }

    QByteArray fileBytes(const QString &path)
    {
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    }

    QStringList descriptions()
    {
        QStringList d;
        for (int r = 1; r <= controller->shownRows(); ++r)
            d << controller->rowText(r, ItemFormat::Description);
        return d;
    }

    void selectRows(std::initializer_list<int> rows)
    {
        controller->selection().clearSelection();
        for (int r : rows)
            controller->selectRow(r, true);
    }

    // A list of n locomotives named "Loco 1" .. "Loco n".
    static std::vector<clsItem> locos(int n)
    {
        std::vector<clsItem> items;
        for (int i = 1; i <= n; ++i) {
            clsItem it = clsItem::blankTemplate();
            it.setItemType(clsItem::TypeLoco);
            it.setDescription(QStringLiteral("Loco %1").arg(i));
            it.setMainCV(0, quint8(i));
            items.push_back(it);
        }
        return items;
    }

    QTemporaryDir dir;
    std::unique_ptr<QSettings> settings;
    MorvaneState shared;
    ItemListState state{shared};
    TestHost host;
    std::unique_ptr<ItemListController> controller;
};

} // namespace

TEST_F(ItemListControllerTest, OpenShowsTheListAndStartsTheUndoRing)
{
    const QString path = writeList(QStringLiteral("Yard.itl"), fixtures::smallList());
    controller->OpenItemList(path);
    EXPECT_TRUE(state.bItemListLoaded);
    EXPECT_EQ(state.ItemCount(), 3);
    EXPECT_EQ(state.iOrigItemCount, 3);
    EXPECT_EQ(descriptions(),
              (QStringList{QStringLiteral("Café €"), QStringLiteral("Yard points"), QStringLiteral("Coal drag")}));
    EXPECT_EQ(host.panels[1], QStringLiteral("Item List : ") + path);
    EXPECT_EQ(host.panels[2], QStringLiteral("Items : 3"));
    EXPECT_EQ(settings->value(QStringLiteral("Main/LastListFile")).toString(), path);
    EXPECT_EQ(controller->recentFiles().entries(), QStringList{path});
    EXPECT_FALSE(controller->commands().enabled(QStringLiteral("mnuEditUndo")));
    EXPECT_EQ(state.undo.iUndoIndex, 0);
    EXPECT_EQ(state.undo.iUndoOldest, 0);
    EXPECT_EQ(state.undo.slot(0), QStringLiteral("AAB"));
    EXPECT_EQ(state.sCnstStatus[12], u'A'); // the consist's address 12
    EXPECT_TRUE(host.boxes.empty());
}

TEST_F(ItemListControllerTest, DamagedOrForeignFilesLeaveTheOpenListUntouched)
{
    const QString good = writeList(QStringLiteral("Good.itl"), fixtures::smallList());
    controller->OpenItemList(good);
    selectRows({2});
    controller->mnuEditDelete();
    ASSERT_TRUE(state.bListChanged);
    const auto before = state.ItemList;

    QByteArray bytes;
    ItemListFile::serialise(locos(5), bytes);
    const QString truncated = writeBytes(QStringLiteral("Short.itl"), bytes.left(bytes.size() - 100));
    const QString foreign = writeBytes(QStringLiteral("Other.itl"), QByteArray("NotAList") + bytes.mid(8));
    const QString missing = dir.filePath(QStringLiteral("Gone.itl"));

    struct Case {
        QString path;
        bool viaRecent;
        QString title;
    };
    const Case cases[] = {
        {truncated, false, QStringLiteral("Load Error")},  {foreign, false, QStringLiteral("Incorrect File Format")},
        {missing, false, QStringLiteral("Program Error")}, {foreign, true, QStringLiteral("Incorrect File Format")},
        {truncated, true, QStringLiteral("Load Error")},
    };
    for (const auto &c : cases) {
        host.boxes.clear();
        host.answers = {Msg::No}; // discard changes when asked
        if (c.viaRecent) {
            controller->recentFiles().AddMRUFile(c.path);
            controller->mnuFileMRU(0);
        } else {
            host.openNames = {c.path};
            controller->mnuFileOpen();
        }
        ASSERT_EQ(host.boxes.size(), 2u) << c.path.toStdString();
        EXPECT_EQ(host.boxes[1].title, c.title);
        EXPECT_EQ(state.ItemList, before);
        EXPECT_EQ(state.sItemListFile, good);
        EXPECT_TRUE(state.bListChanged);
        EXPECT_EQ(settings->value(QStringLiteral("Main/LastListFile")).toString(), good);
        EXPECT_EQ(controller->shownRows(), 2);
    }
    EXPECT_TRUE(host.boxes[1].text.contains(QStringLiteral("damaged")));
    EXPECT_EQ(host.waits, host.giveBacks);
}

TEST_F(ItemListControllerTest, AFileHoldingMoreThanItsCountIsLoadedWholeWithAWarning)
{
    // Count 2 over nine items: all nine are loaded, the user is told, and the list counts as changed so that the
    // next save writes the right count.
    QByteArray bytes;
    ItemListFile::serialise(locos(9), bytes);
    qToLittleEndian(qint32(2), bytes.data() + 8);
    controller->OpenItemList(writeBytes(QStringLiteral("Nine.itl"), bytes));
    EXPECT_EQ(state.ItemCount(), 9);
    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_EQ(host.boxes[0].title, QStringLiteral("Item List Count"));
    EXPECT_TRUE(host.boxes[0].text.contains(QLatin1String("count is 2, but it holds 9 items")))
        << host.boxes[0].text.toStdString();
    EXPECT_TRUE(state.bListChanged);
}

TEST_F(ItemListControllerTest, ASaveThatDoesNotHappenAbortsTheCommandThatAsked)
{
    const QString path = writeList(QStringLiteral("Yard.itl"), fixtures::smallList());
    const QString other = writeList(QStringLiteral("Other.itl"), locos(2));
    controller->OpenItemList(path);
    selectRows({1});
    controller->mnuEditDelete();

    // Yes, then the save dialog is cancelled: New, Open and Close all stop.
    host.answers = {Msg::Yes};
    controller->mnuFileNew();
    host.answers = {Msg::Yes};
    host.openNames = {other};
    controller->mnuFileOpen();
    host.answers = {Msg::Yes};
    controller->mnuFileClose();
    EXPECT_TRUE(state.bItemListLoaded);
    EXPECT_EQ(state.sItemListFile, path);
    EXPECT_EQ(controller->shownRows(), 2);
    EXPECT_TRUE(state.bListChanged);

    // Yes, and the save fails (no such folder): still nothing lost, name and settings unchanged.
    host.boxes.clear();
    host.answers = {Msg::Yes};
    host.saveNames = {dir.filePath(QStringLiteral("no/such/folder/x.itl"))};
    controller->mnuFileClose();
    ASSERT_EQ(host.titles(), (QStringList{QStringLiteral("Item List Changed"), QStringLiteral("Save Error")}));
    EXPECT_TRUE(state.bItemListLoaded);
    EXPECT_EQ(state.sItemListFile, path);
    EXPECT_EQ(settings->value(QStringLiteral("Main/LastListFile")).toString(), path);

    // Yes, and the save works: the list closes.
    host.answers = {Msg::Yes};
    host.saveNames = {dir.filePath(QStringLiteral("Saved"))};
    controller->mnuFileClose();
    EXPECT_FALSE(state.bItemListLoaded);
    EXPECT_EQ(host.panels[1], QStringLiteral("Item List : None Loaded"));
    const auto r = ItemListFile::read(dir.filePath(QStringLiteral("Saved.itl")), 100);
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.items.size(), 2u);
}

TEST_F(ItemListControllerTest, AnOutsideOpenSavesTheChangedListWithoutHoldingTheLink)
{
    // The link's own step asks for the open: the save it may lead to neither waits for the link's hold nor
    // stops the link while its dialog is up.
    const QString path = writeList(QStringLiteral("Yard.itl"), fixtures::smallList());
    const QString other = writeList(QStringLiteral("Other.itl"), locos(3));
    controller->OpenItemList(path);
    selectRows({1});
    controller->mnuEditDelete();
    const int waits = host.waits;
    bool linkStopped = true;
    host.whileSaveDialogOpen = [&] { linkStopped = state.shared.link().bShutDown; };
    host.answers = {Msg::Yes};
    host.saveNames = {dir.filePath(QStringLiteral("Saved.itl"))};
    controller->AutoOpenItemList(other);
    EXPECT_FALSE(linkStopped);
    EXPECT_EQ(host.waits, waits);
    EXPECT_EQ(host.waits, host.giveBacks);
    EXPECT_EQ(state.sItemListFile, other);
    EXPECT_EQ(controller->shownRows(), 3);
    const auto saved = ItemListFile::read(dir.filePath(QStringLiteral("Saved.itl")), 100);
    ASSERT_TRUE(saved.ok());
    EXPECT_EQ(saved.items.size(), 2u);
}

TEST_F(ItemListControllerTest, SaveWritesListedItemsWithoutRunTimeState)
{
    auto items = fixtures::smallList();
    const QString path = writeList(QStringLiteral("Yard.itl"), items);
    controller->OpenItemList(path);
    clsItem &loco = state.ItemList[0];
    loco.setItemFlags(QStringLiteral("AEP_N00___"));
    loco.setController(20);
    loco.setSpeed(20);
    loco.setForward(false);
    loco.setHeadlight(true);
    loco.setFunctionsLow(0x11);
    state.ItemList[2].setMainCV(50, 0); // a consist without members
    selectRows({3});
    controller->mnuEditDelete();

    const QString out = dir.filePath(QStringLiteral("Out.ita"));
    host.saveNames = {out};
    ASSERT_TRUE(controller->mnuFileSaveAs());
    EXPECT_EQ(host.lastProposed, dir.filePath(QStringLiteral("Yard")));
    EXPECT_FALSE(state.bListChanged);
    EXPECT_EQ(state.sItemListFile, out);
    EXPECT_EQ(host.panels[1], QStringLiteral("Item List : ") + out);
    EXPECT_EQ(host.panels[3], QStringLiteral("File Saved"));
    EXPECT_EQ(state.ItemCount(), 3); // the open list keeps its deleted entry and running state
    EXPECT_EQ(state.ItemList[0].Speed(), 20);

    const auto r = ItemListFile::read(out, 100);
    ASSERT_TRUE(r.ok());
    ASSERT_EQ(r.items.size(), 2u);
    EXPECT_EQ(r.items[0].ItemFlags(), QStringLiteral("__P_N00___"));
    EXPECT_EQ(r.items[0].Controller(), 0);
    EXPECT_EQ(r.items[0].Speed(), 0);
    EXPECT_TRUE(r.items[0].Forward());
    EXPECT_FALSE(r.items[0].Headlight());
    EXPECT_EQ(r.items[0].FunctionsLow(), 0);
    EXPECT_EQ(r.items[1].FunctionsLow(), 0x05); // an accessory keeps its output states
}

TEST_F(ItemListControllerTest, SaveCheckedWritesCheckedRowsOnly)
{
    controller->OpenItemList(writeList(QStringLiteral("Yard.itl"), fixtures::smallList()));
    controller->mnuFileSaveChecked();
    // Only the consist is checked.
    const QString out = dir.filePath(QStringLiteral("Checked.itl"));
    host.saveNames = {out};
    state.ItemList[2].setCentreZero(true);
    controller->mnuFileSaveChecked();
    const auto r = ItemListFile::read(out, 100);
    ASSERT_TRUE(r.ok());
    ASSERT_EQ(r.items.size(), 1u);
    EXPECT_EQ(r.items[0].Description(), QStringLiteral("Coal drag"));
    EXPECT_FALSE(r.items[0].CentreZero());
    EXPECT_NE(state.sItemListFile, out);

    controller->model().setData(controller->model().index(2, 0), Qt::Unchecked, Qt::CheckStateRole);
    host.boxes.clear();
    controller->mnuFileSaveChecked();
    ASSERT_EQ(host.titles(), QStringList{QStringLiteral("No Items Selected")});
}

TEST_F(ItemListControllerTest, UndoAndRedoReplayDeletedFlagsAndMarks)
{
    controller->OpenItemList(writeList(QStringLiteral("Ten.itl"), locos(10)));
    selectRows({2, 3});
    controller->mnuEditDelete();
    EXPECT_EQ(controller->shownRows(), 8);
    EXPECT_TRUE(controller->commands().enabled(QStringLiteral("mnuEditUndo")));

    controller->mnuEditUndo();
    EXPECT_EQ(controller->shownRows(), 10);
    EXPECT_FALSE(controller->commands().enabled(QStringLiteral("mnuEditUndo")));
    EXPECT_TRUE(controller->commands().enabled(QStringLiteral("mnuEditRedo")));
    controller->mnuEditRedo();
    EXPECT_EQ(controller->shownRows(), 8);
    EXPECT_FALSE(controller->commands().enabled(QStringLiteral("mnuEditRedo")));
    host.boxes.clear();
    controller->mnuEditRedo();
    ASSERT_EQ(host.titles(), QStringList{QStringLiteral("Redo Limit Reached")});
    EXPECT_EQ(host.boxes[0].text, QStringLiteral("Cannot Redo Further !"));

    // Paste three after copying: undo hides them, redo shows them; the count never shrinks.
    selectRows({1, 2, 3});
    controller->mnuEditCopy();
    controller->mnuEditPaste();
    EXPECT_EQ(state.ItemCount(), 13);
    EXPECT_EQ(controller->shownRows(), 11);
    controller->mnuEditUndo();
    EXPECT_EQ(state.ItemCount(), 13);
    EXPECT_EQ(controller->shownRows(), 8);
    EXPECT_EQ(state.undo.slot(state.undo.iUndoIndex).size(), 13);
    controller->mnuEditRedo();
    EXPECT_EQ(controller->shownRows(), 11);

    // A check by hand is undone too.
    controller->model().setData(controller->model().index(0, 0), Qt::Checked, Qt::CheckStateRole);
    EXPECT_EQ(state.ItemList[0].flagAt(4), u'S');
    controller->mnuEditUndo();
    EXPECT_EQ(state.ItemList[0].flagAt(4), u'_');
}

TEST_F(ItemListControllerTest, RingKeepsThirtyOneEarlierStates)
{
    controller->OpenItemList(writeList(QStringLiteral("Ten.itl"), locos(10)));
    for (int i = 0; i < 40; ++i) {
        selectRows({1});
        controller->mnuEditCheckSelected(); // each an undoable edit
    }
    int undone = 0;
    while (controller->commands().enabled(QStringLiteral("mnuEditUndo"))) {
        controller->mnuEditUndo();
        ++undone;
        ASSERT_LE(undone, 40);
    }
    EXPECT_EQ(undone, 31);
    EXPECT_EQ(state.undo.iUndoIndex, state.undo.iUndoOldest);
    host.boxes.clear();
    controller->mnuEditUndo();
    EXPECT_EQ(host.titles(), QStringList{QStringLiteral("Undo Limit Reached")});

    // One new edit after undoing ends what could be redone.
    selectRows({2});
    controller->mnuEditDelete();
    EXPECT_EQ(state.undo.iRedoCount, 0);
    EXPECT_FALSE(controller->commands().enabled(QStringLiteral("mnuEditRedo")));
}

TEST_F(ItemListControllerTest, CutPasteAndCopyAdjustConsistsAndDropRunTimeState)
{
    auto items = fixtures::smallList();
    clsItem mult = clsItem::blankTemplate();
    mult.setDescription(QStringLiteral("Lead unit"));
    mult.setItemType(clsItem::TypeMultiple);
    mult.setItemFlags(QStringLiteral("A_P_NM0L__"));
    mult.setController(20);
    mult.setSpeed(9);
    mult.setMainCV(18, 12);
    items.push_back(mult);
    controller->OpenItemList(writeList(QStringLiteral("Yard.itl"), items));
    state.ItemList[3].setItemFlags(QStringLiteral("A_P_NM0L__"));
    state.ItemList[3].setController(20);
    state.ItemList[3].setSpeed(9);
    RecordResult ignored;
    Q_UNUSED(ignored);

    selectRows({3, 4});
    controller->mnuEditCopy();
    ASSERT_EQ(state.iCopyCount(), 2);
    EXPECT_EQ(state.CopyBuffer[0].MainCV(50), 0);  // consist members emptied
    EXPECT_EQ(state.CopyBuffer[0].MainCV(18), 12); // its address stays
    EXPECT_EQ(state.CopyBuffer[1].ItemType(), clsItem::TypeLoco);
    EXPECT_EQ(state.CopyBuffer[1].flagAt(8), u'_');
    EXPECT_EQ(state.CopyBuffer[1].MainCV(18), 0);
    EXPECT_FALSE(state.bListChanged);

    controller->mnuEditPaste();
    ASSERT_EQ(state.ItemCount(), 6);
    const clsItem &pasted = state.ItemList[5];
    EXPECT_EQ(pasted.Controller(), 0);
    EXPECT_EQ(pasted.flagAt(1), u'_');
    EXPECT_EQ(pasted.Speed(), 0);
    EXPECT_TRUE(host.panels[1].endsWith(QStringLiteral(" @")));

    // Cut of the consist releases its member on short address 3 (the loco "Café €").
    selectRows({3});
    controller->mnuEditCut();
    EXPECT_TRUE(state.ItemList[2].Deleted());
    EXPECT_TRUE(state.ItemList[0].Deleted());
    ASSERT_EQ(state.ItemCount(), 7);
    EXPECT_EQ(state.ItemList[6].Description(), QStringLiteral("Café €"));
    EXPECT_EQ(state.iCopyCount(), 1);
}

// A list read from files may pass the editing limit: every item is kept, the list warns and offers Save As, and
// only the file reader's own limit leaves items out, after telling the user.
TEST_F(ItemListControllerTest, ListsFromFilesKeepEveryItemUpToTheReadLimit)
{
    const QString maxTitle = QStringLiteral("Maximum Length of Item List Reached");
    const QString big = writeList(QStringLiteral("Big.itl"), locos(ItemListState::MaxItems + 1));
    const QString saved = dir.filePath(QStringLiteral("Saved.itl"));
    host.saveNames = {saved};
    controller->OpenItemList(big);
    EXPECT_EQ(state.ItemCount(), ItemListState::MaxItems + 1);
    EXPECT_EQ(host.titles(), QStringList{maxTitle});
    EXPECT_EQ(host.dialogTitles, QStringList{QStringLiteral("Morvane - Save Item List")});
    EXPECT_EQ(ItemListFile::read(saved, ItemListState::MaxFileItems).items.size(), size_t(ItemListState::MaxItems + 1));
    host.boxes.clear();

    // Paste and Insert Blank Item do not grow a list past the editing limit.
    selectRows({1});
    controller->mnuEditCopy();
    host.boxes.clear();
    controller->mnuEditPaste();
    EXPECT_EQ(state.ItemCount(), ItemListState::MaxItems + 1);
    EXPECT_EQ(host.titles(), QStringList{maxTitle});
    host.boxes.clear();
    controller->mnuEditInsertBlank();
    EXPECT_EQ(state.ItemCount(), ItemListState::MaxItems + 1);
    EXPECT_EQ(host.titles(), QStringList{maxTitle});
    host.boxes.clear();

    // A merge appends up to the read limit; the items it cannot take are named before the list changes.
    const QString hundred = writeList(QStringLiteral("Hundred.itl"), locos(100));
    host.openNames = {hundred};
    controller->mnuFileOpenMerge();
    EXPECT_EQ(state.ItemCount(), ItemListState::MaxFileItems);
    ASSERT_EQ(host.boxes.size(), size_t(2));
    EXPECT_EQ(host.boxes[0].title, maxTitle);
    EXPECT_TRUE(host.boxes[0].text.contains(QStringLiteral("The file holds 100 items")));
    EXPECT_TRUE(host.boxes[0].text.contains(QStringLiteral("Only the first 60 items")));
    EXPECT_TRUE(state.sItemListFile.contains(QStringLiteral("Merged-ItemList-") + ItemListController::dateText()));
    EXPECT_TRUE(controller->commands().enabled(QStringLiteral("mnuEditUndo")));

    // Undo right after the merge hides the appended items again.
    controller->mnuEditUndo();
    EXPECT_EQ(controller->shownRows(), ItemListState::MaxItems + 1);
    host.boxes.clear();

    // A file longer than the read limit: the user hears of it before the first items are taken.
    const QString huge = writeList(QStringLiteral("Huge.itl"), locos(ItemListState::MaxFileItems + 2));
    host.answers = {Msg::No}; // the changed list is not saved
    controller->OpenItemList(huge);
    EXPECT_EQ(state.ItemCount(), ItemListState::MaxFileItems);
    const QStringList titles = host.titles();
    ASSERT_EQ(titles.size(), 3);
    EXPECT_EQ(titles.mid(1), (QStringList{maxTitle, maxTitle}));
    EXPECT_TRUE(host.boxes[1].text.contains(QStringLiteral("The file holds 32767 items")));
}

TEST_F(ItemListControllerTest, NewCloseAndPasteIntoAClosedList)
{
    controller->mnuFileNew();
    EXPECT_EQ(state.ItemCount(), 1);
    EXPECT_EQ(state.ItemList[0].Description(), QStringLiteral("Blank Item #1"));
    EXPECT_EQ(state.sItemListFile,
              dir.filePath(QStringLiteral("New-ItemList-") + ItemListController::dateText() + QStringLiteral(".itl")));
    EXPECT_FALSE(controller->commands().enabled(QStringLiteral("mnuFileProperties")));
    EXPECT_FALSE(controller->commands().enabled(QStringLiteral("mnuEditUndo")));

    controller->mnuEditInsertBlank();
    EXPECT_EQ(state.ItemList[1].Description(), QStringLiteral("Blank Item #2"));
    EXPECT_EQ(state.sCurItemKey, QStringLiteral("L2"));
    selectRows({1, 2});
    controller->mnuEditCopy();

    host.answers = {Msg::No};
    controller->mnuFileClose();
    EXPECT_FALSE(state.bItemListLoaded);
    EXPECT_TRUE(controller->commands().enabled(QStringLiteral("mnuEditPaste")));

    controller->mnuEditPaste();
    EXPECT_TRUE(state.bItemListLoaded);
    EXPECT_EQ(state.ItemCount(), 2);
    EXPECT_TRUE(state.bListChanged);
    // The pasted state is the oldest snapshot: Undo is offered but refused.
    host.boxes.clear();
    controller->mnuEditUndo();
    EXPECT_EQ(host.titles(), QStringList{QStringLiteral("Undo Limit Reached")});
}

TEST_F(ItemListControllerTest, SortSurvivesARebuildAndFileOrderRestoresIt)
{
    auto items = locos(3);
    items[0].setDescription(QStringLiteral("mikado"));
    items[1].setDescription(QStringLiteral("Big Boy"));
    items[2].setDescription(QStringLiteral("Atlantic"));
    controller->OpenItemList(writeList(QStringLiteral("Three.itl"), items));
    controller->columnClick(1);
    EXPECT_EQ(descriptions(),
              (QStringList{QStringLiteral("Atlantic"), QStringLiteral("Big Boy"), QStringLiteral("mikado")}));
    EXPECT_TRUE(controller->commands().checked(QStringLiteral("mnuVAIByDesc")));
    controller->columnClick(1);
    EXPECT_EQ(controller->sortOrder(), Qt::DescendingOrder);
    EXPECT_EQ(controller->model().headerData(0, Qt::Horizontal, ItemListModel::IconKeyRole).toString(),
              QStringLiteral("ArrowDown"));
    controller->RefreshItemList();
    EXPECT_EQ(descriptions().first(), QStringLiteral("mikado"));
    controller->columnClick(6); // a column that does not sort
    EXPECT_EQ(descriptions().first(), QStringLiteral("mikado"));
    controller->arrangeByFileOrder();
    EXPECT_EQ(descriptions().first(), QStringLiteral("mikado"));
    EXPECT_FALSE(controller->isSorted());
    EXPECT_TRUE(controller->commands().checked(QStringLiteral("mnuVAIByFileOrd")));
    controller->SortItemsByColumn(0);
    controller->SortItemsByColumn(0);
    EXPECT_EQ(descriptions().first(), QStringLiteral("mikado"));
    controller->saveSettings();
    EXPECT_EQ(settings->value(QStringLiteral("List/SortOrder")).toInt(), 1);
    EXPECT_EQ(settings->value(QStringLiteral("List/Sorted")).toInt(), 1);
}

TEST_F(ItemListControllerTest, StartupListFollowsArgumentAndAutoLoad)
{
    EXPECT_EQ(controller->startupList(QStringLiteral("\"/x/My List.itl\"")), QStringLiteral("/x/My List.itl"));
    EXPECT_EQ(controller->startupList(QStringLiteral("/x/My List.ITL")), QString());
    EXPECT_EQ(controller->startupList(QString()), QString());
    state.bAutoLoadItemList = true;
    EXPECT_EQ(controller->startupList(QString()), dir.filePath(QStringLiteral("MV-Tutorial-Demo-44.itl")));
    settings->setValue(QStringLiteral("Main/LastListFile"), QStringLiteral("/y/Last.ita"));
    EXPECT_EQ(controller->startupList(QString()), QStringLiteral("/y/Last.ita"));
}

TEST_F(ItemListControllerTest, EditCVsAndOperateOpenTheItemsWindows)
{
    shared.linkOwned().bConnected = true;
    controller->OpenItemList(writeList(QStringLiteral("Yard.itl"), fixtures::smallList()));
    controller->selectOnlyRow(3); // as a click highlights the row it makes current
    controller->setCurrentRow(3);
    controller->editCVs();
    ASSERT_EQ(host.opened.size(), 1u);
    EXPECT_EQ(host.opened[0].caption, QStringLiteral("Item #3 - Addr 012 - Configuration Variables"));
    EXPECT_EQ(host.opened[0].tag, QStringLiteral("ConfigVarsL3"));
    EXPECT_EQ(state.iOpenEditors, 0); // counted by the editor itself once it is open
    controller->operate();
    ASSERT_EQ(host.opened.size(), 2u);
    EXPECT_EQ(host.opened[1].caption, QStringLiteral("Item #3 - Cnst 012 - Coal drag"));

    state.ItemList[2].setController(17);
    controller->operate();
    EXPECT_EQ(host.titles().last(), clsItem::ConflictTitle);
    EXPECT_EQ(ItemListController::doubledAmpersands(QStringLiteral("A & B && C")), QStringLiteral("A && B &&&& C"));
}

TEST_F(ItemListControllerTest, EditCVsWithNoEditorToOpenLeavesTheListUnlocked)
{
    host.cvEditorBuilt = false;
    controller->OpenItemList(writeList(QStringLiteral("Yard.itl"), fixtures::smallList()));
    controller->selectOnlyRow(3); // as a click highlights the row it makes current
    controller->setCurrentRow(3);
    controller->editCVs();
    controller->editCVs();
    EXPECT_EQ(state.iOpenEditors, 0);
    // The list still takes its commands.
    controller->mnuEditCopy();
    EXPECT_EQ(state.iCopyCount(), 1);
}

TEST_F(ItemListControllerTest, AutoLoadSwitchAndCloseClearTheirState)
{
    host.answers = {Msg::Yes};
    controller->mnuFileAutoLoad();
    EXPECT_TRUE(state.bAutoLoadItemList);
    EXPECT_EQ(settings->value(QStringLiteral("Main/AutoLoadItemList")).toString(), QStringLiteral("1"));
    EXPECT_TRUE(controller->commands().checked(QStringLiteral("mnuFileAutoLoad")));
    EXPECT_TRUE(host.boxes[0].text.contains(QStringLiteral("commence")));
    host.answers = {Msg::Yes}; // keep it on: nothing changes
    controller->mnuFileAutoLoad();
    EXPECT_TRUE(state.bAutoLoadItemList);
    host.answers = {Msg::No};
    controller->mnuFileAutoLoad();
    EXPECT_FALSE(state.bAutoLoadItemList);
    EXPECT_EQ(settings->value(QStringLiteral("Main/AutoLoadItemList")).toString(), QStringLiteral("0"));

    controller->OpenItemList(writeList(QStringLiteral("Yard.itl"), fixtures::smallList()));
    shared.consistsOwned().sCnstStatus[5] = u'B';
    shared.consistsOwned().sCnstStatus[6] = u'C';
    EXPECT_EQ(state.tables.word(5, AccessoryTables::Owner), 2); // the accessory's output 1 (decoder address 2)
    controller->mnuFileClose();
    EXPECT_EQ(state.sCnstStatus[12], u'N');
    EXPECT_EQ(state.sCnstStatus[5], u'C');
    EXPECT_EQ(state.sCnstStatus[6], u'C');
    EXPECT_EQ(state.tables.word(5, AccessoryTables::Owner), 0);
    EXPECT_TRUE(state.tables.OutputNames[5].isEmpty());
    EXPECT_FALSE(controller->commands().enabled(QStringLiteral("mnuEditCut")));
    EXPECT_EQ(shared.items().ItemCount, 0);
}
