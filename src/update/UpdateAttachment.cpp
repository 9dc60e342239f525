#include "update/UpdateAttachment.h"

#include "core/MainWindowHost.h"
#include "core/MenuLocks.h"
#include "core/MorvaneState.h"
#include "link/LinkAttach.h"
#include "link/LinkSession.h"
#include "platform/BoundedWait.h"
#include "platform/MessageService.h"
#include "platform/Settings.h"
#include "update/CheckLogQuery.h"
#include "update/CheckLogRequest.h"
#include "update/UpdateSchedule.h"
#include "update/UpdateServer.h"
#include "update/VersionFetch.h"
#include "update/clsFTP.h"
#include "update/frmCheckUpdate.h"
#include "update/frmSupport.h"
#include "update/frmWaitChkUpdt.h"

#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

namespace {
const QString kMain = QStringLiteral("Main");
const QString CRLF = QStringLiteral("\r\n");
} // namespace

UpdateAttachment::UpdateAttachment(MainWindowHost &window, MorvaneState &state, Settings &settings, QObject *parent)
    : QObject(parent), m_window(window), m_ms(state), m_ctx{settings, state, window.widget(), ProgramVersion(), UpdateTimings{}, nullptr, {},
                                                         [] { return QDate::currentDate(); }},
      m_checkLog(new CheckLogRequest(this))
{
    window.setHandler(QStringLiteral("mnuHelpUpdate"), [this] { mnuHelpUpdate_Click(); });
    window.setHandler(QStringLiteral("mnuHelpSupport"), [this] { mnuHelpSupport_Click(); });
    window.setWindowAvailable(SubsystemWindow::Updates);
    window.setWindowAvailable(SubsystemWindow::Support);
}

UpdateAttachment::~UpdateAttachment()
{
    m_window.setHandler(QStringLiteral("mnuHelpUpdate"), nullptr);
    m_window.setHandler(QStringLiteral("mnuHelpSupport"), nullptr);
    if (m_link) {
        LinkSession::Services services = m_link->session().services();
        services.checkForUpdate = nullptr;
        m_link->session().setServices(services);
    }
    delete m_update.data();
    delete m_support.data();
}

void UpdateAttachment::bindLink(LinkAttach &link)
{
    m_link = &link;
    LinkSession::Services services = link.session().services();
    // The link asks once per program run, inside its tick; the check runs after the tick, so that the link keeps
    // serving the command queue while the check waits on the network.
    services.checkForUpdate = [self = QPointer(this)] {
        QTimer::singleShot(0, self, [self] {
            if (self)
                self->CheckForUpdate();
        });
    };
    link.session().setServices(services);
}

frmCheckUpdate *UpdateAttachment::updateWindow() const { return m_update; }

frmSupport *UpdateAttachment::supportWindow() const { return m_support; }

frmCheckUpdate *UpdateAttachment::openUpdateWindow()
{
    if (!m_update)
        m_update = new frmCheckUpdate(m_ctx, &m_window.widget());
    return m_update;
}

void UpdateAttachment::mnuHelpUpdate_Click()
{
    frmCheckUpdate *w = openUpdateWindow();
    w->show();
    w->raise();
    w->activateWindow();
}

void UpdateAttachment::mnuHelpSupport_Click()
{
    // One support window at a time: a second click brings the open one to the front.
    if (m_support) {
        m_support->raise();
        m_support->activateWindow();
        return;
    }
    m_ms.iOpenEditors -= 1000;
    m_window.locks().SetDialogLock();
    m_support = new frmSupport(m_ctx, &m_window.widget());
    connect(m_support, &frmSupport::closedByUser, this, [this] {
        m_ms.iOpenEditors += 1000;
        m_window.locks().SetDialogLock();
    });
    m_support->show();
}

void UpdateAttachment::CheckForUpdate()
{
    struct Ended {
        UpdateAttachment *self;
        ~Ended()
        {
            self->m_checking = false;
            emit self->checkEnded();
        }
    };
    if (m_checking)
        return;
    m_checking = true;
    Ended ended{this};

    Settings &s = m_ctx.settings;
    const UpdateServer server = UpdateServer::fromSettings(s);
    // Without a server there is nothing to check against; the schedule is left as it stands.
    if (!server.configured())
        return;
    const QDate today = m_ctx.today();
    const auto due = UpdateSchedule::scheduledDue(s.GetSetting(kMain, QStringLiteral("ChkFreq"), QStringLiteral("0")),
                                                  s.GetSetting(kMain, QStringLiteral("ChkLast"), QStringLiteral("0")),
                                                  today);
    if (due.writeFreq)
        s.SaveSetting(kMain, QStringLiteral("ChkFreq"), *due.writeFreq);
    if (due.writeLast)
        s.SaveSetting(kMain, QStringLiteral("ChkLast"), *due.writeLast);
    if (due.accessType)
        m_autoAccessType = *due.accessType;
    if (!due.due)
        return;

    QPointer<frmWaitChkUpdt> wait = new frmWaitChkUpdt(&m_window.widget());
    wait->setAttribute(Qt::WA_DeleteOnClose);
    wait->show();
    const auto closeWait = [&wait] {
        if (wait)
            wait->close();
    };
    const auto hold = [&](const QString &line) {
        if (wait)
            wait->lblConnect->setText(line);
        BoundedWait::until([] { return false; }, m_ctx.timings.hold);
        closeWait();
    };

    const QString query = BuildCheckLogQuery(m_autoAccessType, SystemDetails::forCheckLog(m_ctx.version, m_ms.link(), s));
    const bool sent = m_checkLog->SendCheckLog(server.host, server.webPort, CheckLogRequestText(query, server.host),
                                               m_ctx.timings.earliest, m_ctx.timings.latest, [&wait] {
                                                   if (wait)
                                                       wait->lblConnect->setText(
                                                           QStringLiteral("Checking for Morvane Updates ... Connected"));
                                               });
    if (!sent) {
        hold(QStringLiteral("Checking for Morvane Updates ... Unable to Connect"));
        s.SaveSetting(kMain, QStringLiteral("ChkLast"), UpdateSchedule::mediumDate(today));
        return;
    }
    const QString folder = m_ms.sInitDir.isEmpty() ? QDir::tempPath() : m_ms.sInitDir;
    clsFTP ftp;
    const VersionFetch fetch = VersionFetch::run(ftp, server, QDir(folder).filePath(kLocalVersionRecord));
    if (fetch.outcome == VersionFetch::Outcome::LoginFailed) {
        hold(QStringLiteral("Checking for Morvane Updates ... Connection Failed"));
        return;
    }
    if (fetch.outcome == VersionFetch::Outcome::FetchFailed) {
        closeWait();
        return;
    }
    // A record that names no release ends the check quietly, as any failure inside it does.
    const auto record = VersionRecord::parse(fetch.text);
    if (!record) {
        closeWait();
        return;
    }
    s.SaveSetting(kMain, QStringLiteral("ChkLast"), UpdateSchedule::mediumDate(today));
    closeWait();
    if (record->release <= UpdateSchedule::runningReleaseNumber(m_ctx.version))
        return;
    const Msg::Answer answer = m_window.messages().MsgBoxCentre(
        QStringLiteral(" A new Release of Morvane (") + record->versionText + QStringLiteral(") is available    ") +
            CRLF + CRLF + QStringLiteral(" Do you wish to view details of the update        ") + CRLF +
            QStringLiteral(" and / or download the new version now ?          "),
        Msg::YesNo | Msg::Information, QStringLiteral("Update Available"));
    if (answer != Msg::Yes)
        return;
    frmCheckUpdate *w = openUpdateWindow();
    w->lblUpdateStatus->setText(QStringLiteral("Click <Download> to proceed . . ."));
    w->offerRelease(*record);
    w->show();
    w->raise();
}
