#include "ncedata/MacroMenus.h"

#include "platform/FileDialogs.h"
#include "backup/RestoreFile.h"
#include "link/TransferLockout.h"
#include "link/frmWaitNCEData.h"
#include "core/MorvaneState.h"
#include "core/MainWindowHost.h"
#include "link/CommandServer.h"
#include "link/ConnectionNotice.h"
#include "link/LinkAttach.h"
#include "link/LinkController.h"
#include "link/LinkGrant.h"
#include "link/LinkSession.h"
#include "ncedata/MacroFiles.h"
#include "ncedata/frmNCEMacroRange.h"
#include "ncedata/frmNCEMacroSetup.h"
#include "platform/CheckedFile.h"
#include "platform/MessageService.h"
#include "platform/OpenMessages.h"
#include "platform/Settings.h"
#include "core/CommonTexts.h"
#include "platform/HelpTopics.h"

#include <QFileInfo>

namespace {

const char *const kRouteEntries[] = {"mnuRouteDisplay", "mnuRouteLoadNew", "mnuRouteLoadFile", "mnuRouteLoadCmnd",
                                     "mnuEditMacros"};

} // namespace

MacroMenus::MacroMenus(MainWindowHost &window, MorvaneState &state, LinkAttach &link, Settings &settings,
                       QObject *parent)
    : QObject(parent), m_window(window), m_ms(state), m_linkAttach(link), m_link(link.session().link()),
      m_settings(settings), m_connection(m_link, state)
{
    window.setWindowAvailable(SubsystemWindow::Macros);
    window.setHandler(QStringLiteral("mnuRouteDisplay"), [this] { mnuRouteDisplay_Click(); });
    window.setHandler(QStringLiteral("mnuEditMacros"), [this] { mnuRouteDisplay_Click(); });
    window.setHandler(QStringLiteral("mnuRouteLoadNew"), [this] { mnuRouteLoadNew_Click(); });
    window.setHandler(QStringLiteral("mnuRouteLoadFile"), [this] { mnuRouteLoadFile_Click(); });
    window.setHandler(QStringLiteral("mnuRouteLoadCmnd"), [this] { mnuRouteLoadCmnd_Click(); });
    window.setHandler(QStringLiteral("mnuNCEMacrBack"), [this] { mnuNCEMacrBack_Click(); });
    window.setHandler(QStringLiteral("mnuNCEMacrRest"), [this] { mnuNCEMacrRest_Click(); });
    for (const char *name : kRouteEntries)
        window.setItemEnabled(QLatin1String(name), true);
    connect(&m_link, &LinkController::linkChanged, this, &MacroMenus::showEntries);
    connect(&m_link, &LinkController::transferFailed, this, [this] {
        if (m_nceRunning) {
            m_nceRunning = false;
            m_endWatch.stop();
            release();
        }
    });
    connect(&m_link, &LinkController::transferRefused, this, [this] {
        if (m_nceRunning) {
            m_nceRunning = false;
            m_endWatch.stop();
            release();
        }
    });
    // A link that went down (reset, or given up by a transfer) may come back to another station: none is known to
    // hold the table's macros any more.
    connect(&m_link, &LinkController::linkChanged, this, [this] {
        if (!m_ms.link().bConnected)
            m_macros.connectionLost();
    });
    m_endWatch.setInterval(100);
    connect(&m_endWatch, &QTimer::timeout, this, &MacroMenus::watchEnd);

    Shutdown::Hooks &h = window.exitHooks();
    h.macrosEdited = [this] { return m_macros.MacroSetEdited != 0; };
    h.saveMacros = [this] {
        frmNCEMacroSetup &form = showWindow();
        form.bSystemClose = true;
        form.cmdSaveFile_Click();
        return m_macros.MacroSetEdited == 0;
    };
    h.quitMacros = [this] {
        if (m_form)
            m_form->cmdMacroQuit_Click();
    };
    showEntries();
}

MacroMenus::~MacroMenus()
{
    for (const char *name : kRouteEntries)
        m_window.setHandler(QLatin1String(name), nullptr);
    for (const char *name : {"mnuNCEMacrBack", "mnuNCEMacrRest"})
        m_window.setHandler(QLatin1String(name), nullptr);
    m_linkAttach.setMacroView(nullptr);
    delete m_form.data();
}

frmNCEMacroSetup *MacroMenus::window() const { return m_form.data(); }

void MacroMenus::setTurnouts(MacroRunTurnouts *turnouts)
{
    m_turnouts = turnouts;
    if (m_form)
        m_form->setTurnouts(turnouts);
}

void MacroMenus::showEntries()
{
    const bool on =
        m_ms.link().bConnected && m_ms.link().bSystemFound && !(m_ms.link().bNCEUSB && !m_ms.link().bUSBMemAccess);
    for (const char *name : {"mnuNCEMacrBack", "mnuNCEMacrRest"})
        m_window.setItemEnabled(QLatin1String(name), on);
    m_window.setItemEnabled(QStringLiteral("mnuRouteLoadCmnd"), on);
}

frmNCEMacroSetup &MacroMenus::ensureWindow()
{
    if (!m_form) {
        frmNCEMacroSetup::Services services;
        services.emergencyStop = [this] { m_window.InitiateEmStop(); };
        services.showMainWindow = [this] { m_window.widget().activateWindow(); };
        services.showTransferWait = [this](const QString &caption) {
            if (caption.isEmpty())
                frmWaitNCEData::unload(m_window.widget());
            else
                frmWaitNCEData::load(m_window.widget(), caption);
        };
        m_form = new frmNCEMacroSetup(m_macros, m_ms, m_link, m_settings, m_window.messages(), std::move(services));
        m_form->setAttribute(Qt::WA_QuitOnClose, false);
        m_form->setTurnouts(m_turnouts);
        m_linkAttach.setMacroView(m_form);
    }
    return *m_form;
}

frmNCEMacroSetup &MacroMenus::showWindow()
{
    frmNCEMacroSetup &form = ensureWindow();
    m_ms.bMacroFormOpen = true;
    form.show();
    form.raise();
    form.activateWindow();
    return form;
}

void MacroMenus::mnuRouteDisplay_Click() { showWindow(); }

void MacroMenus::mnuRouteLoadNew_Click()
{
    if (m_macros.MacroSetEdited != 0) {
        const Msg::Answer answer = m_window.messages().MsgBoxCentre(
            QStringLiteral("Macro Contents have been changed  -  \r\n\r\nDo you wish to save these changes     \r\n"
                           "before clearing current Macros  ?    "),
            Msg::YesNo | Msg::Exclamation, QStringLiteral("Save Macro Changes ?"));
        if (answer == Msg::Yes) {
            frmNCEMacroSetup &form = showWindow();
            for (int k = 0; k < 4; ++k)
                if (m_macros.MacroSetEdited & macro::setBit(k))
                    form.optMacSet_Click(k);
            return;
        }
    }
    // The window is not replaced while it is busy or while one of its boxes runs its own loop inside it.
    if (m_form && (m_form->transferRunning() || OpenMessages::of(m_form).any()))
        return;
    m_macros.clearTable();
    m_linkAttach.setMacroView(nullptr);
    delete m_form.data();
    showWindow();
}

bool MacroMenus::TutorialOfferSave()
{
    if (m_macros.MacroSetEdited == 0)
        return true;
    const Msg::Answer answer = m_window.messages().MsgBoxCentre(
        QStringLiteral("Macro Contents have been changed  -  \r\n\r\nDo you wish to save these changes     \r\n"
                       "before clearing current Macros  ?    "),
        Msg::YesNo | Msg::Exclamation, QStringLiteral("Save Macro Changes ?"));
    if (answer != Msg::Yes)
        return true;
    frmNCEMacroSetup &form = showWindow();
    form.cmdSaveFile_Click();
    return m_macros.MacroSetEdited == 0;
}

bool MacroMenus::TutorialRouteNew()
{
    if (!TutorialOfferSave() || (m_form && (m_form->transferRunning() || OpenMessages::of(m_form).any())))
        return false;
    m_macros.clearTable();
    m_linkAttach.setMacroView(nullptr);
    delete m_form.data();
    frmNCEMacroSetup &form = ensureWindow();
    m_ms.bMacroFormOpen = true;
    form.show();
    form.raise();
    return true;
}

void MacroMenus::mnuRouteLoadFile_Click()
{
    frmNCEMacroSetup &form = showWindow();
    form.LoadTimer_Timer();
    form.cmdLoadFile_Click();
}

void MacroMenus::mnuRouteLoadCmnd_Click()
{
    frmNCEMacroSetup &form = showWindow();
    form.LoadTimer_Timer();
    form.cmdRetrieveSet_Click();
}

// ---- NCE menu: macro backup and restore -----------------------------------------------------------------------

bool MacroMenus::nceBusy()
{
    if (m_nceRunning)
        watchEnd();
    return transferLockout::stationTaken(m_window, m_link, m_ms) || m_nceRunning ||
           (m_form && m_form->transferRunning());
}

bool MacroMenus::busyOrSay()
{
    if (!nceBusy())
        return false;
    m_window.messages().MsgBoxCentre(CommonTexts::StationNotFree, Msg::Exclamation,
                                     QStringLiteral("Data Access Error"));
    return true;
}

void MacroMenus::whenGranted(std::function<void()> next)
{
    m_window.widget().setCursor(Qt::WaitCursor);
    ::whenGranted(m_link, this, m_linkHold, std::move(next), [this] {
        release();
        m_window.messages().MsgBoxCentre(CommonTexts::StationNotFree, Msg::Exclamation,
                                         QStringLiteral("Data Access Error"));
    });
}

bool MacroMenus::sameConnection()
{
    if (sameConnectionOrSay(m_connection, m_window))
        return true;
    release();
    return false;
}

void MacroMenus::release()
{
    m_window.widget().unsetCursor();
    m_link.giveBack(m_linkHold);
    m_link.resetTransferArea();
    frmWaitNCEData::unload(m_window.widget());
    transferLockout::releaseMenus(m_window, m_link);
    transferLockout::setOperateEntries(m_window, true);
    m_link.givePollsBack();
}

void MacroMenus::notStarted()
{
    const QString why = m_link.transferRefusal();
    m_nceRunning = false;
    release();
    if (!why.isEmpty())
        m_window.messages().MsgBoxCentre(why, Msg::Exclamation, QStringLiteral("Data Access Error"));
}

void MacroMenus::watchEnd()
{
    if (m_link.transferBusy())
        return;
    m_endWatch.stop();
    m_nceRunning = false;
}

void MacroMenus::mnuNCEMacrBack_Click()
{
    if (!m_ms.link().bSystemFound || !m_ms.link().bConnected) {
        m_window.messages().MsgBoxCentre(CommonTexts::NotConnected, Msg::Exclamation, QStringLiteral("Data Access Error"));
        return;
    }
    if (busyOrSay())
        return;
    transferLockout::lockOut(m_window, m_link);
    whenGranted([this] { startBackup(); });
}

void MacroMenus::startBackup()
{
    m_window.widget().unsetCursor();
    int first = 0;
    if (!m_ms.link().bUSBMemAccess) {
        const auto choice =
            frmNCEMacroRange::ask(frmNCEMacroRange::Mode::Backup, 0, m_window.messages(), &m_window.widget());
        if (!choice) {
            release();
            return;
        }
        first = choice->first;
    }
    const bool small = m_ms.link().bUSBMemAccess;
    const MacroFileKind kind = small ? MacroFileKind::SmallBackup : MacroFileKind::PowerProBackup;
    const std::uint32_t start = macrofile::startAddress(kind, first);
    const std::uint32_t end = macrofile::endAddress(kind, first);
    frmWaitNCEData::load(m_window.widget(), CommonTexts::MacroTransferCaption);
    m_nceRunning = true;
    const QString name = small ? macrofile::stationBackupName(m_ms.link().iSystemType, QDate::currentDate())
                               : macrofile::defaultName(kind, first, m_ms.link().iSystemType, QDate::currentDate());
    if (!m_link.startWithHold(m_linkHold, [&] {
            return m_link.nceMemoryRead({.area = nce::MemArea::Macros, .start = start, .end = end, .fileName = name});
        })) {
        notStarted();
        return;
    }
    if (m_nceRunning)
        m_endWatch.start();
}

void MacroMenus::mnuNCEMacrRest_Click()
{
    if (!m_ms.link().bSystemFound || !m_ms.link().bConnected) {
        m_window.messages().MsgBoxCentre(CommonTexts::NotConnected, Msg::Exclamation, QStringLiteral("Connection Error"));
        return;
    }
    if (busyOrSay())
        return;
    transferLockout::lockOut(m_window, m_link);
    m_connection.start();
    whenGranted([this] { chooseRestore(); });
}

void MacroMenus::chooseRestore()
{
    m_window.widget().unsetCursor();
    if (m_window.messages().MsgBoxCentre(
            QStringLiteral(
                "Please ensure that all locomotives under control   \r\nare stopped before proceeding with the "
                "restoration   \r\nof the selected Macro parameters  \r\n\r\nNo NCE Cabs should be operated "
                "during this period   \r\n\r\nDo you wish to proceed ? "),
            Msg::YesNo | Msg::Question, QStringLiteral("Confirm Action")) != Msg::Yes) {
        release();
        return;
    }
    if (!sameConnection())
        return;
    SaveRequest req;
    req.title = QStringLiteral("Restore NCE Macro Backup");
    req.initialDir = m_settings.GetSetting(QStringLiteral("Main"), QStringLiteral("LastBackDir"), m_ms.sItemListDir);
    req.filter =
        QStringLiteral("Backup Files (Plain Text) (*.mbk)|*.mbk|Plain Text Files (*.txt)|*.txt|All Files (*.*)|*.*");
    req.defaultExt = QStringLiteral("mbk");
    req.helpTopic = HelpTopic::Backups;
    const QString path = FileDialogs::openPath(m_window.widget(), req);
    if (path.isEmpty()) {
        release();
        return;
    }
    m_settings.SaveSetting(QStringLiteral("Main"), QStringLiteral("LastBackDir"), QFileInfo(path).absolutePath());
    if (!sameConnection())
        return;
    const CheckedRead file = checkedfile::read(path, checkedfile::kMacroFileMax);
    if (!file.ok()) {
        m_window.messages().MsgBoxCentre(checkedfile::loadErrorText(file), Msg::Exclamation,
                                         QStringLiteral("Load Error"));
        release();
        return;
    }
    // The file must hold whole macros of this station's area, from its first line to its last.
    const RestoreFile checked =
        backup::checkRestoreFile(RestoreKind::Macro, QString::fromLatin1(file.bytes),
                                 m_ms.link().bUSBMemAccess ? m_ms.link().iSystemType : nce::SystemKind::PowerPro);
    if (!checked.ok()) {
        m_window.messages().MsgBoxCentre(checked.error, Msg::Exclamation, QStringLiteral("Incorrect File Format"));
        release();
        return;
    }
    const QString &text = checked.text;
    const std::uint32_t start = checked.start, end = checked.end;
    // The station's macros change: what the window holds no longer counts as retrieved or written.
    const int first = m_ms.link().bUSBMemAccess ? 0 : int((start - macrofile::kPowerProArea) / 20);
    const int last = m_ms.link().bUSBMemAccess ? 15 : int((end - macrofile::kPowerProArea) / 20);
    const std::uint8_t touched = std::uint8_t(macro::setsTouched(first, last));
    m_macros.MacroSetRead &= std::uint8_t(~touched);
    m_macros.MacroSetUpdated &= std::uint8_t(~touched);
    m_macros.setStationFirst(-1);
    if (!m_ms.link().bUSBMemAccess)
        m_link.suspendPolls();
    m_window.widget().setCursor(Qt::WaitCursor);
    frmWaitNCEData::load(m_window.widget(), CommonTexts::MacroTransferCaption);
    m_nceRunning = true;
    if (!m_link.startWithHold(m_linkHold, [&] {
            return m_link.nceMemoryWrite({nce::MemArea::Macros, start, end, text});
        })) {
        notStarted();
        return;
    }
    if (m_nceRunning)
        m_endWatch.start();
}
