// The item list's share of the program's state: the item table, the copy buffer, the undo ring, the
// accessory output tables and the flags the list commands set and read. One instance lives in the
// program's state object; every test builds its own.
#pragma once

#include "core/clsItem.h"
#include "items/AccessoryTables.h"
#include "items/ItemUndoRing.h"

#include <QString>

#include <vector>

class MorvaneState;

struct ItemListState {
    // The length a list may be edited to: paste and insert stop there, and a longer list warns on every refresh
    // and offers Save As.
    static constexpr int MaxItems = 32704;
    // The most items one list can hold as read from files: an open reads at most this many, and a merge adds
    // items only up to this total. Whatever a file holds beyond it is left out with a message first.
    static constexpr int MaxFileItems = 32765;

    // The item list works on the program's state object: the flags and tables other subsystems share
    // are its members, bound here under the names the list's code uses.
    explicit ItemListState(MorvaneState &shared);
    ItemListState(const ItemListState &) = delete;
    ItemListState &operator=(const ItemListState &) = delete;

    MorvaneState &shared;

    std::vector<clsItem> ItemList; // key i = index i, file order, soft-deleted entries included
    int ItemCount() const { return int(ItemList.size()); }

    std::vector<clsItem> CopyBuffer;
    int iCopyCount() const { return int(CopyBuffer.size()); }

    ItemUndoRing undo;
    AccessoryTables tables;

    // Copies the counts and undo flags into the state object, where other subsystems read them.
    void publish();

    // Kept by the item list alone.
    bool bWindowsFormat = true;
    int iListSpare = 0;
    QString sItemListFile;
    QString sProgramDir; // the program's own folder
    int iOrigItemCount = 0;

    // Shared with the rest of the program (members of the state object).
    const bool &bLoadedTurn;
    const QString &sCnstStatus;
    bool &bItemListLoaded;
    bool &bListChanged;
    bool &bShowChecked;
    bool &bAcsyStatusChanged;
    bool &bListOpening;
    const bool &bNCECabRescan;
    const bool &bUserNCECabScan;
    bool &bAutoLoadItemList;
    QString &sItemListDir; // the item-list folder in the user's documents
    QString &sInitDir;     // initial folder of the file dialogs, shared with other windows
    int &iShownItems;
    QString &sCurItemKey;
    int &iCurRow;
    int &iViewType;
    QString &sFindText;
    const bool &bConnected;
    const bool &bSystemFound;
    const bool &bStationNamed;
    const bool &bNCEUSB;
    const bool &bUSBMemAccess;
    const bool &bCabDataRead;
    const bool &bMonitorScan;
    const bool &bMimicSetLoaded;
    const bool &bNCEMenuOn;
    bool &bMenusEnabled;
    bool &bItemUpdating;
    const bool &bShutDown;
    int &iOpenEditors;
    int &iOperateCount;
    const int &iLastCabAlloc;
    const bool &bCabDeAlloc;

    static QString rowKey(int index) { return QStringLiteral("L%1").arg(index + 1); }
    // The entry index behind a row key, or -1.
    static int indexOfKey(const QString &key)
    {
        bool ok = false;
        const int n = key.mid(1).toInt(&ok);
        return key.startsWith(u'L') && ok && n >= 1 ? n - 1 : -1;
    }
};
