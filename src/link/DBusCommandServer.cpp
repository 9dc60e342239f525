#include "link/DBusCommandServer.h"

#include "CommandServerProxy.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusReply>
#include <QDBusVariant>

namespace {

QVariant n16(int v) { return QVariant::fromValue<qint16>(static_cast<qint16>(v)); }

} // namespace

DBusCommandServer::DBusCommandServer(const QDBusConnection &connection, QObject *parent)
    : CommandServer(parent), m_conn(connection),
      m_proxy(std::make_unique<CommandServerProxy>(QString(), QLatin1String(kPath), connection))
{
    m_proxy->setTimeout(int(kCallTimeout.count()));
    connect(m_proxy.get(), &CommandServerProxy::Finished, this, &DBusCommandServer::onFinished);
    connect(m_proxy.get(), &CommandServerProxy::Received, this, &DBusCommandServer::onReceived);
    connect(m_proxy.get(), &CommandServerProxy::EmergencyStop, this, &DBusCommandServer::onEmergencyStop);
    connect(m_proxy.get(), &CommandServerProxy::Error, this, &DBusCommandServer::onError);
    connect(m_proxy.get(), &CommandServerProxy::NCEResponse, this, &DBusCommandServer::onNceResponse);
    connect(m_proxy.get(), &CommandServerProxy::ProgramVerify, this, &DBusCommandServer::onProgramVerify);
    connect(m_proxy.get(), &CommandServerProxy::AIUChanged, this, &DBusCommandServer::onAiuChanged);
    connect(m_proxy.get(), &CommandServerProxy::CabChanged, this, &DBusCommandServer::onCabChanged);
}

DBusCommandServer::~DBusCommandServer() = default;

void DBusCommandServer::setProperty(const QString &name, const QVariant &value)
{
    QDBusMessage msg = QDBusMessage::createMethodCall(
        QString(), QLatin1String(kPath), QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Set"));
    msg.setArguments({QLatin1String(kInterface), name, QVariant::fromValue(QDBusVariant(value))});
    m_conn.send(msg);
}

QVariant DBusCommandServer::getProperty(const QString &name)
{
    QDBusMessage msg = QDBusMessage::createMethodCall(
        QString(), QLatin1String(kPath), QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    msg.setArguments({QLatin1String(kInterface), name});
    const QDBusMessage reply = m_conn.call(msg, QDBus::Block, int(kCallTimeout.count()));
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    return reply.arguments().first().value<QDBusVariant>().variant();
}

// Requests go out without waiting for their answer.
void DBusCommandServer::connectPort(int port) { m_proxy->Connect(static_cast<qint16>(port)); }
void DBusCommandServer::disconnectPort() { m_proxy->Disconnect(); }
void DBusCommandServer::stopAllEvents() { m_proxy->StopAllEvents(); }
void DBusCommandServer::setEmStop() { m_proxy->SetEmStop(); }
void DBusCommandServer::clearEmStop() { m_proxy->ClearEmStop(); }
void DBusCommandServer::trackPower(bool enable) { m_proxy->TrackPower(enable); }

quint32 DBusCommandServer::queueCommand(const QByteArray &command) { return queue(command).id; }

QueuedCommand DBusCommandServer::queue(const QByteArray &command)
{
    QDBusPendingReply<uint> reply = m_proxy->QueueCommand(command);
    reply.waitForFinished();
    using R = QueuedCommand::Result;
    if (reply.isValid())
        return {reply.value() != 0 ? R::Queued : R::Refused, reply.value()};
    // A call that timed out may still reach the server's ring; one that could not be delivered never does.
    return {reply.error().type() == QDBusError::NoReply || reply.error().type() == QDBusError::Timeout ? R::NoAnswer
                                                                                                       : R::Unreachable,
            0};
}

void DBusCommandServer::queueCommandAsync(const QByteArray &command, std::function<void(quint32)> taken)
{
    // The watcher goes with this object: a server that has gone answers nobody.
    auto *watcher = new QDBusPendingCallWatcher(m_proxy->QueueCommand(command), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [watcher, taken = std::move(taken)] {
        const QDBusPendingReply<uint> reply = *watcher;
        watcher->deleteLater();
        taken(reply.isValid() ? reply.value() : 0);
    });
}

void DBusCommandServer::setNumberAIUs(int n) { setProperty(QStringLiteral("NumberAIUs"), n16(n)); }
void DBusCommandServer::setNumberCabs(int n) { setProperty(QStringLiteral("NumberCabs"), n16(n)); }
void DBusCommandServer::setNCEMemAccess(bool on) { setProperty(QStringLiteral("NCEMemAccess"), on); }
bool DBusCommandServer::nceMemAccess() { return getProperty(QStringLiteral("NCEMemAccess")).toBool(); }
bool DBusCommandServer::cabAIUPollActive() { return getProperty(QStringLiteral("CabAIUPollActive")).toBool(); }
void DBusCommandServer::setDetectedCab(int index, quint8 address)
{
    m_proxy->SetDetectedCabs(static_cast<qint16>(index), address);
}
void DBusCommandServer::setStatusCab(int index, const QString &status)
{
    m_proxy->SetStatusCab(static_cast<qint16>(index), status);
}
void DBusCommandServer::setDetectedAIU(int index, quint8 address)
{
    m_proxy->SetDetectedAIUs(static_cast<qint16>(index), address);
}
void DBusCommandServer::setForceAIUReport(int n) { setProperty(QStringLiteral("ForceAIUReport"), n16(n)); }
void DBusCommandServer::setSystemTypeID(int id) { setProperty(QStringLiteral("SystemTypeID"), n16(id)); }
void DBusCommandServer::setOperateState(bool active) { setProperty(QStringLiteral("OperateState"), active); }
void DBusCommandServer::setProgVrfyMode(bool on) { setProperty(QStringLiteral("ProgVrfyMode"), on); }
int DBusCommandServer::nextCab() { return getProperty(QStringLiteral("NextCab")).toInt(); }
int DBusCommandServer::nextAIU() { return getProperty(QStringLiteral("NextAIU")).toInt(); }

bool DBusCommandServer::isAvailable() const { return m_conn.isConnected(); }
