// Restores: the text checked whole, then 16-byte block writes on the serial PowerPro and single-byte writes
// behind the NCE USB interface, the combined restore walking its groups.
#include "transfer/TransferEngine.h"

#include "server/NceProtocol.h"
#include "transfer/BackupText.h"
#include "transfer/MemoryDecoders.h"
#include "transfer/TransferLink.h"
#include "transfer/TransferState.h"
#include "transfer/TransferTables.h"
#include "transfer/TransferView.h"

#include <algorithm>

using nce::Op;

namespace {

int op(Op o)
{
    return static_cast<int>(o);
}

QString hexNoPad(std::uint32_t a)
{
    return QString::number(a, 16).toUpper();
}

} // namespace

QString TransferEngine::startMemoryWrite()
{
    const RestoreCheck check = s.iNCEMemArea == 5
                                   ? backup::checkCombo(s.sNCERestore, systemKind())
                                   : backup::checkRestore(s.sNCERestore, s.iNCEMemArea, systemKind(),
                                                          s.lngStartAddr, s.lngEndAddr);
    if (!check.ok()) {
        m_view.message(check.error, QStringLiteral("Incorrect File Format"), MessageIcon::Exclamation);
        if (s.iNCEMemArea == 0)
            m_view.memFailed();
        else
            m_view.closeProgress();
        s.bCabAutoPoll = true;
        interfaceRelease();
        if (s.bMacroRest) {
            s.bNCERestOK = false;
            s.bMacroRest = false;
            m_view.macroRestoreComplete(false);
        }
        return check.error;
    }
    s.restoreData = check.bytes;
    if (s.iNCEMemArea == 5) {
        s.lngStartAddr = backup::comboAddresses(systemKind()).first();
        s.lngEndAddr = nce::mem::kComboEnd;
        s.iMemGroup = 0;
        s.iMemCount = 0;
    }
    if (usb() && s.lngEndAddr > nce::mem::kUsbLast)
        s.lngEndAddr = nce::mem::kUsbLast;
    if (s.iNCEMemArea == 0)
        m_memRetries = 0;
    s.bNCERestore = true;
    s.bRestoreNOP = false;
    takeLink();
    s.byNCESeq = 0x20;
    s.byNCEMemResp = 0x21;
    s.byExpectTag = 0x20;
    setAddr(s.lngStartAddr);
    if (s.iNCEMemArea == 0)
        m_view.memAddress(QStringLiteral("Address : ") + hexNoPad(s.lngStartAddr));
    if (usb()) {
        s.lngRestorePos = 0;
        s.iRespCount = 0;
        s.iRespBytes = 1;
        send(command({op(Op::SetMemPointer), s.byMemAddrHi, s.byMemAddrLo}));
    } else {
        s.lngRestorePos = 1;
        QByteArray c = command({op(Op::WriteMem16), s.byMemAddrHi, s.byMemAddrLo, 16});
        c.append(s.restoreData.mid(0, 16));
        c[0] = static_cast<char>(c.size() - 2);
        send(c);
    }
    return {};
}

bool TransferEngine::restoreReplyGood() const
{
    return m_reply.complete() && m_reply.tag() == s.byExpectTag && m_reply.received() == 1
           && m_reply.data(1) == nce::kAck;
}

void TransferEngine::restoreProgress(std::uint32_t a)
{
    double pct = 0;
    if (s.iNCEMemArea == 5) {
        const int total = 104 * s.iNumDetCabs + (twin() ? 508 : 416);
        pct = 100.0 * s.iMemCount / total;
    } else {
        const double span = double(s.lngEndAddr) - double(s.lngStartAddr) + 16.0;
        pct = (double(a) - double(s.lngStartAddr)) * 100.0 / span;
    }
    pct = std::clamp(pct, 0.0, 100.0);
    if (s.iNCEMemArea == 0) {
        m_view.memAddress(QStringLiteral("Address : ") + hexNoPad(a));
        m_view.memProgress(pct);
    } else {
        m_view.setProgress(pct);
    }
}

void TransferEngine::serialRestoreStep()
{
    s.byReplyTag = static_cast<std::uint8_t>(m_reply.tag());
    if (!restoreReplyGood()) {
        restoreFail();
        return;
    }
    const std::uint32_t next = addr() + 16;
    if (next > s.lngEndAddr || next >= nce::mem::kPowerProTop) {
        restoreComplete();
        return;
    }
    if ((s.lngRestorePos - 1) % 64 == 0 && s.lngRestorePos != 1 && !s.bRestoreNOP) {
        // The command station takes a breath after every fourth block.
        s.bRestoreNOP = true;
        nextTag(1);
        send(command({op(Op::Nop)}));
        return;
    }
    s.bRestoreNOP = false;
    s.lngRestorePos += 16;
    const QByteArray block = s.restoreData.mid(s.lngRestorePos - 1, 16);
    if (block.size() != 16) {
        restoreFail();
        return;
    }
    nextTag(1);
    setAddr(next);
    restoreProgress(next);
    QByteArray c = command({op(Op::WriteMem16), s.byMemAddrHi, s.byMemAddrLo, 16});
    c.append(block);
    c[0] = static_cast<char>(c.size() - 2);
    sendLater(c, m_timing.restorePause);
}

void TransferEngine::restoreMove(std::uint32_t a, int respCount)
{
    nextTag(1);
    setAddr(a);
    s.iRespCount = respCount;
    s.iRespBytes = 1;
    send(command({op(Op::SetMemPointer), s.byMemAddrHi, s.byMemAddrLo}));
}

bool TransferEngine::comboRestoreBoundary(std::uint32_t a)
{
    const QString who = twin() ? QStringLiteral("DCC Twin")
                        : s.iSystemType == 2 ? QStringLiteral("SmartBooster") : QStringLiteral("PowerCab");
    auto caption = [&](const QString& part) {
        m_view.setProgressCaption(QStringLiteral("NCE Data Transfer - ") + who + QLatin1Char(' ') + part);
    };
    switch (s.iMemGroup) {
    case 0:
        if (s.iRespCount != 32)
            return false;
        if (twin()) {
            s.lngRestorePos += 12;
            s.iMemGroup = 3;
            restoreMove(nce::kTwinCabBlock);
        } else {
            s.iMemGroup = 1;
            s.iDetCabIndex = 1;
            s.iRestCabNo = 2;
            caption(QStringLiteral("Cab 02"));
            restoreMove(0x0220);
        }
        return true;
    case 3:
        if (s.iRespCount != nce::mem::kDccTwinWritable)
            return false;
        s.lngRestorePos += 8;
        s.iMemGroup = 1;
        s.iDetCabIndex = 1;
        s.iRestCabNo = 2;
        caption(QStringLiteral("Cab 02"));
        restoreMove(0x0220);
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
            const int n = s.iDetCabIndex < 64 ? s.DetCabList[s.iDetCabIndex] : 0;
            if (n >= 2 && n <= 7) {
                const int step = n - s.iRestCabNo - 1;
                a = static_cast<std::uint32_t>(static_cast<int>(a) + step * 256);
                s.lngRestorePos += step * 112;
                s.iRestCabNo = n;
                ++s.iDetCabIndex;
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

void TransferEngine::usbRestoreStep()
{
    s.byReplyTag = static_cast<std::uint8_t>(m_reply.tag());
    if (!restoreReplyGood()) {
        restoreFail();
        return;
    }
    const std::uint32_t a = addr();
    if (s.iNCEMemArea == 5 && s.iRespCount != 0 && comboRestoreBoundary(a))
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
    if (s.iNCEMemArea == 5) {
        ++s.iRespCount;
        ++s.iMemCount;
    }
    nextTag(1);
    restoreProgress(a);
    send(command({op(Op::WriteMemAtPointer), byte}));
    setAddr(a + 1);
}

void TransferEngine::scanTablesReset()
{
    s.CabScanPages.fill(0);
    s.DetCabList.fill(0);
    s.DetAIUList.fill(0);
    s.sCabStatusHex = QString(126, QLatin1Char('0'));
    s.byNextCabPage = 137;
    s.CabScanPages[1] = 138;
    s.iCabScanCount = 2;
    s.iCabDataIndex = 0;
    s.iNumDetCabs = 0;
    s.bNCEAIURead = false;
    s.iNumDetAIUs = 0;
    s.iCabReadStep = 1;
}

void TransferEngine::restoreComplete()
{
    const int area = s.iNCEMemArea;
    if (area == 0)
        m_view.memClose();
    else
        m_view.closeProgress();
    m_view.setBusy(false);
    static const char* const done[] = {"Selected Data Restored ", "System Data Restored ", "Macro Data Restored ",
                                       "Consist Data Restored ", "Handheld Data Restored "};
    const QString title = QStringLiteral("NCE Restore Complete");
    if (!usb()) {
        m_view.message(QLatin1String(done[std::clamp(area, 0, 4)]), title, MessageIcon::Information);
        s.bNCERestore = false;
        s.bNCERestOK = true;
        linkRelease();
        flagReset();
        interfaceRelease();
        if (s.bMacroRest) {
            s.bMacroRest = false;
            m_view.macroRestoreComplete(true);
        }
        return;
    }
    if (area == 5) {
        const qsizetype from = twin() ? 816 : 704;
        decode::consistsAfterComboRestore(m_tables, s.restoreData.mid(from, 128));
    }
    if (s.bComboLoadAuto) {
        m_view.restoreStatusPanel();
        scanTablesReset();
        s.bComboLoadAuto = false;
        s.bLoadComboSyst = false;
    } else if (s.bManComboRest) {
        interfaceRelease();
        m_view.restoreStatusPanel();
        scanTablesReset();
        s.bManComboRest = false;
        s.bLoadedCnst = false;
        s.bLoadNCECnst = true;
        s.bUserNCECabScan = true;
        s.bNCECabRescan = true;
    } else {
        QString text = QLatin1String(done[std::clamp(area, 0, 4)]);
        if (area == 5)
            text = twin() ? QStringLiteral("DCC Twin Data Restored ")
                   : s.iSystemType == 2 ? QStringLiteral("SmartBooster Data Restored ")
                                        : QStringLiteral("PowerCab Data Restored ");
        m_view.message(text, title, MessageIcon::Information);
        interfaceRelease();
        if (s.bMacroRest) {
            s.bMacroRest = false;
            s.bNCERestOK = true;
            m_view.macroRestoreComplete(true);
        }
    }
    s.bNCERestore = false;
    s.bNCERestOK = true;
    linkRelease();
    flagReset();
    s.bWaitCabPoll = false;
}

void TransferEngine::restoreFail()
{
    if (s.iNCEMemArea == 0 && !s.bNCERetry) {
        s.bNCERetry = true;
        m_view.memRetries(++m_memRetries);
        nextTag(1);
        if (usb()) {
            // Point at the byte that failed and write it again.
            if (m_lastWasWrite) {
                setAddr(addr() - 1);
                s.lngRestorePos -= 1;
            }
            restoreProgress(addr());
            s.iRespCount = 0;
            s.iRespBytes = 1;
            send(command({op(Op::SetMemPointer), s.byMemAddrHi, s.byMemAddrLo}));
        } else {
            restoreProgress(addr());
            QByteArray c = command({op(Op::WriteMem16), s.byMemAddrHi, s.byMemAddrLo, 16});
            c.append(s.restoreData.mid(s.lngRestorePos - 1, 16));
            c[0] = static_cast<char>(c.size() - 2);
            send(c);
        }
        return;
    }
    m_view.setBusy(false);
    s.bNCERestore = false;
    s.bRestoreNOP = false;
    if (s.iNCEMemArea != 0) {
        m_view.closeProgress();
        if (usb()) {
            s.bConnected = false;
            m_view.connectionLost();
        }
        failureMessage(true);
    } else {
        s.bNCERetry = false;
        m_view.memFailed();
    }
    linkRelease();
    flagReset();
    interfaceRelease();
    if (s.bMacroRest) {
        s.bNCERestOK = false;
        s.bMacroRest = false;
        m_view.macroRestoreComplete(false);
    }
}
