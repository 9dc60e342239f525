// The link controller's exclusive access (the grant of poll holds) and the memory-transfer starts.
#include "link/LinkController.h"

#include "link/AiuLayout.h"
#include "link/CabItemRows.h"

#include "link/CabReport.h"
#include "link/CommandServer.h"
#include "link/LinkControllerText.h"
#include "core/CommonTexts.h"
#include "core/MainMenus.h"
#include "core/MorvaneState.h"
#include "link/LinkHost.h"
#include "link/LinkScheduler.h"
#include "link/MemoryCommands.h"
#include "nce/CommandString.h"
#include "nce/MemoryMap.h"

#include <QFileInfo>
#include <QTime>

#include <utility>

using namespace linktext;

// ---- exclusive access and transfers -----------------------------------------------------------------------

void LinkController::grantExclusiveAccess()
{
    // The grant goes ahead only when a grant was requested and no poll is in flight, unless the
    // link is down or goes through the NCE USB interface.
    if (!m_ms.pollGate.grantRequested() ||
        !(m_ms.transfers().iPollCount == 0 || !m_ms.link().bConnected || m_ms.link().bNCEUSB))
        return;
    // A scan batch in progress is ended before the waiting request is granted.
    if (m_transfers)
        m_transfers->endScanBatch(true);
    // Refresh and the combo data menu item go off while the polls are held.
    setEnabled({"mnuViewRefresh", "mnuFileComboData"}, false);
    if (m_menus)
        m_menus->setButtonEnabled(QStringLiteral("Refresh"), false);
    // A transfer or a window that has the memory keeps the server's memory access: the grant only pauses the polls.
    if (m_server && !(m_transfers && m_transfers->busy()) && !memoryTurnHeld())
        m_server->setNCEMemAccess(false);
    // The waiting request is granted last, once the menus and the server's memory access are
    // settled.
    m_ms.pollGate.grantWaiting();
}

void LinkController::setSystemPanel(const QString &picture, const QString &tip)
{
    m_st.systemPicture = picture;
    m_st.systemTip = tip;
    emit linkChanged();
}

void LinkController::setStationTip(const QString &tip)
{
    m_st.stationTip = tip;
    emit linkChanged();
}

// The reconnect is asked for on each loss, but scheduleReconnect ignores a call while one is
// already pending.
void LinkController::stationLost()
{
    m_st.stationLamp = Lamp::Yellow;
    m_st.stationTip = QStringLiteral("Disconnected");
    emit linkChanged();
    scheduleReconnect();
}

// Only one request waits at a time. Its done is called once: with the hold when the gate grants
// it, or with an empty hold when grantWait runs out first. Each path cancels the other, so the
// second never fires.
void LinkController::requestHold(std::function<void(PollGate::Hold)> done)
{
    if (m_grantDone) {
        // One window at a time waits for the link; a second one is refused at once.
        done({});
        return;
    }
    m_grantDone = std::move(done);
    m_grantRequest = m_ms.pollGate.request([this](PollGate::Hold hold) {
        m_grantRequest = 0;
        if (m_grantToken)
            m_sched.cancel(m_grantToken);
        m_grantToken = 0;
        // done is moved out and cleared before it runs, so a callback that asks for a new hold is
        // not refused as a second waiter.
        auto d = std::move(m_grantDone);
        m_grantDone = nullptr;
        if (d)
            d(std::move(hold));
    });
    m_grantToken = m_sched.after(m_iv.grantWait, [this] {
        m_grantToken = 0;
        // The request is withdrawn so that the gate cannot grant it after its caller has already
        // heard no.
        m_ms.pollGate.withdraw(m_grantRequest);
        m_grantRequest = 0;
        auto d = std::move(m_grantDone);
        m_grantDone = nullptr;
        if (d)
            d({});
    });
}

// A granted hold is kept on m_exclusiveHolds until releaseExclusiveAccess. A refusal or time-out
// reaches done as false and stores nothing.
void LinkController::requestExclusiveAccess(std::function<void(bool)> done)
{
    requestHold([this, done = std::move(done)](PollGate::Hold hold) {
        const bool granted = hold.held();
        if (granted)
            m_exclusiveHolds.push_back(std::move(hold));
        done(granted);
    });
}

// Holds come off in last-in order; a release with none kept does nothing.
void LinkController::releaseExclusiveAccess()
{
    if (!m_exclusiveHolds.empty())
        m_exclusiveHolds.pop_back();
}

void LinkController::releaseStrayHolds()
{
    // A hold left by a transfer that has ended (no window took it over) goes; a running transfer keeps its own.
    if (!transferBusy())
        m_ms.pollGate.releaseTransfer();
}

// The caller's hold goes first, then any transfer hold that no running transfer still needs.
void LinkController::giveBack(PollGate::Hold &hold)
{
    hold.release();
    releaseStrayHolds();
}

// The hold is carried as the transfer's before start runs, so the transfer finds it in place. If
// start refuses, the hold comes back into the caller's variable and the caller owns it again.
bool LinkController::startWithHold(PollGate::Hold &hold, const std::function<bool()> &start)
{
    m_ms.pollGate.handTo(PollGate::Carrier::Transfer, std::move(hold));
    if (start())
        return true;
    hold = m_ms.pollGate.takeBack(PollGate::Carrier::Transfer);
    return false;
}

// The count never goes below zero: a release with no hold counted is ignored.
void LinkController::holdTraffic(bool hold)
{
    if (hold)
        ++m_trafficHolds;
    else if (m_trafficHolds > 0)
        --m_trafficHolds;
}

// Every call returns a fresh serial. A command the server did not queue is settled a tick later,
// so the caller can start following the serial first. NoAnswer settles as NoReply; any other
// result not queued settles as NotSent, and so does a call made with no server, no connection or
// during shut-down.
quint64 LinkController::sendDirect(const QByteArray &command)
{
    const quint64 serial = m_ms.queue.newSerial();
    const QueuedCommand q =
        m_server && m_ms.link().bConnected && !m_ms.link().bShutDown ? m_server->queue(command) : QueuedCommand{};
    if (q.result != QueuedCommand::Result::Queued) {
        // A call the server did not answer in time may still have reached its ring, and the station. Told from
        // the event loop, once the caller follows the serial it has just been given.
        const WriteOutcome outcome =
            q.result == QueuedCommand::Result::NoAnswer ? WriteOutcome::NoReply : WriteOutcome::NotSent;
        m_sched.after(std::chrono::milliseconds(0), [this, serial, outcome] { m_ms.queue.settle(serial, outcome); });
        return serial;
    }
    const quint32 id = q.id;
    // Server ids map to serials in an ordered map, so settleDirect walks them in the order the
    // ring sends them.
    m_direct[id] = serial;
    // Queued behind whatever stopped the server before: it may go, once the server runs again.
    m_lastAnswerStopped = false;
    // Each send restarts the watch, so the queueReply wait runs from the latest command queued.
    armDirectWatch();
    return serial;
}

// The server answers every command it sends, in order, within its read time-out: replies that stop coming for a
// queued command's whole wait mean that none will come.
void LinkController::armDirectWatch()
{
    // Any earlier watch is cancelled first; with nothing waiting, no new one is armed.
    if (m_directToken)
        m_sched.cancel(m_directToken);
    m_directToken = 0;
    if (m_direct.empty())
        return;
    m_directToken = m_sched.after(m_iv.queueReply, [this] {
        m_directToken = 0;
        settleDirect();
    });
}

void LinkController::settleDirect(bool serverStopped)
{
    // The map is emptied before any settle runs, so the loop works on what was open at this
    // moment.
    const std::map<quint32, quint64> open = std::exchange(m_direct, {});
    if (m_directToken)
        m_sched.cancel(m_directToken);
    m_directToken = 0;
    // The ring goes out in the order of its ids. A time-out as the last answer stopped the server right after it:
    // it drops what still waits in its ring when it reports the station lost, on its next tick.
    serverStopped = serverStopped || m_lastAnswerStopped;
    // Once the server has stopped, the first open id past the last answer may still have gone out
    // (NoReply); those after it are NotSent. Example: last answered 5, open ids 4, 6 and 7,
    // m_lastAnswerStopped false: 4 and 6 give NoReply, 7 gives NotSent. With m_lastAnswerStopped
    // true, 6 and 7 both give NotSent.
    bool lineTaken = m_lastAnswerStopped;
    for (const auto &[id, serial] : open) {
        WriteOutcome outcome = WriteOutcome::NoReply;
        if (serverStopped && id > m_lastAnswered) {
            outcome = lineTaken ? WriteOutcome::NotSent : WriteOutcome::NoReply;
            lineTaken = true;
        }
        m_ms.queue.settle(serial, outcome);
    }
}

// True means only that the start was accepted; the read begins later, once whenServerFree finds
// the server free.
bool LinkController::nceMemoryRead(const ReadRequest &request)
{
    return startTransfer([this, request] { m_transfers->startMemoryRead(request); });
}

// AIU and cab polling are set to zero once; a second call before the polls are restored changes
// nothing.
void LinkController::suspendPolls()
{
    if (!m_ms.link().bPollSuspended && m_server) {
        m_server->setNumberAIUs(0);
        m_server->setNumberCabs(0);
        m_ms.linkOwned().bPollSuspended = true;
    }
}

void LinkController::givePollsBack()
{
    if (m_ms.link().bPollSuspended)
        restorePolls();
}

void LinkController::askCabRescan() { m_ms.linkOwned().bNCECabRescan = m_ms.linkOwned().bUserNCECabScan = true; }

void LinkController::dropCabRescan() { m_ms.linkOwned().bNCECabRescan = m_ms.linkOwned().bUserNCECabScan = false; }

void LinkController::setCabDeAlloc(bool on) { m_ms.linkOwned().bCabDeAlloc = on; }

void LinkController::setCabRecallEntries(int cab, const std::array<QString, 6> &entries)
{
    // Cabs outside 0 to 63 are ignored; each of the six recall entries is overwritten.
    if (cab < 0 || cab > 63)
        return;
    clsNCECab &rec = m_ms.cabsOwned().CabList[size_t(cab)];
    for (int n = 0; n < 6; ++n)
        rec.setLoco(n, entries[size_t(n)]);
}

void LinkController::reloadConsists()
{
    m_ms.linkOwned().bLoadedCnst = false;
    m_ms.linkOwned().bLoadNCECnst = true;
}

void LinkController::startComboRestore()
{
    m_ms.linkOwned().bManComboRest = true;
    m_ms.linkOwned().bComboRestored = false;
}

void LinkController::endComboRestore()
{
    m_ms.linkOwned().bLoadComboSyst = false;
    m_ms.linkOwned().bManComboRest = false;
}

void LinkController::setNCEMenuOn(bool on) { m_ms.linkOwned().bNCEMenuOn = on; }

void LinkController::setTrackPowerShown(bool on) { m_ms.linkOwned().bTrackPowerOn = on; }

void LinkController::resetTransferArea()
{
    if (m_transfers)
        m_transfers->resetArea();
}

bool LinkController::nceTurnoutStateRead()
{
    // If the read is refused, the turnouts-only mode set up for it is turned off again.
    if (m_transfers)
        m_transfers->prepareTurnoutRead();
    if (nceMemoryRead({nce::MemArea::Memory, nce::kTurnoutStateStart, nce::kTurnoutStateEnd, ReadPurpose::Turnouts}))
        return true;
    if (m_transfers)
        m_transfers->setTurnoutsOnly(false);
    return false;
}

bool LinkController::nceMemoryWrite(const WriteRequest &request)
{
    return startTransfer([this, request] {
        // The engine's refusal comes after this call has already returned true, so it reaches the
        // window only through transferRefused.
        const QString error = m_transfers->startMemoryWrite(request);
        if (!error.isEmpty())
            emit transferRefused(error);
    });
}

bool LinkController::nceCabMemWrite(const WriteRequest &request)
{
    return startTransfer([this, request] {
        const QString error = m_transfers->startCabMemWrite(request);
        if (!error.isEmpty())
            emit transferRefused(error);
    });
}

QString LinkController::transferRefusal() const
{
    // An empty string means a transfer may start. Connection comes first, then USB memory access,
    // then a busy engine.
    if (!m_server || !m_transfers || !m_ms.link().bConnected)
        return CommonTexts::NotConnected;
    if (m_ms.link().bNCEUSB && !m_ms.link().bUSBMemAccess)
        return QStringLiteral("The NCE USB Interface gives no access to the   \r\nCommand Station's memory  ");
    if (transferBusy())
        return CommonTexts::StationNotFree;
    return {};
}

bool LinkController::startTransfer(std::function<void()> start)
{
    if (!transferRefusal().isEmpty())
        return false;
    // The retry count is memAccessWait divided by memAccessRetry; for example, 3000 ms over 100 ms
    // gives 30 checks.
    m_starting = true;
    m_draining = false;
    whenServerFree(std::move(start), int(m_iv.memAccessWait / m_iv.memAccessRetry));
    return true;
}

// Sent means the queue is empty and no queued command still waits for its reply.
bool LinkController::queueSent() const { return m_ms.queue.bQueueEmpty() && m_wait != Wait::Queue; }

// Every flag a start sets is undone and the transfer's hold goes, before the window hears of the
// failure.
void LinkController::failStart(const QString &text)
{
    m_starting = m_draining = false;
    if (m_transfers)
        m_transfers->setTurnoutsOnly(false);
    m_ms.linkOwned().bLoadNCECnst = false;
    m_ms.pollGate.releaseTransfer();
    emit transferFailed(kTransferError, text);
}

void LinkController::whenServerFree(std::function<void()> start, int retriesLeft)
{
    // With no server or during shut-down the start is dropped with no failure signal.
    if (!m_server || m_ms.link().bShutDown) {
        m_starting = m_draining = false;
        return;
    }
    // A transfer empties the command queue as it takes the link: the commands queued before it (the writes a
    // window has just asked for) are sent first, one per tick as ever. The wait lasts while the queue moves.
    if (!queueSent()) {
        // While a queue reply is awaited, Size is added so that this wait ending counts as
        // movement even when the read index stays put.
        const int read = m_ms.queue.iQueueRead() + (m_wait == Wait::Queue ? CommandQueue::Size : 0);
        if (!m_draining || read != m_drainRead) {
            m_draining = true;
            m_drainRead = read;
            m_drainStill = 0;
        } else if (++m_drainStill > int((m_iv.queueReply + 2 * m_iv.tick) / m_iv.memAccessRetry)) {
            failStart(QStringLiteral("Commands waiting in the Command Queue could not be sent   "));
            return;
        }
        m_transferToken = m_sched.after(m_iv.memAccessRetry, [this, f = std::move(start), retriesLeft]() mutable {
            m_transferToken = 0;
            whenServerFree(std::move(f), retriesLeft);
        });
        return;
    }
    m_draining = false;
    if (memoryTurnHeld() || m_server->nceMemAccess() || m_server->cabAIUPollActive()) {
        if (retriesLeft <= 0) {
            // The failure text says whether a window's memory turn or the server itself kept the
            // memory busy.
            failStart(memoryTurnHeld() ? CommonTexts::StationNotFree
                                       : QStringLiteral("The command station's memory could not be reached   "));
            return;
        }
        m_transferToken = m_sched.after(m_iv.memAccessRetry, [this, f = std::move(start), retriesLeft]() mutable {
            m_transferToken = 0;
            whenServerFree(std::move(f), retriesLeft - 1);
        });
        return;
    }
    // m_starting is cleared before start runs, so prepareConnect no longer treats this start as
    // one that was dropped.
    m_starting = false;
    start();
}

bool LinkController::memoryFree() const
{
    return !transferBusy() && !memoryTurnHeld() && m_server && !m_server->nceMemAccess() &&
           !m_server->cabAIUPollActive();
}

MemoryTurn LinkController::takeMemoryTurn(bool serverAccess)
{
    // An empty turn means the memory was busy.
    if (!memoryFree())
        return {};
    QPointer<LinkController> self(this);
    // The turn's callback turns the server's memory access off only when this turn turned it on,
    // and only while the controller and its server still exist.
    MemoryTurn turn([self, serverAccess] {
        if (self && serverAccess && self->m_server)
            self->m_server->setNCEMemAccess(false);
    });
    m_memoryTurn = turn.m_token;
    if (serverAccess)
        m_server->setNCEMemAccess(true);
    return turn;
}

void LinkController::awaitMemoryTurn(QObject *context, bool serverAccess, std::function<void(MemoryTurn)> done)
{
    tryMemoryTurn(QPointer<QObject>(context), serverAccess, std::move(done),
                  int(m_iv.memAccessWait / m_iv.memAccessRetry));
}

void LinkController::whenNoTransfer(QObject *context, std::function<void(bool)> done)
{
    // done gets true as soon as no transfer runs, or false when transferEndWait runs out. It is
    // never called if the context object is destroyed first.
    checkNoTransfer(QPointer<QObject>(context), std::move(done), int(m_iv.transferEndWait / m_iv.memAccessRetry));
}

void LinkController::checkNoTransfer(QPointer<QObject> context, std::function<void(bool)> done, int retriesLeft)
{
    if (!context)
        return;
    if (!transferBusy() || retriesLeft <= 0) {
        done(!transferBusy());
        return;
    }
    m_sched.after(m_iv.memAccessRetry, [this, context, done = std::move(done), retriesLeft]() mutable {
        checkNoTransfer(context, std::move(done), retriesLeft - 1);
    });
}

void LinkController::tryMemoryTurn(QPointer<QObject> context, bool serverAccess, std::function<void(MemoryTurn)> done,
                                   int retriesLeft)
{
    if (!context)
        return;
    MemoryTurn turn = takeMemoryTurn(serverAccess);
    // The retries stop when a turn is taken, when the count runs out, or when the link is gone;
    // done gets an empty turn in every case but the first.
    if (turn || retriesLeft <= 0 || !m_server || !m_ms.link().bConnected || m_ms.link().bShutDown) {
        done(std::move(turn));
        return;
    }
    m_sched.after(m_iv.memAccessRetry, [this, context, serverAccess, done = std::move(done), retriesLeft]() mutable {
        tryMemoryTurn(context, serverAccess, std::move(done), retriesLeft - 1);
    });
}

void LinkController::restorePolls()
{
    if (m_server) {
        // The polls come back with the AIU and cab counts the scans detected, not with fixed
        // numbers.
        m_server->setNumberAIUs(m_ms.transfers().iNumDetAIUs);
        m_server->setNumberCabs(m_ms.transfers().iNumDetCabs);
    }
    m_ms.linkOwned().bPollSuspended = false;
}
