/*
 * Ties the Help menu handlers, the link's update request and the scheduled check to the update,
 * support and wait windows. The constructor builds the shared UpdateContext and falls back to
 * CurlTransfers when no network is given. bindLink installs the link hooks, and the destructor
 * removes them and the menu handlers before deleting any windows still open. CheckForUpdate
 * rewrites the schedule settings, shows the wait window and runs a VersionCheck whose result
 * records ChkLast and may offer the update window. endCheck closes the wait window and emits
 * checkEnded.
 */
#include "update/UpdateAttachment.h"

#include "core/MainWindowHost.h"
#include "core/MenuLocks.h"
#include "core/MorvaneState.h"
#include "link/LinkAttach.h"
#include "link/LinkGrant.h"
#include "link/LinkSession.h"
#include "platform/Intervals.h"
#include "platform/MessageService.h"
#include "platform/Settings.h"
#include "update/CheckLogQuery.h"
#include "update/CurlTransfers.h"
#include "update/ReleaseVersion.h"
#include "update/UpdateSchedule.h"
#include "update/UpdateServer.h"
#include "update/VersionCheck.h"
#include "update/frmCheckUpdate.h"
#include "update/frmSupport.h"
#include "update/frmWaitChkUpdt.h"
#include "core/TextFormat.h"
#include "core/CommonTexts.h"

#include <QLabel>
#include <QTimer>

namespace {
const QString kChecking = QStringLiteral("Checking for Morvane Updates ... ");
} // namespace

UpdateAttachment::UpdateAttachment(MainWindowHost &window, MorvaneState &state, Settings &settings,
                                   std::unique_ptr<NetworkTransfers> network, QObject *parent)
    : QObject(parent), m_window(window), m_ms(state),
      m_network(network ? std::move(network) : std::make_unique<CurlTransfers>()), m_ctx{
                                                                                       settings,
                                                                                       state,
                                                                                       window.widget(),
                                                                                       *m_network,
                                                                                       ProgramVersion(),
                                                                                       UpdateTimings{},
                                                                                       nullptr,
                                                                                       {},
                                                                                       [] {
                                                                                           return QDate::currentDate();
                                                                                       },
                                                                                       {}}
{
    // These lambdas hold a bare this; the destructor clears both handlers again.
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
    // The check is destroyed before the windows. Each QPointer is null for a window already gone,
    // and delete on null does nothing.
    m_check.reset();
    delete m_wait.data();
    delete m_update.data();
    delete m_support.data();
}

void UpdateAttachment::bindLink(LinkAttach &link)
{
    m_link = &link;
    LinkSession::Services services = link.session().services();
    // The link asks once per program run, inside its tick; the check starts after the tick and runs in the
    // background, so that the link keeps serving the command queue meanwhile.
    services.checkForUpdate = [self = QPointer(this)] {
        QTimer::singleShot(0, self, [self] {
            if (self)
                self->CheckForUpdate();
        });
    };
    link.session().setServices(services);
    // The windows reach this through m_ctx.askLink. When the link is gone, the answer is still an
    // empty hold queued on context, the same as when no link was ever bound.
    m_ctx.requestLinkHold = [self = QPointer(this)](QObject *context, std::function<void(PollGate::Hold)> answered) {
        if (self && self->m_link)
            whenLinkGranted(self->m_link->session().link(), context, std::move(answered));
        else
            QTimer::singleShot(0, context, [answered = std::move(answered)] { answered({}); });
    };
}

frmCheckUpdate *UpdateAttachment::updateWindow() const { return m_update; }

frmSupport *UpdateAttachment::supportWindow() const { return m_support; }

frmWaitChkUpdt *UpdateAttachment::waitWindow() const { return m_wait; }

bool UpdateAttachment::checking() const { return m_check && m_check->running(); }

frmCheckUpdate *UpdateAttachment::openUpdateWindow()
{
    // Made once and then reused; the QPointer becomes null when the window is destroyed, so the
    // next call makes a new one.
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
    // SetDialogLock is called after each change of iOpenEditors, both here and in the destroyed
    // handler.
    m_ms.iOpenEditors -= 1000;
    m_window.locks().SetDialogLock();
    m_support = new frmSupport(m_ctx, &m_window.widget());
    // The window gives back its 1000 when it closes, whichever way it closes.
    connect(m_support, &QObject::destroyed, this, [this] {
        m_ms.iOpenEditors += 1000;
        m_window.locks().SetDialogLock();
    });
    m_support->show();
}

void UpdateAttachment::CheckForUpdate()
{
    // The wait window stays up through the hold after a failed check, and m_wait keeps a second
    // check from starting until it is gone.
    if (checking() || m_wait)
        return; // the check already running goes on
    Settings &s = m_ctx.settings;
    const UpdateServer server = UpdateServer::fromSettings(s);
    // Without a server there is nothing to check against; the schedule is left as it stands.
    if (!server.configured()) {
        emit checkEnded();
        return;
    }
    const QDate today = m_ctx.today();
    // A changed ChkFreq or a missing ChkLast is written before the due test, so even a check that
    // is not due leaves the schedule stored. For example, an absent ChkFreq reads "0", is stored
    // as "Begin", and is due at once.
    const auto due =
        UpdateSchedule::scheduledDue(s.GetSetting(CommonTexts::MainSection, QStringLiteral("ChkFreq"), QStringLiteral("0")),
                                     s.GetSetting(CommonTexts::MainSection, QStringLiteral("ChkLast"), QStringLiteral("0")), today);
    if (due.writeFreq)
        s.SaveSetting(CommonTexts::MainSection, QStringLiteral("ChkFreq"), *due.writeFreq);
    if (due.writeLast)
        s.SaveSetting(CommonTexts::MainSection, QStringLiteral("ChkLast"), *due.writeLast);
    // When the schedule names no access type (ChkFreq "Never" or text that is no positive number),
    // the type from an earlier check is kept.
    if (due.accessType)
        m_autoAccessType = *due.accessType;
    if (!due.due) {
        emit checkEnded();
        return;
    }
    MessageService &messages = m_window.messages();
    // The consent box, when it still has to be asked, comes up here, before the wait window is
    // shown.
    const std::optional<QString> query = m_ctx.agreedCheckLogQuery(messages, m_autoAccessType);
    m_wait = new frmWaitChkUpdt(&m_window.widget());
    m_wait->setAttribute(Qt::WA_DeleteOnClose);
    m_wait->show();
    m_check = std::make_unique<VersionCheck>(m_ctx.network, m_ctx.timings);
    connect(m_check.get(), &VersionCheck::reached, this, [this] {
        if (m_wait)
            m_wait->lblConnect->setText(kChecking + QStringLiteral("Connected"));
    });
    connect(m_check.get(), &VersionCheck::finished, this, [this](const VersionCheck::Outcome &o) {
        if (!o.detail.isEmpty())
            m_ms.log.write(QStringLiteral("UpdateCheck ") + o.detail);
        const QString today = UpdateSchedule::storedDay(m_ctx.today());
        const auto holdThenEnd = [this](const QString &line) {
            if (m_wait)
                m_wait->lblConnect->setText(kChecking + line);
            QTimer::singleShot(Intervals::of(m_ctx.timings.hold), this, [this] { endCheck(); });
        };
        // ChkLast is written only for Unreachable, UpToDate and Newer. With ChkFreq "7", a check
        // that failed with Malformed on day 10 leaves ChkLast at its earlier day, so the next
        // request is due again at once rather than on day 17.
        switch (o.result) {
        case VersionCheck::Result::NotConfigured:
        case VersionCheck::Result::FetchFailed:
            endCheck();
            return;
        case VersionCheck::Result::Unreachable:
            m_ctx.settings.SaveSetting(CommonTexts::MainSection, QStringLiteral("ChkLast"), today);
            holdThenEnd(QStringLiteral("Unable to Connect"));
            return;
        case VersionCheck::Result::ConnectionFailed:
            holdThenEnd(QStringLiteral("Connection Failed"));
            return;
        case VersionCheck::Result::Malformed:
            holdThenEnd(QStringLiteral("Version Record Unreadable"));
            return;
        case VersionCheck::Result::UpToDate:
            m_ctx.settings.SaveSetting(CommonTexts::MainSection, QStringLiteral("ChkLast"), today);
            endCheck();
            return;
        case VersionCheck::Result::Newer:
            break;
        }
        m_ctx.settings.SaveSetting(CommonTexts::MainSection, QStringLiteral("ChkLast"), today);
        const VersionRecord record = o.record;
        // endCheck runs before the question, so the wait window closes and checkEnded is emitted
        // before the user answers.
        endCheck();
        const Msg::Answer answer = m_window.messages().MsgBoxCentre(
            QStringLiteral(" A new Release of Morvane (") + record.versionText + QStringLiteral(") is available    ") +
                TextFormat::CrLf + TextFormat::CrLf + QStringLiteral(" Do you wish to view details of the update        ") + TextFormat::CrLf +
                QStringLiteral(" and / or download the new version now ?          "),
            Msg::YesNo | Msg::Information, QStringLiteral("Update Available"));
        if (answer != Msg::Yes)
            return;
        frmCheckUpdate *w = openUpdateWindow();
        w->offerRelease(record);
        w->lblUpdateStatus->setText(QStringLiteral("Click <Download> to proceed . . ."));
        w->show();
        w->raise();
    });
    // A program version that does not parse becomes an empty ReleaseVersion, which compares below
    // any release with a non-zero part.
    const auto running = ReleaseVersion::parse(m_ctx.version);
    m_check->start(server, query, running.value_or(ReleaseVersion()));
}

void UpdateAttachment::endCheck()
{
    if (m_wait)
        m_wait->close();
    // endCheck may run inside the check's own finished signal, so the check is released and
    // deleted later rather than destroyed in place.
    if (m_check)
        m_check.release()->deleteLater();
    emit checkEnded();
}
