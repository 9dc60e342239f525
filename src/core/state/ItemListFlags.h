// The item list's counts, current row and flags that other windows read: the item list writes them (through
// `MorvaneState::itemsOwned()`), every other module reads them through `MorvaneState::items()`.
#pragma once

#include <QString>

#include <array>

struct ItemListFlags {
    int ItemCount = 0, iShownItems = 0, iCopyCount = 0;
    bool bUndoAvail = false, bRedoAvail = false;
    std::array<QString, 8> sMRUList;
    int iMRUTop = -1;
    QString sCurItemKey = QStringLiteral("L1");
    int iCurRow = 0;
    int iViewType = 3;
    bool bShowChecked = false, bListChanged = false, bItemUpdating = false, bAcsyStatusChanged = false;
    bool bItemListLoaded = false, bStartListLoading = false, bLocoTrackChanged = false, bDupAcsyAddr = false;
    QString sFindText;          // the last search text; the box opens empty the first time
    bool bAutoLoadList = false; // the user's choice: open the last list at start-up
    int iLastCabAlloc = 2;      // the last cab number given to an item run by a cab

    // Start values again; the user's choices (view type, automatic load) and the last cab allocated stay.
    void reset()
    {
        const int viewType = iViewType, lastCab = iLastCabAlloc;
        const bool autoLoad = bAutoLoadList;
        *this = ItemListFlags{};
        iViewType = viewType;
        bAutoLoadList = autoLoad;
        iLastCabAlloc = lastCab;
    }
};
