// The transfer variables that a starter sets and the engines advance, one reply at a time. The link keeps one
// of these for the connection; a test builds a fresh one.
#pragma once

#include <QByteArray>
#include <QString>

#include <array>
#include <chrono>
#include <cstdint>

struct TransferState {
    // Operation flags: at most one is set while a transfer runs.
    bool bNCEBackup = false;
    bool bNCECmdVersn = false;
    bool bNCERestore = false;
    bool bNCECabMem = false;
    bool bNCEView = false;
    bool bNCETurns = false;
    bool bNCECabs = false;

    // Next-start flags that the starters turn into operation flags.
    bool bGoNBackup = false;
    bool bGoNView = false;
    bool bGoNTurns = false;

    // Kinds of block read.
    bool bLoadNCECnst = false;
    bool bLoadNCEMacr = false;
    bool bCabRefresh = false;
    int iCabRefresh = 0;
    bool bCabAllocate = false;
    bool bNCECmdSetup = false;
    bool bNCEAIURead = false;
    bool bPCabAIURdA = false;
    bool bPCabAIURdB = false;

    // Addresses, tags and counts of the command in flight.
    int iNCEMemArea = 0;
    std::uint32_t lngStartAddr = 0;
    std::uint32_t lngEndAddr = 0;
    std::uint8_t byMemAddrHi = 0;
    std::uint8_t byMemAddrLo = 0;
    std::uint8_t byNCESeq = 0x20;
    std::uint8_t byNCEMemResp = 0x21;
    std::uint8_t byExpectTag = 0x20;
    std::uint8_t byReplyTag = 0;
    int iRespBytes = 1;
    int iRespCount = 0;
    int iMemCount = 0;
    int iMemGroup = 0;

    QString sNCERawResp; // data collected, two upper-case hex digits per byte
    QString sNCEBackup;  // text being built
    QString sNCERestore; // restore or page text handed in by a starter
    QByteArray restoreData; // the checked bytes of a restore, one per memory byte
    bool bNCERetry = false;
    int iStartQuietCount = 0;

    // Link and connection.
    bool bUSBMemAccess = false;
    bool bWaitCmdReply = false;
    bool bWaitRawReply = false;
    QString sRawReply;
    bool bPollSuspended = false;
    int iNumDetCabs = 0;
    int iNumDetAIUs = 0;
    bool bCabAutoPoll = true;
    int iPollCount = 0;
    bool bWaitCabPoll = false;
    bool bNCEMenuOn = true;
    bool bConnected = false;
    bool bSystemFound = false;
    bool bStartReadsDone = false;
    bool bLoadedCnst = false;
    bool bTurnOnly = false;
    bool bLoadedTurn = false;
    int iSystemType = 0;
    QString sSystemName = QStringLiteral("No System Found");
    QString sNCEVersion = QStringLiteral("=====");
    QString sNCESoft = QStringLiteral("0.0.0");
    QString sLinkRate;
    int iUSBConfig = 0;

    // Restores.
    qint64 lngRestorePos = 0;
    bool bRestoreNOP = false;
    bool bMacroRest = false;
    bool bNCERestOK = false;
    int iDetCabIndex = 0;
    int iRestCabNo = 0;
    bool bComboLoadAuto = false;
    bool bManComboRest = false;
    bool bLoadComboSyst = false;

    // Cab memory writes.
    bool bNCECabAlloc = false;
    bool bNCECabSetup = false;
    bool bCabDeAlloc = false;
    bool bHandRestore = false;
    int iCabWriteNo = -1;
    QString sHandRestBuf = QString(200, QLatin1Char('0'));
    QByteArray sCabMemRest;  // 136-byte write image of one page
    QByteArray sTwinMemRest; // 92 bytes written back to the DCC Twin's shared block
    QByteArray cabPageImage; // the current page as the text gives it (256 bytes), for restores

    // Setup read.
    bool bNCESWDate1 = false;
    bool bNCESWDate2 = false;

    // Memory watch.
    bool bNCEViewPause = false;

    // Cab and AIU scans.
    std::array<std::uint8_t, 64> CabScanPages{};
    std::array<std::uint8_t, 64> DetCabList{};
    std::array<std::uint8_t, 64> DetAIUList{};
    int iCabScanCount = 0;
    std::uint8_t byNextCabPage = 0x89;
    int iCabDataIndex = 0;
    int iCabReadStep = 1;
    bool bCabScanDone = false;
    bool bCabDataRead = false;
    bool bNCECabRescan = true;
    bool bUserNCECabScan = true;
    bool bItemAllocCleared = false;
    bool bDCCTwinRead = false;
    bool bLocoReadRaw = false;
    QString sCabScanData;
    QString sCabScanCaption;
    QString sSavedStatusText;
    QString sCabStatusHex;

    // Names handed over by the request menus.
    QString sFirstMacro = QStringLiteral("0");
    QString sLastMacro = QStringLiteral("15");
    QString sMacroBackupFile;
    QString sCabBackupFile;
    QString sItemListDir;
};
