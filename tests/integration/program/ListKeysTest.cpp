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
    void keyOrClickThenOperate_data()
    {
        QTest::addColumn<QString>("start");    // the row clicked first: its number, or "last"
        QTest::addColumn<QStringList>("keys"); // then these keys in the list, or "click N" (row N clicked)
        QTest::addColumn<QString>("lands");    // where the list's current row must land: "first", "last", "below",
                                               // "above", "letter" (the next description with the letter typed), N

        QTest::newRow("End") << "1" << QStringList{"End"} << "last";
        QTest::newRow("End then Home") << "3" << QStringList{"End", "Home"} << "first";
        QTest::newRow("Page Down") << "1" << QStringList{"PgDn"} << "below";
        QTest::newRow("Page Up") << "last" << QStringList{"PgUp"} << "above";
        QTest::newRow("Ctrl+End") << "1" << QStringList{"Ctrl+End"} << "last";
        QTest::newRow("Ctrl+Home") << "last" << QStringList{"Ctrl+Home"} << "first";
        QTest::newRow("Shift+End selects many") << "2" << QStringList{"Shift+End"} << "last";
        QTest::newRow("Down") << "1" << QStringList{"Down"} << "below";
        QTest::newRow("typed letter") << "1" << QStringList{"Letter"} << "letter";
        QTest::newRow("click") << "1" << QStringList{"click 3"} << "3";
    }

    void keyOrClickThenOperate()
    {
        QFETCH(QString, start);
        QFETCH(QStringList, keys);
        QFETCH(QString, lands);
        if (!m_p) {
            m_p = startProgram(true);
            QVERIFY(m_p);
        }
        QTreeView *view = tree();
        const int rows = list().shownRows();
        QVERIFY(rows > 3);
        m_p->window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_p->window.get(), 60000));
        view->setFocus();

        // The starting row, clicked as a user clicks it.
        const auto click = [&](int row) {
            // On the description, clear of the row's check box.
            const QModelIndex at = view->model()->index(row - 1, ItemFormat::Description);
            view->scrollTo(at);
            const QRect cell = view->visualRect(at);
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(cell.right() - 4, cell.center().y()));
        };
        const int from = start == QLatin1String("last") ? rows : start.toInt();
        click(from);
        QCOMPARE(highlighted(), from);
        QCOMPARE(m_p->state.items().iCurRow, from);

        // A letter that another row's description begins with, further down the list.
        QChar letter;
        for (int r = from + 1; r <= rows && letter.isNull(); ++r) {
            const QChar c = description(r).at(0).toUpper();
            if (c.isLetter() && c != description(from).at(0).toUpper())
                letter = c;
        }
        for (const QString &key : std::as_const(keys)) {
            if (key.startsWith(QLatin1String("click ")))
                click(key.mid(6).toInt());
            else if (key == QLatin1String("Letter"))
                QTest::keyClick(view, letter.toLatin1());
            else if (key == QLatin1String("End"))
                QTest::keyClick(view, Qt::Key_End);
            else if (key == QLatin1String("Home"))
                QTest::keyClick(view, Qt::Key_Home);
            else if (key == QLatin1String("PgDn"))
                QTest::keyClick(view, Qt::Key_PageDown);
            else if (key == QLatin1String("PgUp"))
                QTest::keyClick(view, Qt::Key_PageUp);
            else if (key == QLatin1String("Down"))
                QTest::keyClick(view, Qt::Key_Down);
            else if (key == QLatin1String("Ctrl+End"))
                QTest::keyClick(view, Qt::Key_End, Qt::ControlModifier);
            else if (key == QLatin1String("Ctrl+Home"))
                QTest::keyClick(view, Qt::Key_Home, Qt::ControlModifier);
            else if (key == QLatin1String("Shift+End"))
                QTest::keyClick(view, Qt::Key_End, Qt::ShiftModifier);
        }

        const int row = highlighted();
        if (lands == QLatin1String("first"))
            QCOMPARE(row, 1);
        else if (lands == QLatin1String("last"))
            QCOMPARE(row, rows);
        else if (lands == QLatin1String("below"))
            QVERIFY(row > from);
        else if (lands == QLatin1String("above"))
            QVERIFY(row < from);
        else if (lands == QLatin1String("letter"))
            QCOMPARE(description(row).at(0).toUpper(), letter);
        else
            QCOMPARE(row, lands.toInt());
        // Ctrl with a key moves only the list's focus, and leaves the selection where it was.
        QCOMPARE(list().rowSelected(row), !keys.first().startsWith(QLatin1String("Ctrl")));
        if (keys.first().startsWith(QLatin1String("Shift")))
            QVERIFY(list().rowSelected(from) && list().rowSelected(from + 1)); // several rows selected

        // The status bar, the current row and the Item command all follow the highlight.
        QCOMPARE(m_p->window->panelText(3), QStringLiteral("Current : %1").arg(row));
        QCOMPARE(m_p->state.items().iCurRow, row);
        QCOMPARE(m_p->state.items().sCurItemKey, keyOfRow(row));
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
