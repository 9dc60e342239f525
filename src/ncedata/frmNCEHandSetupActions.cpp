// The cab status window's actions: the parameter boxes, Refresh, Transfer Changes, Deallocate All Items and
// Close, and the ends of the transfers they started.
#include "ncedata/frmNCEHandSetup.h"

#include "core/state/AiuWrites.h"
#include "link/frmWaitNCEData.h"
#include "core/MainWindowHost.h"
#include "core/MenuLocks.h"
#include "core/MorvaneState.h"
#include "items/CabChoiceWrites.h"
#include "link/CabItemRows.h"
#include "link/ConnectionNotice.h"
#include "link/LinkAttach.h"
#include "link/LinkController.h"
#include "link/LinkSession.h"
#include "platform/EntryGuard.h"
#include "platform/MessageService.h"
#include "platform/Settings.h"
#include "transfer/CabPagePatch.h"
#include "transfer/TransferCabs.h"
#include "core/TextFormat.h"
#include "platform/Announcer.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

using namespace cabstatus;

namespace {


QString confirmCab()
{
    return QStringLiteral("Please ensure that all locomotives under control   ") + TextFormat::CrLf +
           QStringLiteral("are stopped before proceeding with the update  ") + TextFormat::CrLf +
           QStringLiteral("of the selected Cab Loco Allocation ") + TextFormat::CrLf + TextFormat::CrLf +
           QStringLiteral("No NCE Cabs should be operated during this period   ") + TextFormat::CrLf + TextFormat::CrLf +
           QStringLiteral("Do you wish to proceed ? ");
}

QString confirmAiu()
{
    return QStringLiteral("This action will remove all current Allocations    ") + TextFormat::CrLf +
           QStringLiteral("made to this Auxiliary Input Unit  ") + TextFormat::CrLf + TextFormat::CrLf +
           QStringLiteral("Do you wish to proceed ? ");
}

} // namespace

// ---- parameter boxes ----------------------------------------------------------------------------------------

// Only what the user typed is checked: a value read from the station stays as it is, in range or not.
void frmNCEHandSetup::refuseParam(int k)
{
    // The box goes back to the cab's stored value, which the record already holds.
    EntryGuard::of(m_params[size_t(k)])
        ->refuse(paramMessage(k), paramText(k, recordParam(k, record(m_iSelCab))), QString(), EntryGuard::Reset::Shown);
}

void frmNCEHandSetup::paramKeyRelease(int k)
{
    QLineEdit *box = m_params[size_t(k)];
    EntryGuard *guard = EntryGuard::of(box);
    if (!guard->typed())
        return;
    const QString kept = keepRightmost(k, box->text());
    if (kept != box->text()) {
        box->setText(kept);
        guard->keepTyped(kept);
        box->setCursorPosition(int(kept.size()));
    }
    if (!paramValue(k, kept))
        refuseParam(k);
}

void frmNCEHandSetup::paramValidate(int k)
{
    QLineEdit *box = m_params[size_t(k)];
    if (!box->isEnabled() || !EntryGuard::of(box)->typed())
        return;
    const QString kept = keepRightmost(k, box->text());
    const auto value = paramValue(k, kept);
    if (!value) {
        refuseParam(k);
        return;
    }
    box->setText(paramText(k, *value));
    if (box->text() != paramText(k, recordParam(k, record(m_iSelCab)))) {
        setParamColour(k, colour::LightRed);
        m_bParamsChanged = true;
    } else {
        setParamColour(k, colour::White);
    }
}

// ---- Refresh Selected Cab -----------------------------------------------------------------------------------

void frmNCEHandSetup::cmdCabRefresh_Click()
{
    if (refreshRunning() || m_writeRunning || record(m_iSelCab).CabType == QLatin1String("c"))
        return;
    const CabSystem sys = system();
    m_iSelCab = usableAddress(m_iSelCab, sys);
    paramsWhite();
    m_bParamsChanged = false;
    m_bCabRead[size_t(m_iSelCab)] = true;
    const PageRange range = refreshRange(m_iSelCab, sys);
    frmWaitNCEData *wait =
        frmWaitNCEData::load(m_main.widget(), QStringLiteral("NCE Data Transfer - Handheld/AIU Status"));
    wait->setProgress(0);
    m_refreshAsked =
        m_link.nceMemoryRead({nce::MemArea::Cabs, range.start, range.end, ReadPurpose::CabStatus, m_iSelCab});
    if (!m_refreshAsked) {
        frmWaitNCEData::unload(m_main.widget());
        m_main.messages().MsgBoxCentre(QStringLiteral("NCE Command Station Not Connected"), Msg::Exclamation,
                                       QStringLiteral("Data Access Error"));
    }
}

void frmNCEHandSetup::cabStatusRefreshed(int cab)
{
    m_refreshAsked = false;
    bDataRefresh = true;
    ShowCabStatus(cab);
}

// ---- Transfer Changes ---------------------------------------------------------------------------------------

void frmNCEHandSetup::cmdCabTransfer_Click()
{
    if (refreshRunning() || transferWaiting())
        return;
    if (!m_ms.link().bConnected) {
        // Nothing queued now would reach the station: the changes stay marked for a later transfer.
        m_main.messages().MsgBoxCentre(QStringLiteral("NCE Command Station Not Connected"), Msg::Exclamation,
                                       QStringLiteral("Data Access Error"));
        return;
    }
    // The parameters shown, and the bytes written with them, are the ones read from the station of that connection.
    if (!sameStationOrSay(m_connection, m_main.messages()))
        return;
    m_pendingTransfer.reset();
    if (m_bParamsChanged) {
        PendingTransfer p;
        p.cab = m_iSelCab;
        const NceCabData rec = record(m_iSelCab);
        for (int k = 0; k < kParams; ++k) {
            p.boxes[size_t(k)] = paramValue(k, m_params[size_t(k)]->text()).value_or(recordParam(k, rec));
            p.changed[size_t(k)] = m_paramColour[size_t(k)] == colour::LightRed;
        }
        m_pendingTransfer = p;
    }
    m_transferRunning = true;
    for (const char *name : {"cmdCabTransfer", "cmdDeallocAll", "cmdCabRefresh", "cmdNCEHandQuit"})
        button(QLatin1String(name))->setEnabled(false);
    setCursor(Qt::WaitCursor);
    m_link.suspendPolls();
    // The station's polls settle before the writes are queued; the wait runs on the event loop.
    m_transferWait.start();
}

void frmNCEHandSetup::finishTransfer()
{
    if (m_pendingTransfer) {
        const PendingTransfer p = *m_pendingTransfer;
        m_pendingTransfer.reset();
        const CabSystem sys = system();
        m_sent =
            SentTransfer{p.cab, sys, paramTransfer(sys, p.cab, record(p.cab), p.boxes, p.changed, true), p.changed};
        const ParamTransfer &t = m_sent->writes;
        for (int i = 0; i < t.commands.size(); ++i) {
            QStringList names;
            for (int k : t.commandBoxes.value(i))
                names << m_params[size_t(k)]->accessibleName();
            const QString label = names.isEmpty()
                                      ? QStringLiteral("Cab %1 Memory Address").arg(p.cab, 2, 10, QLatin1Char('0'))
                                      : names.join(QStringLiteral(" / "));
            // A link lost during the pause: nothing is queued that would wait for a station to come back, or go
            // to another one.
            const bool same = m_ms.link().bConnected && m_connection.change() == ConnectionWatch::Change::None;
            m_writes.follow(same ? m_ms.queue.GenCmdPkt(t.commands.at(i), 0, 0, 0) : QueueResult{}, i, label);
        }
    }
    m_bParamsChanged = false;
    // The boxes turn green as the station acknowledges their writes; the buttons come back once all are answered.
    if (!m_writes.waiting() && !m_writes.anyLost())
        endTransfer();
}

void frmNCEHandSetup::writeAcknowledged(int command)
{
    if (!m_sent)
        return;
    NceCabData rec = record(m_sent->cab);
    takeWritten(m_sent->system, m_sent->writes, command, rec);
    m_linkAttach.transferCabs().setCab(m_sent->cab, rec);
    if (m_sent->cab == m_iSelCab)
        for (int k : m_sent->writes.commandBoxes.value(command))
            setParamColour(k, colour::LightGreen);
}

void frmNCEHandSetup::writeLost(int command)
{
    // A box whose write was lost stays marked changed, so that Transfer Changes sends it again.
    if (!m_sent || m_sent->cab != m_iSelCab)
        return;
    for (int k : m_sent->writes.commandBoxes.value(command)) {
        if (m_sent->changed[size_t(k)] || m_paramColour[size_t(k)] == colour::LightRed) {
            setParamColour(k, colour::LightRed);
            m_bParamsChanged = true;
        }
    }
}

void frmNCEHandSetup::endTransfer()
{
    if (!m_transferRunning || m_transferWait.isActive() || m_writes.waiting())
        return;
    m_transferRunning = false;
    unsetCursor();
    for (const char *name : {"cmdCabTransfer", "cmdDeallocAll", "cmdCabRefresh", "cmdNCEHandQuit"})
        button(QLatin1String(name))->setEnabled(true);
    button(QStringLiteral("cmdCabRefresh"))->setFocus();
    const std::vector<PendingWrites::Lost> lost = m_writes.takeLost();
    const int cab = m_sent ? m_sent->cab : m_iSelCab;
    const bool sent = m_sent.has_value();
    m_sent.reset();
    if (lost.empty()) {
        // The boxes only turn green: the end of the transfer is said as well.
        const QString name = QStringLiteral("Cab %1 - ").arg(cab, 2, 10, QLatin1Char('0'));
        Announcer::say(this, name + (sent ? QStringLiteral("Changes Transferred to the NCE Command Station")
                                          : QStringLiteral("No Changes to Transfer")));
        return;
    }
    // No new connection is made while this window is open: with the link gone, the user is told the way back.
    const QString tail =
        m_ms.link().bConnected
            ? QStringLiteral("   Please Start Transfer Again")
            : QStringLiteral("   The connection to the NCE Command Station was lost   \r\n"
                             "   Please Close this window, wait for the Command Station to connect again,   \r\n"
                             "   then open it and Start Transfer Again");
    m_main.messages().MsgBoxCentre(
        PendingWrites::lostText(QStringLiteral("Cab %1 - Changes Not Transferred to the NCE Command Station   ")
                                    .arg(cab, 2, 10, QLatin1Char('0')),
                                lost, tail),
        Msg::Exclamation, QStringLiteral("Data Transfer Error"));
}

// ---- Deallocate All Items -----------------------------------------------------------------------------------

void frmNCEHandSetup::cmdDeallocAll_Click()
{
    if (refreshRunning() || m_writeRunning)
        return;
    paramsWhite();
    if (record(m_iSelCab).CabType == QLatin1String("d"))
        deallocateAiu();
    else
        deallocateCab();
}

void frmNCEHandSetup::deallocateCab()
{
    // The write gives back every byte of the page it does not change as the cab holds it: without the page as
    // read nothing is changed or written.
    if (record(m_iSelCab).MemoryPage.size() != 256) {
        m_main.messages().MsgBoxCentre(
            QStringLiteral("The memory of Cab %1 has not been read   ").arg(m_iSelCab, 2, 10, QLatin1Char('0')) +
                TextFormat::CrLf + TextFormat::CrLf + QStringLiteral("Please Refresh the Selected Cab, then try again   "),
            Msg::Exclamation, QStringLiteral("NCE Cab Deallocate"));
        return;
    }
    // The page written back is the one read from the station of the window's connection; the question may stay up
    // while the link is lost and found again.
    if (m_main.messages().MsgBoxCentre(confirmCab(), Msg::YesNo | Msg::Question, QStringLiteral("Confirm Action")) !=
            Msg::Yes ||
        !sameStationOrSay(m_connection, m_main.messages()))
        return;
    setCursor(Qt::WaitCursor);
    m_writeRunning = true;
    for (const char *name : {"cmdCabTransfer", "cmdDeallocAll", "cmdCabRefresh"})
        button(QLatin1String(name))->setEnabled(false);
    for (QLineEdit *b : m_params)
        b->setEnabled(false);
    m_grid->setEnabled(false);

    const int cab = m_iSelCab;
    const CabSystem sys = system();
    NceCabData rec = record(cab);
    CabItemRows *rows = m_linkAttach.session().services().cabRows;
    for (int n = 0; n < std::min(rec.RecallDepth, 6); ++n) {
        const RecallRow entry = recallRow(rec.Loco[size_t(n)]);
        const bool held = entry.address != QLatin1String("0000") || entry.longAddress;
        if (held && rows && m_ms.items().bItemListLoaded) {
            if (const auto row = findListRow(entry.key, entry.longAddress)) {
                const int item = rows->rowItem(*row);
                if (item >= 0) {
                    QString flags = rows->itemFlags(item);
                    if (!flags.isEmpty())
                        flags[0] = QLatin1Char('_');
                    rows->setItemFlags(item, flags);
                    rows->setItemController(item, 0);
                    rows->setRowText(*row, 2, flags.left(3) + flags.mid(8, 1));
                    rows->setRowText(*row, 5, QString());
                }
            }
        }
        rec.Loco[size_t(n)] = emptyRecallEntry(cab, sys);
        RecallBoxes &r = m_rows[size_t(n)];
        r.desc->setText(QStringLiteral("Item deallocated from Cab"));
        r.addr->setText(QStringLiteral("0000"));
        r.speed->setText(QStringLiteral("F 000"));
        r.fns->setText(QStringLiteral("_________"));
        setRowColour(n, colour::LightRed);
    }
    m_linkAttach.transferCabs().setCab(cab, rec);

    const PageRange range = deallocRange(cab, sys);
    frmWaitNCEData *wait =
        frmWaitNCEData::load(m_main.widget(), sys.usbMemory ? QStringLiteral("NCE Data Transfer - Handheld Status")
                                                            : QStringLiteral("NCE Data Transfer"));
    wait->setProgress(0);
    unsetCursor();
    const CabPagePatch::Result page = CabPagePatch::pageText(range.start, sys.usbMemory, rec);
    if (!m_link.nceCabMemWrite({nce::MemArea::Cabs, range.start, range.end, page.text, WritePurpose::CabStatus,
                                sys.twin() && cab <= 1 ? cab : -1})) {
        frmWaitNCEData::unload(m_main.widget());
        m_main.messages().MsgBoxCentre(QStringLiteral("NCE Command Station Not Connected"), Msg::Exclamation,
                                       QStringLiteral("Data Access Error"));
    }
}

void frmNCEHandSetup::deallocateAiu()
{
    if (m_main.messages().MsgBoxCentre(confirmAiu(), Msg::YesNo | Msg::Question, QStringLiteral("Confirm Action")) !=
        Msg::Yes)
        return;
    AiuWrites(m_ms).clearInputs(m_iSelCab);
    const QColor face = palette().color(QPalette::Button);
    for (AuxRow &a : m_aux) {
        a.turn->setText(QStringLiteral("0000"));
        a.state->setText(QStringLiteral("N"));
        a.state->setStyleSheet(QStringLiteral("background-color: %1;").arg(face.name()));
        a.desc->clear();
    }
}

void frmNCEHandSetup::cabWriteFinished(CabWriteEnd)
{
    for (int n = 0; n < 6; ++n)
        setRowColour(n, colour::LightGreen);
    QPushButton *quit = button(QStringLiteral("cmdNCEHandQuit"));
    quit->setText(QStringLiteral("Finish"));
    quit->setEnabled(true);
    // The engine gives the NCE menu back as every write ends; this window keeps it off until it closes.
    QTimer::singleShot(0, this, [this] {
        m_main.setItemEnabled(QStringLiteral("mnuNCE"), false);
        m_link.setNCEMenuOn(false);
    });
}

void frmNCEHandSetup::cabWriteFailed(bool)
{
    // The engine showed why; the emptied entries and released items stay, and Close is what is left.
    button(QStringLiteral("cmdNCEHandQuit"))->setEnabled(true);
}

// ---- Close --------------------------------------------------------------------------------------------------

void frmNCEHandSetup::cmdNCEHandQuit_Click()
{
    if (refreshRunning() || m_closing)
        return;
    // While Transfer Changes runs the window stays: it is the one that tells what the station took.
    if (transferWaiting())
        return;
    m_closing = true;
    CabChoiceWrites(m_ms).setLastCabAlloc(m_iSelCab);
    m_settings.SaveSetting(QStringLiteral("List"), QStringLiteral("LastCabAlloc"), m_iSelCab);
    m_linkAttach.setCabStatusView(nullptr);
    m_link.giveBack(m_hold);
    hide();
    m_dialogHold.release();
    m_link.givePollsBack();
    m_main.setItemEnabled(QStringLiteral("mnuNCE"), m_bNCEMenuWasOn);
    m_link.setNCEMenuOn(true);
    for (const char *name : {"mnuRoute", "mnuRouteLoadCmnd", "mnuMimic", "mnuItemAllocNCE", "mnuItemOperate",
                             "mnuPopUpAllocNCE", "mnuPopUpOperate"})
        m_main.setItemEnabled(QLatin1String(name), true);
    m_main.setButtonEnabled(QStringLiteral("RouteMacroTable"), true);
    m_main.setButtonEnabled(QStringLiteral("Operate"), true);
    m_main.widget().activateWindow();
    m_main.widget().raise();
    emit closed();
    close();
}

void frmNCEHandSetup::reject() { cmdNCEHandQuit_Click(); }

void frmNCEHandSetup::closeEvent(QCloseEvent *event)
{
    if (!m_closing) {
        event->ignore();
        cmdNCEHandQuit_Click();
        return;
    }
    QDialog::closeEvent(event);
}
