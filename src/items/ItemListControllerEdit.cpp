// The item list's edit commands (copy buffer, check marks, selection, undo) and its Item menu.
#include "items/ItemListController.h"

#include "core/MorvaneState.h"

#include "items/ItemListFile.h"
#include "items/ItemListHost.h"
#include "items/ItemListTexts.h"

namespace {

using namespace ItemListTexts;

// Shown by mnuEditPaste when the buffered items would take the list past ItemListState::MaxItems.
// Nothing is pasted, and File > Save As is offered straight after, so the user can keep the
// current list before starting another.
const QString kPasteFull = joinLines(
    {"Adding the Edit Buffer Items to the Item List will    ", "exceed the Maximum Allowed Number of Items   ", "",
     "Save the current Item List then add the   ", "Edit Buffer Items to a New Item List   "});

// Shown by mnuEditInsertBlank when the list already holds ItemListState::MaxItems items; no blank
// item is added.
const QString kInsertFull = joinLines({"Item List now contains the Maximum   ", "Allowed Number of Items   "});

// Undoes a consist member's membership in an item copy: a plain locomotive in no consist.
void makePlainLoco(clsItem &item)
{
    // Used on buffered copies of Multiple items and on consist members released by a cut or
    // delete, so that neither carries its consist membership into the list or the buffer.
    item.setItemType(clsItem::TypeLoco);
    // Flag 8 is reset only when the flag text has at least eight characters; a shorter flag text
    // is left as it is.
    if (item.ItemFlags().size() >= 8)
        item.setFlagAt(8, u'_');
    item.setMainCV(18, 0);
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// Edit commands

void ItemListController::copySelectedToBuffer(bool emptyFirst, bool deleteAfter)
{
    // Cut and Copy start a fresh buffer; Cut Append and Copy Append add to what is already
    // buffered.
    if (emptyFirst)
        m_state.CopyBuffer.clear();
    const int shown = shownRows();
    // The item indices of all selected rows are gathered before anything changes.
    // ReleaseConsistMembers appends items and deletions change what RefreshItemList later shows,
    // so reading the selection during the loop could see other rows.
    std::vector<int> selected;
    for (int r = 1; r <= shown; ++r) {
        if (rowSelected(r))
            selected.push_back(indexAtRow(r));
    }
    std::vector<int> appended;
    bool first = true;
    for (int index : selected) {
        // A consist's members are released before the consist is copied and deleted, while the
        // rows are still shown as the command found them.
        if (deleteAfter && m_state.ItemList[size_t(index)].ItemType() == clsItem::TypeConsist)
            ReleaseConsistMembers(index, appended);
        clsItem copy = clsItem::itemCopy(m_state.ItemList[size_t(index)]);
        // In the buffered copy of a consist, main CVs 49 to 61 are zeroed, which clears its six
        // member address pairs (49 to 60) and CV 61. The copy therefore names no members, because
        // those members stay in the list.
        if (copy.ItemType() == clsItem::TypeConsist) {
            for (int e = 49; e <= 61; ++e)
                copy.setMainCV(e, 0);
        } else if (copy.ItemType() == clsItem::TypeMultiple) {
            makePlainLoco(copy);
        }
        m_state.CopyBuffer.push_back(std::move(copy));
        // The first selected item in display order becomes the current item key, so the refresh
        // that follows has a row to make current.
        if (first) {
            m_state.sCurItemKey = ItemListState::rowKey(index);
            first = false;
        }
        // The item is only marked deleted, so its index stays valid for the rest of this loop.
        if (deleteAfter)
            m_state.ItemList[size_t(index)].setDeleted(true);
    }
}

void ItemListController::ReleaseConsistMembers(int index, std::vector<int> &appended)
{
    Q_UNUSED(appended);
    // The consist is held by value, so the pushes below, which can reallocate ItemList, cannot
    // leave it dangling.
    const clsItem consist = m_state.ItemList[size_t(index)];
    // Six address pairs are read, CVs 49/50 up to 59/60. A pair of two zeros is an empty member
    // slot and is skipped.
    for (int k = 0; k < 6; ++k) {
        const int high = consist.MainCV(49 + 2 * k);
        const int low = consist.MainCV(50 + 2 * k);
        if (high == 0 && low == 0)
            continue;
        QString sought;
        int column;
        if (high != 0) {
            // A nonzero high CV means an extended address: the top two bits of the high CV are
            // masked off before it is combined with the low CV. For example, high 196 and low 210
            // give (196 & 0x3F) * 256 + 210 = 1234, so the text sought is ">1234".
            sought = u'>' + QString::number((high & 0x3F) * 256 + low).rightJustified(4, u'0');
            column = ItemFormat::ExAddr;
        } else {
            // With a zero high CV the low CV is a primary address in three digits; for example,
            // low 3 gives ">003", matched against the PrAddr column.
            sought = u'>' + QString::number(low).rightJustified(3, u'0');
            column = ItemFormat::PrAddr;
        }
        // Rows as they stood when the command began: the refresh comes at its end.
        for (int r = 1; r <= shownRows(); ++r) {
            // Only the first shown row whose address column matches is released; any later rows
            // with the same address are left alone.
            if (rowText(r, column) != sought)
                continue;
            // At the item limit a member cannot be released as a new entry; it stays as it is.
            if (m_state.ItemCount() >= ItemListState::MaxItems)
                break;
            // The reference is not used after the push_back below, which may reallocate the
            // vector.
            clsItem &member = m_state.ItemList[size_t(indexAtRow(r))];
            clsItem copy = clsItem::itemCopy(member);
            // The member is released by deleting its row and appending a plain-locomotive copy of
            // it at the end of the list.
            member.setDeleted(true);
            makePlainLoco(copy);
            m_state.ItemList.push_back(std::move(copy));
            break;
        }
    }
}

void ItemListController::mnuEditCut()
{
    // Empties the buffer first, then buffers and deletes the selected items. Paste and Empty turn
    // on in the menu, but their buttons only while the list is not locked.
    copySelectedToBuffer(true, true);
    enablePasteEmpty();
    m_commands.setEnabled({"mnuEditPaste", "mnuEditEmpty"}, true);
    m_commands.setEnabled({"button:Paste", "button:Empty"}, !listLocked());
    RefreshItemList();
    // markChanged comes after the refresh so that the undo snapshot it takes sees the list with
    // the cut rows gone.
    markChanged();
}

void ItemListController::mnuEditCutAppend()
{
    // Keeps the buffer's earlier items and adds the cut ones after them. The list loses rows, so
    // it is marked changed.
    copySelectedToBuffer(false, true);
    m_commands.setEnabled({"mnuEditPaste", "mnuEditEmpty"}, true);
    m_commands.setEnabled({"button:Paste", "button:Empty"}, !listLocked());
    RefreshItemList();
    markChanged();
}

void ItemListController::mnuEditCopy()
{
    // A copy leaves the list itself unchanged, so unlike Cut it takes no undo snapshot.
    copySelectedToBuffer(true, false);
    m_commands.setEnabled({"mnuEditPaste", "mnuEditEmpty"}, true);
    m_commands.setEnabled({"button:Paste", "button:Empty"}, !listLocked());
    RefreshItemList();
}

void ItemListController::mnuEditCopyAppend()
{
    // Appends the selected items to those already buffered; the list is not marked changed.
    copySelectedToBuffer(false, false);
    m_commands.setEnabled({"mnuEditPaste", "mnuEditEmpty"}, true);
    m_commands.setEnabled({"button:Paste", "button:Empty"}, !listLocked());
    RefreshItemList();
}

void ItemListController::mnuEditPaste()
{
    // An empty buffer makes Paste do nothing.
    if (m_state.iCopyCount() == 0)
        return;
    // The sum is formed in 64 bits so that a very large buffer count cannot overflow int. For
    // example, 990 items plus 20 buffered items is 1010, which is refused whenever MaxItems is
    // below that.
    if (qint64(m_state.ItemCount()) + m_state.iCopyCount() > ItemListState::MaxItems) {
        handshakeBox(kPasteFull, Msg::Critical, kMaxTitle);
        mnuFileSaveAs();
        return;
    }
    for (const auto &buffered : m_state.CopyBuffer) {
        // A pasted item starts free: no controller, stopped, as a saved copy would be.
        m_state.ItemList.push_back(ItemListFile::preparedForSave(buffered, false));
    }
    // Set before markChanged, which also adds the " @" mark and an undo state.
    m_state.bListChanged = true;
    // Pasting with no list open turns the buffer into a new list. The list is marked loaded, the
    // cabs are rescanned, Open Merge is enabled and the new list is set up.
    if (!m_state.bItemListLoaded) {
        m_state.bItemListLoaded = true;
        m_host.askCabRescan();
        m_commands.setEnabled(QStringLiteral("mnuFileOpenMerge"), true);
        InitNewItemList();
    }
    RefreshItemList();
    markChanged();
}

void ItemListController::mnuEditEmpty()
{
    // The exclusive hold is taken for the question box and given back whatever the answer.
    m_host.waitForExclusiveAccess();
    const Msg::Answer answer = m_host.MsgBoxCentre(QStringLiteral("Do you wish to remove all Copied Items ") + kCrLf +
                                                       QStringLiteral("permanently from the Copy Buffer ? "),
                                                   Msg::YesNo | Msg::Exclamation, QStringLiteral("Confirm Action"));
    // Any answer other than No, not only Yes, empties the buffer. enablePasteEmpty then resets the
    // Paste and Empty entries for the empty buffer.
    if (answer != Msg::No) {
        m_state.CopyBuffer.clear();
        enablePasteEmpty();
    }
    m_host.giveBackAccess();
}

void ItemListController::mnuEditInsertBlank()
{
    if (m_state.ItemCount() >= ItemListState::MaxItems) {
        handshakeBox(kInsertFull, Msg::Critical, kMaxTitle);
        return;
    }
    // n is the new item's 1-based number: with 12 items, the new item is described as "Blank Item
    // #13" and sits at index 12, so its key is rowKey(n - 1).
    const int n = m_state.ItemCount() + 1;
    clsItem blank = clsItem::itemCopy(clsItem::blankTemplate());
    blank.setDescription(QStringLiteral("Blank Item #%1").arg(n));
    m_state.ItemList.push_back(std::move(blank));
    m_state.sCurItemKey = ItemListState::rowKey(n - 1);
    m_state.bListChanged = true;
    RefreshItemList();
    // Selects the last shown row after the refresh has rebuilt the rows and scrolls to the current
    // row.
    selectRow(m_state.iShownItems, true);
    emit scrollToRow(m_state.iCurRow);
    markChanged();
}

void ItemListController::mnuEditDelete()
{
    // As with Cut, the selected indices are gathered before any row is changed.
    std::vector<int> selected;
    for (int r = 1; r <= shownRows(); ++r) {
        if (rowSelected(r))
            selected.push_back(indexAtRow(r));
    }
    std::vector<int> appended;
    bool first = true;
    for (int index : selected) {
        if (m_state.ItemList[size_t(index)].ItemType() == clsItem::TypeConsist)
            ReleaseConsistMembers(index, appended);
        // Deleted items are only marked; nothing is buffered, so Delete cannot be pasted back, but
        // it can be undone through markChanged's snapshot.
        m_state.ItemList[size_t(index)].setDeleted(true);
        if (first) {
            m_state.sCurItemKey = ItemListState::rowKey(index);
            first = false;
        }
    }
    RefreshItemList();
    markChanged();
}

// The check boxes and the items' flags change together, the model once for all the rows; the item checked last
// (the lowest of the rows) becomes the current item. `checkedAfter` gives a shown row's new state (counted from
// 0), or nothing to leave it.
void ItemListController::setRowsChecked(const std::function<std::optional<bool>(int row)> &checkedAfter)
{
    // The changes are collected as (model source row, new state) pairs and handed to the model in
    // one call after the loop.
    std::vector<std::pair<int, bool>> changes;
    int last = -1;
    const int shown = shownRows();
    for (int r = 0; r < shown; ++r) {
        const std::optional<bool> checked = checkedAfter(r);
        if (!checked)
            continue;
        // The shown row's item index is read through the sort proxy, then mapped to the model's
        // own row, because display order and model order differ while the list is sorted.
        const int index = m_proxy.index(r, 0).data(ItemListModel::IndexRole).toInt();
        changes.emplace_back(m_model.sourceRowOfIndex(index), *checked);
        // Flag 4 holds the tick in the item itself: 'S' when ticked, '_' when not.
        m_state.ItemList[size_t(index)].setFlagAt(4, *checked ? u'S' : u'_');
        last = index;
    }
    m_model.setCheckedRows(changes);
    // When no row changed, last stays -1 and the current item is kept.
    if (last >= 0)
        m_state.sCurItemKey = ItemListState::rowKey(last);
}

void ItemListController::mnuEditCheckAll()
{
    // Every shown row is ticked; hidden rows are not touched.
    setRowsChecked([](int) { return std::optional<bool>(true); });
    markChanged();
}

void ItemListController::mnuEditCheckSelected()
{
    const std::vector<bool> selected = selectedShownRows();
    // Selected shown rows are ticked. Unselected rows give nothing, so they keep their ticks
    // instead of being cleared.
    setRowsChecked([&selected](int r) { return selected[size_t(r)] ? std::optional<bool>(true) : std::nullopt; });
    markChanged();
}

void ItemListController::mnuEditInvertChecked()
{
    // The model takes the new marks only after the last row has been read.
    setRowsChecked([this](int r) { return std::optional<bool>(!rowChecked(r + 1)); });
    markChanged();
}

// Selects every shown row: a vector of true with one entry per shown row.
void ItemListController::mnuEditSelectAll() { selectShownRows(std::vector<bool>(size_t(shownRows()), true)); }

void ItemListController::mnuEditInvertSelection()
{
    std::vector<bool> rows = selectedShownRows();
    // Every shown row's selection is inverted: selected rows lose it and unselected rows gain it.
    rows.flip();
    selectShownRows(rows);
}

void ItemListController::mnuEditFind() { m_host.showFindDialog(); }

void ItemListController::mnuEditUndo()
{
    // A failed undo turns the Undo entries off and says so; the list is left as it was.
    if (!m_state.undo.undo(m_state.ItemList)) {
        m_commands.setEnabled({"mnuEditUndo", "button:Undo"}, false);
        handshakeBox(QStringLiteral("Cannot Undo Further !"), Msg::Exclamation, QStringLiteral("Undo Limit Reached"));
        return;
    }
    m_commands.setEnabled({"mnuEditRedo", "button:Redo"}, true);
    // After a successful undo, Redo is always available. Undo stays on only while the ring reports
    // an earlier state.
    m_commands.setEnabled({"mnuEditUndo", "button:Undo"}, m_state.undo.bUndoAvail);
    RefreshItemList();
}

void ItemListController::mnuEditRedo()
{
    // Mirrors mnuEditUndo: a failed redo turns Redo off and shows its message.
    if (!m_state.undo.redo(m_state.ItemList)) {
        m_commands.setEnabled({"mnuEditRedo", "button:Redo"}, false);
        handshakeBox(QStringLiteral("Cannot Redo Further !"), Msg::Exclamation, QStringLiteral("Redo Limit Reached"));
        return;
    }
    m_commands.setEnabled({"mnuEditUndo", "button:Undo"}, true);
    m_commands.setEnabled({"mnuEditRedo", "button:Redo"}, m_state.undo.bRedoAvail);
    RefreshItemList();
}

// ---------------------------------------------------------------------------------------------------
// Item menu

bool ItemListController::guardList() const
{
    // The Item commands act only when a list is loaded with rows shown, the menus are on, no item
    // update is running, and iOpenEditors is not negative.
    return m_state.bItemListLoaded && m_state.iShownItems != 0 && m_state.iOpenEditors >= 0 && m_state.bMenusEnabled &&
           !m_state.bItemUpdating;
}

bool ItemListController::operateCondition() const
{
    // Operating needs a connected station, or an NCE USB link without memory access.
    return m_state.bConnected || (m_state.bNCEUSB && !m_state.bUSBMemAccess);
}

bool ItemListController::memoryCondition() const
{
    // Cab memory is reachable only with the system found and connected, and not over an NCE USB
    // link that lacks memory access.
    return m_state.bSystemFound && m_state.bConnected && !(m_state.bNCEUSB && !m_state.bUSBMemAccess);
}

bool ItemListController::memoryConditionOrSay()
{
    if (memoryCondition())
        return true;
    // The entries stay offered while no station is connected; they say why they cannot act.
    if (m_state.bSystemFound && m_state.bConnected)
        m_host.MsgBoxCentre(QStringLiteral("The NCE USB Interface gives no access to the Cab Memory of this System  "),
                            Msg::Exclamation, QStringLiteral("NCE Cab Allocate"));
    else if (m_state.bStationNamed)
        // The title names the station the search found before it answers as connected.
        m_host.MsgBoxCentre(QStringLiteral("The NCE Command Station is still connecting - Please try again  "),
                            Msg::Exclamation, QStringLiteral("Connection Error"));
    else
        m_host.MsgBoxCentre(QStringLiteral("NCE Command Station Not Connected"), Msg::Exclamation,
                            QStringLiteral("Connection Error"));
    // Every failing case returns false after its box, so the caller simply stops.
    return false;
}

void ItemListController::setAllocateEntries(bool allocShown, bool allocEnabled, bool deallocShown, bool deallocEnabled,
                                            std::optional<bool> operate)
{
    m_commands.setVisible({"mnuItemAllocNCE", "mnuPopUpAllocNCE"}, allocShown);
    m_commands.setEnabled({"mnuItemAllocNCE", "mnuPopUpAllocNCE"}, allocEnabled);
    m_commands.setVisible({"mnuItemDeallocate", "mnuPopUpDeallocate"}, deallocShown);
    m_commands.setEnabled({"mnuItemDeallocate", "mnuPopUpDeallocate"}, deallocEnabled);
    if (operate)
        m_commands.setEnabled({"mnuItemOperate", "mnuPopUpOperate", "button:Operate"}, *operate);
}

void ItemListController::updateItemEntries()
{
    if (!m_state.bItemListLoaded || m_state.iShownItems == 0)
        return;
    const clsItem *item = currentItem();
    if (!item)
        return;
    auto &c = m_commands;
    // An item whose flags contain 'C' or 'A' is treated as held: Deallocate is shown, enabled
    // while connected, and Allocate and Operate are hidden or off.
    const bool held = item->ItemFlags().contains(u'C') || item->ItemFlags().contains(u'A');
    const QString &type = item->ItemType();
    const auto allocShown = [&] { return c.visible(QStringLiteral("mnuItemAllocNCE")); };

    // The Edit CVs captions are reset first; only the accessory branch below renames them.
    c.setCaption(QStringLiteral("mnuItemEditCVs"), QStringLiteral("&Edit CVs"));
    c.setCaption(QStringLiteral("mnuPopUpEditCVs"), QStringLiteral("&Edit CVs"));
    const bool consistOperate =
        item->isConsistActive() && ((m_state.bNCEUSB && !m_state.bUSBMemAccess) || m_state.bNCEMenuOn);
    if (held) {
        setAllocateEntries(false, c.enabled(QStringLiteral("mnuItemAllocNCE")), true, m_state.bConnected, false);
    } else if (type == clsItem::TypeNone) {
        // A blank item keeps Allocate's current visibility but offers nothing enabled.
        setAllocateEntries(allocShown(), false, false, false, false);
    } else if (type == clsItem::TypeAccessory) {
        c.setCaption(QStringLiteral("mnuItemEditCVs"), QStringLiteral("&Edit Output Details"));
        c.setCaption(QStringLiteral("mnuPopUpEditCVs"), QStringLiteral("&Edit Output Details"));
        // Accessories hide Allocate but keep its enabled state; Operate follows the connection.
        setAllocateEntries(false, c.enabled(QStringLiteral("mnuItemAllocNCE")), false, false, operateCondition());
    } else if (type == clsItem::TypeMultiple || type == clsItem::TypeConsist) {
        // Multiple and consist items operate only when the consist is active, and only over USB
        // without memory access or with the NCE menu on.
        setAllocateEntries(false, false, false, false, consistOperate);
    } else {
        c.setCaption(QStringLiteral("mnuItemAllocNCE"), QStringLiteral("Allocate &NCE Cab"));
        c.setCaption(QStringLiteral("mnuPopUpAllocNCE"), QStringLiteral("Allocate &NCE Cab"));
        setAllocateEntries(true, m_state.bConnected, false, false, operateCondition());
    }
}

void ItemListController::listMouseUp(bool rightButton, bool shiftOrCtrl)
{
    if (!guardList())
        return;
    // With no highlighted row, the one-item commands are switched off and the status panel shows
    // no current item.
    if (highlightedRow() < 1) {
        noRowHighlighted();
        return;
    }
    const clsItem *item = currentItem();
    if (!item)
        return;
    if (!listLocked())
        m_commands.setEnabled({"mnuItemEditCVs", "mnuPopUpEditCVs", "button:EditCV"}, true);
    updateItemEntries();
    // A left click, or a right click with Shift or Ctrl, ends here. A plain right click goes on to
    // prepare the pop-up menu.
    if (!rightButton || shiftOrCtrl)
        return;

    auto &c = m_commands;
    const bool held = item->ItemFlags().contains(u'C') || item->ItemFlags().contains(u'A');
    const QString &type = item->ItemType();
    const bool manual = item->isManual();
    const auto allocShown = [&] { return c.visible(QStringLiteral("mnuItemAllocNCE")); };
    const bool consistOperate =
        item->isConsistActive() && ((m_state.bNCEUSB && !m_state.bUSBMemAccess) || m_state.bNCEMenuOn);

    // A plain right click narrows the selection to the current row, so the pop-up acts on one
    // item.
    selectOnlyRow(m_state.iCurRow);
    // Unlike updateItemEntries, the pop-up also refuses Operate and Allocate for a manual item.
    const bool gate = operateCondition() && !manual;
    if (held) {
        setAllocateEntries(false, c.enabled(QStringLiteral("mnuItemAllocNCE")), true, m_state.bConnected, false);
    } else if (type == clsItem::TypeNone) {
        setAllocateEntries(allocShown(), false, false, false, false);
    } else if (type == clsItem::TypeMultiple || type == clsItem::TypeConsist) {
        setAllocateEntries(false, false, false, false, consistOperate);
    } else if (type == clsItem::TypeAccessory) {
        setAllocateEntries(allocShown(), c.enabled(QStringLiteral("mnuItemAllocNCE")), false, false, gate);
    } else {
        setAllocateEntries(true, gate, false, false, gate);
    }
}

// Whatever key moved the list's highlight (an arrow, a page key, Home or End, a typed letter), the highlighted row
// moved to becomes the current row, so that the Item commands act on the row the user sees; with several rows
// selected that is the row the keys moved to. A key that moves only the focus cursor (Ctrl with an arrow, Home or
// End) leaves the current row where the highlight is. As a click, this holds while an operate panel is open too.
void ItemListController::listKeyUp(int key, bool moved)
{
    if (!guardList())
        return;
    // Up and Down are handled even when not reported as moving the highlight; any other unmoving
    // key is ignored.
    if (!moved && key != Qt::Key_Up && key != Qt::Key_Down)
        return;
    const int row = highlightedRow();
    if (row < 1) {
        noRowHighlighted();
        return;
    }
    setCurrentRow(row);
    const clsItem *item = currentItem();
    if (!listLocked())
        m_commands.setEnabled({"mnuItemEditCVs", "mnuPopUpEditCVs", "button:EditCV"}, true);
    // A blank item (type "None") has no locomotive or decoder behind it: as a click leaves it, a key offers neither
    // a throttle nor a cab for it.
    const bool gate = operateCondition() && item && !item->isManual() && item->ItemType() != clsItem::TypeNone;
    // Controller text starting "NC", in any case, is taken as an allocated cab: Deallocate is
    // shown, and it is enabled by the same gate as Operate.
    if (rowText(row, ItemFormat::Controller).left(2).toUpper() == QLatin1String("NC"))
        setAllocateEntries(false, m_commands.enabled(QStringLiteral("mnuItemAllocNCE")), true, gate, false);
    else
        setAllocateEntries(true, gate, false, false, gate);
}

// The row the keys or the mouse moved to while it is highlighted; else the current row while it stays highlighted;
// else the last highlighted row.
int ItemListController::highlightedRow() const
{
    // The row at the focus index counts only while that row is itself selected.
    const QModelIndex at = m_selection.currentIndex();
    if (at.isValid() && rowSelected(at.row() + 1))
        return at.row() + 1;
    // The stored current row counts only while it is selected and still holds the current item's
    // key; otherwise the last selected row is used, or 0.
    if (rowSelected(m_state.iCurRow) && rowOfKey(m_state.sCurItemKey) == m_state.iCurRow)
        return m_state.iCurRow;
    return lastSelectedRow();
}

void ItemListController::noRowHighlighted()
{
    // Every Edit CVs, Allocate, Deallocate, Operate and LocoTrack entry and button is turned off
    // together.
    m_commands.setEnabled({"mnuItemEditCVs", "mnuPopUpEditCVs", "button:EditCV", "mnuItemAllocNCE", "mnuPopUpAllocNCE",
                           "mnuItemDeallocate", "mnuPopUpDeallocate", "mnuItemOperate", "mnuPopUpOperate",
                           "button:Operate", "mnuItemLocoTrack", "mnuPopUpLocoTrack"},
                          false);
    m_host.setStatusPanel(3, QStringLiteral("Current : "));
}

void ItemListController::clampCurrentRow()
{
    // For example, with iCurRow 9 and only 7 rows shown after rows were deleted, the current row
    // becomes 7.
    if (m_state.iCurRow > m_state.iShownItems)
        m_state.iCurRow = m_state.iShownItems;
}

void ItemListController::editCVs()
{
    // The CV editor is not opened while any operate panel is open or while the current item's row
    // is not highlighted.
    if (!guardList() || m_state.iOperateCount != 0 || m_state.iCurRow == 0 || !currentRowHighlighted())
        return;
    clampCurrentRow();
    // If an editor for this item key is already open, it is brought forward instead of a second
    // one being opened.
    if (m_host.raiseWindow(QStringLiteral("ConfigVars") + m_state.sCurItemKey))
        return;
    const clsItem *item = currentItem();
    if (!item)
        return;
    const int row = m_state.iCurRow;
    // The editor counts itself in iOpenEditors and sets the dialog lock once it has really opened.
    m_host.openItemWindow(item->OpenConfigVars(row, m_state.sCurItemKey, rowText(row, ItemFormat::PrAddr),
                                               rowText(row, ItemFormat::ExAddr)));
}

void ItemListController::operate()
{
    if (!m_state.bItemListLoaded || m_state.iCurRow == 0 || !currentRowHighlighted())
        return;
    // At most eight items are operated at once, counted by iOperateCount.
    if (m_state.iOperateCount >= 8) {
        m_host.showUserAlert(QStringLiteral("Console Operation"), 1, QStringLiteral("Maximum Number of Items Exceeded"),
                             QStringLiteral("Only eight Items can be controlled from the Console at any one time"));
        return;
    }
    clampCurrentRow();
    // An open operate window of any of the three kinds for this item is brought forward, and
    // nothing new is opened.
    for (const char *t : {"OperateLite", "OperateAcsy", "OperateLoco"}) {
        if (m_host.raiseWindow(QString::fromLatin1(t) + m_state.sCurItemKey))
            return;
    }
    const clsItem *item = currentItem();
    if (!item)
        return;
    const int row = m_state.iCurRow;
    const auto request =
        item->OpenOperate(row, m_state.sCurItemKey, rowText(row, ItemFormat::PrAddr), rowText(row, ItemFormat::ExAddr));
    // OpenOperate gives no request when it finds a conflict; the conflict box is then shown
    // instead. The operate lock is set in both cases.
    if (request)
        m_host.openItemWindow(*request);
    else
        m_host.MsgBoxCentre(clsItem::ConflictText, Msg::Exclamation, clsItem::ConflictTitle);
    m_host.setOperateLock();
}

QString ItemListController::doubledAmpersands(const QString &text)
{
    QString s = text;
    // For example, "Bert & Ernie" becomes "Bert && Ernie", so the text is shown with its ampersand
    // instead of as a Qt mnemonic marker.
    s.replace(u'&', QStringLiteral("&&"));
    return s;
}

void ItemListController::allocateNCECab()
{
    if (!currentRowHighlighted() || !memoryConditionOrSay())
        return;
    clsItem *item = currentItem();
    // Accessories are not allocated to a cab.
    if (!item || item->ItemType() == clsItem::TypeAccessory)
        return;
    // An item with speed, headlight or low functions active is refused before any cab dialog
    // opens.
    if (item->Speed() != 0 || item->Headlight() || item->FunctionsLow() != 0) {
        m_host.showUserAlert(QStringLiteral("Item Under Control"), 1,
                             QStringLiteral("Speed / Function Commands Active"),
                             QStringLiteral("Stop Item and Disable Functions before Attempting Deallocation of Item"));
        return;
    }
    m_host.cabAllocationOpening(false);
    // The NCE menu and the Allocate and Operate entries are turned off while the cab allocation
    // dialog is open.
    m_commands.setEnabled(
        {"mnuNCE", "mnuItemAllocNCE", "mnuPopUpAllocNCE", "mnuItemOperate", "mnuPopUpOperate", "button:Operate"},
        false);
    m_host.openCabAllocation(false, doubledAmpersands(item->Description()));
}

void ItemListController::deallocate()
{
    if (!currentRowHighlighted() || !memoryConditionOrSay())
        return;
    clsItem *item = currentItem();
    if (!item)
        return;
    const bool accessory = item->ItemType() == clsItem::TypeAccessory;
    const int ctl = item->Controller();
    // The active-control check applies only to non-accessory items with controller 32 or above.
    if (!accessory && ctl >= 32 && (item->Speed() != 0 || item->Headlight() || item->FunctionsLow() != 0)) {
        m_host.showUserAlert(QStringLiteral("Item Under Control"), 1,
                             QStringLiteral("Speed / Function Commands Active"),
                             QStringLiteral("Stop Item and Disable Functions before Attempting Deallocation of Item"));
        return;
    }
    // Controllers 0 to 15 are released at once: flag 1 is cleared, the controller is set to 0 and
    // the list is redrawn.
    if (ctl <= 15) {
        item->setFlagAt(1, u'_');
        item->setController(0);
        RefreshItemList();
        m_host.setOperateLock();
    } else if (ctl <= 31) {
        if (!accessory) {
            m_host.stopOperatePanel(QStringLiteral("OperateLoco") + m_state.sCurItemKey);
        } else if (!m_host.closeWindow(QStringLiteral("OperateAcsy") + m_state.sCurItemKey)) {
            m_host.closeWindow(QStringLiteral("OperateLite") + m_state.sCurItemKey);
        }
    } else {
        // Controllers of 32 and above are cabs numbered from 32; for example, controller 35
        // records cab 3 as the last allocation before the dialog opens in deallocate mode.
        m_state.shared.itemsOwned().iLastCabAlloc = ctl - 32;
        m_host.cabAllocationOpening(true);
        m_commands.setEnabled(
            {"mnuNCE", "mnuItemAllocNCE", "mnuPopUpAllocNCE", "mnuItemOperate", "mnuPopUpOperate", "button:Operate"},
            false);
        m_host.openCabAllocation(true, doubledAmpersands(item->Description()));
    }
}
