// The transfer variables that a starter sets and the engines advance, one reply at a time, beside the ones the
// whole program shares in MorvaneState. The main window keeps one of these; a test builds a fresh one.
#pragma once

#include <QByteArray>
#include <QString>

#include <array>
#include <chrono>
#include <cstdint>

struct TransferState {
    // Operation flags: at most one is set while a transfer runs.
    bool bNCECmdVersn = false;
    bool bNCECabMem = false;

    // Kinds of block read (besides the consist load, which the program shares).
    bool bLoadNCEMacr = false;
    bool bCabRefresh = false;
    int iCabRefresh = 0;
    bool bCabAllocate = false;
    bool bNCECmdSetup = false;
    bool bPCabAIURdA = false;
    bool bPCabAIURdB = false;

    // Addresses, tags and counts of the command in flight.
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

    QString sNCERawResp;    // data collected, two upper-case hex digits per byte
    QString sNCEBackup;     // text being built
    QString sNCERestore;    // restore or page text handed in by a starter
    QByteArray restoreData; // the checked bytes of a restore, one per memory byte
    bool bNCERetry = false;
    int iStartQuietCount = 0;

    // Link and connection.
    QString sNCESoft = QStringLiteral("0.0.0");
    QString sLinkRate;

    // Restores.
    qint64 lngRestorePos = 0;
    bool bRestoreNOP = false;
    int iRestCabNo = 0;
    bool bComboLoadAuto = false;

    // Cab memory writes.
    bool bNCECabAlloc = false;
    bool bNCECabSetup = false;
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
    QString sCabScanData;

    // What the request of the read in flight names.
    QString sFirstMacro = QStringLiteral("0");
    QString sBackupFile;
};
