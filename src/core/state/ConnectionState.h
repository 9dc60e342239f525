// The connection to the command station as the program sees it, and the flags and counters of the link's tick,
// its scans and the start-up loads it drives (what the transfers themselves are doing is `TransferFlags`). The
// link writes them (through `MorvaneState::linkOwned()`); every other module reads them through
// `MorvaneState::link()` and asks the link (`LinkController`, `TransferLink`) for a change.
#pragma once

#include "nce/MemoryMap.h"

#include <QString>

struct ConnectionState {
    // ---- Connection ----------------------------------------------------------------------------------------
    bool bConnected = false, bSystemFound = false, bConnectTried = false, bNCEUSB = false, bUSBMemAccess = false;
    bool bNCEMenuOn = false;
    nce::SystemKind iSystemType =
        nce::SystemKind::None; // 0 none or USB interface, 1 PowerCab, 2 SB5, 3 DCC Twin, 8 PowerPro
    int iUSBSoftVer = 0, iUSBConfig = 0;
    QString sSystemName = QStringLiteral("No System Found"), sNCEVersion = QStringLiteral("=====");
    bool bNCEStarted = false, bPortConnected = false;
    // The main window's caption names a station: one is being connected, or is connected.
    bool bStationNamed = false;
    bool bTrackPowerOn = true;
    bool bEmStopActive = false, bEmStopFailed = false, bConnectMsgOpen = false;
    bool bPollSuspended = false, bCabScanStarted = false, bItemAllocCleared = false, bComboRestored = false;
    bool bMonitorScan = false, bSysScanWait = false;

    // ---- The link's tick, its scans and the start-up loads it drives -----------------------------------------
    int iLinkCount = 0, iCmndCount = 0;
    bool bNCECabRescan = true, bUserNCECabScan = true;
    bool bCabDeAlloc = false, bShutDown = false;
    bool bLoadComboSyst = false, bManComboRest = false, bLoadNCECnst = false, bLoadedCnst = false;
    bool bAIUReportForced = false;
};
