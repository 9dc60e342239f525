// The commands of the item list: opening, merging, new, close and saving of lists; the edit commands
// with the copy buffer and the undo ring; the item menu; sorting, views and the current row. The
// window hosts it through ItemListHost and shows its model; the commands themselves need no widgets. Written
// in three files: ItemListController.cpp (settings, display, rows, sorting), ItemListControllerFiles.cpp (the
// file commands) and ItemListControllerEdit.cpp (the edit commands and the Item menu).
#pragma once

#include "items/ItemCommands.h"
#include "items/ItemListModel.h"
#include "items/ItemListSortProxy.h"
#include "items/ItemListState.h"
#include "items/RecentFiles.h"
#include "platform/MessageService.h"

#include <QItemSelectionModel>
#include <QObject>
#include <QSettings>

#include <functional>
#include <optional>
#include <vector>

class ItemListHost;

class ItemListController : public QObject
{
    Q_OBJECT
public:
    ItemListController(ItemListState &state, ItemListHost &host, QSettings &settings, QObject *parent = nullptr);

    ItemListState &state() { return m_state; }
    ItemCommands &commands() { return m_commands; }
    ItemListModel &model() { return m_model; }
    ItemListSortProxy &sortedModel() { return m_proxy; }
    QItemSelectionModel &selection() { return m_selection; }
    RecentFiles &recentFiles() { return m_recent; }

    // Start-up: reads the view, sort and auto-load settings and the recent files.
    void loadSettings();
    // Exit: writes the view and sort settings and the recent files.
    void saveSettings();
    // The list to open at start-up: the argument when it names an .itl/.ita file, else with auto load on
    // the last list or the demonstration list; empty for none.
    QString startupList(const QString &argument) const;

    // ---- display
    void RefreshItemList();
    void ClearViewMenuChecks();
    void ShowListViewMode();
    void ClearArrangeMenuChecks();

    // ---- files
    void mnuFileOpen();
    void mnuFileOpenMerge();
    void mnuFileMRU(int index);
    void OpenItemList(const QString &path);
    void AutoOpenItemList(const QString &path);
    void mnuFileNew();
    void mnuFileClose();
    void mnuFileAutoLoad();
    void mnuFilePrint();
    void mnuFileProperties();
    // True when the list was written; false when cancelled, failed or there was nothing to write.
    bool mnuFileSaveAs();
    void mnuFileSaveChecked();
    void InitNewItemList();

    // ---- the start-up tutorial's own versions of the file and edit commands (ItemListControllerTutorial.cpp).
    // They take no link handshake of their own: the tutorial holds it around each step.
    // Opens the demonstration list through an open dialog in the folder of `fileToOpen` that accepts no other
    // list; a changed list is offered for saving first.
    void TutorialFileOpen(const QString &fileToOpen);
    // File > Close: a changed list is offered for saving first.
    void TutorialFileClose();
    // Ticks or unticks the item of the row key, marks the list changed and takes an undo snapshot; the view
    // is redrawn by the caller's RefreshItemList.
    void CheckListItem(const QString &itemKey, bool tick);
    // File > Save Checked without its message: the ticked rows written to a new file under a name of their own;
    // the open list keeps its file.
    void SaveCheckedFile();
    void TutorialItemUndo() { mnuEditUndo(); }
    // The open list is the new list File > New made today (it has not been saved under another name).
    bool newListOpen() const;

    // ---- edit
    void mnuEditCut();
    void mnuEditCutAppend();
    void mnuEditCopy();
    void mnuEditCopyAppend();
    void mnuEditPaste();
    void mnuEditEmpty();
    void mnuEditInsertBlank();
    void mnuEditDelete();
    void mnuEditCheckAll();
    void mnuEditCheckSelected();
    void mnuEditInvertChecked();
    void mnuEditSelectAll();
    void mnuEditInvertSelection();
    void mnuEditFind();
    void mnuEditUndo();
    void mnuEditRedo();

    // ---- item menu
    void listMouseUp(bool rightButton, bool shiftOrCtrl);
    // A key released in the list; `moved`: the key moved the list's current row or changed its highlight.
    void listKeyUp(int key, bool moved);
    // The row the user sees highlighted that is the current item (1-based), or 0 when no row is highlighted.
    int highlightedRow() const;
    // The list shows no highlighted row: the Item commands that act on one item are off until one is.
    void noRowHighlighted();
    // The current item's row is highlighted: only then do the commands that act on the current item act.
    bool currentRowHighlighted() const;
    // The Item and pop-up entries for the current item as a click on it sets them (also when the connection
    // changes under an open list).
    void updateItemEntries();
    void editCVs();
    void operate();
    void allocateNCECab();
    void deallocate();
    static QString doubledAmpersands(const QString &text);

    // ---- list view interaction and the View menu
    void itemClick(int row);                     // 1-based display row
    void itemCheck(int sourceRow, bool checked); // the user's tick
    void columnClick(int header);                // 1-based header
    void SortItemsByColumn(int column);          // 0-4
    void arrangeByFileOrder();
    void setViewType(int viewType);
    void toggleShowChecked();
    bool isSorted() const { return m_sorted; }
    int sortKey() const { return m_sortKey; }
    Qt::SortOrder sortOrder() const { return m_sortOrder; }

    // ---- rows in display order (1-based)
    int shownRows() const { return m_proxy.rowCount(); }
    int indexAtRow(int row) const;
    QString rowText(int row, int column) const;
    bool rowChecked(int row) const;
    bool rowSelected(int row) const;
    void selectRow(int row, bool selected);
    // The shown rows (counted from 0) that are selected; and a whole new selection of shown rows.
    std::vector<bool> selectedShownRows() const;
    void selectShownRows(const std::vector<bool> &rows);
    void selectOnlyRow(int row);
    int rowOfKey(const QString &key) const;
    // The first selected row, or 0.
    int selectedRow() const;
    // The last selected row, or 0.
    int lastSelectedRow() const;
    // Makes a row current (sCurItemKey, iCurRow, status panel 3).
    void setCurrentRow(int row);
    // A current row beyond the shown rows (the list shrank) becomes the last shown row.
    void clampCurrentRow();
    // The list has unsaved changes: the " @" mark, a new undo state and Undo on.
    void markChanged();

    static QString shortenedPath(const QString &path);
    static QString dateText(); // today as dd-MMM-yy
    // Tells of duplicate accessory addresses the last load found, once (for the start-up list, once start-up is
    // over).
    void duplicateWarning();

signals:
    void viewTypeChanged(int viewType);
    void scrollToRow(int row);
    void lineUpIcons();

private:
    enum class OpenVariant { FileOpen, Recent, OpenItemList, AutoOpen };
    // `noWait`: the save the prompt may start takes no hold of the link (asked from the link's own request).
    bool changedListPrompt(bool noWait);
    // Save As; `wait` false saves without a hold of the link (during shut-down, or for a command the link itself
    // asked for).
    bool saveListAs(bool wait);
    bool loadFile(const QString &path, OpenVariant variant);
    void showReadError(int errorNumber, const QString &detail);
    void setMenusAfterLoad();
    void showListPanel();
    void writeLastList(const QString &path, bool skipProgramFolder);
    // Writes the items to the file with "Writing File" in panel 3; a failure clears the panel and shows the
    // save error box.
    bool writeListFile(const QString &path, const std::vector<clsItem> &items);
    // File > Close after its question: the list emptied and the window in its no-list state.
    void closeList();
    void copySelectedToBuffer(bool emptyFirst, bool deleteAfter);
    void ReleaseConsistMembers(int index, std::vector<int> &appended);
    void listViewReset();
    void setCommandsForRows();
    void setAllocateEntries(bool allocShown, bool allocEnabled, bool deallocShown, bool deallocEnabled,
                            std::optional<bool> operate);
    void enablePasteEmpty();
    void applySort();
    void sortByKey(int key);
    void setRowsChecked(const std::function<std::optional<bool>(int row)> &checkedAfter);
    void currentRowFromSelection();
    // The one-item commands held off while the current item's row is not highlighted.
    void holdItemEntries();
    void checkArrangeEntry();
    bool guardList() const;
    bool listLocked() const;
    bool operateCondition() const;
    bool memoryCondition() const;
    // The same, telling the user when it does not hold.
    bool memoryConditionOrSay();
    clsItem *currentItem();
    void handshakeBox(const QString &text, Msg::Style buttons, const QString &title);

    ItemListState &m_state;
    ItemListHost &m_host;
    QSettings &m_settings;
    ItemCommands m_commands;
    ItemListModel m_model;
    ItemListSortProxy m_proxy;
    QItemSelectionModel m_selection;
    RecentFiles m_recent;
    bool m_sorted = false;
    int m_sortKey = 0;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    bool m_inRefresh = false;
    // The user took the highlight off every row: the list's rebuilds keep it so until a row is highlighted again
    // (a new list starts with its current row highlighted).
    bool m_highlightTakenOff = false;
};
