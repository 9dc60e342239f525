// The link controller: its construction, the logs and the 200 ms tick that drains the queue and operate buffer.
#include "link/LinkController.h"

#include "link/AiuLayout.h"
#include "link/CabItemRows.h"

#include "link/CabReport.h"
#include "link/CommandServer.h"
#include "link/LinkControllerText.h"
#include "core/MainMenus.h"
#include "core/MorvaneState.h"
#include "link/LinkHost.h"
#include "link/LinkScheduler.h"
#include "link/MemoryCommands.h"
#include "nce/CommandString.h"
#include "nce/MemoryMap.h"

#include <QFileInfo>
#include <QTime>

using namespace linktext;

LinkController::LinkController(MorvaneState &shared, LinkState &state, LinkHost &host, LinkScheduler &scheduler,
                               LinkIntervals intervals, QObject *parent)
    : QObject(parent), m_ms(shared), m_st(state), m_host(host), m_sched(scheduler), m_iv(intervals)
{
}

LinkController::~LinkController()
{
    // Cancels each scheduler callback still armed (a zero token means none), so none of them can
    // run against this object once it is gone.
    for (int *t :
         {&m_tickToken, &m_waitToken, &m_connectToken, &m_finishToken, &m_errorToken, &m_respToken, &m_aiuToken,
          &m_cabToken, &m_emToken, &m_grantToken, &m_transferToken, &m_reconnectToken, &m_searchToken, &m_directToken})
        if (*t)
            m_sched.cancel(*t);
}

void LinkController::setServer(CommandServer *server)
{
    // Only this controller's connections to the old server are cut, so a replaced server's events
    // stop reaching it. With a null server the tick's operate step drops every pending panel
    // command unsent.
    if (m_server)
        disconnect(m_server, nullptr, this, nullptr);
    m_server = server;
    if (!server)
        return;
    connect(server, &CommandServer::finished, this, &LinkController::onFinished);
    connect(server, &CommandServer::error, this, &LinkController::onError);
    connect(server, &CommandServer::nceResponse, this, &LinkController::onNceResponse);
    connect(server, &CommandServer::aiuChanged, this, &LinkController::onAiuChanged);
    connect(server, &CommandServer::cabChanged, this, &LinkController::onCabChanged);
    connect(server, &CommandServer::emergencyStop, this, &LinkController::onEmergencyStop);
    connect(server, &CommandServer::received, this, &LinkController::onReceived);
    connect(server, &CommandServer::programVerify, this, &LinkController::onProgramVerify);
}

CommandServer *LinkController::server() const
{
    return m_server;
}

// ---- logs -------------------------------------------------------------------------------------------------

// The time stamp of the last status-log line, as the command-log lines carry it.
QString LinkController::stamp() const
{
    // Zero-padded to nine characters with three decimals: a log time of 12.5 reads "00012.500".
    return QStringLiteral("%1").arg(m_ms.log.sngLogTime(), 9, 'f', 3, QLatin1Char('0'));
}

void LinkController::log(const QString &text) { m_ms.log.write(text); }

void LinkController::trace(const QString &tag, const QString &arg) { m_ms.log.trace(tag + arg); }

// ---- the tick ---------------------------------------------------------------------------------------------

void LinkController::start()
{
    m_started = true;
    // Arms only when no tick is armed and none is running, so repeated calls never stack ticks. A
    // running tick arms its successor through endTick.
    if (!m_tickToken && m_phase == Phase::Idle)
        armTick();
}

void LinkController::shutDown()
{
    // The flag is set first so that armTick and tick both refuse from here on. A wait still open
    // is settled as NoReply without a message and leaves the phase Idle.
    m_ms.linkOwned().bShutDown = true;
    if (m_tickToken)
        m_sched.cancel(m_tickToken);
    m_tickToken = 0;
    if (m_wait != Wait::None)
        endWait(false, true);
}

void LinkController::armTick()
{
    if (m_ms.link().bShutDown || !m_started)
        return;
    // The token is cleared before tick runs, so tick's own cancel finds nothing and a later
    // armTick starts fresh.
    m_tickToken = m_sched.after(m_iv.tick, [this] {
        m_tickToken = 0;
        tick();
    });
}

void LinkController::tick()
{
    // A tick arriving while another is still in a stage or waiting is ignored. A direct call
    // cancels the armed one, so only a single tick runs.
    if (m_ms.link().bShutDown || m_phase != Phase::Idle)
        return;
    if (m_tickToken) {
        m_sched.cancel(m_tickToken);
        m_tickToken = 0;
    }
    m_phase = Phase::Running;
    log(QStringLiteral("LinkOutput Entry"));
    // The queue goes first. Its stage ends in finishQueueEntry, which runs the operate stage in
    // the same tick, so one tick sends at most one queue entry and one panel command.
    if (!m_ms.queue.bQueueEmpty() && m_ms.link().bConnected && m_server && !transferHoldsQueue() && !trafficHeld())
        queueStep();
    else
        operateStep();
}

void LinkController::queueStep()
{
    // The server's cab and AIU polls are stopped once for the whole drain of the queue.
    // finishQueueEntry restores them when the queue is empty and no transfer is busy.
    if (!m_ms.link().bPollSuspended) {
        m_server->setNumberAIUs(0);
        m_server->setNumberCabs(0);
        m_ms.linkOwned().bPollSuspended = true;
    }
    m_sending = m_ms.queue.next();
    m_sendingIndex = m_ms.queue.iQueueRead();
    m_queueClearedDuringWait = false;
    // An empty entry, or one whose first byte is 0xFF, is settled as not sent and is never handed
    // to the server.
    if (m_sending.command.isEmpty() || static_cast<quint8>(m_sending.command.at(0)) == 0xFF) {
        m_ms.queue.settle(m_sending.serial, WriteOutcome::NotSent);
        finishQueueEntry();
        return;
    }
    m_ms.queue.markSending();
    // A macro cell is marked only when both its row and its column are non-zero. finishQueueEntry
    // clears the mark again.
    if (m_sending.row.toInt() != 0 && m_sending.column.toInt() != 0 && m_ms.link().bConnected) {
        m_cellMarked = true;
        emit macroCellMarked(m_sending.row.toInt(), m_sending.column.toInt(), true);
    }
    const QueuedCommand q = m_server->queue(m_sending.command);
    const QString hex = nce::commandHex(m_sending.command);
    log(QStringLiteral("CommandQueueOut  Q%1 - %2").arg(pad(m_sendingIndex, 3), hex));
    m_ms.cmdLog.addActivity(QStringLiteral("%1 L-RQ-%2-P%3-T%4")
                                .arg(stamp(), pad(m_sendingIndex, 3), hex, pad(m_sending.turnout.toInt(), 4)));
    if (q.result != QueuedCommand::Result::Queued) {
        // The entry is spent: the next tick sends the next one.
        m_ms.queue.settle(m_sending.serial, notQueued(q, false));
        finishQueueEntry();
        return;
    }
    // The tick now waits for the reply, or for queueReply (4000 ms by default) to run out.
    startWait(Wait::Queue, q.id, m_iv.queueReply);
}

WriteOutcome LinkController::notQueued(const QueuedCommand &q, bool operate)
{
    // Refused means nothing went out (NotSent). NoAnswer may have reached the station (NoReply).
    // Any other result not queued is counted as NotSent.
    if (q.result == QueuedCommand::Result::Refused) {
        emit commandTimedOut(operate ? kOperateRefused : kQueueRefused, kRefusedByServer);
        return WriteOutcome::NotSent;
    }
    emit commandTimedOut(operate ? kOperateTimedOut : kQueueTimedOut, kNoResponse);
    // A call the server did not answer in time may still have reached its ring, and the station.
    return q.result == QueuedCommand::Result::NoAnswer ? WriteOutcome::NoReply : WriteOutcome::NotSent;
}

void LinkController::startWait(Wait kind, quint32 id, std::chrono::milliseconds timeout)
{
    // Cleared here so that settleInFlight acts exactly once for this wait.
    m_inFlightSettled = false;
    m_wait = kind;
    m_waitId = id;
    // A waiting phase is not Idle, so scheduled ticks are ignored until endWait moves on.
    m_phase = kind == Wait::Queue ? Phase::QueueWait : Phase::OperateWait;
    // The token is zeroed before endWait, so endWait does not cancel the callback that is running.
    m_waitToken = m_sched.after(timeout, [this] {
        m_waitToken = 0;
        endWait(true);
    });
}

void LinkController::settleInFlight(WriteOutcome outcome)
{
    // A second settle of the same command, such as after a time-out has already settled it, is
    // ignored.
    if (m_wait == Wait::None || m_inFlightSettled)
        return;
    m_inFlightSettled = true;
    if (m_wait == Wait::Queue)
        m_ms.queue.settle(m_sending.serial, outcome);
    else
        m_ms.opBuff.settled(m_operateSlot, m_operateCommand, outcome);
}

void LinkController::endWait(bool timedOut, bool silent, WriteOutcome outcome)
{
    const Wait kind = m_wait;
    if (kind == Wait::None)
        return;
    // A time-out or a silent end always settles as NoReply, whatever outcome was passed.
    settleInFlight(timedOut || silent ? WriteOutcome::NoReply : outcome);
    m_wait = Wait::None;
    m_waitId = 0;
    if (m_waitToken) {
        m_sched.cancel(m_waitToken);
        m_waitToken = 0;
    }
    if (timedOut && !silent)
        emit commandTimedOut(kind == Wait::Queue ? kQueueTimedOut : kOperateTimedOut, kNoResponse);
    // After shut-down the chain stops here: no further stage runs and no tick is armed.
    if (m_ms.link().bShutDown) {
        m_phase = Phase::Idle;
        return;
    }
    m_phase = Phase::Running;
    // Each wait resumes the stage it interrupted: a queue wait goes on to finishQueueEntry and
    // then operateStep, an operate wait goes on to afterOperate.
    if (kind == Wait::Queue)
        finishQueueEntry();
    else
        afterOperate();
}

void LinkController::finishQueueEntry()
{
    if (m_cellMarked) {
        m_cellMarked = false;
        emit macroCellMarked(m_sending.row.toInt(), m_sending.column.toInt(), false);
    }
    // The entry is consumed only if the read position still points at the one that was sent. A
    // cleared or moved queue has nothing of it left to remove.
    bool nowEmpty = m_ms.queue.bQueueEmpty();
    // A queue cleared meanwhile (a memory transfer, a lost link) has nothing of this entry left to consume.
    if (!m_queueClearedDuringWait && !nowEmpty && m_ms.queue.iQueueRead() == m_sendingIndex)
        nowEmpty = m_ms.queue.consumeNext();
    m_queueClearedDuringWait = false;
    m_sendingIndex = -1;
    if (nowEmpty && m_ms.link().bPollSuspended) {
        m_ms.cmdLog.addActivity(QStringLiteral("%1 Empty-Load=%2-Send=%3")
                                    .arg(stamp())
                                    .arg(m_ms.queue.iQueueWrite())
                                    .arg(m_ms.queue.iQueueRead()));
        if (!transferBusy())
            restorePolls();
    }
    // Even after a queue entry the tick goes on to its operate stage.
    operateStep();
}

void LinkController::operateStep()
{
    m_phase = Phase::Running;
    OperateBuffer &ob = m_ms.opBuff;
    if (m_ms.link().bConnected && m_server && ob.bOpCmndPending && m_ms.transfers().bNCERestore &&
        m_ms.link().bUSBMemAccess) {
        // A write behind the USB interface points at its memory once, then writes byte after byte: nothing
        // may come between. The panels' commands wait in their slots until it ends.
        afterOperate();
        return;
    }
    // Held traffic keeps its pending slots. These checks must come before the drop below, or held
    // commands would be lost.
    if (m_ms.link().bConnected && m_server && ob.bOpCmndPending && trafficHeld()) {
        afterOperate();
        return;
    }
    if (!m_ms.link().bConnected || !m_server || !ob.bOpCmndPending) {
        // Commands written while unconnected (or with nothing pending) are dropped unsent.
        ob.dropAll();
        afterOperate();
        return;
    }
    // It may yield no slot even though bOpCmndPending is set. The tick then simply moves on.
    const std::optional<int> slot = ob.takeNextPending();
    if (!slot) {
        afterOperate();
        return;
    }
    const QByteArray cmd = ob.OpCmndBuff[static_cast<size_t>(*slot)].command;
    const QueuedCommand q = m_server->queue(cmd);
    // The slot and its command are kept so that settleInFlight can report the outcome to the
    // buffer after the reply or time-out.
    m_operateSlot = *slot;
    m_operateCommand = cmd;
    log(QStringLiteral("OpCmndBuffOut  #%1 - %2").arg(pad(*slot, 2), nce::commandHex(cmd)));
    // During an emergency stop the command goes out but is not waited for. It is settled at once
    // as NoReply.
    if (q.result != QueuedCommand::Result::Queued || m_ms.link().bEmStopActive) {
        // Not waited for: the server did not queue it, or it went out during an emergency stop unanswered.
        m_ms.opBuff.settled(*slot, cmd,
                            q.result != QueuedCommand::Result::Queued ? notQueued(q, true) : WriteOutcome::NoReply);
        afterOperate();
        return;
    }
    startWait(Wait::Operate, q.id, m_iv.operateReply);
}

void LinkController::afterOperate()
{
    // The count rises once per pass through the operate stage, which happens once in every tick
    // that gets this far.
    ++m_ms.linkOwned().iCmndCount;
    if ((m_ms.link().iCmndCount == 5 || m_ms.link().iCmndCount == 10) && m_ms.link().bMonitorScan && m_server) {
        // Positions 3–4 take the next cab and 9–10 the next AIU. A next cab of 7 with no AIUs
        // detected shows "Cab07 AIU--".
        QString text = QStringLiteral("Cab-- AIU--");
        if (m_ms.transfers().iCabScanCount != 0)
            text.replace(3, 2, pad(m_server->nextCab(), 2));
        if (m_ms.transfers().iNumDetAIUs != 0)
            text.replace(9, 2, pad(m_server->nextAIU(), 2));
        emit scanMonitorText(text);
    }
    // Every tenth pass runs the full cycle instead of ending the tick here. With ticks armed at
    // least 200 ms after each other ends, that is no more often than every two seconds.
    if (m_ms.link().iCmndCount >= 10) {
        ++m_ms.linkOwned().iLinkCount;
        if (m_ms.log.bStatusLog())
            log(QStringLiteral("LinkTimer Entry.10  %1").arg(m_ms.link().iLinkCount));
        m_ms.linkOwned().iCmndCount = 0;
        fullCycle();
        return;
    }
    log(QStringLiteral("LinkOutput NotCnt10"));
    endTick();
}

void LinkController::endTick()
{
    // The phase goes to Idle before arming, so the next tick passes its guard. armTick does
    // nothing after shut-down or before start.
    m_phase = Phase::Idle;
    armTick();
}
