// The main window: the frame around the item list with its menus and toolbar (built from the menu table,
// MainMenuTable.h) and six-panel status bar, the start-up that puts every menu into its start-up state, the
// Pause key, the layout on resize, the Help menu and the one exit path. Other subsystems attach by name through
// MainWindowHost: they give a menu item its handler with setHandler(), host their list view with
// setItemListView(), give the server holder with setServerControl() and the link's flags with
// setLinkControl(), and fill the save steps of exitHooks(). The class
// is written in three files: frmMorvane.cpp (start-up, services, exit), frmMorvaneMenus.cpp (menus and toolbar) and
// frmMorvaneFrame.cpp (the list's place, the status bar, the layout and the settings it saves).
#pragma once

#include "core/MainWindowHost.h"
#include "core/Startup.h"

#include <QHash>
#include <QSet>
#include <QMainWindow>
#include <QPointer>
#include <QTreeView>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

class EmergencyStop;
class HelpWindow;
class StatusPanelLabel;
class LinkControl;
class MenuLocks;
class MessageService;
class MorvaneState;
class PulsorTimer;
class QLabel;
class QListWidget;
class QPlainTextEdit;
class QTreeView;
class ServerControl;
class Settings;
class frmSplash;
class frmUserAlert;
class UserAlertModel;

class frmMorvane : public QMainWindow, public MainWindowHost
{
    Q_OBJECT
public:
    frmMorvane(MorvaneState &state, Settings &settings, QWidget *parent = nullptr);
    ~frmMorvane() override;

    struct StartOptions {
        QStringList arguments;   // the command line after the program name
        QStringList exampleDirs; // where the demonstration files are copied from, first found
        QString helpDir;         // the help pages
        bool showSplash = true;
        // Starts the link's timer. It runs before the start-up item list opens, so that the link's ticks grant
        // the list the exclusive access it waits for while the start-up still runs.
        std::function<void()> startLink;
    };
    // The start-up after the instance limit: folders, timers, tables, settings, status log, menu state and the
    // start-up item list. `values` are the settings already read (Startup::readSettings).
    void Form_Load(const StartOptions &options);

    // ---- Menus and toolbar -----------------------------------------------------------------------------------
    QWidget &widget() override { return *this; }
    QAction *action(const QString &name) const override;
    QAction *button(const QString &key) const override;
    QMenu *menu(const QString &name) const override;
    // What a menu item does; toolbar buttons run the handler of their menu item.
    void setHandler(const QString &name, std::function<void()> handler) override;
    void runHandler(const QString &name);
    bool hasHandler(const QString &name) const;
    // The menu item whose handler the toolbar button runs (empty: none).
    QString buttonHandler(const QString &key) const { return m_buttonHandlers.value(key); }
    // Toolbar entries in order, separators included (38).
    const QList<QAction *> &toolbarEntries() const { return m_toolbarEntries; }
    void setButtonImage(const QString &key, const QString &pictureKey) override;
    // A subsystem says that the window its entries lead to is built: those entries take the enabled state the
    // menu logic last asked for. Until then they stay disabled (see SubsystemWindows.h).
    void setWindowAvailable(SubsystemWindow window, bool available = true) override;
    bool windowAvailable(SubsystemWindow window) const;
    // Whether the entry ("mnuFilePrint", or "button:" and a toolbar key) leads to a window that is not built.
    bool leadsToMissingWindow(const QString &entry) const;
    void holdEntriesOff(const QStringList &entries, bool held) override;

    void setItemEnabled(const QString &name, bool enabled) override;
    bool itemEnabled(const QString &name) const override;
    // Whether a menu entry may run: it and every menu title above it are enabled. An entry under a closed
    // title is greyed with it, also to the keys and to assistive tools; itemEnabled() answers what was asked
    // of the entry itself.
    bool entryReachable(const QAction *entry) const;
    void setItemVisible(const QString &name, bool visible) override;
    void setItemChecked(const QString &name, bool checked) override;
    void setItemCaption(const QString &name, const QString &caption) override;
    void setButtonEnabled(const QString &key, bool enabled) override;
    bool buttonEnabled(const QString &key) const override;
    void setButtonRangeEnabled(int first, int last, bool enabled) override;
    bool itemVisible(const QString &name) const;
    bool itemChecked(const QString &name) const;

    // ---- Status bar ------------------------------------------------------------------------------------------
    void setPanelText(int panel, const QString &text) override;
    QString panelText(int panel) const override;
    void setPanelPicture(int panel, const QString &pictureKey, const QString &toolTip) override;
    QString panelPicture(int panel) const;
    QString panelToolTip(int panel) const;

    // ---- Hosted and hidden controls ---------------------------------------------------------------------------
    // The list's details view, and the widget that holds it with the list's other views (the view itself when
    // it stands alone): the holder takes the list's place in the window.
    void setItemListView(QTreeView *view, QWidget *holder = nullptr) override;
    QTreeView *lvwItems() const override { return m_list; }
    QPlainTextEdit *txtStatusLog() const override { return m_txtStatusLog; }
    QPlainTextEdit *txtUSBStatus() const override { return m_txtUSBStatus; }
    QListWidget *lstServerLog() const override { return m_lstServerLog; }
    QWidget *pbxCabScan() const override { return m_pbxCabScan; }
    void setDiagnostics(bool on);

    // ---- Services ---------------------------------------------------------------------------------------------
    MessageService &messages() override { return *m_messages; }
    void setMessageService(MessageService *messages); // nullptr: the window's own boxes
    void setServerControl(ServerControl *server) override;
    ServerControl &server() override;
    void setLinkControl(LinkControl *link) override;
    frmUserAlert &alert() { return *m_alert; }
    UserAlertModel &alertModel() override { return *m_alertModel; }
    MenuLocks &locks() override { return *m_locks; }
    EmergencyStop &emergencyStop() { return *m_emStop; }
    Shutdown::Hooks &exitHooks() override { return m_exitHooks; }
    void addStartValuesReader(std::function<void(const Startup::Values &)> reader) override
    {
        m_startValueReaders.push_back(std::move(reader));
    }
    // Help > Start-Up Tutorial: shown at start unless switched off or a list opens at start.
    bool tutorialAtStart() const { return m_tutorialAtStart; }
    void setOpenItemList(std::function<void(const QString &path)> open) override { m_openItemList = std::move(open); }
    // The list the start-up chose (empty: none).
    QString startList() const { return m_startList; }
    frmSplash *splash() const override;
    void closeSplash();
    HelpWindow *helpWindow() const;
    MorvaneState &state() override { return m_state; }

    void InitiateEmStop() override;
    void StartupComplete() override;
    void ShowHelpTopic(int topic) override;
    void CloseAllHelp();
    void mnuFileExit_Click();
    // The close box: diverted to the exit path 20 ms later while not shutting down.
    bool Form_QueryUnload(bool fromUser);
    // Saves the window and list settings (resize and exit).
    void saveWindowSettings();

    // The close box hands over to the exit path on this timer (Form_QueryUnload).
    PulsorTimer *ExitTimer = nullptr;

    static constexpr int kTwipsPerPixel = 15;
    const Startup::Values &startValues() const { return m_values; }

protected:
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildMenus();
    void buildToolbar();
    void buildStatusBar();
    void buildCentre();
    void buildExitTimer();
    void applyStartupMenuState();
    void applyStartValues();
    void fitUnsizedColumns();
    void fillOwnExitHooks();
    void layoutOnResize();
    int listWidthTwips() const;
    void mnuViewToolbar_Click();
    void mnuViewStatusBar_Click();
    void mnuHelpAbout_Click();
    void showMRUList(const QStringList &recent);
    void syncOperateButton();
    // The entry ("button:" and a key for a toolbar button) as the window shows it.
    QAction *entryAction(const QString &entry) const;
    // Whether the entry must stay off for now: its window is not built, or it is held off.
    bool entryKeptOff(const QString &entry) const;
    // What was last asked of the entry itself, before a closed title above it greys it.
    bool entryOwnEnabled(const QString &entry, const QAction *a) const;
    void setEntryEnabled(const QString &entry, QAction *a, bool enabled);
    void applyEnabled(QAction *a);
    bool menuOpen(const QMenu *menu) const;

    MorvaneState &m_state;
    Settings &m_settings;
    Startup::Values m_values;
    QHash<QString, QAction *> m_items;
    QHash<QString, QMenu *> m_menus;
    QHash<QString, QAction *> m_buttons;
    QHash<QString, QString> m_buttonImages;
    QHash<QString, QString> m_buttonHandlers;
    QList<QAction *> m_toolbarEntries;
    QHash<QString, std::function<void()>> m_handlers;
    QHash<QString, SubsystemWindow> m_entryWindow; // entries that lead to another subsystem's window
    QSet<SubsystemWindow> m_availableWindows;
    QSet<QString> m_heldOff;              // entries held off whatever is asked of them (holdEntriesOff)
    QHash<QString, bool> m_wantedEnabled; // what the menu logic asked of those entries and of the held ones
    // Each entry's and title's own state (the menu logic's, with the missing-window and hold rules), before a
    // closed title above it greys it.
    QHash<const QAction *, bool> m_ownEnabled;
    // The list's pop-up menu is never on the menu bar, so its hidden title always reads as off: whether a lock
    // closed it is kept here.
    bool m_popUpEnabled = true;
    QToolBar *m_toolbar = nullptr;
    struct Panel {
        QLabel *picture = nullptr;
        StatusPanelLabel *text = nullptr;
        QWidget *box = nullptr;
        QString pictureKey;
    };
    std::array<Panel, 6> m_panels;
    QPointer<QTreeView> m_list;
    QPointer<QWidget> m_listHolder;
    QWidget *m_pbxCabScan = nullptr;
    QPlainTextEdit *m_txtStatusLog = nullptr;
    QPlainTextEdit *m_txtUSBStatus = nullptr;
    QListWidget *m_lstServerLog = nullptr;
    QWidget *m_diagRow = nullptr;

    std::unique_ptr<MessageService> m_ownMessages;
    MessageService *m_messages = nullptr;
    std::unique_ptr<ServerControl> m_nullServer;
    ServerControl *m_server = nullptr;
    std::unique_ptr<class ServerForwarder> m_serverForwarder;
    std::unique_ptr<LinkControl> m_nullLink;
    LinkControl *m_link = nullptr;
    std::unique_ptr<class LinkForwarder> m_linkForwarder;
    std::unique_ptr<class AlertHostForwarder> m_alertHost;
    UserAlertModel *m_alertModel = nullptr;
    std::unique_ptr<class UserAlertForwarder> m_alertForwarder;
    frmUserAlert *m_alert = nullptr;
    std::unique_ptr<MenuLocks> m_locks;
    std::unique_ptr<EmergencyStop> m_emStop;
    std::function<QString(int)> m_cabLoco0;
    std::function<void(const QString &)> m_openItemList;
    std::vector<std::function<void(const Startup::Values &)>> m_startValueReaders;
    bool m_tutorialAtStart = true;
    QString m_startList;
    Shutdown::Hooks m_exitHooks;
    QPointer<frmSplash> m_splash;
    QPointer<HelpWindow> m_help;
    QString m_helpDir;
    bool m_loaded = false;
    bool m_inLayout = false;
};
