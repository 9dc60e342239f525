// The item list of the whole program as a user drives it from the keyboard and the View menu, with the
// demonstration list open: whatever key or click moves the list's highlight makes that row the current one, so that
// Item > Operate opens the panel of the item the user sees highlighted; and View > Arrange Items, with a station and
// without one, keeps its six entries on offer, checks the entry of the present order and orders the rows by it.
#include "TestMain.h"
#include "../common/ProgramStation.h"

#include "items/ItemListAttachment.h"
#include "items/ItemListController.h"
#include "items/ItemListState.h"

#include <QApplication>
#include <QTest>
#include <QTreeView>

namespace {

const char *const kArrangeEntries[] = {"mnuVAIByDesc",    "mnuVAIByType",    "mnuVAIByFlags",
                                       "mnuVAIByPriAddr", "mnuVAIByExtAddr", "mnuVAIByFileOrd"};

// The program with a copy of the demonstration list open; `station` false: no station answers.
std::unique_ptr<ProgramStation> startProgram(bool station)
{
    auto p = std::make_unique<ProgramStation>(QStringLiteral("powercab"));
    if (!p->stationStarted())
        return nullptr;
    if (!station) {
        p->settings.SaveSetting(QStringLiteral("Start"), QStringLiteral("ExtraPorts"), QString());
        p->settings.Sync();
    }
    const QString list = p->dir.filePath(QStringLiteral("Layout.itl"));
    if (!QFile::copy(QStringLiteral(MORVANE_DATA_DIR "/Example_Item_Lists/MV-Tutorial-Demo-44.itl"), list))
        return nullptr;
    QFile::setPermissions(list, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    p->load({list});
    p->start();
    const bool ready = station ? p->waitIdle()
                               : waitUntil(
                                     [&] {
                                         return p->state.link().bConnectTried &&
                                                p->window->itemEnabled(QStringLiteral("mnuView")) &&
                                                p->window->itemEnabled(QStringLiteral("mnuViewArrangeItems"));
                                     },
                                     180000);
    return ready ? std::move(p) : nullptr;
}

} // namespace

class ListKeysTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<ProgramStation> m_p;

    ItemListController &list() { return m_p->parts->itemList().controller(); }
    QTreeView *tree() { return m_p->window->lvwItems(); }
    // The row the list shows as the one the user moved to (1-based).
    int highlighted() { return tree()->currentIndex().row() + 1; }
    QString keyOfRow(int row) { return ItemListState::rowKey(list().indexAtRow(row)); }
    QString description(int row) { return list().rowText(row, ItemFormat::Description); }

    // The panel that Item > Operate opens, by its tag ("OperateLocoL3"); empty when none opened.
    QString operateTag()
    {
        if (!waitUntil([&] { return m_p->window->itemEnabled(QStringLiteral("mnuItemOperate")); }, 60000))
            return QStringLiteral("Item > Operate stays disabled");
        m_p->entry(QStringLiteral("mnuItemOperate"))->trigger();
        QObject *panel = nullptr;
        waitUntil(
            [&] {
                const QList<QObject *> open = m_p->state.windows.withPrefix(QStringLiteral("Operate"));
                panel = open.isEmpty() ? nullptr : open.first();
                return panel != nullptr;
            },
            60000);
        if (!panel)
            return QString();
        const QString tag = m_p->state.windows.tagOf(panel);
        if (auto *w = qobject_cast<QWidget *>(panel))
            w->close();
        waitUntil([&] { return m_p->state.windows.withPrefix(QStringLiteral("Operate")).isEmpty(); }, 60000);
        return tag;
    }

    // The six Arrange Items entries as the user sees them, and the descriptions in the order shown.
    void checkArrangeEntries(const char *chosen)
    {
        for (const char *name : kArrangeEntries) {
            QAction *a = m_p->entry(QLatin1String(name));
            QVERIFY2(a->isEnabled(), name);
            QCOMPARE(a->isChecked(), qstrcmp(name, chosen) == 0);
        }
    }
    // Texts in their text order, letter case aside.
    static bool ordered(const QStringList &texts, bool descending)
    {
        const auto before = [descending](const QString &a, const QString &b) {
            const int c = QString::compare(a, b, Qt::CaseInsensitive);
            return descending ? c > 0 : c < 0;
        };
        return std::is_sorted(texts.begin(), texts.end(), before);
    }
    QStringList shownColumn(int column)
    {
        QStringList texts;
        for (int r = 1; r <= list().shownRows(); ++r)
            texts << list().rowText(r, column);
        return texts;
    }

private slots:
    // The demonstration list sorted by description, as the user sees it:
    //   1 0-6-0T  2 Blank Item  3 F7A  4 F7B  5 Freight Consist  6 GP9  7 SD40-2  8 Station Crossovers  9 Yard Throat
    void keyOrClickThenOperate_data()
    {
        QTest::addColumn<int>("start");        // the row clicked first; 0 the last row
        QTest::addColumn<QStringList>("keys"); // then these keys in the list, or "click N" (row N clicked)
        QTest::addColumn<QString>("lands");    // the description of the row the list's current row lands on;
                                               // "below" or "above" the row clicked for the page keys

        QTest::newRow("End") << 1 << QStringList{"End"} << "Yard Throat";
        QTest::newRow("End then Home") << 6 << QStringList{"End", "Home"} << "0-6-0T";
        QTest::newRow("Page Down") << 1 << QStringList{"PgDown"} << "below";
        QTest::newRow("Page Up") << 0 << QStringList{"PgUp"} << "above";
        QTest::newRow("Ctrl+End") << 1 << QStringList{"Ctrl+End"} << "Yard Throat";
        QTest::newRow("Ctrl+Home") << 0 << QStringList{"Ctrl+Home"} << "0-6-0T";
        QTest::newRow("Shift+End selects many") << 3 << QStringList{"Shift+End"} << "Yard Throat";
        QTest::newRow("Up") << 7 << QStringList{"Up"} << "GP9";
        QTest::newRow("typed letter") << 1 << QStringList{"S"} << "SD40-2";
        QTest::newRow("click") << 1 << QStringList{"click 6"} << "GP9";
        // A blank item has nothing to run: a key that lands on it leaves Operate and Allocate off, as a click does.
        QTest::newRow("Down onto the blank item") << 1 << QStringList{"Down"} << "Blank Item";
    }

    void keyOrClickThenOperate()
    {
        QFETCH(int, start);
        QFETCH(QStringList, keys);
        QFETCH(QString, lands);
        if (!m_p) {
            m_p = startProgram(true);
            QVERIFY(m_p);
            m_p->entry(QStringLiteral("mnuVAIByDesc"))->trigger();
        }
        QTreeView *view = tree();
        const int rows = list().shownRows();
        QCOMPARE(rows, 9);
        m_p->window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_p->window.get(), 60000));
        view->setFocus();

        const auto click = [&](int row) {
            // On the description, clear of the row's check box.
            const QModelIndex at = view->model()->index(row - 1, ItemFormat::Description);
            view->scrollTo(at);
            const QRect cell = view->visualRect(at);
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(cell.right() - 4, cell.center().y()));
        };
        const int from = start ? start : rows;
        click(from);
        QCOMPARE(highlighted(), from);
        QCOMPARE(m_p->state.items().iCurRow, from);

        for (const QString &key : std::as_const(keys)) {
            if (key.startsWith(QLatin1String("click ")))
                click(key.mid(6).toInt());
            else
                QTest::keySequence(view, QKeySequence(key));
        }

        const int row = highlighted();
        if (lands == QLatin1String("below"))
            QVERIFY(row > from);
        else if (lands == QLatin1String("above"))
            QVERIFY(row < from);
        else
            QVERIFY2(description(row).startsWith(lands), qPrintable(description(row)));
        // Ctrl with a key moves only the list's focus, and leaves the selection where it was.
        QCOMPARE(list().rowSelected(row), !keys.first().startsWith(QLatin1String("Ctrl")));
        if (keys.first().startsWith(QLatin1String("Shift")))
            QVERIFY(list().rowSelected(from) && list().rowSelected(from + 1)); // several rows selected

        // The status bar, the current row and the Item command all follow the highlight.
        QCOMPARE(m_p->window->panelText(3), QStringLiteral("Current : %1").arg(row));
        QCOMPARE(m_p->state.items().iCurRow, row);
        QCOMPARE(m_p->state.items().sCurItemKey, keyOfRow(row));
        if (list().rowText(row, ItemFormat::Type) == QLatin1String("None")) {
            QVERIFY(!m_p->window->itemEnabled(QStringLiteral("mnuItemOperate")));
            QVERIFY(!m_p->window->itemEnabled(QStringLiteral("mnuItemAllocNCE")));
            QVERIFY(!m_p->window->buttonEnabled(QStringLiteral("Operate")));
            return;
        }
        const QString tag = operateTag();
        QVERIFY2(tag.endsWith(keyOfRow(row)) && tag.startsWith(QLatin1String("Operate")),
                 qPrintable(QStringLiteral("%1 for row %2 (%3)").arg(tag).arg(row).arg(description(row))));
    }

    void arrangeItemsOrdersTheRows_data()
    {
        QTest::addColumn<bool>("station");
        QTest::newRow("connected") << true;
        QTest::newRow("no station") << false;
    }

    void arrangeItemsOrdersTheRows()
    {
        QFETCH(bool, station);
        m_p.reset();
        m_p = startProgram(station);
        QVERIFY(m_p);
        QCOMPARE(m_p->state.link().bConnected, station);
        const QStringList fileOrder = shownColumn(ItemFormat::Description);
        checkArrangeEntries("mnuVAIByFileOrd");

        // Each column entry from the menu: rows in that column's text order, its entry alone checked, all six on
        // offer; chosen again, the order turns round.
        for (int column = 0; column < 5; ++column) {
            QAction *entry = m_p->entry(QLatin1String(kArrangeEntries[column]));
            QVERIFY(m_p->window->itemEnabled(QStringLiteral("mnuViewArrangeItems")));
            entry->trigger();
            QVERIFY2(ordered(shownColumn(column), false), qPrintable(shownColumn(column).join(u'|')));
            if (column == 0)
                QVERIFY(shownColumn(ItemFormat::Description) != fileOrder); // the rows moved
            checkArrangeEntries(kArrangeEntries[column]);
            if (QTest::currentTestFailed())
                return;
            entry->trigger();
            QVERIFY2(ordered(shownColumn(column), true), qPrintable(shownColumn(column).join(u'|')));
            checkArrangeEntries(kArrangeEntries[column]);
            if (QTest::currentTestFailed())
                return;
        }

        // By File Order from the menu, and again after a sort from the toolbar's button: the file's order back.
        m_p->entry(QStringLiteral("mnuVAIByFileOrd"))->trigger();
        QCOMPARE(shownColumn(ItemFormat::Description), fileOrder);
        checkArrangeEntries("mnuVAIByFileOrd");
        m_p->entry(QStringLiteral("mnuVAIByType"))->trigger();
        m_p->window->button(QStringLiteral("FileOrder"))->trigger();
        QCOMPARE(shownColumn(ItemFormat::Description), fileOrder);
        checkArrangeEntries("mnuVAIByFileOrd");
    }

    void cleanupTestCase() { m_p.reset(); }
};

MORVANE_QTEST_MAIN(ListKeysTest)
#include "ListKeysTest.moc"
