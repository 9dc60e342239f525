// The reply-driven engine that carries every command-station memory transfer: block reads and backups, the
// combined backup, restores, cab memory reads and writes, the table loads, the setup read, the cab and AIU
// scans and the memory watch. Each reply runs one step; a step sends at most one command, as its last action.
// Replies are matched to the command in flight by id, and every command in flight has a watchdog, so a lost
// reply ends the transfer through its own failure path instead of holding the link.
// The engine keeps the frame all transfers share (EngineFrame: the job that runs, the command in flight, its
// watchdog and paced sends, the link and the second read of backups) and hands each reply to the one job that
// runs: block reads (BlockReadJob), the setup read (SetupReadJob), restores (RestoreJob), cab page writes
// (CabWriteJob), scans (ScanJob) and the watch (WatchJob); cab page reads (CabReadJob) run inside block reads
// and scans.
#pragma once

#include "transfer/BlockReadJob.h"
#include "transfer/CabReadJob.h"
#include "transfer/CabWriteJob.h"
#include "transfer/EngineFrame.h"
#include "transfer/EngineSupport.h"
#include "transfer/RestoreJob.h"
#include "transfer/ScanJob.h"
#include "transfer/SetupReadJob.h"
#include "transfer/TransferRequest.h"
#include "transfer/WatchJob.h"

#include <QString>

#include <chrono>
#include <optional>

class MorvaneState;
class TransferLink;
class TransferView;
class TransferItems;
class TransferCabs;

class MemoryTransferEngine
{
public:
    using Clock = EngineFrame::Clock;
    using Timing = EngineTiming;

    MemoryTransferEngine(MorvaneState &global, TransferLink &link, TransferView &view, TransferItems &items,
                         TransferCabs &cabs, Clock clock);

    Timing &timing() { return m_frame.timing(); }

    // Starters, called once the link has waited for the server to be free. Each takes exclusive access and
    // sends the first command. The write starters check their text whole first; they return the error shown
    // (empty when the transfer started).
    void startMemoryRead(const ReadRequest &request);
    QString startMemoryWrite(const WriteRequest &request);
    QString startCabMemWrite(const WriteRequest &request);
    void startScanStep();

    // The memory window was closed, or the watch window closed, while a read ran.
    void cancelMemoryWindow();
    void cancelWatch();
    void requestWatchPause();

    // One reply of the server, with the id of the command it answers.
    void onReply(const QString &hex, quint32 id);

    // When the engine next needs onWake (a paced send or a watchdog), and the call itself.
    std::optional<std::chrono::milliseconds> nextWake() const;
    void onWake();

    // A job is active: the link sends no queued command meanwhile.
    bool busy() const;
    // A cab page read for the hand-held cab status or the cab allocation window runs.
    bool cabRefreshRunning() const;
    quint32 pendingId() const { return m_frame.pendingId(); }

private:
    void deliver();

    MorvaneState &g;
    TransferView &m_view;
    EngineFrame m_frame;
    JobServices m_services;
    CabReadJob m_cabRead;
    SetupReadJob m_setupRead;
    BlockReadJob m_blockRead;
    RestoreJob m_restore;
    CabWriteJob m_cabWrite;
    ScanJob m_scan;
    WatchJob m_watch;
};
