/*
 * Adapts the memory-transfer engine to the link's per-reply hand-over. ContextLink serves as the
 * engine's TransferLink: it sends through the current context and numbers commands from 1, maps
 * settings keys onto the settings store, and only remembers a release. Each reply or timeout sets
 * the context, and copies it into the engine's state when the engine is idle or the context's last
 * command is not the one sent here. The engine then serves it, and after() mirrors the scan
 * position back, ends the link's transaction once released and idle, and rearms a single-shot
 * timer for the engine's next wake.
 */
#include "transfer/LinkTransferBridge.h"

#include "core/MorvaneState.h"
#include "platform/Settings.h"
#include "transfer/TransferState.h"

// What the engine sends goes out through the transfer's context; giving the link back is remembered and done
// once the engine's call has finished, so that a last command (a no-operation, a soft reset) still goes out.
class LinkTransferBridge::ContextLink : public TransferLink {
public:
    explicit ContextLink(LinkTransferBridge& b) : m_b(b) {}
    quint32 send(const QByteArray& command) override
    {
        // Returning 0 makes EngineFrame::send treat the command as refused and fail the step.
        if (!m_b.m_ctx || !m_b.m_ctx->send)
            return 0;
        m_b.m_lastSent = command;
        m_b.m_ctx->send(command);
        // Ids count up from 1, so a sent command is not given the refused value 0.
        return ++m_ids;
    }
    void setMemAccess(bool on) override
    {
        // Turning access on is ignored; a release is recorded so that after() ends the transaction
        // only once the engine's call is over.
        if (!on)
            released = true;
    }
    void setPollCounts(int, int) override {}
    void clearCommandQueue() override {}
    QString setting(const QString& key, const QString& fallback) const override
    {
        // The key splits at its first slash, so "Transfer/Rate" reads name "Rate" in section
        // "Transfer". With no slash, indexOf gives -1, and left and mid both return the whole key.
        const qsizetype slash = key.indexOf(QLatin1Char('/'));
        return m_b.m_settings.GetSetting(key.left(slash), key.mid(slash + 1), fallback);
    }
    void setSetting(const QString& key, const QString& value) override
    {
        const qsizetype slash = key.indexOf(QLatin1Char('/'));
        m_b.m_settings.SaveSetting(key.left(slash), key.mid(slash + 1), value);
    }

    bool released = false;

private:
    LinkTransferBridge& m_b;
    quint32 m_ids = 0;
};

LinkTransferBridge::LinkTransferBridge(MorvaneState& global, TransferState& state, TransferView& view,
                                       TransferItems& items, TransferCabs& cabs, Settings& settings, QObject* parent)
    : QObject(parent), g(global), s(state), m_settings(settings), m_link(std::make_unique<ContextLink>(*this))
{
    // Elapsed time since construction serves as the engine's clock and as the timer's base.
    m_elapsed.start();
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    m_engine = std::make_unique<MemoryTransferEngine>(g, s, *m_link, view, items, cabs,
                                                      [this] { return std::chrono::milliseconds(m_elapsed.elapsed()); });
    // The link keeps its own reply deadline; the engine's timer here only paces the serial writes.
    m_engine->timing().watchdog = std::chrono::hours(24);
    // A paced send or a watchdog fires here; after() then rearms the timer or ends the
    // transaction.
    connect(&m_timer, &QTimer::timeout, this, [this] {
        m_engine->onWake();
        after();
    });
}

LinkTransferBridge::~LinkTransferBridge() = default;

void LinkTransferBridge::adopt(TransferContext& ctx)
{
    // Whatever the engine held from an earlier transfer is dropped before the context is copied
    // in.
    m_engine->forget();
    s.lngStartAddr = ctx.startAddr;
    s.lngEndAddr = ctx.endAddr;
    g.iNCEMemArea = ctx.memArea;
    g.bNCEBackup = ctx.backup;
    g.bNCEView = ctx.view;
    g.bNCETurns = ctx.turns;
    g.bTurnOnly = ctx.turnOnly;
    g.bNCERestore = false;
    s.bNCECmdVersn = false;
    s.bNCERetry = ctx.retry;
    s.bNCECabMem = ctx.cabMem;
    g.bNCECabs = ctx.scanBatch;
    s.byNCESeq = ctx.seqBase;
    s.byNCEMemResp = ctx.memResp;
    s.byExpectTag = ctx.expectTag;
    s.byMemAddrHi = ctx.addrHi;
    s.byMemAddrLo = ctx.addrLo;
    s.iRespCount = ctx.respCount;
    s.iRespBytes = ctx.respBytes;
    s.sNCERawResp.clear();
    s.sNCEBackup.clear();
    // A scan batch resumes from the scan position kept globally; the poll count is 10 over USB and
    // 64 otherwise.
    if (ctx.scanBatch) {
        s.iCabReadStep = g.iScanStep;
        s.iCabDataIndex = g.iScanPageIndex;
        g.iPollCount = g.bUSBMemAccess ? 10 : 64;
    }
    if (ctx.cabMem) {
        s.sNCERestore = ctx.restoreText;
        s.bNCECabAlloc = ctx.cabAlloc;
        s.iCabWriteNo = ctx.cabWriteNo;
        s.iMemGroup = 1;
        // Called last, once the restore text, allocation flag, write number and group 1 are in
        // place.
        m_engine->prepareCabWrite();
    }
}

void LinkTransferBridge::onReply(const ReplyRecord& reply, TransferContext& ctx)
{
    m_ctx = &ctx;
    // The engine is following this transfer only when it is busy and the context's last command is
    // the one sent here; otherwise the context is adopted afresh.
    if (!m_engine->busy() || ctx.lastCommand != m_lastSent)
        adopt(ctx);
    // Cleared before serving so that only a release made during this call ends the transaction.
    m_link->released = false;
    m_engine->serveReply(reply.text);
    after();
}

void LinkTransferBridge::onTimeout(TransferContext& ctx)
{
    m_ctx = &ctx;
    // A timeout is ignored while the engine is idle.
    if (!m_engine->busy())
        return;
    m_link->released = false;
    m_engine->serveTimeout();
    after();
}

void LinkTransferBridge::after()
{
    // The scan position is copied back so the next batch continues where this one stopped.
    if (m_ctx && m_ctx->scanBatch) {
        g.iScanStep = s.iCabReadStep;
        g.iScanPageIndex = s.iCabDataIndex;
    }
    if (m_link->released && !m_engine->busy() && m_ctx && m_ctx->end) {
        m_link->released = false;
        // Clearing the last command makes the next reply adopt its context.
        m_lastSent.clear();
        m_ctx->end();
    }
    const auto wake = m_engine->nextWake();
    // A wake time already past is clamped to a zero delay.
    if (wake)
        m_timer.start(static_cast<int>(std::max<qint64>(0, wake->count() - m_elapsed.elapsed())));
    else
        m_timer.stop();
}
