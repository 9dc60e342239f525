#include "items/ItemListAttachment.h"

#include "core/MenuLocks.h"
#include "core/MorvaneState.h"
#include "core/MainWindowHost.h"
#include "items/ItemListController.h"
#include "items/ItemListRows.h"
#include "items/ItemListView.h"
#include "items/QtItemListHost.h"
#include "core/TextFormat.h"
#include "items/RecentFiles.h"
#include "items/frmFindItem.h"
#include "items/frmMrvnProps.h"
#include "link/LinkAttach.h"
#include "link/LinkController.h"
#include "link/LinkSession.h"
#include "core/UserAlertModel.h"
#include "platform/BoundedWait.h"
#include "platform/Settings.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QMenu>
#include <QTreeView>

using namespace std::chrono_literals;

namespace {

// The item-list commands behind the main window's menu items, by name.
const QHash<QString, void (ItemListController::*)()> &commandTable()
{
    using C = ItemListController;
    static const QHash<QString, void (C::*)()> t = {
        {QStringLiteral("mnuFileNew"), &C::mnuFileNew},
        {QStringLiteral("mnuFileOpen"), &C::mnuFileOpen},
        {QStringLiteral("mnuFileOpenMerge"), &C::mnuFileOpenMerge},
        {QStringLiteral("mnuFileClose"), &C::mnuFileClose},
        {QStringLiteral("mnuFileSaveChecked"), &C::mnuFileSaveChecked},
        {QStringLiteral("mnuFileProperties"), &C::mnuFileProperties},
        {QStringLiteral("mnuFileAutoLoad"), &C::mnuFileAutoLoad},
        {QStringLiteral("mnuFilePrint"), &C::mnuFilePrint},
        {QStringLiteral("mnuEditUndo"), &C::mnuEditUndo},
        {QStringLiteral("mnuEditRedo"), &C::mnuEditRedo},
        {QStringLiteral("mnuEditFind"), &C::mnuEditFind},
        {QStringLiteral("mnuEditCut"), &C::mnuEditCut},
        {QStringLiteral("mnuEditCutAppend"), &C::mnuEditCutAppend},
        {QStringLiteral("mnuEditCopy"), &C::mnuEditCopy},
        {QStringLiteral("mnuEditCopyAppend"), &C::mnuEditCopyAppend},
        {QStringLiteral("mnuEditPaste"), &C::mnuEditPaste},
        {QStringLiteral("mnuEditEmpty"), &C::mnuEditEmpty},
        {QStringLiteral("mnuEditInsertBlank"), &C::mnuEditInsertBlank},
        {QStringLiteral("mnuEditDelete"), &C::mnuEditDelete},
        {QStringLiteral("mnuEditCheckAll"), &C::mnuEditCheckAll},
        {QStringLiteral("mnuEditCheckSelected"), &C::mnuEditCheckSelected},
        {QStringLiteral("mnuEditInvertChecked"), &C::mnuEditInvertChecked},
        {QStringLiteral("mnuEditSelectAll"), &C::mnuEditSelectAll},
        {QStringLiteral("mnuEditInvertSelection"), &C::mnuEditInvertSelection},
        {QStringLiteral("mnuViewChecked"), &C::toggleShowChecked},
        {QStringLiteral("mnuVAIByFileOrd"), &C::arrangeByFileOrder},
        {QStringLiteral("mnuItemEditCVs"), &C::editCVs},
        {QStringLiteral("mnuPopUpEditCVs"), &C::editCVs},
        {QStringLiteral("mnuItemAllocNCE"), &C::allocateNCECab},
        {QStringLiteral("mnuPopUpAllocNCE"), &C::allocateNCECab},
        {QStringLiteral("mnuItemDeallocate"), &C::deallocate},
        {QStringLiteral("mnuPopUpDeallocate"), &C::deallocate},
        {QStringLiteral("mnuItemOperate"), &C::operate},
        {QStringLiteral("mnuPopUpOperate"), &C::operate},
        {QStringLiteral("mnuPopUpDelItem"), &C::mnuEditDelete},
        {QStringLiteral("mnuPopUpCut"), &C::mnuEditCut},
        {QStringLiteral("mnuPopUpCutAppend"), &C::mnuEditCutAppend},
        {QStringLiteral("mnuPopUpCopy"), &C::mnuEditCopy},
        {QStringLiteral("mnuPopUpCopyAppend"), &C::mnuEditCopyAppend},
    };
    return t;
}

} // namespace

ItemListAttachment::ItemListAttachment(MainWindowHost &window, MorvaneState &state, Settings &settings)
    : m_window(window), m_state(state), m_settings(settings.FileName(), QSettings::IniFormat), m_listState(state)
{
    m_listState.sProgramDir = QCoreApplication::applicationDirPath();
    m_host = std::make_unique<QtItemListHost>(&window.widget(), &window.messages());
    m_host->statusSetter = [this](int panel, const QString &text) { m_window.setPanelText(panel, text); };
    m_host->statusGetter = [this](int panel) { return m_window.panelText(panel); };
    m_host->exclusiveAccess = [this] { waitForExclusiveAccess(); };
    m_host->accessDone = [this] { m_linkHold.release(); };
    m_host->findDialog = [this] {
        if (!m_find) {
            m_find = new frmFindItem(*m_controller, &m_window.widget());
            m_find->setAttribute(Qt::WA_DeleteOnClose);
        }
        m_find->show();
        m_find->raise();
    };
    // Item-menu warnings go to the program's one non-modal alert window.
    m_host->userAlert = [this](const QString &caption, int kind, const QString &subject, const QString &note) {
        m_window.alertModel().showUserAlert(caption, kind, subject, note);
    };
    m_host->dialogLock = [this] { m_window.locks().SetDialogLock(); };
    m_host->itemEntriesHold = [this](bool held) {
        m_window.holdEntriesOff({QStringLiteral("mnuItemEditCVs"), QStringLiteral("mnuPopUpEditCVs"),
                                 QStringLiteral("button:EditCV"), QStringLiteral("mnuItemAllocNCE"),
                                 QStringLiteral("mnuPopUpAllocNCE"), QStringLiteral("mnuItemDeallocate"),
                                 QStringLiteral("mnuPopUpDeallocate"), QStringLiteral("mnuItemOperate"),
                                 QStringLiteral("mnuPopUpOperate"), QStringLiteral("mnuItemLocoTrack"),
                                 QStringLiteral("mnuPopUpLocoTrack")},
                                held);
    };
    m_host->propertiesDialog = [this] {
        frmMrvnProps props(ItemListProperties::of(m_listState), &m_window.widget());
        props.exec();
    };
    m_controller = std::make_unique<ItemListController>(m_listState, *m_host, m_settings);
    m_controller->loadSettings();
    m_rows = std::make_unique<ItemListRows>(m_listState, *m_controller);

    // The main window shows the list's views: details, or the icons and list views, as View chooses.
    m_view = new ItemListView(*m_controller, &m_window.widget());
    m_window.setItemListView(m_view->detailsView(), m_view);
    if (QMenu *popup = m_window.menu(QStringLiteral("mnuPopUp")))
        m_view->setPopupMenu(popup);

    // The list's stored switches, view and recent files, as the start-up read them.
    m_window.addStartValuesReader([self = QPointer(this)](const Startup::Values &v) {
        if (!self)
            return;
        ItemListFlags &f = self->m_state.itemsOwned();
        f.bAutoLoadList = v.AutoLoadItemList;
        f.iLastCabAlloc = v.LastCabAlloc;
        f.iViewType = v.ViewType;
        f.sCurItemKey = QStringLiteral("L1");
        const QStringList recent = v.recentFiles();
        f.sMRUList.fill(QString());
        f.iMRUTop = int(recent.size()) - 1;
        for (qsizetype i = 0; i < recent.size(); ++i)
            f.sMRUList[size_t(i)] = recent[i];
    });
    // The start-up list: the link's start-up waits until it has opened.
    m_window.setOpenItemList([this](const QString &path) {
        m_state.itemsOwned().bStartListLoading = true;
        m_controller->OpenItemList(path);
        syncRecentFiles();
    });
    Shutdown::Hooks &hooks = m_window.exitHooks();
    hooks.saveItemListAs = [this] { return m_controller->mnuFileSaveAs(); };
    hooks.closeItemList = [this] { m_controller->mnuFileClose(); };
    m_coreSaveMRUList = hooks.saveMRUList;
    hooks.saveMRUList = [this] { m_controller->saveSettings(); };
    bindCommands();
}

ItemListAttachment::~ItemListAttachment()
{
    unbindLink();
    // At exit the window outlives the item list for a moment: none of its entries, exit steps or views may
    // reach the list after this.
    m_window.setOpenItemList(nullptr);
    Shutdown::Hooks &hooks = m_window.exitHooks();
    hooks.saveItemListAs = nullptr;
    hooks.closeItemList = nullptr;
    hooks.saveMRUList = m_coreSaveMRUList;
    for (const QString &name : std::as_const(m_handlers))
        m_window.setHandler(name, {});
    m_window.setItemEnabled(QStringLiteral("mnuDiagClearMRU"), false);
    // The list's views leave the window with the list (the window lets go of them); the Find window searches
    // the list.
    delete m_view.data();
    delete m_find.data();
}

void ItemListAttachment::bindLink(LinkAttach &link)
{
    unbindLink();
    m_link = &link;
    LinkSession &session = link.session();
    LinkSession::Services services = session.services();
    // The refresh comes before the scan that follows it in the same step locks the menus.
    services.refreshItemList = [this] { m_controller->RefreshItemList(); };
    // The outside request runs after the link's step that took it, so that its prompt (save the changed
    // list?) does not hold the link's tick; it is dropped if the item list goes first.
    services.autoOpenItemList = [this](const QString &path) {
        QMetaObject::invokeMethod(
            this,
            [this, path] {
                // Taken just before the exit path began: the program no longer opens lists.
                if (m_state.link().bShutDown)
                    return;
                m_controller->AutoOpenItemList(path);
                syncRecentFiles();
            },
            Qt::QueuedConnection);
    };
    services.clearCabAllocations = [this] { m_rows->releaseCabHeldItems(); };
    services.cabRows = m_rows.get();
    session.setServices(services);
    // The list's requests to the link: cab rescans, and the cab allocation window's mode.
    m_host->cabRescan = [this] {
        if (m_link)
            m_link->session().link().askCabRescan();
    };
    m_host->cabRescanDropped = [this] {
        if (m_link)
            m_link->session().link().dropCabRescan();
    };
    m_host->cabAllocationMode = [this](bool deallocate) {
        if (!m_link)
            return;
        LinkController &link = m_link->session().link();
        link.setCabDeAlloc(deallocate);
        link.setNCEMenuOn(false);
    };

    ItemListRows *rows = m_rows.get();
    StateAiuLayout::ItemHooks hooks;
    hooks.exists = [rows](int i) { return rows->itemExists(i); };
    hooks.functionsLow = [rows](int i) { return rows->itemFunctionsLow(i); };
    hooks.setFunctionsLow = [rows](int i, quint8 v) { rows->setItemFunctionsLow(i, v); };
    hooks.outputsText = [rows](int i) { return rows->itemOutputsText(i); };
    hooks.setOutputsText = [rows](int i, const QString &t) { rows->setItemOutputsText(i, t); };
    hooks.statusChanged = [this] { markAccessoryStatusChanged(); };
    session.aiuTables().setItemHooks(std::move(hooks));
    link.setTransferItems(rows);

    // A list opened before the station answered: once connected, the current row's Item entries (Operate,
    // Allocate) follow the connection without waiting for a click.
    m_wasConnected = m_state.link().bConnected;
    // Duplicate accessory addresses found while the start-up list opened are told once start-up is over.
    m_startWatch =
        connect(&session.link(), &LinkController::startupCompleted, this, [this] { m_controller->duplicateWarning(); });
    // The last cab allocated to an item, as stored, once the connection is reset.
    m_switchWatch = connect(&session.link(), &LinkController::switchesToReread, this, [this] {
        m_state.itemsOwned().iLastCabAlloc =
            m_settings.value(QStringLiteral("List/LastCabAlloc"), QStringLiteral("2")).toInt();
    });
    m_linkWatch = connect(&session.link(), &LinkController::linkChanged, this, [this] {
        if (m_state.link().bConnected == m_wasConnected)
            return;
        m_wasConnected = m_state.link().bConnected;
        m_controller->updateItemEntries();
    });
}

void ItemListAttachment::unbindLink()
{
    if (!m_link)
        return;
    disconnect(m_linkWatch);
    disconnect(m_switchWatch);
    disconnect(m_startWatch);
    LinkSession &session = m_link->session();
    LinkSession::Services services = session.services();
    services.refreshItemList = nullptr;
    services.autoOpenItemList = nullptr;
    services.clearCabAllocations = nullptr;
    services.cabRows = nullptr;
    session.setServices(services);
    m_host->cabRescan = nullptr;
    m_host->cabRescanDropped = nullptr;
    m_host->cabAllocationMode = nullptr;
    session.aiuTables().setItemHooks({});
    m_link->setTransferItems(nullptr);
    m_link = nullptr;
}

void ItemListAttachment::waitForExclusiveAccess()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The link tick grants the hold; should it not come, the command goes ahead rather than hang.
    PollGate::Hold hold = m_state.pollGate.waitForGrant(6s);
    if (hold)
        m_linkHold = std::move(hold);
    QApplication::restoreOverrideCursor();
}

void ItemListAttachment::bindCommands()
{
    auto handle = [this](const QString &name, std::function<void()> handler) {
        m_handlers << name;
        m_window.setHandler(name, std::move(handler));
    };
    const auto &table = commandTable();
    for (auto it = table.begin(); it != table.end(); ++it) {
        const auto slot = it.value();
        ItemListController *c = m_controller.get();
        handle(it.key(), [this, c, slot] {
            (c->*slot)();
            syncRecentFiles();
        });
    }
    // The toolbar's Edit CV button runs the list's double-click.
    handle(QStringLiteral("lvwItems_DblClick"), [this] { m_controller->editCVs(); });
    handle(QStringLiteral("mnuFileSaveAs"), [this] {
        m_controller->mnuFileSaveAs();
        syncRecentFiles();
    });
    handle(QStringLiteral("mnuViewLineUpIcons"), [this] { emit m_controller->lineUpIcons(); });
    const char *views[] = {"mnuViewLargeIcons", "mnuViewSmallIcons", "mnuViewList", "mnuViewDetails"};
    for (int v = 0; v < 4; ++v)
        handle(QString::fromLatin1(views[v]), [this, v] { m_controller->setViewType(v); });
    const char *arrange[] = {"mnuVAIByDesc", "mnuVAIByType", "mnuVAIByFlags", "mnuVAIByPriAddr", "mnuVAIByExtAddr"};
    for (int k = 0; k < 5; ++k)
        handle(QString::fromLatin1(arrange[k]), [this, k] { m_controller->SortItemsByColumn(k); });
    for (int i = 0; i < RecentFiles::MaxEntries; ++i) {
        handle(QStringLiteral("mnuFileMRU%1").arg(i), [this, i] {
            m_controller->mnuFileMRU(i);
            syncRecentFiles();
        });
    }
    // Diagnostics' Clear MRU List empties the recent files this list keeps.
    handle(QStringLiteral("mnuDiagClearMRU"), [this] {
        m_controller->recentFiles().ClearMRUList();
        syncRecentFiles();
    });
    m_window.setItemEnabled(QStringLiteral("mnuDiagClearMRU"), true);
    connect(&m_controller->commands(), &ItemCommands::changed, this, &ItemListAttachment::syncEntry);
}

void ItemListAttachment::syncEntry(const QString &name)
{
    const ItemCommands::Entry e = m_controller->commands().entry(name);
    // A check mark, a caption or a showing changes only that: an entry the list never switched keeps the
    // window's own enabled state.
    if (name.startsWith(QLatin1String("button:"))) {
        if (e.enabledSet)
            m_window.setButtonEnabled(name.mid(7), e.enabled);
        return;
    }
    if (!m_window.action(name))
        return;
    if (e.enabledSet)
        m_window.setItemEnabled(name, e.enabled);
    if (e.visibleSet && !name.endsWith(QLatin1String("LocoTrack")))
        m_window.setItemVisible(name, e.visible);
    m_window.setItemChecked(name, e.checked);
    if (e.caption)
        m_window.setItemCaption(name, *e.caption);
}

void ItemListAttachment::markAccessoryStatusChanged() { m_state.itemsOwned().bAcsyStatusChanged = true; }

void ItemListAttachment::markLocoTrackChanged() { m_state.itemsOwned().bLocoTrackChanged = true; }

void ItemListAttachment::setListUpdating(bool updating)
{
    m_state.itemsOwned().bItemUpdating = updating;
    if (QTreeView *v = m_window.lvwItems())
        v->setEnabled(!updating);
}

void ItemListAttachment::syncRecentFiles()
{
    const QStringList &entries = m_controller->recentFiles().entries();
    m_state.itemsOwned().iMRUTop = int(entries.size()) - 1;
    for (int i = 0; i < RecentFiles::MaxEntries; ++i) {
        const QString path = i < entries.size() ? entries[i] : QString();
        m_state.itemsOwned().sMRUList[size_t(i)] = path;
        const QString name = QStringLiteral("mnuFileMRU%1").arg(i);
        if (!m_window.action(name))
            continue;
        m_window.setItemVisible(name, !path.isEmpty());
        m_window.setItemCaption(name, QStringLiteral("&%1 %2").arg(i + 1).arg(TextFormat::MenuPath(path)));
    }
    m_window.setItemVisible(QStringLiteral("mnuFileMRUSep"), !entries.isEmpty());
}

void ItemListAttachment::setLastCabAlloc(int cab) { m_state.itemsOwned().iLastCabAlloc = cab; }

const QStringList &ItemListAttachment::recentFiles() const { return m_controller->recentFiles().entries(); }

void ItemListAttachment::restoreRecentFiles(const QStringList &entries)
{
    m_controller->recentFiles().ReplaceMRUList(entries);
    syncRecentFiles();
}
