// The item list on screen (offscreen platform): the view, its header, the actions and the dialogs.
#include "TestMain.h"
#include "ItemFixtures.h"
#include "core/MorvaneState.h"
#include "items/ItemListActions.h"
#include "items/ItemListController.h"
#include "items/ItemListFile.h"
#include "items/ItemListView.h"
#include "items/QtItemListHost.h"
#include "items/frmFindItem.h"
#include "items/frmMrvnProps.h"
#include "platform/ScriptedMessages.h"

#include <QAccessible>
#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

namespace {

// A host whose save dialog answers with a path chosen by the test.
class DialoglessHost : public QtItemListHost
{
public:
    using QtItemListHost::QtItemListHost;
    QString saveAnswer;
    QString saveFileName(const QString &, const QString &, const QString &) override { return saveAnswer; }
    QString openFileName(const QString &, const QString &, const QString &) override { return QString(); }
};

QByteArray bytesOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class ItemListWindowTest : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        QVERIFY(dir.isValid());
        settings = std::make_unique<QSettings>(dir.filePath(QStringLiteral("m.conf")), QSettings::IniFormat);
        shared = std::make_unique<MorvaneState>();
        state = std::make_unique<ItemListState>(*shared);
        state->sItemListDir = dir.path();
        window = std::make_unique<QMainWindow>();
        host = std::make_unique<DialoglessHost>(window.get(), &messages);
        controller = std::make_unique<ItemListController>(*state, *host, *settings);
        view = new ItemListView(*controller, window.get());
        actions = new ItemListActions(*controller, window.get());
        view->setPopupMenu(actions->popupMenu());
        window->setCentralWidget(view);
        window->resize(900, 400);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get(), 60000));
        fixture = dir.filePath(QStringLiteral("Fixture.itl"));
        QVERIFY(ItemListFile::write(fixture, fixtures::smallList()).ok());
    }

    void cleanup()
    {
        window.reset();
        controller.reset();
        host.reset();
        state.reset();
        shared.reset();
    }

    void openSortCutPasteUndoAndSaveByteIdentical()
    {
        controller->OpenItemList(fixture);
        QTreeView *tree = view->detailsView();
        QCOMPARE(tree->model()->rowCount(), 3);

        // Sort by Type with a click on its header: Access'y, Consist, Loco.
        const QHeaderView *header = tree->header();
        const QPoint typeHeader(header->sectionViewportPosition(1) + 5, header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, typeHeader);
        QCOMPARE(controller->rowText(1, ItemFormat::Type), QStringLiteral("Access'y"));
        QVERIFY(actions->action(QStringLiteral("mnuVAIByType"))->isChecked());

        // Select the loco row by a click, cut it, paste it back, then undo the paste and the cut.
        const QRect third = tree->visualRect(tree->model()->index(2, 1));
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, third.center());
        QCOMPARE(state->sCurItemKey, QStringLiteral("L1"));
        actions->action(QStringLiteral("mnuEditCut"))->trigger();
        QCOMPARE(tree->model()->rowCount(), 2);
        QVERIFY(actions->action(QStringLiteral("button:Paste"))->isEnabled());
        actions->action(QStringLiteral("mnuEditPaste"))->trigger();
        QCOMPARE(tree->model()->rowCount(), 3);
        actions->action(QStringLiteral("mnuEditUndo"))->trigger();
        actions->action(QStringLiteral("mnuEditUndo"))->trigger();
        QCOMPARE(tree->model()->rowCount(), 3);
        QCOMPARE(state->ItemCount(), 4);
        QVERIFY(!actions->action(QStringLiteral("mnuEditUndo"))->isEnabled());

        host->saveAnswer = dir.filePath(QStringLiteral("Saved.itl"));
        actions->action(QStringLiteral("mnuFileSaveAs"))->trigger();
        QCOMPARE(bytesOf(host->saveAnswer), bytesOf(fixture));
        QVERIFY(messages.asked().isEmpty());
    }

    // Edit > Invert Selection, Select All and Invert Checked by their keys on the shown, sorted list: the rows the
    // user sees change, and the check marks reach the items and the saved file.
    void wholeListSelectionsAndCheckMarksByKey()
    {
        window->menuBar()->addMenu(actions->editMenu()); // the Edit menu's keys, as the main window has them
        window->menuBar()->show();
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        controller->OpenItemList(fixture);
        QTreeView *tree = view->detailsView();
        tree->sortByColumn(1, Qt::AscendingOrder); // Access'y, Consist, Loco: not the file's order
        const QRect second = tree->visualRect(tree->model()->index(1, 1));
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, second.center());
        const auto selectedRows = [tree] {
            QList<int> rows;
            for (const QModelIndex &i : tree->selectionModel()->selectedRows())
                rows << i.row();
            std::sort(rows.begin(), rows.end());
            return rows;
        };
        QCOMPARE(selectedRows(), (QList<int>{1}));

        QTest::keyClick(tree, Qt::Key_I, Qt::ControlModifier);
        QCOMPARE(selectedRows(), (QList<int>{0, 2}));
        QTest::keyClick(tree, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(selectedRows(), (QList<int>{0, 1, 2}));
        QTest::keyClick(tree, Qt::Key_I, Qt::ControlModifier);
        QCOMPARE(selectedRows(), QList<int>{});

        // Each row's mark turns over, whatever it was; the items' flags follow, and so does the saved file.
        QList<bool> before;
        for (int r = 1; r <= 3; ++r)
            before << controller->rowChecked(r);
        QVERIFY(before.contains(false));
        QTest::keyClick(tree, Qt::Key_J, Qt::ControlModifier);
        for (int r = 1; r <= 3; ++r)
            QCOMPARE(controller->rowChecked(r), !before[r - 1]);
        // The item checked last, the lowest row, becomes the current item.
        QCOMPARE(state->sCurItemKey, ItemListState::rowKey(controller->indexAtRow(3)));
        host->saveAnswer = dir.filePath(QStringLiteral("Checked.itl"));
        actions->action(QStringLiteral("mnuFileSaveAs"))->trigger();
        const ItemListFile::ReadResult saved = ItemListFile::read(host->saveAnswer, ItemListState::MaxFileItems);
        QCOMPARE(saved.items.size(), size_t(3));
        for (int r = 1; r <= 3; ++r)
            QCOMPARE(saved.items[size_t(controller->indexAtRow(r))].flagAt(4), before[r - 1] ? u'_' : u'S');

        QTest::keyClick(tree, Qt::Key_J, Qt::ControlModifier);
        for (int r = 1; r <= 3; ++r)
            QCOMPARE(controller->rowChecked(r), before[r - 1]);
        QVERIFY(messages.asked().isEmpty());
    }

    void rightClickShowsPopupForTheCurrentRow()
    {
        shared->linkOwned().bConnected = true;
        controller->OpenItemList(fixture);
        QTreeView *tree = view->detailsView();
        const QRect first = tree->visualRect(tree->model()->index(0, 1));
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, first.center());
        QTest::mouseClick(tree->viewport(), Qt::RightButton, {}, first.center());
        QVERIFY(actions->popupMenu()->isVisible());
        QVERIFY(actions->action(QStringLiteral("mnuPopUpAllocNCE"))->isVisible());
        QVERIFY(!actions->action(QStringLiteral("mnuPopUpDeallocate"))->isVisible());
        actions->popupMenu()->hide();
    }

    void damagedFileIsRefusedWithAMessage()
    {
        controller->OpenItemList(fixture);
        const QString bad = dir.filePath(QStringLiteral("Bad.itl"));
        QByteArray bytes = bytesOf(fixture);
        QFile f(bad);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes.left(bytes.size() / 2));
        f.close();
        controller->OpenItemList(bad);
        QCOMPARE(messages.titles(), QStringList{QStringLiteral("Load Error")});
        QCOMPARE(view->detailsView()->model()->rowCount(), 3);
        QCOMPARE(state->sItemListFile, fixture);
    }

    void findDialogSelectsTheRowFound()
    {
        controller->OpenItemList(fixture);
        controller->selectOnlyRow(1);
        frmFindItem find(*controller, window.get());
        find.txtFindText()->setText(QStringLiteral("coal"));
        QTest::mouseClick(find.cmdGoFind(), Qt::LeftButton);
        QCOMPARE(state->iCurRow, 3);
        QCOMPARE(find.cmdGoFind()->text(), QStringLiteral("Next"));
        QVERIFY(!find.cmdGoFind()->isEnabled());
        QCOMPARE(find.cmdFindQuit()->text(), QStringLiteral("Finish"));
    }

    void findTakesEveryTypedCharacter()
    {
        controller->OpenItemList(fixture);
        controller->selectOnlyRow(1);
        frmFindItem find(*controller, window.get());
        find.show();
        QVERIFY(QTest::qWaitForWindowActive(&find, 60000));
        // The box opens empty; the instruction is only a placeholder.
        QCOMPARE(find.txtFindText()->text(), QString());
        QTest::keyClicks(find.txtFindText(), QStringLiteral("yard"));
        QCOMPARE(find.txtFindText()->text(), QStringLiteral("yard"));
        // Enter runs one search: the row found, and Next ready to go on.
        QTest::keyClick(find.txtFindText(), Qt::Key_Return);
        QCOMPARE(state->iCurRow, 2);
        QCOMPARE(find.cmdGoFind()->text(), QStringLiteral("Next"));
        QVERIFY(find.cmdGoFind()->isEnabled());
        QCOMPARE(find.cmdFindQuit()->text(), QStringLiteral("Close"));
        // A field box clicked sends the focus back to the text, selected, so that a new text replaces it.
        QTest::mouseClick(find.chkSearchField(1), Qt::LeftButton);
        QCOMPARE(find.txtFindText()->selectedText(), QStringLiteral("yard"));
    }

    void propertiesShowTheFile()
    {
        controller->OpenItemList(fixture);
        frmMrvnProps props(ItemListProperties::of(*state), window.get());
        QCOMPARE(props.valueText(QStringLiteral("lblItmLstName")), QStringLiteral("Fixture.itl"));
        QCOMPARE(props.valueText(QStringLiteral("lblItmLstOrgItms")), QStringLiteral("3"));
        QCOMPARE(props.valueText(QStringLiteral("lblItmLstType")), QStringLiteral("Windows Format"));
        QCOMPARE(props.valueText(QStringLiteral("lblItmLstOrgSize")),
                 QStringLiteral("%1 bytes").arg(QFileInfo(fixture).size()));
        // This system's attributes, none of another's.
        QVERIFY(props.findChild<QCheckBox *>(QStringLiteral("chkReadOnly")));
        QVERIFY(!props.findChild<QCheckBox *>(QStringLiteral("chkArchive")));
        QVERIFY(!props.findChild<QCheckBox *>(QStringLiteral("chkSystem")));
        QCOMPARE(props.valueText(QStringLiteral("lblPermissions")).size(), 9);
    }

    // The list's file removed after it was opened: every value the file would give says it is not there, as a
    // screen reader reads it too.
    void propertiesOfARemovedFile()
    {
        controller->OpenItemList(fixture);
        QVERIFY(QFile::remove(fixture));
        frmMrvnProps props(ItemListProperties::of(*state), window.get());
        props.show();
        QCOMPARE(props.valueText(QStringLiteral("lblItmLstName")), QStringLiteral("Fixture.itl"));
        QCOMPARE(props.valueText(QStringLiteral("lblItmLstOrgSize")), QStringLiteral("File Not Found"));
        for (const char *name : {"lblCreateDate", "lblModifyDate", "lblPermissions", "lblOwner"}) {
            QAccessibleInterface *read = QAccessible::queryAccessibleInterface(props.findChild<QLabel *>(name));
            QVERIFY2(read, name);
            QCOMPARE(read->text(QAccessible::Name), QStringLiteral("Not Available"));
        }
    }

private:
    QTemporaryDir dir;
    std::unique_ptr<QSettings> settings;
    std::unique_ptr<MorvaneState> shared;
    std::unique_ptr<ItemListState> state;
    std::unique_ptr<QMainWindow> window;
    ScriptedMessages messages;
    std::unique_ptr<DialoglessHost> host;
    std::unique_ptr<ItemListController> controller;
    ItemListView *view = nullptr;
    ItemListActions *actions = nullptr;
    QString fixture;
};

MORVANE_QTEST_MAIN(ItemListWindowTest)
#include "ItemListWindowTest.moc"
