/*
 * Drives the cab scan one reply at a time: each call of step() handles the reply to the command
 * sent last and sends the next one, with serial and USB stations taking separate paths. A scan
 * step begins in startScanStep. It reads either the status page of successive cab addresses (page
 * minus 136 gives the cab) or, once bCabScanDone is set, the data of the next page listed in
 * CabScanPages. The shared transfer flags hold the progress between steps (next page, data index,
 * poll budget, read step), while m_respCount, m_text and m_aiuStep track the page in hand. A step
 * ends when its poll budget runs out, a phase or the last page is finished, a reply tag fails, or
 * a recall-stack conflict stops the scan.
 */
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
#include "transfer/TransferView.h"

#include <algorithm>

using engine::hex2;
using engine::op;
using engine::two;
using nce::Op;

// ---- Scan steps ------------------------------------------------------------------------------------------

ScanJob::ScanJob(EngineFrame &frame, const JobServices &services, CabReadJob &cabRead)
    : JobContext(frame, services), m_cabs(services.cabs), m_cabRead(cabRead)
{
}

// Running is read from the shared transfer flag bNCECabs, not kept in the job itself.
bool ScanJob::running() const { return g.transfers().bNCECabs; }

void ScanJob::step() { f.usb() ? usbScanStep() : serialScanStep(); }

void ScanJob::startScanStep()
{
    f.begin(*this);
    m_flags.beginScanStep();
    m_link.setMemAccess(true);
    m_aiuStep = AiuStep::None;
    if (!f.usb()) {
        // The serial station gets a budget of 64 polls per step; the USB one gets 10, and
        // usbScanStep pulls any other USB value back to 10.
        m_flags.setPollBudget(64);
        if (!g.transfers().bCabScanDone) {
            f.setAddrHi(g.transfers().byNextCabPage);
            f.setAddrLo(nce::mem::kPowerProCabStatus);
            // Status phase: one byte from the cab status offset of the page of the next cab
            // address.
            f.startTags(0x21);
            f.send(f.command({op(Op::ReadMem1), f.addrHi(), f.addrLo()}));
        } else {
            if (g.transfers().iNumDetCabs == 0) {
                m_flags.listFirstCabOnly();
            }
            // Data phase: the 16 bytes from offset 0x20 of the page at iCabDataIndex, with the
            // index clamped to the 64 entries of CabScanPages.
            f.setAddrHi(
                g.transfers().CabScanPages[static_cast<std::size_t>(std::clamp(g.transfers().iCabDataIndex, 0, 63))]);
            f.setAddrLo(0x20);
            f.startTags(0x30);
            f.send(f.command({op(Op::ReadMem16), f.addrHi(), f.addrLo()}));
        }
        return;
    }
    m_flags.setPollBudget(10);
    f.startTags(0x21);
    f.expectReply(1);
    if (!g.transfers().bCabScanDone) {
        f.setAddrHi(g.transfers().byNextCabPage);
        // Page 146 (cab 10) is read from offset 0 for the system's identity; every other page is
        // read from its cab status byte.
        f.setAddrLo(g.transfers().byNextCabPage == 146 ? 0x00 : nce::kCabStatusOffset);
        // Zero tells usbScanStatus that the next reply answers the pointer command, not a read.
        m_respCount = 0;
    } else {
        // A DCC Twin's own cabs are read first, from page 136 offset 0x7C, before the listed
        // pages.
        if (f.twin() && !g.transfers().bDCCTwinRead) {
            m_flags.readTwinCabsNext();
            f.setAddrHi(136);
            f.setAddrLo(0x7C);
        } else {
            f.setAddrHi(
                g.transfers().CabScanPages[static_cast<std::size_t>(std::clamp(g.transfers().iCabDataIndex, 0, 63))]);
            f.setAddrLo(0x20);
        }
        // Two marks the coming pointer reply for usbScanData, which then starts the four-byte
        // reads.
        m_respCount = 2;
    }
    // The USB pointer takes the cab number (page minus 136); for example, page 140 with offset
    // 0x20 points at cab 4.
    f.send(f.command({op(Op::SetMemPointer), f.addrHi() - 136, f.addrLo()}));
}

void ScanJob::blinkStatus()
{
    // Status reads alternate red and yellow, and any other lamp goes to red first; blinkData
    // alternates yellow and green in the same way.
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
    m_flags.endScanStep();
    f.linkRelease();
    // True only when the data index has wrapped back to 0, that is, after the last listed cab was
    // read.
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
    // A recall-stack conflict asks for the whole cab scan again and ends the step without the NOP
    // that the other endings send.
    m_link.askCabRescan();
    m_flags.endScanStep();
    f.linkRelease();
}

// A device that answered the status read: its kind from the status bits, and its place in the list of
// detected cabs or AIUs (the lists stop when full).
void ScanJob::recordDetected(NceCabData &rec, int status, int device)
{
    rec.Detected = true;
    // If bit 0x80 is clear, the device is a cab of type b or a by bit 0x01, listed as a cab; with
    // 0x80 and 0x01 it is type d, listed as an AIU; 0x80 alone gives type c, in neither list. For
    // example, status 0x83 gives d, and 0x07 gives b and Active.
    if (!(status & 0x80)) {
        rec.CabType = (status & 0x01) ? QStringLiteral("b") : QStringLiteral("a");
        m_flags.cabDetected(static_cast<std::uint8_t>(device));
    } else if (status & 0x01) {
        rec.CabType = QStringLiteral("d");
        m_flags.aiuDetected(static_cast<std::uint8_t>(device));
    } else {
        rec.CabType = QStringLiteral("c");
    }
    rec.Active = status & 0x04;
}

void ScanJob::statusPhaseDone(std::uint8_t firstPage)
{
    // The data phase will start from firstPage, and the lamp goes yellow for it.
    m_flags.endStatusPhase(firstPage);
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
        m_text = hex2(st);
        // Serial pages start at 0x88 for cab 0, so page 0x8C is cab 4.
        const int address = f.addrHi() - 0x88;
        NceCabData rec = m_cabs.cab(address);
        m_link.systemIdentified(nce::SystemKind::PowerPro, QStringLiteral("Power Pro"));
        // Bit 0x10 clears Detected, but bit 0x02 tested next sets it again through recordDetected
        // and lists the page for the data phase.
        if (st & 0x10)
            rec.Detected = false;
        if (st & 0x02) {
            m_flags.addScanPage(f.addrHi());
            recordDetected(rec, st, address);
        }
        rec.Scanned = true;
        m_cabs.setCab(address, rec);
        m_flags.nextStatusPage();
        // The status phase ends once the next page reaches 0xC8, which is cab 64; the data phase
        // then starts from page 0x89, cab 1.
        if (g.transfers().byNextCabPage >= 0xC8)
            statusPhaseDone(0x89);
        m_flags.countPoll();
        // This also ends the step right after the status phase finishes, so the data phase begins
        // with a fresh startScanStep.
        if (g.transfers().iPollCount <= 0 || g.transfers().bCabScanDone) {
            serialScanStepEnd(false);
            return;
        }
        if (f.seqWrapped(1))
            blinkStatus();
        f.setAddrLo(nce::mem::kPowerProCabStatus);
        f.setAddrHi(g.transfers().byNextCabPage);
        showStatusRead(g.transfers().byNextCabPage - 0x88);
        f.send(f.command({op(Op::ReadMem1), f.addrHi(), f.addrLo()}));
        return;
    }
    const int page =
        g.transfers().CabScanPages[static_cast<std::size_t>(std::clamp(g.transfers().iCabDataIndex, 0, 63))];
    const int address = page - 0x88;
    NceCabData rec = m_cabs.cab(address);
    // Step 1 is the reply to the first block at 0x20, sent by startScanStep.
    if (g.transfers().iCabReadStep == 1) {
        m_text = f.reply().dataHex(0, 16);
        // A false from the recall-stack release is a conflict, and it stops the scan before any
        // further block is read.
        if (!m_cabRead.releaseRecallStack(address, rec)) {
            scanConflict();
            return;
        }
        m_flags.beginCabDataBlocks();
        f.nextTag(16);
        f.setAddrLo(static_cast<std::uint8_t>(f.addrLo() + 16));
        f.setAddrHi(static_cast<std::uint8_t>(page));
        f.send(f.command({op(Op::ReadMem16), f.addrHi(), f.addrLo()}));
        return;
    }
    // Once the AIU status read is under way, its 2-byte reply is not a data block, so it is
    // neither appended nor counted.
    if (!g.transfers().bNCEAIURead) {
        m_text += f.reply().dataHex(0, 16);
        m_flags.countPoll();
    }
    const QString tip = QStringLiteral("Reading Data from Cab ") + two(address);
    const QString caption =
        CommonTexts::CabScanCaption + QStringLiteral("Cab ") + two(address) + QStringLiteral(" Data <<<");
    if (g.transfers().iPollCount > 0) {
        if (f.seqWrapped(16))
            blinkData();
        // Blocks run 0x20, 0x30, 0x40 and 0x50, then jump from 0x60 to 0x88 and go on in steps of
        // 16 while the poll budget lasts.
        f.setAddrLo(static_cast<std::uint8_t>(f.addrLo() + 16));
        if (f.addrLo() == 0x60)
            f.setAddrLo(0x88);
        f.setAddrHi(static_cast<std::uint8_t>(page));
        m_view.scanTip(tip);
        m_view.scanCaption(caption);
        f.send(f.command({op(Op::ReadMem16), f.addrHi(), f.addrLo()}));
        return;
    }
    // An AIU (type d) takes one more command after its blocks: its status, asked for by cab
    // address.
    if (rec.CabType == QLatin1String("d")) {
        if (!g.transfers().bNCEAIURead) {
            m_flags.beginAiuRead();
            m_lamp = int(ScanLamp::Blue);
            m_view.scanLamp(ScanLamp::Blue);
            m_view.scanTip(tip);
            m_view.scanCaption(caption);
            f.nextTag(2);
            f.send(f.command({op(Op::AiuStatus), address}));
            return;
        }
        m_flags.endAiuRead();
        // The 2 status bytes, as 4 hex digits, replace digits 60 to 63 of the text, which are
        // bytes 30 and 31 counted from 0x20, i.e. page offsets 0x3E and 0x3F.
        m_text.replace(60, 4, f.reply().dataHex(0, 2));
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
    // The record is stored before the recall stack is marked, and stored again with DataLoaded set
    // only when the marking succeeds.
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
    decode::applyPowerProScan(rec, m_text);
    if (!storeScannedCab(address, rec))
        return;
    // True from nextCabDataPage means the page just read was the last listed one.
    if (m_flags.nextCabDataPage())
        m_view.scanComplete(false);
    // The step ends as complete only when the data index is back at 0.
    serialScanStepEnd(g.transfers().iCabDataIndex == 0);
}

void ScanJob::usbScanAbandon()
{
    m_flags.endScanStep();
    f.linkRelease();
    f.sendNop();
}

void ScanJob::usbScanStep()
{
    if (!f.tagOk()) {
        usbScanAbandon();
        return;
    }
    // Any budget above 10 or below 0 is reset to 10.
    if (g.transfers().iPollCount > 10 || g.transfers().iPollCount < 0)
        m_flags.setPollBudget(10);
    if (!g.transfers().bCabScanDone)
        usbScanStatus();
    else
        usbScanData();
}

void ScanJob::usbScanStatus()
{
    const int page = f.addrHi();
    // At zero this reply answers the pointer command, so the read starts: 4 bytes at a time for
    // page 146, one status byte otherwise.
    if (m_respCount == 0) {
        if (page == 146) {
            f.nextTag(4);
            m_respCount = 2;
            f.expectReply(4);
            m_text.clear();
            f.send(f.command({op(Op::ReadMemAtPointer), 4}));
        } else {
            f.nextTag(1);
            m_respCount = 1;
            f.expectReply(1);
            f.send(f.command({op(Op::ReadMemAtPointer), 1}));
        }
        return;
    }
    // Page 146 is read in eight 4-byte replies, with m_respCount going 2, 4 and on to 16, giving
    // 32 bytes (64 hex digits) for decode::identify.
    if (m_respCount >= 2 && m_respCount <= 14) {
        m_text += f.reply().dataHex(0, 4);
        m_respCount += 2;
        f.nextTag(4);
        f.send(f.command({op(Op::ReadMemAtPointer), 4}));
        return;
    }
    if (m_respCount == 16) {
        m_text += f.reply().dataHex(0, 4);
        // Setting it to 1 lets the finished identity read fall through to the handling below, like
        // a single-byte status reply.
        m_respCount = 1;
    }
    if (page == 146) {
        // Cab 10 holds no cab; its record is fixed as a detected, inactive type c entry.
        NceCabData rec = m_cabs.cab(10);
        rec.Detected = true;
        rec.Active = false;
        rec.CabType = QStringLiteral("c");
        rec.Scanned = true;
        m_cabs.setCab(10, rec);
        const auto id = decode::identify(QByteArray::fromHex(m_text.toLatin1()));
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
        m_interfaceVersion = m_link.setting(QStringLiteral("Start/NCESoft"), m_interfaceVersion);
        m_view.connectionTip(
            QStringLiteral("Connected - USB I/F ") + m_interfaceVersion + QStringLiteral(" - ") +
            (g.link().iSystemType == nce::SystemKind::SB5 ? QStringLiteral("SB5") : g.link().sSystemName) +
            QStringLiteral(" Ver ") + version);
    } else {
        const int c = page - 136;
        const int st = f.reply().data(0);
        m_text = hex2(st);
        NceCabData rec = m_cabs.cab(c);
        // Cab 1 is never detected, and only cabs 3 to 9 get a data page; cab 2 is recorded but not
        // read further.
        if (c == 1 || (st & 0x10))
            rec.Detected = false;
        if ((st & 0x02) && c != 1) {
            if (c >= 3 && c <= 9)
                m_flags.addScanPage(static_cast<std::uint8_t>(page));
            recordDetected(rec, st, c);
        }
        rec.Scanned = true;
        m_cabs.setCab(c, rec);
    }
    m_flags.nextStatusPage();
    // The status phase ends when the next page reaches 147, past cab 10 at page 146, and the data
    // phase then starts from page 137.
    if (g.transfers().byNextCabPage >= 147) {
        m_respCount = 2;
        statusPhaseDone(137);
    }
    m_flags.countPoll();
    if (g.transfers().iPollCount <= 0 || g.transfers().bCabScanDone) {
        // The step ends as on the serial side, and the flags are told whether this is a DCC Twin.
        m_flags.endScanStep(f.twin());
        f.linkRelease();
        f.sendNop();
        return;
    }
    if (f.seqWrapped(1))
        blinkStatus();
    f.setAddrHi(g.transfers().byNextCabPage);
    const int next = g.transfers().byNextCabPage - 136;
    showStatusRead(next);
    f.setAddrLo(g.transfers().byNextCabPage == 146 ? 0x00 : nce::kCabStatusOffset);
    f.expectReply(1);
    m_respCount = 0;
    // The pointer for the next cab's status byte is set; its reply comes back with m_respCount at
    // 0.
    f.send(f.command({op(Op::SetMemPointer), next, f.addrLo()}));
}

// On to the next page of the data phase; true when the page just read was the last one.
bool ScanJob::usbNextDataPage()
{
    if (!m_flags.nextCabDataPage())
        return false;
    m_lamp = int(ScanLamp::Green);
    m_view.scanLamp(ScanLamp::Green);
    m_view.scanComplete(true);
    return true;
}

void ScanJob::usbDataEnd(bool advance)
{
    if (advance)
        usbNextDataPage();
    m_flags.endScanStep();
    f.linkRelease();
    // With the index back at 0, every listed cab has been read; a DCC Twin adds its cabs A and B
    // to the count, so 5 scanned cabs show as 07.
    if (g.transfers().iCabDataIndex == 0) {
        m_view.scanTip(QStringLiteral("Input of Data from ") + two(g.transfers().iCabScanCount + (f.twin() ? 2 : 0)) +
                       QStringLiteral(" Cabs Complete"));
        m_lamp = int(ScanLamp::UsbConfig);
        m_view.scanLamp(ScanLamp::UsbConfig);
        m_flags.forgetTwinRead();
    }
    f.sendNop();
}

void ScanJob::usbScanData()
{
    // Read step 4 is the DCC Twin's block, which twinRawStep handles separately.
    if (g.transfers().iCabReadStep == 4) {
        twinRawStep();
        return;
    }
    const int c = f.addrHi() - 136;
    NceCabData rec = m_cabs.cab(c);
    const bool aiu = rec.CabType == QLatin1String("d");
    if (aiu) {
        // This runs on every AIU reply, ahead of the step-1 test below.
        m_flags.beginCabDataBlocks();
    }
    const QString tip = QStringLiteral("Reading Data from Cab ") + two(c);
    const QString caption = CommonTexts::CabScanCaption + QStringLiteral("Cab ") + two(c) + QStringLiteral(" Data <<<");
    auto read4 = [&] {
        f.nextTag(4);
        f.expectReply(4);
        f.send(f.command({op(Op::ReadMemAtPointer), 4}));
    };
    // Step 1: four 4-byte replies (m_respCount 3 to 6) give the 16 bytes at 0x20.
    if (g.transfers().iCabReadStep == 1) {
        if (m_respCount == 2) {
            m_text.clear();
            m_respCount = 3;
            read4();
        } else if (m_respCount >= 3 && m_respCount <= 5) {
            m_text += f.reply().dataHex(0, 4);
            ++m_respCount;
            read4();
        } else {
            m_text += f.reply().dataHex(0, 4);
            // If they equal the first 32 hex digits already held for the cab, the cab is
            // unchanged: its page is skipped and the pointer moves to the next listed page, or the
            // step ends after the last one.
            if (m_text == rec.Loco[0].left(32)) {
                if (usbNextDataPage()) {
                    usbDataEnd(false);
                    return;
                }
                f.setAddrHi(g.transfers().CabScanPages[static_cast<std::size_t>(g.transfers().iCabDataIndex)]);
                f.setAddrLo(0x20);
                m_respCount = 2;
                f.expectReply(1);
                f.nextTag(1);
                f.send(f.command({op(Op::SetMemPointer), f.addrHi() - 136, f.addrLo()}));
                return;
            }
            if (!m_cabRead.releaseRecallStack(c, rec)) {
                scanConflict();
                return;
            }
            m_flags.beginCabDataBlocks();
            // From 7 the rest of the cab's data is read.
            m_respCount = 7;
            read4();
        }
        return;
    }
    // For an AIU, the pointer goes to its 2 bytes at kUsbAiuBase plus 2 per cab address, followed
    // by one 2-byte read.
    if (aiu) {
        if (m_aiuStep == AiuStep::None) {
            m_aiuStep = AiuStep::Pointer;
            m_lamp = int(ScanLamp::Blue);
            m_view.scanLamp(ScanLamp::Blue);
            m_view.scanTip(tip);
            m_view.scanCaption(caption);
            f.nextTag(1);
            f.expectReply(1);
            f.send(f.command({op(Op::SetMemPointer), nce::kUsbAiuBase >> 8, 2 * c}));
        } else if (m_aiuStep == AiuStep::Pointer) {
            m_aiuStep = AiuStep::Read;
            f.nextTag(2);
            f.expectReply(2);
            f.send(f.command({op(Op::ReadMemAtPointer), 2}));
        } else {
            m_aiuStep = AiuStep::None;
            m_lamp = int(ScanLamp::Green);
            m_view.scanLamp(ScanLamp::Green);
            m_view.scanTip(tip);
            m_view.scanCaption(caption);
            // The two bytes go in swapped, byte 1 first, over hex digits 20 to 23 of Loco[1]; the
            // record is stored directly, not through storeScannedCab.
            rec.Loco[1].replace(20, 4, f.reply().dataHex(1, 1) + f.reply().dataHex(0, 1));
            m_cabs.setCab(c, rec);
            usbDataEnd(true);
        }
        return;
    }
    const int n = m_respCount;
    // Replies 7 to 10 append the 16 bytes from 0x30, so together with step 1 the text covers 0x20
    // to 0x3F.
    if (n >= 7 && n <= 9) {
        m_text += f.reply().dataHex(0, 4);
        m_lamp = int(ScanLamp::Green);
        m_view.scanLamp(ScanLamp::Green);
        m_view.scanTip(tip);
        m_view.scanCaption(caption);
        ++m_respCount;
        read4();
    } else if (n == 10) {
        m_text += f.reply().dataHex(0, 4);
        f.nextTag(1);
        f.setAddrLo(0x7C);
        m_respCount = 11;
        f.expectReply(1);
        f.send(f.command({op(Op::SetMemPointer), c, f.addrLo()}));
    } else if (n == 11) {
        m_respCount = 12;
        read4();
    } else if (n >= 12 && n <= 29) {
        m_text += f.reply().dataHex(0, 4);
        if (n % 4 == 0)
            blinkData();
        ++m_respCount;
        read4();
    } else {
        m_text += f.reply().dataHex(0, 4);
        decode::applyUsbScan(rec, m_text);
        // usbDataEnd runs only if the recall stack was marked; on a conflict, scanConflict has
        // already ended the step.
        if (storeScannedCab(c, rec))
            usbDataEnd(true);
    }
}

// The DCC Twin's block of its two cabs, read four bytes at a time.
void ScanJob::twinRawStep()
{
    // The pointer was set to page 136 offset 0x7C by startScanStep, and m_respCount 2 or below
    // marks that pointer reply.
    const int n = m_respCount;
    if (n <= 2) {
        m_text.clear();
        f.nextTag(4);
        m_respCount = 3;
        f.expectReply(4);
        f.send(f.command({op(Op::ReadMemAtPointer), 4}));
        return;
    }
    m_text += f.reply().dataHex(0, 4);
    // Replies 3 to 27 make 25 reads, 100 bytes; then CabReadJob decodes the block and this method
    // sends nothing more.
    if (n >= 27) {
        m_cabRead.twinDecode(m_text);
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
    ++m_respCount;
    f.expectReply(4);
    f.send(f.command({op(Op::ReadMemAtPointer), 4}));
}
