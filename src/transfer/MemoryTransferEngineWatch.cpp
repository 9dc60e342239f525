// The memory watch: the chosen bytes read over and over until the window pauses or closes.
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

using engine::hex4;
using engine::op;
using nce::Op;

void MemoryTransferEngine::cancelWatch()
{
    g.transfersOwned().bNCEView = false;
    m_pending = 0;
    m_watchdogAt.reset();
    m_link.setMemAccess(false);
}

void MemoryTransferEngine::requestWatchPause() { s.bNCEViewPause = true; }

void MemoryTransferEngine::watchSerialStep()
{
    if (!tagOk() || m_reply.received() != 16) {
        watchFail();
        return;
    }
    const std::uint32_t a = addr();
    QString line = hex4(a);
    for (int g = 0; g < 4; ++g)
        line += QStringLiteral("  ") + m_reply.dataHex(4 * g, 4);
    s.sNCEBackup += line + QLatin1String(backup::kCrLf);
    if (!nextSerialBlock(a)) {
        watchPassEnd();
        return;
    }
    m_view.watchLamp(ScanLamp::Yellow);
    send(command({op(Op::ReadMem16), s.byMemAddrHi, s.byMemAddrLo}));
}

void MemoryTransferEngine::watchUsbStep()
{
    if (!tagOk() || m_reply.received() != s.iRespBytes) {
        watchFail();
        return;
    }
    if (s.iRespCount == 0) {
        m_view.watchLamp(ScanLamp::Yellow);
        nextTag(4);
        s.iRespCount = 1;
        s.iRespBytes = 4;
        send(command({op(Op::ReadMemAtPointer), 4}));
        return;
    }
    const std::uint32_t a = addr();
    if (s.iRespCount == 1)
        s.sNCEBackup += hex4(a);
    s.sNCEBackup += QStringLiteral("  ") + m_reply.dataHex(0, 4);
    if (s.iRespCount == 4)
        s.sNCEBackup += QLatin1String(backup::kCrLf);
    const std::uint32_t next = a + 4;
    if (next > s.lngEndAddr || next >= nce::mem::kUsbTop) {
        watchPassEnd();
        return;
    }
    s.iRespCount = s.iRespCount == 4 ? 1 : s.iRespCount + 1;
    setAddr(next);
    nextTag(4);
    send(command({op(Op::ReadMemAtPointer), 4}));
}

void MemoryTransferEngine::watchPassEnd()
{
    m_view.watchText(s.sNCEBackup);
    s.sNCEBackup.clear();
    if (s.bNCEViewPause) {
        s.iRespCount = 0;
        g.transfersOwned().bNCEView = false;
        linkRelease();
        s.bNCEViewPause = false;
        m_view.watchPaused();
        m_view.watchLamp(ScanLamp::Red);
        return;
    }
    m_view.watchLamp(ScanLamp::Green);
    setAddr(s.lngStartAddr);
    if (usb()) {
        nextTag(1);
        sendSetPointer();
    } else {
        s.byNCESeq = 0x20;
        s.byNCEMemResp = 0x30;
        s.byExpectTag = 0x20;
        send(command({op(Op::ReadMem16), s.byMemAddrHi, s.byMemAddrLo}));
    }
}

void MemoryTransferEngine::watchFail()
{
    m_view.watchClose();
    g.transfersOwned().bNCEView = false;
    s.bNCEViewPause = false;
    m_view.setBusy(false);
    failureMessage(false);
    s.sNCEBackup.clear();
    linkRelease();
    flagReset();
    interfaceRelease();
}
