// The link controller's connection cycle: the search, the connection results, the unconnected state and reconnects.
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

using namespace linktext;

// ---- connection results -----------------------------------------------------------------------------------

void LinkController::finishTimer()
{
    while (!m_finishMsgs.empty() && !m_ms.link().bShutDown) {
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
        } else if ((m.startsWith(QLatin1String("NCE PowerCab Active")) ||
                    m.startsWith(QLatin1String("NCE PowerPro Active"))) &&
                   !m_ms.link().bConnectMsgOpen) {
            stationActive();
        }
        m_ms.startupOwned().bStartLoadsDue = true;
        if (m == QLatin1String("CheckConnect - New Baud Rate") && !m_ms.link().bConnectMsgOpen) {
            m_ms.linkOwned().bConnected = m_ms.linkOwned().bNCEStarted = m_ms.linkOwned().bSystemFound =
                m_ms.linkOwned().bPortConnected = true;
            m_st.comBaudRate = m_host.setting(QStringLiteral("Start/Rate"), QStringLiteral("0")).toString();
            m_st.portLamp = Lamp::Green;
            const int at = m_st.portTip.indexOf(QLatin1String("@ "));
            m_st.portTip =
                (at >= 0 ? m_st.portTip.left(at + 2) : m_st.portTip + QStringLiteral(" @ ")) + m_st.comBaudRate;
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
    return m_ms.opBuff.anyPanelSlotInUse() || m_ms.iOpenEditors != 0 || m_ms.iOperateCount != 0 || m_ms.bMacroFormOpen;
}

void LinkController::scanCompleted(int n)
{
    m_st.openEntry = 0; // a search closes whatever the server had open
    if (n != 0 && blockingWindowsOpen()) {
        if (m_ms.link().bConnectMsgOpen)
            return;
        m_ms.linkOwned().bConnectMsgOpen = true;
        m_host.ask(QStringLiteral("Unable to Connect - Edit/Operate Windows Open"),
                   QStringLiteral("A new connection to a Command Station cannot be     \n"
                                  "established while Edit/Operate Windows are open     \n\n"
                                  "Please close all Edit Windows, check your           \n"
                                  "connections, then wait for the Command Station      \n"
                                  "to respond (may take up to 10 seconds)              "),
                   Msg::Exclamation);
        m_ms.linkOwned().bConnectMsgOpen = false;
        // The new search starts on the first full cycle that finds those windows closed.
        m_searchAfterEditors = true;
        return;
    }
    m_ms.linkOwned().bConnectMsgOpen = false;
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
            m_st.availSystems = m_st.availSystems.mid(0, count);
            for (int i = 1; i <= count; ++i) {
                systems << text(i);
                addAvailableSystem(text(i), i);
            }
            m_st.selSystem = systems.value(0);
            setEnabled({"mnuNCESelConnect"}, true);
            emit showFoundSystems(systems);
            emit linkChanged();
        });
    } else if (n == 1) {
        if (m_st.found[1])
            m_ms.linkOwned().iSystemType = nce::systemKindFromInt(m_st.found[1]->systemTypeId);
        m_st.selSystem = text(1);
        m_st.availSystems = m_st.availSystems.mid(0, 1);
        addAvailableSystem(m_st.selSystem, 1);
        if (m_server)
            m_server->connectPort(1);
        if (m_ms.link().bSysScanWait) {
            m_st.progressText = QStringLiteral("Connecting to ") + m_st.selSystem;
            emit progressText(m_st.progressText);
            m_sched.after(m_iv.resultPause, [this] {
                m_ms.linkOwned().bSysScanWait = false;
                emit closeWaitWindow();
            });
        }
        m_ms.linkOwned().bComboRestored = false;
        setCaption(m_st.found[1] ? m_st.found[1]->caption() : kNoSystemCaption);
    } else {
        noSystems();
    }
}

void LinkController::setCaption(const QString &caption)
{
    m_st.caption = caption;
    // Named from the search's report on, before the station answers: what the entries then say is that it is
    // being connected, not that there is none.
    m_ms.linkOwned().bStationNamed = caption != kNoSystemCaption;
}

void LinkController::noSystems()
{
    m_ms.linkOwned().bConnected = m_ms.linkOwned().bNCEStarted = m_ms.linkOwned().bSystemFound =
        m_ms.linkOwned().bPortConnected = false;
    // Nothing to connect to: the user can still open a list and search again.
    unconnectedMenus();
    m_st.stationLamp = Lamp::Red;
    m_st.stationTip = QStringLiteral("Not Connected");
    m_st.progressText = QStringLiteral("No Connections to NCE Systems Available");
    emit progressText(m_st.progressText);
    m_sched.after(m_iv.resultPause, [this] {
        m_ms.startupOwned().bStartReadsDone = true;
        closeScanWait();
        emit linkChanged();
    });
    setCaption(kNoSystemCaption);
}

void LinkController::portOpened(int k)
{
    m_st.nceSoftVer = m_host.setting(QStringLiteral("Start/NCESoft"), QStringLiteral("0.0.0")).toString();
    m_st.comPortNo = m_host.setting(QStringLiteral("Start/Port"), QStringLiteral("0")).toString();
    m_st.comBaudRate = m_host.setting(QStringLiteral("Start/Rate"), QStringLiteral("0")).toString();
    if (k >= 1 && k <= 4 && m_st.found[k]) {
        m_st.openEntry = k;
        showOpenEntry();
    }
    m_ms.linkOwned().bSystemFound = true;
    m_ms.linkOwned().bPortConnected = true;
    // The server opens a port with no stop of its own in force, and reports the end of none: a hold waiting
    // for that report would keep the scans off for good.
    m_ms.pollGate.releaseCarried(PollGate::Carrier::EmergencyStop);
    m_st.portLamp = Lamp::Green;
    m_st.portTip = QStringLiteral("Connected - %1 @ %2").arg(portName(m_st.comPortNo), m_st.comBaudRate);
    if (m_ms.link().bSysScanWait) {
        m_st.progressText = QStringLiteral("Connected to ") + m_st.selSystem;
        emit progressText(m_st.progressText);
    }
    m_ms.linkOwned().bComboRestored = false;
}

void LinkController::showOpenEntry()
{
    const int k = m_st.openEntry;
    if (k < 1 || k > 4 || !m_st.found[k])
        return;
    const FoundSystem &f = *m_st.found[k];
    m_ms.linkOwned().iSystemType = nce::systemKindFromInt(f.systemTypeId);
    setCaption(f.caption());
    // The server reports its entry anew when the station it found there again is another: what names the
    // station follows it.
    m_st.selSystem = f.systemText();
    if (k <= m_st.availSystems.size() && !m_st.availSystems[k - 1].isEmpty())
        m_st.availSystems[k - 1] = m_st.selSystem;
}

void LinkController::systemNotFound(int k)
{
    ++m_st.sysNotFoundCount;
    if (m_st.sysNotFoundCount >= m_st.availSystems.size())
        clearAvailableSystems();
    else if (k >= 1 && k <= m_st.availSystems.size())
        m_st.availSystems[k - 1].clear();
    const Msg::Answer answer = m_host.ask(QStringLiteral("Selected NCE System Not Found"),
                                          QStringLiteral("Selected NCE System #%1 is no longer available         \n"
                                                         " - it has either been disconnected, switched off,      \n"
                                                         " or is connected to another instance of Morvane        \n\n"
                                                         "Please check your connections and then press OK to     \n"
                                                         "rescan for connected Systems or Cancel to continue     \n"
                                                         "without a connection to an NCE System     ")
                                              .arg(k),
                                          Msg::OKCancel | Msg::Exclamation);
    emit closeWaitWindow();
    setCaption(kNoSystemCaption);
    m_ms.linkOwned().bSysScanWait = false;
    // The station has gone: the program acts unconnected, as the caption says, whatever the answer.
    linkGone();
    if (answer == Msg::OK)
        findConnectedSystems();
}

void LinkController::linkGone()
{
    ConnectionState &c = m_ms.linkOwned();
    c.bConnected = c.bNCEStarted = c.bPortConnected = false;
    unconnectedMenus();
}

void LinkController::stationActive()
{
    const auto sync = [this](const char *key, const char *def) {
        return m_host.setting(QLatin1String(key), QLatin1String(def)).toString();
    };
    m_ms.linkOwned().bNCEUSB = sync("Start/NCE-USB", "0").toInt() != 0;
    const QString soft = sync("Start/NCESoft", "0");
    m_ms.linkOwned().iUSBSoftVer = soft.left(1).toInt();
    m_ms.linkOwned().iUSBConfig = sync("Start/NCECfig", "0").toInt();
    // The version the server stored when it identified the station of its open entry, last.
    if (m_st.nceSoftVer.isEmpty() || m_st.openEntry != 0)
        m_st.nceSoftVer = soft;
    m_ms.linkOwned().bSystemFound = m_ms.linkOwned().bPortConnected = m_ms.linkOwned().bConnected =
        m_ms.linkOwned().bNCEStarted = true;
    // A station that answers again after it was lost is the open entry's, as the server identified it again.
    showOpenEntry();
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
    if (!m_ms.link().bNCEUSB) {
        if (m_transfers)
            m_transfers->serialScanReset();
        releaseStrayHolds();
        m_ms.linkOwned().sNCEVersion = m_st.nceSoftVer;
        m_host.setSetting(QStringLiteral("Start/NCEVern"), QStringLiteral("-----"));
        m_ms.linkOwned().sSystemName = QStringLiteral("Power Pro");
        m_st.stationTip = QStringLiteral("Connected - Power Pro Ver ") + m_st.nceSoftVer;
        m_st.systemPicture = QStringLiteral("imgPwrPro");
        label = QStringLiteral("USB-Serial I/F - Connecting - ") + sel;
        if (!m_ms.link().bLoadedCnst)
            m_ms.linkOwned().bLoadNCECnst = true;
    } else {
        // The system text without its USB part ("NCE PowerCab - COM 04"), and its port part ("COM 04").
        const QString head = sel.section(QStringLiteral(" - USB I/F"), 0, 0);
        const QString standard = QStringLiteral("NCE USB Interface - Connecting - ") + head;
        auto special = [&](const char *t) { return QLatin1String(t) + head.section(QStringLiteral(" - "), 1); };
        bool combined = false;
        bool legacy = m_ms.link().iUSBSoftVer != 7;
        if (!legacy) {
            m_st.stationTip = QStringLiteral("Connected - USB Interface Ver ") + m_st.nceSoftVer;
            m_st.systemPicture = QStringLiteral("imgUSBSet%1").arg(qMin(m_ms.link().iUSBConfig, 7));
            label = standard;
            switch (m_ms.link().iUSBConfig) {
            case 1:
            case 2:
                m_ms.linkOwned().sSystemName = QStringLiteral("Smart Booster");
                combined = true;
                break;
            case 3:
                m_ms.linkOwned().sSystemName = QStringLiteral("Power Cab");
                combined = true;
                break;
            case 5:
                m_ms.linkOwned().sSystemName = QStringLiteral("Smart Booster");
                break;
            case 6:
                m_ms.linkOwned().sSystemName = QStringLiteral("PowerPro 2007");
                label = special("NCE USB Interface - Connecting - Power Pro 2007 - ");
                break;
            case 7:
                m_ms.linkOwned().sSystemName = QStringLiteral("All Systems");
                label = special("NCE USB Interface - Connecting - All Systems - ");
                combined = true;
                break;
            case 0:
            case 4:
                m_ms.linkOwned().sSystemName = QStringLiteral("Power Cab");
                m_ms.linkOwned().iSystemType = nce::SystemKind::None;
                m_ms.linkOwned().sNCEVersion = QStringLiteral("1.28");
                m_host.setSetting(QStringLiteral("Start/NCEVern"), m_ms.link().sNCEVersion);
                m_st.stationTip = QStringLiteral("Connected - USB I/F %1 - %2 Ver %3")
                                      .arg(m_st.nceSoftVer, m_ms.link().sSystemName, m_ms.link().sNCEVersion);
                break;
            default:
                m_ms.linkOwned().sSystemName = QStringLiteral("Undefined");
                label = special("NCE USB Interface - Connecting - Undefined - ");
                break;
            }
            if (combined) {
                m_ms.linkOwned().bUSBMemAccess = true;
                if (!m_ms.link().bComboRestored && m_ms.startup().bComboAutoLoad)
                    m_ms.linkOwned().bLoadComboSyst = true;
                if (!m_ms.link().bLoadedCnst)
                    m_ms.linkOwned().bLoadNCECnst = true;
            }
        } else {
            static const char *const names[] = {"Power Cab", "Smart Booster", "PowerPro 2007", "All Systems"};
            static const char *const pics[] = {"imgPwrCab", "imgSmBoost", "imgPwrPro", "imgAllSyst"};
            const int c = m_ms.link().iUSBConfig;
            const bool known = c >= 0 && c <= 3;
            m_ms.linkOwned().sSystemName = known ? QLatin1String(names[c]) : QStringLiteral("Undefined");
            m_st.systemPicture = known ? QLatin1String(pics[c]) : QStringLiteral("imgUndefnd");
            label = c == 2   ? special("NCE USB Interface - Connecting - Power Pro 2007 - ")
                    : c == 3 ? special("NCE USB Interface - Connecting - All Systems - ")
                    : known  ? standard
                             : special("NCE USB Interface - Connecting - Undefined - ");
            m_ms.linkOwned().iSystemType = nce::SystemKind::None;
            m_ms.linkOwned().sNCEVersion = QStringLiteral("1.28");
            m_host.setSetting(QStringLiteral("Start/NCEVern"), m_ms.link().sNCEVersion);
            m_st.stationTip = QStringLiteral("Connected - USB I/F %1 - %2 Ver %3")
                                  .arg(m_st.nceSoftVer, m_ms.link().sSystemName, m_ms.link().sNCEVersion);
        }
    }
    m_st.progressText = label;
    emit progressText(label);
    m_sched.after(m_iv.resultPause, [this] {
        m_ms.startupOwned().bStartReadsDone = true;
        closeScanWait();
        emit linkChanged();
    });
}

// Item n of the Select Connection menu is the server's entry n of its last search, so a station that a new search
// finds again (after a server restart, say) takes its old place instead of being listed twice.
void LinkController::addAvailableSystem(const QString &text, int entry)
{
    if (entry < 1 || entry > 4)
        return;
    while (m_st.availSystems.size() < entry)
        m_st.availSystems.append(QString());
    m_st.availSystems[entry - 1] = text;
}

void LinkController::clearAvailableSystems()
{
    for (auto &f : m_st.found)
        f.reset();
    m_st.openEntry = 0;
    m_st.availSystems.clear();
    m_st.sysNotFoundCount = 0;
    m_st.checkedSystem = 0;
    setEnabled({"mnuNCESelConnect"}, false);
}

void LinkController::findConnectedSystems()
{
    if (m_server)
        m_server->disconnectPort();
    log(QStringLiteral("FindCOM Disconnect"));
    m_ms.linkOwned().bSysScanWait = true;
    m_ms.linkOwned().bSystemFound = false;
    prepareConnect();
    clearAvailableSystems();
    if (m_searchToken)
        m_sched.cancel(m_searchToken);
    m_searchToken = m_sched.after(m_iv.connectPause, [this] {
        m_searchToken = 0;
        if (m_server && !m_ms.link().bShutDown)
            m_server->connectPort(0);
    });
}

bool LinkController::selectSystem(int entry)
{
    if (blockingWindowsOpen()) {
        if (!m_ms.link().bConnectMsgOpen) {
            m_ms.linkOwned().bConnectMsgOpen = true;
            m_host.ask(QStringLiteral("Unable to Connect - Edit/Operate Windows Open"),
                       QStringLiteral("Connection to a Command Station cannot be           \n"
                                      "established while Edit/Operate Windows are open     \n\n"
                                      "Please close all Edit Windows before attempting     \n"
                                      "to connect / reconnect to a Command Station         "),
                       Msg::Exclamation);
            m_ms.linkOwned().bConnectMsgOpen = false;
        }
        return false;
    }
    m_ms.linkOwned().bConnectMsgOpen = false;
    m_st.selSystem = m_st.availSystems.value(entry - 1);
    m_st.checkedSystem = entry;
    m_ms.linkOwned().bSysScanWait = true;
    m_st.progressText = QStringLiteral("Preparing to Connect to ") + m_st.selSystem;
    emit progressText(m_st.progressText);
    prepareConnect();
    m_sched.after(m_iv.selectPause, [this, entry] {
        if (m_server && !m_ms.link().bShutDown)
            m_server->connectPort(entry);
    });
    return true;
}

void LinkController::chooseFoundSystem(int entry)
{
    if (m_server)
        m_server->connectPort(entry);
    m_st.selSystem = m_st.availSystems.value(entry - 1, m_st.selSystem);
    m_st.checkedSystem = entry;
    closeScanWait();
}

void LinkController::closeScanWait()
{
    if (m_ms.link().bSysScanWait) {
        m_ms.linkOwned().bSysScanWait = false;
        emit closeWaitWindow();
    }
}

void LinkController::cancelFoundSystems()
{
    m_ms.linkOwned().bConnected = false;
    m_ms.linkOwned().bNCEStarted = false;
    unconnectedMenus();
    clearAvailableSystems();
    m_st.stationLamp = Lamp::Red;
    m_st.stationTip = QStringLiteral("Not Connected");
    m_st.progressText = QStringLiteral("Not Connected to an NCE System");
    emit progressText(m_st.progressText);
    m_sched.after(m_iv.resultPause, [this] {
        m_ms.startupOwned().bStartReadsDone = true;
        setCaption(kNoSystemCaption);
        closeScanWait();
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
    // The server has let the station go: nothing is sent and no station window opens until it is connected again.
    linkGone();
    log(QStringLiteral("Diag Disconnect"));
    emit linkChanged();
}

void LinkController::refreshItemAllocation()
{
    if (m_ms.link().bUserNCECabScan) {
        // A manual rescan is still pending: it is asked for again, with no question and no wait.
        requestCabRescan();
        return;
    }
    m_host.setBusyPointer(true);
    requestHold([this](PollGate::Hold hold) {
        m_refreshHold = std::move(hold);
        // The question comes after the tick's step, so that the box does not hold the tick.
        m_sched.after(std::chrono::milliseconds(0), [this] {
            m_host.setBusyPointer(false);
            if (m_ms.link().bShutDown)
                return;
            // The user is asked whether the automatic update should be on after this one; only a change is stored.
            const bool on = m_ms.startup().bCabStatusAuto;
            const QString body = on ? QStringLiteral(" is currently performed every 6 minutes   \n\n"
                                                     " After this manual status update, do   \n"
                                                     " you wish to contine automatic updates ?  ")
                                    : QStringLiteral(" (every 6 minutes) is currently disabled  \n\n"
                                                     " After this manual status update, do  \n"
                                                     " you wish to enable automatic updates ?   ");
            const Msg::Answer answer = m_host.ask(QStringLiteral("Cab Status - Automatic Update"),
                                                  QStringLiteral(" Automatic update of NCE Cabs Status    \n") + body,
                                                  Msg::YesNo | Msg::Question);
            if (on ? answer == Msg::No : answer == Msg::Yes)
                setCabStatusAuto(!on);
            requestCabRescan();
        });
    });
}

void LinkController::setCabStatusAuto(bool on)
{
    m_ms.startupOwned().bCabStatusAuto = on;
    m_host.setSetting(QStringLiteral("List/CabStatusAuto"), on ? QStringLiteral("1") : QStringLiteral("0"));
    if (m_menus)
        m_menus->setItemChecked(QStringLiteral("mnuViewRefresh"), on);
}

void LinkController::setComboAutoLoad(bool on) { m_ms.startupOwned().bComboAutoLoad = on; }

void LinkController::toggleMonitorScan()
{
    m_ms.linkOwned().bMonitorScan = !m_ms.link().bMonitorScan;
    if (m_menus)
        m_menus->setItemChecked(QStringLiteral("mnuViewMonitor"), m_ms.link().bMonitorScan);
    if (!m_ms.link().bMonitorScan)
        emit monitorScanOff();
}

void LinkController::requestCabRescan()
{
    m_ms.linkOwned().bUserNCECabScan = true;
    m_refreshHold.release();
    releaseStrayHolds();
    m_ms.linkOwned().bNCECabRescan = true;
}

void LinkController::setEmergencyStopActive(bool active)
{
    m_ms.linkOwned().bEmStopActive = active;
    if (active && m_wait == Wait::Operate)
        endWait(false, true);
}

// ---- unconnected state, errors and reconnects ------------------------------------------------------------

void LinkController::prepareConnect()
{
    m_st.portLamp = m_ms.link().bPortConnected ? Lamp::Yellow : Lamp::Red;
    m_st.portTip = m_ms.link().bPortConnected ? QStringLiteral("Disconnected") : QStringLiteral("Not Connected");
    m_st.stationLamp = m_ms.link().bNCEStarted ? Lamp::Yellow : Lamp::Red;
    m_st.stationTip = m_ms.link().bNCEStarted ? QStringLiteral("Disconnected") : QStringLiteral("Not Connected");
    m_scanShown = false;
    emit scanActive(false);

    m_ms.linkOwned().bConnected = false;
    m_ms.linkOwned().bSystemFound = false;
    m_ms.linkOwned().bNCEUSB = false;
    m_ms.linkOwned().bUSBMemAccess = false;
    m_ms.linkOwned().iSystemType = nce::SystemKind::None;
    m_ms.linkOwned().sSystemName = QStringLiteral("No System Found");
    m_ms.linkOwned().sNCEVersion = QStringLiteral("=====");
    m_ms.startupOwned().bStartReadsDone = true;
    m_ms.linkOwned().bLoadComboSyst = m_ms.linkOwned().bComboRestored = m_ms.linkOwned().bLoadNCECnst =
        m_ms.linkOwned().bLoadedCnst = false;
    m_ms.linkOwned().bTrackPowerOn = true;
    m_ms.linkOwned().bEmStopActive = false;
    m_ms.linkOwned().bEmStopFailed = false;
    m_ms.linkOwned().bConnectMsgOpen = false;
    // A stop in force ends here for the program, and with it the stop's hold of the scans: the server forgets
    // its own stop when it opens the port again and never reports that one ended.
    m_ms.pollGate.releaseCarried(PollGate::Carrier::EmergencyStop);
    m_ms.pollGate.releaseCarried(PollGate::Carrier::StopUntilResume);

    // Commands for the lost link are dropped; the panels and editors keep their slots. The one handed to the
    // station has no answer now, whatever reaches the line later; the windows that wrote the others are told
    // they were not sent.
    settleInFlight(WriteOutcome::NoReply);
    settleDirect();
    if (m_wait == Wait::Queue)
        m_queueClearedDuringWait = true;
    m_ms.queue.ClearCommandQueue();
    // The panels go back to the last command the station was sent: nothing they show may be a command that
    // was lost.
    m_ms.opBuff.linkLost();
    m_ms.opBuff.dropAll();
    m_ms.opBuff.iOpBuffIndex = 0;

    if (m_transfers)
        m_transfers->resetScan();
    releaseStrayHolds();
    m_ms.linkOwned().bNCECabRescan = m_ms.linkOwned().bUserNCECabScan = true;
    m_ms.linkOwned().bCabScanStarted = false;
    m_ms.linkOwned().bItemAllocCleared = false;
    m_ms.linkOwned().bAIUReportForced = false;
    m_ms.linkOwned().bPollSuspended = false;
    m_scanTurnoutsRead = false;
    m_host.resetCabRecords();

    // No transfer is asked for any more; the programming track is free. A transfer the engine is running keeps
    // its flags: its watchdog ends it, tells the window that asked and clears them itself.
    if (!(m_transfers && m_transfers->busy())) {
        if (m_transfers)
            m_transfers->resetIdle();
        m_ms.linkOwned().bCabDeAlloc = false;
    }

    // The switches the user may have changed since start-up are read again: the link's own here, the item
    // list's and the allocation's by their owners.
    m_ms.startupOwned().bComboAutoLoad =
        m_host.setting(QStringLiteral("Main/ComboLoadAuto"), QStringLiteral("0")).toString() == QLatin1String("1");
    emit switchesToReread();
    if (m_menus)
        m_menus->setItemChecked(QStringLiteral("mnuFileComboData"), m_ms.startup().bComboAutoLoad);

    // A start still waiting for the server ends here, and the window that asked for it hears why (it gives its
    // menus back and says so); a running transfer ends by its engine's own watchdog.
    const bool startDropped = m_starting;
    if (m_starting) {
        if (m_transferToken)
            m_sched.cancel(m_transferToken);
        m_transferToken = 0;
        m_starting = m_draining = false;
    }

    setCaption(kNoSystemCaption);
    m_st.systemPicture = QStringLiteral("imgUSBRed");
    m_st.systemTip = QStringLiteral("Not Connected");
    if (m_server) {
        m_server->setNumberAIUs(0);
        m_server->setNumberCabs(0);
    }
    // A wait for a reply that can no longer come ends now.
    if (m_wait != Wait::None)
        endWait(false, true);
    if (startDropped)
        failStart(CommonTexts::NotConnected);
    emit linkChanged();
    emit connectionReset();
}

void LinkController::errorTimer()
{
    while (!m_errorMsgs.empty() && !m_ms.link().bShutDown) {
        const QString m = m_errorMsgs.front();
        m_errorMsgs.pop_front();
        m_host.serverLog(QStringLiteral("E ") + m);
        if (isLinkLost(m)) {
            const bool wasConnected = m_ms.link().bConnected || m_ms.link().bSystemFound;
            settleDirect(true);
            prepareConnect();
            if (wasConnected || m_ms.link().bNCEStarted)
                scheduleReconnect();
        } else if (m == QLatin1String("NCE Track Power Disabled") && !m_ms.link().bEmStopFailed) {
            m_ms.linkOwned().bTrackPowerOn = false;
            emit trackPowerOff();
        } else if (isZeroReceived(m) && m_ms.link().bConnected) {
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
        if (m_ms.link().bConnected || m_ms.link().bShutDown || !m_server)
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
        if (m_server && !m_ms.link().bShutDown && !m_ms.link().bConnected)
            m_server->connectPort(0);
    });
}
