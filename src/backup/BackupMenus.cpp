/*
 * Handles the NCE backup and restore menu entries. Each click checks that a station is connected
 * and free, locks the other menus, and waits for the link to grant the station. It then reads or
 * writes station memory through the link controller while the wait window shows. m_running records
 * which transfer of ours is in progress. A 100 ms timer drives watchEnd(), which notices when the
 * link is no longer busy and lets ended() do the follow-up that a consist, handheld or combined
 * restore needs. release() gives back everything an entry took: the cursor, the link hold, the
 * menus, the operate entries and the polls. The combined restore, whether chosen from the menu or
 * done after connecting, arrives in RestoreComboData() through the service that bind() installs on
 * the link session.
 */
#include "backup/BackupMenus.h"

#include "platform/FileDialogs.h"
#include "backup/RestoreFile.h"
#include "link/TransferLockout.h"
#include "backup/frmComboDataSetup.h"
#include "link/frmWaitNCEData.h"
#include "core/MorvaneState.h"
#include "core/MainWindowHost.h"
#include "link/CommandServer.h"
#include "link/ConnectionNotice.h"
#include "link/LinkController.h"
#include "link/LinkGrant.h"
#include "link/LinkSession.h"
#include "platform/CheckedFile.h"
#include "platform/MessageService.h"
#include "platform/Settings.h"
#include "nce/MemoryMap.h"
#include "nce/Protocol.h"
#include "core/CommonTexts.h"
#include "platform/HelpTopics.h"

#include <QFileInfo>
#include <QLabel>
#include <QPointer>

namespace {

// These are the wait window's captions. A restore reuses the caption of the backup for the same
// memory area.
const QString kSystemCaption = QStringLiteral("NCE Data Transfer - Command Station Status");
const QString kConsistCaption = QStringLiteral("NCE Data Transfer - Consist Status");
const QString kHandCaption = QStringLiteral("NCE Data Transfer - Handheld Status");
// The filter strings alternate description and pattern, separated by '|'. Backups use .mbk and the
// combined data uses .cbk.
const QString kMbkFilter = QStringLiteral("Backup Files (Plain Text) (*.mbk)|*.mbk|Plain Text Files (*.txt)|*.txt|"
                                          "All Files (*.*)|*.*");
const QString kCbkFilter = QStringLiteral("Combo Data Files (Plain Text) (*.cbk)|*.cbk|Plain Text Files (*.txt)|"
                                          "*.txt|All Files (*.*)|*.*");
// How often watchEnd() asks the link whether our transfer has finished.
constexpr auto kEndWatch = std::chrono::milliseconds(100);

// These are the eight entries whose handlers the destructor clears. The combined-data window's
// entry is cleared separately.
const char *const kBackupEntries[] = {"mnuNCESystBack", "mnuNCECnstBack", "mnuNCEHandBack", "mnuNCEComboBack",
                                "mnuNCESystRest", "mnuNCECnstRest", "mnuNCEHandRest", "mnuNCEComboRest"};

// Builds the restore confirmation. The extra phrase goes after the two safety lines only when it
// is non-empty; the system restore passes none. Empty strings become blank lines once the list is
// joined with CRLF.
QString confirmText(const QString &what)
{
    QStringList lines{QStringLiteral("Please ensure that all locomotives under control   "),
                      QStringLiteral("are stopped before proceeding with the restoration   ")};
    if (!what.isEmpty())
        lines << what;
    lines << QString() << QStringLiteral("No NCE Cabs should be operated during this period   ") << QString()
          << QStringLiteral("Do you wish to proceed ? ");
    return lines.join(QStringLiteral("\r\n"));
}

// Uses the C locale so the month is the English three-letter form whatever the user's locale. The
// result is day, month and two-digit year, separated by dashes.
QString dateText() { return QLocale::c().toString(QDate::currentDate(), QStringLiteral("dd-MMM-yy")); }

// The path as the status banner shows it: whole up to 75 characters, else its beginning and its end.
QString shortPath(const QString &path)
{
    // Example: a 100-character path becomes its first 27 characters, then " ... ", then its last
    // 41, giving 73 characters. A path of exactly 75 characters is left whole.
    return path.size() <= 75 ? path : path.left(27) + QStringLiteral(" ... ") + path.right(41);
}

// Any kind other than DccTwin or SB5, the PowerPro included, is named PowerCab here.
QString comboWho(nce::SystemKind systemType)
{
    return systemType == nce::SystemKind::DccTwin ? QStringLiteral("DCC Twin")
           : systemType == nce::SystemKind::SB5   ? QStringLiteral("SmartBooster")
                                                  : QStringLiteral("PowerCab");
}

// Reads a backup file whole; the text, or empty with the message and title to show.
struct ReadFile {
    // An empty error means the read succeeded. title is the message box title shown with error.
    QString text, error, title;
    QString reason; // why the file could not be read
};

// Reads at most maxBytes through checkedfile. A failure fills error, title and reason and leaves
// text empty. The bytes are decoded as Latin-1, so each byte becomes exactly one character.
ReadFile readWhole(const QString &path, qint64 maxBytes)
{
    ReadFile r;
    const CheckedRead file = checkedfile::read(path, maxBytes);
    if (!file.ok()) {
        r.error = checkedfile::loadErrorText(file);
        r.title = QStringLiteral("Load Error");
        r.reason = file.reason;
        return r;
    }
    r.text = QString::fromLatin1(file.bytes);
    return r;
}

} // namespace

// Marks the backup and combined-data windows available and registers the nine menu handlers. The
// entries are enabled again on every linkChanged signal.
BackupMenus::BackupMenus(MainWindowHost &window, MorvaneState &state, LinkController &link, Settings &settings,
                         QObject *parent)
    : QObject(parent), m_window(window), m_ms(state), m_link(link), m_settings(settings), m_connection(link, state)
{
    window.setWindowAvailable(SubsystemWindow::Backups);
    window.setWindowAvailable(SubsystemWindow::ComboData);
    window.setHandler(QStringLiteral("mnuFileComboData"), [this] { mnuFileComboData_Click(); });
    window.setHandler(QStringLiteral("mnuNCESystBack"), [this] { mnuNCESystBack_Click(); });
    window.setHandler(QStringLiteral("mnuNCECnstBack"), [this] { mnuNCECnstBack_Click(); });
    window.setHandler(QStringLiteral("mnuNCEHandBack"), [this] { mnuNCEHandBack_Click(); });
    window.setHandler(QStringLiteral("mnuNCEComboBack"), [this] { mnuNCEComboBack_Click(); });
    window.setHandler(QStringLiteral("mnuNCESystRest"), [this] { mnuNCESystRest_Click(); });
    window.setHandler(QStringLiteral("mnuNCECnstRest"), [this] { mnuNCECnstRest_Click(); });
    window.setHandler(QStringLiteral("mnuNCEHandRest"), [this] { mnuNCEHandRest_Click(); });
    window.setHandler(QStringLiteral("mnuNCEComboRest"), [this] { mnuNCEComboRest_Click(); });
    connect(&link, &LinkController::linkChanged, this, &BackupMenus::showEntries);
    // The link reports failures and refusals as signals. The m_running guard means a signal that
    // arrives when none of our transfers is running does not release a hold this object never
    // took.
    connect(&link, &LinkController::transferFailed, this, [this] {
        if (m_running != Running::None)
            startFailed();
    });
    connect(&link, &LinkController::transferRefused, this, [this] {
        // The engines showed why and gave the menus back; nothing was written.
        if (m_running != Running::None)
            startFailed();
    });
    // The range window is the cab setup's; until one is given the PowerPro hand-held backup is cancelled.
    m_askCabRange = []() -> std::pair<QString, QString> { return {QStringLiteral("00"), QStringLiteral("00")}; };
    // watchEnd() is started only by handOver() and stopped when the transfer ends or fails.
    m_endWatch.setInterval(kEndWatch);
    connect(&m_endWatch, &QTimer::timeout, this, &BackupMenus::watchEnd);
}

BackupMenus::~BackupMenus()
{
    // Clears every handler so the window cannot call into this object after it is gone.
    for (const char *name : kBackupEntries)
        m_window.setHandler(QLatin1String(name), nullptr);
    m_window.setHandler(QStringLiteral("mnuFileComboData"), nullptr);
    // m_setup is a QPointer. If the setup window was deleted elsewhere, data() is null and
    // deleting it does nothing.
    delete m_setup.data();
}

void BackupMenus::mnuFileComboData_Click()
{
    // The setup window is made once and reused. It is made again only if the QPointer has been
    // cleared by its deletion.
    if (!m_setup)
        m_setup = new frmComboDataSetup(m_window, m_ms, m_settings, m_link, *this);
    m_setup->show();
    m_setup->raise();
    m_setup->activateWindow();
}

void BackupMenus::bind(LinkSession &session)
{
    // Copies the session's services, changes only restoreComboData and writes the set back, so the
    // other services keep their values.
    LinkSession::Services services = session.services();
    QPointer<BackupMenus> self(this);
    // The link calls this inside its tick; the restore starts right after the tick's step, so that no box of
    // ours holds the tick.
    services.restoreComboData = [self](const QString &path) {
        // The QPointer is checked twice: once when the link calls and again when the queued call
        // runs, since the menus may be destroyed in between.
        if (self)
            QMetaObject::invokeMethod(
                self.data(),
                [self, path] {
                    if (self)
                        self->RestoreComboData(path);
                },
                Qt::QueuedConnection);
    };
    session.setServices(services);
}

void BackupMenus::showEntries()
{
    // The entries follow the connection: a station whose memory the link can reach; the combined data only
    // behind the USB interface with memory access, captioned for the system found.
    const bool on =
        m_ms.link().bConnected && m_ms.link().bSystemFound && !(m_ms.link().bNCEUSB && !m_ms.link().bUSBMemAccess);
    for (const char *name :
         {"mnuNCESystBack", "mnuNCECnstBack", "mnuNCEHandBack", "mnuNCESystRest", "mnuNCECnstRest", "mnuNCEHandRest"})
        m_window.setItemEnabled(QLatin1String(name), on);
    const bool combo = on && m_ms.link().bUSBMemAccess;
    m_window.setItemEnabled(QStringLiteral("mnuNCEComboBack"), combo);
    m_window.setItemEnabled(QStringLiteral("mnuNCEComboRest"), combo);
    const QString who = m_ms.link().iSystemType == nce::SystemKind::DccTwin ? QStringLiteral("DCC Twin")
                        : m_ms.link().iSystemType == nce::SystemKind::SB5   ? QStringLiteral("SmartBooster")
                                                                            : QStringLiteral("PowerCab");
    m_window.setItemCaption(QStringLiteral("mnuNCEComboBack"), who + QStringLiteral(" Combo &Backup"));
    m_window.setItemCaption(QStringLiteral("mnuNCEComboRest"), who + QStringLiteral(" Combo &Restore"));
}

// Backups pass "Data Access Error" as the title and restores pass "Connection Error".
bool BackupMenus::connectedOrSay(const QString &title)
{
    if (m_ms.link().bSystemFound && m_ms.link().bConnected)
        return true;
    m_window.messages().MsgBoxCentre(CommonTexts::NotConnected, Msg::Exclamation, title);
    return false;
}

// A click while a transfer of ours runs does nothing more; one while the station is held by a scan (or a scan
// waiting for the panels to close) says so instead of doing nothing, under the title every window gives it.
bool BackupMenus::busyOrSay()
{
    if (!busy())
        return false;
    // A click while our own transfer runs returns true without a message. The box appears only
    // when something else holds the station.
    if (m_running == Running::None)
        m_window.messages().MsgBoxCentre(CommonTexts::StationNotFree, Msg::Exclamation,
                                         QStringLiteral("Data Access Error"));
    return true;
}

// Besides a lockout or our own transfer, a manual combined restore or an automatic load in
// progress also counts as busy.
bool BackupMenus::busy()
{
    // A transfer of ours that has just ended is settled first, so that a click right after it is not lost.
    if (m_running != Running::None)
        watchEnd();
    return transferLockout::stationTaken(m_window, m_link, m_ms) || m_running != Running::None ||
           m_ms.link().bManComboRest || m_ms.link().bLoadComboSyst;
}

// The wait cursor set here stays until the granted step or release() clears it. On a timeout, the
// failure branch releases everything and emits transferEnded so listeners see the attempt end.
void BackupMenus::whenGranted(std::function<void()> next)
{
    // The link tick grants the station on a full cycle; a grant that does not come in time gives everything
    // back.
    m_window.widget().setCursor(Qt::WaitCursor);
    ::whenGranted(m_link, this, m_linkHold, std::move(next), [this] {
        release();
        m_window.messages().MsgBoxCentre(CommonTexts::StationNotFree, Msg::Exclamation,
                                         QStringLiteral("Data Access Error"));
        emit transferEnded();
    });
}

// Without USB memory access a restore file is checked as a PowerPro file, whatever iSystemType
// says.
nce::SystemKind BackupMenus::checkedSystem() const
{
    return m_ms.link().bUSBMemAccess ? m_ms.link().iSystemType : nce::SystemKind::PowerPro;
}

// Only the three USB-connected systems have a prefix. It is used for the handheld backup's file
// name on those systems.
QString BackupMenus::systemPrefix() const
{
    switch (m_ms.link().iSystemType) {
    case nce::SystemKind::PowerCab:
        return QStringLiteral("NCE-PwrCab");
    case nce::SystemKind::SB5:
        return QStringLiteral("NCE-SmBst5");
    case nce::SystemKind::DccTwin:
        return QStringLiteral("NCE-DCCTwn");
    default:
        return {};
    }
}

// ---- Backups -----------------------------------------------------------------------------------------------

void BackupMenus::mnuNCESystBack_Click() { backupEntry(Kind::System); }
void BackupMenus::mnuNCECnstBack_Click() { backupEntry(Kind::Consist); }
void BackupMenus::mnuNCEHandBack_Click() { backupEntry(Kind::Handheld); }
void BackupMenus::mnuNCEComboBack_Click() { backupEntry(Kind::Combo); }

// The menus are locked before the grant is requested. startBackup() runs only once the link grants
// the station.
void BackupMenus::backupEntry(Kind kind)
{
    if (!connectedOrSay(QStringLiteral("Data Access Error")) || busyOrSay())
        return;
    if (kind == Kind::Combo && !m_ms.link().bUSBMemAccess)
        return; // the entry is off on such a connection
    transferLockout::lockOut(m_window, m_link);
    whenGranted([this, kind] { startBackup(kind); });
}

void BackupMenus::startBackup(Kind kind)
{
    // small selects the address ranges of the USB-connected systems instead of the PowerPro's.
    const bool small = m_ms.link().bUSBMemAccess;
    std::uint32_t start = 0, end = 0;
    QString caption;
    QString name; // the hand-held backup's file name, as the save box offers it
    nce::MemArea area = nce::MemArea::Memory;
    switch (kind) {
    case Kind::System:
        area = nce::MemArea::System;
        caption = kSystemCaption;
        start = !small                                                 ? nce::mem::kPowerProSetup
                : m_ms.link().iSystemType == nce::SystemKind::PowerCab ? nce::mem::kPowerCabSetup
                                                                       : nce::mem::kSmallSetup;
        end = !small                                                 ? nce::mem::kPowerProSetupEnd
              : m_ms.link().iSystemType == nce::SystemKind::PowerCab ? nce::mem::kPowerCabSetupEnd
                                                                     : nce::mem::kSmallSetupEnd;
        break;
    case Kind::Consist:
        area = nce::MemArea::Consists;
        caption = kConsistCaption;
        start = small ? nce::kUsbConsistArea : nce::mem::kPowerProConsistLead;
        end = small ? nce::mem::kUsbConsistsEnd : nce::mem::kPowerProConsistEnd;
        break;
    case Kind::Handheld: {
        area = nce::MemArea::Cabs;
        caption = kHandCaption;
        // For a PowerPro the cab range comes from the asking window. The file name uses the two
        // cab strings exactly as they were returned.
        if (!small) {
            const auto [first, last] = m_askCabRange();
            m_firstCab = first;
            m_lastCab = last;
            name = QStringLiteral("NCE-PwrPro-Hand-") + first + QLatin1Char('-') + last + QStringLiteral("-Backup-") +
                   dateText() + QStringLiteral(".mbk");
        } else if (nce::isUsbSystem(m_ms.link().iSystemType)) {
            m_firstCab =
                m_ms.link().iSystemType == nce::SystemKind::DccTwin ? QStringLiteral("0") : QStringLiteral("2");
            m_lastCab =
                m_ms.link().iSystemType == nce::SystemKind::PowerCab ? QStringLiteral("5") : QStringLiteral("7");
            name = systemPrefix() + QStringLiteral("-Hand-0") + m_firstCab + QStringLiteral("-0") + m_lastCab +
                   QStringLiteral("-Backup-") + dateText() + QStringLiteral(".mbk");
        } else {
            // The cab scan has not said which system this is, so its cab pages are not known.
            release();
            m_window.messages().MsgBoxCentre(QStringLiteral("NCE System not yet identified - Please try again  "),
                                             Msg::Exclamation, QStringLiteral("Data Access Error"));
            return;
        }
        // Each cab takes a 256-byte page. Example on a USB PowerCab: cabs 2 to 5 give start 512
        // and end 5×256+255 = 1535. A PowerPro adds kSerialCabPageBase to both.
        const int first = m_firstCab.toInt(), last = m_lastCab.toInt();
        // Only a PowerPro range starting at cab 0 is abandoned. The default ask returns "00",
        // which converts to 0, so it ends here and gives the station back.
        if (first == 0 && !small) {
            release();
            return;
        }
        const std::uint32_t base = small ? 0 : nce::kSerialCabPageBase;
        start = base + 256u * static_cast<std::uint32_t>(first);
        end = base + 256u * static_cast<std::uint32_t>(last) + 255;
        break;
    }
    case Kind::Combo:
        area = nce::MemArea::Combined;
        caption =
            m_ms.link().iSystemType == nce::SystemKind::DccTwin ? QStringLiteral("NCE Data Transfer - DCC Twin Status")
            : m_ms.link().iSystemType == nce::SystemKind::SB5 ? QStringLiteral("NCE Data Transfer - Sm'Booster Status")
                                                              : QStringLiteral("NCE Data Transfer - PowerCab Status");
        // The combined area begins at the PowerCab's setup for a PowerCab, or at the small setup
        // for the others, and always ends at kComboEnd.
        start = m_ms.link().iSystemType == nce::SystemKind::PowerCab ? nce::mem::kPowerCabSetup : nce::mem::kSmallSetup;
        end = nce::mem::kComboEnd;
        break;
    }
    // handOver() shows the wait window with the caption and records Running::Backup before the
    // link starts the read.
    handOver(Running::Backup, caption,
             [&] { return m_link.nceMemoryRead({.area = area, .start = start, .end = end, .fileName = name}); });
}

// ---- Restores ----------------------------------------------------------------------------------------------

void BackupMenus::mnuNCESystRest_Click() { restoreEntry(Kind::System); }
void BackupMenus::mnuNCECnstRest_Click() { restoreEntry(Kind::Consist); }
void BackupMenus::mnuNCEHandRest_Click() { restoreEntry(Kind::Handheld); }
void BackupMenus::mnuNCEComboRest_Click() { restoreEntry(Kind::Combo); }

void BackupMenus::restoreEntry(Kind kind)
{
    // Both checks come before the lockout, so a refused click takes nothing that would need giving
    // back.
    if (!connectedOrSay(QStringLiteral("Connection Error")) || busyOrSay())
        return;
    if (kind == Kind::Combo && !m_ms.link().bUSBMemAccess)
        return;
    transferLockout::lockOut(m_window, m_link);
    // Records the connection this restore began on. sameConnection() checks it again after each
    // box the user answers.
    m_connection.start();
    whenGranted([this, kind] {
        // The combined restore skips the confirmation and goes straight to its file box. The other
        // kinds confirm first.
        if (kind == Kind::Combo)
            chooseComboFile();
        else
            confirmRestore(kind);
    });
}

void BackupMenus::confirmRestore(Kind kind)
{
    // The grant left the wait cursor on; it is cleared while the user answers the box.
    m_window.widget().unsetCursor();
    const QString what = kind == Kind::Consist    ? QStringLiteral("of the selected Consist parameters  ")
                         : kind == Kind::Handheld ? QStringLiteral("of all saved Handheld Cab parameters  ")
                                                  : QString();
    if (m_window.messages().MsgBoxCentre(confirmText(what), Msg::YesNo | Msg::Question,
                                         QStringLiteral("Confirm Action")) != Msg::Yes) {
        release();
        return;
    }
    if (!sameConnection())
        return;
    // The PowerPro's polls stop while the user chooses the file, as they will for the restore.
    if (kind != Kind::System && !m_ms.link().bUSBMemAccess)
        suspendPolls();
    // If a later step refuses, release() returns the suspended polls through giveBackPolls().
    chooseRestoreFile(kind);
}

void BackupMenus::suspendPolls() { m_link.suspendPolls(); }

bool BackupMenus::sameConnection()
{
    if (sameConnectionOrSay(m_connection, m_window))
        return true;
    // Only what the entry took goes back. The server's memory access is not the entry's: a transfer of the
    // connection found meanwhile (its start-up reads) may hold it, and would lose the station under it.
    release();
    return false;
}

void BackupMenus::chooseRestoreFile(Kind kind)
{
    SaveRequest req;
    req.title = kind == Kind::System    ? QStringLiteral("Restore NCE System Backup")
                : kind == Kind::Consist ? QStringLiteral("Restore NCE Consist Backup")
                                        : QStringLiteral("Restore NCE Handheld Backup");
    // The box opens in the last backup folder, or in the item list folder when none is saved.
    req.initialDir = m_settings.GetSetting(QStringLiteral("Main"), QStringLiteral("LastBackDir"), m_ms.sItemListDir);
    req.filter = kMbkFilter;
    req.defaultExt = QStringLiteral("mbk");
    req.helpTopic = HelpTopic::Backups;
    const QString path = FileDialogs::openPath(m_window.widget(), req);
    if (path.isEmpty()) {
        release();
        return;
    }
    // The folder is remembered before the connection check, so it is kept even if the restore
    // stops there.
    m_settings.SaveSetting(QStringLiteral("Main"), QStringLiteral("LastBackDir"), QFileInfo(path).absolutePath());
    if (!sameConnection())
        return;

    auto refuse = [this](const QString &text, const QString &title) {
        m_window.messages().MsgBoxCentre(text, Msg::Exclamation, title);
        release();
    };
    // The read is capped at kMemoryBackupMax. checkRestoreFile() then tests the text against the
    // restore kind and system, and yields the text and address range to write.
    const ReadFile read = readWhole(path, checkedfile::kMemoryBackupMax);
    if (!read.error.isEmpty()) {
        refuse(read.error, read.title);
        return;
    }
    const RestoreKind restoreKind = kind == Kind::System    ? RestoreKind::System
                                    : kind == Kind::Consist ? RestoreKind::Consist
                                                            : RestoreKind::Handheld;
    const RestoreFile checked = backup::checkRestoreFile(restoreKind, read.text, checkedSystem());
    if (!checked.ok()) {
        refuse(checked.error, QStringLiteral("Incorrect File Format"));
        return;
    }
    startRestore(kind, checked.text, checked.start, checked.end);
}

void BackupMenus::startRestore(Kind kind, const QString &text, std::uint32_t start, std::uint32_t end)
{
    m_window.widget().setCursor(Qt::WaitCursor);
    // Each kind records its own Running value so that ended() knows its follow-up: consists are
    // reloaded and cabs rescanned. The Combo case starts nothing here, because the combined data
    // goes through startComboRestore().
    switch (kind) {
    case Kind::System:
        handOver(Running::Restore, kSystemCaption, [&] {
            return m_link.nceMemoryWrite({nce::MemArea::System, start, end, text});
        });
        break;
    case Kind::Consist:
        handOver(Running::ConsistRestore, kConsistCaption, [&] {
            return m_link.nceMemoryWrite({nce::MemArea::Consists, start, end, text});
        });
        break;
    case Kind::Handheld:
        handOver(Running::HandRestore, kHandCaption, [&] {
            // A DCC Twin on USB memory access writes handheld pages for the Twin. Every other
            // system uses the ordinary restore purpose.
            const bool twin = m_ms.link().bUSBMemAccess && m_ms.link().iSystemType == nce::SystemKind::DccTwin;
            return m_link.nceCabMemWrite(
                {nce::MemArea::Cabs, start, end, text, twin ? WritePurpose::TwinHandheld : WritePurpose::Restore});
        });
        break;
    case Kind::Combo:
        break;
    }
}

void BackupMenus::chooseComboFile()
{
    m_window.widget().unsetCursor();
    SaveRequest req;
    req.title = QStringLiteral("Restore NCE System Backup");
    req.initialDir = m_settings.GetSetting(QStringLiteral("Main"), QStringLiteral("LastComboDir"), m_ms.sItemListDir);
    req.filter = kCbkFilter;
    req.defaultExt = QStringLiteral("cbk");
    req.helpTopic = HelpTopic::Backups;
    const QString path = FileDialogs::openPath(m_window.widget(), req);
    if (path.isEmpty()) {
        release();
        return;
    }
    m_settings.SaveSetting(QStringLiteral("Main"), QStringLiteral("LastComboDir"), QFileInfo(path).absolutePath());
    if (!sameConnection())
        return;
    // Unlike the other restores, the combined file is checked against the reported iSystemType,
    // not against checkedSystem().
    const ReadFile read = readWhole(path, checkedfile::kComboBackupMax);
    // title is set to the format title even when the check passes. It is shown only if error is
    // non-empty.
    QString error = read.error, title = read.title;
    if (error.isEmpty()) {
        const RestoreFile checked = backup::checkRestoreFile(RestoreKind::Combo, read.text, m_ms.link().iSystemType);
        error = checked.error;
        title = QStringLiteral("Incorrect File Format");
    }
    if (!error.isEmpty()) {
        m_window.messages().MsgBoxCentre(error, Msg::Exclamation, title);
        release();
        return;
    }
    // The link's next full cycle finds the file again and restores it; the menus stay locked meanwhile.
    m_settings.SaveSetting(QStringLiteral("Main"), QStringLiteral("LastComboFile"), path);
    // Nothing is released on this path. The lockout and hold stay until the restore ends or is
    // turned off.
    m_link.startComboRestore();
}

void BackupMenus::RestoreComboData(const QString &path)
{
    // A manual restore takes precedence. The automatic one counts only when auto-load is set and
    // no manual restore is pending. A queued call that finds neither flag set does nothing.
    const bool manual = m_ms.link().bManComboRest;
    const bool automatic = m_ms.link().bLoadComboSyst && !manual;
    if (!manual && !automatic)
        return;
    const ReadFile read = readWhole(path, checkedfile::kComboBackupMax);
    if (!read.error.isEmpty()) {
        // The first text is used only when the read failed with the "Load Error" title and an
        // error text that starts with "Error". Any other failure gets the second text. The reason,
        // if any, is appended after a blank line.
        QString text = read.title == QLatin1String("Load Error") && read.error.startsWith(QLatin1String("Error"))
                           ? QStringLiteral("Error 75\r\nBad Filename or Cannot Access Selected Combo File   ")
                           : QStringLiteral("Device I/O Error 57    ");
        if (!read.reason.isEmpty())
            text += QStringLiteral("\r\n\r\n") + read.reason;
        m_window.messages().MsgBoxCentre(text + QStringLiteral("\r\n\r\nAuto System Restore will be disabled   "),
                                         Msg::Exclamation, QStringLiteral("Load Error"));
        // A file that cannot be read also turns automatic loading off: in the link, in the saved
        // setting and in the menu check mark.
        comboRestoreOff(true);
        return;
    }
    const RestoreFile checked = backup::checkRestoreFile(RestoreKind::Combo, read.text, m_ms.link().iSystemType);
    if (!checked.ok()) {
        // The automatic restore says nothing and tries again at the next connection.
        if (manual)
            m_window.messages().MsgBoxCentre(
                QStringLiteral("   System Restore Error   \r\n\r\nSpecified File is not a Combo Backup   \r\n"
                               "File for this type of NCE System  \r\n\r\nSystem Restore will not proceed   "),
                Msg::Exclamation, QStringLiteral("Incorrect File Format"));
        // A wrong format leaves automatic loading on, so the next connection tries the same file
        // again.
        comboRestoreOff(false);
        return;
    }
    // The banner's text is kept in m_scanText so that ended() can put it back when the restore
    // finishes.
    if (auto *label = m_window.pbxCabScan()->findChild<QLabel *>(QStringLiteral("lblCabScan"))) {
        m_scanText = label->text();
        label->setText(QStringLiteral("Restoring : ") + shortPath(path));
    }
    m_window.pbxCabScan()->show();
    startComboRestore(checked.text, checked.start, checked.end, automatic);
}

// Returns false without starting when a transfer of ours is running or the link is busy. It does
// not pass through the lockout or grant steps used by the menu entries.
bool BackupMenus::restoreComboNow(const QString &text, std::uint32_t start, std::uint32_t end)
{
    if (running() || m_link.transferBusy())
        return false;
    return startComboRestore(text, start, end, false);
}

// automatic decides both the engine's afterConnect flag and whether the wait window is loaded as a
// banner. The result is true only when the start left m_running set, that is, when the link
// neither refused nor failed it during handOver().
bool BackupMenus::startComboRestore(const QString &text, std::uint32_t start, std::uint32_t end, bool automatic)
{
    m_window.widget().setCursor(Qt::WaitCursor);
    const QString caption =
        QStringLiteral("NCE Data Transfer - ") + comboWho(m_ms.link().iSystemType) + QStringLiteral(" Status");
    handOver(
        Running::ComboRestore, caption,
        [&] {
            // The engine ends quietly only for the restore after connecting; one the user chose is reported.
            return m_link.nceMemoryWrite(
                {.area = nce::MemArea::Combined, .start = start, .end = end, .text = text, .afterConnect = automatic});
        },
        automatic);
    return m_running == Running::ComboRestore;
}

void BackupMenus::comboRestoreOff(bool switchAutoOff)
{
    // The manual flag is read before the link ends the restore, so the release below follows the
    // flag as it was during the restore.
    const bool manual = m_ms.link().bManComboRest;
    m_link.endComboRestore();
    if (switchAutoOff) {
        m_link.setComboAutoLoad(false);
        m_settings.SaveSetting(QStringLiteral("Main"), QStringLiteral("ComboLoadAuto"), QStringLiteral("0"));
        m_window.setItemChecked(QStringLiteral("mnuFileComboData"), false);
    }
    // A restore the user chose took the menus and the link: both come back.
    if (manual)
        release();
}

// ---- Shared ------------------------------------------------------------------------------------------------

void BackupMenus::release()
{
    // Undoes everything an entry took. It runs on every cancel and refusal, so those paths leave
    // the menus, operate entries and polls as they were before the click.
    m_window.widget().unsetCursor();
    m_link.giveBack(m_linkHold);
    transferLockout::releaseMenus(m_window, m_link);
    transferLockout::setOperateEntries(m_window, true);
    giveBackPolls();
}

void BackupMenus::reloadAfterRestore()
{
    m_link.reloadConsists();
    m_link.askCabRescan();
}

void BackupMenus::giveBackPolls() { m_link.givePollsBack(); }

// The wait window is loaded and m_running set before the link starts. A failure signal raised
// during the start therefore finds the transfer recorded and runs startFailed().
void BackupMenus::handOver(Running kind, const QString &caption, const std::function<bool()> &start, bool banner)
{
    frmWaitNCEData::load(m_window.widget(), caption, banner);
    m_running = kind;
    if (!m_link.startWithHold(m_linkHold, start)) {
        // The refusal text is taken before startFailed() runs, then shown only when the link gave
        // one.
        const QString why = m_link.transferRefusal();
        startFailed();
        if (!why.isEmpty())
            m_window.messages().MsgBoxCentre(why, Msg::Exclamation, QStringLiteral("Data Access Error"));
        return;
    }
    // A start the link refused or failed on the way has already given everything back.
    if (m_running != Running::None)
        m_endWatch.start();
}

void BackupMenus::startFailed()
{
    // Nothing reached the station: everything this menu took goes back.
    m_endWatch.stop();
    // m_running is cleared before anything is given back, so busy() and the failure handlers no
    // longer see a transfer of ours.
    const Running was = m_running;
    m_running = Running::None;
    m_link.resetTransferArea();
    frmWaitNCEData::unload(m_window.widget());
    if (was == Running::ComboRestore) {
        // A restore the user chose gives the menus back; the one after connecting lets the start-up go on.
        comboRestoreOff(false);
        ended(was);
        m_link.giveBack(m_linkHold);
    } else {
        release();
    }
    emit transferEnded();
}

void BackupMenus::watchEnd()
{
    // Runs on each timer tick and from busy(). It returns until the link reports that no transfer
    // is in progress.
    if (m_link.transferBusy())
        return;
    m_endWatch.stop();
    const Running was = m_running;
    m_running = Running::None;
    // Clears m_running first, then does the kind's follow-up and emits transferEnded.
    ended(was);
    emit transferEnded();
}

void BackupMenus::ended(Running kind)
{
    // Backups and the system restore need no follow-up.
    switch (kind) {
    case Running::ConsistRestore:
        // The station's consists changed: they are read into the tables again.
        m_link.reloadConsists();
        break;
    case Running::HandRestore:
        // Every cab is scanned again.
        m_link.giveBack(m_linkHold);
        m_link.askCabRescan();
        break;
    case Running::ComboRestore:
        // Whatever the outcome, the start-up chain goes on and the banner goes.
        m_link.endComboRestore();
        // The banner text is restored only when RestoreComboData() saved one. A restore started
        // through restoreComboNow() saved none, so the label is left as it is.
        if (auto *label = m_window.pbxCabScan()->findChild<QLabel *>(QStringLiteral("lblCabScan"));
            label && !m_scanText.isEmpty())
            label->setText(m_scanText);
        m_scanText.clear();
        m_window.pbxCabScan()->hide();
        m_window.widget().unsetCursor();
        break;
    default:
        break;
    }
}
