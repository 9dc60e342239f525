// The engine's own part: the public calls handed to the job they start, the reply and the wake-up of the
// command in flight, and the dispatch of each reply to the job that runs.
#include "transfer/MemoryTransferEngine.h"

#include "core/MorvaneState.h"
#include "core/state/TransferWrites.h"
#include "nce/ReplyRecord.h"
#include "transfer/MemoryJob.h"
#include "transfer/TransferLink.h"
#include "transfer/TransferView.h"

MemoryTransferEngine::MemoryTransferEngine(MorvaneState &global, TransferLink &link, TransferView &view,
                                           TransferItems &items, TransferCabs &cabs, Clock clock)
    : g(global), m_view(view),
      m_frame(global, link, view, std::move(clock)), m_services{global, link, view, items, cabs},
      m_cabRead(m_frame, m_services), m_setupRead(m_frame, m_services),
      m_blockRead(m_frame, m_services, m_cabRead, m_setupRead), m_restore(m_frame, m_services),
      m_cabWrite(m_frame, m_services), m_scan(m_frame, m_services, m_cabRead), m_watch(m_frame, m_services)
{
}

// ---- The jobs' starters ----------------------------------------------------------------------------------

void MemoryTransferEngine::startMemoryRead(const ReadRequest &request)
{
    if (request.purpose == ReadPurpose::View)
        m_watch.startWatch(request);
    else
        m_blockRead.startMemoryRead(request);
}

QString MemoryTransferEngine::startMemoryWrite(const WriteRequest &request)
{
    return m_restore.startMemoryWrite(request);
}

QString MemoryTransferEngine::startCabMemWrite(const WriteRequest &request)
{
    return m_cabWrite.startCabMemWrite(request);
}

void MemoryTransferEngine::startScanStep() { m_scan.startScanStep(); }

void MemoryTransferEngine::cancelWatch() { m_watch.cancelWatch(); }

void MemoryTransferEngine::requestWatchPause() { m_watch.requestWatchPause(); }

void MemoryTransferEngine::cancelMemoryWindow()
{
    m_frame.resetRetries();
    m_frame.check().endCheck();
    if (!g.transfers().bNCEBackup && !g.transfers().bNCERestore)
        return;
    TransferWrites(g).cancelBackupOrRestore();
    m_frame.forgetReply();
    m_frame.dropPacedSend();
    m_frame.releaseMemAccess();
}

// ---- The job that runs -----------------------------------------------------------------------------------

bool MemoryTransferEngine::busy() const { return m_frame.jobActive(); }

bool MemoryTransferEngine::cabRefreshRunning() const { return m_cabRead.refreshing(); }

void MemoryTransferEngine::onReply(const QString &hex, quint32 id)
{
    m_view.rawCommandReply(hex);
    if (m_frame.acceptReply(hex, id))
        deliver();
}

std::optional<std::chrono::milliseconds> MemoryTransferEngine::nextWake() const { return m_frame.nextWake(); }

void MemoryTransferEngine::onWake()
{
    if (m_frame.wake())
        deliver();
}

void MemoryTransferEngine::deliver()
{
    // A reply the read-twice check takes (another read of the block is on its way) goes no further; a job the
    // link's schedule ended meanwhile takes none.
    if (m_frame.check().takesReply())
        return;
    if (MemoryJob *job = m_frame.activeJob(); job && job->running())
        job->step();
}
