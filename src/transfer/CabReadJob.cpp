#include "transfer/CabReadJob.h"

#include "core/CommonTexts.h"
#include "core/MorvaneState.h"
#include "nce/CommandString.h"
#include "nce/MemoryMap.h"
#include "nce/Protocol.h"
#include "transfer/BackupText.h"
#include "transfer/EngineFrame.h"
#include "transfer/EngineSupport.h"
#include "transfer/MemoryDecoders.h"
#include "transfer/TransferCabs.h"
#include "transfer/TransferItems.h"
#include "transfer/TransferLink.h"
#include "transfer/TransferView.h"

using engine::hex2;
using engine::op;
using engine::two;
using nce::Op;

// ---- Recall stacks ---------------------------------------------------------------------------------------

CabReadJob::CabReadJob(EngineFrame &frame, const JobServices &services)
    : JobContext(frame, services), m_items(services.items),
      m_cabs(services.cabs)
{
}

void CabReadJob::conflictMessage(int item, const QString &cabText)
{
    const QString crlf = QStringLiteral("\r\n");
    m_view.message(QStringLiteral("Conflict ! - Item #") + QString::number(item) + QStringLiteral(" is currently  ") +
                       crlf + QStringLiteral("allocated to Controller ") + m_items.controllerText(item) + crlf + crlf +
                       QStringLiteral("Item cannot be allocated at the     ") + crlf +
                       QStringLiteral("same time to NCE Handheld Cab ") + cabText + crlf + crlf +
                       QStringLiteral("Please Deallocate the Item from   ") + crlf +
                       QStringLiteral("Morvane Control / Stop Operation   "),
                   QStringLiteral("Allocation Conflict"), MessageIcon::Exclamation);
}

bool CabReadJob::markRecallStack(int cab, const NceCabData &rec, bool twoDigitCab)
{
    for (int k = 0; k < 6 && k < rec.RecallDepth; ++k) {
        const decode::RecallEntry e = decode::recallEntry(rec.Loco[k]);
        if (e.empty())
            continue;
        const auto item = m_items.findItem(e.searchText(), e.isLong());
        if (!item)
            continue;
        const int ctl = m_items.controller(*item);
        if (ctl >= 1 && ctl <= 31) {
            conflictMessage(*item, twoDigitCab ? two(cab) : QString::number(cab));
            return false;
        }
        m_items.holdByCab(*item, cab, k == 0, e.state);
    }
    return true;
}

bool CabReadJob::releaseRecallStack(int cab, const NceCabData &prev)
{
    for (int k = 0; k < 6 && k < prev.RecallDepth; ++k) {
        const decode::RecallEntry e = decode::recallEntry(prev.Loco[k]);
        if (e.empty() || (e.isLong() && g.link().bItemAllocCleared))
            continue;
        const auto item = m_items.findItem(e.searchText(), e.isLong());
        if (!item)
            continue;
        const int ctl = m_items.controller(*item);
        if (ctl >= 1 && ctl <= 31) {
            conflictMessage(*item, QString::number(cab));
            return false;
        }
        m_items.release(*item);
    }
    return true;
}

// ---- Cab page reads --------------------------------------------------------------------------------------

void CabReadJob::beginRefresh(int cab, bool forAllocation)
{
    m_refreshing = true;
    m_allocation = forAllocation;
    m_cab = cab;
    m_aiuStep = AiuStep::None;
}

void CabReadJob::endRefresh() { m_refreshing = m_allocation = false; }

void CabReadJob::cabRefreshStep(const QByteArray &read)
{
    const int cab = m_cab;
    QString page = engine::hexText(read.left(256));
    if (page.size() == 512) {
        // The page as read: a later write of the recall stack patches it, so that the cab's own bytes go back.
        NceCabData read = m_cabs.cab(cab);
        read.MemoryPage = QByteArray::fromHex(page.toLatin1());
        m_cabs.setCab(cab, read);
    }
    NceCabData rec = m_cabs.cab(cab);
    if (f.usb() && f.twin() && cab <= 1) {
        twinDecode(page.mid(248, 232));
        cabRefreshFinish();
        return;
    }
    const int flags = !f.usb()   ? decode::hexByte(page, nce::mem::kPowerProCabStatus)
                      : cab <= 1 ? 0
                                 : decode::hexByte(page, nce::kCabStatusOffset);
    decode::applyStatusFlags(rec, static_cast<std::uint8_t>(flags));
    if (rec.CabType == QLatin1String("d")) {
        if (!f.usb()) {
            if (!g.transfers().bNCEAIURead) {
                m_flags.beginAiuRead();
                m_cabs.setCab(cab, rec);
                f.nextTag(2);
                f.send(f.command({op(Op::AiuStatus), cab}));
                return;
            }
            m_flags.endAiuRead();
            page.replace(124, 4, f.reply().dataHex(0, 2));
        } else {
            const QString tip = QStringLiteral("Reading Data from Cab ") + two(cab);
            if (m_aiuStep == AiuStep::None) {
                m_aiuStep = AiuStep::Pointer;
                m_view.scanLamp(ScanLamp::Blue);
                m_view.scanTip(tip);
                m_view.scanCaption(CommonTexts::CabScanCaption + QStringLiteral("Cab ") + two(cab) +
                                   QStringLiteral(" Data <<<"));
                m_cabs.setCab(cab, rec);
                f.nextTag(1);
                f.expectReply(1);
                f.send(f.command({op(Op::SetMemPointer), nce::kUsbAiuBase >> 8, 2 * cab}));
                return;
            }
            if (m_aiuStep == AiuStep::Pointer) {
                m_aiuStep = AiuStep::Read;
                m_cabs.setCab(cab, rec);
                f.nextTag(2);
                f.expectReply(2);
                f.send(f.command({op(Op::ReadMemAtPointer), 2}));
                return;
            }
            m_aiuStep = AiuStep::None;
            m_view.scanLamp(ScanLamp::Green);
            m_view.scanTip(tip);
            rec.Loco[1].replace(20, 4, f.reply().dataHex(1, 1) + f.reply().dataHex(0, 1));
            rec.DataLoaded = rec.Scanned = true;
            m_cabs.setCab(cab, rec);
            cabRefreshFinish();
            return;
        }
    }
    if (f.usb())
        decode::applySmallPage(rec, page);
    else
        decode::applyPowerProPage(rec, page);
    m_cabs.setCab(cab, rec);
    if ((rec.CabType == QLatin1String("a") || rec.CabType == QLatin1String("b")) && !markRecallStack(cab, rec, false)) {
        refreshConflict();
        return;
    }
    rec.DataLoaded = rec.Scanned = true;
    m_cabs.setCab(cab, rec);
    cabRefreshFinish();
}

void CabReadJob::cabRefreshFinish()
{
    m_view.setBusy(false);
    if (m_allocation) {
        m_view.allocationRefreshed(m_cab);
        m_view.allocationEnable();
    } else {
        m_view.cabStatusRefreshed(m_cab);
    }
    m_flags.endBackup();
    endRefresh();
    // The read has ended: the hold its starter handed it goes; a window that keeps the polls paused keeps its own.
    g.pollGate.releaseTransfer();
    f.linkRelease();
    m_flags.resetArea();
}

void CabReadJob::refreshConflict()
{
    m_flags.rewindCabRead();
    m_link.askCabRescan();
    m_flags.endBackup();
    if (m_allocation)
        m_view.allocationEnable();
    endRefresh();
    g.pollGate.releaseTransfer();
    f.linkRelease();
    m_flags.resetArea();
    m_view.setBusy(false);
}

// ---- DCC Twin cabs ---------------------------------------------------------------------------------------

bool CabReadJob::twinDecode(const QString &blockHex)
{
    for (int b = 0; b < 2; ++b) {
        NceCabData rec = m_cabs.cab(b);
        QString entry = blockHex.mid(136 + 32 * b, 32).leftJustified(32, QLatin1Char('0')) + QStringLiteral("0000");
        rec.Scanned = rec.Detected = true;
        rec.CabType = QStringLiteral("t");
        rec.RecallDepth = 1;
        rec.Active = entry.left(2) != QLatin1String("00");
        rec.Allocated = entry.mid(2, 4) != QLatin1String("0000");
        rec.Loco[0] = entry;
        const int high = decode::hexByte(entry, 1), low = decode::hexByte(entry, 2);
        if (high != 0 || low != 0) {
            decode::RecallEntry e = decode::recallEntry(entry);
            const auto item = m_items.findItem(e.searchText(), e.isLong());
            if (item) {
                const int ctl = m_items.controller(*item);
                if (ctl >= 1 && ctl <= 31) {
                    m_cabs.setCab(b, rec);
                    conflictMessage(*item, two(b));
                    m_link.askCabRescan();
                    m_flags.endScanStep();
                    f.linkRelease();
                    return false;
                }
                const bool forward = decode::hexByte(entry, 15) & 0x80;
                int b3 = decode::hexByte(entry, 3);
                b3 = forward ? (b3 | 6) : ((b3 & 0xFB) | 2);
                entry.replace(6, 2, hex2(b3));
                rec.Loco[0] = entry;
                CabEntryState st = e.state;
                st.forward = forward;
                st.steps128 = true;
                m_items.holdByCab(*item, b, true, st);
            }
        }
        rec.DataLoaded = true;
        m_cabs.setCab(b, rec);
    }
    m_flags.twinCabsRead();
    f.linkRelease();
    f.sendNop();
    return true;
}
