#include "link/DBusCommandServer.h"

#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusVariant>

namespace {

QVariant n16(int v) { return QVariant::fromValue<qint16>(static_cast<qint16>(v)); }
QVariant y8(int v) { return QVariant::fromValue<quint8>(static_cast<quint8>(v)); }

} // namespace

DBusCommandServer::DBusCommandServer(const QDBusConnection &connection, QObject *parent)
    : CommandServer(parent), m_conn(connection)
{
    const QString path = QLatin1String(kPath);
    const QString iface = QLatin1String(kInterface);
    struct Sig {
        const char *name;
        const char *slot;
    } sigs[] = {
        {"Finished", SLOT(onFinished(QString))},
        {"Received", SLOT(onReceived(QString))},
        {"EmergencyStop", SLOT(onEmergencyStop(short))},
        {"Error", SLOT(onError(QString))},
        {"NCEResponse", SLOT(onNceResponse(QString, uint))},
        {"ProgramVerify", SLOT(onProgramVerify(uchar, uchar, bool, uint))},
        {"AIUChanged", SLOT(onAiuChanged(QString))},
        {"CabChanged", SLOT(onCabChanged(QString))},
    };
    for (const Sig &s : sigs)
        m_conn.connect(QString(), path, iface, QLatin1String(s.name), this, s.slot);
}

void DBusCommandServer::post(const QString &method, const QVariantList &args)
{
    QDBusMessage msg = QDBusMessage::createMethodCall(QString(), QLatin1String(kPath), QLatin1String(kInterface), method);
    msg.setArguments(args);
    msg.setAutoStartService(false);
    m_conn.send(msg);
}

void DBusCommandServer::setProperty(const QString &name, const QVariant &value)
{
    QDBusMessage msg = QDBusMessage::createMethodCall(QString(), QLatin1String(kPath),
                                                      QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Set"));
    msg.setArguments({QLatin1String(kInterface), name, QVariant::fromValue(QDBusVariant(value))});
    m_conn.send(msg);
}

QVariant DBusCommandServer::getProperty(const QString &name)
{
    QDBusMessage msg = QDBusMessage::createMethodCall(QString(), QLatin1String(kPath),
                                                      QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    msg.setArguments({QLatin1String(kInterface), name});
    const QDBusMessage reply = m_conn.call(msg, QDBus::Block, int(kCallTimeout.count()));
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    return reply.arguments().first().value<QDBusVariant>().variant();
}

void DBusCommandServer::connectPort(int port) { post(QStringLiteral("Connect"), {n16(port)}); }
void DBusCommandServer::disconnectPort() { post(QStringLiteral("Disconnect")); }
void DBusCommandServer::stopAllEvents() { post(QStringLiteral("StopAllEvents")); }
void DBusCommandServer::setEmStop() { post(QStringLiteral("SetEmStop")); }
void DBusCommandServer::clearEmStop() { post(QStringLiteral("ClearEmStop")); }
void DBusCommandServer::trackPower(bool enable) { post(QStringLiteral("TrackPower"), {enable}); }

quint32 DBusCommandServer::queueCommand(const QByteArray &command)
{
    QDBusMessage msg = QDBusMessage::createMethodCall(QString(), QLatin1String(kPath), QLatin1String(kInterface),
                                                      QStringLiteral("QueueCommand"));
    msg.setArguments({command});
    const QDBusMessage reply = m_conn.call(msg, QDBus::Block, int(kCallTimeout.count()));
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return 0;
    return reply.arguments().first().toUInt();
}

void DBusCommandServer::setNumberAIUs(int n) { setProperty(QStringLiteral("NumberAIUs"), n16(n)); }
void DBusCommandServer::setNumberCabs(int n) { setProperty(QStringLiteral("NumberCabs"), n16(n)); }
void DBusCommandServer::setNCEMemAccess(bool on) { setProperty(QStringLiteral("NCEMemAccess"), on); }
bool DBusCommandServer::nceMemAccess() { return getProperty(QStringLiteral("NCEMemAccess")).toBool(); }
bool DBusCommandServer::cabAIUPollActive() { return getProperty(QStringLiteral("CabAIUPollActive")).toBool(); }
void DBusCommandServer::setDetectedCab(int index, quint8 address) { post(QStringLiteral("SetDetectedCabs"), {n16(index), y8(address)}); }
void DBusCommandServer::setStatusCab(int index, const QString &status) { post(QStringLiteral("SetStatusCab"), {n16(index), status}); }
void DBusCommandServer::setDetectedAIU(int index, quint8 address) { post(QStringLiteral("SetDetectedAIUs"), {n16(index), y8(address)}); }
void DBusCommandServer::setForceAIUReport(int n) { setProperty(QStringLiteral("ForceAIUReport"), n16(n)); }
void DBusCommandServer::setSystemTypeID(int id) { setProperty(QStringLiteral("SystemTypeID"), n16(id)); }
void DBusCommandServer::setOperateState(bool active) { setProperty(QStringLiteral("OperateState"), active); }
int DBusCommandServer::nextCab() { return getProperty(QStringLiteral("NextCab")).toInt(); }
int DBusCommandServer::nextAIU() { return getProperty(QStringLiteral("NextAIU")).toInt(); }

bool DBusCommandServer::isAvailable() const { return m_conn.isConnected(); }
