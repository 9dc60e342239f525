#include "operate/OperateAttachment.h"

#include "core/MenuLocks.h"
#include "core/MorvaneState.h"
#include "core/MainWindowHost.h"
#include "items/ItemListAttachment.h"
#include "items/ItemListController.h"
#include "items/QtItemListHost.h"
#include "link/LinkAttach.h"
#include "link/LinkSession.h"
#include "operate/TurnoutStateRead.h"
#include "operate/frmLocoTrack.h"
#include "platform/BoundedWait.h"

#include <QApplication>

using namespace std::chrono_literals;

OperateAttachment::OperateAttachment(MainWindowHost &window, MorvaneState &state, ItemListAttachment &itemList)
    : m_window(window), m_state(state), m_itemList(itemList), m_host(state, itemList.listState().ItemList),
      m_basic(state, m_host, [this](int owner, int button) { m_panels.updateLinkedTurnout(owner, button); }),
      m_panels(state, m_host, m_turnouts, window.messages(), &window.widget())
{
    m_turnouts.target = &m_basic;
    ItemListController &list = itemList.controller();
    m_host.refresh = [&list] { list.RefreshItemList(); };
    m_host.cellWriter = [this](const QString &key, const QString &column, const QString &text) {
        writeListCell(key, column, text);
    };
    m_host.listEdited = [&list] { list.markChanged(); };
    m_host.listGrown = [&itemList] { itemList.listState().publish(); };
    m_host.accessoryStatusChanged = [&itemList] { itemList.markAccessoryStatusChanged(); };
    m_host.locoTrackChanged = [&itemList] { itemList.markLocoTrackChanged(); };
    m_host.currentRowClamper = [&list] { list.clampCurrentRow(); };
    m_host.changedMark = [this] {
        const QString p1 = m_window.panelText(1);
        if (!p1.endsWith(QLatin1String(" @")))
            m_window.setPanelText(1, p1 + QStringLiteral(" @"));
    };
    m_host.operateLock = [this] { m_window.locks().SetOperateLock(); };
    m_host.emergencyStop = [this] { m_window.InitiateEmStop(); };
    m_host.linkTaker = [this] { return takeLink(); };
    m_host.linkGiver = [this] {
        if (!m_linkHolds.empty())
            m_linkHolds.pop_back();
    };

    QtItemListHost &items = itemList.host();
    items.itemWindowOpener = [this](const clsItem::WindowRequest &r) { return m_panels.open(r); };
    items.operatePanelStopper = [this](const QString &tag) { return m_panels.stopPanel(tag); };
    items.operateLock = m_host.operateLock;
    for (const char *name : {"mnuItemLocoTrack", "mnuPopUpLocoTrack"})
        window.setHandler(QString::fromLatin1(name), [this] { m_panels.showLocoTracking(); });

    // The exit path closes the panels itself so that none asks about changed options while the program ends.
    Shutdown::Hooks &hooks = window.exitHooks();
    m_coreUnload = hooks.unloadWindows;
    hooks.unloadWindows = [this](const QString &prefix) {
        if (prefix == QLatin1String("Operate"))
            m_panels.closeAll();
        if (m_coreUnload)
            m_coreUnload(prefix);
    };
}

OperateAttachment::~OperateAttachment()
{
    // The panels and the tracking window hold the host by reference: none may outlive it.
    for (QObject *w : m_state.windows.withPrefix(QStringLiteral("Operate")))
        delete w;
    qDeleteAll(m_window.widget().findChildren<frmLocoTrack *>());
    QtItemListHost &items = m_itemList.host();
    items.itemWindowOpener = nullptr;
    items.operatePanelStopper = nullptr;
    items.operateLock = nullptr;
    m_window.exitHooks().unloadWindows = m_coreUnload;
    for (const char *name : {"mnuItemLocoTrack", "mnuPopUpLocoTrack"})
        m_window.setHandler(QString::fromLatin1(name), {});
}

void OperateAttachment::bindLink(LinkAttach &link)
{
    // The accessory panel reads the station's turnout states before it shows them (a PowerPro on the serial
    // port; the panel asks only then).
    m_host.turnoutStateReader = [this, &link] { TurnoutStateRead::run(m_state, link.session().link()); };
    QObject::connect(&link.session().link(), &LinkController::aiuReportApplied, &m_panels,
                     [this](const AiuReportEffects &effects) {
                         for (const auto &[turnout, dirn] : effects.sensed)
                             m_panels.showSensedTurnout(turnout, dirn);
                     });
}

void OperateAttachment::writeListCell(const QString &rowKey, const QString &column, const QString &text)
{
    static const QHash<QString, int> columns = {{QStringLiteral("Speed"), ItemFormat::Speed},
                                                {QStringLiteral("SpSts"), ItemFormat::SpSts},
                                                {QStringLiteral("FL"), ItemFormat::FL},
                                                {QStringLiteral("Funct 1-8"), ItemFormat::Funct}};
    const auto col = columns.constFind(column);
    if (col == columns.constEnd())
        return;
    ItemListModel &model = m_itemList.controller().model();
    const int row = model.sourceRowOfIndex(ItemListState::indexOfKey(rowKey));
    if (row >= 0)
        model.setCellText(row, *col, text);
}

// The same handshake as the item list's commands, answering whether the link tick granted it in time.
bool OperateAttachment::takeLink()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    PollGate::Hold hold = m_state.pollGate.waitForGrant(6s);
    QApplication::restoreOverrideCursor();
    if (!hold)
        return false;
    m_linkHolds.push_back(std::move(hold));
    return true;
}
