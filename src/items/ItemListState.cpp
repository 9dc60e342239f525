#include "items/ItemListState.h"

#include "core/MorvaneState.h"

ItemListState::ItemListState(MorvaneState &s)
    : shared(s), tables(s), bLoadedTurn(s.transfers().bLoadedTurn), sCnstStatus(s.consists().sCnstStatus),
      bItemListLoaded(s.itemsOwned().bItemListLoaded), bListChanged(s.itemsOwned().bListChanged),
      bShowChecked(s.itemsOwned().bShowChecked), bAcsyStatusChanged(s.itemsOwned().bAcsyStatusChanged),
      bListOpening(s.itemsOwned().bStartListLoading), bNCECabRescan(s.link().bNCECabRescan),
      bUserNCECabScan(s.link().bUserNCECabScan), bAutoLoadItemList(s.itemsOwned().bAutoLoadList),
      sItemListDir(s.sItemListDir), sInitDir(s.sInitDir), iShownItems(s.itemsOwned().iShownItems),
      sCurItemKey(s.itemsOwned().sCurItemKey), iCurRow(s.itemsOwned().iCurRow), iViewType(s.itemsOwned().iViewType),
      sFindText(s.itemsOwned().sFindText), bConnected(s.link().bConnected), bSystemFound(s.link().bSystemFound),
      bStationNamed(s.link().bStationNamed),
      bNCEUSB(s.link().bNCEUSB), bUSBMemAccess(s.link().bUSBMemAccess), bCabDataRead(s.transfers().bCabDataRead),
      bMonitorScan(s.link().bMonitorScan), bMimicSetLoaded(s.mimic().bMimicSetLoaded), bNCEMenuOn(s.link().bNCEMenuOn),
      bMenusEnabled(s.bMenusEnabled), bItemUpdating(s.itemsOwned().bItemUpdating), bShutDown(s.link().bShutDown),
      iOpenEditors(s.iOpenEditors), iOperateCount(s.iOperateCount), iLastCabAlloc(s.items().iLastCabAlloc),
      bCabDeAlloc(s.link().bCabDeAlloc)
{
}

void ItemListState::publish()
{
    shared.itemsOwned().ItemCount = ItemCount();
    shared.itemsOwned().iCopyCount = iCopyCount();
    shared.itemsOwned().bUndoAvail = undo.bUndoAvail;
    shared.itemsOwned().bRedoAvail = undo.bRedoAvail;
}
