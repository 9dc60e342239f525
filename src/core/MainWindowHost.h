// What the subsystems' attachments reach of the main window: its menus and toolbar (MainMenus, plus handlers and
// the windows their entries lead to), the status bar, the controls it hosts, its services and the exit hooks.
// The main window (frmMorvane) implements it; an attachment holds this interface and never the window's class.
#pragma once

#include "core/MainMenus.h"
#include "core/Shutdown.h"
#include "core/Startup.h"
#include "core/SubsystemWindows.h"

#include <QString>
#include <QStringList>
#include <functional>

class LinkControl;
class MenuLocks;
class MessageService;
class MorvaneState;
class QAction;
class QListWidget;
class QMenu;
class QPlainTextEdit;
class QTreeView;
class QWidget;
class ServerControl;
class UserAlertModel;
class frmSplash;

class MainWindowHost : public MainMenus
{
public:
    // The window itself: the parent of the attachments' dialogs and windows, and where the wait cursor shows.
    virtual QWidget &widget() = 0;

    // ---- Menus and toolbar -----------------------------------------------------------------------------------
    virtual QAction *action(const QString &name) const = 0;
    virtual QAction *button(const QString &key) const = 0;
    virtual QMenu *menu(const QString &name) const = 0;
    // What a menu item does; toolbar buttons run the handler of their menu item.
    virtual void setHandler(const QString &name, std::function<void()> handler) = 0;
    // The window the entries of `window` lead to is built: they take the enabled state last asked for.
    virtual void setWindowAvailable(SubsystemWindow window, bool available = true) = 0;
    // Holds entries (menu names, or "button:" and a toolbar key) off whatever else asks for them: while held they
    // stay disabled, and once let go they take the enabled state last asked for.
    virtual void holdEntriesOff(const QStringList &entries, bool held) = 0;

    // ---- Status bar ------------------------------------------------------------------------------------------
    virtual void setPanelText(int panel, const QString &text) = 0;
    virtual QString panelText(int panel) const = 0;
    virtual void setPanelPicture(int panel, const QString &pictureKey, const QString &toolTip) = 0;

    // ---- Hosted controls -------------------------------------------------------------------------------------
    // The list's details view, and the widget that holds it with the list's other views.
    virtual void setItemListView(QTreeView *view, QWidget *holder = nullptr) = 0;
    virtual QTreeView *lvwItems() const = 0;
    virtual QPlainTextEdit *txtStatusLog() const = 0;
    virtual QPlainTextEdit *txtUSBStatus() const = 0;
    virtual QListWidget *lstServerLog() const = 0;
    virtual QWidget *pbxCabScan() const = 0;

    // ---- Services ---------------------------------------------------------------------------------------------
    virtual MessageService &messages() = 0;
    virtual void setServerControl(ServerControl *server) = 0; // nullptr: no server
    virtual ServerControl &server() = 0;
    // The link's flags that the window's start-up, exit, emergency stop and alert change; nullptr: no link.
    virtual void setLinkControl(LinkControl *link) = 0;
    virtual UserAlertModel &alertModel() = 0;
    virtual MenuLocks &locks() = 0;
    virtual Shutdown::Hooks &exitHooks() = 0;
    // A subsystem takes the stored values it keeps (its switches, the list's view, the recent files) at the point
    // of the start-up that reads them; it adds its reader when it attaches, before Form_Load.
    virtual void addStartValuesReader(std::function<void(const Startup::Values &)> reader) = 0;
    // File opening of the item list: the start-up opens its start-up list through it.
    virtual void setOpenItemList(std::function<void(const QString &path)> open) = 0;
    virtual frmSplash *splash() const = 0;
    virtual MorvaneState &state() = 0;

    virtual void InitiateEmStop() = 0;
    // The end of start-up, when the link's connect-time work is over: the splash goes and the menus open.
    virtual void StartupComplete() = 0;
    virtual void ShowHelpTopic(int topic) = 0;

    // A dialog whose parent is the main window passes Pause (the emergency stop) on to it; true when the key was
    // passed. (F1 never gets this far: the program's help filter answers it in every window.)
    static bool passDialogKey(QWidget *dialogParent, int key);
};
