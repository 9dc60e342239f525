/*
 * Drives the item list's table and the commands around it: it turns the loaded items into rows of
 * a model, shows them through a sorting proxy, tracks the current and highlighted rows, and
 * switches menu entries and toolbar buttons to match. Rows the caller sees are numbered from 1 in
 * displayed order, while the proxy and selection model count from 0, so every row accessor shifts
 * by one and range-checks against the proxy. RefreshItemList is the central rebuild: it refills
 * the model, re-applies the sort, then resets the commands and current row from the rebuilt rows.
 * Settings are read in loadSettings and written in saveSettings, and message boxes go through a
 * handshake that holds the link for their duration.
 */
#include "items/ItemListController.h"
#include "core/DuplicateAddressWarning.h"

#include "core/MorvaneState.h"
#include "core/state/ConsistRecords.h"

#include "items/ItemListFile.h"
#include "items/ItemListHost.h"
#include "items/ItemListTexts.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QLocale>

namespace {

using namespace ItemListTexts;

// Shown, then Save As is offered, when a refresh finds more items than the list allows.
const QString kListFull =
    joinLines({"Item List now contains the Maximum   ", "Allowed Number of Items   ", "",
               "Further Edits will result in Program Errors !   ", "", "Save the current Item List then edit the   ",
               "List into several shorter Item Lists   "});

// Shown after a refresh in which placing an accessory reported a change, and followed by Save As.
const QString kAccessoryUpdated =
    joinLines({"The structure of all Accessory Items in the    ", "Item List have been updated to be consistent    ",
               "with the lastest Morvane Release (4.4)    ", "", "Please Click OK to Save the Item List"});

// Ordered by sort key, so kArrangeEntries[m_sortKey] is the Arrange entry that matches the current
// sort; file order has its own entry, outside this table.
const char *const kArrangeEntries[] = {"mnuVAIByDesc", "mnuVAIByType", "mnuVAIByFlags", "mnuVAIByPriAddr",
                                       "mnuVAIByExtAddr"};

// Ordered by view type, so kViewEntries[iViewType] is the entry checked for view types 0 to 3.
const char *const kViewEntries[] = {"mnuViewLargeIcons", "mnuViewSmallIcons", "mnuViewList", "mnuViewDetails"};

// The comparison is case-sensitive, so only these exact lower-case endings count as item list
// files.
bool endsInListExtension(const QString &path)
{
    return path.endsWith(QLatin1String(".itl")) || path.endsWith(QLatin1String(".ita"));
}

// Trims first and then removes at most one quote from each end, so a quoted command-line path such
// as "C:/lists/a.itl" in quotes becomes C:/lists/a.itl.
QString stripQuotes(QString s)
{
    s = s.trimmed();
    if (s.startsWith(u'"'))
        s.remove(0, 1);
    if (s.endsWith(u'"'))
        s.chop(1);
    return s;
}

} // namespace

ItemListController::ItemListController(ItemListState &state, ItemListHost &host, QSettings &settings, QObject *parent)
    : QObject(parent), m_state(state), m_host(host), m_settings(settings), m_selection(&m_proxy), m_recent(settings)
{
    m_proxy.setSourceModel(&m_model);
    connect(&m_model, &ItemListModel::itemCheckToggled, this, &ItemListController::itemCheck);
    // Each selection change records whether a loaded list now has nothing highlighted and
    // re-evaluates the item entries, except during a rebuild.
    connect(&m_selection, &QItemSelectionModel::selectionChanged, this, [this] {
        // A refresh clears and resets rows, which fires this signal; ignoring it keeps a rebuild
        // from being mistaken for the user removing the highlight.
        if (m_inRefresh)
            return;
        m_highlightTakenOff = m_state.bItemListLoaded && !m_selection.hasSelection();
        holdItemEntries();
    });
    // The directory the open and save dialogs start in falls back to the item list folder when
    // nothing set it.
    if (m_state.sInitDir.isEmpty())
        m_state.sInitDir = m_state.sItemListDir;
    // Entries that no list state governs: the main window's start-up and locks switch them as a whole. The View
    // entries, Arrange Items among them, act on any list or none.
    m_commands.setEnabled({"mnuFileNew", "mnuFileOpen", "button:New", "button:Open", "mnuViewChecked",
                           "mnuViewLargeIcons", "mnuViewSmallIcons", "mnuViewList", "mnuViewDetails",
                           "mnuViewLineUpIcons", "mnuVAIByDesc", "mnuVAIByType", "mnuVAIByFlags", "mnuVAIByPriAddr",
                           "mnuVAIByExtAddr", "mnuVAIByFileOrd"},
                          true);
    // Deallocate is offered only once the current item is known to be held.
    m_commands.setEnabled({"mnuItemDeallocate", "mnuPopUpDeallocate"}, false);
    // Find and its separator stay hidden until a refresh shows at least one row.
    m_commands.setVisible({"mnuEditBar1", "mnuEditFind", "mnuItemDeallocate", "mnuPopUpDeallocate"}, false);
    holdItemEntries();
}

// ---------------------------------------------------------------------------------------------------
// Settings

void ItemListController::loadSettings()
{
    // The view type defaults to 3, the last entry in kViewEntries.
    m_state.iViewType = m_settings.value(QStringLiteral("List/ViewType"), 3).toInt();
    // Clamped so a stored key outside the columns cannot index past kArrangeEntries or the model.
    m_sortKey = qBound(0, m_settings.value(QStringLiteral("List/SortKey"), 0).toInt(), ItemFormat::ColumnCount - 1);
    m_sortOrder =
        m_settings.value(QStringLiteral("List/SortOrder"), 0).toInt() == 1 ? Qt::DescendingOrder : Qt::AscendingOrder;
    m_sorted = m_settings.value(QStringLiteral("List/Sorted"), 0).toInt() != 0;
    // Stored as text, so only the exact string "1" turns auto-load on.
    m_state.bAutoLoadItemList =
        m_settings.value(QStringLiteral("Main/AutoLoadItemList"), 0).toString() == QLatin1String("1");
    m_commands.setChecked(QStringLiteral("mnuFileAutoLoad"), m_state.bAutoLoadItemList);
    m_state.sInitDir = m_settings.value(QStringLiteral("Main/LastListDir"), m_state.sItemListDir).toString();
    // The recent-files list is loaded before the view mode is shown, and the view mode also emits
    // viewTypeChanged for the view to follow.
    m_recent.LoadMRUList();
    ShowListViewMode();
}

void ItemListController::saveSettings()
{
    m_settings.setValue(QStringLiteral("List/ViewType"), m_state.iViewType);
    m_settings.setValue(QStringLiteral("List/SortKey"), m_sortKey);
    m_settings.setValue(QStringLiteral("List/SortOrder"), m_sortOrder == Qt::DescendingOrder ? 1 : 0);
    m_settings.setValue(QStringLiteral("List/Sorted"), m_sorted ? 1 : 0);
    m_recent.SaveMRUList();
}

// Picks the list to open at start-up. A non-empty argument wins even when its extension is wrong;
// in that case the result is empty and auto-load is not tried. With no argument and auto-load on,
// the last list is used, or a demo list in the item list folder when none was recorded.
QString ItemListController::startupList(const QString &argument) const
{
    const QString arg = stripQuotes(argument);
    if (!arg.isEmpty())
        return endsInListExtension(arg) ? arg : QString();
    if (!m_state.bAutoLoadItemList)
        return QString();
    const QString last = m_settings.value(QStringLiteral("Main/LastListFile"), QString()).toString();
    if (last.isEmpty())
        return QDir(m_state.sItemListDir).filePath(QStringLiteral("MV-Tutorial-Demo-44.itl"));
    return endsInListExtension(last) ? last : QString();
}

// ---------------------------------------------------------------------------------------------------
// Display

void ItemListController::ClearViewMenuChecks()
{
    for (const char *e : kViewEntries)
        m_commands.setChecked(QString::fromLatin1(e), false);
}

void ItemListController::ShowListViewMode()
{
    ClearViewMenuChecks();
    if (m_state.iViewType >= 0 && m_state.iViewType <= 3)
        m_commands.setChecked(QString::fromLatin1(kViewEntries[m_state.iViewType]), true);
    emit viewTypeChanged(m_state.iViewType);
}

void ItemListController::ClearArrangeMenuChecks()
{
    for (const char *e : kArrangeEntries)
        m_commands.setChecked(QString::fromLatin1(e), false);
    m_commands.setChecked(QStringLiteral("mnuVAIByFileOrd"), false);
}

void ItemListController::checkArrangeEntry()
{
    ClearArrangeMenuChecks();
    if (!m_sorted)
        m_commands.setChecked(QStringLiteral("mnuVAIByFileOrd"), true);
    else if (m_sortKey >= 0 && m_sortKey <= 4)
        m_commands.setChecked(QString::fromLatin1(kArrangeEntries[m_sortKey]), true);
}

void ItemListController::applySort()
{
    if (m_sorted) {
        m_proxy.sort(m_sortKey, m_sortOrder);
        m_model.setSortIndicator(m_sortKey, m_sortOrder);
    } else {
        // A column of -1 returns the proxy to the source model's order, which is the order of the
        // items in the list file.
        m_proxy.sort(-1, Qt::AscendingOrder);
        m_model.setSortIndicator(-1, Qt::AscendingOrder);
    }
    // The header is told every column changed so the view repaints the sort indicator moved by
    // setSortIndicator.
    emit m_model.headerDataChanged(Qt::Horizontal, 0, ItemFormat::ColumnCount - 1);
}

void ItemListController::RefreshItemList()
{
    // An open list of no items is shown as it is, empty: the view never keeps the rows of a list no longer open.
    if (!m_state.bItemListLoaded)
        return;
    ClearViewMenuChecks();
    // Set for the whole rebuild so selection signals caused by the model reset do not change
    // m_highlightTakenOff.
    m_inRefresh = true;

    // The consist marks and accessory tables are rebuilt from scratch, so entries for items no
    // longer shown cannot linger.
    ConsistRecords::clearItemListMarks(m_state.shared);
    m_state.tables.reset();
    m_state.iShownItems = 0;

    bool widened = false;
    std::vector<ItemListModel::Row> rows;
    rows.reserve(m_state.ItemList.size());
    // Each row keeps the item's index in ItemList, so sorting and filtering never lose which item
    // a row stands for.
    for (int i = 0; i < m_state.ItemCount(); ++i) {
        clsItem &item = m_state.ItemList[size_t(i)];
        const bool checked = item.isChecked();
        // Deleted items are never shown; with Show Checked on, unchecked items are skipped as
        // well.
        if (item.Deleted() || (m_state.bShowChecked && !checked))
            continue;
        ItemListModel::Row r;
        r.index = i;
        r.icon = ItemFormat::iconKey(item);
        r.checked = checked;
        r.text[ItemFormat::Description] = item.Description();
        r.text[ItemFormat::Type] = ItemFormat::typeText(item);
        if (item.ItemType() == clsItem::TypeConsist)
            ConsistRecords::markItemListConsist(m_state.shared, item.MainCV(18) & 127);
        r.text[ItemFormat::Flags] = ItemFormat::flagsText(item);
        r.text[ItemFormat::PrAddr] = ItemFormat::prAddrText(item);
        r.text[ItemFormat::ExAddr] = ItemFormat::exAddrText(item);
        r.text[ItemFormat::Controller] = ItemFormat::controllerText(item);
        r.text[ItemFormat::SpSts] = ItemFormat::speedStepsText(item);
        r.text[ItemFormat::Speed] = ItemFormat::speedText(item);
        r.text[ItemFormat::FL] = ItemFormat::headlightText(item);
        if (item.ItemType() == clsItem::TypeAccessory)
            widened = m_state.tables.place(item, i + 1, m_state.bLoadedTurn) || widened;
        r.text[ItemFormat::Funct] = ItemFormat::functText(item, m_state.tables);
        rows.push_back(std::move(r));
    }
    m_state.iShownItems = int(rows.size());
    // Rows go into the model before sorting and command updates, because those work from proxy
    // rows.
    m_model.setRows(std::move(rows));

    // Panel 2 shows the item count only while no monitor scan is running.
    if (!m_state.bMonitorScan)
        m_host.setStatusPanel(2, QStringLiteral("Items : %1").arg(m_state.iShownItems));
    m_host.setStatusPanel(3, QStringLiteral("Current : "));

    // Sort, menu checks and commands are redone in this order so the current row is looked up in
    // the final displayed order.
    applySort();
    checkArrangeEntry();
    ShowListViewMode();
    setCommandsForRows();
    m_inRefresh = false;
    holdItemEntries();

    // Checked after the view is built, so the oversize list is shown while the user is warned and
    // asked to save it.
    if (m_state.ItemCount() > ItemListState::MaxItems) {
        handshakeBox(kListFull, Msg::Critical, kMaxTitle);
        mnuFileSaveAs();
    }
    m_state.publish();
    if (widened) {
        handshakeBox(kAccessoryUpdated, Msg::Exclamation, QStringLiteral("Accessory Items Updated"));
        mnuFileSaveAs();
    }
}

// Sets every command that depends on the shown rows and the current item. With no rows shown it
// switches the list commands off and stops, which also keeps the clamp below from getting an upper
// bound of 0.
void ItemListController::setCommandsForRows()
{
    auto &c = m_commands;
    const bool any = m_state.iShownItems != 0;
    const auto listCommands = {"mnuItemEditCVs",    "mnuPopUpEditCVs",    "mnuFileSaveChecked", "mnuEditFind",
                               "mnuEditCut",        "mnuEditCopy",        "mnuEditDelete",      "mnuEditCutAppend",
                               "mnuEditCopyAppend", "mnuPopUpCut",        "mnuPopUpCopy",       "mnuPopUpDelItem",
                               "mnuPopUpCutAppend", "mnuPopUpCopyAppend", "button:SaveCheck",   "button:Cut",
                               "button:Copy",       "button:CutAppend",   "button:CopyAppend",  "button:Delete",
                               "button:EditCV"};
    if (!any) {
        c.setEnabled(listCommands, false);
        c.setEnabled({"mnuItemAllocNCE", "mnuPopUpAllocNCE", "mnuItemOperate", "mnuPopUpOperate", "button:Operate"},
                     false);
        c.setVisible({"mnuItemDeallocate", "mnuPopUpDeallocate", "mnuEditBar1", "mnuEditFind"}, false);
        return;
    }
    c.setEnabled(listCommands, true);
    // While an operate panel or an editor holds items, a rebuild of the list does not open what the lock closed.
    if (listLocked())
        c.setEnabled({"mnuPopUpCut", "mnuPopUpCopy", "mnuPopUpDelItem", "mnuPopUpCutAppend", "mnuPopUpCopyAppend",
                      "button:Cut", "button:Copy", "button:CutAppend", "button:CopyAppend", "button:Delete",
                      "mnuItemEditCVs", "mnuPopUpEditCVs", "button:EditCV"},
                     false);
    c.setVisible({"mnuEditFind", "mnuEditBar1"}, true);
    c.setEnabled({"mnuItemAllocNCE", "mnuPopUpAllocNCE"}, true);

    // The current row: found by key, else the previous position, clamped to the rows shown.
    m_selection.clearSelection();
    // rowOfKey returns 0 for a key not shown, so the previous position is kept then.
    const int found = rowOfKey(m_state.sCurItemKey);
    if (found > 0)
        m_state.iCurRow = found;
    // For example, with a current row of 9 left from an earlier list and 5 rows now shown, the
    // current row becomes 5.
    m_state.iCurRow = qBound(1, m_state.iCurRow, m_state.iShownItems);
    if (m_highlightTakenOff) {
        // The user left no row highlighted: a rebuild does not highlight one for them, and the commands that act
        // on one item stay off.
        noRowHighlighted();
        return;
    }
    selectRow(m_state.iCurRow, true);
    // NoUpdate moves the current index without touching the selection just made.
    m_selection.setCurrentIndex(m_proxy.index(m_state.iCurRow - 1, 0), QItemSelectionModel::NoUpdate);
    emit scrollToRow(m_state.iCurRow);
    m_host.setStatusPanel(3, QStringLiteral("Current : %1").arg(m_state.iCurRow));
    // The key is rewritten from the row actually chosen, so after clamping it names the item now
    // current.
    m_state.sCurItemKey = ItemListState::rowKey(indexAtRow(m_state.iCurRow));

    const clsItem *item = currentItem();
    const QChar held = item->heldMark();
    const int ctl = item->Controller();
    const bool connected = m_state.bConnected;
    // A held item whose controller is 16 to 31 can be operated while connected but not allocated
    // again; a held item with any other controller offers Deallocate and no Operate.
    if ((held == u'A' || held == u'C') && ctl >= 16 && ctl <= 31) {
        if (connected) {
            c.setVisible({"mnuItemAllocNCE", "mnuPopUpAllocNCE"}, true);
            c.setEnabled({"mnuItemOperate", "mnuPopUpOperate", "button:Operate"}, true);
        }
        c.setEnabled({"mnuItemAllocNCE", "mnuPopUpAllocNCE"}, false);
        c.setVisible({"mnuItemDeallocate", "mnuPopUpDeallocate"}, false);
    } else if (held == u'A' || held == u'C') {
        c.setVisible({"mnuItemAllocNCE", "mnuPopUpAllocNCE"}, false);
        c.setVisible({"mnuItemDeallocate", "mnuPopUpDeallocate"}, true);
        c.setEnabled({"mnuItemOperate", "mnuPopUpOperate", "button:Operate"}, false);
    } else if (item->ItemType() != clsItem::TypeNone) {
        if (connected) {
            c.setVisible({"mnuItemAllocNCE", "mnuPopUpAllocNCE"}, true);
            c.setEnabled({"mnuItemAllocNCE", "mnuPopUpAllocNCE"}, true);
            c.setEnabled({"mnuItemOperate", "mnuPopUpOperate", "button:Operate"}, true);
        }
        c.setVisible({"mnuItemDeallocate", "mnuPopUpDeallocate"}, false);
    } else {
        if (connected)
            c.setVisible({"mnuItemAllocNCE", "mnuPopUpAllocNCE"}, true);
        c.setEnabled({"mnuItemAllocNCE", "mnuPopUpAllocNCE"}, false);
        c.setVisible({"mnuItemDeallocate", "mnuPopUpDeallocate"}, false);
        c.setEnabled({"mnuItemOperate", "mnuPopUpOperate", "button:Operate"}, false);
    }
    // Loco Track needs a loco or consist and a loaded mimic set.
    const bool track =
        (item->ItemType() == clsItem::TypeLoco || item->ItemType() == clsItem::TypeConsist) && m_state.bMimicSetLoaded;
    c.setEnabled({"mnuItemLocoTrack", "mnuPopUpLocoTrack"}, track);
}

// ---------------------------------------------------------------------------------------------------
// Rows

int ItemListController::indexAtRow(int row) const
{
    // Returns -1 for a row outside 1 to the proxy's row count, including any row when nothing is
    // shown.
    if (row < 1 || row > m_proxy.rowCount())
        return -1;
    // Read through the proxy, so the same item index comes back whatever the sort order.
    return m_proxy.index(row - 1, 0).data(ItemListModel::IndexRole).toInt();
}

QString ItemListController::rowText(int row, int column) const
{
    if (row < 1 || row > m_proxy.rowCount())
        return QString();
    return m_proxy.index(row - 1, column).data(Qt::DisplayRole).toString();
}

bool ItemListController::rowChecked(int row) const
{
    if (row < 1 || row > m_proxy.rowCount())
        return false;
    return m_proxy.index(row - 1, 0).data(Qt::CheckStateRole).toInt() == Qt::Checked;
}

bool ItemListController::rowSelected(int row) const
{
    // The parent index is the invisible root, which holds the list's rows.
    return row >= 1 && row <= m_proxy.rowCount() && m_selection.isRowSelected(row - 1, QModelIndex());
}

void ItemListController::selectRow(int row, bool selected)
{
    if (row < 1 || row > m_proxy.rowCount())
        return;
    m_selection.select(m_proxy.index(row - 1, 0),
                       (selected ? QItemSelectionModel::Select : QItemSelectionModel::Deselect) |
                           QItemSelectionModel::Rows);
}

std::vector<bool> ItemListController::selectedShownRows() const
{
    // One flag per shown row, indexed from 0 in display order.
    std::vector<bool> rows(static_cast<size_t>(shownRows()));
    for (const QItemSelectionRange &range : m_selection.selection())
        if (range.model() == &m_proxy && !range.parent().isValid())
            std::fill(rows.begin() + range.top(), rows.begin() + range.bottom() + 1, true);
    return rows;
}

// One selection with a range per run of rows, applied at once: the view and every listener hear of one change
// however many rows it covers.
void ItemListController::selectShownRows(const std::vector<bool> &rows)
{
    QItemSelection selection;
    const int count = int(rows.size());
    // Runs of set flags become one range each: flags false, true, true, false, true give ranges
    // over rows 1 to 2 and 4 to 4, counted from 0.
    for (int r = 0; r < count;) {
        if (!rows[size_t(r)]) {
            ++r;
            continue;
        }
        int end = r;
        while (end + 1 < count && rows[size_t(end + 1)])
            ++end;
        selection.append(QItemSelectionRange(m_proxy.index(r, 0), m_proxy.index(end, 0)));
        r = end + 1;
    }
    // ClearAndSelect replaces the old selection instead of adding to it.
    m_selection.select(selection, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void ItemListController::selectOnlyRow(int row)
{
    // Clearing first leaves exactly one row selected; the current index follows only for a row in
    // range.
    m_selection.clearSelection();
    selectRow(row, true);
    if (row >= 1 && row <= m_proxy.rowCount())
        m_selection.setCurrentIndex(m_proxy.index(row - 1, 0), QItemSelectionModel::NoUpdate);
}

int ItemListController::rowOfKey(const QString &key) const
{
    // An unknown key gives a source row below 0, which becomes 0 here, the value callers read as
    // not shown.
    const int src = m_model.sourceRowOfIndex(ItemListState::indexOfKey(key));
    if (src < 0)
        return 0;
    // Mapped to the proxy and shifted to count from 1, so the answer is the row's place on screen.
    return m_proxy.mapFromSource(m_model.index(src, 0)).row() + 1;
}

// Only the rows the selection's ranges cover are asked, not every row of the list.
int ItemListController::selectedRow() const
{
    int first = 0;
    for (const QItemSelectionRange &range : m_selection.selection())
        for (int r = range.top() + 1; r <= range.bottom() + 1 && (first == 0 || r < first); ++r)
            if (rowSelected(r)) {
                first = r;
                break;
            }
    return first;
}

int ItemListController::lastSelectedRow() const
{
    int last = 0;
    // The mirror of selectedRow: each range is walked from its bottom, and only while it might
    // hold a row below the last one found so far.
    for (const QItemSelectionRange &range : m_selection.selection())
        for (int r = range.bottom() + 1; r >= range.top() + 1 && r > last; --r)
            if (rowSelected(r)) {
                last = r;
                break;
            }
    return last;
}

void ItemListController::setCurrentRow(int row)
{
    if (row < 1 || row > m_proxy.rowCount())
        return;
    // Row number, key and status panel are set together so they always name the same item.
    m_state.iCurRow = row;
    m_state.sCurItemKey = ItemListState::rowKey(indexAtRow(row));
    m_host.setStatusPanel(3, QStringLiteral("Current : %1").arg(row));
    holdItemEntries();
}

bool ItemListController::currentRowHighlighted() const
{
    if (!m_state.bItemListLoaded)
        return false;
    const int row = rowOfKey(m_state.sCurItemKey);
    return row > 0 && rowSelected(row);
}

// The item entries are held off whenever the current item is not among the highlighted rows.
void ItemListController::holdItemEntries() { m_host.holdItemEntriesOff(!currentRowHighlighted()); }

clsItem *ItemListController::currentItem()
{
    const int i = ItemListState::indexOfKey(m_state.sCurItemKey);
    // Null when the key names no item in the list.
    return i >= 0 && i < m_state.ItemCount() ? &m_state.ItemList[size_t(i)] : nullptr;
}

// ---------------------------------------------------------------------------------------------------
// Helpers

QString ItemListController::shortenedPath(const QString &path)
{
    // For example, an 80-character path keeps its first 27 and last 41 characters around " ... ",
    // giving 73 characters; paths under 76 characters are shown whole.
    return path.size() >= 76 ? path.left(27) + QStringLiteral(" ... ") + path.right(41) : path;
}

QString ItemListController::dateText()
{
    // The C locale keeps month abbreviations the same whatever the user's language.
    return QLocale::c().toString(QDate::currentDate(), QStringLiteral("dd-MMM-yy"));
}

void ItemListController::handshakeBox(const QString &text, Msg::Style buttons, const QString &title)
{
    // The link is held for exactly as long as the box is open, and it is handed back after the box
    // closes.
    m_host.waitForExclusiveAccess();
    m_host.MsgBoxCentre(text, buttons, title);
    m_host.giveBackAccess();
}

void ItemListController::showListPanel()
{
    m_host.setStatusPanel(1, QStringLiteral("Item List : ") + shortenedPath(m_state.sItemListFile) +
                                 (m_state.bListChanged ? QStringLiteral(" @") : QString()));
}

// Records an edit. The " @" marker is added to panel 1 only once, however many edits follow.
void ItemListController::markChanged()
{
    m_state.bListChanged = true;
    const QString p1 = m_host.statusPanel(1);
    if (!p1.endsWith(QLatin1String(" @")))
        m_host.setStatusPanel(1, p1 + QStringLiteral(" @"));
    // The undo state is saved at each edit; Undo is enabled and Redo disabled, because a new edit
    // ends any redo chain.
    m_state.undo.SaveUndoState(m_state.ItemList);
    m_commands.setEnabled({"mnuEditUndo", "button:Undo"}, true);
    m_commands.setEnabled({"mnuEditRedo", "button:Redo"}, false);
    m_state.publish();
}

// An operate panel, an editor or a blocking dialog holds items: the list's edit commands are locked.
bool ItemListController::listLocked() const
{
    return m_state.iOperateCount != 0 || m_state.iOpenEditors != 0 || m_state.shared.opBuff.anyPanelSlotInUse();
}

void ItemListController::enablePasteEmpty()
{
    m_state.publish();
    const bool on = m_state.iCopyCount() > 0;
    m_commands.setEnabled({"mnuEditPaste", "mnuEditPasteSpecial", "mnuEditEmpty"}, on);
    // The menu entries depend only on there being copied items; the toolbar buttons are also off
    // while the list is locked.
    m_commands.setEnabled({"button:Paste", "button:Empty"}, on && !listLocked());
}

void ItemListController::writeLastList(const QString &path, bool skipProgramFolder)
{
    const QString folder = QFileInfo(path).absolutePath();
    const QString programLists = m_state.sProgramDir + QStringLiteral("/Item_Lists");
    // The folder comparison ignores case, so a list in the program's own Item_Lists folder, when
    // asked, is not recorded as the last list.
    if (skipProgramFolder && !m_state.sProgramDir.isEmpty() && folder.compare(programLists, Qt::CaseInsensitive) == 0)
        return;
    m_settings.setValue(QStringLiteral("Main/LastListFile"), path);
    m_settings.setValue(QStringLiteral("Main/LastListDir"), folder);
}

void ItemListController::duplicateWarning()
{
    if (!m_state.tables.bDupAcsyAddr)
        return;
    m_host.MsgBoxCentre(DuplicateAddressWarning::text(), Msg::Exclamation, DuplicateAddressWarning::title());
    // The flag is cleared once the warning is shown, so it appears again only after the tables set
    // it anew.
    m_state.tables.bDupAcsyAddr = false;
}
// ---------------------------------------------------------------------------------------------------
// List view interaction, views and sorting

void ItemListController::itemClick(int row)
{
    // Clicks are ignored while iOpenEditors is negative, menus are off, or an item is being
    // written back.
    if (m_state.iOpenEditors < 0 || !m_state.bMenusEnabled || m_state.bItemUpdating)
        return;
    setCurrentRow(row);
}

void ItemListController::itemCheck(int sourceRow, bool checked)
{
    // Unlike a click, a check change is also refused while any operate panel is open.
    if (m_state.iOpenEditors < 0 || m_state.iOperateCount != 0 || !m_state.bMenusEnabled || m_state.bItemUpdating)
        return;
    const auto &rows = m_model.rows();
    if (sourceRow < 0 || sourceRow >= int(rows.size()))
        return;
    const int index = rows[size_t(sourceRow)].index;
    // The source row from the model is mapped to its display row, shifted to count from 1.
    m_state.iCurRow = m_proxy.mapFromSource(m_model.index(sourceRow, 0)).row() + 1;
    m_state.sCurItemKey = ItemListState::rowKey(index);
    // Position 4 of the item's flags records the check: 'S' for checked, '_' for unchecked.
    m_state.ItemList[size_t(index)].setFlagAt(4, checked ? u'S' : u'_');
    markChanged();
}

// A repeated sort by the column already sorted ascending turns it descending; any other sorts ascending.
void ItemListController::sortByKey(int key)
{
    // For example, with key 2 sorted ascending, sorting by key 2 turns descending; sorting by key
    // 2 once more finds the order descending and goes back to ascending.
    if (m_sorted && m_sortKey == key && m_sortOrder == Qt::AscendingOrder) {
        m_sortOrder = Qt::DescendingOrder;
    } else {
        m_sortKey = key;
        m_sortOrder = Qt::AscendingOrder;
    }
    m_sorted = true;
    applySort();
}

// After a sort the current row is the last selected row, wherever the sort moved it.
void ItemListController::currentRowFromSelection()
{
    // No selection gives 0, and the current row is then left as it was.
    if (const int r = lastSelectedRow())
        m_state.iCurRow = r;
}

void ItemListController::columnClick(int header)
{
    if (!m_state.bItemListLoaded || m_state.iOpenEditors < 0 || m_state.iOperateCount != 0 || !m_state.bMenusEnabled ||
        m_state.bItemUpdating)
        return;
    // Headers 1 to 5 map to sort keys 0 to 4; other headers change no sort but still refresh the
    // current row and status.
    if (header >= 1 && header <= 5)
        sortByKey(header - 1);
    currentRowFromSelection();
    emit scrollToRow(m_state.iCurRow);
    checkArrangeEntry();
    m_host.setStatusPanel(3, QStringLiteral("Current : %1").arg(m_state.iCurRow));
}

void ItemListController::SortItemsByColumn(int column)
{
    sortByKey(column);
    currentRowFromSelection();
    m_host.setStatusPanel(3, QStringLiteral("Current : %1").arg(m_state.iCurRow));
    checkArrangeEntry();
}

void ItemListController::arrangeByFileOrder()
{
    ClearArrangeMenuChecks();
    m_commands.setChecked(QStringLiteral("mnuVAIByFileOrd"), true);
    ShowListViewMode();
    // The sort is reset to key 0 ascending, so the next column sort starts from a known state; the
    // refresh then rebuilds rows in file order.
    m_sorted = false;
    m_sortKey = 0;
    m_sortOrder = Qt::AscendingOrder;
    applySort();
    RefreshItemList();
}

void ItemListController::setViewType(int viewType)
{
    m_state.iViewType = viewType;
    ShowListViewMode();
}

void ItemListController::toggleShowChecked()
{
    m_state.bShowChecked = !m_state.bShowChecked;
    m_commands.setChecked(QStringLiteral("mnuViewChecked"), m_state.bShowChecked);
    // A rebuild is needed because the filter is applied when rows are made, not by the proxy.
    RefreshItemList();
}
