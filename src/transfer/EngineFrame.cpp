#include "transfer/EngineFrame.h"

#include "core/MorvaneState.h"
#include "nce/CommandString.h"
#include "nce/Protocol.h"
#include "transfer/EngineSupport.h"
#include "transfer/TransferLink.h"
#include "transfer/TransferState.h"
#include "transfer/TransferView.h"

using engine::op;
using nce::Op;

namespace {

const QString kFrameCancelled = QStringLiteral("Error ! - Data Transfer Cancelled");
const QString kFrameAgain = QStringLiteral("   Please Start Transfer Again");
const QString kFrameTransferError = QStringLiteral("Data Transfer Error");

} // namespace

EngineFrame::EngineFrame(MorvaneState &global, TransferState &state, TransferLink &link_, TransferView &view_,
                         TransferItems &items_, TransferCabs &cabs_, Clock clock_)
    : g(global), s(state), link(link_), view(view_), items(items_), cabs(cabs_), clock(std::move(clock_)), check(*this)
{
}

bool EngineFrame::usb() const { return g.link().bUSBMemAccess; }

bool EngineFrame::twin() const { return g.link().iSystemType == nce::SystemKind::DccTwin; }

nce::SystemKind EngineFrame::systemKind() const { return usb() ? g.link().iSystemType : nce::SystemKind::PowerPro; }

void EngineFrame::nextTag(int length)
{
    s.byNCESeq = static_cast<std::uint8_t>(s.byNCESeq + 32);
    if (s.byNCESeq >= 128)
        s.byNCESeq = 32;
    s.byNCEMemResp = static_cast<std::uint8_t>((s.byNCESeq + length) & 0x7F);
    s.byExpectTag = s.byNCEMemResp & 0xE0;
}

bool EngineFrame::seqWrapped(int length)
{
    nextTag(length);
    return s.byNCESeq == 32;
}

bool EngineFrame::tagOk()
{
    s.byReplyTag = static_cast<std::uint8_t>(reply.tag());
    return reply.complete() && s.byReplyTag == s.byExpectTag;
}

bool EngineFrame::restoreReplyGood() const
{
    return reply.complete() && reply.tag() == s.byExpectTag && reply.received() == 1 && reply.data(0) == nce::kAck;
}

void EngineFrame::setAddr(std::uint32_t a)
{
    s.byMemAddrHi = static_cast<std::uint8_t>((a >> 8) & 0xFF);
    s.byMemAddrLo = static_cast<std::uint8_t>(a & 0xFF);
}

std::uint32_t EngineFrame::addr() const { return static_cast<std::uint32_t>(s.byMemAddrHi) * 256 + s.byMemAddrLo; }

bool EngineFrame::nextSerialBlock(std::uint32_t a)
{
    const std::uint32_t next = a + 16;
    if (next > s.lngEndAddr || next >= nce::mem::kPowerProTop)
        return false;
    nextTag(16);
    setAddr(next);
    return true;
}

QByteArray EngineFrame::command(std::initializer_list<int> nce) const { return writeCommand(nce, QByteArray()); }

QByteArray EngineFrame::writeCommand(std::initializer_list<int> nce, const QByteArray &data) const
{
    // The count byte covers the data too.
    QByteArray bytes;
    for (int b : nce)
        bytes.append(static_cast<char>(b & 0xFF));
    bytes.append(data);
    return nce::commandString(s.byNCEMemResp, bytes);
}

// USB: points the interface at the current address; the one-byte replies that follow are counted from 0.
void EngineFrame::sendSetPointer()
{
    s.iRespCount = 0;
    s.iRespBytes = 1;
    send(command({op(Op::SetMemPointer), s.byMemAddrHi, s.byMemAddrLo}));
}

void EngineFrame::send(const QByteArray &cmd, bool awaited)
{
    const quint32 id = link.send(cmd);
    if (!awaited)
        return;
    if (!check.sending())
        check.noteRead(cmd);
    lastWasWrite = cmd.size() > 2 && static_cast<std::uint8_t>(cmd.at(2)) == op(Op::WriteMemAtPointer);
    pending = id;
    if (id == 0) {
        // Refused by the server's ring: fail the step at once, from the next wake.
        failNow = true;
        return;
    }
    watchdogAt = clock() + timing.watchdog;
}

void EngineFrame::sendLater(const QByteArray &cmd, std::chrono::milliseconds delay)
{
    deferred = cmd;
    deferredAt = clock() + delay;
}

void EngineFrame::sendNop() { send(nce::commandString(1, {nce::byte(Op::Nop)}), false); }

void EngineFrame::takeLink()
{
    link.setMemAccess(true);
    if (!g.link().bPollSuspended) {
        link.setPollCounts(0, 0);
        link.setPollSuspended(true);
    }
    link.clearCommandQueue();
}

void EngineFrame::linkRelease()
{
    link.setMemAccess(false);
    link.setPollCounts(g.transfers().iNumDetAIUs, g.transfers().iNumDetCabs);
    link.setPollSuspended(false);
    // A read that ends, however it ends, leaves no mark that would steer the next one.
    g.transfersOwned().bNCEAIURead = false;
    s.bPCabAIURdA = false;
    s.bPCabAIURdB = false;
}

void EngineFrame::flagReset()
{
    g.transfersOwned().iNCEMemArea = nce::MemArea::Memory;
    g.transfersOwned().iPollCount = 0;
    g.pollGate.releaseTransfer();
}

void EngineFrame::interfaceRelease()
{
    view.setBusy(false);
    view.releaseInterface();
    link.setNCEMenuOn(true);
    view.setOperateEnabled(true);
}

void EngineFrame::failureMessage(bool trailingBlank)
{
    if (check.reportDisagreement())
        return;
    view.message(kFrameCancelled + (trailingBlank ? QStringLiteral(" ") : QString()) + QStringLiteral("\r\n") +
                     kFrameAgain,
                 kFrameTransferError, MessageIcon::Exclamation);
}
