// The item list's file commands: opening and merging, new, close, auto load, print, properties and saving.
#include "items/ItemListController.h"

#include "core/MorvaneState.h"
#include "core/state/ConsistRecords.h"

#include "items/ItemListFile.h"
#include "items/ItemListHost.h"
#include "items/ItemListTexts.h"
#include "platform/FileErrorText.h"

#include <QDir>
#include <QFileInfo>

namespace {

using namespace ItemListTexts;

// Offered by both open dialogs. The All Files choice lets a file of any name be picked; whether it
// really is a list is then decided by its first bytes, which ItemListFile::parse checks against
// the list's magic.
const QString kFilterOpen = QStringLiteral("Item Lists (*.itl);;Item Archives (*.ita);;All Files (*)");

// Has no All Files choice. A name typed without a suffix is given ".itl" by the save commands
// below.
const QString kFilterSave = QStringLiteral("Item Lists (*.itl);;Item Archives (*.ita)");

const QString kChangedText = QStringLiteral("Item List has changed  -  Save Item List ?   ");

const QString kChangedTitle = QStringLiteral("Item List Changed");

// Shown when the file does not begin with the list's magic bytes. This is used by every opening
// variant except OpenItemList, and by merging.
const QString kIncorrectFormat =
    joinLines({"This file does not appear to be a valid  ", "Item List for Morvane for Windows   ", "",
               "Loading of the file will not proceed   "});

// Shown instead of kIncorrectFormat when the bad file came through OpenItemList.
const QString kErrorOpening =
    joinLines({"The selected Morvane Item List has either    ", "been corrupted or removed from the folder    ", "",
               "Loading of the Item List cannot proceed    "});

// Told before a list is taken from a file that holds more items than it can: the file itself is not changed.
QString itemsLeftOutText(qint64 held, int taken)
{
    // held is what the file claims or holds, and taken is what was actually added. For example, a
    // merge file of 30 items into a list with room for 20 gives "holds 30 … only the first 20 are
    // taken".
    return QStringLiteral("The file holds %1 items; an Item List can hold at most %2 items.    ")
               .arg(held)
               .arg(ItemListState::MaxFileItems) +
           kCrLf + kCrLf +
           QStringLiteral("Only the first %1 items of the file are taken; the file itself is left unchanged.    ")
               .arg(taken);
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// Opening and merging

bool ItemListController::changedListPrompt(bool noWait)
{
    // An unchanged list needs no question: the caller goes straight on.
    if (!m_state.bListChanged)
        return true;
    // There are three outcomes. Cancel stops the caller, Yes saves first, and No drops the
    // changes.
    const Msg::Answer answer = m_host.MsgBoxCentre(kChangedText, Msg::YesNoCancel | Msg::Exclamation, kChangedTitle);
    if (answer == Msg::Cancel)
        return false;
    // With noWait set, or while shutting down, the save runs without taking exclusive access
    // itself. The caller's own hold, or the lack of one, stands.
    if (answer == Msg::Yes) {
        // A save that was cancelled or failed keeps the list: the command that asked does not go on.
        return saveListAs(!noWait && !m_state.bShutDown);
    }
    // No: the changes are dropped and the caller replaces or closes the list.
    return true;
}

// Turns the error number set by ItemListFile::read or parse into a message box. It is only ever
// called after a read that failed.
void ItemListController::showReadError(int errorNumber, const QString &detail)
{
    // 62 is the number that ItemListFile's damaged() sets. Its detail names the item, counted from
    // 1, and the fault found in it.
    if (errorNumber == 62) {
        // A damaged or truncated list: say what was wrong; the open list stays as it was.
        m_host.MsgBoxCentre(QStringLiteral("Device I/O Error") + kCrLf + kCrLf +
                                QStringLiteral("The Item List file is damaged or incomplete   ") + kCrLf + detail +
                                kCrLf + kCrLf + QStringLiteral("Loading of the Item List cannot proceed    "),
                            Msg::Exclamation, QStringLiteral("Load Error"));
        return;
    }
    // Other numbers from ItemListFile::read are rendered by fileErrorMessage into a text and
    // title: 53 for a file that does not exist, 75 for a failed open or a file that is not a
    // regular file, and 57 for a failed read.
    const FileErrorMessage m = fileErrorMessage(errorNumber, {false, true, QStringLiteral("Load Error"),
                                                              QStringLiteral("Unanticipated Open Error Code "),
                                                              QStringLiteral("Program Error")});
    m_host.MsgBoxCentre(m.text, Msg::Exclamation, m.title);
}

bool ItemListController::loadFile(const QString &path, OpenVariant variant)
{
    // The whole file is read and checked into new records first; the open list is replaced only then.
    ItemListFile::ReadResult r = ItemListFile::read(path, ItemListState::MaxFileItems);
    // The file is not a list at all. Only the format flag changes, and the items already open
    // stay.
    if (r.status == ItemListFile::ReadResult::Status::BadMagic) {
        m_state.bWindowsFormat = false;
        m_host.MsgBoxCentre(variant == OpenVariant::OpenItemList ? kErrorOpening : kIncorrectFormat, Msg::Exclamation,
                            variant == OpenVariant::OpenItemList ? QStringLiteral("Error Opening Item List")
                                                                 : QStringLiteral("Incorrect File Format"));
        return false;
    }
    // For Recent the caller has already given back exclusive access, so it is taken again just for
    // the error box.
    if (!r.ok()) {
        if (variant == OpenVariant::Recent)
            m_host.waitForExclusiveAccess();
        showReadError(r.errorNumber, r.detail);
        if (variant == OpenVariant::Recent)
            m_host.giveBackAccess();
        return false;
    }
    // parse reads at most MaxFileItems items. A stored count above that means the rest of the file
    // was left out, and the user is told how many were taken.
    if (r.storedCount > qint32(r.items.size()))
        m_host.MsgBoxCentre(itemsLeftOutText(r.storedCount, int(r.items.size())), Msg::Exclamation, kMaxTitle);

    // From here on the read succeeded, and the open list is replaced by the file's items.
    m_state.bWindowsFormat = true;
    m_state.sItemListFile = path;
    writeLastList(path, true);
    m_state.ItemList = std::move(r.items);
    // A recent entry is moved to the top of the list it is already in. Other opens add the path as
    // a new entry.
    if (variant == OpenVariant::Recent)
        m_recent.MoveMRUFileTop(path, m_recent.FindMRUFile(path));
    else
        m_recent.AddMRUFile(path);
    // Records the item count at load time, before any edit.
    m_state.iOrigItemCount = m_state.ItemCount();
    m_state.bItemListLoaded = true;
    m_highlightTakenOff = false;
    m_host.askCabRescan();
    setMenusAfterLoad();
    // Cleared only after the menus and panel are set up, so the loaded list starts unchanged.
    m_state.bListChanged = false;
    m_state.iListSpare = 0;
    showListPanel();
    // Only OpenItemList and AutoOpen clear the accessory-status mark. FileOpen and Recent leave it
    // as it was.
    if (variant == OpenVariant::OpenItemList || variant == OpenVariant::AutoOpen)
        m_state.bAcsyStatusChanged = false;
    m_state.iShownItems = m_state.ItemCount();
    RefreshItemList();
    // The undo ring is restarted with the loaded list as its only state, so Undo and Redo start
    // disabled.
    m_state.undo.ResetUndoRing();
    m_state.undo.SaveUndoState(m_state.ItemList);
    m_commands.setEnabled({"mnuEditUndo", "mnuEditRedo", "button:Undo", "button:Redo"}, false);
    m_state.undo.bUndoAvail = false;
    m_state.undo.bRedoAvail = false;
    // Published once, after every field of the new list has been set.
    m_state.publish();
    // parse sets warning when whole items follow the counted ones. Marking the list changed makes
    // the changed-list prompt offer to save it with the true count.
    if (!r.warning.isEmpty()) {
        // The list holds more than the file's count says: saving it again writes the right count.
        m_state.bListChanged = true;
        m_host.MsgBoxCentre(r.warning + kCrLf + kCrLf + QStringLiteral("Save the Item List to correct the file    "),
                            Msg::Exclamation, QStringLiteral("Item List Count"));
    }
    // Only opens the user picked by hand check for duplicates. OpenItemList and AutoOpen skip the
    // check.
    if (variant == OpenVariant::FileOpen || variant == OpenVariant::Recent)
        duplicateWarning();
    return true;
}

// Shared by loadFile and mnuFileOpenMerge. It enables the edit, item and file commands that need a
// list, then sets the ones that also depend on the cab data and the connection.
void ItemListController::setMenusAfterLoad()
{
    auto &c = m_commands;
    c.setEnabled({"mnuFileOpenMerge",
                  "mnuFileClose",
                  "mnuFileAutoLoad",
                  "mnuFileSaveAs",
                  "mnuFileSaveChecked",
                  "mnuFileProperties",
                  "mnuFilePrint",
                  "mnuEdit",
                  "mnuItem",
                  "mnuPopUp",
                  "mnuEditInsertBlank",
                  "mnuEditFind",
                  "mnuEditCut",
                  "mnuEditCopy",
                  "mnuEditDelete",
                  "mnuEditCutAppend",
                  "mnuEditCopyAppend",
                  "mnuPopUpCut",
                  "mnuPopUpCopy",
                  "mnuPopUpDelItem",
                  "mnuPopUpCutAppend",
                  "mnuPopUpCopyAppend",
                  "mnuEditCheckAll",
                  "mnuEditCheckSelected",
                  "mnuEditInvertChecked",
                  "mnuEditSelectAll",
                  "mnuEditInvertSelection",
                  "mnuViewArrangeItems",
                  "mnuItemEditCVs",
                  "mnuPopUpEditCVs",
                  "button:InsertBlank",
                  "button:AutoLoad",
                  "button:SaveAs",
                  "button:SaveCheck",
                  "button:Print",
                  "button:Cut",
                  "button:Copy",
                  "button:CutAppend",
                  "button:CopyAppend",
                  "button:Delete",
                  "button:Find",
                  "button:FileOrder",
                  "button:EditCV"},
                 true);
    c.setEnabled(QStringLiteral("mnuFilePrintSetup"), false);
    c.setVisible({"mnuEditBar1", "mnuEditFind"}, true);
    enablePasteEmpty();
    // Refresh needs the cab data to have been read. Combo data also needs USB memory access.
    c.setEnabled({"mnuViewRefresh", "button:Refresh"}, m_state.bCabDataRead);
    c.setEnabled(QStringLiteral("mnuFileComboData"), m_state.bCabDataRead && m_state.bUSBMemAccess);
    // Allocation is only switched on here when connected. It is never switched off, so otherwise
    // it keeps its earlier state.
    if (m_state.bConnected)
        c.setEnabled({"mnuItemAllocNCE", "mnuPopUpAllocNCE"}, true);
    // Operate is on when connected, or on an NCE USB link without USB memory access.
    c.setEnabled({"mnuItemOperate", "mnuPopUpOperate", "button:Operate"},
                 m_state.bConnected || (m_state.bNCEUSB && !m_state.bUSBMemAccess));
}

// Holds exclusive access across the prompt, the file dialog and the load.
void ItemListController::mnuFileOpen()
{
    m_host.waitForExclusiveAccess();
    if (changedListPrompt(false)) {
        // The start folder comes from Main/LastListDir, falling back to sItemListDir. It is kept
        // in sInitDir, which the new and merged list names are built from.
        m_state.sInitDir = m_settings.value(QStringLiteral("Main/LastListDir"), m_state.sItemListDir).toString();
        const QString path =
            m_host.openFileName(QStringLiteral("Morvane - Open Item List"), m_state.sInitDir, kFilterOpen);
        // An empty path means the dialog was cancelled.
        if (!path.isEmpty())
            loadFile(path, OpenVariant::FileOpen);
    }
    m_host.giveBackAccess();
}

// An index outside the recent list does nothing.
void ItemListController::mnuFileMRU(int index)
{
    if (index < 0 || index >= m_recent.entries().size())
        return;
    // The path is copied out before the prompt, because a save from the prompt adds its file to
    // the recent list and can shift the entries.
    const QString path = m_recent.entries()[index];
    m_host.waitForExclusiveAccess();
    const bool goOn = changedListPrompt(false);
    // Access is given back before the load. loadFile takes it again only around a read-error box.
    m_host.giveBackAccess();
    if (!goOn)
        return;
    if (!QFileInfo::exists(path)) {
        handshakeBox(QStringLiteral("Requested Item List has either been ") + kCrLf +
                         QStringLiteral("deleted or moved to another location  "),
                     Msg::Exclamation, QStringLiteral("File Does Not Exist"));
        return;
    }
    loadFile(path, OpenVariant::Recent);
}

// Also clears bListOpening when the prompt was cancelled or the load failed.
void ItemListController::OpenItemList(const QString &path)
{
    m_host.waitForExclusiveAccess();
    if (changedListPrompt(false))
        loadFile(path, OpenVariant::OpenItemList);
    m_state.bListOpening = false;
    m_host.giveBackAccess();
}

// Takes no exclusive access. The window is raised so the prompt is seen, and noWait keeps a save
// from the prompt from taking access either.
void ItemListController::AutoOpenItemList(const QString &path)
{
    m_host.bringToFront();
    if (changedListPrompt(true))
        loadFile(path, OpenVariant::AutoOpen);
}

// No changed-list prompt is needed here: the open list is kept and the file's items are appended
// to it.
void ItemListController::mnuFileOpenMerge()
{
    m_host.waitForExclusiveAccess();
    const QString folder = m_settings.value(QStringLiteral("Main/LastListDir"), m_state.sItemListDir).toString();
    const QString path = m_host.openFileName(QStringLiteral("Morvane - Merge Item List"), folder, kFilterOpen);
    if (path.isEmpty()) {
        m_host.giveBackAccess();
        return;
    }
    // The read is capped at MaxFileItems, whatever room the open list has. The items are cut to
    // fit below.
    ItemListFile::ReadResult r = ItemListFile::read(path, ItemListState::MaxFileItems);
    // A file without the magic is refused with the format message. The open list and
    // bWindowsFormat are left untouched.
    if (r.status == ItemListFile::ReadResult::Status::BadMagic) {
        m_host.MsgBoxCentre(kIncorrectFormat, Msg::Exclamation, QStringLiteral("Incorrect File Format"));
        m_host.giveBackAccess();
        return;
    }
    if (!r.ok()) {
        showReadError(r.errorNumber, r.detail);
        m_host.giveBackAccess();
        return;
    }
    // Here the extra-items warning is only reported, and the merge goes on with all the items
    // read.
    if (!r.warning.isEmpty())
        m_host.MsgBoxCentre(r.warning, Msg::Exclamation, QStringLiteral("Item List Count"));
    // qMax keeps room at 0 if the list already holds MaxFileItems or more. For example, with
    // MaxFileItems − 5 items open and 8 read, room is 5, so n is 5.
    const int room = qMax(0, ItemListState::MaxFileItems - m_state.ItemCount());
    const int n = qMin<int>(int(r.items.size()), room);
    // held takes the larger of the file's count and the items read, since a file with extra items
    // reads more than its count.
    if (const qint64 held = qMax<qint64>(r.storedCount, qint64(r.items.size())); held > n)
        m_host.MsgBoxCentre(itemsLeftOutText(held, n), Msg::Exclamation, kMaxTitle);
    // Only the first n items are moved in; the rest of r.items is dropped.
    for (int i = 0; i < n; ++i)
        m_state.ItemList.push_back(std::move(r.items[size_t(i)]));
    // The merged list gets a dated name of its own in sInitDir, so a later save proposes a new
    // file rather than either source.
    m_state.sItemListFile =
        QDir(m_state.sInitDir).filePath(QStringLiteral("Merged-ItemList-") + dateText() + QStringLiteral(".itl"));
    m_state.iShownItems += n;
    m_state.bItemListLoaded = true;
    m_host.askCabRescan();
    setMenusAfterLoad();
    // The merged list exists only in memory, so it is marked changed.
    m_state.bListChanged = true;
    m_state.iListSpare = 0;
    showListPanel();
    RefreshItemList();
    // The merge is pushed onto the existing undo ring rather than restarting it, so Undo can take
    // it back.
    m_state.undo.SaveUndoState(m_state.ItemList);
    m_commands.setEnabled({"mnuEditUndo", "button:Undo"}, true);
    m_commands.setEnabled({"mnuEditRedo", "button:Redo"}, false);
    duplicateWarning();
    m_host.giveBackAccess();
}

// ---------------------------------------------------------------------------------------------------
// New, Close, Auto Load, Print, Properties

void ItemListController::listViewReset()
{
    // Returns the view to unsorted (key 0, ascending) and empties the model's rows before
    // applySort. Used before a list is replaced or removed.
    m_highlightTakenOff = false;
    ClearViewMenuChecks();
    ShowListViewMode();
    m_sorted = false;
    m_sortKey = 0;
    m_sortOrder = Qt::AscendingOrder;
    m_model.setRows({});
    applySort();
}

// Gives a new list the dated name New-ItemList-<date>.itl in sInitDir. newListOpen recognises a
// new list by rebuilding this same name.
void ItemListController::InitNewItemList()
{
    m_highlightTakenOff = false;
    m_state.sItemListFile =
        QDir(m_state.sInitDir).filePath(QStringLiteral("New-ItemList-") + dateText() + QStringLiteral(".itl"));
    m_state.bWindowsFormat = true;
    m_host.setStatusPanel(1, QStringLiteral("Item List : ") + m_state.sItemListFile);
    // While a monitor scan runs, panel 2 belongs to it and is left alone.
    if (!m_state.bMonitorScan)
        m_host.setStatusPanel(2, QString());
    m_host.setStatusPanel(3, QString());
    auto &c = m_commands;
    c.setEnabled({"mnuEditInsertBlank", "button:InsertBlank", "mnuFileAutoLoad",   "mnuFileSaveAs",
                  "mnuFileSaveChecked", "mnuEditCut",         "mnuEditCutAppend",  "mnuEditCopy",
                  "mnuEditCopyAppend",  "mnuEditDelete",      "mnuItemEditCVs",    "mnuPopUpEditCVs",
                  "mnuPopUpDelItem",    "mnuPopUpCut",        "mnuPopUpCutAppend", "mnuPopUpCopy",
                  "mnuPopUpCopyAppend", "button:AutoLoad",    "button:SaveAs",     "button:SaveCheck",
                  "button:Print",       "button:Cut",         "button:Copy",       "button:CutAppend",
                  "button:CopyAppend",  "button:Delete"},
                 true);
    // A new list has no file yet. A successful save turns Properties on.
    c.setEnabled(QStringLiteral("mnuFileProperties"), false);
    enablePasteEmpty();
    // Allocation and Operate are only switched on when connected.
    if (m_state.bConnected) {
        c.setEnabled({"mnuItemAllocNCE", "mnuItemOperate", "mnuPopUpAllocNCE", "mnuPopUpOperate", "button:Operate"},
                     true);
    }
}

void ItemListController::mnuFileNew()
{
    m_host.waitForExclusiveAccess();
    const bool goOn = changedListPrompt(false);
    m_host.giveBackAccess();
    if (!goOn)
        return;
    listViewReset();
    // The template is copied so that editing the blank item's description leaves the template
    // itself unchanged.
    clsItem blank = clsItem::itemCopy(clsItem::blankTemplate());
    blank.setDescription(QStringLiteral("Blank Item #1"));
    m_state.ItemList.clear();
    m_state.ItemList.push_back(std::move(blank));
    m_state.bListChanged = false;
    // iCurRow counts from 1, while rowKey takes the 0-based index of the same first item.
    m_state.iCurRow = 1;
    m_state.sCurItemKey = ItemListState::rowKey(0);
    m_state.bItemListLoaded = true;
    m_commands.setEnabled(QStringLiteral("mnuFileOpenMerge"), true);
    // Unlike loadFile, which asks for a cab rescan, a new list drops it.
    m_host.dropCabRescan();
    InitNewItemList();
    m_state.iShownItems = m_state.ItemCount();
    RefreshItemList();
    // The undo ring restarts with the one-blank-item list as its only state.
    m_state.undo.ResetUndoRing();
    m_state.undo.SaveUndoState(m_state.ItemList);
    auto &c = m_commands;
    c.setEnabled({"mnuFileOpenMerge", "mnuFileClose", "mnuFilePrint", "mnuEdit", "mnuItem", "mnuPopUp", "mnuEditFind",
                  "mnuEditCheckAll", "mnuEditCheckSelected", "mnuEditInvertChecked", "mnuEditSelectAll",
                  "mnuEditInvertSelection", "mnuViewArrangeItems", "button:Find", "button:FileOrder", "button:EditCV",
                  "button:Help"},
                 true);
    c.setEnabled({"mnuFileProperties", "mnuFilePrintSetup", "mnuEditUndo", "mnuEditRedo", "mnuItemAllocNCE",
                  "mnuItemOperate", "mnuPopUpAllocNCE", "mnuPopUpOperate", "button:Undo", "button:Redo",
                  "button:Operate"},
                 false);
    c.setEnabled(QStringLiteral("mnuFileComboData"), m_state.bCabDataRead && m_state.bUSBMemAccess);
    c.setVisible({"mnuEditBar1", "mnuEditFind"}, true);
    // Deallocation is hidden for the new list.
    c.setVisible({"mnuItemDeallocate", "mnuPopUpDeallocate"}, false);
    c.setEnabled({"mnuViewRefresh", "button:Refresh"}, m_state.bCabDataRead);
    m_state.undo.bUndoAvail = false;
    m_state.undo.bRedoAvail = false;
    m_state.publish();
}

// During shutdown there is no prompt and no exclusive access; the list is closed directly.
void ItemListController::mnuFileClose()
{
    if (!m_state.bShutDown) {
        m_host.waitForExclusiveAccess();
        const bool goOn = changedListPrompt(false);
        m_host.giveBackAccess();
        if (!goOn)
            return;
    }
    closeList();
}

// Also used by the tutorial's close. It empties the list and the view, clears the list's marks in
// the shared consist records and its tables, restarts undo and disables every list command.
void ItemListController::closeList()
{
    listViewReset();
    m_state.ItemList.clear();
    m_state.iShownItems = 0;
    ConsistRecords::clearItemListMarks(m_state.shared);
    m_state.tables.reset();
    m_state.bItemListLoaded = false;
    m_state.bWindowsFormat = true;
    m_state.bListChanged = false;
    m_state.bAcsyStatusChanged = false;
    m_state.undo.ResetUndoRing();
    m_state.undo.bUndoAvail = false;
    m_state.undo.bRedoAvail = false;
    m_state.sItemListFile.clear();
    m_host.setStatusPanel(1, QStringLiteral("Item List : None Loaded"));
    if (!m_state.bMonitorScan)
        m_host.setStatusPanel(2, QString());
    m_host.setStatusPanel(3, QString());
    auto &c = m_commands;
    c.setEnabled({"mnuFileOpenMerge",
                  "mnuFileClose",
                  "mnuFileAutoLoad",
                  "mnuFileSaveAs",
                  "mnuFileSaveChecked",
                  "mnuFileProperties",
                  "mnuFileComboData",
                  "mnuFilePrint",
                  "mnuFilePrintSetup",
                  "mnuEditUndo",
                  "mnuEditRedo",
                  "mnuEditFind",
                  "mnuEditCut",
                  "mnuEditCutAppend",
                  "mnuEditCopy",
                  "mnuEditCopyAppend",
                  "mnuEditDelete",
                  "mnuEditInsertBlank",
                  "mnuEditCheckAll",
                  "mnuEditCheckSelected",
                  "mnuEditInvertChecked",
                  "mnuEditSelectAll",
                  "mnuEditInvertSelection",
                  "mnuViewArrangeItems",
                  "mnuViewRefresh",
                  "mnuItemEditCVs",
                  "mnuPopUpEditCVs",
                  "mnuItemAllocNCE",
                  "mnuItemOperate",
                  "mnuPopUpAllocNCE",
                  "mnuPopUpOperate",
                  "mnuPopUpDelItem",
                  "mnuPopUpCut",
                  "mnuPopUpCutAppend",
                  "mnuPopUpCopy",
                  "mnuPopUpCopyAppend",
                  "button:AutoLoad",
                  "button:SaveAs",
                  "button:SaveCheck",
                  "button:Print",
                  "button:Cut",
                  "button:Copy",
                  "button:CutAppend",
                  "button:CopyAppend",
                  "button:Delete",
                  "button:InsertBlank",
                  "button:Find",
                  "button:FileOrder",
                  "button:EditCV",
                  "button:Undo",
                  "button:Redo",
                  "button:Refresh",
                  "button:Operate"},
                 false);
    // Print preview is hidden along with the edit separator and Find.
    c.setVisible({"mnuFilePrintPreview", "mnuEditBar1", "mnuEditFind"}, false);
    enablePasteEmpty();
    holdItemEntries();
}

// Asks whether to keep the current auto-load setting. Only an answer that changes it (No while on,
// Yes while off) writes the new value; the other answer leaves everything as it was.
void ItemListController::mnuFileAutoLoad()
{
    m_host.waitForExclusiveAccess();
    const bool on = m_state.bAutoLoadItemList;
    const QString text = (on ? QStringLiteral(" Automatic loading of the last-used Item List    ")
                             : QStringLiteral(" Automatic loading of the last-used Item List   ")) +
                         kCrLf +
                         (on ? QStringLiteral(" is currently performed when Morvane starts   ")
                             : QStringLiteral(" is currently disabled when Morvane starts   ")) +
                         kCrLf + kCrLf +
                         (on ? QStringLiteral(" Do you wish to contine automatic loading ?   ")
                             : QStringLiteral(" Do you wish to commence automatic loading ?   "));
    const Msg::Answer answer =
        m_host.MsgBoxCentre(text, Msg::YesNo | Msg::Question, QStringLiteral("Item List - Automatic Load"));
    if (on && answer == Msg::No) {
        m_state.bAutoLoadItemList = false;
        // Stored as the text "0" or "1" under Main/AutoLoadItemList.
        m_settings.setValue(QStringLiteral("Main/AutoLoadItemList"), QStringLiteral("0"));
        m_commands.setChecked(QStringLiteral("mnuFileAutoLoad"), false);
    } else if (!on && answer == Msg::Yes) {
        m_state.bAutoLoadItemList = true;
        m_settings.setValue(QStringLiteral("Main/AutoLoadItemList"), QStringLiteral("1"));
        m_commands.setChecked(QStringLiteral("mnuFileAutoLoad"), true);
    }
    m_host.giveBackAccess();
}

// The model is ghosted for as long as showPrintWindow runs, then restored.
void ItemListController::mnuFilePrint()
{
    m_model.setGhosted(true);
    m_host.showPrintWindow();
    m_model.setGhosted(false);
}

void ItemListController::mnuFileProperties() { m_host.showPropertiesDialog(); }

// ---------------------------------------------------------------------------------------------------
// Saving

bool ItemListController::writeListFile(const QString &path, const std::vector<clsItem> &items)
{
    // On success "Writing File" stays for the caller to replace with "File Saved". On failure the
    // panel is cleared.
    m_host.setStatusPanel(3, QStringLiteral("Writing File"));
    const auto w = ItemListFile::write(path, items);
    if (w.ok())
        return true;
    m_host.setStatusPanel(3, QString());
    // Any failure other than CannotCreate gets the I/O message, including WriteFailed and
    // TextTooLong.
    m_host.MsgBoxCentre(w.status == ItemListFile::WriteResult::Status::CannotCreate
                            ? QStringLiteral("Bad Filename or Cannot Access Selected File")
                            : QStringLiteral("Device I/O Error or Disk Full"),
                        Msg::Exclamation, QStringLiteral("Save Error"));
    return false;
}

// While shutting down, the save runs without taking exclusive access.
bool ItemListController::mnuFileSaveAs() { return saveListAs(!m_state.bShutDown); }

bool ItemListController::saveListAs(bool wait)
{
    if (wait)
        m_host.waitForExclusiveAccess();
    // Pairs every return with the conditional wait above, so access is given back only when it was
    // taken.
    auto giveBack = [&] {
        if (wait)
            m_host.giveBackAccess();
    };
    m_state.sInitDir = m_settings.value(QStringLiteral("Main/LastListDir"), m_state.sItemListDir).toString();
    // Proposes the open list's name, without its last suffix, in the last list folder. For
    // example, C:/a/Yard.v2.itl with LastListDir C:/b gives C:/b/Yard.v2.
    const QString proposed = QDir(m_state.sInitDir).filePath(QFileInfo(m_state.sItemListFile).completeBaseName());
    QString path = m_host.saveFileName(QStringLiteral("Morvane - Save Item List"), proposed, kFilterSave);
    if (path.isEmpty()) {
        giveBack();
        return false;
    }
    // A name with no suffix gets ".itl": "Yard" becomes "Yard.itl". "Yard.v2" already has the
    // suffix "v2", so it is kept as it is.
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".itl");
    // Deleted items are not written. Each kept item is a copy with its running state reset by
    // preparedForSave, and its centre-zero setting is kept (false).
    std::vector<clsItem> copies;
    for (const auto &item : m_state.ItemList) {
        if (!item.Deleted())
            copies.push_back(ItemListFile::preparedForSave(item, false));
    }
    // A list with no item left is saved too, as the empty list the user sees, and the save says so.
    // On failure the list keeps its name and its changed mark; the earlier file on disk is untouched.
    if (!writeListFile(path, copies)) {
        giveBack();
        return false;
    }
    // Only after a successful write does the list take the new name and lose its changed mark.
    m_state.sItemListFile = path;
    writeLastList(path, false);
    m_recent.AddMRUFile(path);
    m_commands.setEnabled(QStringLiteral("mnuFileProperties"), true);
    m_host.setStatusPanel(3, QStringLiteral("File Saved"));
    m_state.bListChanged = false;
    showListPanel();
    m_state.bWindowsFormat = true;
    giveBack();
    return true;
}

// Writes only the checked rows, with centre zero also cleared. The open list keeps its name and
// changed mark, since only a part of it was saved.
void ItemListController::mnuFileSaveChecked()
{
    std::vector<clsItem> copies;
    // Rows count from 1 over the shown rows. indexAtRow maps each row to its index in ItemList.
    for (int r = 1; r <= shownRows(); ++r) {
        if (rowChecked(r))
            copies.push_back(ItemListFile::preparedForSave(m_state.ItemList[size_t(indexAtRow(r))], true));
    }
    // The copies are built before access is taken. With none checked, the user is told and nothing
    // is written.
    m_host.waitForExclusiveAccess();
    if (copies.empty()) {
        m_host.MsgBoxCentre(QStringLiteral("No Items have been Checked for Save  "), Msg::Exclamation,
                            QStringLiteral("No Items Selected"));
        m_host.giveBackAccess();
        return;
    }
    // Unlike saveListAs, this does not update sInitDir.
    const QString folder = m_settings.value(QStringLiteral("Main/LastListDir"), m_state.sItemListDir).toString();
    const QString proposed = QDir(folder).filePath(QFileInfo(m_state.sItemListFile).completeBaseName());
    QString path = m_host.saveFileName(QStringLiteral("Morvane - Save Item List"), proposed, kFilterSave);
    if (path.isEmpty()) {
        m_host.giveBackAccess();
        return;
    }
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".itl");
    if (!writeListFile(path, copies)) {
        m_host.giveBackAccess();
        return;
    }
    // The path becomes the last list and a recent entry, although the open list keeps its own
    // name.
    writeLastList(path, false);
    m_commands.setEnabled(QStringLiteral("mnuFileProperties"), true);
    m_host.setStatusPanel(3, QStringLiteral("File Saved"));
    m_recent.AddMRUFile(path);
    m_host.giveBackAccess();
}
