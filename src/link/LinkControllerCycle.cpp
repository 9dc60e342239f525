// The link controller's full cycle: its early branches, the cab and AIU scans and the menus they switch.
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

// ---- the full cycle ---------------------------------------------------------------------------------------

void LinkController::fullCycle()
{
    if (m_ms.link().iLinkCount >= m_iv.rescanCycles) {
        m_ms.linkOwned().iLinkCount = 0;
        m_ms.linkOwned().bNCECabRescan =
            !m_ms.link().bNCEUSB && (m_ms.startup().bCabStatusAuto || m_ms.link().bUserNCECabScan);
    }
    if (earlyBranches()) {
        emit linkChanged();
        endTick();
        return;
    }
    autoLoads();
    startupCompletion();
    if (m_ms.startup().bStartupDone && m_ms.startup().bStartLoadsDue && !m_ms.startup().bUpdateChecked) {
        m_host.checkForUpdate();
        m_ms.startupOwned().bStartLoadsDue = false;
        m_ms.startupOwned().bUpdateChecked = true;
    }
    grantExclusiveAccess();
    scans();

    if (m_searchAfterEditors && !blockingWindowsOpen()) {
        m_searchAfterEditors = false;
        prepareConnect();
        clearAvailableSystems();
        searchAllPorts();
    }

    if (!m_ms.link().bSystemFound && !m_ms.link().bConnected && !m_ms.link().bConnectTried && m_server) {
        m_server->disconnectPort();
        log(QStringLiteral("LinkTimer Disconnect"));
        m_phase = Phase::ConnectPause;
        m_connectToken = m_sched.after(m_iv.connectPause, [this] {
            m_connectToken = 0;
            if (m_ms.link().bShutDown) {
                m_phase = Phase::Idle;
                return;
            }
            if (m_server)
                m_server->connectPort(0);
            m_ms.linkOwned().bConnectTried = true;
            if (m_ms.log.bStatusLog())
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

// Starts the restore from the combo data file the user chose. A missing file is reported and clears `runFlag`, and
// the cycle goes on; false when the restore could not start (`runFlag` cleared too).
bool LinkController::openComboRestore(bool &runFlag, const QString &step, bool startReadsDone)
{
    const QString path = m_host.setting(QStringLiteral("Main/LastComboFile"), QStringLiteral("None")).toString();
    if (!m_host.fileExists(path)) {
        m_host.ask(QStringLiteral("Error Opening Data Restore"),
                   QStringLiteral(
                       "The selected Combo Data Restore file has    \nnot been found in the specified folder      \n\n"
                       "Loading of the System Data cannot proceed    "),
                   Msg::Exclamation);
        runFlag = false;
        return true;
    }
    m_ms.linkOwned().bComboRestored = true;
    if (startReadsDone)
        m_ms.startupOwned().bStartReadsDone = true;
    if (!m_host.restoreComboData(path)) {
        log(QStringLiteral("LinkOutput %1 Skipped - No Combined Restore").arg(step));
        runFlag = false;
        return false;
    }
    return true;
}

bool LinkController::earlyBranches()
{
    if (m_ms.link().bManComboRest) {
        if (!m_ms.link().bComboRestored &&
            !openComboRestore(m_ms.linkOwned().bManComboRest, QStringLiteral("ComboRest"), false))
            return false;
        log(QStringLiteral("LinkOutput ComboRest"));
        return true;
    }
    if (m_ms.link().bLoadComboSyst && !m_host.comboRestoreAvailable()) {
        // Start-up goes on without it rather than wait for a restore that cannot run.
        log(QStringLiteral("LinkOutput LoadCombo Skipped - No Combined Restore"));
        m_ms.linkOwned().bLoadComboSyst = false;
    }
    if (m_ms.link().bLoadComboSyst) {
        if (!m_ms.transfers().bCabScanDone && m_ms.transfers().iPollCount == 0) {
            if (!m_transfers) {
                // Nothing could carry the scan or the restore on: give the automatic restore up.
                m_ms.linkOwned().bLoadComboSyst = false;
                return false;
            }
            nextBatch(true, false);
            log(QStringLiteral("LinkOutput LoadCombo"));
            return true;
        }
        if (!m_ms.link().bComboRestored && m_ms.transfers().bCabScanDone &&
            !openComboRestore(m_ms.linkOwned().bLoadComboSyst, QStringLiteral("LoadCombo"), true))
            return false;
        log(QStringLiteral("LinkOutput EndLoadCombo"));
        return true;
    }
    if (m_ms.link().bLoadNCECnst) {
        if (!m_ms.link().bLoadedCnst) {
            if (m_ms.link().bUSBMemAccess) {
                m_ms.linkOwned().bLoadedCnst = true;
                m_ms.startupOwned().bStartReadsDone = true;
                m_host.showTransferWait(kConsistWaitCaption);
                if (!nceMemoryRead(
                        {nce::MemArea::Consists, nce::kUsbConsistArea, nce::kConsistEndUsb, ReadPurpose::Backup})) {
                    m_ms.linkOwned().bLoadNCECnst = false;
                    m_host.showTransferWait({});
                }
            } else if (m_ms.link().bNCEUSB) {
                m_ms.linkOwned().bLoadNCECnst = false;
            } else {
                if (m_transfers)
                    m_transfers->setTurnoutsOnly(false);
                m_host.showTransferWait(kConsistWaitCaption);
                if (!nceMemoryRead({nce::MemArea::Memory, nce::kTurnoutStateStart, nce::kTurnoutStateEnd,
                                    ReadPurpose::Turnouts})) {
                    m_ms.linkOwned().bLoadNCECnst = false;
                    m_host.showTransferWait({});
                }
                m_ms.linkOwned().bLoadedCnst = true;
                m_ms.startupOwned().bStartReadsDone = true;
            }
        } else if (!transferBusy()) {
            // The read has ended, however it ended: start-up goes on.
            m_ms.linkOwned().bLoadNCECnst = false;
        }
        log(QStringLiteral("LinkOutput EndConsist"));
        return m_ms.link().bLoadNCECnst;
    }
    return false;
}

void LinkController::scans()
{
    const bool usable = m_ms.link().bConnected && !(m_ms.link().bNCEUSB && !m_ms.link().bUSBMemAccess);
    if (!usable || !m_server) {
        // Without scans the list opened at start-up is given back here; not while an editor commits to it.
        if (!m_ms.items().bItemUpdating)
            m_host.enableListView();
        return;
    }
    scanBranches();
    connectedMenuState();
}

void LinkController::scanBranches()
{
    // Scans are carried on reply by reply by the transfer engines; without them none is started.
    const bool usb = m_ms.link().bNCEUSB;
    if (!m_transfers || !m_ms.pollGate.pollsMayRun() || m_ms.transfers().iPollCount != 0 || transferBusy())
        return;
    if (m_ms.link().bNCECabRescan && (m_ms.startup().bCabStatusAuto || m_ms.link().bUserNCECabScan) &&
        m_ms.iOpenEditors == 0 && m_ms.iOperateCount == 0) {
        if (!usb && !m_scanTurnoutsRead && !m_ms.opBuff.anyPanelSlotInUse()) {
            // The turnout states are read first; the scan starts on a later cycle once that read has ended.
            m_scanTurnoutsRead = true;
            m_transfers->setTurnoutsOnly(true);
            if (nceMemoryRead(
                    {nce::MemArea::Memory, nce::kTurnoutStateStart, nce::kTurnoutStateEnd, ReadPurpose::Turnouts}))
                return;
        }
        // The turnout states just read show in the list's output columns before the scan marks the cabs' items.
        if (m_scanTurnoutsRead)
            m_host.refreshItemList();
        scanStart(usb);
    }
    if (!m_ms.transfers().bCabDataRead)
        nextBatch(usb, true);
    else
        scanEnd(usb);
}

void LinkController::setEnabled(std::initializer_list<const char *> names, bool enabled)
{
    if (!m_menus)
        return;
    for (const char *name : names)
        m_menus->setItemEnabled(QLatin1String(name), enabled);
}

void LinkController::connectedMenuState()
{
    // While the main menus are off (a decoder being programmed) nothing is switched back on here.
    // A blocking dialog (iOpenEditors 1000 lower) holds its menus until it closes.
    if (!m_menus || !m_ms.bMenusEnabled || m_ms.iOpenEditors < 0)
        return;
    // Asked of the station itself on every cycle, never of a control that something switched off earlier: a
    // scan in progress, a window or transfer holding the station, or a window waiting for it (having taken the
    // NCE menu off as it asked).
    if (!m_ms.link().bConnected || m_scanShown || !m_ms.pollGate.pollsMayRun() || m_ms.pollGate.grantRequested()) {
        setEnabled({"mnuFile", "mnuEdit", "mnuView", "mnuItem", "mnuPopUp"}, false);
        return;
    }
    setEnabled({"mnuNCE"}, true);
    m_ms.linkOwned().bNCEMenuOn = true;
    if (m_ms.items().bItemListLoaded && m_ms.iOpenEditors == 0) {
        // An operate panel holds an item of the list: the list cannot be edited under it.
        const bool operating = m_ms.iOperateCount != 0;
        setEnabled({"mnuEdit", "mnuItemEditCVs", "mnuPopUpEditCVs"}, !operating);
        setEnabled({"mnuItem", "mnuPopUp"}, true);
    } else if (!m_ms.items().bItemListLoaded && m_ms.iOpenEditors == 0 && m_ms.iOperateCount == 0) {
        // With no list open the Edit menu holds only the copy buffer's Paste and Empty: it is offered while they
        // have something to act on (a paste then starts a new list).
        setEnabled({"mnuEdit"}, m_ms.items().iCopyCount > 0);
    }
    setEnabled({"mnuView", "mnuFile"}, true);
}

void LinkController::unconnectedMenus()
{
    setEnabled({"mnuFile", "mnuNCE"}, true);
    m_ms.linkOwned().bNCEMenuOn = true;
    setEnabled({"mnuNCESystBack", "mnuNCECnstBack", "mnuNCEMacrBack", "mnuNCEHandBack", "mnuNCESystRest",
                "mnuNCECnstRest", "mnuNCEMacrRest", "mnuNCEHandRest", "mnuNCEComboBack", "mnuNCEComboRest",
                "mnuNCESetupCmnd", "mnuNCESetupHCab", "mnuItemAllocNCE", "mnuItemOperate", "mnuPopUpAllocNCE",
                "mnuPopUpOperate"},
               false);
    if (m_menus) {
        m_menus->setItemCaption(QStringLiteral("mnuNCEComboBack"), QStringLiteral("PowerCab Combo &Backup"));
        m_menus->setItemCaption(QStringLiteral("mnuNCEComboRest"), QStringLiteral("PowerCab Combo &Restore"));
        m_menus->setButtonEnabled(QStringLiteral("Operate"), false);
    }
}

void LinkController::scanStart(bool usb)
{
    m_scanTurnoutsRead = false;
    m_transfers->startScanPass();
    m_ms.linkOwned().bAIUReportForced = false;
    m_ms.linkOwned().bCabScanStarted = false;
    m_scanShown = true;
    emit scanActive(true);
    m_server->setNumberCabs(0);
    m_host.resetCabRecords();
    // Once per scan; while the mark stays set the engines look up no long address to release it again.
    if (!m_ms.link().bItemAllocCleared) {
        m_host.clearCabAllocations();
        m_ms.linkOwned().bItemAllocCleared = true;
    }
    m_st.systemPicture = QStringLiteral("imgUSBRed");
    m_transfers->scanFromFirstPage(usb);
    m_ms.linkOwned().bUserNCECabScan = false;
    m_ms.linkOwned().bNCECabRescan = false;
    m_ms.linkOwned().iLinkCount = 0;
}

void LinkController::nextBatch(bool, bool)
{
    // The batch starts only while nobody holds the memory and the server is between polls; else a later cycle.
    if (!m_transfers || memoryTurnHeld() || m_server->nceMemAccess() || m_server->cabAIUPollActive())
        return;
    m_transfers->startScanStep();
}

void LinkController::scanEnd(bool usb)
{
    m_ms.linkOwned().bItemAllocCleared = false;
    if (usb)
        m_transfers->forgetTwinRead();
    m_scanShown = false;
    emit scanActive(false);
    if (!m_ms.items().bItemUpdating)
        m_host.enableListView();
    if (m_ms.transfers().iNumDetAIUs != 0 && !m_ms.link().bAIUReportForced) {
        for (int i = 0; i < m_ms.transfers().iNumDetAIUs && i < 64; ++i)
            m_server->setDetectedAIU(i, m_ms.transfers().DetAIUList[i]);
        m_server->setNumberAIUs(m_ms.transfers().iNumDetAIUs);
        m_server->setForceAIUReport(2 * m_ms.transfers().iNumDetAIUs);
        m_ms.linkOwned().bAIUReportForced = true;
    }
    if (m_ms.transfers().iCabScanCount != 0 && !m_ms.link().bCabScanStarted) {
        for (int m = 0; m < m_ms.transfers().iNumDetCabs && m < 64; ++m) {
            const int c = m_ms.transfers().DetCabList[m];
            m_server->setDetectedCab(m, static_cast<quint8>(c));
            QString status = m_host.cabLoco0(c);
            if (usb)
                status = c == 1 ? m_host.cabLoco0(0).left(32) + m_host.cabLoco0(1).left(32) : status.left(12);
            m_server->setStatusCab(m, status);
        }
        m_server->setNumberCabs(m_ms.transfers().iNumDetCabs);
        m_server->setSystemTypeID(nce::toInt(m_ms.link().iSystemType));
        m_ms.linkOwned().bCabScanStarted = true;
    }
    const bool anything = m_ms.transfers().iCabScanCount != 0 || m_ms.transfers().iNumDetAIUs != 0;
    setEnabled({"mnuViewMonitor"}, anything);
    if (!anything && m_menus)
        m_menus->setItemChecked(QStringLiteral("mnuViewMonitor"), false);
}
