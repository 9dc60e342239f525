// The item list's share of the program's state: the item table, the copy buffer, the undo ring, the
// accessory output tables and the flags the list commands set and read. One instance lives in the
// program's state object; every test builds its own.
#pragma once

#include "core/clsItem.h"
#include "items/AccessoryTables.h"
#include "items/ItemUndoRing.h"

#include <QString>

#include <vector>

struct ItemListState
{
    // The one limit on the number of entries, used by every reader, merge, paste and insert.
    static constexpr int MaxItems = 32704;

    std::vector<clsItem> ItemList; // key i = index i, file order, soft-deleted entries included
    int ItemCount() const { return int(ItemList.size()); }

    std::vector<clsItem> CopyBuffer;
    int iCopyCount() const { return int(CopyBuffer.size()); }

    ItemUndoRing undo;
    AccessoryTables tables;
    bool bLoadedTurn = false;
    QString sCnstStatus = QString(128, u'N');

    bool bItemListLoaded = false;
    bool bListChanged = false;
    bool bShowChecked = false;
    bool bWindowsFormat = true;
    bool bAcsyStatusChanged = false;
    bool bListOpening = false;
    bool bNCECabRescan = false;
    bool bUserNCECabScan = false;
    bool bAutoLoadItemList = false;
    int iListSpare = 0;

    QString sItemListFile;
    QString sItemListDir; // the item-list folder in the user's documents
    QString sProgramDir;  // the program's own folder
    QString sInitDir;     // initial folder of the file dialogs, shared with other windows
    int iOrigItemCount = 0;
    int iShownItems = 0;
    QString sCurItemKey;
    int iCurRow = 0;
    int iViewType = 3;
    QString sFindText = QStringLiteral("Enter text/number to find in Item Descr'n/Address");

    // Flags of the other subsystems that the list commands read.
    bool bConnected = false;
    bool bSystemFound = false;
    bool bNCEUSB = false;
    bool bUSBMemAccess = false;
    bool bCabDataRead = false;
    bool bMonitorScan = false;
    bool bMimicSetLoaded = false;
    bool bNCEMenuOn = true;
    bool bMenusEnabled = true;
    bool bItemUpdating = false;
    bool bShutDown = false;
    int iOpenEditors = 0;
    int iOperateCount = 0;
    int iLastCabAlloc = 0;
    bool bCabDeAlloc = false;

    static QString rowKey(int index) { return QStringLiteral("L%1").arg(index + 1); }
    // The entry index behind a row key, or -1.
    static int indexOfKey(const QString &key)
    {
        bool ok = false;
        const int n = key.mid(1).toInt(&ok);
        return key.startsWith(u'L') && ok && n >= 1 ? n - 1 : -1;
    }
};
