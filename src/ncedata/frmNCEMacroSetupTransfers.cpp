// The route macro window's transfers with the command station: a set retrieved, a set written back, and the
// end of both as the engines report it.
#include "ncedata/frmNCEMacroSetup.h"

#include "platform/FileDialogs.h"
#include "core/MorvaneState.h"
#include "items/Windows1252.h"
#include "link/CommandServer.h"
#include "link/LinkController.h"
#include "link/LinkGrant.h"
#include "ncedata/MacroFiles.h"
#include "ncedata/MacroRun.h"
#include "ncedata/frmNCEMacroRange.h"
#include "platform/MessageService.h"
#include "platform/Settings.h"
#include "transfer/MemoryDecoders.h"
#include "core/CommonTexts.h"
#include "core/TextFormat.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {


// Names of the window's buttons. setCommandsEnabled switches all of them except cmdMacroQuit and
// cmdGotoLink.
const char *const kButtons[] = {"cmdLoadFile",   "cmdSaveFile",    "cmdRetrieveSet", "cmdUpdateSet", "cmdCopySelMac",
                                "cmdClearMacro", "cmdPasteSelMac", "cmdRunSelMac",   "cmdGotoLink",  "cmdMacroQuit"};

QString setRangeText(int set)
{
    // The set's macro range, e.g. set 2 spans macros 128 to 191, with both numbers formatted by
    // threeDigits.
    return QStringLiteral("Macro Set %1 - %2").arg(macro::threeDigits(64 * set), macro::threeDigits(64 * set + 63));
}

} // namespace

// ---- transfers with the command station ---------------------------------------------------------------------

void frmNCEMacroSetup::setCommandsEnabled(bool on)
{
    // Quit and go-to-link are left as they are, so they stay usable while a transfer runs.
    m_setFrame->setEnabled(on);
    for (const char *name : kButtons)
        if (QLatin1String(name) != QLatin1String("cmdMacroQuit") && QLatin1String(name) != QLatin1String("cmdGotoLink"))
            button(QLatin1String(name))->setEnabled(on);
}

// Puts the window back after any transfer ends. The retrieve and update buttons are left to
// applyTransferRule, and run depends on the link being connected or on the USB link.
void frmNCEMacroSetup::enableAfterTransfer()
{
    m_setFrame->setEnabled(true);
    button(QStringLiteral("cmdLoadFile"))->setEnabled(true);
    button(QStringLiteral("cmdSaveFile"))->setEnabled(true);
    applyTransferRule();
    button(QStringLiteral("cmdRunSelMac"))->setEnabled(ms.link().bConnected || ms.link().bNCEUSB);
    button(QStringLiteral("cmdCopySelMac"))->setEnabled(true);
    button(QStringLiteral("cmdClearMacro"))->setEnabled(true);
    button(QStringLiteral("cmdPasteSelMac"))->setEnabled(m_copyReady);
    unsetCursor();
}

void frmNCEMacroSetup::giveBackPolls() { m_link.givePollsBack(); }

// Checks in order: a found and connected station, no transfer of this window in progress, which
// returns without a message, and no other transfer holding the link.
bool frmNCEMacroSetup::transferMayStart()
{
    if (!ms.link().bSystemFound || !ms.link().bConnected) {
        msg(CommonTexts::NotConnected, Msg::Exclamation, QStringLiteral("Connection Error"));
        return false;
    }
    if (m_transfer != Transfer::None)
        return false;
    if (m_link.transferBusy()) {
        msg(CommonTexts::StationNotFree, Msg::Exclamation, QStringLiteral("Data Access Error"));
        return false;
    }
    return true;
}

void frmNCEMacroSetup::cmdRetrieveSet_Click()
{
    if (!transferMayStart())
        return;
    m_editor->hide();
    m_setFrame->setEnabled(false);
    // With USB memory access the transfer always uses set 0. Otherwise the selected set is used,
    // with a negative value clamped to 0.
    const int k = ms.link().bUSBMemAccess ? 0 : std::max(0, m.SelectedMacroSet);
    // Retrieving overwrites the set, so edits need a Yes; any other answer re-enables the frame
    // and stops.
    if ((m.MacroSetEdited & macro::setBit(k)) &&
        msg(QStringLiteral(
                "Selected Macro Set has been edited  -  \r\n\r\nDo you wish to continue, and discard all   \r\n"
                "edits that have been made to this Set ?    "),
            Msg::YesNo | Msg::Exclamation, QStringLiteral("Abandon Macro Changes ?")) != Msg::Yes) {
        m_setFrame->setEnabled(true);
        return;
    }
    setCommandsEnabled(false);
    // The set's loaded marker is hidden until the retrieve succeeds.
    m_loaded[k]->setVisible(false);
    setCursor(Qt::WaitCursor);
    m_transfer = Transfer::Retrieve;
    m_transferSet = k;
    // retrieveGranted runs at once or later, once the link grants access, as whenGranted decides.
    whenGranted(&frmNCEMacroSetup::retrieveGranted);
}

void frmNCEMacroSetup::retrieveGranted()
{
    suspendPolls();
    std::uint32_t start = 0, end = 0;
    // The USB link always reads the fixed small area and moves the selection to set 0, macro 0.
    if (ms.link().bUSBMemAccess) {
        start = macrofile::kSmallArea;
        end = macrofile::kSmallAreaEnd;
        m.SelectedMacroSet = 0;
        m_init = true;
        m_sets[0]->setChecked(true);
        m_init = false;
        m.SelectedMacro = 0;
    } else {
        // Each set occupies 0x500 bytes, so set 2 reads kPowerProArea + 0xA00 through
        // kPowerProArea + 0xEFF.
        start = macrofile::kPowerProArea + 0x500u * std::uint32_t(m_transferSet);
        end = start + 0x4FF;
    }
    if (m_services.showTransferWait)
        m_services.showTransferWait(CommonTexts::MacroTransferCaption);
    // A read that cannot start goes to transferNotStarted, which gives everything back and shows
    // the link's refusal.
    if (!m_link.startWithHold(m_linkHold, [&] {
            return m_link.nceMemoryRead({.area = nce::MemArea::Macros,
                                         .start = start,
                                         .end = end,
                                         .purpose = ReadPurpose::MacroRetrieve,
                                         .firstMacro = 64 * m_transferSet});
        }))
        transferNotStarted();
}

// Used when a transfer never starts, when a retrieve fails and when a grant is refused.
void frmNCEMacroSetup::transferStartFailed()
{
    // Nothing reached the station: the window, the polls and the pointer come back as they were.
    const Transfer was = m_transfer;
    m_transfer = Transfer::None;
    m_link.resetTransferArea();
    m_link.giveBack(m_linkHold);
    if (m_services.showTransferWait)
        m_services.showTransferWait(QString());
    giveBackPolls();
    enableAfterTransfer();
    // A set that had been read before gets its Retrieved status back after a failed retrieve.
    if (was == Transfer::Retrieve && (m.MacroSetRead & macro::setBit(m_transferSet)))
        setStatus(m_transferSet, QStringLiteral("Retrieved"));
}

void frmNCEMacroSetup::macrosRetrieved(int first, int count, int bytesPerMacro, const QString &rawHex)
{
    // Reports that arrive when no retrieve is pending, such as late or repeated ones, are ignored.
    if (m_transfer != Transfer::Retrieve)
        return;
    m_transfer = Transfer::None;
    const int k = m_transferSet;
    decode::fillMacros(m.MacroTable, first, count, bytesPerMacro, rawHex);
    // In the small format, columns 16 to 19 of the first 16 rows are zeroed after decoding, and
    // the station's first macro is recorded as 0.
    if (bytesPerMacro == macrofile::kSmallMacroBytes) {
        for (int r = 0; r < 16; ++r)
            for (size_t j = 16; j < 20; ++j)
                m.MacroTable[size_t(r)][j] = 0;
        m.setStationFirst(0);
    }
    DisplayBlankTable();
    // The set counts as read from the station. The selection moves to its first macro, and its
    // edited, updated and demo bits are cleared.
    m.retrieved(k);
    m.SelectedMacro = 64 * k;
    m.SelectedEntry = 1;
    m_logo->setToolTip(QStringLiteral("Last Loaded : ") + setRangeText(k));
    m.clearSetEdited(k);
    m.MacroSetUpdated &= std::uint8_t(~macro::setBit(k));
    m.demoSets &= std::uint8_t(~macro::setBit(k));
    setStatus(k, QStringLiteral("Retrieved"), true);
    DisplayMacroData();
    HighlightSelectedMacro();
    enableAfterTransfer();
    // The link hold is given back only after the table and the buttons are restored.
    m_link.giveBack(m_linkHold);
    m_grid->setFocus();
}

void frmNCEMacroSetup::macroRetrieveFailed()
{
    // The engine showed its message; the table stays as it was and the window comes back.
    if (m_transfer != Transfer::Retrieve)
        return;
    transferStartFailed();
}

void frmNCEMacroSetup::cmdUpdateSet_Click()
{
    if (!transferMayStart())
        return;
    // Started before the question, so updateRefused can tell whether the link changed while the
    // question or range window was open.
    m_updateAskedOn.start();
    const int k = std::max(0, m.SelectedMacroSet);
    if (msg(QStringLiteral(
                "Please ensure that all locomotives under control   \r\nare stopped before proceeding with the "
                "restoration   \r\nof the selected Macro parameters  \r\n\r\nNo NCE Cabs should be operated "
                "during this period   \r\n\r\nDo you wish to proceed ? "),
            Msg::YesNo | Msg::Question, QStringLiteral("Confirm Action")) != Msg::Yes)
        return;
    m_transferSet = k;
    if (ms.link().bUSBMemAccess) {
        const auto choice =
            frmNCEMacroRange::ask(frmNCEMacroRange::Mode::Upload, std::min(m.SelectedMacro, 240), m_messages, this);
        if (!choice) {
            m_link.giveBack(m_linkHold);
            return;
        }
        m_uploadFirst = choice->first;
        // The demo check covers every set the 16 macros reach, e.g. first 56 spans 56..71 and
        // touches sets 0 and 1.
        if (demoRefused(macro::setsTouched(m_uploadFirst, m_uploadFirst + 15), QStringLiteral("Connection Error")) ||
            updateRefused())
            return;
    } else if (demoRefused(macro::setBit(k), QStringLiteral("Connection Error")) || updateRefused()) {
        return;
    }
    m_editor->hide();
    setCommandsEnabled(false);
    setCursor(Qt::WaitCursor);
    m_transfer = Transfer::Update;
    whenGranted(&frmNCEMacroSetup::updateGranted);
}

int frmNCEMacroSetup::setsToUpdate() const
{
    // The same set mask that cmdUpdateSet checked before asking for the link.
    return ms.link().bUSBMemAccess ? macro::setsTouched(m_uploadFirst, m_uploadFirst + 15) : macro::setBit(m_transferSet);
}

// Checked once before the link is asked for and again in updateGranted, since the grant can come
// later.
bool frmNCEMacroSetup::updateRefused()
{
    // The question and the range window run while the link goes on: a link lost and found again meanwhile may be
    // another station.
    QString why = m_updateAskedOn.changed();
    // Macros read from one station are never written into another: a set retrieved before the connection was lost
    // is retrieved again (or loaded from a file) first.
    if (why.isEmpty() && (m.readOnLostConnection() & setsToUpdate()))
        why = QStringLiteral("The Macro Set shown was retrieved from the NCE Command Station   \r\n"
                             "before its connection was lost   \r\n\r\n"
                             "Nothing has been written - Please Retrieve the Set again,   \r\nor load it from a file  ");
    if (why.isEmpty())
        return false;
    msg(why, Msg::Exclamation, QStringLiteral("Connection Error"));
    return true;
}

void frmNCEMacroSetup::updateGranted()
{
    // The link may have changed while waiting for the grant, so the checks run again before
    // anything is written.
    if (updateRefused()) {
        transferStartFailed();
        return;
    }
    suspendPolls();
    QString text;
    std::uint32_t start = 0, end = 0;
    if (ms.link().bUSBMemAccess) {
        text = macrofile::smallLines(m, m_uploadFirst) + TextFormat::CrLf;
        start = macrofile::kSmallArea;
        end = macrofile::kSmallAreaEnd;
    } else {
        // 64 macros are written from the set's start address through start + 1279, the same
        // 0x500-byte span that a retrieve reads. The text ends with CRLF.
        text = macrofile::powerProLines(m, 64 * m_transferSet) + TextFormat::CrLf;
        start = macrofile::startAddress(MacroFileKind::PowerProBackup, 64 * m_transferSet);
        end = start + 1279;
    }
    // Cleared so that only macroRestoreComplete(true) can mark the set as updated.
    m_restoreOk = false;
    if (m_services.showTransferWait)
        m_services.showTransferWait(CommonTexts::MacroTransferCaption);
    if (!m_link.startWithHold(m_linkHold, [&] {
            return m_link.nceMemoryWrite({nce::MemArea::Macros, start, end, text, WritePurpose::MacroWindow});
        }))
        transferNotStarted();
}

void frmNCEMacroSetup::transferNotStarted()
{
    // The refusal text is read before transferStartFailed resets the transfer state.
    const QString why = m_link.transferRefusal();
    transferStartFailed();
    if (!why.isEmpty())
        msg(why, Msg::Exclamation, QStringLiteral("Data Access Error"));
}

void frmNCEMacroSetup::macroRestoreComplete(bool ok)
{
    // Ignored unless an update is pending.
    if (m_transfer != Transfer::Update)
        return;
    m_restoreOk = ok;
    CompleteRestore();
}

void frmNCEMacroSetup::CompleteRestore()
{
    m_transfer = Transfer::None;
    const int k = m_transferSet;
    // On success, the USB link records the first macro uploaded to the station, and other links
    // mark the set as read. Both mark it as updated. A failed write only restores the window.
    if (m_restoreOk) {
        m_restoreOk = false;
        if (!ms.link().bUSBMemAccess)
            m.MacroSetRead |= std::uint8_t(macro::setBit(k));
        else
            m.setStationFirst(m_uploadFirst);
        m.MacroSetUpdated |= std::uint8_t(macro::setBit(k));
        setStatus(k, QStringLiteral("Updated"), true);
    }
    enableAfterTransfer();
}

// Runs the granted step at once while the polls are already off, else once the link grants exclusive access;
// a refused grant ends the start.
void frmNCEMacroSetup::whenGranted(void (frmNCEMacroSetup::*granted)())
{
    // When polls are already stopped, a hold is taken straight from the poll gate and the step
    // runs now. Otherwise the link's grant decides, and a refusal ends the start with the
    // station-busy message.
    if (!ms.pollGate.pollsMayRun()) {
        m_linkHold = ms.pollGate.hold();
        (this->*granted)();
        return;
    }
    ::whenGranted(
        m_link, this, m_linkHold, [this, granted] { (this->*granted)(); },
        [this] {
            transferStartFailed();
            msg(CommonTexts::StationNotFree, Msg::Exclamation, QStringLiteral("Data Access Error"));
        });
}

void frmNCEMacroSetup::suspendPolls() { m_link.suspendPolls(); }
