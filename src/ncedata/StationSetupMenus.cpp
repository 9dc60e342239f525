/*
 * Connects the main window's station setup entry to the link. Choosing it checks that a station is
 * connected and free, locks out other transfers, waits for the link's grant, reads the system
 * memory area and opens the setup window over the delivered data. The object then serves as the
 * StationSetupHost of the setup and reset-code windows, passing their commands to the link or the
 * queue. setupClosed gives back the hold, polls, menus and cursor it took. A tutorial mode opens
 * the same window over built-in data, where sendDirect and queueCommand only trace.
 */
#include "ncedata/StationSetupMenus.h"

#include "link/TransferLockout.h"
#include "link/frmWaitNCEData.h"
#include "core/CommonTexts.h"
#include "core/MainWindowHost.h"
#include "core/MorvaneState.h"
#include "link/CommandServer.h"
#include "link/ConnectionNotice.h"
#include "link/LinkAttach.h"
#include "link/LinkController.h"
#include "link/LinkGrant.h"
#include "link/LinkSession.h"
#include "link/MainTransferView.h"
#include "ncedata/frmNCECmndSetup.h"
#include "ncedata/frmNCESysReset.h"
#include "platform/MessageService.h"

#include <QPushButton>
#include <QWidget>

namespace {
const QString kDataAccessError = QStringLiteral("Data Access Error");
}

StationSetupMenus::StationSetupMenus(MainWindowHost &window, MorvaneState &state, LinkAttach &link, QObject *parent)
    : QObject(parent), m_window(window), m_ms(state), m_linkAttach(link), m_link(link.session().link()),
      m_connection(m_link, state)
{
    // Registering the handler connects the menu entry to mnuNCESetupCmnd_Click; the destructor
    // clears it and the transfer view's setup view again.
    window.setWindowAvailable(SubsystemWindow::StationSetup);
    window.setHandler(QStringLiteral("mnuNCESetupCmnd"), [this] { mnuNCESetupCmnd_Click(); });
    m_linkAttach.transferView().setSetupView(this);
    // The entry follows the connection: the link's unconnected state switches it off, and a connection,
    // first or renewed, switches it on again.
    connect(&m_link, &LinkController::linkChanged, this, &StationSetupMenus::showEntry);
    showEntry();
}

void StationSetupMenus::showEntry()
{
    // On offer while a station is connected, except behind an NCE USB interface older than version 7, which
    // reaches no setup area; one that gives no memory access says so when chosen.
    const ConnectionState &ln = m_ms.link();
    m_window.setItemEnabled(QStringLiteral("mnuNCESetupCmnd"),
                            ln.bConnected && ln.bSystemFound && !(ln.bNCEUSB && ln.iUSBSoftVer != 7));
}

StationSetupMenus::~StationSetupMenus()
{
    m_window.setHandler(QStringLiteral("mnuNCESetupCmnd"), nullptr);
    m_linkAttach.transferView().setSetupView(nullptr);
    // The code window is deleted before the setup window.
    delete m_code.data();
    delete m_form.data();
}

void StationSetupMenus::mnuNCESetupCmnd_Click()
{
    const ConnectionState &ln = m_ms.link();
    // The refusals up to the lockout have taken nothing yet, so each one just shows its message
    // and returns.
    if (!ln.bSystemFound || !ln.bConnected) {
        m_window.messages().MsgBoxCentre(QStringLiteral("NCE Command Station Not Connected  "), Msg::Exclamation,
                                         kDataAccessError);
        return;
    }
    // A station behind a USB interface that gives no memory access cannot deliver its setup.
    if (ln.bNCEUSB && !ln.bUSBMemAccess) {
        m_window.messages().MsgBoxCentre(
            QStringLiteral("The NCE USB Interface gives no access to the   \r\nCommand Station's memory  "),
            Msg::Exclamation, kDataAccessError);
        return;
    }
    // The layout is chosen from memory access and system type before the open-window check, so
    // choosing the entry again while the window is open only refreshes the layout.
    m_layout = nce::setup::layoutFor(ln.bUSBMemAccess, ln.iSystemType);
    if (m_form)
        return;
    // The station counts as busy during a cab rescan or cab transfer, while the main NCE menu is
    // disabled, or while the link has a transfer running or a memory turn held.
    if (ln.bNCECabRescan || m_ms.transfers().bNCECabs || !m_window.itemEnabled(QStringLiteral("mnuNCE")) ||
        m_link.transferBusy() || m_link.memoryTurnHeld()) {
        m_window.messages().MsgBoxCentre(CommonTexts::StationNotFree, Msg::Exclamation, kDataAccessError);
        return;
    }
    // From here the menus are locked and the cursor waits. The refusal branch of whenGranted and
    // the failure branch of startRead undo both, as setupClosed does for a read that opened the
    // window.
    transferLockout::lockOut(m_window, m_link);
    m_window.widget().setCursor(Qt::WaitCursor);
    whenGranted(
        m_link, this, m_hold, [this] { startRead(); },
        [this] {
            m_window.widget().unsetCursor();
            transferLockout::releaseMenus(m_window, m_link);
            transferLockout::setOperateEntries(m_window, true);
            m_window.messages().MsgBoxCentre(CommonTexts::StationNotFree, Msg::Exclamation, kDataAccessError);
        });
}

void StationSetupMenus::startRead()
{
    const nce::setup::Range r = nce::setup::range(m_layout);
    frmWaitNCEData::load(m_window.widget(), QStringLiteral("NCE Data Transfer - Command Station Status"));
    // What the window will show, and write back, is what this connection's station holds.
    m_connection.start();
    // The read runs only under the hold. On refusal the wait window, hold, transfer area, cursor
    // and menus are all given back, and a reason is shown only when the link gave one.
    if (!m_link.startWithHold(m_hold, [&] {
            return m_link.nceMemoryRead({nce::MemArea::System, r.first, r.end, ReadPurpose::Setup});
        })) {
        const QString why = m_link.transferRefusal();
        frmWaitNCEData::unload(m_window.widget());
        m_link.giveBack(m_hold);
        m_link.resetTransferArea();
        m_window.widget().unsetCursor();
        transferLockout::releaseMenus(m_window, m_link);
        transferLockout::setOperateEntries(m_window, true);
        if (!why.isEmpty())
            m_window.messages().MsgBoxCentre(why, Msg::Exclamation, kDataAccessError);
    }
}

void StationSetupMenus::showSetupWindow(const NceSetupData &data)
{
    // Whatever the read carried stays held: the polls stay off while the window is open.
    m_link.suspendPolls();
    // The setup window is application-modal over the main window, and its showResetCode hook opens
    // the code window through this object.
    auto *form = new frmNCECmndSetup(*this, m_layout, data, m_delays, &m_window.widget());
    form->setWindowModality(Qt::ApplicationModal);
    form->showResetCode = [this](const QString &code) { showResetCode(code); };
    m_form = form;
    form->show();
    form->raise();
    form->activateWindow();
}

void StationSetupMenus::showResetCode(const QString &code)
{
    auto *w = new frmNCESysReset(*this, code, m_delays, &m_window.widget());
    w->setWindowModality(Qt::ApplicationModal);
    m_code = w;
    w->show();
    w->raise();
    w->activateWindow();
}

NceSetupData StationSetupMenus::demoSetupData()
{
    // Fixed PowerPro data for the tutorial, with the reset buttons off; none of it comes from a
    // station.
    NceSetupData d;
    d.caption = QStringLiteral("NCE Command Station Setup - Tutorial Example (nothing is sent)");
    d.versionText = QStringLiteral(" 6.2.1");
    d.dateText = QStringLiteral("Tue Mar  1 22:30:26 2007");
    d.resetButtonsEnabled = false;
    // The window reads its values from these station bytes: ratio 06, clock 06:28 "A" in 12-hour mode, running.
    d.statusHex = QStringLiteral("2902281C064100040504080202000000"
                                 "01000001010000000000000000000000"
                                 "000A0108000000000000000000000000"
                                 "00000000000000000000000000000000"
                                 "00000000000000000000000000000000");
    d.packets = {QStringLiteral("008"), QStringLiteral("005"), QStringLiteral("004"), QStringLiteral("002"),
                 QStringLiteral("004")};
    d.cabEnable.fill(QStringLiteral("00"));
    d.consistMomentum = true;
    d.momentumMultiplier = QStringLiteral("08");
    d.momentumDecel = 1;
    d.baudRate = 1;
    d.miscOption = {false, true, true, true, false, false};
    return d;
}

void StationSetupMenus::DemoNCECmndSetup()
{
    if (m_form)
        return;
    m_demo = true;
    auto *form =
        new frmNCECmndSetup(*this, nce::setup::Layout::PowerPro, demoSetupData(), m_delays, &m_window.widget());
    form->setWindowModality(Qt::ApplicationModal);
    // OK and both reset buttons are disabled and Quit becomes Close, since nothing in the example
    // is to be written.
    for (const char *name : {"cmdNCECmndOK", "cmdSysReset", "cmdPwrOnReset"})
        if (auto *b = form->findChild<QPushButton *>(QLatin1String(name)))
            b->setEnabled(false);
    if (auto *quit = form->findChild<QPushButton *>(QStringLiteral("cmdNCECmndQuit")))
        quit->setText(QStringLiteral("Close"));
    m_form = form;
    // m_demo is cleared when the window is destroyed as well as in setupClosed, so a later real
    // window sends again.
    connect(form, &QObject::destroyed, this, [this] { m_demo = false; });
    form->show();
    form->raise();
    form->activateWindow();
}

quint64 StationSetupMenus::sendDirect(const QByteArray &command)
{
    if (m_demo) {
        trace(QStringLiteral("Tutorial Setup Example - Not Sent"));
        // Returning 0 tells the caller that nothing was sent.
        return 0;
    }
    return m_link.sendDirect(command);
}

QueueResult StationSetupMenus::queueCommand(const QByteArray &command)
{
    if (m_demo) {
        trace(QStringLiteral("Tutorial Setup Example - Not Queued"));
        // A default-constructed QueueResult is returned in place of a queued entry.
        return {};
    }
    return m_ms.queue.GenCmdPkt(command, 0, 0, 0);
}

CommandQueue &StationSetupMenus::commandQueue() { return m_ms.queue; }

// The example reports itself unconnected, so the windows act as if no station is there.
bool StationSetupMenus::connected() const { return m_ms.link().bConnected && !m_demo; }

// The example has no station to compare, so the check passes without a message.
bool StationSetupMenus::sameStationOrSay() { return m_demo || ::sameStationOrSay(m_connection, m_window.messages()); }

void StationSetupMenus::dropLink()
{
    if (m_demo)
        return;
    if (CommandServer *server = m_link.server())
        server->disconnectPort();
    // After the port closes, the link is prepared for a fresh connect, which returns the program
    // to its unconnected state.
    m_link.prepareConnect();
}

void StationSetupMenus::searchLink()
{
    if (CommandServer *server = m_link.server())
        server->connectPort(0);
}

void StationSetupMenus::trace(const QString &text) { m_ms.log.trace(text); }

void StationSetupMenus::emergencyStop() { m_window.InitiateEmStop(); }

void StationSetupMenus::setupClosed()
{
    if (m_demo) {
        // The example held nothing of the link's, and the tutorial that showed it stays in front.
        m_demo = false;
        return;
    }
    // This undoes what mnuNCESetupCmnd_Click and showSetupWindow took: first the read's hold and
    // the polls, then the menus and cursor, and last the main window comes back to the front.
    m_link.giveBack(m_hold);
    m_link.givePollsBack();
    transferLockout::releaseMenus(m_window, m_link);
    transferLockout::setOperateEntries(m_window, true);
    m_window.widget().unsetCursor();
    m_window.widget().raise();
    m_window.widget().activateWindow();
}

MessageService *StationSetupMenus::messages() { return &m_window.messages(); }
