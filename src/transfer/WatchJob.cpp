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
#include "transfer/TransferView.h"

using engine::hex4;
using engine::op;
using nce::Op;

WatchJob::WatchJob(EngineFrame &frame, const JobServices &services)
    : JobContext(frame, services)
{
}

bool WatchJob::running() const { return g.transfers().bNCEView; }

void WatchJob::step() { f.usb() ? watchUsbStep() : watchSerialStep(); }

void WatchJob::startWatch(const ReadRequest &request)
{
    f.begin(*this);
    m_flags.beginWatch(request.area);
    f.setRange(request.start, request.end);
    m_text.clear();
    m_respCount = 0;
    f.expectReply(1);
    if (f.usb())
        f.limitRangeEnd(nce::mem::kUsbLast);
    // The watch shows every pass as read: its reads are not read twice.
    f.check().restart(false);
    f.takeLink();
    f.setAddr(f.rangeStart());
    if (f.usb()) {
        f.startTags(0x21);
        f.send(f.command({op(Op::SetMemPointer), f.addrHi(), f.addrLo()}));
    } else {
        f.startTags(0x30);
        f.send(f.command({op(Op::ReadMem16), f.addrHi(), f.addrLo()}));
    }
}

void WatchJob::cancelWatch()
{
    m_flags.endWatch();
    if (f.activeJob() == this)
        f.forgetReply();
    m_link.setMemAccess(false);
}

void WatchJob::requestWatchPause() { m_pause = true; }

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
    m_text += line + QLatin1String(backup::kCrLf);
    if (!f.nextSerialBlock(a)) {
        watchPassEnd();
        return;
    }
    m_view.watchLamp(ScanLamp::Yellow);
    f.send(f.command({op(Op::ReadMem16), f.addrHi(), f.addrLo()}));
}

void WatchJob::watchUsbStep()
{
    if (!f.tagOk() || f.reply().received() != f.expectedReply()) {
        watchFail();
        return;
    }
    if (m_respCount == 0) {
        m_view.watchLamp(ScanLamp::Yellow);
        f.nextTag(4);
        m_respCount = 1;
        f.expectReply(4);
        f.send(f.command({op(Op::ReadMemAtPointer), 4}));
        return;
    }
    const std::uint32_t a = f.addr();
    if (m_respCount == 1)
        m_text += hex4(a);
    m_text += QStringLiteral("  ") + f.reply().dataHex(0, 4);
    if (m_respCount == 4)
        m_text += QLatin1String(backup::kCrLf);
    const std::uint32_t next = a + 4;
    if (next > f.rangeEnd() || next >= nce::mem::kUsbTop) {
        watchPassEnd();
        return;
    }
    m_respCount = m_respCount == 4 ? 1 : m_respCount + 1;
    f.setAddr(next);
    f.nextTag(4);
    f.send(f.command({op(Op::ReadMemAtPointer), 4}));
}

void WatchJob::watchPassEnd()
{
    m_view.watchText(m_text);
    m_text.clear();
    if (m_pause) {
        m_respCount = 0;
        m_flags.endWatch();
        f.linkRelease();
        m_pause = false;
        m_view.watchPaused();
        m_view.watchLamp(ScanLamp::Red);
        return;
    }
    m_view.watchLamp(ScanLamp::Green);
    f.setAddr(f.rangeStart());
    if (f.usb()) {
        f.nextTag(1);
        m_respCount = 0;
        f.sendSetPointer();
    } else {
        f.startTags(0x30);
        f.send(f.command({op(Op::ReadMem16), f.addrHi(), f.addrLo()}));
    }
}

void WatchJob::watchFail()
{
    m_view.watchClose();
    m_flags.endWatch();
    m_pause = false;
    m_view.setBusy(false);
    f.failureMessage(false);
    m_text.clear();
    f.linkRelease();
    f.flagReset();
    f.interfaceRelease();
}
