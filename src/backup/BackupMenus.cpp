#include "backup/BackupMenus.h"

#include "backup/ConsistRestoreFile.h"
#include "backup/FileDialogs.h"
#include "backup/TransferLockout.h"
#include "backup/frmWaitNCEData.h"
#include "core/MorvaneState.h"
#include "core/frmMorvane.h"
#include "link/CommandServer.h"
#include "link/LinkController.h"
#include "platform/MessageService.h"
#include "platform/Settings.h"
#include "server/NceProtocol.h"

#include <QFile>
#include <QFileInfo>
#include <QPointer>

namespace {

const QString kConsistCaption = QStringLiteral("NCE Data Transfer - Consist Status");
const QString kNotConnected = QStringLiteral("NCE Command Station Not Connected  ");
const QString kNotFree = QStringLiteral("The Command Station did not become free - Please try again  ");
constexpr auto kEndWatch = std::chrono::milliseconds(100);

QString confirmText()
{
    return QStringList{QStringLiteral("Please ensure that all locomotives under control   "),
                       QStringLiteral("are stopped before proceeding with the restoration   "),
                       QStringLiteral("of the selected Consist parameters  "),
                       QString(),
                       QStringLiteral("No NCE Cabs should be operated during this period   "),
                       QString(),
                       QStringLiteral("Do you wish to proceed ? ")}
        .join(QStringLiteral("\r\n"));
}

} // namespace

BackupMenus::BackupMenus(frmMorvane &window, MorvaneState &state, LinkController &link, Settings &settings,
                         QObject *parent)
    : QObject(parent)
    , m_window(window)
    , m_ms(state)
    , m_link(link)
    , m_settings(settings)
{
    window.setHandler(QStringLiteral("mnuNCECnstBack"), [this] { mnuNCECnstBack_Click(); });
    window.setHandler(QStringLiteral("mnuNCECnstRest"), [this] { mnuNCECnstRest_Click(); });
    connect(&link, &LinkController::linkChanged, this, &BackupMenus::showEntries);
    connect(&link, &LinkController::transferFailed, this, [this] {
        if (m_running != Running::None)
            startFailed();
    });
    connect(&link, &LinkController::transferRefused, this, [this] {
        // The engines showed why and gave the menus back; nothing was written.
        if (m_running != Running::None)
            startFailed();
    });
    m_endWatch.setInterval(kEndWatch);
    connect(&m_endWatch, &QTimer::timeout, this, &BackupMenus::watchEnd);
}

BackupMenus::~BackupMenus()
{
    for (const char *name : {"mnuNCECnstBack", "mnuNCECnstRest"})
        m_window.setHandler(QLatin1String(name), nullptr);
}

void BackupMenus::showEntries()
{
    // The entries follow the connection: a station whose memory the link can reach.
    const bool on = m_ms.bConnected && m_ms.bSystemFound && !(m_ms.bNCEUSB && !m_ms.bUSBMemAccess);
    for (const char *name : {"mnuNCECnstBack", "mnuNCECnstRest"})
        m_window.setItemEnabled(QLatin1String(name), on);
}

bool BackupMenus::connectedOrSay(const QString &title)
{
    if (m_ms.bSystemFound && m_ms.bConnected)
        return true;
    m_window.messages().MsgBoxCentre(kNotConnected, Msg::Exclamation, title);
    return false;
}

// A click while a transfer of ours runs does nothing more; one while the station is held by a scan (or a scan
// waiting for the panels to close) says so instead of doing nothing.
bool BackupMenus::busyOrSay(const QString &title)
{
    if (!busy())
        return false;
    if (m_running == Running::None && !m_link.transferBusy())
        m_window.messages().MsgBoxCentre(kNotFree, Msg::Exclamation, title);
    return true;
}

bool BackupMenus::busy()
{
    // A transfer of ours that has just ended is settled first, so that a click right after it is not lost.
    if (m_running != Running::None)
        watchEnd();
    return m_ms.bNCECabRescan || m_ms.bNCECabs || !m_window.itemEnabled(QStringLiteral("mnuNCE"))
           || m_running != Running::None || m_link.transferBusy();
}

void BackupMenus::whenGranted(std::function<void()> next)
{
    // The link tick grants the station on a full cycle; a grant that does not come in time gives everything
    // back. What follows runs after the tick's step, so that no box or dialog holds the tick.
    m_window.setCursor(Qt::WaitCursor);
    QPointer<BackupMenus> self(this);
    m_link.requestExclusiveAccess([self, next = std::move(next)](bool granted) {
        if (!self)
            return;
        QMetaObject::invokeMethod(
            self.data(),
            [self, next, granted] {
                if (granted) {
                    next();
                    return;
                }
                self->release();
                self->m_window.messages().MsgBoxCentre(kNotFree, Msg::Exclamation,
                                                       QStringLiteral("Data Access Error"));
            },
            Qt::QueuedConnection);
    });
}

void BackupMenus::mnuNCECnstBack_Click()
{
    if (!connectedOrSay(QStringLiteral("Data Access Error")) || busyOrSay(QStringLiteral("Data Access Error")))
        return;
    transferLockout::lockOut(m_window, m_ms);
    whenGranted([this] { startBackup(); });
}

void BackupMenus::startBackup()
{
    const bool small = m_ms.bUSBMemAccess;
    const std::uint32_t start = small ? nce::kUsbConsistArea : nce::mem::kPowerProConsistLead;
    const std::uint32_t end = small ? nce::mem::kUsbConsistsEnd : nce::mem::kPowerProConsistEnd;
    m_ms.iNCEMemArea = 3;
    m_ms.bGoNBackup = true;
    handOver(Running::Backup, [&] { return m_link.nceMemoryRead(start, end); });
}

void BackupMenus::mnuNCECnstRest_Click()
{
    if (!connectedOrSay(QStringLiteral("Connection Error")) || busyOrSay(QStringLiteral("Connection Error")))
        return;
    transferLockout::lockOut(m_window, m_ms);
    whenGranted([this] { confirmRestore(); });
}

void BackupMenus::confirmRestore()
{
    m_window.unsetCursor();
    if (m_window.messages().MsgBoxCentre(confirmText(), Msg::YesNo | Msg::Question,
                                         QStringLiteral("Confirm Action"))
        != Msg::Yes) {
        release();
        return;
    }
    // The PowerPro's polls stop while the user chooses the file, as they will for the restore.
    if (!m_ms.bUSBMemAccess && !m_ms.bPollSuspended && m_link.server()) {
        m_link.server()->setNumberAIUs(0);
        m_link.server()->setNumberCabs(0);
        m_ms.bPollSuspended = true;
    }
    chooseRestoreFile();
}

void BackupMenus::chooseRestoreFile()
{
    SaveRequest req;
    req.title = QStringLiteral("Restore NCE Consist Backup");
    req.initialDir = m_settings.GetSetting(QStringLiteral("Main"), QStringLiteral("LastBackDir"), m_ms.sItemListDir);
    req.filter = QStringLiteral("Backup Files (Plain Text) (*.mbk)|*.mbk|Plain Text Files (*.txt)|*.txt|"
                                "All Files (*.*)|*.*");
    req.defaultExt = QStringLiteral("mbk");
    const QString path = FileDialogs::openPath(m_window, req);
    if (path.isEmpty()) {
        release();
        return;
    }
    m_settings.SaveSetting(QStringLiteral("Main"), QStringLiteral("LastBackDir"), QFileInfo(path).absolutePath());

    auto refuse = [this](const QString &text, const QString &title) {
        m_window.messages().MsgBoxCentre(text, Msg::Exclamation, title);
        release();
        if (m_link.server())
            m_link.server()->setNCEMemAccess(false);
    };
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        refuse(QStringLiteral("Error 75\r\nBad Filename or Cannot Access Selected File"), QStringLiteral("Load Error"));
        return;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        refuse(QStringLiteral("Device I/O Error"), QStringLiteral("Load Error"));
        return;
    }
    const ConsistRestoreFile checked = backup::checkConsistFile(QString::fromLatin1(bytes), m_ms.bUSBMemAccess);
    if (!checked.ok()) {
        refuse(checked.error, QStringLiteral("Incorrect File Format"));
        return;
    }
    m_window.setCursor(Qt::WaitCursor);
    m_ms.iNCEMemArea = 3;
    handOver(Running::Restore, [&] { return m_link.nceMemoryWrite(checked.text, checked.start, checked.end); });
}

void BackupMenus::release()
{
    m_window.unsetCursor();
    m_ms.bCabAutoPoll = true;
    transferLockout::releaseMenus(m_window, m_ms);
    transferLockout::setOperateEntries(m_window, true);
    giveBackPolls();
}

void BackupMenus::giveBackPolls()
{
    if (!m_ms.bPollSuspended)
        return;
    if (m_link.server()) {
        m_link.server()->setNumberAIUs(m_ms.iNumDetAIUs);
        m_link.server()->setNumberCabs(m_ms.iNumDetCabs);
    }
    m_ms.bPollSuspended = false;
}

void BackupMenus::handOver(Running kind, const std::function<bool()> &start)
{
    frmWaitNCEData::load(m_window, kConsistCaption);
    m_running = kind;
    if (!start()) {
        startFailed();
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
    m_running = Running::None;
    m_ms.bGoNBackup = false;
    m_ms.iNCEMemArea = 0;
    frmWaitNCEData::unload(m_window);
    release();
}

void BackupMenus::watchEnd()
{
    if (m_link.transferBusy())
        return;
    m_endWatch.stop();
    const Running ended = m_running;
    m_running = Running::None;
    if (ended == Running::Restore) {
        // The station's consists changed: they are read into the tables again.
        m_ms.bLoadedCnst = false;
        m_ms.bLoadNCECnst = true;
    }
}
