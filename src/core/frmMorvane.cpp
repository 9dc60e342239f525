#include "core/frmMorvane.h"

#include "core/EmergencyStop.h"
#include "core/LinkControl.h"
#include "core/MainMenuTable.h"
#include "core/LocoPanelControl.h"
#include "core/MenuLocks.h"
#include "core/MorvaneState.h"
#include "core/Pictures.h"
#include "core/ServerControl.h"
#include "core/frmAbout.h"
#include "core/frmSplash.h"
#include "core/frmUserAlert.h"
#include "core/UserAlert.h"
#include "core/AlertHost.h"
#include "core/UserAlertModel.h"
#include "platform/AccessibleNames.h"
#include "platform/FocusReturn.h"
#include "platform/HelpKeyFilter.h"
#include "platform/HelpTopics.h"
#include "platform/HelpWindow.h"
#include "platform/RadioGroupKeys.h"
#include "platform/PauseKeyFilter.h"
#include "platform/PulsorTimer.h"
#include "platform/Settings.h"
#include "platform/SpecialFolders.h"
#include "platform/WidgetMessageService.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QHeaderView>
#include <QListWidget>
#include <QTimer>
#include <QTreeView>
#include <algorithm>

using namespace std::chrono_literals;

// Calls on the server go to whatever holder the link has given, or to nothing.
class ServerForwarder : public ServerControl
{
public:
    explicit ServerForwarder(frmMorvane &main) : m_main(main) {}
    bool NCEMemAccess() const override { return m_main.server().NCEMemAccess(); }
    void setNumberAIUs(qint16 n) override { m_main.server().setNumberAIUs(n); }
    void setNumberCabs(qint16 n) override { m_main.server().setNumberCabs(n); }
    void SetEmStop() override { m_main.server().SetEmStop(); }
    void ClearEmStop() override { m_main.server().ClearEmStop(); }
    void setEmergencyStopActive(bool active) override { m_main.server().setEmergencyStopActive(active); }
    void TrackPower(bool on) override { m_main.server().TrackPower(on); }
    void setOperateState(bool l) override { m_main.server().setOperateState(l); }
    void StopAllEvents() override { m_main.server().StopAllEvents(); }

private:
    frmMorvane &m_main;
};

// Calls on the link's flags go to whatever the link has given, or to nothing.
class LinkForwarder : public LinkControl
{
public:
    explicit LinkForwarder(LinkControl *const &link) : m_link(link) {}
    void programStarting() override { m_link->programStarting(); }
    void shutDownBegins() override { m_link->shutDownBegins(); }
    void emergencyStopStarted() override { m_link->emergencyStopStarted(); }
    void emergencyStopResumed() override { m_link->emergencyStopResumed(); }
    void pollsResumed() override { m_link->pollsResumed(); }
    void setTrackPowerShown(bool on) override { m_link->setTrackPowerShown(on); }
    void setNCEMenuOn(bool on) override { m_link->setNCEMenuOn(on); }
    void askUserCabScan() override { m_link->askUserCabScan(); }

private:
    LinkControl *const &m_link;
};

// What the alert needs of the program: the server's stop and power calls, the panels' stop marks, the menus
// and the main window.
class AlertHostForwarder : public AlertHost
{
public:
    explicit AlertHostForwarder(frmMorvane &main) : m_main(main) {}
    void clearEmStop() override { m_main.server().ClearEmStop(); }
    void trackPower(bool enable) override { m_main.server().TrackPower(enable); }
    void setNumberAIUs(int count) override { m_main.server().setNumberAIUs(static_cast<qint16>(count)); }
    void setNumberCabs(int count) override { m_main.server().setNumberCabs(static_cast<qint16>(count)); }
    void clearThrottleEmStops() override
    {
        for (LocoPanelControl *panel :
             m_main.state().windows.withPrefixAs<LocoPanelControl>(QStringLiteral("OperateLoco")))
            panel->ResumeFromEmStop();
    }
    void setTrackPowerMenuCaption(const QString &caption) override
    {
        m_main.setItemCaption(QStringLiteral("mnuDiagTrackPower"), caption);
    }
    void raiseMainWindow() override
    {
        m_main.raise();
        m_main.activateWindow();
    }
    void initiateEmStop() override { m_main.InitiateEmStop(); }
    void showHelpTopic(int topic) override { m_main.ShowHelpTopic(topic); }

private:
    frmMorvane &m_main;
};

// The emergency stop's view of the alert.
class UserAlertForwarder : public UserAlert
{
public:
    explicit UserAlertForwarder(UserAlertModel &model) : m_model(model) {}
    void ShowUserAlert(const QString &caption, int kind, const QString &subject, const QString &note) override
    {
        m_model.showUserAlert(caption, kind, subject, note);
    }
    void setResumeVisible(bool visible) override { m_model.setResumeVisible(visible); }
    void closeAlert() override { m_model.closeAlert(); }

private:
    UserAlertModel &m_model;
};

frmMorvane::frmMorvane(MorvaneState &state, Settings &settings, QWidget *parent)
    : QMainWindow(parent), m_state(state), m_settings(settings), m_nullServer(std::make_unique<NullServerControl>()),
      m_serverForwarder(std::make_unique<ServerForwarder>(*this)), m_nullLink(std::make_unique<NullLinkControl>()),
      m_link(m_nullLink.get()), m_linkForwarder(std::make_unique<LinkForwarder>(m_link))
{
    setObjectName(QStringLiteral("frmMorvane"));
    setWindowTitle(Startup::kTitleStart + QStringLiteral(" DCC Workstation for NCE Systems"));
    setWindowIcon(Pictures::icon(QStringLiteral("Morvane")));
    setWindowFlag(Qt::WindowMaximizeButtonHint, false);
    m_server = m_nullServer.get();
    m_ownMessages = std::make_unique<WidgetMessageService>(this);
    m_messages = m_ownMessages.get();
    m_state.windows.add(this, QStringLiteral("Morvane_Main"));
    for (SubsystemWindow w : SubsystemWindows::kAll)
        for (const QString &entry : MainMenuTable::entriesOf(w))
            m_entryWindow.insert(entry, w);

    buildMenus();
    buildToolbar();
    // Entries that lead to a window no subsystem has built yet start disabled; what they would be is kept.
    for (auto it = m_entryWindow.cbegin(); it != m_entryWindow.cend(); ++it) {
        const QString &entry = it.key();
        QAction *a = entry.startsWith(QLatin1String("button:")) ? m_buttons.value(entry.mid(7)) : m_items.value(entry);
        if (!a)
            continue;
        m_wantedEnabled.insert(entry, a->isEnabled());
        a->setEnabled(false);
    }
    buildStatusBar();
    buildCentre();

    m_cabLoco0 = [this](int cab) {
        return cab >= 0 && cab < 64 ? m_state.cabs().CabList[size_t(cab)].Loco(0) : QString();
    };
    m_alertHost = std::make_unique<AlertHostForwarder>(*this);
    m_alertModel = new UserAlertModel(m_state, *m_alertHost, *m_linkForwarder, this);
    m_alertForwarder = std::make_unique<UserAlertForwarder>(*m_alertModel);
    m_alert = new frmUserAlert(*m_alertModel, this);
    m_state.windows.add(m_alert, QStringLiteral("UserAlert"));
    m_locks = std::make_unique<MenuLocks>(m_state, *this, *m_serverForwarder);
    m_emStop = std::make_unique<EmergencyStop>(m_state, m_state.windows, *m_messages, *m_serverForwarder,
                                               *m_linkForwarder, *m_alertForwarder,
                                               [this](int cab) { return m_cabLoco0 ? m_cabLoco0(cab) : QString(); });

    // The Pause key starts the emergency stop in every window of the program.
    // The alert window handles the key itself (in a stop alert it cuts the power).
    qApp->installEventFilter(new PauseKeyFilter(
        [this](QObject *target) {
            auto *widget = qobject_cast<QWidget *>(target);
            if (widget && m_alert && widget->window() == m_alert)
                m_alertModel->keyDown(Qt::Key_Pause);
            else
                InitiateEmStop();
        },
        this));
    // Every drop-down list and frame is read out by what it is, as the other controls are.
    accessiblenames::install();
    // F1 opens the page of the window the user is in.
    qApp->installEventFilter(new HelpKeyFilter([this](int topic) { ShowHelpTopic(topic); }, this));
    qApp->installEventFilter(new RadioGroupKeys(this));
    // A window the user closes gives the keys back to the control that opened it.
    qApp->installEventFilter(new FocusReturn(this));
    HelpKeyFilter::setHelpContext(this, HelpTopic::MainWindow);
    HelpKeyFilter::setHelpContext(m_alert, HelpTopic::UserAlert);

    // A full command queue refuses the command: say so in the log at once and to the user when the event loop
    // is free (the writer may be in the middle of a stop or a transfer).
    connect(&m_state.queue, &CommandQueue::refused, this, [this](const QString &text) {
        m_state.log.write(QStringLiteral("CommandQueue Full - Command Refused"));
        QTimer::singleShot(0, this, [this, text] {
            m_messages->MsgBoxCentre(text, Msg::Exclamation, QStringLiteral("Command Queue Full"));
        });
    });

    setHandler(QStringLiteral("mnuFileExit"), [this] { mnuFileExit_Click(); });
    setHandler(QStringLiteral("mnuViewToolbar"), [this] { mnuViewToolbar_Click(); });
    setHandler(QStringLiteral("mnuViewStatusBar"), [this] { mnuViewStatusBar_Click(); });
    setHandler(QStringLiteral("mnuHelpTopics"), [this] { ShowHelpTopic(0); });
    setHandler(QStringLiteral("mnuHelpAbout"), [this] { mnuHelpAbout_Click(); });
    setHandler(QStringLiteral("tbrRefresh"), [this] {
        m_link->askUserCabScan();
        runHandler(QStringLiteral("mnuViewRefresh"));
    });
    fillOwnExitHooks();
}

frmMorvane::~frmMorvane() { m_state.windows.remove(this); }

void frmMorvane::buildExitTimer()
{
    // The close box hands over to the exit path on this timer, once the close event is over.
    ExitTimer = new PulsorTimer(this);
    ExitTimer->setObjectName(QStringLiteral("ExitTimer"));
    ExitTimer->setInterval(0ms);
    ExitTimer->setEnabled(false);
    connect(ExitTimer, &PulsorTimer::Timer, this, [this] {
        ExitTimer->stop();
        mnuFileExit_Click();
    });
}

// ---- Start-up ----------------------------------------------------------------------------------------------------

void frmMorvane::Form_Load(const StartOptions &options)
{
    m_helpDir = options.helpDir;
    m_state.sMyDocsDir = SpecialFolders::Documents();
    m_state.sAppDataDir = SpecialFolders::AppData();

    const Startup::Folders folders = Startup::prepareItemListDir(m_state.sMyDocsDir, options.exampleDirs);
    m_state.sItemListDir = folders.itemListDir;
    m_link->programStarting();
    setCursor(Qt::BusyCursor);

    if (options.showSplash) {
        m_splash = new frmSplash(this);
        m_splash->show();
    }
    buildExitTimer();

    m_values = Startup::readSettings(m_settings, m_state.sItemListDir);
    m_state.sInitDir = m_values.LastListDir;
    // Each subsystem takes the stored values it keeps (switches, view, recent files) through its reader.
    for (const auto &reader : std::exchange(m_startValueReaders, {}))
        reader(m_values);
    m_tutorialAtStart = !m_values.NoShow;
    showMRUList(m_values.recentFiles());

    // The status log of this instance.
    const QString logDir = QDir(m_state.sAppDataDir).filePath(QStringLiteral("Morvane"));
    const OpResult logOpen = m_state.log.open(logDir, qMax(1, m_state.iInstanceNo));
    if (!logOpen.ok())
        m_lstServerLog->addItem(QStringLiteral("E ") + logOpen.error());
    for (const QString &problem : folders.problems)
        m_state.log.write(QStringLiteral("StartUp Demo File Not Copied - ") + problem);

    applyStartupMenuState();
    applyStartValues();

    m_loaded = true;
    if (m_values.WindowState == 2) {
        showMaximized();
    } else {
        // On the first start the layout then widens the window to its list (and what the list's captions need
        // at the user's font); a toolbar wider than that keeps its last buttons behind its extension button.
        setGeometry(m_values.Left / kTwipsPerPixel, m_values.Top / kTwipsPerPixel, m_values.Width / kTwipsPerPixel,
                    m_values.Height / kTwipsPerPixel);
        if (m_values.WindowState == 1)
            showMinimized();
    }

    if (options.startLink)
        options.startLink();

    // The start-up item list; the item list opens it when it has attached its handler.
    const Startup::StartList start = Startup::chooseStartList(options.arguments, m_values.AutoLoadItemList,
                                                              m_values.LastListFile, m_state.sItemListDir);
    if (!start.path.isEmpty()) {
        m_tutorialAtStart = false;
        if (m_list)
            m_list->setEnabled(false);
        m_startList = start.path;
        if (m_openItemList)
            m_openItemList(start.path);
    }
}

void frmMorvane::applyStartValues()
{
    // Column widths, view mode and sort of the list.
    if (auto *header = m_list ? m_list->header() : nullptr) {
        header->setMinimumSectionSize(1);
        for (int i = 0; i < 10 && i < header->count(); ++i)
            header->resizeSection(i, m_values.ColWidth[static_cast<size_t>(i)] / kTwipsPerPixel);
        fitUnsizedColumns();
        if (m_values.Sorted) {
            m_list->setSortingEnabled(true);
            m_list->sortByColumn(m_values.SortKey, m_values.SortOrder ? Qt::DescendingOrder : Qt::AscendingOrder);
        }
    }
    for (const char *name : {"mnuViewLargeIcons", "mnuViewSmallIcons", "mnuViewList", "mnuViewDetails"})
        setItemChecked(QLatin1String(name), false);
    const char *views[] = {"mnuViewLargeIcons", "mnuViewSmallIcons", "mnuViewList", "mnuViewDetails"};
    if (m_values.ViewType >= 0 && m_values.ViewType <= 3)
        setItemChecked(QLatin1String(views[m_values.ViewType]), true);
}

void frmMorvane::fitUnsizedColumns()
{
    // A column the user has not sized is widened to its caption and texts at the user's font.
    QHeaderView *header = m_list ? m_list->header() : nullptr;
    if (!header)
        return;
    for (int i = 0; i < 10 && i < header->count(); ++i)
        if (m_values.ColWidth[static_cast<size_t>(i)] == Startup::kDefaultColWidths[static_cast<size_t>(i)])
            header->resizeSection(i, std::max(header->sectionSize(i), header->sectionSizeHint(i)));
}

// ---- Services ---------------------------------------------------------------------------------------------------

void frmMorvane::setMessageService(MessageService *messages)
{
    m_messages = messages ? messages : m_ownMessages.get();
    m_emStop = std::make_unique<EmergencyStop>(m_state, m_state.windows, *m_messages, *m_serverForwarder,
                                               *m_linkForwarder, *m_alertForwarder,
                                               [this](int cab) { return m_cabLoco0 ? m_cabLoco0(cab) : QString(); });
}

void frmMorvane::setServerControl(ServerControl *server) { m_server = server ? server : m_nullServer.get(); }

void frmMorvane::setLinkControl(LinkControl *link) { m_link = link ? link : m_nullLink.get(); }

ServerControl &frmMorvane::server() { return *m_server; }

frmSplash *frmMorvane::splash() const { return m_splash.data(); }

HelpWindow *frmMorvane::helpWindow() const { return m_help.data(); }

void frmMorvane::closeSplash()
{
    if (m_splash)
        m_splash->unload();
    unsetCursor();
}

void frmMorvane::StartupComplete()
{
    closeSplash();
    setItemEnabled(QStringLiteral("mnuFileExit"), true);
    setItemEnabled(QStringLiteral("mnuView"), true);
    if (m_state.link().bConnected && (!m_state.link().bNCEUSB || m_state.link().bUSBMemAccess)) {
        setItemEnabled(QStringLiteral("mnuNCE"), true);
        m_link->setNCEMenuOn(true);
    }
    if (m_state.items().bItemListLoaded)
        setItemEnabled(QStringLiteral("mnuItem"), true);
    for (const char *name : {"mnuRoute", "mnuMimic", "mnuHelp"})
        setItemEnabled(QLatin1String(name), true);
    setButtonEnabled(QStringLiteral("RouteMacroTable"), true);
    if (m_state.iOpenEditors == 0 && m_state.iOperateCount == 0) {
        if (m_state.items().bItemListLoaded) {
            setItemEnabled(QStringLiteral("mnuEdit"), true);
            setItemEnabled(QStringLiteral("mnuFileOpenMerge"), true);
        }
        setItemEnabled(QStringLiteral("mnuFileNew"), true);
        setItemEnabled(QStringLiteral("mnuFileOpen"), true);
        for (const char *key : {"New", "Open", "OpenMerge"})
            setButtonEnabled(QLatin1String(key), true);
    }
    if (m_state.link().bConnected && m_state.link().bNCEUSB && !m_state.link().bUSBMemAccess)
        setItemEnabled(QStringLiteral("mnuFile"), true);
    setButtonEnabled(QStringLiteral("Help"), true);
}

void frmMorvane::InitiateEmStop() { m_emStop->InitiateEmStop(); }

bool MainWindowHost::passDialogKey(QWidget *dialogParent, int key)
{
    auto *main = dynamic_cast<MainWindowHost *>(dialogParent);
    if (!main)
        return false;
    if (key == Qt::Key_Pause) {
        main->InitiateEmStop();
        return true;
    }
    return false;
}

void frmMorvane::ShowHelpTopic(int topic)
{
    if (m_state.cveditor().bProgActive || m_state.cveditor().bVrfyActive)
        return;
    // Over a modal window the help belongs to that window: a window it does not belong to would be shut off from
    // the keys as long as the modal one is open.
    QWidget *owner = QApplication::activeModalWidget();
    if (!owner || owner == m_help)
        owner = this;
    if (!m_help) {
        const QString dir = m_helpDir.isEmpty() ? SpecialFolders::DataDir(QStringLiteral("help")) : m_helpDir;
        m_help = new HelpWindow(dir, owner);
        m_help->setAttribute(Qt::WA_DeleteOnClose);
    } else if (m_help->parentWidget() != owner) {
        m_help->setParent(owner, m_help->windowFlags());
    }
    m_help->showTopic(topic);
}

void frmMorvane::CloseAllHelp()
{
    if (m_help)
        m_help->close();
}

void frmMorvane::mnuHelpAbout_Click()
{
    auto *about = new frmAbout(this);
    about->show();
}

// ---- Exit -------------------------------------------------------------------------------------------------------

void frmMorvane::fillOwnExitHooks()
{
    Shutdown::Hooks &h = m_exitHooks;
    h.shutDownBegins = [this] { m_link->shutDownBegins(); };
    h.isMinimised = [this] { return isMinimized(); };
    h.restoreNormal = [this] { showNormal(); };
    h.setBusyPointer = [this](bool busy) {
        if (busy)
            setCursor(Qt::BusyCursor);
        else
            unsetCursor();
    };
    h.closeAllHelp = [this] { CloseAllHelp(); };
    h.unloadWindows = [this](const QString &prefix) {
        for (QObject *o : m_state.windows.withPrefix(prefix))
            if (auto *w = qobject_cast<QWidget *>(o))
                if (w != this)
                    w->close();
    };
    h.closeAlert = [this] { m_alertModel->closeAlert(); };
    h.stopAllEvents = [this] { server().StopAllEvents(); };
    h.showLinkClosed = [this] {
        setPanelPicture(6, m_state.link().bPortConnected ? QStringLiteral("imgUSBYel") : QStringLiteral("imgUSBRed"),
                        m_state.link().bPortConnected ? QStringLiteral("Disconnected")
                                                      : QStringLiteral("Not Connected"));
        setPanelPicture(4, m_state.link().bNCEStarted ? QStringLiteral("imgUSBYel") : QStringLiteral("imgUSBRed"),
                        m_state.link().bNCEStarted ? QStringLiteral("Disconnected") : QStringLiteral("Not Connected"));
    };
    h.releaseServer = [this] { setServerControl(nullptr); };
    h.stopOtherTimers = [this] {
        if (ExitTimer)
            ExitTimer->stop();
    };
    h.closeStatusLog = [this] { m_state.log.close(); };
    h.saveWindowSettings = [this] { saveWindowSettings(); };
    h.saveMRUList = [this] {
        m_settings.DeleteSetting(QStringLiteral("MRUFiles"), QString());
        for (int i = 0; i <= m_state.items().iMRUTop && i < 8; ++i)
            m_settings.SaveSetting(QStringLiteral("MRUFiles"), QString::number(i),
                                   m_state.items().sMRUList[static_cast<size_t>(i)]);
    };
    h.saveCommandNone = [this] {
        m_settings.SaveSetting(QStringLiteral("Main"), QStringLiteral("Command"), QStringLiteral("None"));
        m_settings.Sync();
    };
    h.unloadOtherWindows = [this] {
        const QWidgetList tops = QApplication::topLevelWidgets();
        for (QWidget *w : tops)
            if (w != this && w->isVisible())
                w->close();
    };
    h.releaseTables = [this] { m_state.queue.ClearCommandQueue(); };
    h.endProcess = [] { QCoreApplication::exit(0); };
}

void frmMorvane::mnuFileExit_Click()
{
    Shutdown exit(m_state, m_state.windows, *m_messages, m_exitHooks);
    exit.mnuFileExit_Click();
}

bool frmMorvane::Form_QueryUnload(bool fromUser)
{
    unsetCursor();
    if (fromUser && !m_state.link().bShutDown) {
        if (!ExitTimer)
            buildExitTimer();
        ExitTimer->arm(20ms);
        return false;
    }
    return true;
}

void frmMorvane::closeEvent(QCloseEvent *event)
{
    if (Form_QueryUnload(event->spontaneous()))
        event->accept();
    else
        event->ignore();
}
