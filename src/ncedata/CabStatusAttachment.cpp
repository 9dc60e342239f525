/*
 * Offers the hand-held cab setup window from the NCE menu. The menu entry follows the link state,
 * and a click either brings the open window forward or asks the link for a hold on the command
 * station; the window is only created once the hold arrives, and it owns that hold.
 */
#include "ncedata/CabStatusAttachment.h"

#include "core/CommonTexts.h"
#include "core/MainWindowHost.h"
#include "core/MenuLocks.h"
#include "core/MorvaneState.h"
#include "link/LinkAttach.h"
#include "link/LinkController.h"
#include "link/LinkSession.h"
#include "link/TransferLockout.h"
#include "ncedata/frmNCEHandSetup.h"
#include "platform/MessageService.h"

CabStatusAttachment::CabStatusAttachment(MainWindowHost &window, MorvaneState &state, LinkAttach &link,
                                         Settings &settings, QObject *parent)
    : QObject(parent), m_window(window), m_ms(state), m_link(link), m_settings(settings)
{
    window.setWindowAvailable(SubsystemWindow::CabStatus);
    window.setHandler(QStringLiteral("mnuNCESetupHCab"), [this] { mnuNCESetupHCab_Click(); });
    // The entry is re-evaluated on each link change and once at start.
    connect(&link.session().link(), &LinkController::linkChanged, this, &CabStatusAttachment::showEntries);
    showEntries();
}

CabStatusAttachment::~CabStatusAttachment()
{
    m_window.setHandler(QStringLiteral("mnuNCESetupHCab"), nullptr);
    m_link.setCabStatusView(nullptr);
    delete m_form.data();
}

frmNCEHandSetup *CabStatusAttachment::window() const { return m_form.data(); }

void CabStatusAttachment::showEntries()
{
    const auto &l = m_ms.link();
    // Enabled with a found system on a connected link, except behind the NCE USB interface without
    // memory access.
    m_window.setItemEnabled(QStringLiteral("mnuNCESetupHCab"),
                            l.bConnected && l.bSystemFound && !(l.bNCEUSB && !l.bUSBMemAccess));
}

void CabStatusAttachment::mnuNCESetupHCab_Click()
{
    if (m_form) {
        m_form->raise();
        m_form->activateWindow();
        return;
    }
    // A hold already asked for blocks a second click until its answer comes.
    if (m_opening)
        return;
    // A station already in use is refused before any hold is asked for.
    if (transferLockout::stationTaken(m_window, m_link.session().link(), m_ms)) {
        m_window.messages().MsgBoxCentre(CommonTexts::StationNotFree, Msg::Exclamation,
                                         QStringLiteral("Data Access Error"));
        return;
    }
    m_opening = true;
    m_window.widget().setCursor(Qt::WaitCursor);
    m_link.session().link().requestHold([this](PollGate::Hold hold) {
        // The flag and cursor are reset whether or not the hold was granted.
        m_opening = false;
        m_window.widget().unsetCursor();
        if (!hold) {
            m_window.messages().MsgBoxCentre(CommonTexts::StationNotFree, Msg::Exclamation,
                                             QStringLiteral("Data Access Error"));
            return;
        }
        // The hold moves into the window, which keeps it for as long as it is open.
        m_form = new frmNCEHandSetup(m_window, m_ms, m_link, m_settings, std::move(hold));
        m_form->show();
        // The first refresh starts as soon as the window is shown.
        m_form->cmdCabRefresh_Click();
    });
}
