// The engine's own part: the public calls handed to the job they start, the reply and the wake-up of the
// command in flight, and the dispatch of each reply to the job that runs.
#include "transfer/MemoryTransferEngine.h"

#include "core/MorvaneState.h"
#include "nce/MemoryMap.h"
#include "nce/ReplyRecord.h"
#include "transfer/TransferLink.h"
#include "transfer/TransferState.h"
#include "transfer/TransferView.h"

MemoryTransferEngine::MemoryTransferEngine(MorvaneState &global, TransferState &state, TransferLink &link,
                                           TransferView &view, TransferItems &items, TransferCabs &cabs, Clock clock)
    : g(global), s(state), m_frame(global, state, link, view, items, cabs, std::move(clock)), m_cabRead(m_frame),
      m_setupRead(m_frame), m_blockRead(m_frame, m_cabRead, m_setupRead), m_restore(m_frame), m_cabWrite(m_frame),
      m_scan(m_frame, m_cabRead), m_watch(m_frame)
{
}

// ---- The jobs' starters ----------------------------------------------------------------------------------

void MemoryTransferEngine::startMemoryRead(const ReadRequest &request) { m_blockRead.startMemoryRead(request); }

QString MemoryTransferEngine::startMemoryWrite(const WriteRequest &request)
{
    return m_restore.startMemoryWrite(request);
}

QString MemoryTransferEngine::startCabMemWrite(const WriteRequest &request)
{
    return m_cabWrite.startCabMemWrite(request);
}

QString MemoryTransferEngine::prepareCabWrite() { return m_cabWrite.prepareCabWrite(); }

void MemoryTransferEngine::startScanStep() { m_scan.startScanStep(); }

void MemoryTransferEngine::cancelWatch() { m_watch.cancelWatch(); }

void MemoryTransferEngine::requestWatchPause() { m_watch.requestWatchPause(); }

void MemoryTransferEngine::cancelMemoryWindow()
{
    m_frame.memRetries = 0;
    m_frame.check.endCheck();
    if (!g.transfers().bNCEBackup && !g.transfers().bNCERestore)
        return;
    g.transfersOwned().bNCEBackup = false;
    g.transfersOwned().bNCERestore = false;
    m_frame.pending = 0;
    m_frame.watchdogAt.reset();
    m_frame.deferredAt.reset();
    m_frame.link.setMemAccess(false);
}

// ---- The command in flight and the dispatch --------------------------------------------------------------

bool MemoryTransferEngine::busy() const
{
    return g.transfers().bNCEBackup || s.bNCECmdVersn || g.transfers().bNCERestore || s.bNCECabMem ||
           g.transfers().bNCEView || g.transfers().bNCETurns || g.transfers().bNCECabs || m_frame.pending != 0 ||
           m_frame.deferredAt.has_value() || m_frame.saving;
}

bool MemoryTransferEngine::cabRefreshRunning() const { return s.bCabRefresh; }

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
    m_frame.view.rawCommandReply(hex);
    const bool ours = m_frame.pending != 0 && id == m_frame.pending;
    if (!ours) {
        m_frame.link.trace(
            QStringLiteral("Transfer reply for no command in flight dropped: %1 (id %2)").arg(hex).arg(id));
        return;
    }
    m_frame.pending = 0;
    m_frame.watchdogAt.reset();
    m_frame.reply = nce::ReplyRecord::parseOrIncomplete(hex);
    deliver();
}

void MemoryTransferEngine::serveReply(const QString &hex)
{
    m_frame.pending = 0;
    m_frame.watchdogAt.reset();
    m_frame.reply = nce::ReplyRecord::parseOrIncomplete(hex);
    deliver();
}

void MemoryTransferEngine::serveTimeout() { serveReply(nce::ReplyRecord::incompleteText()); }

void MemoryTransferEngine::forget()
{
    m_frame.check.endCheck();
    m_frame.pending = 0;
    m_frame.watchdogAt.reset();
    m_frame.deferredAt.reset();
    m_frame.deferred.clear();
    m_frame.failNow = false;
}

std::optional<std::chrono::milliseconds> MemoryTransferEngine::nextWake() const
{
    if (m_frame.failNow)
        return m_frame.clock();
    std::optional<std::chrono::milliseconds> w = m_frame.deferredAt;
    if (m_frame.watchdogAt && (!w || *m_frame.watchdogAt < *w))
        w = m_frame.watchdogAt;
    return w;
}

void MemoryTransferEngine::onWake()
{
    const auto now = m_frame.clock();
    if (m_frame.failNow || (m_frame.watchdogAt && now >= *m_frame.watchdogAt)) {
        m_frame.failNow = false;
        m_frame.watchdogAt.reset();
        m_frame.link.trace(QStringLiteral("Transfer watchdog: no reply to the command in flight"));
        m_frame.pending = 0;
        m_frame.reply = nce::ReplyRecord::incomplete();
        deliver();
        return;
    }
    if (m_frame.deferredAt && now >= *m_frame.deferredAt) {
        m_frame.deferredAt.reset();
        const QByteArray cmd = m_frame.deferred;
        m_frame.deferred.clear();
        m_frame.send(cmd);
    }
}

void MemoryTransferEngine::deliver()
{
    // A reply the read-twice check takes (another read of the block is on its way) goes no further.
    if (m_frame.check.takesReply())
        return;
    serve();
}

void MemoryTransferEngine::serve()
{
    // One operation at a time; the serial and USB engines differ only in how each step talks to the station.
    const bool u = m_frame.usb();
    if (g.transfers().bNCEBackup)
        u ? m_blockRead.usbBlockStep() : m_blockRead.serialBlockStep();
    else if (s.bNCECmdVersn)
        m_setupRead.versionStep();
    else if (g.transfers().bNCERestore)
        u ? m_restore.usbRestoreStep() : m_restore.serialRestoreStep();
    else if (s.bNCECabMem)
        u ? m_cabWrite.usbCabWriteStep() : m_cabWrite.serialCabWriteStep();
    else if (g.transfers().bNCEView)
        u ? m_watch.watchUsbStep() : m_watch.watchSerialStep();
    else if (g.transfers().bNCETurns && !u)
        m_blockRead.turnoutStep(); // the turnout states are read on the serial station only
    else if (g.transfers().bNCECabs)
        u ? m_scan.usbScanStep() : m_scan.serialScanStep();
}
