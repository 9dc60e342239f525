// The consist window's commands: Activate, Transfer with its choice of directions, and Clear.
#include "ncedata/frmNCECnstSetup.h"
#include "platform/WaitCursor.h"
#include "core/TextFormat.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>

namespace {

// Shared by Activate and Clear as the second line of the notice shown when CV editor windows are
// open; editorsRefused ends the command when that notice appears.
const QString kContinuing =
    QStringLiteral("Please close these windows before continuing  \r\nwith NCE Command Station operations  ");
const QString kOnTrackTitle = QStringLiteral("Consist Locos on Track");
// The shared tail of the on-track warning. Only the warning's first line differs between the
// callers.
const QString kOnTrackRest = QStringLiteral("or removed from, the selected Consist are   \r\n"
                                            "currently located on the Mainline Track    ");


} // namespace

// Each early exit re-enables the grid. The checks run in order: editor windows, the item list, the
// connection, the user's OK and the same-station test. Only after all of them pass are the
// activation commands built and sent.
void frmNCECnstSetup::cmdCnstActiv_Click()
{
    using C = ConsistCommands::Connection;
    if (editorsRefused(kContinuing))
        return;
    const int a = m_addr;
    // The grid stays disabled while the command runs so the selected address cannot change before
    // it ends.
    fxgCnsts->setEnabled(false);
    const std::optional<ConsistManager::Found> found = m_manager.consistItem(a);
    if (!found) {
        message(QStringLiteral("Selected Consist not   \r\n  found in Item List "), Msg::Exclamation,
                QStringLiteral("Item List Error"));
        fxgCnsts->setEnabled(true);
        return;
    }
    if (!m_host.connected()) {
        message(QStringLiteral("No NCE Command Station is curently connected    \r\n\r\n"
                               "No commands to form Locomotives into Consists   \r\n"
                               "can be issued without a Command Station     "),
                Msg::Exclamation, QStringLiteral("NCE Command Station Not Connected"));
        fxgCnsts->setEnabled(true);
        return;
    }
    const C connection = m_host.connection();
    // Serial links count, and so do USB links with memory for addresses 112 to 127; for example a
    // = 112 counts and a = 111 does not. The choice changes only the padding of the warning's
    // first line.
    const bool stationLists = connection == C::Serial || (connection == C::UsbWithMemory && a > 111);
    const QString first = stationLists ? QStringLiteral("Ensure that all Locomotives included in,    ")
                                       : QStringLiteral("Ensure that all Locomotives included in,   ");
    // The question may stay up while the link is lost and found again.
    if (message(first + TextFormat::CrLf + kOnTrackRest, Msg::OKCancel | Msg::Exclamation, kOnTrackTitle) != Msg::OK ||
        !m_host.sameStationOrSay()) {
        fxgCnsts->setEnabled(true);
        return;
    }
    {
        WaitCursor cursor;
        // The snapshot is taken before activate changes the manager. If sending fails, putBack can
        // then restore exactly this state.
        const ConsistManager::Before before = m_manager.before(a);
        const std::vector<QByteArray> commands = m_manager.activate(found->index, connection);
        const bool queued = m_host.queueCommands(commands);
        // The grid and the members are repainted with the new state before the wait, so the user
        // sees the result while the queue drains.
        colourGrid();
        ShowConsist(a);
        // waitQueueEmpty runs only when the queue accepted the whole batch. A refused batch is
        // treated the same way as one that did not drain.
        if (!queued || !m_host.waitQueueEmpty()) {
            // The station did not take them all: the consist shows as it was before.
            m_manager.putBack(before);
            colourGrid();
            ShowConsist(a);
            fxgCnsts->setEnabled(true);
            message(QStringLiteral("The Consist commands could not all be sent to the   \r\n"
                                   "NCE Command Station - Please Activate the Consist again  "),
                    Msg::Exclamation, QStringLiteral("Consist Activation"));
        }
    }
    fxgCnsts->setEnabled(true);
}

void frmNCECnstSetup::directionSelection(bool open)
{
    fxgCnsts->setVisible(!open);
    lblAssgnDirs->setVisible(open);
    lblSelDirs->setVisible(open);
    for (int n = 0; n < 6; ++n) {
        // Every open and close resets each loco's pair to its first button (the even index). A new
        // choice of directions therefore never carries over from the last one.
        optLocoDir[size_t(2 * n)]->setChecked(true);
        lblLocoID[size_t(n + 6)]->setVisible(open);
        fraLocoDirn[size_t(n)]->setVisible(open);
    }
    cmdDirsConf->setVisible(open);
    cmdTranCancel->setVisible(open);
    // Quit is disabled while the direction panel is up. Transfer and Clear are disabled too, so
    // only Confirm or Cancel can leave the panel.
    cmdNCECnstQuit->setEnabled(!open);
    if (open) {
        cmdCnstTrans->setEnabled(false);
        cmdCnstClear->setEnabled(false);
    } else {
        // The buttons take the state the selected consist allows.
        ShowConsist(m_addr);
    }
}

void frmNCECnstSetup::cmdCnstTrans_Click()
{
    if (editorsRefused(QStringLiteral("Please close these windows before carrying out  \r\n"
                                      "any further Item List modifications  ")))
        return;
    directionSelection(true);
}

void frmNCECnstSetup::cmdTranCancel_Click() { directionSelection(false); }

void frmNCECnstSetup::cmdDirsConf_Click()
{
    // Bit n of reversed is set when loco n's second button (odd index) is checked. The loop runs
    // from 5 down to 0 so that loco 0 lands in bit 0; if only loco 2's second button is checked,
    // reversed is 4.
    quint8 reversed = 0;
    for (int n = 5; n >= 0; --n)
        reversed = quint8((reversed << 1) | (optLocoDir[size_t(2 * n + 1)]->isChecked() ? 1 : 0));
    const int a = m_addr;
    // The manager asks the user through this callback, and only a Yes answer counts as consent.
    m_manager.transfer(a, reversed, [this](const QString &text) {
        return message(text, Msg::YesNo | Msg::Question, QStringLiteral("Confirm Consist Transfer")) == Msg::Yes;
    });
    colourGrid();
    // Closing the panel runs ShowConsist, which gives Transfer and Clear back the state the
    // transferred consist allows.
    directionSelection(false);
}

void frmNCECnstSetup::cmdCnstClear_Click()
{
    if (editorsRefused(kContinuing))
        return;
    const int a = m_addr;
    fxgCnsts->setEnabled(false);
    if (message(QStringLiteral("Ensure that all Locomotives included in,    ") + TextFormat::CrLf + kOnTrackRest,
                Msg::OKCancel | Msg::Exclamation, kOnTrackTitle) != Msg::OK ||
        !m_host.sameStationOrSay()) {
        fxgCnsts->setEnabled(true);
        return;
    }
    bool sent = false;
    {
        WaitCursor cursor;
        const ConsistManager::Before before = m_manager.before(a);
        // The clear commands are built from the manager's current state. The wait runs only when
        // the whole batch was queued.
        sent = m_host.queueCommands(m_manager.clear(a, m_host.connection())) && m_host.waitQueueEmpty();
        // The station may still hold the consist: it shows as it was before, to be cleared again.
        if (!sent)
            m_manager.putBack(before);
    }
    // The repaint happens on both paths. After a failure it shows the restored snapshot.
    colourGrid();
    ShowConsist(a);
    if (!sent)
        message(QStringLiteral("The Consist commands could not all be sent to the   \r\n"
                               "NCE Command Station - Please Clear the Consist again  "),
                Msg::Exclamation, QStringLiteral("Consist Clear"));
    fxgCnsts->setEnabled(true);
}
