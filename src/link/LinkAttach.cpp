#include "link/LinkAttach.h"

#include "core/MainMenuTable.h"
#include "core/MenuLocks.h"
#include "core/MorvaneState.h"
#include "core/ServerControl.h"
#include "core/CommonTexts.h"
#include "core/MainWindowHost.h"
#include "core/frmSplash.h"
#include "link/frmWaitNCEData.h"
#include "link/EngineTransfers.h"
#include "link/LinkCoreControl.h"
#include "link/LinkSession.h"
#include "link/MainTransferView.h"
#include "transfer/CabRecordCabs.h"
#include "transfer/TransferDriver.h"
#include "transfer/TransferItems.h"
#include "link/frmFoundSystems.h"
#include "link/frmWaitSysScan.h"
#include "platform/MessageService.h"
#include "core/UserAlertModel.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTreeView>

// The application core's view of the server: the one the link is using.
class LinkServerControl : public ServerControl
{
public:
    explicit LinkServerControl(LinkSession &s) : m_s(s) {}
    bool NCEMemAccess() const override { return m_s.link().server() && m_s.link().server()->nceMemAccess(); }
    void setNumberAIUs(qint16 n) override
    {
        if (m_s.link().server())
            m_s.link().server()->setNumberAIUs(n);
    }
    void setNumberCabs(qint16 n) override
    {
        if (m_s.link().server())
            m_s.link().server()->setNumberCabs(n);
    }
    void SetEmStop() override
    {
        if (m_s.link().server())
            m_s.link().server()->setEmStop();
    }
    void ClearEmStop() override
    {
        if (m_s.link().server())
            m_s.link().server()->clearEmStop();
    }
    void setEmergencyStopActive(bool active) override { m_s.link().setEmergencyStopActive(active); }
    void TrackPower(bool on) override
    {
        if (m_s.link().server())
            m_s.link().server()->trackPower(on);
    }
    void setOperateState(bool locked) override
    {
        if (m_s.link().server())
            m_s.link().server()->setOperateState(locked);
    }
    void StopAllEvents() override { m_s.shutDown(); }

private:
    LinkSession &m_s;
};

// The recall-stack checks reach the item list through this while one is attached; without one they find no item
// for a cab's locomotives.
class AttachedTransferItems : public TransferItems
{
public:
    TransferItems *list = nullptr;

    std::optional<int> findItem(const QString &text, bool longAddress) const override
    {
        return list ? list->findItem(text, longAddress) : std::nullopt;
    }
    int controller(int item) const override { return list ? list->controller(item) : 0; }
    QString controllerText(int item) const override { return list ? list->controllerText(item) : QString(); }
    void holdByCab(int item, int cab, bool top, const CabEntryState &state) override
    {
        if (list)
            list->holdByCab(item, cab, top, state);
    }
    void release(int item) override
    {
        if (list)
            list->release(item);
    }
};

// The memory-transfer engines as the link drives them: scans, backups, restores and cab memory.
class LinkTransfers
{
public:
    LinkTransfers(MainWindowHost &window, MorvaneState &state, LinkSession &session)
        : view(window, session.link()),
          cabs([&state](int address) -> clsNCECab & { return state.cabsOwned().CabList[size_t(address & 63)]; }),
          driver(state, session.transferPort(), view, items, cabs), transfers(driver, state)
    {
        session.setTransfers(&transfers);
    }

    MainTransferView view;
    AttachedTransferItems items;
    CabRecordCabs cabs;
    TransferDriver driver;
    EngineTransfers transfers;
};

namespace {

QString lampPicture(Lamp l)
{
    switch (l) {
    case Lamp::Green:
        return QStringLiteral("imgUSBGrn");
    case Lamp::Yellow:
        return QStringLiteral("imgUSBYel");
    default:
        return QStringLiteral("imgUSBRed");
    }
}

} // namespace

bool LinkAttach::cabRefreshRunning() const { return m_transfers->driver.engine().cabRefreshRunning(); }

TransferDriver &LinkAttach::transferDriver() { return m_transfers->driver; }

MainTransferView &LinkAttach::transferView() { return m_transfers->view; }

LinkAttach::LinkAttach(MainWindowHost &window, MorvaneState &state, Settings &settings, QObject *parent)
    : QObject(parent), m_window(window), m_state(state),
      m_session(std::make_unique<LinkSession>(state, settings, &window.messages())),
      m_control(std::make_unique<LinkServerControl>(*m_session)),
      m_coreControl(std::make_unique<LinkCoreControl>(state)),
      m_transfers(std::make_unique<LinkTransfers>(window, state, *m_session))
{
    LinkController &link = m_session->link();
    window.setServerControl(m_control.get());
    window.setLinkControl(m_coreControl.get());
    // The start-up chain's switches as stored, and its grace cycles from the start.
    window.addStartValuesReader([self = QPointer(this)](const Startup::Values &v) {
        if (!self)
            return;
        StartupFlags &f = self->m_state.startupOwned();
        f.iStartupGrace = 4;
        f.bComboAutoLoad = v.ComboLoadAuto;
        f.bCabStatusAuto = v.CabStatusAuto;
    });

    LinkSession::Services services;
    services.serverLog = [this](const QString &line) { addServerLine(line); };
    services.showTransferWait = [this](const QString &caption) {
        if (caption.isEmpty())
            frmWaitNCEData::unload(m_window.widget());
        else
            frmWaitNCEData::load(m_window.widget(), caption);
    };
    services.enableListView = [this] {
        QTreeView *list = m_window.lvwItems();
        if (list && !list->isEnabled()) {
            list->setEnabled(true);
            list->viewport()->update();
        }
    };
    services.busyPointer = [this](bool busy) {
        if (busy)
            m_window.widget().setCursor(Qt::WaitCursor);
        else
            m_window.widget().unsetCursor();
    };
    services.cabLoco0 = [this](int cab) {
        return cab >= 0 && cab < 64 ? m_state.cabs().CabList[size_t(cab)].Loco(0) : QString();
    };
    m_session->setServices(services);

    connect(&link, &LinkController::linkChanged, this, &LinkAttach::showLink);
    connect(&link, &LinkController::progressText, this, [this](const QString &text) {
        if (frmSplash *s = m_window.splash())
            s->setConnectText(text);
        if (auto *w = qobject_cast<frmWaitSysScan *>(m_wait))
            w->lblConnect()->setText(text);
    });
    connect(&link, &LinkController::commandTimedOut, this, &LinkAttach::showTimeOut);
    connect(&link, &LinkController::transferFailed, this, [this](const QString &title, const QString &text) {
        frmWaitNCEData::unload(m_window.widget());
        showTimeOut(title, text);
    });
    connect(&link, &LinkController::usbStatusText, this,
            [this](const QString &text) { m_window.txtUSBStatus()->setPlainText(text); });
    connect(&link, &LinkController::startupCompleted, &m_window.widget(), [this] { m_window.StartupComplete(); });
    connect(&link, &LinkController::scanActive, this, [this](bool active) {
        // A scan starts with the strip's own caption; the scan then names its phase and cab after it.
        if (active) {
            if (auto *label = m_window.pbxCabScan()->findChild<QLabel *>(QStringLiteral("lblCabScan")))
                label->setText(CommonTexts::CabScanCaption);
        }
        m_window.pbxCabScan()->setVisible(active);
        lockForScan(active);
    });
    connect(&link, &LinkController::emergencyStopCleared, this, [this] { m_window.alertModel().closeAlert(); });
    connect(&link, &LinkController::emergencyStopReport, this, &LinkAttach::showEmergencyStop);
    connect(&link, &LinkController::trackPowerOff, this, [this] {
        m_window.setItemCaption(QStringLiteral("mnuDiagTrackPower"), QStringLiteral("Enable Track Power"));
        UserAlertModel &alert = m_window.alertModel();
        if (alert.loaded() && alert.caption() == UserAlertModel::kStopCaption)
            alert.showPowerOff(
                QStringLiteral("Click Resume to restart operations\r\n- AFTER cause of problem is resolved"));
    });
    connect(&link, &LinkController::scanMonitorText, this,
            [this](const QString &text) { m_window.setPanelText(2, text); });
    connect(&link, &LinkController::monitorScanOff, this,
            [this] { m_window.setPanelText(2, QStringLiteral("Items : %1").arg(m_state.items().iShownItems)); });
    connect(&link, &LinkController::showFoundSystems, this, [this](const QStringList &systems) {
        auto *dlg = new frmFoundSystems(systems, &m_window.widget());
        dlg->setAttribute(Qt::WA_DeleteOnClose);
        connect(dlg, &frmFoundSystems::connectChosen, &m_session->link(), &LinkController::chooseFoundSystem);
        connect(dlg, &frmFoundSystems::cancelled, &m_session->link(), &LinkController::cancelFoundSystems);
        connect(dlg, &QDialog::finished, &m_window.widget(), [this] { m_window.widget().raise(); });
        m_window.setItemEnabled(QStringLiteral("mnuNCESelConnect"), true);
        dlg->show();
    });
    connect(&link, &LinkController::closeWaitWindow, this, [this] {
        if (m_wait)
            m_wait->deleteLater();
        m_wait = nullptr;
    });
    connect(m_session.get(), &LinkSession::serverFailed, this, [this](const QString &text) {
        m_state.log.write(QStringLiteral("Server Failed - ") + text);
        m_window.messages().MsgBoxCentre(text, Msg::Exclamation, QStringLiteral("Command Server Error"));
    });

    window.setHandler(QStringLiteral("mnuNCEFindSystems"), [this] {
        if (!m_wait) {
            auto *w = new frmWaitSysScan(&m_window.widget());
            w->setAttribute(Qt::WA_DeleteOnClose);
            m_wait = w;
            w->show();
        }
        m_session->link().findConnectedSystems();
    });
    window.setHandler(QStringLiteral("mnuDiagConnect"), [this] { m_session->link().diagConnect(); });
    window.setHandler(QStringLiteral("mnuDiagDisconnect"), [this] { m_session->link().diagDisconnect(); });
    window.setHandler(QStringLiteral("mnuViewRefresh"), [this] { m_session->link().refreshItemAllocation(); });
    window.setHandler(QStringLiteral("mnuViewMonitor"), [this] { m_session->link().toggleMonitorScan(); });
    link.setMenus(&m_window);

    Shutdown::Hooks &h = window.exitHooks();
    auto stopTimer = h.stopLinkTimer;
    h.stopLinkTimer = [this, stopTimer] {
        if (stopTimer)
            stopTimer();
        m_session->link().shutDown();
    };
    auto release = h.releaseServer;
    h.releaseServer = [this, release] {
        if (release)
            release();
        m_session->shutDown();
    };
    auto releaseTables = h.releaseTables;
    h.releaseTables = [this, releaseTables] {
        if (releaseTables)
            releaseTables();
        m_state.cabsOwned().resetCabList();
    };
}

void LinkAttach::showEmergencyStop(int state)
{
    UserAlertModel &alert = m_window.alertModel();
    const LinkController::EmergencyStopAlert a = LinkController::emergencyStopAlert(state, m_state.link().bNCEUSB);
    switch (a.show) {
    case LinkController::EmergencyStopAlert::Show::Alert:
        alert.showUserAlert(UserAlertModel::kStopCaption, UserAlertModel::kStop, a.subject, a.note);
        if (a.cutPowerDisabled)
            alert.setCutPowerEnabled(false);
        break;
    case LinkController::EmergencyStopAlert::Show::PowerOff:
        m_window.setItemCaption(QStringLiteral("mnuDiagTrackPower"), QStringLiteral("Enable Track Power"));
        alert.showPowerOff(a.note);
        break;
    case LinkController::EmergencyStopAlert::Show::ResumeOnly:
        break;
    }
    alert.setResumeVisible(true);
}

void LinkAttach::showSelectConnection()
{
    // One entry per listed system ("01 NCE PowerCab - COM 04 - USB I/F 7.3.3"); a system reported gone is hidden.
    QMenu *menu = m_window.menu(QStringLiteral("mnuNCESelConnect"));
    if (!menu)
        return;
    const LinkState &st = m_session->linkState();
    const QList<QAction *> actions = menu->actions();
    for (int i = actions.size(); i < st.availSystems.size(); ++i) {
        QAction *a = menu->addAction(QString());
        a->setObjectName(QStringLiteral("mnuNCEAvailSys%1").arg(i + 1));
        a->setCheckable(true);
        connect(a, &QAction::triggered, this, [this, entry = i + 1] {
            if (m_session->link().selectSystem(entry) && !m_wait) {
                auto *w = new frmWaitSysScan(&m_window.widget());
                w->setAttribute(Qt::WA_DeleteOnClose);
                w->lblWaitSearch()->setText(
                    QStringLiteral("Please wait for connection to selected system to complete"));
                w->lblConnect()->setText(m_session->linkState().progressText);
                m_wait = w;
                w->show();
            }
            showSelectConnection();
        });
    }
    const QList<QAction *> all = menu->actions();
    for (int i = 0; i < all.size(); ++i) {
        const QString text = st.availSystems.value(i);
        all[i]->setText(QStringLiteral("%1 %2").arg(i + 1, 2, 10, QLatin1Char('0')).arg(text));
        all[i]->setVisible(!text.isEmpty());
        all[i]->setChecked(st.checkedSystem == i + 1);
    }
}

void LinkAttach::setTransferItems(TransferItems *items) { m_transfers->items.list = items; }

void LinkAttach::setMacroView(TransferView *view) { m_transfers->view.setMacroView(view); }

void LinkAttach::setCabStatusView(TransferView *view) { m_transfers->view.setCabStatusView(view); }

TransferCabs &LinkAttach::transferCabs() { return m_transfers->cabs; }

LinkAttach::~LinkAttach()
{
    m_window.setServerControl(nullptr);
    m_window.setLinkControl(nullptr);
    // The engines go before the session whose port they send through.
    m_session->setTransfers(nullptr);
    m_transfers.reset();
}

void LinkAttach::lockForScan(bool scanning)
{
    // A scan owns the command station: the menus that could start other work close while it runs and open
    // again when it ends.
    static const char *const scanItems[] = {"mnuFile", "mnuEdit",  "mnuView",  "mnuItem",        "mnuPopUp",
                                            "mnuNCE",  "mnuRoute", "mnuMimic", "mnuViewRefresh", "mnuFileComboData"};
    static const char *const editButtons[] = {"Cut",         "CutAppend", "Copy", "CopyAppend", "Paste", "Empty",
                                              "InsertBlank", "Delete",    "Find", "FileOrder",  "EditCV"};
    static const char *const fileButtons[] = {"New", "Open", "OpenMerge", "AutoLoad", "SaveAs", "SaveCheck", "Print"};
    if (scanning) {
        for (const char *name : scanItems)
            m_window.setItemEnabled(QLatin1String(name), false);
        m_state.linkOwned().bNCEMenuOn = false;
        for (const char *key : editButtons)
            m_window.setButtonEnabled(QLatin1String(key), false);
        for (const char *key : fileButtons)
            m_window.setButtonEnabled(QLatin1String(key), false);
        for (const char *key : {"AIUAlloc", "MimicAutoLoad", "RouteMacroTable", "Operate", "Refresh"})
            m_window.setButtonEnabled(QLatin1String(key), false);
        // The scan changes the list's controller column under it: the list takes no clicks meanwhile.
        if (QTreeView *list = m_window.lvwItems())
            list->setEnabled(false);
        return;
    }
    m_window.setItemEnabled(QStringLiteral("mnuViewRefresh"), true);
    m_window.setButtonEnabled(QStringLiteral("Refresh"), true);
    for (const char *name : {"mnuMimic", "mnuRoute", "mnuNCE"})
        m_window.setItemEnabled(QLatin1String(name), true);
    m_window.setButtonEnabled(QStringLiteral("RouteMacroTable"), true);
    m_state.linkOwned().bNCEMenuOn = true;
    // A button comes back as its menu entry stands: the end of a scan does not offer what the entry does not
    // (Save As with no list, Paste with nothing copied).
    const auto buttonBack = [this](const char *key) {
        const QString entry = MainMenuTable::entryOfButton(QLatin1String(key));
        m_window.setButtonEnabled(QLatin1String(key), entry.isEmpty() || m_window.itemEnabled(entry));
    };
    // What the operate lock holds off (a panel or an editor holds an item) stays off.
    const bool operateLocked =
        m_state.opBuff.anyPanelSlotInUse() || m_state.iOperateCount != 0 || m_state.iOpenEditors != 0;
    if (m_state.items().bItemListLoaded && m_state.iOpenEditors == 0) {
        for (const char *name : {"mnuItem", "mnuPopUp"})
            m_window.setItemEnabled(QLatin1String(name), true);
        if (!operateLocked) {
            m_window.setItemEnabled(QStringLiteral("mnuEdit"), true);
            for (const char *key : editButtons)
                buttonBack(key);
        } else {
            // Find and the file-order sort do not change the list.
            for (const char *key : {"Find", "FileOrder"})
                buttonBack(key);
        }
    } else if (!m_state.items().bItemListLoaded && !operateLocked) {
        // With no list open, Paste (which starts a new list) and Empty stay within reach while the copy buffer holds
        // items.
        m_window.setItemEnabled(QStringLiteral("mnuEdit"), m_state.items().iCopyCount > 0);
        for (const char *key : {"Paste", "Empty"})
            buttonBack(key);
    }
    for (const char *name : {"mnuView", "mnuFile", "mnuFileMimicLoad", "mnuFileAIUAlloc"})
        m_window.setItemEnabled(QLatin1String(name), true);
    for (const char *key : fileButtons) {
        const QLatin1String k(key);
        if (!operateLocked ||
            (k != QLatin1String("New") && k != QLatin1String("Open") && k != QLatin1String("OpenMerge")))
            buttonBack(key);
    }
    for (const char *key : {"MimicAutoLoad", "AIUAlloc"})
        m_window.setButtonEnabled(QLatin1String(key), true);
    if (m_state.link().bNCEUSB)
        m_window.setItemEnabled(QStringLiteral("mnuFileComboData"), true);
    // The end of a scan does not open what an open panel or editor holds locked.
    if (m_state.opBuff.anyPanelSlotInUse() || m_state.iOpenEditors != 0 || m_state.iOperateCount != 0)
        m_window.locks().SetOperateLock();
}

void LinkAttach::start()
{
    if (m_started)
        return;
    m_started = true;
    m_session->start();
    showLink();
}

void LinkAttach::showLink()
{
    const LinkState &st = m_session->linkState();
    m_window.setPanelPicture(4, lampPicture(st.stationLamp), st.stationTip);
    QString system = st.systemPicture;
    if (system.startsWith(QLatin1String("imgUSBSet")))
        system = QStringLiteral("imgUSBBlu");
    m_window.setPanelPicture(5, system, st.systemTip);
    m_window.setPanelPicture(6, lampPicture(st.portLamp), st.portTip);
    m_window.setPanelText(5, m_state.link().bConnected ? m_state.link().sSystemName : QStringLiteral("Not Connected"));
    m_window.widget().setWindowTitle(st.caption);
    showSelectConnection();
}

void LinkAttach::showTimeOut(const QString &title, const QString &text)
{
    // One message at a time, shown outside the link's own step so that the tick is not held by it.
    if (m_timeOutShown)
        return;
    m_timeOutShown = true;
    QMetaObject::invokeMethod(
        this,
        [this, title, text] {
            m_window.messages().MsgBoxCentre(text, Msg::Exclamation, title);
            m_timeOutShown = false;
        },
        Qt::QueuedConnection);
}

void LinkAttach::addServerLine(const QString &line)
{
    QListWidget *list = m_window.lstServerLog();
    if (!list)
        return;
    list->addItem(line);
    // Past 300 lines the 100 after the first go.
    if (list->count() > 300)
        for (int i = 0; i < 100; ++i)
            delete list->takeItem(1);
    list->setCurrentRow(list->count() - 1);
}
