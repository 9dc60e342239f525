#include "link/LinkSession.h"

#include "core/MorvaneState.h"
#include "link/DBusCommandServer.h"
#include "platform/MessageService.h"
#include "platform/Settings.h"

#include <QTimer>

namespace {
constexpr int kMaxRestarts = 3;

std::pair<QString, QString> splitKey(const QString &key)
{
    const int slash = key.indexOf(QLatin1Char('/'));
    return {key.left(slash), key.mid(slash + 1)};
}
} // namespace

LinkSession::LinkSession(MorvaneState &state, Settings &settings, MessageService *messages, QString serverProgram,
                         QObject *parent)
    : QObject(parent), m_ms(state), m_settings(settings), m_messages(messages), m_aiu(state),
      m_link(state, m_state, *this, m_sched), m_proc(std::move(serverProgram)), m_port(state, *this)
{
    connect(&m_proc, &ServerProcess::ready, this, &LinkSession::onServerReady);
    connect(&m_proc, &ServerProcess::lost, this, &LinkSession::onServerLost);
    connect(&m_proc, &ServerProcess::failed, this, [this](const QString &text) {
        if (!m_closing)
            emit serverFailed(text);
    });
}

LinkSession::~LinkSession() { shutDown(); }

CommandServer *LinkSession::server() const { return m_proc.server(); }

void LinkSession::start()
{
    m_link.start();
    m_proc.start();
}

void LinkSession::shutDown()
{
    if (m_closing)
        return;
    m_closing = true;
    m_link.shutDown();
    if (CommandServer *s = m_proc.server())
        s->stopAllEvents();
    m_link.setServer(nullptr);
    m_port.setServer(nullptr);
}

void LinkSession::onServerReady()
{
    m_link.setServer(m_proc.server());
    m_port.setServer(m_proc.server());
}

void LinkSession::onServerLost()
{
    m_link.setServer(nullptr);
    m_port.setServer(nullptr);
    if (m_closing)
        return;
    // Why it ended (its exit code or crash and what it wrote on its error channel) goes to the status log.
    m_ms.log.write(QStringLiteral("Command Server Ended - ") + m_proc.exitReport().simplified());
    m_link.prepareConnect();
    if (m_restarts >= kMaxRestarts) {
        emit serverFailed(QStringLiteral("The command server %1.\n\nIt had been restarted %2 times and has ended "
                                         "again, so it is not started any more: Morvane goes on without a command "
                                         "station. Close Morvane and start it again to reconnect.")
                              .arg(m_proc.endedText())
                              .arg(m_restarts));
        return;
    }
    ++m_restarts;
    // A new server starts with nothing found: the link asks it to search again once it is up.
    m_ms.linkOwned().bConnectTried = false;
    m_proc.start();
}

QVariant LinkSession::setting(const QString &key, const QVariant &def) const
{
    const auto [section, name] = splitKey(key);
    // The server writes the connection keys of section Start into the same file, and other programs ask for an
    // item list through Main/Command: both are read from the file as it is now.
    if (section == QLatin1String("Start") || key == QLatin1String("Main/Command"))
        m_settings.Sync();
    return m_settings.GetSetting(section, name, def.toString());
}

void LinkSession::setSetting(const QString &key, const QVariant &value)
{
    const auto [section, name] = splitKey(key);
    m_settings.SaveSetting(section, name, value.toString());
}

void LinkSession::serverLog(const QString &line)
{
    if (m_services.serverLog)
        m_services.serverLog(line);
}

Msg::Answer LinkSession::ask(const QString &title, const QString &text, Msg::Style buttons)
{
    if (!m_messages)
        return Msg::dismissResult(buttons);
    return m_messages->MsgBoxCentre(text, buttons, title);
}

void LinkSession::setBusyPointer(bool busy)
{
    if (m_services.busyPointer)
        m_services.busyPointer(busy);
}

bool LinkSession::restoreComboData(const QString &p)
{
    if (!m_services.restoreComboData)
        return false;
    m_services.restoreComboData(p);
    return true;
}
void LinkSession::autoLoadAIUAllocation()
{
    if (m_services.autoLoadAIUAllocation)
        m_services.autoLoadAIUAllocation();
}
void LinkSession::autoLoadMimicSet()
{
    if (m_services.autoLoadMimicSet)
        m_services.autoLoadMimicSet();
}
void LinkSession::checkForUpdate()
{
    if (m_services.checkForUpdate)
        m_services.checkForUpdate();
}
void LinkSession::autoOpenItemList(const QString &p)
{
    if (m_services.autoOpenItemList)
        m_services.autoOpenItemList(p);
}
void LinkSession::refreshItemList()
{
    if (m_services.refreshItemList)
        m_services.refreshItemList();
}
void LinkSession::enableListView()
{
    if (m_services.enableListView)
        m_services.enableListView();
}
void LinkSession::showTransferWait(const QString &caption)
{
    if (m_services.showTransferWait)
        m_services.showTransferWait(caption);
}
void LinkSession::resetCabRecords()
{
    // Every cab record back to the template: the scan fills them again, and each AIU's next report applies
    // all its inputs.
    m_ms.cabsOwned().resetCabList();
}
void LinkSession::clearCabAllocations()
{
    if (m_services.clearCabAllocations)
        m_services.clearCabAllocations();
}
QString LinkSession::cabLoco0(int cab) const { return m_services.cabLoco0 ? m_services.cabLoco0(cab) : QString(); }
