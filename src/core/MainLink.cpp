/*
 * Builds the link session, hands it the cab lookup and server-log output it needs, and turns the
 * link's signals into changes in the main window: status-bar pictures, the splash text, message
 * boxes, the scan picture and the closing of the stop alert. It registers itself as the window's
 * server control for its lifetime and fills the window's exit hooks, so exit stops the link tick
 * and the session through this object. The server calls are passed on only while the session has a
 * server and otherwise do nothing.
 */
#include "core/MainLink.h"

#include "core/MorvaneState.h"
#include "core/frmMorvane.h"
#include "core/frmSplash.h"
#include "operate/UserAlertModel.h"
#include "link/CommandServer.h"
#include "link/LinkSession.h"
#include "platform/PulsorTimer.h"
#include "platform/MessageService.h"

#include <QListWidget>
#include <QPlainTextEdit>

namespace {
// Maps a lamp colour to its picture name; Red, and any value outside the three, gives the red
// picture.
QString lampPicture(Lamp lamp)
{
    switch (lamp) {
    case Lamp::Green:
        return QStringLiteral("imgUSBGrn");
    case Lamp::Yellow:
        return QStringLiteral("imgUSBYel");
    case Lamp::Red:
        break;
    }
    return QStringLiteral("imgUSBRed");
}
} // namespace

MainLink::MainLink(frmMorvane &main, MorvaneState &state, Settings &settings, QString serverProgram)
    : QObject(&main), m_main(main), m_state(state),
      m_session(std::make_unique<LinkSession>(state, settings, &main.messages(), std::move(serverProgram)))
{
    LinkSession::Services services;
    // Cabs outside 0..63 give an empty string, which EmergencyStop::locoAddress refuses for being
    // under six characters, so no stop command is queued for them.
    services.cabLoco0 = [this](int cab) { return cab >= 0 && cab < 64 ? m_state.CabList[size_t(cab)].Loco(0) : QString(); };
    services.serverLog = [this](const QString &line) { m_main.lstServerLog()->addItem(line); };
    m_session->setServices(services);

    LinkController &link = m_session->link();
    connect(&link, &LinkController::linkChanged, this, &MainLink::showLink);
    connect(&link, &LinkController::progressText, this, [this](const QString &text) {
        // The splash may already be gone, in which case the progress text is dropped.
        if (frmSplash *splash = m_main.splash())
            splash->setConnectText(text);
    });
    connect(&link, &LinkController::commandTimedOut, this, [this](const QString &title, const QString &text) {
        m_main.messages().MsgBoxCentre(text, Msg::Exclamation, title);
    });
    connect(&link, &LinkController::usbStatusText, this, [this](const QString &text) {
        m_main.txtUSBStatus()->appendPlainText(text);
    });
    connect(&link, &LinkController::startupCompleted, &m_main, &frmMorvane::StartupComplete);
    connect(&link, &LinkController::scanActive, this, [this](bool active) { m_main.pbxCabScan()->setVisible(active); });
    connect(&link, &LinkController::emergencyStopCleared, this, [this] { m_main.alertModel().closeAlert(); });
    connect(m_session.get(), &LinkSession::serverFailed, this, [this](const QString &text) {
        m_state.log.write(QStringLiteral("Server Failed - ") + text);
        m_main.messages().MsgBoxCentre(text, Msg::Exclamation, QStringLiteral("Command Server"));
    });

    // Paired with the destructor's reset to null, so the window never keeps a pointer to this
    // object after it is destroyed.
    m_main.setServerControl(this);
    Shutdown::Hooks &exit = m_main.exitHooks();
    exit.stopLinkTimer = [this] { m_session->link().shutDown(); };
    exit.stopAllEvents = [this] { m_session->shutDown(); };
}

MainLink::~MainLink()
{
    m_main.setServerControl(nullptr);
}

void MainLink::start()
{
    // The link's own scheduler runs the 200 ms tick; the frame's timer stands down.
    if (m_main.LinkTimer)
        m_main.LinkTimer->stop();
    m_session->start();
}

void MainLink::showLink()
{
    const LinkState &s = m_session->linkState();
    m_main.setPanelPicture(4, lampPicture(s.stationLamp), s.stationTip);
    m_main.setPanelPicture(5, s.systemPicture, s.systemTip);
    m_main.setPanelPicture(6, lampPicture(s.portLamp), s.portTip);
    // Only a caption that starts with " Morvane -" replaces the window title; any other caption
    // leaves the title as it was.
    if (s.caption.startsWith(QStringLiteral(" Morvane -")))
        m_main.setWindowTitle(s.caption);
}

bool MainLink::NCEMemAccess() const
{
    // With no server the answer is false, so the emergency stop does not wait on a memory
    // transfer.
    CommandServer *s = m_session->server();
    return s && s->nceMemAccess();
}

void MainLink::setNumberAIUs(qint16 count)
{
    // Like the other server calls below, nothing happens when the session has no server.
    if (CommandServer *s = m_session->server())
        s->setNumberAIUs(count);
}

void MainLink::setNumberCabs(qint16 count)
{
    if (CommandServer *s = m_session->server())
        s->setNumberCabs(count);
}

void MainLink::SetEmStop()
{
    if (CommandServer *s = m_session->server())
        s->setEmStop();
}

void MainLink::ClearEmStop()
{
    if (CommandServer *s = m_session->server())
        s->clearEmStop();
}

void MainLink::TrackPower(bool enable)
{
    if (CommandServer *s = m_session->server())
        s->trackPower(enable);
}

void MainLink::setOperateState(bool locked)
{
    if (CommandServer *s = m_session->server())
        s->setOperateState(locked);
}

void MainLink::StopAllEvents()
{
    m_session->shutDown();
}
