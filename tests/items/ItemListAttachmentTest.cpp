// The item list in the main window as a new user meets it: with Auto Load on, the first start opens the
// demonstration list; the window's menu items edit and undo it.
#include "TestMain.h"
#include "LinkTickStandIn.h"
#include "core/MorvaneState.h"
#include "core/SubsystemWindows.h"
#include "core/frmMorvane.h"
#include "items/DemoItemList.h"
#include "items/ItemListAttachment.h"
#include "items/ItemListController.h"
#include "items/RecentFiles.h"
#include "platform/ScriptedMessages.h"
#include "platform/Settings.h"

#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QIcon>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSettings>
#include <QStyle>
#include <QStyleOptionHeader>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

class ItemListAttachmentTest : public QObject
{
    Q_OBJECT

private slots:
    void firstStartOpensTheDemonstrationListAndEditsIt()
    {
        // The details view lives in the main window, out of the item list's own view stack.
        QTest::failOnWarning(QRegularExpression(QStringLiteral("QStackedWidget")));
        QTemporaryDir dir;
        MorvaneState state;
        LinkTickStandIn linkTick{state.pollGate};
        Settings settings(dir.filePath(QStringLiteral("Morvane.conf")));
        settings.SaveSetting(QStringLiteral("Main"), QStringLiteral("AutoLoadItemList"), QStringLiteral("1"));
        frmMorvane window(state, settings);
        ScriptedMessages messages;
        window.setMessageService(&messages);
        ItemListAttachment items(window, state, settings);

        frmMorvane::StartOptions options;
        options.exampleDirs = {QStringLiteral(MORVANE_DATA_DIR "/Example_Item_Lists")};
        options.showSplash = false;
        window.Form_Load(options);

        const int demoItems = int(DemoItemList::items().size());
        QVERIFY(state.items().bItemListLoaded);
        QCOMPARE(state.items().ItemCount, demoItems);
        QVERIFY(window.panelText(1).endsWith(QString::fromLatin1(DemoItemList::FileName)));
        QCOMPARE(window.lvwItems()->model()->rowCount(), demoItems);
        QVERIFY(!state.items().bStartListLoading);

        items.controller().selectOnlyRow(1);
        window.runHandler(QStringLiteral("mnuEditDelete"));
        QCOMPARE(window.lvwItems()->model()->rowCount(), demoItems - 1);
        QVERIFY(window.panelText(1).endsWith(QStringLiteral(" @")));
        QVERIFY(window.itemEnabled(QStringLiteral("mnuEditUndo")));
        window.runHandler(QStringLiteral("mnuEditUndo"));
        QCOMPARE(window.lvwItems()->model()->rowCount(), demoItems);
        QVERIFY(messages.asked().isEmpty());

        // A row brought into view (as Find does) scrolls the view the user sees.
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window, 60000));
        window.lvwItems()->setFixedHeight(70);
        QTRY_VERIFY_WITH_TIMEOUT(window.lvwItems()->verticalScrollBar()->maximum() > 0, 60000);
        QCOMPARE(window.lvwItems()->verticalScrollBar()->value(), 0);
        emit items.controller().scrollToRow(demoItems);
        QTRY_VERIFY_WITH_TIMEOUT(window.lvwItems()->verticalScrollBar()->value() > 0, 60000);
    }

    // The recent files come back newest first, each entry opens its own file, and a long path has the same
    // caption at start-up as after a change.
    void recentEntriesOpenTheirOwnFiles()
    {
        QTemporaryDir dir;
        const QString demo = QStringLiteral(MORVANE_DATA_DIR "/Example_Item_Lists/MV-Tutorial-Demo-44.itl");
        const QString longDir = dir.filePath(QStringLiteral("a-folder-with-a-rather-long-name-for-its-lists"));
        QVERIFY(QDir().mkpath(longDir));
        const QStringList paths = {dir.filePath(QStringLiteral("oldest.itl")),
                                   dir.filePath(QStringLiteral("middle.itl")),
                                   QDir(longDir).filePath(QStringLiteral("newest.itl"))};
        QVERIFY(paths[2].size() > 60);
        MorvaneState state;
        LinkTickStandIn linkTick{state.pollGate};
        Settings settings(dir.filePath(QStringLiteral("Morvane.conf")));
        for (int i = 0; i < 3; ++i) {
            QVERIFY(QFile::copy(demo, paths[i]));
            settings.SaveSetting(QStringLiteral("MRUFiles"), QString::number(i), paths[i]);
        }
        frmMorvane window(state, settings);
        ScriptedMessages messages;
        window.setMessageService(&messages);
        ItemListAttachment items(window, state, settings);
        frmMorvane::StartOptions options;
        options.showSplash = false;
        window.Form_Load(options);

        // A path of up to 60 characters shows whole; the temporary folder may be deep enough to shorten them all.
        const auto caption = [](const QString &path) {
            return path.size() <= 60 ? path : path.left(12) + QStringLiteral(" ... ") + path.right(41);
        };
        QCOMPARE(window.action(QStringLiteral("mnuFileMRU0"))->text(), QStringLiteral("&1 ") + caption(paths[2]));
        QCOMPARE(window.action(QStringLiteral("mnuFileMRU1"))->text(), QStringLiteral("&2 ") + caption(paths[1]));
        QCOMPARE(window.action(QStringLiteral("mnuFileMRU2"))->text(), QStringLiteral("&3 ") + caption(paths[0]));

        window.runHandler(QStringLiteral("mnuFileMRU1"));
        QCOMPARE(items.listState().sItemListFile, paths[1]);
        // Opened, it moved to the top; the other two keep their order and their captions.
        QCOMPARE(window.action(QStringLiteral("mnuFileMRU0"))->text(), QStringLiteral("&1 ") + caption(paths[1]));
        QCOMPARE(window.action(QStringLiteral("mnuFileMRU1"))->text(), QStringLiteral("&2 ") + caption(paths[2]));
        window.runHandler(QStringLiteral("mnuFileMRU2"));
        QCOMPARE(items.listState().sItemListFile, paths[0]);
        QVERIFY(!window.action(QStringLiteral("mnuFileMRU0"))->isCheckable());
    }

    // The sorted column's header shows its arrow beside the caption, at the widths a first start gives the
    // columns: the column is as wide as the header's style needs for both, whether the sort came from the stored
    // settings (Flags, descending) or from a click on a header.
    void theSortedColumnHoldsItsCaptionAndItsArrow()
    {
        QTemporaryDir dir;
        MorvaneState state;
        LinkTickStandIn linkTick{state.pollGate};
        Settings settings(dir.filePath(QStringLiteral("Morvane.conf")));
        settings.SaveSetting(QStringLiteral("Main"), QStringLiteral("AutoLoadItemList"), QStringLiteral("1"));
        settings.SaveSetting(QStringLiteral("List"), QStringLiteral("Sorted"), 1);
        settings.SaveSetting(QStringLiteral("List"), QStringLiteral("SortKey"), 2);
        settings.SaveSetting(QStringLiteral("List"), QStringLiteral("SortOrder"), 1);
        frmMorvane window(state, settings);
        ScriptedMessages messages;
        window.setMessageService(&messages);
        ItemListAttachment items(window, state, settings);
        frmMorvane::StartOptions options;
        options.exampleDirs = {QStringLiteral(MORVANE_DATA_DIR "/Example_Item_Lists")};
        options.showSplash = false;
        window.Form_Load(options);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window, 60000));
        QVERIFY(state.items().bItemListLoaded);

        QHeaderView *header = window.lvwItems()->header();
        const QAbstractItemModel *model = header->model();
        // The one column drawn with an arrow, and whether the style has room in it for the caption too.
        const auto sortedColumn = [&] {
            int sorted = -1;
            for (int c = 0; c < header->count(); ++c)
                if (!model->headerData(c, Qt::Horizontal, Qt::DecorationRole).value<QIcon>().isNull())
                    sorted = sorted < 0 ? c : -2;
            return sorted;
        };
        const auto roomFor = [&](int c) {
            QStyleOptionHeader option;
            option.initFrom(header);
            option.orientation = Qt::Horizontal;
            option.section = c;
            option.text = model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
            option.icon = model->headerData(c, Qt::Horizontal, Qt::DecorationRole).value<QIcon>();
            const int needed =
                header->style()->sizeFromContents(QStyle::CT_HeaderSection, &option, QSize(), header).width();
            return header->sectionSize(c) >= needed ? QString()
                                                    : QStringLiteral("\"%1\" is %2 px, needs %3 px with its arrow")
                                                          .arg(option.text)
                                                          .arg(header->sectionSize(c))
                                                          .arg(needed);
        };
        QCOMPARE(sortedColumn(), 2);
        QCOMPARE(model->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Flags"));
        QVERIFY2(roomFor(2).isEmpty(), qPrintable(roomFor(2)));

        // A click on each sortable header sorts by it; clicked again, the other way. (The link hands the list
        // to the user once the start-up is done; there is no link here.)
        window.lvwItems()->setEnabled(true);
        for (int c = 0; c < 5; ++c)
            for (int click = 0; click < 2; ++click) {
                QTest::mouseClick(
                    header->viewport(), Qt::LeftButton, {},
                    QPoint(header->sectionViewportPosition(c) + header->sectionSize(c) / 2, header->height() / 2));
                QCOMPARE(sortedColumn(), c);
                QVERIFY2(roomFor(c).isEmpty(), qPrintable(roomFor(c)));
            }
    }

    // Diagnostics' Clear MRU List empties the File menu's recent entries and leaves the stored list empty for
    // the next start, whether it held one entry or a full eight.
    void clearRecentListEmptiesMenuAndStoredList_data()
    {
        QTest::addColumn<int>("count");
        QTest::newRow("one entry") << 1;
        QTest::newRow("eight entries") << 8;
    }
    void clearRecentListEmptiesMenuAndStoredList()
    {
        QFETCH(int, count);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("Morvane.conf"));
        MorvaneState state;
        LinkTickStandIn linkTick{state.pollGate};
        Settings settings(file);
        for (int i = 0; i < count; ++i)
            settings.SaveSetting(QStringLiteral("MRUFiles"), QString::number(i),
                                 dir.filePath(QStringLiteral("list%1.itl").arg(i)));
        frmMorvane window(state, settings);
        ScriptedMessages messages;
        window.setMessageService(&messages);
        {
            ItemListAttachment items(window, state, settings);
            window.setWindowAvailable(SubsystemWindow::Diagnostics);
            frmMorvane::StartOptions options;
            options.showSplash = false;
            window.Form_Load(options);
            QCOMPARE(int(items.controller().recentFiles().entries().size()), count);
            QVERIFY(window.itemVisible(QStringLiteral("mnuFileMRU%1").arg(count - 1)));
            QVERIFY(window.itemEnabled(QStringLiteral("mnuDiagClearMRU")));

            window.runHandler(QStringLiteral("mnuDiagClearMRU"));
            QVERIFY(items.controller().recentFiles().entries().isEmpty());
            QCOMPARE(state.items().iMRUTop, -1);
            for (int i = 0; i < RecentFiles::MaxEntries; ++i)
                QVERIFY2(!window.itemVisible(QStringLiteral("mnuFileMRU%1").arg(i)), qPrintable(QString::number(i)));
            QVERIFY(!window.itemVisible(QStringLiteral("mnuFileMRUSep")));

            QSettings stored(file, QSettings::IniFormat);
            stored.beginGroup(QStringLiteral("MRUFiles"));
            QCOMPARE(stored.childKeys(), QStringList{QStringLiteral("0")});
            QCOMPARE(stored.value(QStringLiteral("0")).toString(), QString());
            stored.endGroup();
            RecentFiles nextStart(stored);
            nextStart.LoadMRUList();
            QVERIFY(nextStart.entries().isEmpty());
        }
        // With the item list gone, nothing is left to clear.
        QVERIFY(!window.itemEnabled(QStringLiteral("mnuDiagClearMRU")));
    }
};

MORVANE_QTEST_MAIN(ItemListAttachmentTest)
#include "ItemListAttachmentTest.moc"
