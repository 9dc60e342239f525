#include "link/LinkController.h"

#include "link/AiuLayout.h"
#include "link/CabItemRows.h"
#include "link/CabMemImage.h"
#include "link/CabReport.h"
#include "link/CommandServer.h"
#include "link/CommandSource.h"
#include "link/LinkHost.h"
#include "link/LinkScheduler.h"
#include "link/MemoryCommands.h"
#include "server/NceProtocol.h"

#include <QFileInfo>
#include <QTime>

namespace {

const QString kNoResponse = QStringLiteral("No Response Received   \n from NCE System ");
const QString kQueueTimedOut = QStringLiteral("Acsy Command Timed Out");
const QString kOperateTimedOut = QStringLiteral("Operate Command Timed Out");
const QString kTransferError = QStringLiteral("Data Transfer Error");
const QString kNoSystemCaption = QStringLiteral(" Morvane - No NCE System Connected");

QString pad(int v, int width) { return QStringLiteral("%1").arg(v, width, 10, QLatin1Char('0')); }
QString hex2(int v) { return QStringLiteral("%1").arg(v, 2, 16, QLatin1Char('0')).toUpper(); }

// A port as the status bar shows it: "COM4" for a COM number, the device's name for a device path.
QString portName(const QString &port)
{
    bool ok = false;
    port.toInt(&ok);
    return ok ? QStringLiteral("COM") + port : QFileInfo(port).fileName();
}

// The entry number that follows the first "@" of a server text, or -1.
int entryAfterAt(const QString &m)
{
    const int at = m.indexOf(QLatin1Char('@'));
    if (at < 0 || at + 1 >= m.size() || !m.at(at + 1).isDigit())
        return -1;
    return m.at(at + 1).digitValue();
}

bool isLinkLost(const QString &m)
{
    static const QString prefixes[] = {QStringLiteral("NCE PowerPro Timed Out"), QStringLiteral("Send Terminated - Writ"),
                                       QStringLiteral("Failed Write Buffer Pu"), QStringLiteral("NCE PowerCab Disconnec"),
                                       QStringLiteral("NCE PowerPro Disconnec")};
    for (const QString &p : prefixes)
        if (m.startsWith(p))
            return true;
    return m == QLatin1String("Send Terminated - COM Not Connected");
}

bool isZeroReceived(const QString &m)
{
    return m.startsWith(QLatin1String("Done ReadFile - Expected 16 Bytes Rcvd 0 Byte")) ||
           m.startsWith(QLatin1String("Done ReadFile - Expected 1 Bytes Rcvd 0 Bytes"));
}

} // namespace

LinkController::LinkController(LinkState &state, CommandSource &source, LinkHost &host, LinkScheduler &scheduler,
                               LinkIntervals intervals, QObject *parent)
    : QObject(parent), m_st(state), m_src(source), m_host(host), m_sched(scheduler), m_iv(intervals)
{
}

LinkController::~LinkController()
{
    for (int *t : {&m_tickToken, &m_waitToken, &m_connectToken, &m_finishToken, &m_errorToken, &m_respToken,
                   &m_aiuToken, &m_cabToken, &m_emToken, &m_grantToken, &m_transferToken, &m_reconnectToken, &m_searchToken})
        if (*t)
            m_sched.cancel(*t);
}

void LinkController::setServer(CommandServer *server)
{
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

void LinkController::setTransferEngines(TransferEngine *serial, TransferEngine *usb)
{
    m_serialEngine = serial;
    m_usbEngine = usb;
}

// ---- logs -------------------------------------------------------------------------------------------------

QString LinkController::stamp() const
{
    const QTime now = QTime::currentTime();
    const double secs = now.msecsSinceStartOfDay() / 1000.0;
    return QStringLiteral("%1").arg(secs, 9, 'f', 3, QLatin1Char('0'));
}

void LinkController::log(const QString &text) { m_host.statusLog(text); }

void LinkController::trace(const QString &tag, const QString &arg)
{
    if (m_st.statusLog)
        m_host.statusLog(tag + arg);
}

// ---- the tick ---------------------------------------------------------------------------------------------

void LinkController::start()
{
    m_started = true;
    if (!m_tickToken && m_phase == Phase::Idle)
        armTick();
}

void LinkController::shutDown()
{
    m_st.shutDown = true;
    if (m_tickToken)
        m_sched.cancel(m_tickToken);
    m_tickToken = 0;
    if (m_wait != Wait::None)
        endWait(false, true);
}

void LinkController::armTick()
{
    if (m_st.shutDown || !m_started)
        return;
    m_tickToken = m_sched.after(m_iv.tick, [this] {
        m_tickToken = 0;
        tick();
    });
}

void LinkController::tick()
{
    if (m_st.shutDown || m_phase != Phase::Idle)
        return;
    if (m_tickToken) {
        m_sched.cancel(m_tickToken);
        m_tickToken = 0;
    }
    m_phase = Phase::Running;
    log(QStringLiteral("LinkOutput Entry"));
    if (!m_src.queueEmpty() && m_st.connected && m_server)
        queueStep();
    else
        operateStep();
}

void LinkController::queueStep()
{
    if (!m_st.pollSuspended) {
        m_server->setNumberAIUs(0);
        m_server->setNumberCabs(0);
        m_st.pollSuspended = true;
    }
    m_sending = m_src.queueHead();
    m_sendingIndex = m_src.queueReadIndex();
    m_queueClearedDuringWait = false;
    if (m_sending.command.isEmpty() || static_cast<quint8>(m_sending.command.at(0)) == 0xFF) {
        finishQueueEntry();
        return;
    }
    if (m_sending.macroRow != 0 && m_sending.macroColumn != 0) {
        m_cellMarked = true;
        emit macroCellMarked(m_sending.macroRow, m_sending.macroColumn, true);
    }
    const quint32 id = m_server->queueCommand(m_sending.command);
    const QString hex = MemoryCommands::toHex(m_sending.command);
    m_host.commandLog(QStringLiteral("%1 L-RQ-%2-P%3-T%4").arg(stamp(), pad(m_sendingIndex, 3), hex, pad(m_sending.turnout, 4)));
    log(QStringLiteral("CommandQueueOut  Q%1 - %2").arg(pad(m_sendingIndex, 3), hex));
    if (id == 0) {
        // The server refused or could not be reached: the entry is spent like one that timed out.
        emit commandTimedOut(kQueueTimedOut, kNoResponse);
        finishQueueEntry();
        return;
    }
    startWait(Wait::Queue, id, m_iv.queueReply);
}

void LinkController::startWait(Wait kind, quint32 id, std::chrono::milliseconds timeout)
{
    m_wait = kind;
    m_waitId = id;
    m_phase = kind == Wait::Queue ? Phase::QueueWait : Phase::OperateWait;
    m_waitToken = m_sched.after(timeout, [this] {
        m_waitToken = 0;
        endWait(true);
    });
}

void LinkController::endWait(bool timedOut, bool silent)
{
    const Wait kind = m_wait;
    if (kind == Wait::None)
        return;
    m_wait = Wait::None;
    m_waitId = 0;
    if (m_waitToken) {
        m_sched.cancel(m_waitToken);
        m_waitToken = 0;
    }
    if (timedOut && !silent)
        emit commandTimedOut(kind == Wait::Queue ? kQueueTimedOut : kOperateTimedOut, kNoResponse);
    if (m_st.shutDown) {
        m_phase = Phase::Idle;
        return;
    }
    m_phase = Phase::Running;
    if (kind == Wait::Queue)
        finishQueueEntry();
    else
        afterOperate();
}

void LinkController::finishQueueEntry()
{
    if (m_cellMarked) {
        m_cellMarked = false;
        emit macroCellMarked(m_sending.macroRow, m_sending.macroColumn, false);
    }
    bool nowEmpty = m_src.queueEmpty();
    // A queue cleared meanwhile (a memory transfer, a lost link) has nothing of this entry left to consume.
    if (!m_queueClearedDuringWait && !nowEmpty && m_src.queueReadIndex() == m_sendingIndex)
        nowEmpty = m_src.consumeQueueHead();
    m_queueClearedDuringWait = false;
    m_sendingIndex = -1;
    if (nowEmpty && m_st.pollSuspended) {
        m_host.commandLog(QStringLiteral("%1 Empty-Load=%2-Send=%3").arg(stamp()).arg(m_src.queueWriteIndex()).arg(m_src.queueReadIndex()));
        if (!m_transferRunning)
            restorePolls();
    }
    operateStep();
}

void LinkController::operateStep()
{
    m_phase = Phase::Running;
    if (m_st.connected && m_server && m_src.operatePending()) {
        const int start = m_src.operateSearchStart() & 7;
        int slot = start;
        while (!m_src.slotPending(slot)) {
            slot = (slot + 1) & 7;
            if (slot == start) {
                m_src.setOperatePending(false);
                afterOperate();
                return;
            }
        }
        const QByteArray cmd = m_src.slotCommand(slot);
        const quint32 id = m_server->queueCommand(cmd);
        log(QStringLiteral("OpCmndBuffOut  #%1 - %2").arg(pad(slot, 2), MemoryCommands::toHex(cmd)));
        m_src.freeSlot(slot);
        m_src.setOperateSearchStart((slot + 1) & 7);
        if (id == 0 || m_st.emStopActive) {
            if (id == 0)
                emit commandTimedOut(kOperateTimedOut, kNoResponse);
            afterOperate();
            return;
        }
        startWait(Wait::Operate, id, m_iv.operateReply);
        return;
    }
    // Commands written while unconnected (or with nothing pending) are dropped unsent.
    for (int s = 0; s < 8; ++s)
        if (m_src.slotPending(s))
            m_src.freeSlot(s);
    m_src.setOperatePending(false);
    afterOperate();
}

void LinkController::afterOperate()
{
    ++m_st.cmndCount;
    if ((m_st.cmndCount == 5 || m_st.cmndCount == 10) && m_st.monitorScan && m_server) {
        QString text = QStringLiteral("Cab-- AIU--");
        if (m_st.cabScanCount != 0)
            text.replace(3, 2, pad(m_server->nextCab(), 2));
        if (m_st.numDetAIUs != 0)
            text.replace(9, 2, pad(m_server->nextAIU(), 2));
        m_st.progressText = text;
        emit progressText(text);
    }
    if (m_st.cmndCount >= 10) {
        ++m_st.linkCount;
        if (m_st.statusLog)
            log(QStringLiteral("LinkTimer Entry.10  %1").arg(m_st.linkCount));
        m_st.cmndCount = 0;
        fullCycle();
        return;
    }
    log(QStringLiteral("LinkOutput NotCnt10"));
    endTick();
}

void LinkController::endTick()
{
    m_phase = Phase::Idle;
    armTick();
}

// ---- the full cycle ---------------------------------------------------------------------------------------

void LinkController::fullCycle()
{
    if (m_st.linkCount >= m_iv.rescanCycles) {
        m_st.linkCount = 0;
        m_st.nceCabRescan = !m_st.nceUsb && (m_st.cabStatusAuto || m_st.userNCECabScan);
    }
    if (earlyBranches()) {
        emit linkChanged();
        endTick();
        return;
    }
    autoLoads();
    startupCompletion();
    if (m_st.startupDone && m_st.startLoadsDue && !m_st.updateChecked) {
        m_host.checkForUpdate();
        m_st.startLoadsDue = false;
        m_st.updateChecked = true;
    }
    grantExclusiveAccess();
    scans();

    if (m_searchAfterEditors && !blockingWindowsOpen()) {
        m_searchAfterEditors = false;
        prepareConnect();
        clearAvailableSystems();
        searchAllPorts();
    }

    if (!m_st.systemFound && !m_st.connected && !m_st.connectTried && m_server) {
        m_server->disconnectPort();
        log(QStringLiteral("LinkTimer Disconnect"));
        m_phase = Phase::ConnectPause;
        m_connectToken = m_sched.after(m_iv.connectPause, [this] {
            m_connectToken = 0;
            if (m_st.shutDown) {
                m_phase = Phase::Idle;
                return;
            }
            if (m_server)
                m_server->connectPort(0);
            m_st.connectTried = true;
            if (m_st.statusLog)
                log(QStringLiteral("LinkTimer Connect"));
            m_phase = Phase::Running;
            afterConnectRequest();
        });
        return;
    }
    afterConnectRequest();
}

void LinkController::afterConnectRequest()
{
    itemListRequest();
    endFullCycle();
}

void LinkController::endFullCycle()
{
    log(QStringLiteral("LinkOutput EndExit"));
    emit linkChanged();
    endTick();
}

bool LinkController::earlyBranches()
{
    if (m_st.manComboRest) {
        if (!m_st.comboRestored) {
            const QString path = m_host.setting(QStringLiteral("Main/LastComboFile"), QStringLiteral("None")).toString();
            if (!m_host.fileExists(path)) {
                m_host.ask(QStringLiteral("Error Opening Data Restore"),
                           QStringLiteral("The selected Combo Data Restore file has    \nnot been found in the specified folder      \n\n"
                                          "Loading of the System Data cannot proceed    "),
                           48);
                m_st.manComboRest = false;
            } else {
                m_st.comboRestored = true;
                m_host.restoreComboData(path);
            }
        }
        log(QStringLiteral("LinkOutput ComboRest"));
        return true;
    }
    if (m_st.loadComboSyst) {
        if (!m_st.cabScanDone && m_st.pollCount == 0) {
            if (!m_usbEngine) {
                // Nothing could carry the scan or the restore on: give the automatic restore up.
                m_st.loadComboSyst = false;
                return false;
            }
            nextBatch(true, false);
            log(QStringLiteral("LinkOutput LoadCombo"));
            return true;
        }
        if (!m_st.comboRestored && m_st.cabScanDone) {
            const QString path = m_host.setting(QStringLiteral("Main/LastComboFile"), QStringLiteral("None")).toString();
            if (!m_host.fileExists(path)) {
                m_host.ask(QStringLiteral("Error Opening Data Restore"),
                           QStringLiteral("The selected Combo Data Restore file has    \nnot been found in the specified folder      \n\n"
                                          "Loading of the System Data cannot proceed    "),
                           48);
                m_st.loadComboSyst = false;
            } else {
                m_st.comboRestored = true;
                m_st.startReadsDone = true;
                m_host.restoreComboData(path);
            }
        }
        log(QStringLiteral("LinkOutput EndLoadCombo"));
        return true;
    }
    if (m_st.startLoadsDue && m_st.loadNCECnst) {
        if (!m_st.loadedCnst) {
            TransferContext ctx;
            if (m_st.usbMemAccess) {
                m_st.loadedCnst = true;
                m_st.startReadsDone = true;
                ctx.startAddr = nce::kUsbConsistArea;
                ctx.endAddr = nce::kConsistEndUsb;
                ctx.memArea = 3;
                ctx.goBackup = true;
                if (!nceMemoryRead(ctx))
                    m_st.loadNCECnst = false;
            } else if (m_st.nceUsb) {
                m_st.loadNCECnst = false;
            } else {
                ctx.startAddr = nce::kTurnoutStateStart;
                ctx.endAddr = nce::kTurnoutStateEnd;
                ctx.memArea = 0;
                ctx.goTurns = true;
                ctx.turnOnly = false;
                if (!nceMemoryRead(ctx))
                    m_st.loadNCECnst = false;
                m_st.loadedCnst = true;
                m_st.startReadsDone = true;
            }
        }
        log(QStringLiteral("LinkOutput EndConsist"));
        return m_st.loadNCECnst;
    }
    return false;
}

void LinkController::autoLoads()
{
    if (m_st.autoLoadAIU && !m_host.aiuAllocLoaded()) {
        const QString path = m_host.setting(QStringLiteral("Main/LastAIUFile"), QStringLiteral("None")).toString();
        if (!m_host.fileExists(path)) {
            m_host.ask(QStringLiteral("Error Opening AIU Allocation"),
                       QStringLiteral("The selected AIU Allocation file has    \nnot been found in the specified folder     \n\n"
                                      "Loading of the AIU Data cannot proceed     "),
                       48);
            m_st.autoLoadAIU = false;
            m_host.setSetting(QStringLiteral("Main/AIULoadAuto"), QStringLiteral("0"));
        } else {
            m_host.loadAIUAllocation(path);
            // A load that failed has told the user; it is not tried again on every cycle.
            if (!m_host.aiuAllocLoaded())
                m_st.autoLoadAIU = false;
        }
    }
    if (m_st.startLoadsDue && m_st.autoLoadMimics && !m_host.mimicSetLoaded()) {
        const QString path = m_host.setting(QStringLiteral("Main/LastMimicFile"), QStringLiteral("None")).toString();
        if (!m_host.fileExists(path)) {
            m_host.ask(QStringLiteral("Error Opening Mimic Set"),
                       QStringLiteral("The selected Mimic Set file has not    \nbeen found in the specified folder     \n\n"
                                      "Loading of the Mimic Set cannot proceed     "),
                       48);
            m_st.autoLoadMimics = false;
            m_host.setSetting(QStringLiteral("Main/AutoLoadMimics"), QStringLiteral("0"));
        } else {
            m_host.loadMimicSet(path);
            if (!m_host.mimicSetLoaded())
                m_st.autoLoadMimics = false;
        }
    }
    if (m_st.startupGrace > 0)
        --m_st.startupGrace;
}

void LinkController::startupCompletion()
{
    if (!m_st.startReadsDone || m_st.startupDone || m_st.startListLoading)
        return;
    m_st.startReadsDone = false;
    m_st.startupDone = true;
    m_st.startupGrace = 0;
    emit startupCompleted();
}

void LinkController::grantExclusiveAccess()
{
    if (!m_st.waitCabPoll || !(m_st.pollCount == 0 || !m_st.connected || m_st.nceUsb))
        return;
    m_st.cabAutoPoll = false;
    m_st.waitCabPoll = false;
    m_st.pollCount = 0;
    m_st.nceCabs = false;
    if (m_transferRunning && m_ctx.scanBatch) {
        // A USB scan batch is cut short; its late replies belong to nobody.
        m_transferRunning = false;
        m_transferId = 0;
        if (m_transferToken)
            m_sched.cancel(m_transferToken);
        m_transferToken = 0;
    }
    if (m_server)
        m_server->setNCEMemAccess(false);
    if (m_grantToken)
        m_sched.cancel(m_grantToken);
    m_grantToken = 0;
    auto done = std::move(m_grantDone);
    m_grantDone = nullptr;
    if (done)
        done(true);
}

void LinkController::scans()
{
    const bool usable = m_st.connected && !(m_st.nceUsb && !m_st.usbMemAccess);
    if (!usable || !m_server)
        return;
    // Scans are carried on reply by reply by the transfer engines; without them none is started.
    const bool usb = m_st.nceUsb;
    if ((usb && !m_usbEngine) || (!usb && !m_serialEngine))
        return;
    if (!m_st.cabAutoPoll || m_st.pollCount != 0 || m_transferRunning)
        return;
    if (usb && !m_st.usbMemAccess)
        return;
    if (m_st.nceCabRescan && (m_st.cabStatusAuto || m_st.userNCECabScan) && m_src.openEditors() == 0 &&
        m_src.operateCount() == 0) {
        if (!usb && !m_scanTurnoutsRead && !m_src.anyOperateSlotInUse()) {
            // The turnout states are read first; the scan starts on a later cycle once that read has ended.
            m_scanTurnoutsRead = true;
            TransferContext ctx;
            ctx.startAddr = nce::kTurnoutStateStart;
            ctx.endAddr = nce::kTurnoutStateEnd;
            ctx.goTurns = true;
            ctx.turnOnly = true;
            if (nceMemoryRead(ctx))
                return;
        }
        scanStart(usb);
    }
    if (!m_st.cabDataRead)
        nextBatch(usb, true);
    else
        scanEnd(usb);
}

void LinkController::scanStart(bool usb)
{
    m_scanTurnoutsRead = false;
    m_st.cabScanDone = false;
    m_st.cabDataRead = false;
    m_st.aiuReportForced = false;
    m_st.cabScanStarted = false;
    emit scanActive(true);
    m_server->setNumberCabs(0);
    m_st.cabScanPages.fill(0);
    m_st.detAIUList.fill(0);
    m_host.resetCabRecords();
    m_host.clearCabAllocations();
    m_st.systemPicture = QStringLiteral("imgUSBRed");
    m_st.cabScanPages[0] = 0x8A;
    m_st.cabScanCount = 1;
    m_st.scanPageIndex = 0;
    m_st.nextCabPage = usb ? nce::kFirstUsbScanPage : nce::kFirstScanPage;
    m_st.numDetAIUs = 0;
    m_st.numDetCabs = 0;
    m_st.userNCECabScan = false;
    m_st.nceCabRescan = false;
    m_st.linkCount = 0;
}

void LinkController::nextBatch(bool usb, bool)
{
    if (m_server->nceMemAccess() || m_server->cabAIUPollActive())
        return; // the server is busy: the batch starts on a later cycle
    m_st.pollCount = usb ? 10 : 64;
    m_st.scanStep = 1;
    m_st.nceCabs = true;
    m_server->setNCEMemAccess(true);
    m_ctx = TransferContext{};
    m_ctx.scanBatch = true;
    m_ctx.link = &m_st;
    m_ctx.usbMemAccess = m_st.usbMemAccess;
    m_ctx.nceUsb = m_st.nceUsb;
    m_ctx.systemType = m_st.systemType;
    m_ctx.seqBase = nce::kFirstSeqBase;
    m_ctx.send = [this](const QByteArray &c) { sendTransfer(c); };
    m_ctx.end = [this] { endTransaction(); };
    m_ctx.fail = [this](const QString &) { transferTimedOut(); };
    QByteArray cmd;
    if (usb) {
        std::uint8_t page = m_st.nextCabPage;
        std::uint8_t offset = nce::kCabStatusOffset;
        m_ctx.respCount = 0;
        if (m_st.cabScanDone) {
            if (m_st.systemType == 3 && !m_st.dccTwinRead) {
                m_st.scanStep = 4;
                page = nce::kCabPageBase;
                offset = nce::kTwinExtraOffset;
            } else {
                page = m_st.cabScanPages[m_st.scanPageIndex];
                offset = nce::kCabParamOffset;
            }
            m_ctx.respCount = 2;
        }
        m_ctx.respBytes = 1;
        cmd = MemoryCommands::usbCabAddress(static_cast<std::uint8_t>(page - nce::kCabPageBase), offset, m_ctx.seqBase);
    } else if (m_st.cabScanDone) {
        if (m_st.numDetCabs == 0) {
            m_st.numDetCabs = 1;
            m_st.cabScanPages[0] = 0x8A;
        }
        cmd = MemoryCommands::serialRead16(static_cast<std::uint16_t>(m_st.cabScanPages[m_st.scanPageIndex] << 8 | nce::kCabParamOffset),
                                           m_ctx.seqBase);
    } else {
        cmd = MemoryCommands::serialRead1(static_cast<std::uint16_t>(m_st.nextCabPage << 8 | nce::kCabStatusOffsetSerial),
                                          m_ctx.seqBase);
    }
    m_ctx.memResp = static_cast<quint8>(cmd.at(1));
    m_ctx.expectTag = nce::descriptorTag(m_ctx.memResp);
    m_transferRunning = true;
    sendTransfer(cmd);
}

void LinkController::scanEnd(bool usb)
{
    if (usb)
        m_st.dccTwinRead = false;
    emit scanActive(false);
    if (m_st.numDetAIUs != 0 && !m_st.aiuReportForced) {
        for (int i = 0; i < m_st.numDetAIUs && i < 64; ++i)
            m_server->setDetectedAIU(i, m_st.detAIUList[i]);
        m_server->setNumberAIUs(m_st.numDetAIUs);
        m_server->setForceAIUReport(2 * m_st.numDetAIUs);
        m_st.aiuReportForced = true;
    }
    if (m_st.cabScanCount != 0 && !m_st.cabScanStarted) {
        for (int m = 0; m < m_st.numDetCabs && m < 64; ++m) {
            const int c = m_st.detCabList[m];
            m_server->setDetectedCab(m, static_cast<quint8>(c));
            QString status = m_host.cabLoco0(c);
            if (usb)
                status = c == 1 ? m_host.cabLoco0(0).left(32) + m_host.cabLoco0(1).left(32) : status.left(12);
            m_server->setStatusCab(m, status);
        }
        m_server->setNumberCabs(m_st.numDetCabs);
        m_server->setSystemTypeID(m_st.systemType);
        m_st.cabScanStarted = true;
    }
}

void LinkController::itemListRequest()
{
    if (!m_st.startupDone)
        return;
    QString v = m_host.setting(QStringLiteral("Main/Command"), QStringLiteral("None")).toString();
    if (v == QLatin1String("None"))
        return;
    m_host.setSetting(QStringLiteral("Main/Command"), QStringLiteral("None"));
    if (v.startsWith(QLatin1Char('"')))
        v.remove(0, 1);
    if (v.endsWith(QLatin1Char('"')))
        v.chop(1);
    if (v.endsWith(QLatin1String(".itl")) || v.endsWith(QLatin1String(".ita")))
        m_host.autoOpenItemList(v);
}

// ---- exclusive access and transfers -----------------------------------------------------------------------

void LinkController::requestExclusiveAccess(std::function<void(bool)> done)
{
    if (m_grantDone) {
        // One window at a time waits for the link; a second one is refused at once.
        done(false);
        return;
    }
    m_grantDone = std::move(done);
    m_st.waitCabPoll = true;
    m_grantToken = m_sched.after(m_iv.grantWait, [this] {
        m_grantToken = 0;
        m_st.waitCabPoll = false;
        auto d = std::move(m_grantDone);
        m_grantDone = nullptr;
        if (d)
            d(false);
    });
}

void LinkController::releaseExclusiveAccess()
{
    m_st.cabAutoPoll = true;
}

bool LinkController::nceMemoryRead(const TransferContext &in)
{
    if (!m_server || !m_st.connected || m_transferRunning)
        return false;
    TransferEngine *engine = m_st.usbMemAccess ? m_usbEngine : m_serialEngine;
    if ((m_st.nceUsb && !m_st.usbMemAccess) || !engine)
        return false;
    m_ctx = in;
    m_ctx.backup = in.goBackup;
    m_ctx.view = in.goView;
    m_ctx.turns = in.goTurns;
    m_ctx.goBackup = m_ctx.goView = m_ctx.goTurns = false;
    m_ctx.backupText.clear();
    m_ctx.rawResp.clear();
    m_ctx.link = &m_st;
    m_ctx.usbMemAccess = m_st.usbMemAccess;
    m_ctx.nceUsb = m_st.nceUsb;
    m_ctx.systemType = m_st.systemType;
    m_ctx.scanBatch = false;
    m_ctx.addrLo = static_cast<quint8>(in.startAddr & 0xFF);
    m_ctx.addrHi = static_cast<quint8>((in.startAddr >> 8) & 0xFF);
    m_transferRunning = true;
    openTransaction(
        [this] {
            const std::uint16_t addr = static_cast<std::uint16_t>(m_ctx.addrHi << 8 | m_ctx.addrLo);
            QByteArray cmd;
            if (m_st.usbMemAccess) {
                cmd = MemoryCommands::usbCabAddress(m_ctx.addrHi, m_ctx.addrLo, m_ctx.seqBase);
                m_ctx.respCount = 0;
                m_ctx.respBytes = 1;
            } else {
                cmd = MemoryCommands::serialRead16(addr, m_ctx.seqBase);
            }
            m_ctx.memResp = static_cast<quint8>(cmd.at(1));
            m_ctx.expectTag = nce::descriptorTag(m_ctx.memResp);
            sendTransfer(cmd);
        },
        int(m_iv.memAccessWait / m_iv.memAccessRetry));
    return true;
}

bool LinkController::nceCabMemWrite(const TransferContext &in)
{
    if (!m_server || !m_st.connected || m_transferRunning)
        return false;
    TransferEngine *engine = m_st.usbMemAccess ? m_usbEngine : m_serialEngine;
    if ((m_st.nceUsb && !m_st.usbMemAccess) || !engine)
        return false;
    const CabMemImage image = CabMemImage::build(in.restoreText, static_cast<std::uint16_t>(in.startAddr), in.cabAlloc);
    if (!image.ok()) {
        emit transferFailed(kTransferError, image.error);
        return false;
    }
    m_ctx = in;
    m_ctx.link = &m_st;
    m_ctx.cabImage = image.bytes;
    m_ctx.memGroup = 1;
    m_ctx.cabMem = true;
    m_ctx.usbMemAccess = m_st.usbMemAccess;
    m_ctx.nceUsb = m_st.nceUsb;
    m_ctx.systemType = m_st.systemType;
    m_ctx.scanBatch = false;
    m_ctx.addrHi = static_cast<quint8>((in.startAddr >> 8) & 0xFF);
    m_ctx.addrLo = nce::kCabParamOffset;
    if (m_st.systemType == 3 && (in.startAddr >> 8) < 2) {
        m_ctx.addrHi = 0x00;
        m_ctx.addrLo = nce::kTwinExtraOffset;
    }
    m_transferRunning = true;
    openTransaction(
        [this] {
            QByteArray cmd;
            if (m_st.usbMemAccess) {
                cmd = MemoryCommands::usbCabAddress(m_ctx.addrHi, m_ctx.addrLo, m_ctx.seqBase);
                m_ctx.respCount = 0;
                m_ctx.respBytes = 1;
            } else {
                cmd = MemoryCommands::serialWrite8(static_cast<std::uint16_t>(m_ctx.addrHi << 8 | nce::kCabParamOffset),
                                                   CabMemImage::groupBytes(m_ctx.cabImage, 0), m_ctx.seqBase);
            }
            m_ctx.memResp = static_cast<quint8>(cmd.at(1));
            m_ctx.expectTag = nce::descriptorTag(m_ctx.memResp);
            sendTransfer(cmd);
        },
        int(m_iv.memAccessWait / m_iv.memAccessRetry));
    return true;
}

void LinkController::openTransaction(std::function<void()> sendFirst, int retriesLeft)
{
    if (!m_transferRunning || !m_server)
        return;
    if (m_server->nceMemAccess() || m_server->cabAIUPollActive()) {
        if (retriesLeft <= 0) {
            m_transferRunning = false;
            m_st.cabAutoPoll = true;
            m_st.loadNCECnst = false;
            emit transferFailed(kTransferError, QStringLiteral("The command station's memory could not be reached   "));
            return;
        }
        m_transferToken = m_sched.after(m_iv.memAccessRetry, [this, f = std::move(sendFirst), retriesLeft]() mutable {
            m_transferToken = 0;
            openTransaction(std::move(f), retriesLeft - 1);
        });
        return;
    }
    m_server->setNCEMemAccess(true);
    if (!m_st.pollSuspended) {
        m_server->setNumberAIUs(0);
        m_server->setNumberCabs(0);
        m_st.pollSuspended = true;
    }
    if (m_wait == Wait::Queue)
        m_queueClearedDuringWait = true;
    m_src.clearQueue();
    m_ctx.seqBase = nce::kFirstSeqBase;
    m_ctx.send = [this](const QByteArray &c) { sendTransfer(c); };
    m_ctx.end = [this] { endTransaction(); };
    m_ctx.fail = [this](const QString &text) {
        m_ctx.scanBatch = false;
        endTransaction();
        emit transferFailed(kTransferError, text);
    };
    sendFirst();
}

void LinkController::sendTransfer(const QByteArray &command)
{
    if (!m_transferRunning || !m_server)
        return;
    m_ctx.lastCommand = command;
    const quint32 id = m_server->queueCommand(command);
    if (id == 0) {
        transferTimedOut();
        return;
    }
    m_transferId = id;
    armTransferDeadline();
}

void LinkController::armTransferDeadline()
{
    if (m_transferToken)
        m_sched.cancel(m_transferToken);
    m_transferToken = m_sched.after(m_iv.transferReply, [this] {
        m_transferToken = 0;
        transferTimedOut();
    });
}

void LinkController::transferTimedOut()
{
    if (!m_transferRunning)
        return;
    if (m_ctx.scanBatch) {
        // A scan that stops answering ends with what it has found so far.
        m_st.cabScanDone = true;
        m_st.cabDataRead = true;
        endTransaction();
        return;
    }
    const bool connectTime = m_st.loadNCECnst;
    m_st.loadNCECnst = false;
    m_st.loadComboSyst = false;
    endTransaction();
    if (m_st.startupGrace == 0 || !connectTime)
        emit transferFailed(kTransferError, kNoResponse);
}

void LinkController::batchEnd()
{
    m_st.pollCount = 0;
    m_st.scanStep = 1;
    m_st.nceCabs = false;
    if (m_server)
        m_server->setNCEMemAccess(false);
}

void LinkController::endTransaction()
{
    if (!m_transferRunning)
        return;
    m_transferRunning = false;
    m_transferId = 0;
    if (m_transferToken)
        m_sched.cancel(m_transferToken);
    m_transferToken = 0;
    if (m_ctx.scanBatch) {
        batchEnd();
        return;
    }
    if (m_server)
        m_server->setNCEMemAccess(false);
    restorePolls();
    m_st.cabAutoPoll = true;
}

void LinkController::restorePolls()
{
    if (m_server) {
        m_server->setNumberAIUs(m_st.numDetAIUs);
        m_server->setNumberCabs(m_st.numDetCabs);
    }
    m_st.pollSuspended = false;
}

// ---- server events ----------------------------------------------------------------------------------------

void LinkController::onFinished(const QString &m)
{
    m_finishMsgs.push_back(m);
    trace(QStringLiteral("COMLink_Finish   "), m);
    if (m_st.shutDown || m_finishToken)
        return;
    m_finishToken = m_sched.after(m_iv.eventDelay, [this] {
        m_finishToken = 0;
        finishTimer();
    });
}

void LinkController::onError(const QString &m)
{
    m_errorMsgs.push_back(m);
    trace(QStringLiteral("COMLink_Except   "), m);
    if (m_st.shutDown || m_errorToken)
        return;
    m_errorToken = m_sched.after(m_iv.eventDelay, [this] {
        m_errorToken = 0;
        errorTimer();
    });
}

void LinkController::onNceResponse(const QString &m, quint32 id)
{
    trace(QStringLiteral("COMLink_NCEResp  "), m);
    auto r = ReplyRecord::parse(m, id);
    if (!r)
        return;
    m_replies.push_back(*r);
    if (m_respToken)
        return;
    m_respToken = m_sched.after(m_iv.replyDelay, [this] {
        m_respToken = 0;
        respTimer();
    });
}

void LinkController::onAiuChanged(const QString &s)
{
    m_aiuMsgs.push_back(s);
    trace(QStringLiteral("COMLink_AIUChng   "), s);
    if (m_st.shutDown || m_aiuToken)
        return;
    m_aiuToken = m_sched.after(m_iv.eventDelay, [this] {
        m_aiuToken = 0;
        aiuTimer();
    });
}

void LinkController::onCabChanged(const QString &s)
{
    m_cabMsgs.push_back(s);
    trace(QStringLiteral("COMLink_CabChng   "), s);
    if (m_st.shutDown || m_cabToken)
        return;
    m_cabToken = m_sched.after(m_iv.eventDelay, [this] {
        m_cabToken = 0;
        cabTimer();
    });
}

void LinkController::onEmergencyStop(int state)
{
    if (state == 0) {
        m_st.pollCount = 0;
        m_st.cabAutoPoll = true;
        emit emergencyStopCleared();
        return;
    }
    m_st.emStState = state;
    if (m_emToken)
        return;
    m_emToken = m_sched.after(m_iv.eventDelay, [this] {
        m_emToken = 0;
        if (m_st.shutDown)
            return;
        const int s = m_st.emStState;
        if (s == 2)
            m_st.trackPowerOn = false;
        if (s >= 5 && s <= 14)
            m_st.emStopFailed = true;
        emit emergencyStopReport(s);
    });
}

void LinkController::onReceived(const QString &data)
{
    QString text;
    for (int line = 0; line < 4; ++line)
        text += data.mid(line * 48, 48) + (line < 3 ? QStringLiteral("\n") : QStringLiteral("00\n"));
    text += QStringLiteral("\n");
    text += QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8   %9")
                .arg(QString::number(m_st.linkCount, 16).toUpper(), pad(m_st.pollCount, 2), hex2(m_st.nextCabPage),
                     pad(m_st.scanStep, 2), pad(m_st.scanPageIndex, 2), hex2(m_st.cabScanPages[m_st.scanPageIndex & 63]),
                     hex2(m_st.cabScanDone ? 0xFF : 0), hex2(m_st.cabDataRead ? 0xFF : 0))
                .arg(m_st.startupGrace);
    emit usbStatusText(text);
}

void LinkController::onProgramVerify(quint8 seq, quint8 value, bool ack, quint32)
{
    const QString line = QStringLiteral("PV Seq %1 CVval %2 %3")
                             .arg(QString::number(seq, 16).toUpper(), QString::number(value, 16).toUpper(),
                                  ack ? QStringLiteral("OK") : QStringLiteral("Fail"));
    m_host.serverLog(line);
    trace(QStringLiteral("COMLink_PrgVfy   "), line);
    emit programVerifyResult(seq, value, ack);
}

void LinkController::respTimer()
{
    while (!m_replies.empty() && !m_st.shutDown) {
        const ReplyRecord r = m_replies.front();
        m_replies.pop_front();
        if (m_wait != Wait::None && r.id == m_waitId) {
            // The reply of the command the tick waits for; a short one is the server's time-out.
            endWait(!r.complete());
            continue;
        }
        if (m_transferRunning && r.id == m_transferId && r.id != 0) {
            if (m_transferToken)
                m_sched.cancel(m_transferToken);
            m_transferToken = 0;
            TransferEngine *engine = m_ctx.usbMemAccess ? m_usbEngine : m_serialEngine;
            if (engine)
                engine->onReply(r, m_ctx);
            continue;
        }
        emit rawReply(r);
    }
}

void LinkController::aiuTimer()
{
    while (!m_aiuMsgs.empty() && !m_st.shutDown) {
        const QString s = m_aiuMsgs.front();
        m_aiuMsgs.pop_front();
        const auto report = AiuReport::parse(s);
        AiuLayout *layout = m_host.aiuLayout();
        if (!report || !layout)
            continue;
        AiuReportEffects fx = applyAiuReport(*report, *layout);
        if (!m_host.mimicSetLoaded()) {
            fx.blocks.clear();
            fx.turnouts.clear();
        }
        emit aiuReportApplied(fx);
    }
}

void LinkController::cabTimer()
{
    while (!m_cabMsgs.empty() && !m_st.shutDown) {
        const QString s = m_cabMsgs.front();
        m_cabMsgs.pop_front();
        if (m_st.userNCECabScan || m_st.nceCabRescan)
            continue;
        const auto report = CabReport::parse(s);
        CabItemRows *rows = m_host.cabItemRows();
        if (!report || !rows)
            continue;
        applyCabReport(*report, *rows);
        emit cabReportApplied();
    }
}

// ---- connection results -----------------------------------------------------------------------------------

void LinkController::finishTimer()
{
    while (!m_finishMsgs.empty() && !m_st.shutDown) {
        const QString m = m_finishMsgs.front();
        m_finishMsgs.pop_front();
        m_lastFinish = m;
        m_host.serverLog(QStringLiteral("F ") + m);
        if (m.startsWith(QLatin1String("System Connect Success"))) {
            foundSystem(m);
        } else if (m.startsWith(QLatin1String("System Scan Completed "))) {
            scanCompleted(qMax(0, entryAfterAt(m)));
        } else if (m.startsWith(QLatin1String("Selected System Connected"))) {
            portOpened(entryAfterAt(m));
        } else if (m.startsWith(QLatin1String("Selected System Not Found"))) {
            systemNotFound(entryAfterAt(m));
            emit linkChanged();
            continue;
        } else if ((m.startsWith(QLatin1String("NCE PowerCab Active")) || m.startsWith(QLatin1String("NCE PowerPro Active"))) &&
                   !m_st.connectMsgOpen) {
            stationActive();
        }
        m_st.startLoadsDue = true;
        if (m == QLatin1String("CheckConnect - New Baud Rate") && !m_st.connectMsgOpen) {
            m_st.connected = m_st.nceStarted = m_st.systemFound = m_st.portConnected = true;
            m_st.comBaudRate = m_host.setting(QStringLiteral("Start/Rate"), QStringLiteral("0")).toString();
            m_st.portLamp = Lamp::Green;
            const int at = m_st.portTip.indexOf(QLatin1String("@ "));
            m_st.portTip = (at >= 0 ? m_st.portTip.left(at + 2) : m_st.portTip + QStringLiteral(" @ ")) + m_st.comBaudRate;
        }
        emit linkChanged();
    }
}

void LinkController::foundSystem(const QString &m)
{
    const auto s = FoundSystem::parse(m);
    if (!s)
        return;
    m_st.found[s->entry] = *s;
    m_st.progressText = QStringLiteral("System Found - ") + s->systemText();
    emit progressText(m_st.progressText);
}

bool LinkController::blockingWindowsOpen() const
{
    return m_src.anyOperateSlotInUse() || m_src.openEditors() != 0 || m_src.operateCount() != 0 || m_src.macroFormOpen();
}

void LinkController::scanCompleted(int n)
{
    if (n != 0 && blockingWindowsOpen()) {
        if (m_st.connectMsgOpen)
            return;
        m_st.connectMsgOpen = true;
        m_host.ask(QStringLiteral("Unable to Connect - Edit/Operate Windows Open"),
                   QStringLiteral("A new connection to a Command Station cannot be     \n"
                                  "established while Edit/Operate Windows are open     \n\n"
                                  "Please close all Edit Windows, check your           \n"
                                  "connections, then wait for the Command Station      \n"
                                  "to respond (may take up to 10 seconds)              "),
                   48);
        m_st.connectMsgOpen = false;
        // The new search starts on the first full cycle that finds those windows closed.
        m_searchAfterEditors = true;
        return;
    }
    m_st.connectMsgOpen = false;
    auto text = [this](int i) {
        return m_st.found[i] ? m_st.found[i]->systemText() : QStringLiteral("NCE System %1").arg(i);
    };
    if (n >= 2) {
        static const char *const words[] = {"Two", "Three", "Four"};
        const QString w = n <= 4 ? QLatin1String(words[n - 2]) : QStringLiteral("Many");
        m_st.progressText = QStringLiteral("Connections to %1 NCE Systems Identified").arg(w);
        emit progressText(m_st.progressText);
        const int count = qMin(n, 4);
        m_sched.after(m_iv.connectPause, [this, count, text] {
            QStringList systems;
            for (int i = 1; i <= count; ++i) {
                systems << text(i);
                addAvailableSystem(text(i));
            }
            m_st.selSystem = systems.value(0);
            emit showFoundSystems(systems);
            emit linkChanged();
        });
    } else if (n == 1) {
        if (m_st.found[1])
            m_st.systemType = m_st.found[1]->systemTypeId;
        m_st.selSystem = text(1);
        addAvailableSystem(m_st.selSystem);
        if (m_server)
            m_server->connectPort(1);
        if (m_st.sysScanWait) {
            m_st.progressText = QStringLiteral("Connecting to ") + m_st.selSystem;
            emit progressText(m_st.progressText);
            m_sched.after(m_iv.resultPause, [this] {
                m_st.sysScanWait = false;
                emit closeWaitWindow();
            });
        }
        m_st.comboRestored = false;
        m_st.caption = m_st.found[1] ? m_st.found[1]->caption() : kNoSystemCaption;
    } else {
        noSystems();
    }
}

void LinkController::noSystems()
{
    m_st.connected = m_st.nceStarted = m_st.systemFound = m_st.portConnected = false;
    m_st.stationLamp = Lamp::Red;
    m_st.stationTip = QStringLiteral("Not Connected");
    m_st.progressText = QStringLiteral("No Connections to NCE Systems Available");
    emit progressText(m_st.progressText);
    m_sched.after(m_iv.resultPause, [this] {
        m_st.startReadsDone = true;
        if (m_st.sysScanWait) {
            m_st.sysScanWait = false;
            emit closeWaitWindow();
        }
        emit linkChanged();
    });
    m_st.caption = kNoSystemCaption;
}

void LinkController::portOpened(int k)
{
    m_st.nceSoftVer = m_host.setting(QStringLiteral("Start/NCESoft"), QStringLiteral("0.0.0")).toString();
    m_st.comPortNo = m_host.setting(QStringLiteral("Start/Port"), QStringLiteral("0")).toString();
    m_st.comBaudRate = m_host.setting(QStringLiteral("Start/Rate"), QStringLiteral("0")).toString();
    if (k >= 1 && k <= 4 && m_st.found[k]) {
        m_st.systemType = m_st.found[k]->systemTypeId;
        m_st.caption = m_st.found[k]->caption();
        if (m_st.selSystem.isEmpty())
            m_st.selSystem = m_st.found[k]->systemText();
    }
    m_st.systemFound = true;
    m_st.portConnected = true;
    m_st.portLamp = Lamp::Green;
    m_st.portTip = QStringLiteral("Connected - %1 @ %2").arg(portName(m_st.comPortNo), m_st.comBaudRate);
    if (m_st.sysScanWait) {
        m_st.progressText = QStringLiteral("Connected to ") + m_st.selSystem;
        emit progressText(m_st.progressText);
    }
    m_st.comboRestored = false;
}

void LinkController::systemNotFound(int k)
{
    ++m_st.sysNotFoundCount;
    if (m_st.sysNotFoundCount >= m_st.availSystems.size())
        clearAvailableSystems();
    else if (k >= 1 && k <= m_st.availSystems.size())
        m_st.availSystems[k - 1].clear();
    const int answer = m_host.ask(
        QStringLiteral("Selected NCE System Not Found"),
        QStringLiteral("Selected NCE System #%1 is no longer available         \n"
                       " - it has either been disconnected, switched off,      \n"
                       " or is connected to another instance of Morvane        \n\n"
                       "Please check your connections and then press OK to     \n"
                       "rescan for connected Systems or Cancel to continue     \n"
                       "without a connection to an NCE System     ")
            .arg(k),
        49);
    emit closeWaitWindow();
    m_st.caption = kNoSystemCaption;
    m_st.sysScanWait = false;
    if (answer == 1)
        findConnectedSystems();
}

void LinkController::stationActive()
{
    const auto sync = [this](const char *key, const char *def) {
        return m_host.setting(QLatin1String(key), QLatin1String(def)).toString();
    };
    m_st.nceUsb = sync("Start/NCE-USB", "0").toInt() != 0;
    const QString soft = sync("Start/NCESoft", "0");
    m_st.usbSoftVer = soft.left(1).toInt();
    m_st.usbConfig = sync("Start/NCECfig", "0").toInt();
    if (m_st.nceSoftVer.isEmpty())
        m_st.nceSoftVer = soft;
    m_st.systemFound = m_st.portConnected = m_st.connected = m_st.nceStarted = true;
    m_st.portLamp = Lamp::Green;
    m_st.systemTip.clear();
    m_st.stationLamp = Lamp::Green;
    m_st.reconnectPending = false;
    if (m_reconnectToken) {
        m_sched.cancel(m_reconnectToken);
        m_reconnectToken = 0;
    }
    const QString sel = m_st.selSystem;
    QString label;
    if (!m_st.nceUsb) {
        m_st.nextCabPage = nce::kFirstScanPage;
        m_st.pollCount = 0;
        m_st.cabAutoPoll = true;
        m_st.nceVersion = m_st.nceSoftVer;
        m_host.setSetting(QStringLiteral("Start/NCEVern"), QStringLiteral("-----"));
        m_st.systemName = QStringLiteral("Power Pro");
        m_st.stationTip = QStringLiteral("Connected - Power Pro Ver ") + m_st.nceSoftVer;
        m_st.systemPicture = QStringLiteral("imgPwrPro");
        label = QStringLiteral("USB-Serial I/F - Connecting - ") + sel;
        if (!m_st.loadedCnst)
            m_st.loadNCECnst = true;
    } else {
        const QString standard = QStringLiteral("NCE USB Interface - Connecting - ") + sel.left(21);
        auto special = [&](const char *t) { return QLatin1String(t) + sel.mid(15, 6); };
        bool combined = false;
        bool legacy = m_st.usbSoftVer != 7;
        if (!legacy) {
            m_st.stationTip = QStringLiteral("Connected - USB Interface Ver ") + m_st.nceSoftVer;
            m_st.systemPicture = QStringLiteral("imgUSBSet%1").arg(qMin(m_st.usbConfig, 7));
            label = standard;
            switch (m_st.usbConfig) {
            case 1:
            case 2:
                m_st.systemName = QStringLiteral("Smart Booster");
                combined = true;
                break;
            case 3:
                m_st.systemName = QStringLiteral("Power Cab");
                combined = true;
                break;
            case 5:
                m_st.systemName = QStringLiteral("Smart Booster");
                break;
            case 6:
                m_st.systemName = QStringLiteral("PowerPro 2007");
                label = special("NCE USB Interface - Connecting - Power Pro 2007 - ");
                break;
            case 7:
                m_st.systemName = QStringLiteral("All Systems");
                label = special("NCE USB Interface - Connecting - All Systems - ");
                combined = true;
                break;
            case 0:
            case 4:
                m_st.systemName = QStringLiteral("Power Cab");
                m_st.systemType = 0;
                m_st.nceVersion = QStringLiteral("1.28");
                m_host.setSetting(QStringLiteral("Start/NCEVern"), m_st.nceVersion);
                m_st.stationTip = QStringLiteral("Connected - USB I/F %1 - %2 Ver %3").arg(m_st.nceSoftVer, m_st.systemName, m_st.nceVersion);
                break;
            default:
                m_st.systemName = QStringLiteral("Undefined");
                label = special("NCE USB Interface - Connecting - Undefined - ");
                break;
            }
            if (combined) {
                m_st.usbMemAccess = true;
                if (!m_st.comboRestored && m_st.comboAutoLoad)
                    m_st.loadComboSyst = true;
                if (!m_st.loadedCnst)
                    m_st.loadNCECnst = true;
            }
        } else {
            static const char *const names[] = {"Power Cab", "Smart Booster", "PowerPro 2007", "All Systems"};
            static const char *const pics[] = {"imgPwrCab", "imgSmBoost", "imgPwrPro", "imgAllSyst"};
            const int c = m_st.usbConfig;
            const bool known = c >= 0 && c <= 3;
            m_st.systemName = known ? QLatin1String(names[c]) : QStringLiteral("Undefined");
            m_st.systemPicture = known ? QLatin1String(pics[c]) : QStringLiteral("imgUndefnd");
            label = c == 2 ? special("NCE USB Interface - Connecting - Power Pro 2007 - ")
                  : c == 3 ? special("NCE USB Interface - Connecting - All Systems - ")
                  : known  ? standard
                           : special("NCE USB Interface - Connecting - Undefined - ");
            m_st.systemType = 0;
            m_st.nceVersion = QStringLiteral("1.28");
            m_host.setSetting(QStringLiteral("Start/NCEVern"), m_st.nceVersion);
            m_st.stationTip = QStringLiteral("Connected - USB I/F %1 - %2 Ver %3").arg(m_st.nceSoftVer, m_st.systemName, m_st.nceVersion);
        }
    }
    m_st.progressText = label;
    emit progressText(label);
    m_sched.after(m_iv.resultPause, [this] {
        m_st.startReadsDone = true;
        if (m_st.sysScanWait) {
            m_st.sysScanWait = false;
            emit closeWaitWindow();
        }
        emit linkChanged();
    });
}

void LinkController::addAvailableSystem(const QString &text)
{
    if (m_st.availSystems.size() >= 4)
        m_st.availSystems.removeLast();
    m_st.availSystems.append(text);
}

void LinkController::clearAvailableSystems()
{
    for (auto &f : m_st.found)
        f.reset();
    m_st.availSystems.clear();
    m_st.sysNotFoundCount = 0;
}

void LinkController::findConnectedSystems()
{
    if (m_server)
        m_server->disconnectPort();
    log(QStringLiteral("FindCOM Disconnect"));
    m_st.sysScanWait = true;
    m_st.systemFound = false;
    prepareConnect();
    clearAvailableSystems();
    if (m_searchToken)
        m_sched.cancel(m_searchToken);
    m_searchToken = m_sched.after(m_iv.connectPause, [this] {
        m_searchToken = 0;
        if (m_server && !m_st.shutDown)
            m_server->connectPort(0);
    });
}

void LinkController::selectSystem(int entry)
{
    if (blockingWindowsOpen()) {
        if (!m_st.connectMsgOpen) {
            m_st.connectMsgOpen = true;
            m_host.ask(QStringLiteral("Unable to Connect - Edit/Operate Windows Open"),
                       QStringLiteral("Connection to a Command Station cannot be           \n"
                                      "established while Edit/Operate Windows are open     \n\n"
                                      "Please close all Edit Windows before attempting     \n"
                                      "to connect / reconnect to a Command Station         "),
                       48);
            m_st.connectMsgOpen = false;
        }
        return;
    }
    m_st.connectMsgOpen = false;
    m_st.selSystem = m_st.availSystems.value(entry - 1);
    m_st.sysScanWait = true;
    m_st.progressText = QStringLiteral("Preparing to Connect to ") + m_st.selSystem;
    emit progressText(m_st.progressText);
    prepareConnect();
    m_sched.after(m_iv.selectPause, [this, entry] {
        if (m_server && !m_st.shutDown)
            m_server->connectPort(entry);
    });
}

void LinkController::chooseFoundSystem(int entry)
{
    if (m_server)
        m_server->connectPort(entry);
    m_st.selSystem = m_st.availSystems.value(entry - 1, m_st.selSystem);
    if (m_st.sysScanWait) {
        m_st.sysScanWait = false;
        emit closeWaitWindow();
    }
}

void LinkController::cancelFoundSystems()
{
    m_st.connected = false;
    m_st.nceStarted = false;
    clearAvailableSystems();
    m_st.stationLamp = Lamp::Red;
    m_st.stationTip = QStringLiteral("Not Connected");
    m_st.progressText = QStringLiteral("Not Connected to an NCE System");
    emit progressText(m_st.progressText);
    m_sched.after(m_iv.resultPause, [this] {
        m_st.startReadsDone = true;
        m_st.caption = kNoSystemCaption;
        if (m_st.sysScanWait) {
            m_st.sysScanWait = false;
            emit closeWaitWindow();
        }
        emit linkChanged();
    });
    emit linkChanged();
}

void LinkController::diagConnect()
{
    m_st.portLamp = Lamp::Yellow;
    m_st.portTip = QStringLiteral("Disconnected");
    if (m_server)
        m_server->connectPort(0);
    emit linkChanged();
}

void LinkController::diagDisconnect()
{
    m_st.portLamp = m_st.stationLamp = Lamp::Yellow;
    m_st.portTip = m_st.stationTip = QStringLiteral("Disconnected");
    if (m_server)
        m_server->disconnectPort();
    log(QStringLiteral("Diag Disconnect"));
    emit linkChanged();
}

void LinkController::requestCabRescan()
{
    m_st.userNCECabScan = true;
    m_st.cabAutoPoll = true;
    m_st.nceCabRescan = true;
}

void LinkController::setEmergencyStopActive(bool active)
{
    m_st.emStopActive = active;
    if (active && m_wait == Wait::Operate)
        endWait(false, true);
}

// ---- unconnected state, errors and reconnects ------------------------------------------------------------

void LinkController::prepareConnect()
{
    m_st.portLamp = m_st.portConnected ? Lamp::Yellow : Lamp::Red;
    m_st.portTip = m_st.portConnected ? QStringLiteral("Disconnected") : QStringLiteral("Not Connected");
    m_st.stationLamp = m_st.nceStarted ? Lamp::Yellow : Lamp::Red;
    m_st.stationTip = m_st.nceStarted ? QStringLiteral("Disconnected") : QStringLiteral("Not Connected");
    emit scanActive(false);

    m_st.connected = false;
    m_st.systemFound = false;
    m_st.nceUsb = false;
    m_st.usbMemAccess = false;
    m_st.systemType = 0;
    m_st.systemName = QStringLiteral("No System Found");
    m_st.nceVersion = QStringLiteral("=====");
    m_st.startReadsDone = true;
    m_st.loadComboSyst = m_st.comboRestored = m_st.loadNCECnst = m_st.loadedCnst = false;
    m_st.trackPowerOn = true;
    m_st.emStopActive = false;
    m_st.emStopFailed = false;
    m_st.connectMsgOpen = false;

    // Commands for the lost link are dropped; the panels and editors keep their slots.
    if (m_wait == Wait::Queue)
        m_queueClearedDuringWait = true;
    m_src.clearQueue();
    for (int s = 0; s < 8; ++s)
        if (m_src.slotPending(s))
            m_src.freeSlot(s);
    m_src.setOperatePending(false);
    m_src.setOperateSearchStart(0);

    m_st.cabScanPages.fill(0);
    m_st.detCabList.fill(0);
    m_st.detAIUList.fill(0);
    m_st.numDetCabs = m_st.numDetAIUs = 0;
    m_st.nextCabPage = nce::kFirstScanPage;
    m_st.pollCount = 0;
    m_st.cabAutoPoll = true;
    m_st.cabScanCount = 0;
    m_st.scanPageIndex = 0;
    m_st.scanStep = 1;
    m_st.cabScanDone = m_st.cabDataRead = false;
    m_st.nceCabRescan = m_st.userNCECabScan = true;
    m_st.nceCabs = false;
    m_st.cabScanStarted = false;
    m_st.aiuReportForced = false;
    m_st.dccTwinRead = false;
    m_st.pollSuspended = false;
    m_scanTurnoutsRead = false;
    m_host.resetCabRecords();

    if (m_transferRunning) {
        const bool batch = m_ctx.scanBatch;
        m_transferRunning = false;
        m_transferId = 0;
        if (m_transferToken)
            m_sched.cancel(m_transferToken);
        m_transferToken = 0;
        if (!batch)
            emit transferFailed(kTransferError, kNoResponse);
    }

    m_st.caption = kNoSystemCaption;
    m_st.systemPicture = QStringLiteral("imgUSBRed");
    m_st.systemTip = QStringLiteral("Not Connected");
    if (m_server) {
        m_server->setNumberAIUs(0);
        m_server->setNumberCabs(0);
    }
    // A wait for a reply that can no longer come ends now.
    if (m_wait != Wait::None)
        endWait(false, true);
    emit linkChanged();
}

void LinkController::errorTimer()
{
    while (!m_errorMsgs.empty() && !m_st.shutDown) {
        const QString m = m_errorMsgs.front();
        m_errorMsgs.pop_front();
        m_host.serverLog(QStringLiteral("E ") + m);
        if (isLinkLost(m)) {
            const bool wasConnected = m_st.connected || m_st.systemFound;
            prepareConnect();
            if (wasConnected || m_st.nceStarted)
                scheduleReconnect();
        } else if (m == QLatin1String("NCE Track Power Disabled") && !m_st.emStopFailed) {
            m_st.trackPowerOn = false;
            emit trackPowerOff();
        } else if (isZeroReceived(m) && m_st.connected) {
            if (m_server)
                m_server->disconnectPort();
            log(QStringLiteral("ErrorZeroRcvd Disconnect"));
            prepareConnect();
            searchAllPorts();
        }
    }
}

void LinkController::scheduleReconnect()
{
    if (m_st.reconnectPending)
        return;
    m_st.reconnectPending = true;
    m_reconnectToken = m_sched.after(m_iv.connectPause, [this] {
        m_reconnectToken = 0;
        m_st.reconnectPending = false;
        if (m_st.connected || m_st.shutDown || !m_server)
            return;
        // The server's own recovery did not bring the station back: search every port anew.
        m_server->disconnectPort();
        log(QStringLiteral("Reconnect Disconnect"));
        searchAllPorts();
    });
}

void LinkController::searchAllPorts()
{
    if (m_searchToken)
        m_sched.cancel(m_searchToken);
    m_searchToken = m_sched.after(m_iv.connectPause, [this] {
        m_searchToken = 0;
        if (m_server && !m_st.shutDown && !m_st.connected)
            m_server->connectPort(0);
    });
}
