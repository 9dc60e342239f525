// The operator's side of the command server: the 200 ms link tick that drains the command queue and the
// operate buffer, the connection cycle and its results, the server's events, the exclusive-access grant and
// the memory-transfer starts. Every wait is a state advanced by the scheduler or by a reply, with a deadline.
#pragma once

#include "link/AiuReport.h"
#include "core/CommandQueue.h"
#include "link/LinkState.h"
#include "link/MemoryTransfers.h"
#include "link/MemoryTurn.h"
#include "core/PollGate.h"
#include "nce/ReplyRecord.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <array>
#include <chrono>
#include <deque>
#include <functional>
#include <initializer_list>
#include <map>
#include <vector>

class CommandServer;
struct QueuedCommand;
class MainMenus;
class MorvaneState;
class LinkHost;
class LinkScheduler;

struct LinkIntervals {
    std::chrono::milliseconds tick{200};
    std::chrono::milliseconds queueReply{4000};
    std::chrono::milliseconds operateReply{2000};
    std::chrono::milliseconds connectPause{1000};
    std::chrono::milliseconds selectPause{2000};
    std::chrono::milliseconds resultPause{3000};
    std::chrono::milliseconds eventDelay{5};
    std::chrono::milliseconds replyDelay{10};
    std::chrono::milliseconds grantWait{30000};    // a window waiting for exclusive access
    std::chrono::milliseconds memAccessWait{5000}; // the server's memory access and poll flags to clear
    std::chrono::milliseconds memAccessRetry{50};
    std::chrono::milliseconds transferEndWait{600000}; // a window waiting for a running transfer to end
    std::chrono::milliseconds transferReply{5000}; // each reply of a memory transfer or a scan batch
    int rescanCycles = 180;
};

class LinkController : public QObject
{
    Q_OBJECT
public:
    LinkController(MorvaneState &shared, LinkState &state, LinkHost &host, LinkScheduler &scheduler,
                   LinkIntervals intervals = {}, QObject *parent = nullptr);
    ~LinkController() override;

    void setServer(CommandServer *server);
    CommandServer *server() const;
    // The memory-transfer engines, which carry transfers and scan batches on reply by reply.
    void setTransfers(MemoryTransfers *transfers) { m_transfers = transfers; }
    // The main window's menus and toolbar, which the connection results and the full cycle switch.
    void setMenus(MainMenus *menus) { m_menus = menus; }

    // What the alert shows for a state of the server's emergency-stop report.
    struct EmergencyStopAlert {
        enum class Show { ResumeOnly, Alert, PowerOff };
        Show show = Show::ResumeOnly;
        QString subject;
        QString note;
        bool cutPowerDisabled = false;
    };
    static EmergencyStopAlert emergencyStopAlert(int state, bool usb);
    static const QString &powerOffNote();

    // Starts the link tick.
    void start();
    // Stops the tick and every wait for good (the program is closing).
    void shutDown();

    // One link tick; normally run by the scheduler every 200 ms after the previous one ended.
    void tick();
    bool tickRunning() const { return m_phase != Phase::Idle; }

    // The unconnected state.
    void prepareConnect();

    // NCE menu: search all ports; open a listed system; the choice window's Connect and Cancel.
    void findConnectedSystems();
    // False when windows that hold the link keep a new connection from starting (the user has been told).
    bool selectSystem(int entry);
    void chooseFoundSystem(int entry);
    void cancelFoundSystems();
    // View > Monitor AIU/Cab Scan: switches the scan monitor of status panel 2 on or off.
    void toggleMonitorScan();
    // Diagnostics menu.
    void diagConnect();
    void diagDisconnect();
    // View > Refresh Item Allocation & Status: once the link is granted, asks whether the automatic rescan goes
    // on, then asks for a full scan.
    void refreshItemAllocation();
    void requestCabRescan();
    void setCabStatusAuto(bool on);
    // The combined-data restore at the next connection, as the user switched it (the caller stores the setting).
    void setComboAutoLoad(bool on);

    // Emergency stop in force: an operate wait ends at once.
    void setEmergencyStopActive(bool active);

    // What the menus and windows ask of the link's own state.
    // The server's polls stop while a transfer is set up (once), or run again if they were stopped.
    void suspendPolls();
    void givePollsBack();
    // Every cab is scanned again on a later cycle; or no rescan is pending any more (a new, empty list).
    void askCabRescan();
    void dropCabRescan();
    // The cab allocation window works as a deallocation (set before it opens from the item list's Deallocate,
    // cleared by its opener's Allocate, its closing, the AIU allocation window's closing and a new connection).
    void setCabDeAlloc(bool on);
    // The cab allocation window's recall stack of a cab: rotated, placed, or put back as it was read.
    void setCabRecallEntries(int cab, const std::array<QString, 6> &entries);
    // The station's consists changed: they are read into the tables again.
    void reloadConsists();
    // A combined restore the user chose runs on the link's next full cycle; one (chosen or automatic) ended.
    void startComboRestore();
    void endComboRestore();
    // The NCE menu may be used (false while a window or transfer has it locked).
    void setNCEMenuOn(bool on);
    // Track power as the program shows it.
    void setTrackPowerShown(bool on);

    // The system panel as a transfer shows it (the scan lamps and their tips); the link's own changes of the
    // panel come later and replace it.
    void setSystemPanel(const QString &picture, const QString &tip);
    // The connection panel's tip, once a transfer has identified the station behind the interface.
    void setStationTip(const QString &tip);
    // A transfer gave up on the station: the connection panel shows it lost, and the link searches for it anew.
    void stationLost();

    // Exclusive access: `done` receives a hold of the polls once the link tick grants it, an empty one when it
    // was not granted in time (the caller then gives back whatever it took). The polls stay paused while the
    // hold is kept.
    void requestHold(std::function<void(PollGate::Hold)> done);
    // The same for a caller that keeps no hold: the link keeps it until releaseExclusiveAccess().
    void requestExclusiveAccess(std::function<void(bool granted)> done);
    void releaseExclusiveAccess();
    // Holds back the command queue and the operate buffer (nothing of theirs is dropped) while a holder needs
    // the line to itself between its own commands; counted, each hold is given back once.
    void holdTraffic(bool hold);
    bool trafficHeld() const { return m_trafficHolds > 0; }
    // A write that goes to the station past the command queue (the PowerPro's setup): handed to the server at
    // once, its reply matched by id. Answers the serial under which the command queue's `settled` tells what
    // became of it (not sent when no station is connected).
    quint64 sendDirect(const QByteArray &command);

    // Runs a transfer start that carries `hold` until the transfer ends; a start that was refused (false)
    // leaves the hold with the caller, who tells the user transferRefusal().
    bool startWithHold(PollGate::Hold &hold, const std::function<bool()> &start);
    // Why a transfer cannot start now, as the user is told it (no station connected, a USB interface that
    // gives no memory access, another transfer running); empty when one can.
    QString transferRefusal() const;
    // The caller's hold given back, with any that a transfer it started still carries once that has ended.
    void giveBack(PollGate::Hold &hold);

    // Memory transfer starts. The start waits, bounded, for the server's memory access and polls to be free;
    // `transferFailed` reports a start that could not be made. False: no usable link or no engines.
    bool nceMemoryRead(const ReadRequest &request);
    // A read of the turnout states alone (the serial PowerPro): `transfers().bTurnOnly` stays set until it has
    // ended, and `transfers().bLoadedTurn` tells whether the states came.
    bool nceTurnoutStateRead();
    // A restore of the request's backup text into its range. The engines check the text whole before the first
    // write; a refused text shows its message, reports `transferRefused` and takes no link.
    bool nceMemoryWrite(const WriteRequest &request);
    // The hand-held restore: cab pages start..end written from the backup text.
    bool nceCabMemWrite(const WriteRequest &request);
    // The memory area of the transfers goes back to the whole memory (a menu's transfer ended or never began).
    void resetTransferArea();
    bool transferBusy() const { return m_starting || (m_transfers && m_transfers->busy()); }
    // A transfer was asked for and waits for the station to be free.
    bool transferStarting() const { return m_starting; }
    // A transfer that is starting lets the commands queued before it go first; once it has the link, the queue
    // waits for it.
    bool transferHoldsQueue() const { return (m_starting && !m_draining) || (m_transfers && m_transfers->busy()); }

    // One memory access at a time. The memory is free when no transfer runs or starts, no window holds the turn,
    // and the server neither accesses the memory nor polls cabs and AIUs.
    bool memoryFree() const;
    // The turn at once, or an empty one when the memory is not free. `serverAccess`: the server's memory access
    // is set while the turn is held (its idle polls stop and its replies carry their tags).
    MemoryTurn takeMemoryTurn(bool serverAccess = false);
    // Waits, bounded, for the memory to come free and hands the turn to `done`: an empty one when it did not.
    // Not called once `context` is gone.
    void awaitMemoryTurn(QObject *context, bool serverAccess, std::function<void(MemoryTurn)> done);
    // Waits while a transfer runs or starts (each ends by itself, bounded by its replies' deadlines; this wait is
    // bounded too), then calls `done`: false when the transfer had not ended in time. Not called once `context`
    // is gone.
    void whenNoTransfer(QObject *context, std::function<void(bool ended)> done);
    bool memoryTurnHeld() const { return !m_memoryTurn.expired(); }

    const LinkState &state() const { return m_st; }
    MorvaneState &shared() { return m_ms; }

signals:
    // Something shown by the status bar, caption, menus or progress label changed.
    void linkChanged();
    void progressText(const QString &text);
    // A command of the queue or of a panel that timed out, or that the server refused: the message to show.
    void commandTimedOut(const QString &title, const QString &text);
    void showFoundSystems(const QStringList &systems);
    void closeWaitWindow();
    void usbStatusText(const QString &text);
    void emergencyStopReport(int state);
    void emergencyStopCleared();
    void trackPowerOff();
    void macroCellMarked(int row, int column, bool marked);
    void aiuReportApplied(const AiuReportEffects &effects);
    void cabReportApplied();
    void programVerifyResult(quint8 seqNo, quint8 value, bool ack, quint32 id);
    // The connection is being reset: the owners of the switches the user may have changed since start-up read
    // them again from the settings (the last cab and AIU allocated, the AIU allocation's automatic load).
    void switchesToReread();
    // The program is back in the unconnected state (the connection was lost or is being renewed).
    void connectionReset();
    void transferFailed(const QString &title, const QString &text);
    // A restore text was refused by its check before anything was sent (the engines showed why).
    void transferRefused(const QString &error);
    // A reply for the raw command window, or one that belonged to nobody.
    void rawReply(const nce::ReplyRecord &reply, quint32 id);
    // Start-up has completed: the splash goes, the menus open.
    void startupCompleted();
    // A cab and AIU scan started (menus locked, banner shown) or ended.
    void scanActive(bool active);
    // Status panel 2 gives up the scan monitor: the item count again.
    void monitorScanOff();
    // The scan monitor's text for status panel 2 ("Cab07 AIU--").
    void scanMonitorText(const QString &text);

private:
    enum class Phase { Idle, Running, QueueWait, OperateWait, ConnectPause };
    enum class Wait { None, Queue, Operate };

    void log(const QString &text);
    void trace(const QString &tag, const QString &arg);
    QString stamp() const;
    void armTick();

    // Tick stages.
    void queueStep();
    void finishQueueEntry();
    void operateStep();
    // A command the server did not queue: what became of it, and the message that says so.
    WriteOutcome notQueued(const QueuedCommand &q, bool operate);
    void afterOperate();
    void fullCycle();
    void afterConnectRequest();
    void endFullCycle();
    void endTick();

    void startWait(Wait kind, quint32 id, std::chrono::milliseconds timeout);
    void endWait(bool timedOut, bool silent = false, WriteOutcome outcome = WriteOutcome::NoReply);
    // The command the tick waits for is settled (once): its queue entry's writer or its panel is told.
    void settleInFlight(WriteOutcome outcome);
    // The direct writes still open have no answer now: each one may have reached the station. Once the server has
    // stopped (it reported the station lost: `serverStopped`, or answered last with its time-out), it drops every
    // command still waiting in its ring: then only the first write behind the last answer can have been on the
    // line, and those behind it are not sent.
    void settleDirect(bool serverStopped = false);
    void armDirectWatch();

    // Full-cycle steps.
    bool earlyBranches();
    bool openComboRestore(bool &runFlag, const QString &step, bool startReadsDone);
    void autoLoads();
    void startupCompletion();
    void grantExclusiveAccess();
    void scans();
    void scanBranches();
    void scanStart(bool usb);
    void nextBatch(bool usb, bool bringToFront);
    void scanEnd(bool usb);
    void connectedMenuState();
    // The menus of a program left without a station: a list can be opened and a search started again.
    // The station is no longer reached (disconnected, or the chosen one not found): unconnected everywhere.
    void linkGone();
    void unconnectedMenus();
    void setEnabled(std::initializer_list<const char *> names, bool enabled);
    void itemListRequest();

    // Server events.
    void onFinished(const QString &m);
    void onError(const QString &m);
    void onNceResponse(const QString &m, quint32 id);
    void onAiuChanged(const QString &s);
    void onCabChanged(const QString &s);
    void onEmergencyStop(int state);
    void onReceived(const QString &data);
    void onProgramVerify(quint8 seq, quint8 value, bool ack, quint32 id);
    void storeEvent(std::deque<QString> &store, const QString &tag, const QString &m, int &token,
                    void (LinkController::*followUp)());
    void armFollowUp(int &token, std::chrono::milliseconds delay, void (LinkController::*followUp)());

    void finishTimer();
    void errorTimer();
    void respTimer();
    void aiuTimer();
    void cabTimer();

    void foundSystem(const QString &m);
    void scanCompleted(int n);
    void portOpened(int k);
    // The kind, the caption and the texts that name the station of the entry the server has open, as that entry
    // now reads.
    void showOpenEntry();
    void systemNotFound(int k);
    void stationActive();
    void noSystems();
    // The caption the main window shows, and whether it names a station.
    void setCaption(const QString &caption);
    // The system scan's wait window goes, while it is up.
    void closeScanWait();
    bool blockingWindowsOpen() const;
    void addAvailableSystem(const QString &text, int entry);
    void clearAvailableSystems();
    void scheduleReconnect();
    void searchAllPorts();

    // A transfer start on a usable link, once the server is free; false when none can start.
    bool startTransfer(std::function<void()> start);
    // Starts once the server's memory access and polls are free.
    void whenServerFree(std::function<void()> start, int retriesLeft);
    void checkNoTransfer(QPointer<QObject> context, std::function<void(bool)> done, int retriesLeft);
    void tryMemoryTurn(QPointer<QObject> context, bool serverAccess, std::function<void(MemoryTurn)> done,
                       int retriesLeft);
    // Nothing of the command queue is waiting or being sent.
    bool queueSent() const;
    void failStart(const QString &text);
    void restorePolls();
    void releaseStrayHolds();

    MorvaneState &m_ms;
    LinkState &m_st;
    LinkHost &m_host;
    LinkScheduler &m_sched;
    LinkIntervals m_iv;
    QPointer<CommandServer> m_server;
    MemoryTransfers *m_transfers = nullptr;
    MainMenus *m_menus = nullptr;

    Phase m_phase = Phase::Idle;
    bool m_started = false;
    int m_tickToken = 0;
    Wait m_wait = Wait::None;
    quint32 m_waitId = 0;
    int m_waitToken = 0;
    CommandQueueEntry m_sending;
    int m_sendingIndex = -1;
    bool m_inFlightSettled = true; // the command waited for has been settled already
    int m_operateSlot = -1;      // the operate-buffer slot whose command awaits its reply
    QByteArray m_operateCommand; // and that command
    bool m_queueClearedDuringWait = false;
    bool m_cellMarked = false;
    int m_connectToken = 0;

    // Event stores: every event is kept until its follow-up has run.
    std::deque<QString> m_finishMsgs, m_errorMsgs, m_aiuMsgs, m_cabMsgs;
    // A reply as the server raised it: the record, the id of the command it answers and the text as received.
    struct Reply {
        nce::ReplyRecord record;
        quint32 id = 0;
        QString text;
    };
    std::deque<Reply> m_replies;
    int m_finishToken = 0, m_errorToken = 0, m_respToken = 0, m_aiuToken = 0, m_cabToken = 0, m_emToken = 0;
    QString m_lastFinish;

    // Exclusive access and transfers.
    std::function<void(PollGate::Hold)> m_grantDone;
    int m_grantRequest = 0;
    int m_grantToken = 0;
    std::vector<PollGate::Hold> m_exclusiveHolds;
    PollGate::Hold m_refreshHold; // the user's refresh, until its rescan is asked for
    bool m_starting = false;
    std::weak_ptr<void> m_memoryTurn;
    bool m_draining = false; // a starting transfer waits for the queue to be sent
    int m_drainStill = 0;    // retries since the queue last moved
    int m_drainRead = -1;
    int m_transferToken = 0;
    int m_reconnectToken = 0;
    int m_searchToken = 0;
    bool m_searchAfterEditors = false;
    bool m_scanTurnoutsRead = false;
    bool m_scanShown = false; // a scan has started and not yet ended (its banner is up, its menus locked)
    int m_trafficHolds = 0;
    // The direct writes by the id of their command, waiting for their replies.
    std::map<quint32, quint64> m_direct;
    // The id of the last reply from the server's ring, and whether it was the time-out after which the server
    // sends nothing more.
    quint32 m_lastAnswered = 0;
    bool m_lastAnswerStopped = false;
    int m_directToken = 0;
};
