#include "transfer/WatchJob.h"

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
#include "transfer/TransferState.h"
#include "transfer/TransferView.h"

using engine::hex4;
using engine::op;
using nce::Op;

WatchJob::WatchJob(EngineFrame &frame, const JobServices &services, TransferState &state)
    : f(frame), g(services.g), s(state), m_link(services.link), m_view(services.view)
{
}

bool WatchJob::running() const { return g.transfers().bNCEView; }

void WatchJob::step() { f.usb() ? watchUsbStep() : watchSerialStep(); }

void WatchJob::startWatch(const ReadRequest &request)
{
    f.begin(*this);
    g.transfersOwned().iNCEMemArea = request.area;
    s.lngStartAddr = request.start;
    s.lngEndAddr = request.end;
    g.transfersOwned().bNCEBackup = g.transfersOwned().bNCETurns = false;
    g.transfersOwned().bNCEView = true;
    s.sNCEBackup.clear();
    s.iRespCount = 0;
    s.iRespBytes = 1;
    if (f.usb() && s.lngEndAddr > nce::mem::kUsbLast)
        s.lngEndAddr = nce::mem::kUsbLast;
    // The watch shows every pass as read: its reads are not read twice.
    f.check().restart(false);
    f.takeLink();
    s.byNCESeq = 0x20;
    s.byExpectTag = 0x20;
    f.setAddr(s.lngStartAddr);
    if (f.usb()) {
        s.byNCEMemResp = 0x21;
        f.send(f.command({op(Op::SetMemPointer), s.byMemAddrHi, s.byMemAddrLo}));
    } else {
        s.byNCEMemResp = 0x30;
        f.send(f.command({op(Op::ReadMem16), s.byMemAddrHi, s.byMemAddrLo}));
    }
}

void WatchJob::cancelWatch()
{
    g.transfersOwned().bNCEView = false;
    if (f.activeJob() == this)
        f.forgetReply();
    m_link.setMemAccess(false);
}

void WatchJob::requestWatchPause() { s.bNCEViewPause = true; }

void WatchJob::watchSerialStep()
{
    if (!f.tagOk() || f.reply().received() != 16) {
        watchFail();
        return;
    }
    const std::uint32_t a = f.addr();
    QString line = hex4(a);
    for (int g = 0; g < 4; ++g)
        line += QStringLiteral("  ") + f.reply().dataHex(4 * g, 4);
    s.sNCEBackup += line + QLatin1String(backup::kCrLf);
    if (!f.nextSerialBlock(a)) {
        watchPassEnd();
        return;
    }
    m_view.watchLamp(ScanLamp::Yellow);
    f.send(f.command({op(Op::ReadMem16), s.byMemAddrHi, s.byMemAddrLo}));
}

void WatchJob::watchUsbStep()
{
    if (!f.tagOk() || f.reply().received() != s.iRespBytes) {
        watchFail();
        return;
    }
    if (s.iRespCount == 0) {
        m_view.watchLamp(ScanLamp::Yellow);
        f.nextTag(4);
        s.iRespCount = 1;
        s.iRespBytes = 4;
        f.send(f.command({op(Op::ReadMemAtPointer), 4}));
        return;
    }
    const std::uint32_t a = f.addr();
    if (s.iRespCount == 1)
        s.sNCEBackup += hex4(a);
    s.sNCEBackup += QStringLiteral("  ") + f.reply().dataHex(0, 4);
    if (s.iRespCount == 4)
        s.sNCEBackup += QLatin1String(backup::kCrLf);
    const std::uint32_t next = a + 4;
    if (next > s.lngEndAddr || next >= nce::mem::kUsbTop) {
        watchPassEnd();
        return;
    }
    s.iRespCount = s.iRespCount == 4 ? 1 : s.iRespCount + 1;
    f.setAddr(next);
    f.nextTag(4);
    f.send(f.command({op(Op::ReadMemAtPointer), 4}));
}

void WatchJob::watchPassEnd()
{
    m_view.watchText(s.sNCEBackup);
    s.sNCEBackup.clear();
    if (s.bNCEViewPause) {
        s.iRespCount = 0;
        g.transfersOwned().bNCEView = false;
        f.linkRelease();
        s.bNCEViewPause = false;
        m_view.watchPaused();
        m_view.watchLamp(ScanLamp::Red);
        return;
    }
    m_view.watchLamp(ScanLamp::Green);
    f.setAddr(s.lngStartAddr);
    if (f.usb()) {
        f.nextTag(1);
        f.sendSetPointer();
    } else {
        s.byNCESeq = 0x20;
        s.byNCEMemResp = 0x30;
        s.byExpectTag = 0x20;
        f.send(f.command({op(Op::ReadMem16), s.byMemAddrHi, s.byMemAddrLo}));
    }
}

void WatchJob::watchFail()
{
    m_view.watchClose();
    g.transfersOwned().bNCEView = false;
    s.bNCEViewPause = false;
    m_view.setBusy(false);
    f.failureMessage(false);
    s.sNCEBackup.clear();
    f.linkRelease();
    f.flagReset();
    f.interfaceRelease();
}
