// What the memory transfers are doing, as the whole program sees it: the area and kind of the block read or
// restore in flight, and the progress and findings of the cab and AIU scan the link schedules batch by batch. Every
// change goes through `TransferWrites`, by name: the transfer engine's jobs as they run, and the link's schedule
// when it starts them afresh (`MemoryTransfers`); every module reads them through `MorvaneState::transfers()`.
#pragma once

#include "nce/MemoryMap.h"

#include <array>
#include <cstdint>

struct TransferFlags {
    // ---- The scan's batches ------------------------------------------------------------------------------------
    int iPollCount = 0, iCabDataIndex = 0, iCabReadStep = 1;
    bool bCabScanDone = false, bCabDataRead = false, bNCECabs = false, bDCCTwinRead = false;
    // The pages to scan, and the cabs and AIUs found.
    std::array<std::uint8_t, 64> CabScanPages{}, DetCabList{};
    int iNumDetCabs = 0, iDetCabIndex = 0, iCabScanCount = 0;
    std::uint8_t byNextCabPage = 0x89;
    std::array<std::uint8_t, 64> DetAIUList{};
    int iNumDetAIUs = 0;

    // ---- The block read, restore or table load in flight ---------------------------------------------------------
    nce::MemArea iNCEMemArea = nce::MemArea::Memory;
    bool bNCEAIURead = false;
    bool bNCEView = false, bNCETurns = false, bNCEBackup = false;
    bool bNCERestore = false, bMacroRest = false, bHandRestore = false;
    bool bTurnOnly = false, bLoadedTurn = false;
};
