// The session every transfer runs over: the tags and framing of the command in flight, its watchdog and paced
// sends, taking and giving back the link, and the dispatch of each reply to the job that runs.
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
using engine::hexNoPad;
using engine::op;
using nce::Op;

namespace {

const QString kCancelled = QStringLiteral("Error ! - Data Transfer Cancelled");
const QString kAgain = QStringLiteral("   Please Start Transfer Again");
const QString kTransferError = QStringLiteral("Data Transfer Error");

} // namespace

MemoryTransferEngine::MemoryTransferEngine(MorvaneState &global, TransferState &state, TransferLink &link,
                                           TransferView &view, TransferItems &items, TransferCabs &cabs, Clock clock)
    : g(global), s(state), m_link(link), m_view(view), m_items(items), m_cabs(cabs), m_clock(std::move(clock))
{
}

// ---- Frame ----------------------------------------------------------------------------------------------

bool MemoryTransferEngine::usb() const { return g.link().bUSBMemAccess; }

bool MemoryTransferEngine::twin() const { return g.link().iSystemType == nce::SystemKind::DccTwin; }

nce::SystemKind MemoryTransferEngine::systemKind() const
{
    return usb() ? g.link().iSystemType : nce::SystemKind::PowerPro;
}

void MemoryTransferEngine::nextTag(int length)
{
    s.byNCESeq = static_cast<std::uint8_t>(s.byNCESeq + 32);
    if (s.byNCESeq >= 128)
        s.byNCESeq = 32;
    s.byNCEMemResp = static_cast<std::uint8_t>((s.byNCESeq + length) & 0x7F);
    s.byExpectTag = s.byNCEMemResp & 0xE0;
}

bool MemoryTransferEngine::seqWrapped(int length)
{
    nextTag(length);
    return s.byNCESeq == 32;
}

bool MemoryTransferEngine::tagOk()
{
    s.byReplyTag = static_cast<std::uint8_t>(m_reply.tag());
    return m_reply.complete() && s.byReplyTag == s.byExpectTag;
}

void MemoryTransferEngine::setAddr(std::uint32_t a)
{
    s.byMemAddrHi = static_cast<std::uint8_t>((a >> 8) & 0xFF);
    s.byMemAddrLo = static_cast<std::uint8_t>(a & 0xFF);
}

std::uint32_t MemoryTransferEngine::addr() const
{
    return static_cast<std::uint32_t>(s.byMemAddrHi) * 256 + s.byMemAddrLo;
}

QByteArray MemoryTransferEngine::command(std::initializer_list<int> nce) const
{
    return writeCommand(nce, QByteArray());
}

QByteArray MemoryTransferEngine::writeCommand(std::initializer_list<int> nce, const QByteArray &data) const
{
    // The count byte covers the data too.
    QByteArray bytes;
    for (int b : nce)
        bytes.append(static_cast<char>(b & 0xFF));
    bytes.append(data);
    return nce::commandString(s.byNCEMemResp, bytes);
}

// USB: points the interface at the current address; the one-byte replies that follow are counted from 0.
void MemoryTransferEngine::sendSetPointer()
{
    s.iRespCount = 0;
    s.iRespBytes = 1;
    send(command({op(Op::SetMemPointer), s.byMemAddrHi, s.byMemAddrLo}));
}

void MemoryTransferEngine::send(const QByteArray &cmd, bool awaited)
{
    const quint32 id = m_link.send(cmd);
    if (!awaited)
        return;
    if (!m_checkSending)
        noteRead(cmd);
    m_lastWasWrite = cmd.size() > 2 && static_cast<std::uint8_t>(cmd.at(2)) == op(Op::WriteMemAtPointer);
    m_pending = id;
    if (id == 0) {
        // Refused by the server's ring: fail the step at once, from the next wake.
        m_failNow = true;
        return;
    }
    m_watchdogAt = m_clock() + m_timing.watchdog;
}

void MemoryTransferEngine::sendLater(const QByteArray &cmd, std::chrono::milliseconds delay)
{
    m_deferred = cmd;
    m_deferredAt = m_clock() + delay;
}

void MemoryTransferEngine::sendNop() { send(nce::commandString(1, {nce::byte(Op::Nop)}), false); }

void MemoryTransferEngine::takeLink()
{
    m_link.setMemAccess(true);
    if (!g.link().bPollSuspended) {
        m_link.setPollCounts(0, 0);
        m_link.setPollSuspended(true);
    }
    m_link.clearCommandQueue();
}

void MemoryTransferEngine::linkRelease()
{
    m_link.setMemAccess(false);
    m_link.setPollCounts(g.transfers().iNumDetAIUs, g.transfers().iNumDetCabs);
    m_link.setPollSuspended(false);
    // A read that ends, however it ends, leaves no mark that would steer the next one.
    g.transfersOwned().bNCEAIURead = false;
    s.bPCabAIURdA = false;
    s.bPCabAIURdB = false;
}

void MemoryTransferEngine::flagReset()
{
    g.transfersOwned().iNCEMemArea = nce::MemArea::Memory;
    g.transfersOwned().iPollCount = 0;
    g.pollGate.releaseTransfer();
}

void MemoryTransferEngine::interfaceRelease()
{
    m_view.setBusy(false);
    m_view.releaseInterface();
    m_link.setNCEMenuOn(true);
    m_view.setOperateEnabled(true);
}

void MemoryTransferEngine::failureMessage(bool trailingBlank)
{
    if (reportDisagreement())
        return;
    m_view.message(kCancelled + (trailingBlank ? QStringLiteral(" ") : QString()) + QStringLiteral("\r\n") + kAgain,
                   kTransferError, MessageIcon::Exclamation);
}

bool MemoryTransferEngine::busy() const
{
    return g.transfers().bNCEBackup || s.bNCECmdVersn || g.transfers().bNCERestore || s.bNCECabMem ||
           g.transfers().bNCEView || g.transfers().bNCETurns || g.transfers().bNCECabs || m_pending != 0 ||
           m_deferredAt.has_value() || m_saving;
}

void MemoryTransferEngine::endScanBatch(bool cabsToo)
{
    g.transfersOwned().iPollCount = 0;
    if (cabsToo)
        g.transfersOwned().bNCECabs = false;
}

void MemoryTransferEngine::startScanPass()
{
    TransferFlags &f = g.transfersOwned();
    f.bCabScanDone = false;
    f.bCabDataRead = false;
    f.CabScanPages.fill(0);
    f.DetAIUList.fill(0);
}

void MemoryTransferEngine::scanFromFirstPage(bool usb)
{
    TransferFlags &f = g.transfersOwned();
    f.CabScanPages[0] = 0x8A;
    f.iCabScanCount = 1;
    f.iCabDataIndex = 0;
    f.byNextCabPage = usb ? nce::kFirstUsbScanPage : nce::kFirstScanPage;
    f.iNumDetAIUs = 0;
    f.iNumDetCabs = 0;
}

void MemoryTransferEngine::serialScanReset()
{
    g.transfersOwned().byNextCabPage = nce::kFirstScanPage;
    g.transfersOwned().iPollCount = 0;
}

void MemoryTransferEngine::forgetTwinRead() { g.transfersOwned().bDCCTwinRead = false; }

void MemoryTransferEngine::resetScan()
{
    TransferFlags &f = g.transfersOwned();
    f.CabScanPages.fill(0);
    f.DetCabList.fill(0);
    f.DetAIUList.fill(0);
    f.iNumDetCabs = f.iNumDetAIUs = 0;
    f.byNextCabPage = nce::kFirstScanPage;
    f.iCabScanCount = 0;
    f.iPollCount = 0;
    f.iCabDataIndex = 0;
    f.iCabReadStep = 1;
    f.bCabScanDone = f.bCabDataRead = false;
    f.bNCECabs = false;
    f.bDCCTwinRead = false;
}

void MemoryTransferEngine::resetIdle()
{
    TransferFlags &f = g.transfersOwned();
    f.iNCEMemArea = nce::MemArea::Memory;
    f.bNCEView = f.bNCETurns = f.bNCEBackup = false;
    f.bNCERestore = f.bMacroRest = f.bHandRestore = false;
    f.bNCEAIURead = false;
    f.bTurnOnly = f.bLoadedTurn = false;
}

void MemoryTransferEngine::setTurnoutsOnly(bool only) { g.transfersOwned().bTurnOnly = only; }

void MemoryTransferEngine::resetArea() { g.transfersOwned().iNCEMemArea = nce::MemArea::Memory; }

void MemoryTransferEngine::prepareTurnoutRead()
{
    g.transfersOwned().bTurnOnly = true;
    g.transfersOwned().bLoadedTurn = false;
}

void MemoryTransferEngine::onReply(const QString &hex, quint32 id)
{
    m_view.rawCommandReply(hex);
    const bool ours = m_pending != 0 && id == m_pending;
    if (!ours) {
        m_link.trace(QStringLiteral("Transfer reply for no command in flight dropped: %1 (id %2)").arg(hex).arg(id));
        return;
    }
    m_pending = 0;
    m_watchdogAt.reset();
    m_reply = nce::ReplyRecord::parseOrIncomplete(hex);
    deliver();
}

void MemoryTransferEngine::serveReply(const QString &hex)
{
    m_pending = 0;
    m_watchdogAt.reset();
    m_reply = nce::ReplyRecord::parseOrIncomplete(hex);
    deliver();
}

void MemoryTransferEngine::serveTimeout() { serveReply(nce::ReplyRecord::incompleteText()); }

void MemoryTransferEngine::forget()
{
    endCheck();
    m_pending = 0;
    m_watchdogAt.reset();
    m_deferredAt.reset();
    m_deferred.clear();
    m_failNow = false;
}

std::optional<std::chrono::milliseconds> MemoryTransferEngine::nextWake() const
{
    if (m_failNow)
        return m_clock();
    std::optional<std::chrono::milliseconds> w = m_deferredAt;
    if (m_watchdogAt && (!w || *m_watchdogAt < *w))
        w = m_watchdogAt;
    return w;
}

void MemoryTransferEngine::onWake()
{
    const auto now = m_clock();
    if (m_failNow || (m_watchdogAt && now >= *m_watchdogAt)) {
        m_failNow = false;
        m_watchdogAt.reset();
        m_link.trace(QStringLiteral("Transfer watchdog: no reply to the command in flight"));
        m_pending = 0;
        m_reply = nce::ReplyRecord::incomplete();
        deliver();
        return;
    }
    if (m_deferredAt && now >= *m_deferredAt) {
        m_deferredAt.reset();
        const QByteArray cmd = m_deferred;
        m_deferred.clear();
        send(cmd);
    }
}

void MemoryTransferEngine::deliver()
{
    // A reply the read-twice check takes (another read of the block is on its way) goes no further.
    if (m_checkPhase != CheckPhase::None && checkReply())
        return;
    serve();
}

void MemoryTransferEngine::serve()
{
    // One operation at a time; the serial and USB engines differ only in how each step talks to the station.
    const bool u = usb();
    if (g.transfers().bNCEBackup)
        u ? usbBlockStep() : serialBlockStep();
    else if (s.bNCECmdVersn)
        versionStep();
    else if (g.transfers().bNCERestore)
        u ? usbRestoreStep() : serialRestoreStep();
    else if (s.bNCECabMem)
        u ? usbCabWriteStep() : serialCabWriteStep();
    else if (g.transfers().bNCEView)
        u ? watchUsbStep() : watchSerialStep();
    else if (g.transfers().bNCETurns && !u)
        turnoutStep(); // the turnout states are read on the serial station only
    else if (g.transfers().bNCECabs)
        u ? usbScanStep() : serialScanStep();
}
