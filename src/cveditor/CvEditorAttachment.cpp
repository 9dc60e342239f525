/*
 * Connects CV editor windows to the rest of the program and serves as the host they commit
 * through. The constructor puts itself in front of the item list's window opener, so that
 * ConfigVars requests open an editor here and any other request goes to the opener installed
 * before; the destructor closes the editors and puts that opener back. bindLink builds the
 * programming-track chain once a link exists, and wires connection resets to free the track and
 * clear the clipboard's copy arrays. The remaining methods give editors the item list, the refresh
 * after a commit, the open-editor counts, and the consist reservations laid over the station's
 * status; the station calls are passed straight through.
 */
#include "cveditor/CvEditorAttachment.h"

#include "core/MenuLocks.h"
#include "core/MorvaneState.h"
#include "core/MainWindowHost.h"
#include "cveditor/CvCatalogue.h"
#include "cveditor/frmConfigVars.h"
#include "cveditor/LinkProgTrackLink.h"
#include "cveditor/ProgTrack.h"
#include "link/LinkAttach.h"
#include "link/LinkSession.h"
#include "items/ItemListAttachment.h"
#include "items/ItemFormat.h"
#include "items/ItemListController.h"
#include "items/ItemListState.h"
#include "items/QtItemListHost.h"
#include "platform/MessageService.h"

#include <QApplication>
#include <QTreeView>

CvEditorAttachment::CvEditorAttachment(MainWindowHost &window, MorvaneState &state, ItemListAttachment &itemList,
                                       Settings *settings)
    : m_window(window), m_state(state), m_itemList(itemList), m_station(state), m_settings(settings)
{
    window.setWindowAvailable(SubsystemWindow::CVEditor);
    QtItemListHost &items = itemList.host();
    // The previous opener is kept so that non-editor windows still open, and so that the
    // destructor can restore it.
    m_nextOpener = items.itemWindowOpener;
    items.itemWindowOpener = [this](const clsItem::WindowRequest &r) {
        // A ConfigVars request counts as handled only when an editor really opened; with no
        // earlier opener, any other request fails.
        if (r.window == clsItem::ItemWindow::ConfigVars)
            return open(r) != nullptr;
        return m_nextOpener ? m_nextOpener(r) : false;
    };
}

CvEditorAttachment::~CvEditorAttachment()
{
    // Editors hold this host by reference: none may outlive it.
    for (QObject *w : m_state.windows.withPrefix(QStringLiteral("ConfigVars")))
        delete w;
    // Restoring the earlier opener stops the item list from calling a lambda that captures this
    // object after it is gone.
    m_itemList.host().itemWindowOpener = m_nextOpener;
    // A run still holding the track gives the link back before the link goes.
    if (m_progTrack && m_progTrack->holder() != 0)
        m_progTrack->endRun(m_progTrack->holder());
}

void CvEditorAttachment::bindLink(LinkAttach &link)
{
    LinkController &controller = link.session().link();
    // ProgTrack is given the link adapter and the scheduler by reference; being declared after
    // them, it is destroyed before them.
    m_progScheduler = std::make_unique<QtLinkScheduler>();
    // The link adapter switches the main menus through this callback.
    m_progLink = std::make_unique<LinkProgTrackLink>(controller, m_state,
                                                     [this](bool enable) { m_window.locks().EnableMainMenus(enable); });
    m_progTrack = std::make_unique<ProgTrack>(*m_progLink, *m_progScheduler);
    QObject::connect(&controller, &LinkController::programVerifyResult, m_progTrack.get(), &ProgTrack::onProgramVerify);
    QObject::connect(&controller, &LinkController::connectionReset, m_progTrack.get(), &ProgTrack::onConnectionReset);
    // The programming track is free again once the connection has gone.
    QObject::connect(&controller, &LinkController::connectionReset, m_progTrack.get(),
                     [this] { m_state.cveditorOwned().endProgramming(); });
    QObject::connect(&controller, &LinkController::connectionReset, this, [this] {
        m_clipboard.bySpTb3Copy.fill(0);
        m_clipboard.bySpTb28Copy.fill(0);
    });
    // The program-wide flags follow the runs' dialogs: the main window opens no help while one is open.
    QObject::connect(m_progTrack.get(), &ProgTrack::activeChanged, this, [this] {
        m_state.cveditorOwned().bProgActive = m_progTrack->progActive();
        m_state.cveditorOwned().bVrfyActive = m_progTrack->vrfyActive();
    });
}

void CvEditorAttachment::itemProgrammed(int itemIndex)
{
    std::vector<clsItem> &list = itemList();
    // An out-of-range index is ignored and leaves the list unmarked.
    if (itemIndex < 0 || size_t(itemIndex) >= list.size())
        return;
    // Resets flag character 3, where an edit session puts "P" for a CV change.
    list[size_t(itemIndex)].setFlagAt(3, u'_');
    ItemListController &c = m_itemList.controller();
    c.RefreshItemList();
    c.markChanged();
}

bool CvEditorAttachment::operatePanelsOpen() const
{
    return !m_state.windows.withPrefix(QStringLiteral("Operate")).isEmpty();
}

frmConfigVars *CvEditorAttachment::open(const clsItem::WindowRequest &request)
{
    // For example, "ConfigVarsL5" gives the key "L5".
    const QString key = request.tag.mid(10); // after "ConfigVars"
    std::optional<CvEditSession> session = CvEditSession::load(itemList(), key);
    if (!session)
        return nullptr;
    // An empty catalogue does not stop the editor; it warns, then opens without names.
    if (CvCatalogue::shared().isEmpty())
        message(CvCatalogue::loadError() + QStringLiteral("\n\nThe editor shows no CV names."), Msg::Exclamation,
                QStringLiteral("CV Catalogue"));
    auto *w = new frmConfigVars(*this, CvCatalogue::shared(), std::move(*session));
    w->setWindowTitle(request.caption);
    w->setProperty("tag", request.tag);
    // The window is registered under its tag, which is how openItemEditor later finds it instead
    // of opening a second editor.
    m_state.windows.add(w, request.tag);
    w->show();
    w->raise();
    w->activateWindow();
    return w;
}

void CvEditorAttachment::openItemEditor(int index)
{
    if (index < 0 || index >= int(itemList().size()))
        return;
    const QString key = ItemListState::rowKey(index);
    if (auto *w = qobject_cast<QWidget *>(m_state.windows.find(QStringLiteral("ConfigVars") + key))) {
        w->showNormal();
        w->raise();
        w->activateWindow();
        return;
    }
    // A member is opened as its row of the list opens it: the same caption, counted as an open editor.
    const ItemListController &c = m_itemList.controller();
    const int row = c.rowOfKey(key);
    // A row of 0 or less is taken as no row, and nothing opens.
    if (row <= 0)
        return;
    // The item builds the request from its row and the row's shown primary and extended address
    // texts, so the editor's caption matches the one that opening the row gives.
    open(itemList()[size_t(index)].OpenConfigVars(row, key, c.rowText(row, ItemFormat::PrAddr),
                                                  c.rowText(row, ItemFormat::ExAddr)));
}

std::vector<clsItem> &CvEditorAttachment::itemList() { return m_itemList.listState().ItemList; }

void CvEditorAttachment::listCommitted(int newIndex)
{
    ItemListState &ls = m_itemList.listState();
    // The committed entry becomes the current item before the list is refreshed.
    ls.sCurItemKey = ItemListState::rowKey(newIndex);
    ItemListController &c = m_itemList.controller();
    c.RefreshItemList();
    c.markChanged();
}

CountHold CvEditorAttachment::editorOpened()
{
    return CountHold(m_state.iOpenEditors, 1, [this] { m_window.locks().SetDialogLock(); });
}

void CvEditorAttachment::editorClosed(bool accessory)
{
    // The accessory count is never taken below zero, so a close without a matching
    // accessoryEditorAdded leaves it at 0.
    if (accessory && m_state.iCfgVarsLoaded > 0)
        --m_state.iCfgVarsLoaded;
}

void CvEditorAttachment::accessoryEditorAdded() { ++m_state.iCfgVarsLoaded; }

void CvEditorAttachment::setListUpdating(bool updating) { m_itemList.setListUpdating(updating); }

Msg::Answer CvEditorAttachment::message(const QString &text, Msg::Style style, const QString &title)
{
    return m_window.messages().MsgBoxCentre(text, style, title);
}

const TurnoutTables *CvEditorAttachment::turnoutTables() const { return &m_state.turnouts(); }

bool CvEditorAttachment::allIndexCVs() const { return m_state.cveditor().bAllIndexCVs; }
void CvEditorAttachment::setAllIndexCVs(bool on) { m_state.cveditorOwned().bAllIndexCVs = on; }
bool CvEditorAttachment::showAcsyCVs() const { return m_state.cveditor().bShowAcsyCVs; }

CvClipboard &CvEditorAttachment::clipboard()
{
    // The program-wide flags follow the clipboard they describe.
    m_state.cveditorOwned().bCVsCopied = m_clipboard.bCVsCopied;
    return m_clipboard;
}

QString CvEditorAttachment::consistStatus() const
{
    QString status = m_station.consistStatus();
    // Reserved addresses that the station reports free ('N' in either case) read as 'A'; addresses
    // past the end of the status text are skipped. For example, with address 3 reserved once and
    // status 'n' there, position 3 becomes 'A'.
    for (const auto &[address, count] : m_reservedConsists)
        if (count > 0 && address < status.size() && status.at(address).toUpper() == u'N')
            status[address] = u'A';
    return status;
}

void CvEditorAttachment::reserveConsistAddress(int address, bool reserve)
{
    // operator[] makes a zero entry on first use. Counting per address means that two editors
    // reserving 5 bring it to 2, and one release leaves it at 1, still in use. The entry is erased
    // at 0 or below, so a release with no reservation leaves nothing behind.
    int &count = m_reservedConsists[address];
    count += reserve ? 1 : -1;
    if (count <= 0)
        m_reservedConsists.erase(address);
}
void CvEditorAttachment::storeConsistTables(int consist, const ConsistCommands::Transfer &t)
{
    m_station.storeTables(consist, t);
}
bool CvEditorAttachment::connected() const { return m_station.connected(); }
ConsistCommands::Connection CvEditorAttachment::connection() const { return m_station.connection(); }
bool CvEditorAttachment::takeLinkForTransfer() { return m_station.takeLink(); }
bool CvEditorAttachment::queueCommands(const std::vector<QByteArray> &c) { return m_station.queueCommands(c); }
bool CvEditorAttachment::waitQueueEmpty() { return m_station.waitQueueEmpty(); }
void CvEditorAttachment::giveBackLink() { m_station.giveBackLink(); }
