#include "transfer/RestoreJob.h"

#include "core/MorvaneState.h"
#include "nce/MemoryMap.h"
#include "nce/Protocol.h"
#include "transfer/BackupText.h"
#include "transfer/EngineFrame.h"
#include "transfer/EngineSupport.h"
#include "transfer/MemoryDecoders.h"
#include "transfer/TransferLink.h"
#include "transfer/TransferState.h"
#include "transfer/TransferView.h"

#include <algorithm>

using engine::hexNoPad;
using engine::op;
using nce::Op;

RestoreJob::RestoreJob(EngineFrame &frame, const JobServices &services, TransferState &state)
    : f(frame), g(services.g), s(state), m_link(services.link), m_view(services.view)
{
}

bool RestoreJob::running() const { return g.transfers().bNCERestore; }

void RestoreJob::step() { f.usb() ? usbRestoreStep() : serialRestoreStep(); }

QString RestoreJob::startMemoryWrite(const WriteRequest &request)
{
    g.transfersOwned().iNCEMemArea = request.area;
    g.transfersOwned().bMacroRest = request.purpose == WritePurpose::MacroWindow;
    s.bComboLoadAuto = request.afterConnect;
    s.lngStartAddr = request.start;
    s.lngEndAddr = request.end;
    s.sNCERestore = request.text;
    const RestoreCheck check = g.transfers().iNCEMemArea == nce::MemArea::Combined
                                   ? backup::checkCombo(s.sNCERestore, f.systemKind())
                                   : backup::checkRestore(s.sNCERestore, g.transfers().iNCEMemArea, f.systemKind(),
                                                          s.lngStartAddr, s.lngEndAddr);
    if (!check.ok()) {
        m_view.message(check.error, QStringLiteral("Incorrect File Format"), MessageIcon::Exclamation);
        if (g.transfers().iNCEMemArea == nce::MemArea::Memory)
            m_view.memFailed();
        else
            m_view.closeProgress();
        // Nothing was sent: the area goes back too, so that whoever waits for the transfer's end stops waiting.
        g.transfersOwned().iNCEMemArea = nce::MemArea::Memory;
        g.pollGate.releaseTransfer();
        f.interfaceRelease();
        if (g.transfers().bMacroRest) {
            g.transfersOwned().bMacroRest = false;
            m_view.macroRestoreComplete(false);
        }
        return check.error;
    }
    s.restoreData = check.bytes;
    // Each transfer starts from its own clean counters and with its one retry, however the last one ended.
    s.bNCERetry = false;
    s.iMemGroup = 0;
    s.iMemCount = 0;
    if (g.transfers().iNCEMemArea == nce::MemArea::Combined) {
        s.lngStartAddr = backup::comboAddresses(f.systemKind()).first();
        s.lngEndAddr = nce::mem::kComboEnd;
    }
    if (f.usb() && s.lngEndAddr > nce::mem::kUsbLast)
        s.lngEndAddr = nce::mem::kUsbLast;
    if (g.transfers().iNCEMemArea == nce::MemArea::Memory)
        f.resetRetries();
    f.begin(*this);
    g.transfersOwned().bNCERestore = true;
    s.bRestoreNOP = false;
    f.takeLink();
    s.byNCESeq = 0x20;
    s.byNCEMemResp = 0x21;
    s.byExpectTag = 0x20;
    f.setAddr(s.lngStartAddr);
    if (g.transfers().iNCEMemArea == nce::MemArea::Memory)
        m_view.memAddress(QStringLiteral("Address : ") + hexNoPad(s.lngStartAddr));
    if (f.usb()) {
        s.lngRestorePos = 0;
        f.sendSetPointer();
    } else {
        s.lngRestorePos = 1;
        f.send(f.writeCommand({op(Op::WriteMem16), s.byMemAddrHi, s.byMemAddrLo, 16}, s.restoreData.mid(0, 16)));
    }
    return {};
}

void RestoreJob::restoreProgress(std::uint32_t a)
{
    double pct = 0;
    if (g.transfers().iNCEMemArea == nce::MemArea::Combined) {
        const int total = 104 * g.transfers().iNumDetCabs + (f.twin() ? 508 : 416);
        pct = 100.0 * s.iMemCount / total;
    } else {
        const double span = double(s.lngEndAddr) - double(s.lngStartAddr) + 16.0;
        pct = (double(a) - double(s.lngStartAddr)) * 100.0 / span;
    }
    pct = std::clamp(pct, 0.0, 100.0);
    if (g.transfers().iNCEMemArea == nce::MemArea::Memory) {
        m_view.memAddress(QStringLiteral("Address : ") + hexNoPad(a));
        m_view.memProgress(pct);
    } else {
        m_view.setProgress(pct);
    }
}

void RestoreJob::serialRestoreStep()
{
    s.byReplyTag = static_cast<std::uint8_t>(f.reply().tag());
    if (!f.restoreReplyGood()) {
        restoreFail();
        return;
    }
    const std::uint32_t next = f.addr() + 16;
    if (next > s.lngEndAddr || next >= nce::mem::kPowerProTop) {
        restoreComplete();
        return;
    }
    if ((s.lngRestorePos - 1) % 64 == 0 && s.lngRestorePos != 1 && !s.bRestoreNOP) {
        // The command station takes a breath after every fourth block.
        s.bRestoreNOP = true;
        f.nextTag(1);
        f.send(f.command({op(Op::Nop)}));
        return;
    }
    s.bRestoreNOP = false;
    s.lngRestorePos += 16;
    const QByteArray block = s.restoreData.mid(s.lngRestorePos - 1, 16);
    if (block.size() != 16) {
        restoreFail();
        return;
    }
    f.nextTag(1);
    f.setAddr(next);
    restoreProgress(next);
    const QByteArray c = f.writeCommand({op(Op::WriteMem16), s.byMemAddrHi, s.byMemAddrLo, 16}, block);
    f.sendLater(c, f.timing().restorePause);
}

void RestoreJob::restoreMove(std::uint32_t a, int respCount)
{
    f.nextTag(1);
    f.setAddr(a);
    s.iRespCount = respCount;
    s.iRespBytes = 1;
    f.send(f.command({op(Op::SetMemPointer), s.byMemAddrHi, s.byMemAddrLo}));
}

bool RestoreJob::comboRestoreBoundary(std::uint32_t a)
{
    const QString who = f.twin()                                       ? QStringLiteral("DCC Twin")
                        : g.link().iSystemType == nce::SystemKind::SB5 ? QStringLiteral("SmartBooster")
                                                                       : QStringLiteral("PowerCab");
    auto caption = [&](const QString &part) {
        m_view.setProgressCaption(QStringLiteral("NCE Data Transfer - ") + who + QLatin1Char(' ') + part);
    };
    auto firstCab = [&] {
        s.iMemGroup = 1;
        g.transfersOwned().iDetCabIndex = 1;
        s.iRestCabNo = 2;
        caption(QStringLiteral("Cab 02"));
        restoreMove(0x0220);
    };
    switch (s.iMemGroup) {
    case 0:
        if (s.iRespCount != 32)
            return false;
        if (f.twin()) {
            s.lngRestorePos += 12;
            s.iMemGroup = 3;
            restoreMove(nce::kTwinCabBlock);
        } else {
            firstCab();
        }
        return true;
    case 3:
        if (s.iRespCount != nce::mem::kDccTwinWritable)
            return false;
        s.lngRestorePos += 8;
        firstCab();
        return true;
    case 1:
        if (s.iRespCount == 32) {
            s.lngRestorePos += 4;
            restoreMove(a + 60, 33);
            return true;
        }
        if (s.iRespCount == 105) {
            a += 92;
            s.lngRestorePos += 4;
            const int n = g.transfers().iDetCabIndex < 64 ? g.transfers().DetCabList[g.transfers().iDetCabIndex] : 0;
            if (n >= 2 && n <= 7) {
                const int step = n - s.iRestCabNo - 1;
                a = static_cast<std::uint32_t>(static_cast<int>(a) + step * 256);
                s.lngRestorePos += step * 112;
                s.iRestCabNo = n;
                ++g.transfersOwned().iDetCabIndex;
            } else {
                a += static_cast<std::uint32_t>((7 - s.iRestCabNo) * 256);
                s.lngRestorePos += (7 - s.iRestCabNo) * 112;
            }
            if (a == 0x0820) {
                s.iMemGroup = 2;
                caption(QStringLiteral("Consists"));
                restoreMove(nce::kUsbConsistArea);
            } else {
                caption(QStringLiteral("Cab %1").arg(a / 256, 2, 10, QLatin1Char('0')));
                restoreMove(a);
            }
            return true;
        }
        return false;
    case 2:
        if (s.iRespCount != 128)
            return false;
        s.iMemGroup = 4;
        caption(QStringLiteral("Macros"));
        restoreMove(nce::kUsbMacroArea);
        return true;
    default:
        return false;
    }
}

void RestoreJob::usbRestoreStep()
{
    s.byReplyTag = static_cast<std::uint8_t>(f.reply().tag());
    if (!f.restoreReplyGood()) {
        restoreFail();
        return;
    }
    const std::uint32_t a = f.addr();
    if (g.transfers().iNCEMemArea == nce::MemArea::Combined && s.iRespCount != 0 && comboRestoreBoundary(a))
        return;
    if (a > s.lngEndAddr || a >= nce::mem::kUsbTop) {
        restoreComplete();
        return;
    }
    s.lngRestorePos += 1;
    if (s.lngRestorePos < 1 || s.lngRestorePos > s.restoreData.size()) {
        restoreFail();
        return;
    }
    const int byte = static_cast<std::uint8_t>(s.restoreData.at(s.lngRestorePos - 1));
    if (g.transfers().iNCEMemArea == nce::MemArea::Combined) {
        ++s.iRespCount;
        ++s.iMemCount;
    }
    f.nextTag(1);
    restoreProgress(a);
    f.send(f.command({op(Op::WriteMemAtPointer), byte}));
    f.setAddr(a + 1);
}

void RestoreJob::scanTablesReset()
{
    g.transfersOwned().CabScanPages.fill(0);
    g.transfersOwned().DetCabList.fill(0);
    g.transfersOwned().DetAIUList.fill(0);
    g.transfersOwned().byNextCabPage = 137;
    g.transfersOwned().CabScanPages[1] = 138;
    g.transfersOwned().iCabScanCount = 2;
    g.transfersOwned().iCabDataIndex = 0;
    g.transfersOwned().iNumDetCabs = 0;
    g.transfersOwned().bNCEAIURead = false;
    g.transfersOwned().iNumDetAIUs = 0;
    g.transfersOwned().iCabReadStep = 1;
}

void RestoreJob::restoreComplete()
{
    const nce::MemArea area = g.transfers().iNCEMemArea;
    if (area == nce::MemArea::Memory)
        m_view.memClose();
    else
        m_view.closeProgress();
    m_view.setBusy(false);
    static const char *const done[] = {"Selected Data Restored ", "System Data Restored ", "Macro Data Restored ",
                                       "Consist Data Restored ", "Handheld Data Restored "};
    const QString title = QStringLiteral("NCE Restore Complete");
    if (!f.usb()) {
        m_view.message(QLatin1String(done[std::clamp(static_cast<int>(area), 0, 4)]), title, MessageIcon::Information);
        g.transfersOwned().bNCERestore = false;
        f.linkRelease();
        f.flagReset();
        f.interfaceRelease();
        if (g.transfers().bMacroRest) {
            g.transfersOwned().bMacroRest = false;
            m_view.macroRestoreComplete(true);
        }
        return;
    }
    if (area == nce::MemArea::Combined) {
        const qsizetype from = f.twin() ? 816 : 704;
        decode::consistsAfterComboRestore(g, s.restoreData.mid(from, 128));
    }
    if (s.bComboLoadAuto) {
        m_view.restoreStatusPanel();
        scanTablesReset();
        s.bComboLoadAuto = false;
        m_link.comboLoadEnded();
    } else if (g.link().bManComboRest) {
        f.interfaceRelease();
        m_view.restoreStatusPanel();
        scanTablesReset();
        m_link.comboRestoreEnded();
    } else {
        QString text = QLatin1String(done[std::clamp(static_cast<int>(area), 0, 4)]);
        if (area == nce::MemArea::Combined)
            text = f.twin()                                       ? QStringLiteral("DCC Twin Data Restored ")
                   : g.link().iSystemType == nce::SystemKind::SB5 ? QStringLiteral("SmartBooster Data Restored ")
                                                                  : QStringLiteral("PowerCab Data Restored ");
        m_view.message(text, title, MessageIcon::Information);
        f.interfaceRelease();
        if (g.transfers().bMacroRest) {
            g.transfersOwned().bMacroRest = false;
            m_view.macroRestoreComplete(true);
        }
    }
    g.transfersOwned().bNCERestore = false;
    f.linkRelease();
    f.flagReset();
    // The link is free now: whoever waits for it has it at once.
    g.pollGate.grantWaiting();
}

void RestoreJob::restoreFail()
{
    if (g.transfers().iNCEMemArea == nce::MemArea::Memory && !s.bNCERetry) {
        s.bNCERetry = true;
        m_view.memRetries(f.countRetry());
        f.nextTag(1);
        if (f.usb()) {
            // Point at the byte that failed and write it again.
            if (f.lastWasWrite()) {
                f.setAddr(f.addr() - 1);
                s.lngRestorePos -= 1;
            }
            restoreProgress(f.addr());
            f.sendSetPointer();
        } else {
            restoreProgress(f.addr());
            f.send(f.writeCommand({op(Op::WriteMem16), s.byMemAddrHi, s.byMemAddrLo, 16},
                                  s.restoreData.mid(s.lngRestorePos - 1, 16)));
        }
        return;
    }
    m_view.setBusy(false);
    g.transfersOwned().bNCERestore = false;
    s.bRestoreNOP = false;
    if (g.transfers().iNCEMemArea != nce::MemArea::Memory) {
        m_view.closeProgress();
        if (f.usb()) {
            m_link.linkLost(false);
            m_view.connectionLost();
        }
        f.failureMessage(true);
    } else {
        s.bNCERetry = false;
        m_view.memFailed();
    }
    f.linkRelease();
    f.flagReset();
    f.interfaceRelease();
    if (g.transfers().bMacroRest) {
        g.transfersOwned().bMacroRest = false;
        m_view.macroRestoreComplete(false);
    }
}
