/*
 * Opens the consist manager window from the View menu, on the command station's consists or on a
 * consist backup file, and answers the window's item-list and station requests. Opening calls
 * lockMenus, which notes each listed entry's and button's state and switches most of them off,
 * then takes a hold on the shared open-editor count and builds the window. The backup entry first
 * loads the chosen file into the view's backup tables. windowClosed undoes all of this: the link
 * hold, the polls, the dialog hold, then the menus.
 */
#include "ncedata/ConsistMenus.h"

#include "platform/FileDialogs.h"
#include "core/MainWindowHost.h"
#include "core/MenuLocks.h"
#include "core/MorvaneState.h"
#include "core/state/ConsistRecords.h"
#include "items/ItemListAttachment.h"
#include "items/ItemListController.h"
#include "link/ConnectionNotice.h"
#include "link/LinkAttach.h"
#include "link/LinkController.h"
#include "link/LinkGrant.h"
#include "link/LinkSession.h"
#include "ncedata/ConsistBackupFile.h"
#include "platform/CheckedFile.h"
#include "platform/Settings.h"
#include "platform/HelpTopics.h"

#include <QFileInfo>
#include <QWidget>

namespace {

// All eight entries are noted and later restored, but lockMenus switches off only the first six;
// "mnuRoute" and "mnuMimic" keep their state while the window is open.
const char *const kLockedEntries[] = {"mnuView",          "mnuNCE",          "mnuItemAllocNCE", "mnuItemOperate",
                                      "mnuPopUpAllocNCE", "mnuPopUpOperate", "mnuRoute",        "mnuMimic"};
// Both buttons are noted for restoring, but only "Operate" is switched off while the window is
// open.
const char *const kLockedButtons[] = {"Operate", "RouteMacroTable"};
constexpr int kDialogOpen = 1000;

} // namespace

ConsistMenus::ConsistMenus(MainWindowHost &window, MorvaneState &state, LinkAttach &link, ItemListAttachment &itemList,
                           Settings &settings, QObject *parent)
    : QObject(parent), m_window(window), m_ms(state), m_link(link.session().link()), m_itemList(itemList),
      m_settings(settings), m_station(state), m_connection(m_link, state)
{
    window.setWindowAvailable(SubsystemWindow::ConsistStatus);
    window.setHandler(QStringLiteral("mnuViewConsists"), [this] { mnuViewConsists_Click(); });
    window.setHandler(QStringLiteral("mnuViewConsistBackup"), [this] { mnuViewConsistBackup_Click(); });
    window.setItemEnabled(QStringLiteral("mnuViewConsists"), true);
    window.setItemEnabled(QStringLiteral("mnuViewConsistBackup"), true);
    connect(&m_link, &LinkController::linkChanged, this, &ConsistMenus::showEntry);
    // After a connection reset the view's iLastConsist is set back to 127.
    connect(&m_link, &LinkController::connectionReset, this, [this] { m_view.iLastConsist = 127; });
}

ConsistMenus::~ConsistMenus()
{
    // The handlers are cleared so that a menu click after destruction cannot reach this object.
    for (const char *name : {"mnuViewConsists", "mnuViewConsistBackup"})
        m_window.setHandler(QLatin1String(name), nullptr);
    if (m_form) {
        // Cutting the form's connections to this object first means nothing the form emits while
        // it is being deleted reaches this object.
        m_form->disconnect(this);
        delete m_form.data();
    }
}

void ConsistMenus::showEntry()
{
    // A connected station decides; before any connection the entry stays on, and the window tells.
    if (m_ms.link().bConnected)
        m_window.setItemEnabled(QStringLiteral("mnuViewConsists"), !m_ms.link().bNCEUSB || m_ms.link().bUSBMemAccess);
}

void ConsistMenus::lockMenus()
{
    // Cleared so that entries noted for an earlier view cannot be restored again.
    m_noted.clear();
    for (const char *name : kLockedEntries)
        m_noted[QLatin1String(name)] = m_window.itemEnabled(QLatin1String(name));
    for (const char *key : kLockedButtons)
        m_noted[QStringLiteral("button:") + QLatin1String(key)] = m_window.buttonEnabled(QLatin1String(key));
    m_nceMenuWasOn = m_ms.link().bNCEMenuOn;
    for (const char *name :
         {"mnuView", "mnuNCE", "mnuItemAllocNCE", "mnuItemOperate", "mnuPopUpAllocNCE", "mnuPopUpOperate"})
        m_window.setItemEnabled(QLatin1String(name), false);
    m_window.setButtonEnabled(QStringLiteral("Operate"), false);
    m_link.setNCEMenuOn(false);
}

// Called with false when the backup file dialog is cancelled or the file fails to load, and with
// true from windowClosed.
void ConsistMenus::giveMenusBack(bool opened)
{
    // Every entry gets back the state it had before the view: none is switched on that had nothing behind it.
    for (const auto &[name, enabled] : m_noted) {
        // Keys noted with the prefix lose its seven characters, so "button:Operate" restores the
        // "Operate" button.
        if (name.startsWith(QLatin1String("button:")))
            m_window.setButtonEnabled(name.mid(7), enabled);
        else
            m_window.setItemEnabled(name, enabled);
    }
    // "mnuView" is always switched back on, whatever was noted for it.
    m_window.setItemEnabled(QStringLiteral("mnuView"), true);
    const bool stationUsable = m_ms.link().bConnected && (!m_ms.link().bNCEUSB || m_ms.link().bUSBMemAccess);
    // The NCE menu is switched on only after a window was opened and the station can be used;
    // otherwise it returns to the state noted by lockMenus.
    if (opened && stationUsable) {
        m_window.setItemEnabled(QStringLiteral("mnuNCE"), true);
        m_link.setNCEMenuOn(true);
    } else {
        m_link.setNCEMenuOn(m_nceMenuWasOn);
    }
}

frmNCECnstSetup &ConsistMenus::openWindow()
{
    // The hold is taken before the window exists; cvEditorsOpen later compares the shared count
    // against this same -kDialogOpen.
    m_dialogHold = CountHold(m_ms.iOpenEditors, -kDialogOpen, [this] { m_window.locks().SetDialogLock(); });
    m_form = new frmNCECnstSetup(m_ms, m_view, *this, *this, &m_window.widget());
    // Without this, closing the window could end the program when it is the last top-level window
    // open.
    m_form->setAttribute(Qt::WA_QuitOnClose, false);
    return *m_form;
}

void ConsistMenus::mnuViewConsists_Click()
{
    // A second click brings the open window to the front without calling lockMenus again, which
    // would note the already switched-off entries and later restore them as off.
    if (m_form) {
        m_form->raise();
        m_form->activateWindow();
        return;
    }
    lockMenus();
    m_view.bFromBackupFile = false;
    // The window reads the station's consists as it opens.
    m_connection.start();
    frmNCECnstSetup &form = openWindow();
    form.show();
}

void ConsistMenus::mnuViewConsistBackup_Click()
{
    if (m_form) {
        m_form->raise();
        m_form->activateWindow();
        return;
    }
    lockMenus();
    SaveRequest req;
    req.title = QStringLiteral("Load NCE Consist Backup");
    req.initialDir = m_settings.GetSetting(QStringLiteral("Main"), QStringLiteral("LastBackDir"), m_ms.sItemListDir);
    req.filter = QStringLiteral("Backup Files (Plain Text) (*.mbk)|*.mbk|Plain Text Files (*.txt)|*.txt|"
                                "All Files (*.*)|*.*");
    req.helpTopic = HelpTopic::Consists;
    const QString path = FileDialogs::openPath(m_window.widget(), req);
    // A cancelled dialog gives back the menus and opens no window.
    if (path.isEmpty()) {
        giveMenusBack(false);
        return;
    }
    const QFileInfo info(path);
    m_settings.SaveSetting(QStringLiteral("Main"), QStringLiteral("LastBackDir"), info.absolutePath());
    // The read is capped at kConsistBackupMax bytes; a failed read's error text gets the reason
    // added.
    const CheckedRead file = checkedfile::read(path, checkedfile::kConsistBackupMax);
    ConsistBackupFile::Result result;
    if (!file.ok()) {
        result.error = ConsistBackupFile::fileError(file.errorNumber);
        result.error.text = checkedfile::withReason(result.error.text, file);
    } else {
        result = ConsistBackupFile::parse(QString::fromLatin1(file.bytes));
    }
    if (!result.loaded) {
        m_window.messages().MsgBoxCentre(result.error.text, Msg::Exclamation, result.error.title);
        giveMenusBack(false);
        return;
    }
    // Only the consists the file covers replace the backup tables; the status starts afresh.
    const ConsistTables &t = result.loaded->tables;
    // A PowerPro file replaces all 128 consists. Any other file replaces only 112-127, so backup
    // tables 0-111 keep what they held before.
    const size_t first = result.loaded->powerPro ? 0 : 112;
    for (size_t c = first; c < 128; ++c) {
        for (size_t i = 0; i < 2; ++i) {
            m_view.backup.CnstLead[i][c] = t.CnstLead[i][c];
            m_view.backup.CnstRear[i][c] = t.CnstRear[i][c];
        }
        for (size_t k = 0; k < 8; ++k)
            m_view.backup.CnstMids[k][c] = t.CnstMids[k][c];
    }
    // The status string is replaced whole, not per consist.
    m_view.backup.sCnstStatus = t.sCnstStatus;
    m_view.bFromBackupFile = true;
    frmNCECnstSetup &form = openWindow();
    form.setBackupFileName(info.fileName());
    form.show();
}

// ---- the item list -----------------------------------------------------------------------------------------------

bool ConsistMenus::loaded() const { return m_itemList.listState().bItemListLoaded; }
int ConsistMenus::rowCount() const { return m_itemList.controller().shownRows(); }
QString ConsistMenus::rowText(int row, int column) const { return m_itemList.controller().rowText(row, column); }
// Maps a shown row of the item list to its index in ItemList.
int ConsistMenus::rowItem(int row) const { return m_itemList.controller().indexAtRow(row); }
std::vector<clsItem> &ConsistMenus::items() { return m_itemList.listState().ItemList; }
void ConsistMenus::refresh() { m_itemList.controller().RefreshItemList(); }
void ConsistMenus::markChanged() { m_itemList.controller().markChanged(); }

// ---- the window's host -------------------------------------------------------------------------------------------

MessageService &ConsistMenus::messages() { return m_window.messages(); }
bool ConsistMenus::connected() const { return m_station.connected(); }
ConsistCommands::Connection ConsistMenus::connection() const { return m_station.connection(); }
// True when the shared count differs from -kDialogOpen, the amount this window's hold passed to
// CountHold.
bool ConsistMenus::cvEditorsOpen() const { return m_ms.iOpenEditors != -kDialogOpen; }

bool ConsistMenus::requestStationRead()
{
    // This is the same test showEntry uses: connected, and either serial or USB with memory
    // access.
    const bool readable =
        (m_ms.link().bConnected && !m_ms.link().bNCEUSB) || (m_ms.link().bConnected && m_ms.link().bUSBMemAccess);
    if (!readable)
        return false;
    // The station marks are cleared before the reload is asked for.
    ConsistRecords::clearStationMarks(m_ms);
    m_link.reloadConsists();
    return true;
}

// A pending read counts only while the link is still connected.
bool ConsistMenus::stationReadPending() const { return m_ms.link().bLoadNCECnst && m_ms.link().bConnected; }

void ConsistMenus::takeLink(QObject *context, std::function<void(bool)> granted)
{
    // The hold is kept in m_linkHold until windowClosed gives it back; the callback is told
    // whether it was actually granted.
    whenLinkGranted(m_link, context, [this, granted = std::move(granted)](PollGate::Hold hold) {
        m_linkHold = std::move(hold);
        granted(m_linkHold.held());
    });
}

bool ConsistMenus::queueCommands(const std::vector<QByteArray> &commands) { return m_station.queueCommands(commands); }

bool ConsistMenus::waitQueueEmpty() { return m_station.waitQueueEmpty(); }

bool ConsistMenus::sameStationOrSay()
{
    // The backup-file view has no station to compare, so it always passes.
    return m_view.bFromBackupFile || ::sameStationOrSay(m_connection, m_window.messages());
}

void ConsistMenus::emergencyStop() { m_window.InitiateEmStop(); }

void ConsistMenus::windowClosed()
{
    // The link and polls are given back before the menus are restored, so that the NCE menu is
    // switched on only after the window has let go of the link.
    m_link.giveBack(m_linkHold);
    m_link.givePollsBack();
    m_dialogHold.release();
    giveMenusBack(true);
    m_window.widget().raise();
    m_window.widget().activateWindow();
}
