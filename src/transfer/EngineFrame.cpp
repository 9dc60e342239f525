/*
 * Implements the frame every memory job sends through. It keeps the transfer's address range, the
 * rolling reply tag, the address of the command in flight, and the one awaited command, tracked by
 * its link id with a watchdog and at most one paced send. The engine drives it from outside:
 * acceptReply takes a reply only when its id matches the pending one, nextWake says when wake is
 * due, and wake either declares the awaited reply lost or sends the paced command. takeLink starts
 * a transfer; linkRelease, flagReset and interfaceRelease end it and give the link and the
 * interface back.
 */
#include "transfer/EngineFrame.h"

#include "core/MorvaneState.h"
#include "nce/CommandString.h"
#include "nce/Protocol.h"
#include "transfer/EngineSupport.h"
#include "transfer/MemoryJob.h"
#include "transfer/TransferLink.h"
#include "transfer/TransferView.h"

using engine::op;
using nce::Op;

namespace {

const QString kFrameCancelled = QStringLiteral("Error ! - Data Transfer Cancelled");
const QString kFrameAgain = QStringLiteral("   Please Start Transfer Again");
const QString kFrameTransferError = QStringLiteral("Data Transfer Error");

} // namespace

EngineFrame::EngineFrame(MorvaneState &global, TransferLink &link, TransferView &view, Clock clock)
    : m_g(global), m_link(link), m_view(view), m_clock(std::move(clock)), m_check(*this)
{
}

bool EngineFrame::jobActive() const
{
    // Still active after the job's last step while a reply, a paced send or a forced failure is
    // outstanding, so the engine keeps routing to it until that is settled.
    return m_active && (m_active->running() || m_pending != 0 || m_deferredAt.has_value() || m_failNow);
}

bool EngineFrame::usb() const { return m_g.link().bUSBMemAccess; }

bool EngineFrame::twin() const { return m_g.link().iSystemType == nce::SystemKind::DccTwin; }

// Without USB memory access the system is treated as PowerPro, whatever type is stored.
nce::SystemKind EngineFrame::systemKind() const { return usb() ? m_g.link().iSystemType : nce::SystemKind::PowerPro; }

void EngineFrame::setRange(std::uint32_t start, std::uint32_t end)
{
    lngStartAddr = start;
    lngEndAddr = end;
}

void EngineFrame::limitRangeEnd(std::uint32_t last)
{
    if (lngEndAddr > last)
        lngEndAddr = last;
}

void EngineFrame::startTags(std::uint8_t memResp)
{
    byNCESeq = 0x20;
    byExpectTag = 0x20;
    byNCEMemResp = memResp;
}

void EngineFrame::nextTag(int length)
{
    // The sequence steps 32, 64, 96 and then wraps back to 32. The reply descriptor is sequence
    // plus reply length, kept to 7 bits, and the expected tag is its top three bits. Example:
    // sequence 64 with length 16 gives descriptor 0x50 and expected tag 0x40.
    byNCESeq = static_cast<std::uint8_t>(byNCESeq + 32);
    if (byNCESeq >= 128)
        byNCESeq = 32;
    byNCEMemResp = static_cast<std::uint8_t>((byNCESeq + length) & 0x7F);
    byExpectTag = byNCEMemResp & 0xE0;
}

bool EngineFrame::seqWrapped(int length)
{
    nextTag(length);
    // Starting from startTags, every third call lands back on 32 and returns true.
    return byNCESeq == 32;
}

bool EngineFrame::tagOk() const { return m_reply.complete() && m_reply.tag() == byExpectTag; }

bool EngineFrame::restoreReplyGood() const
{
    // A write counts as good only when the reply is complete, carries the expected tag, and holds
    // exactly one byte, which is the ACK.
    return m_reply.complete() && m_reply.tag() == byExpectTag && m_reply.received() == 1 &&
           m_reply.data(0) == nce::kAck;
}

void EngineFrame::setAddr(std::uint32_t a)
{
    // Only the low 16 bits are kept. For example, 0x12345 gives hi 0x23 and lo 0x45.
    byMemAddrHi = static_cast<std::uint8_t>((a >> 8) & 0xFF);
    byMemAddrLo = static_cast<std::uint8_t>(a & 0xFF);
}

void EngineFrame::setAddr(std::uint8_t hi, std::uint8_t lo)
{
    byMemAddrHi = hi;
    byMemAddrLo = lo;
}

std::uint32_t EngineFrame::addr() const { return static_cast<std::uint32_t>(byMemAddrHi) * 256 + byMemAddrLo; }

bool EngineFrame::nextSerialBlock(std::uint32_t a)
{
    const std::uint32_t next = a + 16;
    // Example: with range end 0x10F and a = 0x100, next is 0x110, which is past the end, so this
    // returns false. The tag moves before the address so the next read carries the new descriptor.
    if (next > lngEndAddr || next >= nce::mem::kPowerProTop)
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
    return nce::commandString(byNCEMemResp, bytes);
}

// USB: points the interface at the current address; the job counts the one-byte replies that follow from 0.
void EngineFrame::sendSetPointer()
{
    // The reply is expected to be one byte long.
    iRespBytes = 1;
    send(command({op(Op::SetMemPointer), byMemAddrHi, byMemAddrLo}));
}

void EngineFrame::send(const QByteArray &cmd, bool awaited)
{
    // A command that is not awaited, such as the no-op, gets no pending id and no watchdog.
    const quint32 id = m_link.send(cmd);
    if (!awaited)
        return;
    // Unless the read check is sending its own second read, the command is recorded so the check
    // can repeat it.
    if (!m_check.sending())
        m_check.noteRead(cmd);
    // The opcode sits at byte 2 of the framed command.
    m_lastWasWrite = cmd.size() > 2 && static_cast<std::uint8_t>(cmd.at(2)) == op(Op::WriteMemAtPointer);
    m_pending = id;
    if (id == 0) {
        // Refused by the server's ring: fail the step at once, from the next wake.
        m_failNow = true;
        return;
    }
    m_watchdogAt = m_clock() + m_timing.watchdog;
}

void EngineFrame::sendLater(const QByteArray &cmd, std::chrono::milliseconds delay)
{
    // Only one deferred command is held; a second sendLater replaces the first.
    m_deferred = cmd;
    m_deferredAt = m_clock() + delay;
}

void EngineFrame::sendNop() { send(nce::commandString(1, {nce::byte(Op::Nop)}), false); }

void EngineFrame::takeLink()
{
    m_link.setMemAccess(true);
    // Polling is zeroed and suspended only when it is not already suspended.
    if (!m_g.link().bPollSuspended) {
        m_link.setPollCounts(0, 0);
        m_link.setPollSuspended(true);
    }
    m_link.clearCommandQueue();
}

void EngineFrame::releaseMemAccess() { m_link.setMemAccess(false); }

void EngineFrame::linkRelease()
{
    m_link.setMemAccess(false);
    // Polling resumes with the detected AIU and cab counts from the transfer settings.
    m_link.setPollCounts(m_g.transfers().iNumDetAIUs, m_g.transfers().iNumDetCabs);
    m_link.setPollSuspended(false);
    // A read that ends, however it ends, leaves no mark that would steer the next one.
    m_flags.endAiuRead();
}

void EngineFrame::flagReset()
{
    m_flags.endTransfer();
    m_g.pollGate.releaseTransfer();
}

void EngineFrame::interfaceRelease()
{
    m_view.setBusy(false);
    m_view.releaseInterface();
    m_link.setNCEMenuOn(true);
    m_view.setOperateEnabled(true);
}

void EngineFrame::failureMessage(bool trailingBlank)
{
    // When the read check has its own disagreement to report, that message replaces the generic
    // one.
    if (m_check.reportDisagreement())
        return;
    m_view.message(kFrameCancelled + (trailingBlank ? QStringLiteral(" ") : QString()) + QStringLiteral("\r\n") +
                       kFrameAgain,
                   kFrameTransferError, MessageIcon::Exclamation);
}

// ---- The command in flight, as the engine serves it ------------------------------------------------------------

QByteArray EngineFrame::replyData(int first, int count) const
{
    QByteArray bytes;
    for (int k = first; k < first + count; ++k)
        bytes.append(static_cast<char>(m_reply.data(k)));
    return bytes;
}

bool EngineFrame::acceptReply(const QString &hex, quint32 id)
{
    // A reply arriving while nothing is pending is always dropped, since m_pending is then 0.
    if (m_pending == 0 || id != m_pending) {
        m_link.trace(QStringLiteral("Transfer reply for no command in flight dropped: %1 (id %2)").arg(hex).arg(id));
        return false;
    }
    m_pending = 0;
    m_watchdogAt.reset();
    // Unparseable text becomes an incomplete record, which the jobs treat like a lost reply.
    m_reply = nce::ReplyRecord::parseOrIncomplete(hex);
    return true;
}

std::optional<std::chrono::milliseconds> EngineFrame::nextWake() const
{
    // A refused send is due at once.
    if (m_failNow)
        return m_clock();
    std::optional<std::chrono::milliseconds> w = m_deferredAt;
    // The earlier of the paced send and the watchdog is returned, or nothing when neither is set.
    if (m_watchdogAt && (!w || *m_watchdogAt < *w))
        w = m_watchdogAt;
    return w;
}

bool EngineFrame::wake()
{
    const auto now = m_clock();
    // A loss is checked before the paced send, so a failed command is reported rather than
    // followed by another.
    if (m_failNow || (m_watchdogAt && now >= *m_watchdogAt)) {
        m_failNow = false;
        m_watchdogAt.reset();
        m_link.trace(QStringLiteral("Transfer watchdog: no reply to the command in flight"));
        m_pending = 0;
        m_reply = nce::ReplyRecord::incomplete();
        return true;
    }
    if (m_deferredAt && now >= *m_deferredAt) {
        m_deferredAt.reset();
        const QByteArray cmd = m_deferred;
        m_deferred.clear();
        // The paced command is sent as awaited, so it gets its own watchdog.
        send(cmd);
    }
    return false;
}

void EngineFrame::forgetReply()
{
    m_pending = 0;
    m_watchdogAt.reset();
}

void EngineFrame::dropPacedSend()
{
    m_deferredAt.reset();
    m_deferred.clear();
}
