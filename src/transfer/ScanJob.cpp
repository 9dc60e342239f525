#include "transfer/ScanJob.h"

#include "core/CommonTexts.h"
#include "core/MorvaneState.h"
#include "nce/CommandString.h"
#include "nce/MemoryMap.h"
#include "nce/Protocol.h"
#include "transfer/BackupText.h"
#include "transfer/EngineFrame.h"
#include "transfer/CabReadJob.h"
#include "transfer/EngineSupport.h"
#include "transfer/MemoryDecoders.h"
#include "transfer/TransferCabs.h"
#include "transfer/TransferItems.h"
#include "transfer/TransferLink.h"
#include "transfer/TransferState.h"
#include "transfer/TransferView.h"

#include <algorithm>

using engine::hex2;
using engine::op;
using engine::two;
using nce::Op;

// ---- Scan steps ------------------------------------------------------------------------------------------

ScanJob::ScanJob(EngineFrame &frame, const JobServices &services, TransferState &state, CabReadJob &cabRead)
    : f(frame), g(services.g), s(state), m_link(services.link), m_view(services.view), m_cabs(services.cabs),
      m_cabRead(cabRead)
{
}

bool ScanJob::running() const { return g.transfers().bNCECabs; }

void ScanJob::step() { f.usb() ? usbScanStep() : serialScanStep(); }

void ScanJob::startScanStep()
{
    f.begin(*this);
    g.transfersOwned().iCabReadStep = 1;
    g.transfersOwned().bNCECabs = true;
    m_link.setMemAccess(true);
    s.byNCESeq = 0x20;
    s.byExpectTag = 0x20;
    if (!f.usb()) {
        g.transfersOwned().iPollCount = 64;
        if (!g.transfers().bCabScanDone) {
            s.byMemAddrHi = g.transfers().byNextCabPage;
            s.byMemAddrLo = nce::mem::kPowerProCabStatus;
            s.byNCEMemResp = 0x21;
            f.send(f.command({op(Op::ReadMem1), s.byMemAddrHi, s.byMemAddrLo}));
        } else {
            if (g.transfers().iNumDetCabs == 0) {
                g.transfersOwned().iNumDetCabs = 1;
                g.transfersOwned().CabScanPages[0] = 0x8A;
            }
            s.byMemAddrHi =
                g.transfers().CabScanPages[static_cast<std::size_t>(std::clamp(g.transfers().iCabDataIndex, 0, 63))];
            s.byMemAddrLo = 0x20;
            s.byNCEMemResp = 0x30;
            f.send(f.command({op(Op::ReadMem16), s.byMemAddrHi, s.byMemAddrLo}));
        }
        return;
    }
    g.transfersOwned().iPollCount = 10;
    s.byNCEMemResp = 0x21;
    s.iRespBytes = 1;
    if (!g.transfers().bCabScanDone) {
        s.byMemAddrHi = g.transfers().byNextCabPage;
        s.byMemAddrLo = g.transfers().byNextCabPage == 146 ? 0x00 : nce::kCabStatusOffset;
        s.iRespCount = 0;
    } else {
        if (f.twin() && !g.transfers().bDCCTwinRead) {
            g.transfersOwned().iCabReadStep = 4;
            s.byMemAddrHi = 136;
            s.byMemAddrLo = 0x7C;
        } else {
            s.byMemAddrHi =
                g.transfers().CabScanPages[static_cast<std::size_t>(std::clamp(g.transfers().iCabDataIndex, 0, 63))];
            s.byMemAddrLo = 0x20;
        }
        s.iRespCount = 2;
    }
    f.send(f.command({op(Op::SetMemPointer), s.byMemAddrHi - 136, s.byMemAddrLo}));
}

void ScanJob::blinkStatus()
{
    m_lamp = m_lamp == int(ScanLamp::Red) ? int(ScanLamp::Yellow) : int(ScanLamp::Red);
    m_view.scanLamp(static_cast<ScanLamp>(m_lamp));
}

void ScanJob::blinkData()
{
    m_lamp = m_lamp == int(ScanLamp::Yellow) ? int(ScanLamp::Green) : int(ScanLamp::Yellow);
    m_view.scanLamp(static_cast<ScanLamp>(m_lamp));
}

void ScanJob::serialScanStepEnd(bool complete)
{
    g.transfersOwned().bNCECabs = false;
    g.transfersOwned().iPollCount = 0;
    g.transfersOwned().iCabReadStep = 1;
    f.linkRelease();
    if (complete) {
        m_view.scanTip(QStringLiteral("Input of Data from ") + two(g.transfers().iCabScanCount) +
                       QStringLiteral(" Cabs Complete"));
        m_lamp = int(ScanLamp::PowerPro);
        m_view.scanLamp(ScanLamp::PowerPro);
    }
    f.sendNop();
}

void ScanJob::scanConflict()
{
    g.transfersOwned().iPollCount = 0;
    g.transfersOwned().iCabReadStep = 1;
    m_link.askCabRescan();
    g.transfersOwned().bNCECabs = false;
    f.linkRelease();
}

void ScanJob::addScanPage(std::uint8_t page)
{
    if (g.transfers().iCabScanCount < 64)
        g.transfersOwned().CabScanPages[static_cast<std::size_t>(g.transfersOwned().iCabScanCount++)] = page;
}

// A device that answered the status read: its kind from the status bits, and its place in the list of
// detected cabs or AIUs (the lists stop when full).
void ScanJob::recordDetected(NceCabData &rec, int status, int device)
{
    rec.Detected = true;
    if (!(status & 0x80)) {
        rec.CabType = (status & 0x01) ? QStringLiteral("b") : QStringLiteral("a");
        if (g.transfers().iNumDetCabs < 64)
            g.transfersOwned().DetCabList[static_cast<std::size_t>(g.transfersOwned().iNumDetCabs++)] =
                static_cast<std::uint8_t>(device);
    } else if (status & 0x01) {
        rec.CabType = QStringLiteral("d");
        if (g.transfers().iNumDetAIUs < 64)
            g.transfersOwned().DetAIUList[static_cast<std::size_t>(g.transfersOwned().iNumDetAIUs++)] =
                static_cast<std::uint8_t>(device);
    } else {
        rec.CabType = QStringLiteral("c");
    }
    rec.Active = status & 0x04;
}

void ScanJob::statusPhaseDone(std::uint8_t firstPage)
{
    g.transfersOwned().byNextCabPage = firstPage;
    g.transfersOwned().bCabScanDone = true;
    g.transfersOwned().iCabDataIndex = 0;
    m_lamp = int(ScanLamp::Yellow);
    m_view.scanLamp(ScanLamp::Yellow);
}

void ScanJob::showStatusRead(int cab)
{
    m_view.scanTip(QStringLiteral("Reading Status of Cab ") + two(cab));
    m_view.scanCaption(CommonTexts::CabScanCaption + QStringLiteral("Cab ") + two(cab) + QStringLiteral(" Status <<<"));
}

void ScanJob::serialScanStep()
{
    if (!f.tagOk()) {
        serialScanStepEnd(false);
        return;
    }
    if (!g.transfers().bCabScanDone) {
        const int st = f.reply().data(0);
        s.sCabScanData = hex2(st);
        const int address = s.byMemAddrHi - 0x88;
        NceCabData rec = m_cabs.cab(address);
        m_link.systemIdentified(nce::SystemKind::PowerPro, QStringLiteral("Power Pro"));
        if (st & 0x10)
            rec.Detected = false;
        if (st & 0x02) {
            addScanPage(s.byMemAddrHi);
            recordDetected(rec, st, address);
        }
        rec.Scanned = true;
        m_cabs.setCab(address, rec);
        ++g.transfersOwned().byNextCabPage;
        if (g.transfers().byNextCabPage >= 0xC8)
            statusPhaseDone(0x89);
        --g.transfersOwned().iPollCount;
        if (g.transfers().iPollCount <= 0 || g.transfers().bCabScanDone) {
            serialScanStepEnd(false);
            return;
        }
        if (f.seqWrapped(1))
            blinkStatus();
        s.byMemAddrLo = nce::mem::kPowerProCabStatus;
        s.byMemAddrHi = g.transfers().byNextCabPage;
        showStatusRead(g.transfers().byNextCabPage - 0x88);
        f.send(f.command({op(Op::ReadMem1), s.byMemAddrHi, s.byMemAddrLo}));
        return;
    }
    const int page =
        g.transfers().CabScanPages[static_cast<std::size_t>(std::clamp(g.transfers().iCabDataIndex, 0, 63))];
    const int address = page - 0x88;
    NceCabData rec = m_cabs.cab(address);
    if (g.transfers().iCabReadStep == 1) {
        s.sCabScanData = f.reply().dataHex(0, 16);
        if (!m_cabRead.releaseRecallStack(address, rec)) {
            scanConflict();
            return;
        }
        g.transfersOwned().iPollCount = 9;
        g.transfersOwned().iCabReadStep = 2;
        f.nextTag(16);
        s.byMemAddrLo = static_cast<std::uint8_t>(s.byMemAddrLo + 16);
        s.byMemAddrHi = static_cast<std::uint8_t>(page);
        f.send(f.command({op(Op::ReadMem16), s.byMemAddrHi, s.byMemAddrLo}));
        return;
    }
    if (!g.transfers().bNCEAIURead) {
        s.sCabScanData += f.reply().dataHex(0, 16);
        --g.transfersOwned().iPollCount;
    }
    const QString tip = QStringLiteral("Reading Data from Cab ") + two(address);
    const QString caption =
        CommonTexts::CabScanCaption + QStringLiteral("Cab ") + two(address) + QStringLiteral(" Data <<<");
    if (g.transfers().iPollCount > 0) {
        if (f.seqWrapped(16))
            blinkData();
        s.byMemAddrLo = static_cast<std::uint8_t>(s.byMemAddrLo + 16);
        if (s.byMemAddrLo == 0x60)
            s.byMemAddrLo = 0x88;
        s.byMemAddrHi = static_cast<std::uint8_t>(page);
        m_view.scanTip(tip);
        m_view.scanCaption(caption);
        f.send(f.command({op(Op::ReadMem16), s.byMemAddrHi, s.byMemAddrLo}));
        return;
    }
    if (rec.CabType == QLatin1String("d")) {
        if (!g.transfers().bNCEAIURead) {
            g.transfersOwned().bNCEAIURead = true;
            m_lamp = int(ScanLamp::Blue);
            m_view.scanLamp(ScanLamp::Blue);
            m_view.scanTip(tip);
            m_view.scanCaption(caption);
            f.nextTag(2);
            f.send(f.command({op(Op::AiuStatus), address}));
            return;
        }
        g.transfersOwned().bNCEAIURead = false;
        s.sCabScanData.replace(60, 4, f.reply().dataHex(0, 2));
        m_lamp = int(ScanLamp::Green);
        m_view.scanLamp(ScanLamp::Green);
        m_view.scanTip(tip);
        m_view.scanCaption(caption);
    }
    serialScanDeviceComplete(address, rec);
}

// The cab's record as the scan read it; its recall stack marks the items it holds. False: a conflict ended
// the scan.
bool ScanJob::storeScannedCab(int cab, NceCabData rec)
{
    m_cabs.setCab(cab, rec);
    if (!m_cabRead.markRecallStack(cab, rec, false)) {
        scanConflict();
        return false;
    }
    rec.DataLoaded = true;
    m_cabs.setCab(cab, rec);
    return true;
}

void ScanJob::serialScanDeviceComplete(int address, NceCabData rec)
{
    decode::applyPowerProScan(rec, s.sCabScanData);
    if (!storeScannedCab(address, rec))
        return;
    ++g.transfersOwned().iCabDataIndex;
    if (g.transfers().iCabDataIndex >= g.transfers().iCabScanCount) {
        g.transfersOwned().iCabDataIndex = 0;
        g.transfersOwned().bCabDataRead = true;
        m_view.scanComplete(false);
    }
    serialScanStepEnd(g.transfers().iCabDataIndex == 0);
}

void ScanJob::usbScanAbandon()
{
    g.transfersOwned().iPollCount = 0;
    g.transfersOwned().iCabReadStep = 1;
    g.transfersOwned().bNCECabs = false;
    f.linkRelease();
    f.sendNop();
}

void ScanJob::usbScanStep()
{
    if (!f.tagOk()) {
        usbScanAbandon();
        return;
    }
    if (g.transfers().iPollCount > 10 || g.transfers().iPollCount < 0)
        g.transfersOwned().iPollCount = 10;
    if (!g.transfers().bCabScanDone)
        usbScanStatus();
    else
        usbScanData();
}

void ScanJob::usbScanStatus()
{
    const int page = s.byMemAddrHi;
    if (s.iRespCount == 0) {
        if (page == 146) {
            f.nextTag(4);
            s.iRespCount = 2;
            s.iRespBytes = 4;
            s.sCabScanData.clear();
            f.send(f.command({op(Op::ReadMemAtPointer), 4}));
        } else {
            f.nextTag(1);
            s.iRespCount = 1;
            s.iRespBytes = 1;
            f.send(f.command({op(Op::ReadMemAtPointer), 1}));
        }
        return;
    }
    if (s.iRespCount >= 2 && s.iRespCount <= 14) {
        s.sCabScanData += f.reply().dataHex(0, 4);
        s.iRespCount += 2;
        f.nextTag(4);
        f.send(f.command({op(Op::ReadMemAtPointer), 4}));
        return;
    }
    if (s.iRespCount == 16) {
        s.sCabScanData += f.reply().dataHex(0, 4);
        s.iRespCount = 1;
    }
    if (page == 146) {
        NceCabData rec = m_cabs.cab(10);
        rec.Detected = true;
        rec.Active = false;
        rec.CabType = QStringLiteral("c");
        rec.Scanned = true;
        m_cabs.setCab(10, rec);
        const auto id = decode::identify(QByteArray::fromHex(s.sCabScanData.toLatin1()));
        if (id.systemType) {
            m_link.systemIdentified(*id.systemType, id.systemName);
            m_view.comboMenuCaptions(id.comboBackupCaption, id.comboRestoreCaption);
        }
        // The text is padded with NULs; keep only what can be shown and stored.
        QString version = id.version;
        while (!version.isEmpty() && (version.back().isNull() || version.back().isSpace()))
            version.chop(1);
        m_link.versionRead(version);
        m_link.setSetting(QStringLiteral("Start/NCEVern"), version);
        // The interface's own version, as the server stored it when it identified the interface.
        s.sNCESoft = m_link.setting(QStringLiteral("Start/NCESoft"), s.sNCESoft);
        m_view.connectionTip(
            QStringLiteral("Connected - USB I/F ") + s.sNCESoft + QStringLiteral(" - ") +
            (g.link().iSystemType == nce::SystemKind::SB5 ? QStringLiteral("SB5") : g.link().sSystemName) +
            QStringLiteral(" Ver ") + version);
    } else {
        const int c = page - 136;
        const int st = f.reply().data(0);
        s.sCabScanData = hex2(st);
        NceCabData rec = m_cabs.cab(c);
        if (c == 1 || (st & 0x10))
            rec.Detected = false;
        if ((st & 0x02) && c != 1) {
            if (c >= 3 && c <= 9)
                addScanPage(static_cast<std::uint8_t>(page));
            recordDetected(rec, st, c);
        }
        rec.Scanned = true;
        m_cabs.setCab(c, rec);
    }
    ++g.transfersOwned().byNextCabPage;
    if (g.transfers().byNextCabPage >= 147) {
        s.iRespCount = 2;
        statusPhaseDone(137);
    }
    --g.transfersOwned().iPollCount;
    if (g.transfers().iPollCount <= 0 || g.transfers().bCabScanDone) {
        g.transfersOwned().bNCECabs = false;
        g.transfersOwned().iPollCount = 0;
        g.transfersOwned().iCabReadStep = f.twin() ? 4 : 1;
        f.linkRelease();
        f.sendNop();
        return;
    }
    if (f.seqWrapped(1))
        blinkStatus();
    s.byMemAddrHi = g.transfers().byNextCabPage;
    const int next = g.transfers().byNextCabPage - 136;
    showStatusRead(next);
    s.byMemAddrLo = g.transfers().byNextCabPage == 146 ? 0x00 : nce::kCabStatusOffset;
    s.iRespBytes = 1;
    s.iRespCount = 0;
    f.send(f.command({op(Op::SetMemPointer), next, s.byMemAddrLo}));
}

// On to the next page of the data phase; true when the page just read was the last one.
bool ScanJob::usbNextDataPage()
{
    ++g.transfersOwned().iCabDataIndex;
    if (g.transfers().iCabDataIndex < g.transfers().iCabScanCount)
        return false;
    g.transfersOwned().iCabDataIndex = 0;
    g.transfersOwned().bCabDataRead = true;
    m_lamp = int(ScanLamp::Green);
    m_view.scanLamp(ScanLamp::Green);
    m_view.scanComplete(true);
    return true;
}

void ScanJob::usbDataEnd(bool advance)
{
    if (advance)
        usbNextDataPage();
    g.transfersOwned().bNCECabs = false;
    g.transfersOwned().iCabReadStep = 1;
    g.transfersOwned().iPollCount = 0;
    f.linkRelease();
    if (g.transfers().iCabDataIndex == 0) {
        m_view.scanTip(QStringLiteral("Input of Data from ") + two(g.transfers().iCabScanCount + (f.twin() ? 2 : 0)) +
                       QStringLiteral(" Cabs Complete"));
        m_lamp = int(ScanLamp::UsbConfig);
        m_view.scanLamp(ScanLamp::UsbConfig);
        g.transfersOwned().bDCCTwinRead = false;
    }
    f.sendNop();
}

void ScanJob::usbScanData()
{
    if (g.transfers().iCabReadStep == 4) {
        twinRawStep();
        return;
    }
    const int c = s.byMemAddrHi - 136;
    NceCabData rec = m_cabs.cab(c);
    const bool aiu = rec.CabType == QLatin1String("d");
    if (aiu) {
        g.transfersOwned().iCabReadStep = 2;
        g.transfersOwned().iPollCount = 9;
    }
    const QString tip = QStringLiteral("Reading Data from Cab ") + two(c);
    const QString caption = CommonTexts::CabScanCaption + QStringLiteral("Cab ") + two(c) + QStringLiteral(" Data <<<");
    auto read4 = [&] {
        f.nextTag(4);
        s.iRespBytes = 4;
        f.send(f.command({op(Op::ReadMemAtPointer), 4}));
    };
    if (g.transfers().iCabReadStep == 1) {
        if (s.iRespCount == 2) {
            s.sCabScanData.clear();
            s.iRespCount = 3;
            read4();
        } else if (s.iRespCount >= 3 && s.iRespCount <= 5) {
            s.sCabScanData += f.reply().dataHex(0, 4);
            ++s.iRespCount;
            read4();
        } else {
            s.sCabScanData += f.reply().dataHex(0, 4);
            if (s.sCabScanData == rec.Loco[0].left(32)) {
                if (usbNextDataPage()) {
                    usbDataEnd(false);
                    return;
                }
                s.byMemAddrHi = g.transfers().CabScanPages[static_cast<std::size_t>(g.transfers().iCabDataIndex)];
                s.byMemAddrLo = 0x20;
                s.iRespCount = 2;
                s.iRespBytes = 1;
                f.nextTag(1);
                f.send(f.command({op(Op::SetMemPointer), s.byMemAddrHi - 136, s.byMemAddrLo}));
                return;
            }
            if (!m_cabRead.releaseRecallStack(c, rec)) {
                scanConflict();
                return;
            }
            g.transfersOwned().iCabReadStep = 2;
            g.transfersOwned().iPollCount = 9;
            s.iRespCount = 7;
            read4();
        }
        return;
    }
    if (aiu) {
        if (!s.bPCabAIURdA && !s.bPCabAIURdB) {
            s.bPCabAIURdA = true;
            m_lamp = int(ScanLamp::Blue);
            m_view.scanLamp(ScanLamp::Blue);
            m_view.scanTip(tip);
            m_view.scanCaption(caption);
            f.nextTag(1);
            s.iRespBytes = 1;
            f.send(f.command({op(Op::SetMemPointer), nce::kUsbAiuBase >> 8, 2 * c}));
        } else if (s.bPCabAIURdA) {
            s.bPCabAIURdA = false;
            s.bPCabAIURdB = true;
            f.nextTag(2);
            s.iRespBytes = 2;
            f.send(f.command({op(Op::ReadMemAtPointer), 2}));
        } else {
            s.bPCabAIURdB = false;
            m_lamp = int(ScanLamp::Green);
            m_view.scanLamp(ScanLamp::Green);
            m_view.scanTip(tip);
            m_view.scanCaption(caption);
            rec.Loco[1].replace(20, 4, f.reply().dataHex(1, 1) + f.reply().dataHex(0, 1));
            m_cabs.setCab(c, rec);
            usbDataEnd(true);
        }
        return;
    }
    const int n = s.iRespCount;
    if (n >= 7 && n <= 9) {
        s.sCabScanData += f.reply().dataHex(0, 4);
        m_lamp = int(ScanLamp::Green);
        m_view.scanLamp(ScanLamp::Green);
        m_view.scanTip(tip);
        m_view.scanCaption(caption);
        ++s.iRespCount;
        read4();
    } else if (n == 10) {
        s.sCabScanData += f.reply().dataHex(0, 4);
        f.nextTag(1);
        s.byMemAddrLo = 0x7C;
        s.iRespCount = 11;
        s.iRespBytes = 1;
        f.send(f.command({op(Op::SetMemPointer), c, s.byMemAddrLo}));
    } else if (n == 11) {
        s.iRespCount = 12;
        read4();
    } else if (n >= 12 && n <= 29) {
        s.sCabScanData += f.reply().dataHex(0, 4);
        if (n % 4 == 0)
            blinkData();
        ++s.iRespCount;
        read4();
    } else {
        s.sCabScanData += f.reply().dataHex(0, 4);
        decode::applyUsbScan(rec, s.sCabScanData);
        if (storeScannedCab(c, rec))
            usbDataEnd(true);
    }
}

// The DCC Twin's block of its two cabs, read four bytes at a time.
void ScanJob::twinRawStep()
{
    const int n = s.iRespCount;
    if (n <= 2) {
        s.sCabScanData.clear();
        f.nextTag(4);
        s.iRespCount = 3;
        s.iRespBytes = 4;
        f.send(f.command({op(Op::ReadMemAtPointer), 4}));
        return;
    }
    s.sCabScanData += f.reply().dataHex(0, 4);
    if (n >= 27) {
        m_cabRead.twinDecode(s.sCabScanData);
        return;
    }
    if (n % 4 == 0) {
        m_lamp = m_lamp == int(ScanLamp::Yellow) ? int(ScanLamp::Green) : int(ScanLamp::Yellow);
        m_view.scanLamp(static_cast<ScanLamp>(m_lamp));
        if (n == 12) {
            m_view.scanTip(QStringLiteral("Reading Data from DCC Twin Cabs A && B"));
            m_view.scanCaption(CommonTexts::CabScanCaption + QStringLiteral(" DCC Twin Cabs A && B  <<<"));
        }
    }
    f.nextTag(4);
    ++s.iRespCount;
    s.iRespBytes = 4;
    f.send(f.command({op(Op::ReadMemAtPointer), 4}));
}
