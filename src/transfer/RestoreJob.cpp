#include "transfer/RestoreJob.h"

#include "core/MorvaneState.h"
#include "nce/MemoryMap.h"
#include "nce/Protocol.h"
#include "transfer/BackupText.h"
#include "transfer/EngineFrame.h"
#include "transfer/EngineSupport.h"
#include "transfer/MemoryDecoders.h"
#include "transfer/TransferLink.h"
#include "transfer/TransferView.h"

#include <algorithm>

using engine::hexNoPad;
using engine::op;
using nce::Op;

RestoreJob::RestoreJob(EngineFrame &frame, const JobServices &services)
    : JobContext(frame, services)
{
}

bool RestoreJob::running() const { return g.transfers().bNCERestore; }

void RestoreJob::step() { f.usb() ? usbRestoreStep() : serialRestoreStep(); }

QString RestoreJob::startMemoryWrite(const WriteRequest &request)
{
    m_flags.beginRestore(request.area, request.purpose == WritePurpose::MacroWindow);
    m_afterConnect = request.afterConnect;
    f.setRange(request.start, request.end);
    const RestoreCheck check = g.transfers().iNCEMemArea == nce::MemArea::Combined
                                   ? backup::checkCombo(request.text, f.systemKind())
                                   : backup::checkRestore(request.text, g.transfers().iNCEMemArea, f.systemKind(),
                                                          f.rangeStart(), f.rangeEnd());
    if (!check.ok()) {
        m_view.message(check.error, QStringLiteral("Incorrect File Format"), MessageIcon::Exclamation);
        if (g.transfers().iNCEMemArea == nce::MemArea::Memory)
            m_view.memFailed();
        else
            m_view.closeProgress();
        // Nothing was sent: the area goes back too, so that whoever waits for the transfer's end stops waiting.
        m_flags.resetArea();
        g.pollGate.releaseTransfer();
        f.interfaceRelease();
        if (g.transfers().bMacroRest) {
            m_flags.endMacroRestore();
            m_view.macroRestoreComplete(false);
        }
        return check.error;
    }
    m_bytes = check.bytes;
    // Each transfer starts from its own clean counters and with its one retry, however the last one ended.
    m_retried = false;
    m_group = 0;
    m_count = 0;
    if (g.transfers().iNCEMemArea == nce::MemArea::Combined) {
        f.setRange(backup::comboAddresses(f.systemKind()).first(), nce::mem::kComboEnd);
    }
    if (f.usb())
        f.limitRangeEnd(nce::mem::kUsbLast);
    if (g.transfers().iNCEMemArea == nce::MemArea::Memory)
        f.resetRetries();
    f.begin(*this);
    m_flags.restoreStarted();
    m_breath = false;
    f.takeLink();
    f.startTags(0x21);
    f.setAddr(f.rangeStart());
    if (g.transfers().iNCEMemArea == nce::MemArea::Memory)
        m_view.memAddress(QStringLiteral("Address : ") + hexNoPad(f.rangeStart()));
    if (f.usb()) {
        m_pos = 0;
        m_respCount = 0;
        f.sendSetPointer();
    } else {
        m_pos = 1;
        f.send(f.writeCommand({op(Op::WriteMem16), f.addrHi(), f.addrLo(), 16}, m_bytes.mid(0, 16)));
    }
    return {};
}

void RestoreJob::restoreProgress(std::uint32_t a)
{
    double pct = 0;
    if (g.transfers().iNCEMemArea == nce::MemArea::Combined) {
        const int total = 104 * g.transfers().iNumDetCabs + (f.twin() ? 508 : 416);
        pct = 100.0 * m_count / total;
    } else {
        const double span = double(f.rangeEnd()) - double(f.rangeStart()) + 16.0;
        pct = (double(a) - double(f.rangeStart())) * 100.0 / span;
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
    if (!f.restoreReplyGood()) {
        restoreFail();
        return;
    }
    const std::uint32_t next = f.addr() + 16;
    if (next > f.rangeEnd() || next >= nce::mem::kPowerProTop) {
        restoreComplete();
        return;
    }
    if ((m_pos - 1) % 64 == 0 && m_pos != 1 && !m_breath) {
        // The command station takes a breath after every fourth block.
        m_breath = true;
        f.nextTag(1);
        f.send(f.command({op(Op::Nop)}));
        return;
    }
    m_breath = false;
    m_pos += 16;
    const QByteArray block = m_bytes.mid(m_pos - 1, 16);
    if (block.size() != 16) {
        restoreFail();
        return;
    }
    f.nextTag(1);
    f.setAddr(next);
    restoreProgress(next);
    const QByteArray c = f.writeCommand({op(Op::WriteMem16), f.addrHi(), f.addrLo(), 16}, block);
    f.sendLater(c, f.timing().restorePause);
}

void RestoreJob::restoreMove(std::uint32_t a, int respCount)
{
    f.nextTag(1);
    f.setAddr(a);
    m_respCount = respCount;
    f.expectReply(1);
    f.send(f.command({op(Op::SetMemPointer), f.addrHi(), f.addrLo()}));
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
        m_group = 1;
        m_flags.firstRestoredCab();
        m_cab = 2;
        caption(QStringLiteral("Cab 02"));
        restoreMove(0x0220);
    };
    switch (m_group) {
    case 0:
        if (m_respCount != 32)
            return false;
        if (f.twin()) {
            m_pos += 12;
            m_group = 3;
            restoreMove(nce::kTwinCabBlock);
        } else {
            firstCab();
        }
        return true;
    case 3:
        if (m_respCount != nce::mem::kDccTwinWritable)
            return false;
        m_pos += 8;
        firstCab();
        return true;
    case 1:
        if (m_respCount == 32) {
            m_pos += 4;
            restoreMove(a + 60, 33);
            return true;
        }
        if (m_respCount == 105) {
            a += 92;
            m_pos += 4;
            const int n = g.transfers().iDetCabIndex < 64 ? g.transfers().DetCabList[g.transfers().iDetCabIndex] : 0;
            if (n >= 2 && n <= 7) {
                const int step = n - m_cab - 1;
                a = static_cast<std::uint32_t>(static_cast<int>(a) + step * 256);
                m_pos += step * 112;
                m_cab = n;
                m_flags.nextRestoredCab();
            } else {
                a += static_cast<std::uint32_t>((7 - m_cab) * 256);
                m_pos += (7 - m_cab) * 112;
            }
            if (a == 0x0820) {
                m_group = 2;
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
        if (m_respCount != 128)
            return false;
        m_group = 4;
        caption(QStringLiteral("Macros"));
        restoreMove(nce::kUsbMacroArea);
        return true;
    default:
        return false;
    }
}

void RestoreJob::usbRestoreStep()
{
    if (!f.restoreReplyGood()) {
        restoreFail();
        return;
    }
    const std::uint32_t a = f.addr();
    if (g.transfers().iNCEMemArea == nce::MemArea::Combined && m_respCount != 0 && comboRestoreBoundary(a))
        return;
    if (a > f.rangeEnd() || a >= nce::mem::kUsbTop) {
        restoreComplete();
        return;
    }
    m_pos += 1;
    if (m_pos < 1 || m_pos > m_bytes.size()) {
        restoreFail();
        return;
    }
    const int byte = static_cast<std::uint8_t>(m_bytes.at(m_pos - 1));
    if (g.transfers().iNCEMemArea == nce::MemArea::Combined) {
        ++m_respCount;
        ++m_count;
    }
    f.nextTag(1);
    restoreProgress(a);
    f.send(f.command({op(Op::WriteMemAtPointer), byte}));
    f.setAddr(a + 1);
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
        m_flags.restoreEnded();
        f.linkRelease();
        f.flagReset();
        f.interfaceRelease();
        if (g.transfers().bMacroRest) {
            m_flags.endMacroRestore();
            m_view.macroRestoreComplete(true);
        }
        return;
    }
    if (area == nce::MemArea::Combined) {
        const qsizetype from = f.twin() ? 816 : 704;
        decode::consistsAfterComboRestore(g, m_bytes.mid(from, 128));
    }
    if (m_afterConnect) {
        m_view.restoreStatusPanel();
        m_flags.scanAfterComboRestore();
        m_afterConnect = false;
        m_link.comboLoadEnded();
    } else if (g.link().bManComboRest) {
        f.interfaceRelease();
        m_view.restoreStatusPanel();
        m_flags.scanAfterComboRestore();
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
            m_flags.endMacroRestore();
            m_view.macroRestoreComplete(true);
        }
    }
    m_flags.restoreEnded();
    f.linkRelease();
    f.flagReset();
    // The link is free now: whoever waits for it has it at once.
    g.pollGate.grantWaiting();
}

void RestoreJob::restoreFail()
{
    if (g.transfers().iNCEMemArea == nce::MemArea::Memory && !m_retried) {
        m_retried = true;
        m_view.memRetries(f.countRetry());
        f.nextTag(1);
        if (f.usb()) {
            // Point at the byte that failed and write it again.
            if (f.lastWasWrite()) {
                f.setAddr(f.addr() - 1);
                m_pos -= 1;
            }
            restoreProgress(f.addr());
            m_respCount = 0;
            f.sendSetPointer();
        } else {
            restoreProgress(f.addr());
            f.send(f.writeCommand({op(Op::WriteMem16), f.addrHi(), f.addrLo(), 16}, m_bytes.mid(m_pos - 1, 16)));
        }
        return;
    }
    m_view.setBusy(false);
    m_flags.restoreEnded();
    m_breath = false;
    if (g.transfers().iNCEMemArea != nce::MemArea::Memory) {
        m_view.closeProgress();
        if (f.usb()) {
            m_link.linkLost(false);
            m_view.connectionLost();
        }
        f.failureMessage(true);
    } else {
        m_retried = false;
        m_view.memFailed();
    }
    f.linkRelease();
    f.flagReset();
    f.interfaceRelease();
    if (g.transfers().bMacroRest) {
        m_flags.endMacroRestore();
        m_view.macroRestoreComplete(false);
    }
}
