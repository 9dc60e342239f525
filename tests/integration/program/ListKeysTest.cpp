// The item list of the whole program as a user drives it from the keyboard and the View menu, with the
// demonstration list open: whatever key or click moves the list's highlight makes that row the current one, so that
// Item > Operate opens the panel of the item the user sees highlighted; and View > Arrange Items, with a station and
// without one, keeps its six entries on offer, checks the entry of the present order and orders the rows by it.
#include "TestMain.h"
#include "../common/ProgramStation.h"
#include "HeardEvents.h"

#include "items/ItemListAttachment.h"
#include "core/MainMenuTable.h"
#include "items/ItemListController.h"
#include "items/ItemListFile.h"
#include "items/ItemListState.h"

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMessageBox>
#include <QMenu>
#include <QPushButton>
#include <QToolBar>
#include <QTimer>
#include <QSignalSpy>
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
    QStringList m_unexpected; // texts of boxes that came up where a file dialog was awaited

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

    // Answers the next file dialog with `path`, as a user types the file's name and presses Open or Save. The name
    // goes into the dialog's name box, not through selectFile(): once that box has the focus, selectFile() leaves
    // its text alone and the dialog would open or save what it proposed. Any other box that comes up instead is
    // closed and its text kept in m_unexpected, so that the test fails with it rather than waits on it.
    void answerNextFileDialog(const QString &path)
    {
        auto *timer = new QTimer(this);
        auto answered = std::make_shared<int>(0);
        connect(timer, &QTimer::timeout, this, [this, timer, path, answered] {
            QWidget *modal = QApplication::activeModalWidget();
            if (auto *box = qobject_cast<QMessageBox *>(modal)) {
                m_unexpected << box->text();
                QMetaObject::invokeMethod(box, "reject", Qt::QueuedConnection);
                return;
            }
            auto *dialog = qobject_cast<QFileDialog *>(modal);
            if (!dialog) {
                if (*answered) {
                    timer->stop();
                    timer->deleteLater();
                }
                return;
            }
            if (*answered && *answered % 100 == 0) { // five seconds and the dialog has not taken the name
                m_unexpected << QStringLiteral("the file dialog did not take %1").arg(path);
                QMetaObject::invokeMethod(dialog, "reject", Qt::QueuedConnection);
                return;
            }
            if ((*answered)++)
                return;
            auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            if (name)
                name->setText(path);
            else
                dialog->selectFile(path);
            QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
        });
        timer->start(50);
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
    // A fresh program with the demonstration list sorted by description and the list given the keys.
    bool startSortedList()
    {
        m_p.reset();
        m_p = startProgram(true);
        if (!m_p)
            return false;
        m_p->entry(QStringLiteral("mnuVAIByDesc"))->trigger();
        m_p->window->activateWindow();
        if (!QTest::qWaitForWindowActive(m_p->window.get(), 60000))
            return false;
        tree()->setFocus();
        return true;
    }
    // A click on a row's description, clear of its check box.
    void clickRow(int row, Qt::KeyboardModifiers modifiers = {})
    {
        QTreeView *view = tree();
        const QModelIndex at = view->model()->index(row - 1, ItemFormat::Description);
        view->scrollTo(at);
        const QRect cell = view->visualRect(at);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, modifiers, QPoint(cell.right() - 4, cell.center().y()));
    }
    // The link's cycle has switched the menus again: the View menu, taken off here, is back only once it has run.
    bool linkCycleRan()
    {
        m_p->window->setItemEnabled(QStringLiteral("mnuView"), false);
        return QTest::qWaitFor([&] { return m_p->window->itemEnabled(QStringLiteral("mnuView")); }, 60000);
    }

private slots:
    // The demonstration list sorted by description, as the user sees it:
    //   1 0-6-0T  2 Blank Item  3 F7A  4 F7B  5 Freight Consist  6 GP9  7 SD40-2  8 Station Crossovers  9 Yard Throat
    void keyOrClickThenOperate_data()
    {
        QTest::addColumn<int>("start");        // the row clicked first; 0 the last row
        QTest::addColumn<QStringList>("keys"); // then these keys in the list, or "click N" / "ctrl-click N"
        QTest::addColumn<QString>("lands");    // the description of the row the list's focus cursor lands on;
                                               // "below" or "above" the row clicked for the page keys
        QTest::addColumn<QString>("current");  // the description of the current item: "lands" the row landed
                                               // on; "none" no row highlighted, the one-item commands off

        QTest::newRow("End") << 1 << QStringList{"End"} << "Yard Throat" << "lands";
        QTest::newRow("End then Home") << 6 << QStringList{"End", "Home"} << "0-6-0T" << "lands";
        QTest::newRow("Page Down") << 1 << QStringList{"PgDown"} << "below" << "lands";
        QTest::newRow("Page Up") << 0 << QStringList{"PgUp"} << "above" << "lands";
        QTest::newRow("Shift+End selects many") << 3 << QStringList{"Shift+End"} << "Yard Throat" << "lands";
        QTest::newRow("Up") << 7 << QStringList{"Up"} << "GP9" << "lands";
        QTest::newRow("typed letter") << 1 << QStringList{"S"} << "SD40-2" << "lands";
        QTest::newRow("click") << 1 << QStringList{"click 6"} << "GP9" << "lands";
        // Ctrl with a key moves only the focus cursor: the highlighted row stays the current one.
        QTest::newRow("Ctrl+End") << 1 << QStringList{"Ctrl+End"} << "Yard Throat" << "0-6-0T";
        QTest::newRow("Ctrl+Home") << 7 << QStringList{"Ctrl+Home"} << "0-6-0T" << "SD40-2";
        QTest::newRow("Ctrl+Up") << 7 << QStringList{"Ctrl+Up"} << "GP9" << "SD40-2";
        QTest::newRow("Ctrl+Down") << 7 << QStringList{"Ctrl+Down"} << "Station Crossovers" << "SD40-2";
        QTest::newRow("Ctrl+Page Down") << 1 << QStringList{"Ctrl+PgDown"} << "below" << "0-6-0T";
        // A Ctrl+click adds a row to the highlight and makes it current; one that takes the current row out
        // leaves another highlighted row current, or none.
        QTest::newRow("Ctrl+click adds") << 1 << QStringList{"ctrl-click 7"} << "SD40-2" << "lands";
        QTest::newRow("Ctrl+click takes out") << 1 << QStringList{"ctrl-click 7", "ctrl-click 7"} << "SD40-2"
                                              << "0-6-0T";
        QTest::newRow("Ctrl+click takes the only row out") << 7 << QStringList{"ctrl-click 7"} << "SD40-2" << "none";
        // A blank item has nothing to run: a key that lands on it leaves Operate and Allocate off, as a click does.
        QTest::newRow("Down onto the blank item") << 1 << QStringList{"Down"} << "Blank Item" << "lands";
    }

    void keyOrClickThenOperate()
    {
        QFETCH(int, start);
        QFETCH(QStringList, keys);
        QFETCH(QString, lands);
        QFETCH(QString, current);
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

        const auto click = [&](int row, Qt::KeyboardModifiers modifiers) {
            // On the description, clear of the row's check box.
            const QModelIndex at = view->model()->index(row - 1, ItemFormat::Description);
            view->scrollTo(at);
            const QRect cell = view->visualRect(at);
            QTest::mouseClick(view->viewport(), Qt::LeftButton, modifiers,
                              QPoint(cell.right() - 4, cell.center().y()));
        };
        const int from = start ? start : rows;
        click(from, {});
        QCOMPARE(highlighted(), from);
        QCOMPARE(m_p->state.items().iCurRow, from);

        for (const QString &key : std::as_const(keys)) {
            if (key.startsWith(QLatin1String("click ")))
                click(key.mid(6).toInt(), {});
            else if (key.startsWith(QLatin1String("ctrl-click ")))
                click(key.mid(11).toInt(), Qt::ControlModifier);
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
        if (keys.first().startsWith(QLatin1String("Shift")))
            QVERIFY(list().rowSelected(from) && list().rowSelected(from + 1)); // several rows selected

        const auto one = {"mnuItemEditCVs", "mnuItemAllocNCE", "mnuItemOperate", "mnuPopUpOperate"};
        if (current == QLatin1String("none")) {
            QVERIFY(!list().rowSelected(row));
            for (const char *name : one)
                QVERIFY2(!m_p->window->itemEnabled(QLatin1String(name)), name);
            QVERIFY(!m_p->window->buttonEnabled(QStringLiteral("Operate")));
            QVERIFY(!m_p->window->buttonEnabled(QStringLiteral("EditCV")));
            // The next click brings them back.
            click(from, {});
            QTRY_VERIFY_WITH_TIMEOUT(m_p->window->itemEnabled(QStringLiteral("mnuItemEditCVs")), 60000);
            const QString tag = operateTag();
            QVERIFY2(tag.startsWith(QLatin1String("Operate")) && tag.endsWith(keyOfRow(from)), qPrintable(tag));
            return;
        }
        const int shown = current == QLatin1String("lands") ? row : list().rowOfKey(keyOfRow(from));
        if (current != QLatin1String("lands"))
            QVERIFY2(description(shown).startsWith(current), qPrintable(description(shown)));
        // The current item is highlighted.
        QVERIFY(list().rowSelected(shown));

        // The status bar, the current row and the Item command all follow the highlight.
        QCOMPARE(m_p->window->panelText(3), QStringLiteral("Current : %1").arg(shown));
        QCOMPARE(m_p->state.items().iCurRow, shown);
        QCOMPARE(m_p->state.items().sCurItemKey, keyOfRow(shown));
        if (list().rowText(shown, ItemFormat::Type) == QLatin1String("None")) {
            QVERIFY(!m_p->window->itemEnabled(QStringLiteral("mnuItemOperate")));
            QVERIFY(!m_p->window->itemEnabled(QStringLiteral("mnuItemAllocNCE")));
            QVERIFY(!m_p->window->buttonEnabled(QStringLiteral("Operate")));
            return;
        }
        const QString tag = operateTag();
        QVERIFY2(tag.endsWith(keyOfRow(shown)) && tag.startsWith(QLatin1String("Operate")),
                 qPrintable(QStringLiteral("%1 for row %2 (%3)").arg(tag).arg(shown).arg(description(shown))));
    }

    // A screen reader follows the list as the arrows move in it: in each view each arrow is heard once, from the
    // view on screen, as the row it lands on; the list's other view, which holds the same rows, says nothing.
    void arrowsAreHeardOnce_data()
    {
        QTest::addColumn<QString>("view");
        QTest::addColumn<int>("key");
        QTest::newRow("List") << "mnuViewList" << int(Qt::Key_Down);
        QTest::newRow("Large Icons") << "mnuViewLargeIcons" << int(Qt::Key_Right);
        QTest::newRow("Details") << "mnuViewDetails" << int(Qt::Key_Down);
    }
    void arrowsAreHeardOnce()
    {
        QFETCH(QString, view);
        QFETCH(int, key);
        if (!m_p) {
            m_p = startProgram(true);
            QVERIFY(m_p);
        }
        m_p->entry(view)->trigger();
        QAbstractItemView *shown = nullptr;
        for (QAbstractItemView *v : m_p->window->findChildren<QAbstractItemView *>())
            if (v->isVisible() && v->accessibleName() == QLatin1String("Item List"))
                shown = v;
        QVERIFY(shown);
        m_p->window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_p->window.get(), 60000));
        shown->setFocus();
        const int column = qobject_cast<QListView *>(shown) ? qobject_cast<QListView *>(shown)->modelColumn()
                                                            : int(ItemFormat::Description);
        shown->setCurrentIndex(shown->model()->index(0, column));

        HeardEvents heard;
        QVERIFY(HeardEvents::listening());
        for (int press = 0; press < 3; ++press) {
            heard.clear();
            QTest::keyClick(shown, Qt::Key(key));
            for (const HeardEvents::Heard &h : heard.all())
                QVERIFY2(!HeardEvents::misleads(h), qPrintable(h.who + QStringLiteral(" heard while not showing: ") + h.name));
            const std::vector<HeardEvents::Heard> focus = heard.focus();
            QCOMPARE(int(focus.size()), 1);
            QCOMPARE(focus.front().object.data(), shown);
            QCOMPARE(focus.front().name, shown->currentIndex().data().toString());
            QCOMPARE(shown->currentIndex().row(), press + 1);
        }
    }

    // The list's pop-up menu, opened by a right-click on a row, by Shift+F10 or by the Menu key, its entry chosen
    // by the arrows and Return: Operate opens the panel of the row highlighted, Copy puts it in the buffer.
    void popUpMenuActsOnTheHighlightedRow_data()
    {
        QTest::addColumn<QString>("opener"); // "right-click", or the key sequence that opens the menu
        QTest::addColumn<QString>("entry");
        QTest::newRow("right-click, Operate") << "right-click" << "mnuPopUpOperate";
        QTest::newRow("Shift+F10, Operate") << "Shift+F10" << "mnuPopUpOperate";
        QTest::newRow("Menu key, Operate") << "Menu" << "mnuPopUpOperate";
        QTest::newRow("right-click, Copy") << "right-click" << "mnuPopUpCopy";
    }

    void popUpMenuActsOnTheHighlightedRow()
    {
        QFETCH(QString, opener);
        QFETCH(QString, entry);
        if (!m_p) {
            m_p = startProgram(true);
            QVERIFY(m_p);
            m_p->entry(QStringLiteral("mnuVAIByDesc"))->trigger();
        }
        QTreeView *view = tree();
        m_p->window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_p->window.get(), 60000));
        view->setFocus();
        const int sd40 = 7;
        QVERIFY(description(sd40).startsWith(QLatin1String("SD40-2")));
        const auto rowPoint = [&](int row) {
            const QModelIndex at = view->model()->index(row - 1, ItemFormat::Description);
            view->scrollTo(at);
            const QRect cell = view->visualRect(at);
            return QPoint(cell.right() - 4, cell.center().y());
        };
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, rowPoint(1));
        if (opener == QLatin1String("right-click")) {
            QTest::mouseClick(view->viewport(), Qt::RightButton, {}, rowPoint(sd40));
        } else {
            QTest::keyClick(view, Qt::Key_Down); // the highlight goes down to row 2, then to SD40-2 by its letter
            QTest::keyClick(view, Qt::Key_S);
            QCOMPARE(highlighted(), sd40);
            QTest::keySequence(view, QKeySequence(opener));
        }
        QMenu *popUp = m_p->window->menu(QStringLiteral("mnuPopUp"));
        QTRY_VERIFY_WITH_TIMEOUT(popUp->isVisible(), 60000);
        QCOMPARE(m_p->state.items().sCurItemKey, keyOfRow(sd40));
        QAction *wanted = m_p->entry(entry);
        QVERIFY(wanted->isEnabled() && wanted->isVisible());
        for (int i = 0; i < 20 && popUp->activeAction() != wanted; ++i)
            QTest::keyClick(popUp, Qt::Key_Down);
        QCOMPARE(popUp->activeAction(), wanted);
        QTest::keyClick(popUp, Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(!popUp->isVisible(), 60000);

        if (entry == QLatin1String("mnuPopUpCopy")) {
            QTRY_VERIFY_WITH_TIMEOUT(m_p->window->itemEnabled(QStringLiteral("mnuEditPaste")), 60000);
            QCOMPARE(m_p->state.items().iCopyCount, 1);
            return;
        }
        QObject *panel = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(
            (panel = m_p->state.windows.withPrefix(QStringLiteral("Operate")).value(0)) != nullptr, 60000);
        const QString tag = m_p->state.windows.tagOf(panel);
        QVERIFY2(tag.startsWith(QLatin1String("Operate")) && tag.endsWith(keyOfRow(sd40)), qPrintable(tag));
        qobject_cast<QWidget *>(panel)->close();
        QTRY_VERIFY_WITH_TIMEOUT(m_p->state.windows.withPrefix(QStringLiteral("Operate")).isEmpty(), 60000);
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

    // While the program starts, connects and opens its list, nothing that is not on screen is heard: the server log
    // under the list, hidden until Diagnostics shows it, takes each new line without taking the focus.
    void nothingHiddenIsHeardAtStart()
    {
        m_p.reset();
        HeardEvents heard;
        QVERIFY(HeardEvents::listening());
        m_p = startProgram(true);
        QVERIFY(m_p);
        QVERIFY(!m_p->window->lstServerLog()->isVisible());
        QVERIFY(m_p->window->lstServerLog()->count() > 0);
        for (const HeardEvents::Heard &h : heard.all())
            QVERIFY2(!HeardEvents::misleads(h), qPrintable(h.who + QStringLiteral(" heard while not showing: ") + h.name));
    }

    // An item list file of no items, opened over the demonstration list by Ctrl+O: the view shows no row and
    // "Items : 0", the one-item commands are off, and Ctrl+S saves the empty list and says so.
    void emptyListShowsNoRowAndSaves()
    {
        m_p.reset();
        m_p = startProgram(true);
        QVERIFY(m_p);
        QCOMPARE(list().shownRows(), 9);
        const QString empty = m_p->dir.filePath(QStringLiteral("Empty.itl"));
        QVERIFY(ItemListFile::write(empty, {}).ok());
        m_p->window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_p->window.get(), 60000));
        answerNextFileDialog(empty);
        QTest::keyClick(m_p->window.get(), Qt::Key_O, Qt::ControlModifier);
        QTRY_VERIFY_WITH_TIMEOUT(m_p->window->panelText(1).endsWith(QLatin1String("Empty.itl")), 60000);
        QCOMPARE(tree()->model()->rowCount(), 0);
        QCOMPARE(m_p->window->panelText(2), QStringLiteral("Items : 0"));
        for (const char *name : {"mnuItemEditCVs", "mnuItemOperate", "mnuEditCut", "mnuEditCopy"})
            QVERIFY2(!m_p->window->itemEnabled(QLatin1String(name)), name);
        QVERIFY(!m_p->window->buttonEnabled(QStringLiteral("EditCV")));
        // Still so once the link's cycle has switched the menus again.
        QVERIFY(linkCycleRan());
        QVERIFY(!m_p->window->itemEnabled(QStringLiteral("mnuItemEditCVs")));
        QVERIFY(!m_p->window->buttonEnabled(QStringLiteral("EditCV")));

        QVERIFY2(m_p->waitIdle(), qPrintable(m_p->why()));
        const QString saved = m_p->dir.filePath(QStringLiteral("Saved.itl"));
        answerNextFileDialog(saved);
        m_p->window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_p->window.get(), 60000));
        QTest::keyClick(m_p->window.get(), Qt::Key_S, Qt::ControlModifier);
        QTRY_COMPARE_WITH_TIMEOUT(m_p->window->panelText(3), QStringLiteral("File Saved"), 60000);
        QVERIFY2(m_unexpected.isEmpty(), qPrintable(m_unexpected.join(QLatin1String(" / "))));
        const ItemListFile::ReadResult back = ItemListFile::read(saved, ItemListState::MaxFileItems);
        QVERIFY2(back.ok(), qPrintable(saved));
        QCOMPARE(back.items.size(), size_t(0));
        QVERIFY(m_p->window->panelText(1).endsWith(QLatin1String("Saved.itl")));
    }

    // However a scan ends (at start-up with no list, or after File > Close), each File and Edit button is on only
    // when its menu entry is: no Save As, Print or Paste button that does nothing.
    void toolbarFollowsItsEntriesWhenAScanEnds_data()
    {
        QTest::addColumn<bool>("closed");
        QTest::newRow("start-up with no list") << false;
        QTest::newRow("after File > Close") << true;
    }

    void toolbarFollowsItsEntriesWhenAScanEnds()
    {
        QFETCH(bool, closed);
        m_p.reset();
        auto p = std::make_unique<ProgramStation>(QStringLiteral("powercab"));
        QVERIFY(p->stationStarted());
        QStringList arguments;
        if (closed) {
            const QString listFile = p->dir.filePath(QStringLiteral("Layout.itl"));
            QVERIFY(QFile::copy(QStringLiteral(MORVANE_DATA_DIR "/Example_Item_Lists/MV-Tutorial-Demo-44.itl"),
                                listFile));
            QFile::setPermissions(listFile, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
            arguments << listFile;
        }
        p->load(arguments);
        QSignalSpy scans(&p->ctl(), &LinkController::scanActive);
        p->start();
        QVERIFY2(p->waitIdle(), qPrintable(p->why()));
        if (closed) {
            p->entry(QStringLiteral("mnuFileClose"))->trigger();
            QVERIFY(!p->state.items().bItemListLoaded);
            scans.clear();
            p->ctl().askCabRescan();
            QTRY_VERIFY_WITH_TIMEOUT(scans.size() >= 2 && !scans.last().at(0).toBool(), 180000);
        } else {
            QVERIFY(!scans.isEmpty() && !scans.last().at(0).toBool());
        }
        QCOMPARE(p->window->panelText(1), QStringLiteral("Item List : None Loaded"));
        for (const char *key : {"New", "Open", "OpenMerge", "AutoLoad", "SaveAs", "SaveCheck", "Print", "Cut",
                                "CutAppend", "Copy", "CopyAppend", "Paste", "Empty", "InsertBlank", "Delete", "Find",
                                "EditCV"}) {
            const QString entry = MainMenuTable::entryOfButton(QLatin1String(key));
            QVERIFY2(!p->window->buttonEnabled(QLatin1String(key)) || p->window->itemEnabled(entry),
                     qPrintable(QStringLiteral("%1 on, %2 off").arg(QLatin1String(key), entry)));
        }
        for (const char *key : {"AutoLoad", "SaveAs", "SaveCheck", "Print", "Paste", "Empty"})
            QVERIFY2(!p->window->buttonEnabled(QLatin1String(key)), key);
        for (const char *key : {"New", "Open"})
            QVERIFY2(p->window->buttonEnabled(QLatin1String(key)), key);
    }

    // The tutorial closes the list under an open CV editor: once the editor's Close is clicked, File New and Open
    // are on offer again, and the list opened again by the toolbar's Open button has every File entry and the
    // Edit menu back.
    void editorGivesItsLockBackAfterTheListClosedUnderIt()
    {
        m_p.reset();
        m_p = startProgram(true);
        QVERIFY(m_p);
        m_p->window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_p->window.get(), 60000));
        QTreeView *view = tree();
        const QModelIndex at = view->model()->index(1, ItemFormat::Description);
        const QRect cell = view->visualRect(at);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(cell.right() - 4, cell.center().y()));
        QTRY_VERIFY_WITH_TIMEOUT(m_p->window->entryReachable(m_p->entry(QStringLiteral("mnuItemEditCVs"))), 60000);
        m_p->entry(QStringLiteral("mnuItemEditCVs"))->trigger();
        QWidget *editor = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(
            (editor = qobject_cast<QWidget *>(m_p->state.windows.withPrefix(QStringLiteral("ConfigVars")).value(0))),
            60000);
        QTRY_VERIFY_WITH_TIMEOUT(!m_p->window->itemEnabled(QStringLiteral("mnuFileNew")), 60000);

        list().TutorialFileClose();
        QVERIFY(!m_p->state.items().bItemListLoaded);
        auto *close = editor->findChild<QPushButton *>(QStringLiteral("cmdQuitCV"));
        QVERIFY(close);
        m_p->messages.answer(Msg::No); // should it ask to update the item
        QTest::mouseClick(close, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(m_p->state.windows.withPrefix(QStringLiteral("ConfigVars")).isEmpty(), 60000);
        QTRY_VERIFY_WITH_TIMEOUT(m_p->window->itemEnabled(QStringLiteral("mnuFileNew")), 60000);
        QVERIFY(m_p->window->itemEnabled(QStringLiteral("mnuFileOpen")));
        QVERIFY(!m_p->window->itemEnabled(QStringLiteral("mnuFileClose")));
        QVERIFY(m_p->window->buttonEnabled(QStringLiteral("Open")));

        m_p->window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_p->window.get(), 60000));
        answerNextFileDialog(m_p->dir.filePath(QStringLiteral("Layout.itl")));
        QTest::mouseClick(m_p->window->findChild<QToolBar *>()->widgetForAction(m_p->window->button(QStringLiteral("Open"))),
                          Qt::LeftButton);
        QTRY_VERIFY2_WITH_TIMEOUT(m_p->state.items().bItemListLoaded, qPrintable(m_unexpected.join(QLatin1String(" / "))),
                                  60000);
        QVERIFY2(m_p->waitIdle(), qPrintable(m_p->why()));
        for (const char *name : {"mnuFileNew", "mnuFileOpen", "mnuFileOpenMerge", "mnuFileClose", "mnuEdit"})
            QVERIFY2(m_p->window->itemEnabled(QLatin1String(name)), name);
    }

    // The highlight taken off every row by Ctrl+clicks (GP9 clicked, SD40-2 Ctrl+clicked twice, GP9 Ctrl+clicked):
    // no row is current and nothing that acts on one item is on, also once a scan and the link's cycle have switched
    // the menus again; Ctrl+X and Del then take nothing, and a rebuild of the list highlights no row.
    void noHighlightedRowNoOneItemCommand()
    {
        QVERIFY(startSortedList());
        QTreeView *view = tree();
        const int gp9 = 6, sd40 = 7;
        QVERIFY(description(gp9).startsWith(QLatin1String("GP9")));
        clickRow(gp9);
        clickRow(sd40, Qt::ControlModifier);
        clickRow(sd40, Qt::ControlModifier);
        clickRow(gp9, Qt::ControlModifier);
        QVERIFY(list().selectedShownRows() == std::vector<bool>(9, false));

        const auto oneItemOff = [&]() -> QString {
            for (const char *name : {"mnuItemEditCVs", "mnuPopUpEditCVs", "mnuItemAllocNCE", "mnuPopUpAllocNCE",
                                     "mnuItemOperate", "mnuPopUpOperate", "mnuItemDeallocate"})
                if (m_p->window->itemEnabled(QLatin1String(name)))
                    return QLatin1String(name);
            for (const char *key : {"EditCV", "Operate"})
                if (m_p->window->buttonEnabled(QLatin1String(key)))
                    return QLatin1String(key);
            if (m_p->window->panelText(3) != QLatin1String("Current : "))
                return m_p->window->panelText(3);
            return {};
        };
        QCOMPARE(oneItemOff(), QString());
        // A scan locks the menus and gives them back at its end, and the link's cycle switches them again.
        QSignalSpy scans(&m_p->ctl(), &LinkController::scanActive);
        m_p->ctl().askCabRescan();
        QTRY_VERIFY_WITH_TIMEOUT(scans.size() >= 2 && !scans.last().at(0).toBool(), 180000);
        QVERIFY(linkCycleRan());
        QCOMPARE(oneItemOff(), QString());

        // Edit > Cut and Edit > Delete Item by their keys take nothing, and the list's rebuild highlights no row.
        QTest::keyClick(view, Qt::Key_X, Qt::ControlModifier);
        QTest::keyClick(view, Qt::Key_Delete);
        QCOMPARE(list().shownRows(), 9);
        QCOMPARE(m_p->state.items().iCopyCount, 0);
        QVERIFY(list().selectedShownRows() == std::vector<bool>(9, false));
        QCOMPARE(oneItemOff(), QString());

        // A click on a row brings them back, for that row.
        clickRow(sd40);
        QTRY_VERIFY_WITH_TIMEOUT(m_p->window->itemEnabled(QStringLiteral("mnuItemEditCVs")), 60000);
        QVERIFY(m_p->window->buttonEnabled(QStringLiteral("EditCV")));
        QCOMPARE(m_p->window->panelText(3), QStringLiteral("Current : %1").arg(sd40));
        const QString tag = operateTag();
        QVERIFY2(tag.startsWith(QLatin1String("Operate")) && tag.endsWith(keyOfRow(sd40)), qPrintable(tag));
    }

    // Edit > Copy, then File > Close: the Edit menu stays within reach with Paste and Empty on, as their buttons
    // are, also once the link's cycle has switched the menus again; Ctrl+V pastes the copied item as a new list.
    void closeThenCtrlVPastesIntoANewList()
    {
        QVERIFY(startSortedList());
        const int gp9 = 6;
        clickRow(gp9);
        QTest::keyClick(tree(), Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(m_p->state.items().iCopyCount, 1);
        QVERIFY(m_p->trigger("mnuFileClose"));
        QTRY_VERIFY_WITH_TIMEOUT(!m_p->state.items().bItemListLoaded, 60000);
        QVERIFY(linkCycleRan());
        QVERIFY(m_p->window->itemEnabled(QStringLiteral("mnuEdit")));
        for (const char *name : {"mnuEditPaste", "mnuEditEmpty"})
            QVERIFY2(m_p->window->entryReachable(m_p->entry(QLatin1String(name))), name);
        for (const char *key : {"Paste", "Empty"})
            QVERIFY2(m_p->window->buttonEnabled(QLatin1String(key)), key);

        m_p->window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_p->window.get(), 60000));
        QTest::keyClick(m_p->window.get(), Qt::Key_V, Qt::ControlModifier);
        QTRY_VERIFY_WITH_TIMEOUT(m_p->state.items().bItemListLoaded, 60000);
        QCOMPARE(list().shownRows(), 1);
        QVERIFY(description(1).startsWith(QLatin1String("GP9")));
        QVERIFY(m_p->window->panelText(1).contains(QLatin1String("New-ItemList-")));
    }

    void cleanupTestCase() { m_p.reset(); }
};

MORVANE_QTEST_MAIN(ListKeysTest)
#include "ListKeysTest.moc"
