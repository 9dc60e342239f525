// Block reads: backups of an area, the combined backup, the table loads (consists, macros, cab pages), the
// turnout states and the setup and version read, block by block on the serial PowerPro and byte by byte
// behind the NCE USB interface.
#include "transfer/MemoryTransferEngine.h"

#include "core/MorvaneState.h"
#include "nce/CommandString.h"
#include "nce/MemoryMap.h"
#include "nce/Protocol.h"
#include "transfer/BackupText.h"
#include "transfer/EngineSupport.h"
#include "transfer/MemoryDecoders.h"
#include "transfer/TransferCabs.h"
#include "transfer/TransferItems.h"
#include "transfer/TransferLink.h"
#include "transfer/TransferState.h"
#include "transfer/TransferView.h"

#include "transfer/BackupSave.h"
#include "platform/VerifyReadsSetting.h"

#include <QFileInfo>

#include <algorithm>

using engine::hexNoPad;
using engine::op;
using nce::Op;

void MemoryTransferEngine::startMemoryRead(const ReadRequest &request)
{
    g.transfersOwned().iNCEMemArea = request.area;
    s.lngStartAddr = request.start;
    s.lngEndAddr = request.end;
    g.transfersOwned().bNCEBackup =
        request.purpose == ReadPurpose::Backup || request.purpose == ReadPurpose::CabAllocation;
    if (request.purpose == ReadPurpose::CabAllocation) {
        s.bCabRefresh = s.bCabAllocate = true;
        s.iCabRefresh = request.cab;
    }
    g.transfersOwned().bNCEView = request.purpose == ReadPurpose::View;
    g.transfersOwned().bNCETurns = request.purpose == ReadPurpose::Turnouts;
    // Each transfer starts from its own clean counters, however the last one ended.
    s.sNCEBackup.clear();
    s.sNCERawResp.clear();
    s.iMemGroup = 0;
    s.iMemCount = 0;
    s.iRespCount = 0;
    s.iRespBytes = 1;
    if (usb() && s.lngEndAddr > nce::mem::kUsbLast)
        s.lngEndAddr = nce::mem::kUsbLast;
    if (g.transfers().iNCEMemArea == nce::MemArea::Memory && g.transfers().bNCEBackup)
        m_memRetries = 0;
    m_verifyReads = verifyreads::fromText(m_link.setting(verifyreads::path(), QStringLiteral("1")));
    m_disagreedAt.reset();
    endCheck();
    takeLink();
    s.byNCESeq = 0x20;
    s.byExpectTag = 0x20;
    setAddr(s.lngStartAddr);
    if (g.transfers().iNCEMemArea == nce::MemArea::Memory && g.transfers().bNCEBackup)
        m_view.memAddress(QStringLiteral("Address : ") + hexNoPad(s.lngStartAddr));
    if (usb()) {
        s.iRespCount = 0;
        s.iRespBytes = 1;
        s.byNCEMemResp = 0x21;
        send(command({op(Op::SetMemPointer), s.byMemAddrHi, s.byMemAddrLo}));
    } else {
        s.byNCEMemResp = 0x30;
        send(command({op(Op::ReadMem16), s.byMemAddrHi, s.byMemAddrLo}));
    }
}

void MemoryTransferEngine::cancelMemoryWindow()
{
    m_memRetries = 0;
    endCheck();
    if (!g.transfers().bNCEBackup && !g.transfers().bNCERestore)
        return;
    g.transfersOwned().bNCEBackup = false;
    g.transfersOwned().bNCERestore = false;
    m_pending = 0;
    m_watchdogAt.reset();
    m_deferredAt.reset();
    m_link.setMemAccess(false);
}

// ---- Block reads -----------------------------------------------------------------------------------------

// Moves the serial 16-byte reads to the block after a; false when a was the last block of the range.
bool MemoryTransferEngine::nextSerialBlock(std::uint32_t a)
{
    const std::uint32_t next = a + 16;
    if (next > s.lngEndAddr || next >= nce::mem::kPowerProTop)
        return false;
    nextTag(16);
    setAddr(next);
    return true;
}

void MemoryTransferEngine::serialBlockStep()
{
    if (!tagOk() || (m_reply.received() != 16 && !g.transfers().bNCEAIURead)) {
        blockBad();
        return;
    }
    const std::uint32_t a = addr();
    s.sNCERawResp += m_reply.dataHex(0, 16);
    if (!nextSerialBlock(a)) {
        areaComplete();
        return;
    }
    blockProgress(addr());
    send(command({op(Op::ReadMem16), s.byMemAddrHi, s.byMemAddrLo}));
}

void MemoryTransferEngine::usbBlockStep()
{
    if (!tagOk() || (m_reply.received() != s.iRespBytes && !g.transfers().bNCEAIURead)) {
        blockBad();
        return;
    }
    std::uint32_t a = addr();
    if (s.iRespCount != 0) {
        s.sNCERawResp += m_reply.dataHex(0, s.iRespBytes);
        a += static_cast<std::uint32_t>(s.iRespBytes);
        s.iMemCount += s.iRespBytes;
    }
    if (g.transfers().iNCEMemArea == nce::MemArea::Combined && s.iRespCount != 0) {
        comboStep(a);
        return;
    }
    if (s.iRespCount != 0 && (a > s.lngEndAddr || a >= nce::mem::kUsbTop)) {
        // Past the end, so that the extra replies of an AIU read complete the area again.
        setAddr(a);
        areaComplete();
        return;
    }
    if (g.transfers().iNCEMemArea == nce::MemArea::Cabs && s.iRespCount >= 64 && !s.bCabRefresh && !s.bNCECmdSetup &&
        !g.link().bLoadNCECnst && !s.bLoadNCEMacr) {
        nextTag(1);
        setAddr(a);
        sendSetPointer();
        return;
    }
    nextTag(4);
    s.iRespBytes = 4;
    s.iRespCount = g.transfers().iNCEMemArea <= nce::MemArea::Consists ? 1 : s.iRespCount + 1;
    setAddr(a);
    if (g.transfers().iNCEMemArea == nce::MemArea::Combined) {
        const int total = twin() ? 1204 : 1092;
        if (s.iMemCount <= total - 2)
            m_view.setProgress(100.0 * s.iMemCount / total);
    } else {
        blockProgress(a);
    }
    send(command({op(Op::ReadMemAtPointer), 4}));
}

void MemoryTransferEngine::blockProgress(std::uint32_t a)
{
    const double span = double(s.lngEndAddr) - double(s.lngStartAddr) + (usb() ? 4.0 : 16.0);
    const double pct = span > 0 ? std::clamp((double(a) - double(s.lngStartAddr)) / span * 100.0, 0.0, 100.0) : 0.0;
    if (g.transfers().iNCEMemArea == nce::MemArea::Memory) {
        m_view.memAddress(QStringLiteral("Address : ") + hexNoPad(a));
        m_view.memProgress(pct);
    } else {
        m_view.setProgress(pct);
    }
}

void MemoryTransferEngine::blockBad()
{
    if (g.transfers().iNCEMemArea != nce::MemArea::Memory || s.bNCERetry) {
        blockGiveUp();
        return;
    }
    s.bNCERetry = true;
    // The block is read afresh: only a disagreement of the retry itself is reported when it fails too.
    m_disagreedAt.reset();
    m_view.memRetries(++m_memRetries);
    const std::uint32_t a = addr();
    blockProgress(a);
    if (usb()) {
        // Point the interface at the failed block again; the reads then carry on from there.
        nextTag(1);
        sendSetPointer();
    } else {
        nextTag(16);
        send(command({op(Op::ReadMem16), s.byMemAddrHi, s.byMemAddrLo}));
    }
}

void MemoryTransferEngine::blockGiveUp()
{
    m_view.setBusy(false);
    const nce::MemArea area = g.transfers().iNCEMemArea;
    if (area >= nce::MemArea::System && g.link().bLoadNCECnst) {
        // The consist load after connecting: the link is marked down and the link tick connects anew.
        m_view.closeProgress();
        m_link.consistLoadEnded();
        m_link.linkLost(true);
        m_link.startReadsDone();
        g.transfersOwned().bNCEBackup = false;
        g.transfersOwned().iNCEMemArea = nce::MemArea::Memory;
        linkRelease();
        return;
    }
    if (area >= nce::MemArea::System) {
        m_view.closeProgress();
        if (s.iStartQuietCount == 0)
            failureMessage(true);
    } else {
        s.bNCERetry = false;
        reportDisagreement();
        m_view.memFailed();
        s.sNCEBackup.clear();
    }
    g.transfersOwned().bNCEBackup = false;
    g.transfersOwned().iNCEMemArea = nce::MemArea::Memory;
    g.transfersOwned().iPollCount = 0;
    // The allocation window keeps the polls paused with a hold of its own for as long as it is open.
    if (usb() || !s.bCabRefresh || s.bCabAllocate)
        g.pollGate.releaseTransfer();
    else
        g.pollGate.keepHeld(PollGate::Carrier::Transfer);
    s.bCabRefresh = false;
    const bool macroRead = s.bLoadNCEMacr;
    s.bLoadNCEMacr = false;
    s.bNCECmdSetup = false;
    if (s.bCabAllocate)
        m_view.allocationEnable();
    s.bCabAllocate = false;
    linkRelease();
    interfaceRelease();
    if (macroRead)
        m_view.macroRetrieveFailed();
}

void MemoryTransferEngine::areaComplete()
{
    if (g.transfers().iNCEMemArea >= nce::MemArea::System && g.transfers().iNCEMemArea <= nce::MemArea::Cabs)
        m_view.closeProgress();
    if (g.transfers().iNCEMemArea == nce::MemArea::Memory) {
        m_view.memClose();
        m_memRetries = 0;
        g.transfersOwned().bNCEBackup = false;
        m_link.setMemAccess(false);
    }
    endOfArea();
}

void MemoryTransferEngine::endOfArea()
{
    if (g.link().bLoadNCECnst)
        consistLoad();
    else if (s.bLoadNCEMacr)
        macroFill();
    else if (s.bCabRefresh)
        cabRefreshStep();
    else if (s.bNCECmdSetup)
        versionHandover();
    else
        backupSave();
}

void MemoryTransferEngine::consistLoad()
{
    if (usb())
        decode::consistsUsb(g, s.sNCERawResp);
    else
        decode::consistsPowerPro(g, s.sNCERawResp);
    m_view.setBusy(false);
    g.transfersOwned().bNCEBackup = false;
    m_link.consistLoadEnded();
    linkRelease();
    g.transfersOwned().iNCEMemArea = nce::MemArea::Memory;
}

void MemoryTransferEngine::macroFill()
{
    // The window that asked stores the macros; a read that failed never reaches it.
    const int first = s.sFirstMacro.toInt();
    m_view.setBusy(false);
    g.transfersOwned().bNCEBackup = false;
    linkRelease();
    g.transfersOwned().iNCEMemArea = nce::MemArea::Memory;
    s.bLoadNCEMacr = false;
    if (usb())
        m_view.macrosRetrieved(first, 16, nce::mem::kUsbMacroSize, s.sNCERawResp);
    else
        m_view.macrosRetrieved(first, 64, nce::mem::kPowerProMacroSize, s.sNCERawResp);
}

// ---- Saving the backup ----------------------------------------------------------------------------------------

void MemoryTransferEngine::showSaveError(const QString &error)
{
    m_view.message(error, QStringLiteral("Save Error"), MessageIcon::Exclamation);
}

void MemoryTransferEngine::backupSave()
{
    const nce::MemArea area = g.transfers().iNCEMemArea;
    const backupsave::AreaBackup file = backupsave::areaBackup(
        area, usb(), g.link().iSystemType, backupsave::dateText(), s.sMacroBackupFile, s.sCabBackupFile);
    const std::uint32_t top = usb() ? nce::mem::kUsbTop : nce::mem::kPowerProTop;
    QByteArray raw;
    s.sNCEBackup = backup::buildLines(file.form, s.lngStartAddr, s.lngEndAddr, top, s.sNCERawResp,
                                      area == nce::MemArea::Memory ? &raw : nullptr);

    m_saving = true;
    m_view.setBusy(false);
    SaveRequest req;
    req.title = QStringLiteral("Save NCE Memory Backup");
    req.initialDir = m_link.setting(QStringLiteral("Main/LastBackDir"), g.sItemListDir);
    req.filter = QStringLiteral("Backup Files (Plain Text) (*.mbk)|*.mbk|Plain Text Files (*.txt)|*.txt");
    req.defaultExt = QStringLiteral("mbk");
    req.fileName = file.fileName;
    const QString path = m_view.askSavePath(req);
    m_saving = false;
    if (path.isEmpty()) {
        finishBackup();
        return;
    }
    m_link.setSetting(QStringLiteral("Main/LastBackDir"), QFileInfo(path).absolutePath());
    QString error = backupsave::writeFile(path, (s.sNCEBackup + QLatin1String(backup::kCrLf)).toLatin1());
    if (error.isEmpty() && area == nce::MemArea::Memory)
        error = backupsave::writeFile(backupsave::rawBytesPath(path), raw);
    if (!error.isEmpty())
        showSaveError(error);
    else
        m_view.message(file.savedText, QStringLiteral("NCE Backup Complete"), MessageIcon::Information);
    finishBackup();
}

void MemoryTransferEngine::finishBackup()
{
    interfaceRelease();
    g.transfersOwned().bNCEBackup = false;
    linkRelease();
    flagReset();
}

// ---- Combined-data backup --------------------------------------------------------------------------------

QString MemoryTransferEngine::comboName(const QString &part) const
{
    return QStringLiteral("NCE Data Transfer - ") + backupsave::comboSystemName(g.link().iSystemType) +
           QLatin1Char(' ') + part;
}

void MemoryTransferEngine::comboMove(std::uint32_t a, int group, int respCount)
{
    s.sNCERawResp.clear();
    s.iMemGroup = group;
    nextTag(1);
    setAddr(a);
    s.iRespCount = respCount;
    s.iRespBytes = 1;
    send(command({op(Op::SetMemPointer), s.byMemAddrHi, s.byMemAddrLo}));
}

void MemoryTransferEngine::comboStep(std::uint32_t a)
{
    auto lines = [&](std::uint32_t from) {
        s.sNCEBackup += backup::buildLines(BackupLineForm::Line16, from, 0xFFFF, 0x10000, s.sNCERawResp);
    };
    auto firstCab = [&] {
        m_view.setProgressCaption(comboName(QStringLiteral("Cab 02")));
        comboMove(0x0220, 1);
    };
    switch (s.iMemGroup) {
    case 0:
        if (s.iRespCount == 8) {
            lines(s.lngStartAddr);
            if (twin())
                comboMove(nce::mem::kDccTwinBlock, 4);
            else
                firstCab();
            return;
        }
        break;
    case 4:
        if (s.iRespCount == 28) {
            lines(nce::mem::kDccTwinBlock);
            firstCab();
            return;
        }
        break;
    case 1:
        if (s.iRespCount == 8) {
            lines(a - 32);
            // The jump inside the record: its address reply is counted like data and then dropped.
            comboMove((a & 0xFF00u) + 0x78, 1, 9);
            return;
        }
        if (s.iRespCount == 9) {
            a -= 1;
            s.sNCERawResp.clear();
        } else if (s.iRespCount == 29) {
            lines(a - 80);
            a += 88;
            if (a >= 0x0820) {
                m_view.setProgressCaption(comboName(QStringLiteral("Consists")));
                comboMove(nce::kUsbConsistArea, 2);
            } else {
                m_view.setProgressCaption(comboName(QStringLiteral("Cab %1").arg(a / 256, 2, 10, QLatin1Char('0'))));
                comboMove(a, 1);
            }
            return;
        }
        break;
    case 2:
        if (s.iRespCount == 32) {
            lines(nce::kUsbConsistArea);
            m_view.setProgressCaption(comboName(QStringLiteral("Macros")));
            comboMove(nce::kUsbMacroArea, 3);
            return;
        }
        break;
    case 3:
        if (s.iRespCount == 64) {
            lines(nce::kUsbMacroArea);
            comboSave();
            return;
        }
        break;
    default:
        break;
    }
    nextTag(4);
    s.iRespCount += 1;
    s.iRespBytes = 4;
    setAddr(a);
    const int total = twin() ? 1204 : 1092;
    if (s.iMemCount <= total - 2)
        m_view.setProgress(std::min(100.0, 100.0 * s.iMemCount / total));
    send(command({op(Op::ReadMemAtPointer), 4}));
}

void MemoryTransferEngine::comboSave()
{
    m_view.closeProgress();
    m_saving = true;
    m_view.setBusy(false);
    SaveRequest req;
    req.title = QStringLiteral("Save NCE Combined Data Backup");
    req.initialDir = m_link.setting(QStringLiteral("Main/LastComboDir"), g.sItemListDir);
    req.filter = QStringLiteral("Combo Data Files (Plain Text) (*.cbk)|*.cbk|Plain Text Files (*.txt)|*.txt");
    req.defaultExt = QStringLiteral("cbk");
    req.fileName = backupsave::comboFileName(g.link().iSystemType, backupsave::dateText());
    const QString path = m_view.askSavePath(req);
    m_saving = false;
    if (!path.isEmpty()) {
        m_link.setSetting(QStringLiteral("Main/LastComboDir"), QFileInfo(path).absolutePath());
        m_link.setSetting(QStringLiteral("Main/LastComboFile"), path);
        m_link.setSetting(QStringLiteral("Main/ComboSystemID"), QString::number(nce::toInt(g.link().iSystemType)));
        const QString error = backupsave::writeFile(path, (s.sNCEBackup + QLatin1String(backup::kCrLf)).toLatin1());
        if (!error.isEmpty()) {
            showSaveError(error);
        } else {
            m_view.message(backupsave::comboSystemName(g.link().iSystemType) + QStringLiteral(" Data Saved to File "),
                           QStringLiteral("NCE Combined Data Backup Complete"), MessageIcon::Information);
        }
    }
    interfaceRelease();
    g.transfersOwned().bNCEBackup = false;
    linkRelease();
    flagReset();
    s.iMemGroup = 0;
    s.iMemCount = 0;
}

// ---- Turnout states --------------------------------------------------------------------------------------

void MemoryTransferEngine::turnoutStep()
{
    if (!tagOk() || m_reply.received() != 16) {
        m_view.setBusy(false);
        if (!g.transfers().bTurnOnly) {
            // The consist read that would have followed will not come: whoever waits for it must not hang.
            m_view.closeProgress();
            m_link.consistLoadEnded();
        }
        s.sNCEBackup.clear();
        g.transfersOwned().bNCETurns = false;
        g.transfersOwned().bTurnOnly = false;
        linkRelease();
        flagReset();
        return;
    }
    s.sNCERawResp += m_reply.dataHex(0, 16);
    const std::uint32_t next = addr() + 16;
    if (next <= s.lngEndAddr && next < nce::mem::kPowerProTop) {
        nextTag(16);
        setAddr(next);
        send(command({op(Op::ReadMem16), s.byMemAddrHi, s.byMemAddrLo}));
        return;
    }
    decode::fillTurnouts(g, s.sNCERawResp);
    g.transfersOwned().bNCETurns = false;
    g.transfersOwned().bLoadedTurn = true;
    s.sNCERawResp.clear();
    s.sNCEBackup.clear();
    if (g.transfers().bTurnOnly) {
        m_view.setBusy(false);
        g.transfersOwned().bTurnOnly = false;
        linkRelease();
        flagReset();
        return;
    }
    m_link.consistLoadBegun();
    m_link.startReadsDone();
    m_link.setNCEMenuOn(true);
    s.lngStartAddr = nce::mem::kPowerProConsistLead;
    s.lngEndAddr = nce::mem::kPowerProConsistEnd;
    g.transfersOwned().iNCEMemArea = nce::MemArea::Consists;
    g.transfersOwned().bNCEBackup = true;
    s.byNCESeq = 0x20;
    s.byNCEMemResp = 0x30;
    s.byExpectTag = 0x20;
    setAddr(s.lngStartAddr);
    send(command({op(Op::ReadMem16), s.byMemAddrHi, s.byMemAddrLo}));
}

// ---- Version and setup -----------------------------------------------------------------------------------

void MemoryTransferEngine::versionHandover()
{
    nextTag(3);
    g.transfersOwned().bNCEBackup = false;
    s.bNCECmdVersn = true;
    send(command({op(Op::Version)}));
}

void MemoryTransferEngine::versionStep()
{
    if (!tagOk()) {
        setupFail();
        return;
    }
    if (!usb()) {
        if (!s.bNCESWDate1) {
            s.sNCEBackup = m_reply.dataHex(0, 3);
            nextTag(16);
            setAddr(nce::mem::kPowerProSoftwareDate);
            s.bNCESWDate1 = true;
            send(command({op(Op::ReadMem16), s.byMemAddrHi, s.byMemAddrLo}));
            return;
        }
        if (!s.bNCESWDate2) {
            s.sNCERestore = m_reply.dataHex(0, 16);
            nextTag(16);
            setAddr(nce::mem::kPowerProSoftwareDate + 0x10);
            s.bNCESWDate2 = true;
            send(command({op(Op::ReadMem16), s.byMemAddrHi, s.byMemAddrLo}));
            return;
        }
        s.sNCERestore += m_reply.dataHex(0, 8);
    } else {
        s.sNCEBackup = m_reply.dataHex(0, 3);
    }
    s.bNCECmdSetup = s.bNCECmdVersn = s.bNCESWDate1 = s.bNCESWDate2 = false;

    // The rate the link runs at now, as the server stored it on connecting or on a new baud rate.
    s.sLinkRate = m_link.setting(QStringLiteral("Start/Rate"), s.sLinkRate);
    NceSetupData d = decode::setupArea(s.sNCERawResp, systemKind(), s.sLinkRate);
    d.versionText = decode::versionText(decode::hexByte(s.sNCEBackup, 0), decode::hexByte(s.sNCEBackup, 1),
                                        decode::hexByte(s.sNCEBackup, 2));
    if (!usb()) {
        QString date;
        for (int k = 0; k < 24; ++k)
            date += QChar(decode::hexByte(s.sNCERestore, k));
        s.sNCEBackup = date;
        d.dateText = date;
    } else {
        d.resetButtonsEnabled = false;
        d.softVersionLabel = QStringLiteral("USB I'Face Ver + Jumpers");
        d.caption = QStringLiteral("NCE ") + g.link().sSystemName + QStringLiteral(" Command Station Setup");
        d.dateText = g.link().iSystemType == nce::SystemKind::SB5
                         ? QStringLiteral("SB5 Ver ") + g.link().sNCEVersion
                         : g.link().sSystemName + QStringLiteral(" Ver ") + g.link().sNCEVersion;
        d.dateBold = true;
    }
    m_link.setMemAccess(false);
    g.transfersOwned().iNCEMemArea = nce::MemArea::Memory;
    g.transfersOwned().iPollCount = 0;
    // Polling stays off while the setup window is open; the window gives it back when it closes.
    g.pollGate.keepHeld(PollGate::Carrier::Transfer);
    m_view.showSetupWindow(d);
    m_view.setBusy(false);
}

void MemoryTransferEngine::setupFail()
{
    m_view.setBusy(false);
    failureMessage(false);
    s.sNCEBackup.clear();
    s.sNCERestore.clear();
    s.sNCERawResp.clear();
    s.bNCECmdSetup = s.bNCECmdVersn = s.bNCESWDate1 = s.bNCESWDate2 = false;
    linkRelease();
    flagReset();
    interfaceRelease();
}
