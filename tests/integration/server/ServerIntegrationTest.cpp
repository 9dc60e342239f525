/*
 * Starts the command server as its own process against a simulated NCE station and drives it over
 * D-Bus, checking what reaches the station and what the server signals back. Each test builds a
 * Bench, which starts the simulator, then the server (peer to peer, or on a private dbus-daemon
 * for Bus::Session), connects, and routes the server's signals into a Recorder. Its destructor
 * tears these down in the reverse order. Tests then call connectStation for the search-then-open
 * sequence, queue commands or write properties, and compare the Recorder's lists with the
 * simulator's own command log, read through its control channel.
 */
#include "TestMain.h"
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QDBusReply>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

#include "../common/SimControl.h"
#include "nce/SocketFolder.h"

namespace {

// Bound in milliseconds for every wait in this file: process starts, the connect retries, each
// D-Bus call and each qWaitFor on a signal.
constexpr int kWait = 60000;

// Resolves a built program against MORVANE_BIN_DIR; an unset variable yields a bare relative name,
// which QProcess then looks up as it would any program name.
QString binary(const char *name)
{
    return QDir(qEnvironmentVariable("MORVANE_BIN_DIR")).filePath(QString::fromLatin1(name));
}

// Falls back to the system temporary folder when XDG_RUNTIME_DIR is unset, so the socket always
// has a folder to go in.
QString runtimeDir() { return qEnvironmentVariable("XDG_RUNTIME_DIR", QDir::tempPath()); }

} // namespace

// Collects what the server signals, in order.
class Recorder : public QObject
{
    Q_OBJECT
public:
    // Each list grows by one entry per signal in arrival order, so tests can use index 0 for the
    // first report and count repeats such as a second "Active".
    QStringList finished, errors, cabs, aius;
    // A reply's text paired with the id QueueCommand returned, which is how tests match a response
    // to the command that caused it.
    QList<QPair<QString, uint>> responses;
    QList<qint16> emergencyStops;

public slots:
    void onFinished(const QString &s) { finished << s; }
    void onError(const QString &s) { errors << s; }
    void onCabChanged(const QString &s) { cabs << s; }
    void onAIUChanged(const QString &s) { aius << s; }
    // The slot's parameter types must match the D-Bus signal's signature (string, uint32) or the
    // connection made in Bench's constructor does not deliver.
    void onResponse(const QString &s, uint id) { responses << qMakePair(s, id); }
    void onEmergencyStop(qint16 state) { emergencyStops << state; }
};

// How the test reaches the server: peer to peer, as the operator's program does, or on a session bus of the
// test's own, as a script reaches a server started with --session.
enum class Bus { Peer, Session };

// One simulated station and one server talking to it, torn down with the object.
class Bench
{
public:
    // Any failing step returns early and leaves iface unset, so ready() is false and the test's
    // first QVERIFY stops it; the destructor still copes with whatever was started.
    Bench(const QString &name, const QStringList &simArgs, Bus bus = Bus::Peer) : m_name(name), m_bus(bus)
    {
        // The serial library locks a port by a file named after its whole path, which a deep build folder would
        // make longer than a file name may be: the link lies in the short temporary folder instead.
        m_link = m_linkDir.filePath(name + QStringLiteral(".tty"));
        // An empty path means SocketFolder could not give a usable socket path; its error is
        // printed and nothing else is started.
        m_socket = m_sockets.pathFor(runtimeDir(), name + QStringLiteral(".sock"));
        if (m_socket.isEmpty()) {
            qWarning("%s", qPrintable(m_sockets.error()));
            return;
        }
        // A socket file left by an earlier run would satisfy connectToPeer's wait for the file
        // before the new server exists.
        QFile::remove(m_socket);
        // The simulator gets the caller's arguments plus the link path it should create.
        m_sim.start(binary("ncesim"), simArgs + QStringList{QStringLiteral("--link"), m_link});
        if (!m_sim.waitForStarted(kWait))
            return;
        // The simulator's first output line is kept as m_simPath; ready() needs it non-empty, so a
        // simulator that printed nothing within kWait fails the bench.
        QDeadlineTimer started(kWait);
        while (!m_sim.canReadLine() && !started.hasExpired())
            m_sim.waitForReadyRead(100);
        m_simPath = QString::fromLatin1(m_sim.readLine()).trimmed();

        // Clears the Morvane settings, which the server also reads and writes
        // (powerProAt19200IsFoundByBaudMatching reads back what it stored), so no port, rate or
        // type from an earlier bench carries over, and lists the link under Start/ExtraPorts.
        QSettings settings(QStringLiteral("Morvane"), QStringLiteral("Morvane"));
        settings.clear();
        settings.setValue(QStringLiteral("Start/ExtraPorts"), m_link);
        settings.sync();

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("MORVANE_SERVER_SYSTEM_PORTS"), QStringLiteral("0"));
        env.insert(QStringLiteral("MORVANE_SERVER_TIMESCALE"), QStringLiteral("0.2"));
        // On the session bus the server is started inside startSessionServer, which needs the
        // daemon's address in the environment first.
        if (bus == Bus::Session) {
            if (!startSessionServer(env))
                return;
        } else {
            m_server.setProcessEnvironment(env);
            m_server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            // The server listens on the bench's own socket, with its stderr forwarded so its
            // messages show in the test output.
            m_server.start(binary("Morvane44CmndSvr"),
                           {QStringLiteral("--listen"), QStringLiteral("unix:path=") + m_socket});
            if (!m_server.waitForStarted(kWait) || !connectToPeer())
                return;
        }
        // service() is empty peer to peer, where a connection has no bus names, and the well-known
        // name on the session bus.
        iface = std::make_unique<QDBusInterface>(service(), QStringLiteral("/clsUSBComm"),
                                                 QStringLiteral("org.morvane.clsUSBComm"), *m_connection);
        const QString i = QStringLiteral("org.morvane.clsUSBComm");
        const QString p = QStringLiteral("/clsUSBComm");
        // Each server signal goes to the Recorder slot with the matching signature; these
        // connections live on m_connection and end when leave() drops it.
        m_connection->connect(service(), p, i, QStringLiteral("Finished"), &rec, SLOT(onFinished(QString)));
        m_connection->connect(service(), p, i, QStringLiteral("Error"), &rec, SLOT(onError(QString)));
        m_connection->connect(service(), p, i, QStringLiteral("CabChanged"), &rec, SLOT(onCabChanged(QString)));
        m_connection->connect(service(), p, i, QStringLiteral("AIUChanged"), &rec, SLOT(onAIUChanged(QString)));
        m_connection->connect(service(), p, i, QStringLiteral("NCEResponse"), &rec,
                              SLOT(onResponse(QString, uint)));
        m_connection->connect(service(), p, i, QStringLiteral("EmergencyStop"), &rec,
                              SLOT(onEmergencyStop(qint16)));
    }

    // Returns true only once a property read has succeeded on a connection, so the object is known
    // to be registered before any test call.
    bool connectToPeer()
    {
        // The server makes its socket as it starts listening.
        QDeadlineTimer deadline(kWait);
        // The socket's appearance is only the earliest moment worth trying; the same deadline then
        // bounds the whole retry loop below.
        while (!QFile::exists(m_socket) && !deadline.hasExpired())
            QTest::qWait(10);

        // The server makes the socket when it is ready for its client; a busy machine can still refuse the
        // first attempt or answer before the object is in place, so both are retried within the bound.
        for (int attempt = 0; !deadline.hasExpired() && !m_connection; ++attempt) {
            // Each attempt gets a fresh connection name, because Qt keeps a named connection
            // registered even after it fails.
            const QString name = QStringLiteral("%1-%2").arg(m_name).arg(attempt);
            QDBusConnection peer = QDBusConnection::connectToPeer(QStringLiteral("unix:path=") + m_socket, name);
            if (!peer.isConnected()) {
                // Without this, the failed name would stay registered in Qt's connection table.
                QDBusConnection::disconnectFromPeer(name);
                QTest::qWait(20);
                continue;
            }
            while (!deadline.hasExpired() && peer.isConnected()) {
                // An empty destination, as peer-to-peer calls need, and the standard
                // Properties.Get on NumberCabs used purely as a probe that the object answers.
                QDBusMessage get = QDBusMessage::createMethodCall(QString(), QStringLiteral("/clsUSBComm"),
                                                                  QStringLiteral("org.freedesktop.DBus.Properties"),
                                                                  QStringLiteral("Get"));
                get << QStringLiteral("org.morvane.clsUSBComm") << QStringLiteral("NumberCabs");
                // A 2-second cap per probe keeps a hung server from using up the whole deadline in
                // one call.
                const QDBusMessage r = peer.call(get, QDBus::Block, 2000);
                if (r.type() == QDBusMessage::ReplyMessage) {
                    // Only the successful attempt's name is kept, so leave() disconnects the right
                    // one.
                    m_peerName = name;
                    m_connection = std::make_unique<QDBusConnection>(peer);
                    break;
                }
                QTest::qWait(20);
            }
        }
        return m_connection != nullptr;
    }

    // A bus daemon of the test's own, and the server registered on it under its service name.
    bool startSessionServer(QProcessEnvironment env)
    {
        // --print-address=1 makes the daemon write its address on standard output; the bus socket
        // lies in the bench's own temporary folder, so each bench has a separate bus.
        m_daemon.start(QStringLiteral("dbus-daemon"),
                       {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1"),
                        QStringLiteral("--address=unix:path=") + m_linkDir.filePath(QStringLiteral("bus"))});
        QDeadlineTimer deadline(kWait);
        // Also stops if the daemon exits, so a daemon that fails to start returns false at once
        // instead of waiting out kWait.
        while (!m_daemon.canReadLine() && !deadline.hasExpired() && m_daemon.state() != QProcess::NotRunning)
            m_daemon.waitForReadyRead(100);
        const QString address = QString::fromLatin1(m_daemon.readLine()).trimmed();
        if (address.isEmpty())
            return false;
        // The server finds this private bus through DBUS_SESSION_BUS_ADDRESS rather than the
        // user's real session bus.
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address);
        m_server.setProcessEnvironment(env);
        m_server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_server.start(binary("Morvane44CmndSvr"), {QStringLiteral("--session")});
        if (!m_server.waitForStarted(kWait))
            return false;
        m_peerName = m_name + QStringLiteral("-bus");
        QDBusConnection bus = QDBusConnection::connectToBus(address, m_peerName);
        if (!bus.isConnected())
            return false;
        // The server is only reachable once it has claimed its service name; polling here stops
        // calls to an unowned name from failing.
        while (!deadline.hasExpired() && !bus.interface()->isServiceRegistered(service()).value())
            QTest::qWait(20);
        if (!bus.interface()->isServiceRegistered(service()).value())
            return false;
        m_connection = std::make_unique<QDBusConnection>(bus);
        return true;
    }

    // leave() runs first so the peer-to-peer server sees its client go, which
    // serverEndsWhenItsClientGoesAway shows is enough to end it.
    ~Bench()
    {
        leave();
        // A server on a bus outlives its callers: it is asked to end.
        if (m_bus == Bus::Session && m_server.state() != QProcess::NotRunning)
            m_server.terminate();
        // Whatever does not end within 5 seconds is killed, and the next wait makes sure the
        // process is gone before its QProcess is destroyed.
        if (m_server.state() != QProcess::NotRunning && !m_server.waitForFinished(5000)) {
            m_server.kill();
            m_server.waitForFinished(kWait);
        }
        if (m_daemon.state() != QProcess::NotRunning) {
            m_daemon.terminate();
            if (!m_daemon.waitForFinished(5000)) {
                m_daemon.kill();
                m_daemon.waitForFinished(kWait);
            }
        }
        if (m_sim.state() != QProcess::NotRunning) {
            // The simulator is asked to stop through its input before it is killed.
            m_sim.write("quit\n");
            if (!m_sim.waitForFinished(5000)) {
                m_sim.kill();
                m_sim.waitForFinished(kWait);
            }
        }
        // A server that had to be killed could not take its socket away.
        if (!m_socket.isEmpty()) {
            QFile::remove(m_socket);
            // Removes the socket and SocketFolder's companion starting path, since a killed server
            // leaves both behind and a later bench under the same name would then see them.
            QFile::remove(SocketFolder::startingPath(m_socket));
        }
    }

    // Drops every reference to the peer connection, which closes it.
    void leave()
    {
        // The interface holds a reference to the connection, so it goes first; the named
        // connection then has to be dropped from Qt's registry by name to actually close.
        iface.reset();
        if (m_connection) {
            m_connection.reset();
            if (m_bus == Bus::Session)
                QDBusConnection::disconnectFromBus(m_peerName);
            else
                QDBusConnection::disconnectFromPeer(m_peerName);
        }
    }

    QString trace() const
    {
        // The negative lookahead keeps only errors not beginning with "Done ", so failure messages
        // show the real errors beside every finished report.
        return QStringLiteral("finished: %1 / errors: %2")
            .arg(rec.finished.join(QLatin1Char('|')),
                 rec.errors.filter(QRegularExpression(QStringLiteral("^(?!Done )"))).join(QLatin1Char('|')));
    }

    // The name the server is reached by: none peer to peer, its service name on a bus.
    QString service() const
    {
        return m_bus == Bus::Session ? QStringLiteral("org.morvane.Morvane44CmndSvr") : QString();
    }

    // False whenever a constructor step failed: no interface, no live connection, or no output
    // line from the simulator.
    bool ready() const { return iface && m_connection && m_connection->isConnected() && !m_simPath.isEmpty(); }
    QString link() const { return m_link; }
    QProcess &server() { return m_server; }
    QDBusConnection &connection() { return *m_connection; }

    // One control command to the simulator; its output lines without the closing "ok", or its error.
    QStringList sim(const QString &command)
    {
        // A failed request yields a one-element list holding its error, so QCOMPARE against an
        // empty list shows that error in the failure.
        const SimAnswer a = m_control.request(command, kWait);
        return a.ok ? a.lines : QStringList{a.error};
    }

    // A write of one of the server's properties, answered as the server answers it.
    QDBusMessage setProperty(const QString &name, const QVariant &value)
    {
        // Built by hand instead of through QDBusInterface::setProperty, so the caller gets the
        // reply message and can check whether it is an ErrorMessage.
        QDBusMessage set = QDBusMessage::createMethodCall(service(), QStringLiteral("/clsUSBComm"),
                                                          QStringLiteral("org.freedesktop.DBus.Properties"),
                                                          QStringLiteral("Set"));
        // Properties.Set takes its value as a D-Bus variant, hence the QDBusVariant wrapping.
        set << QStringLiteral("org.morvane.clsUSBComm") << name << QVariant::fromValue(QDBusVariant(value));
        return m_connection->call(set, QDBus::Block, kWait);
    }

    // Searches and opens the one simulated station; true once it reports active.
    bool connectStation(const QString &active)
    {
        // Connect(0) starts the search and must reply 1; any other reply is recorded in rec.errors
        // so trace() reports it.
        const QDBusMessage reply = iface->call(QStringLiteral("Connect"), QVariant::fromValue<qint16>(0));
        if (reply.arguments().value(0).toInt() != 1) {
            rec.errors << QStringLiteral("Connect call: ") + reply.errorMessage();
            return false;
        }
        if (!QTest::qWaitFor([&] { return rec.finished.contains(QStringLiteral("System Scan Completed @1")); }, kWait))
            return false;
        // Connect(1) opens the station the search found; success is judged only by the given
        // "Active" report, not by this call's reply.
        iface->call(QStringLiteral("Connect"), QVariant::fromValue<qint16>(1));
        return QTest::qWaitFor([&] { return rec.finished.contains(active); }, kWait);
    }

    // Public so tests can call and set properties on the server directly.
    std::unique_ptr<QDBusInterface> iface;
    Recorder rec;

private:
    SocketFolder m_sockets;
    QTemporaryDir m_linkDir;
    QString m_name;
    Bus m_bus;
    QString m_peerName, m_link, m_socket, m_simPath;
    QProcess m_daemon, m_sim, m_server;
    SimControl m_control{m_sim};
    std::unique_ptr<QDBusConnection> m_connection;
};

class ServerIntegrationTest : public QObject
{
    Q_OBJECT

private slots:
    // Covers a full PowerCab session: the connection report, command queueing by call and by
    // property write, refusal, cab and AIU polling, and an out-of-range cab request.
    void powerCabConnectsAndCommandsReachTheStation()
    {
        Bench bench(QStringLiteral("powercab"), {QStringLiteral("--system"), QStringLiteral("powercab")});
        QVERIFY(bench.ready());
        QVERIFY2(bench.connectStation(QStringLiteral("NCE PowerCab Active")), qPrintable(bench.trace()));
        const QString linkName = QFileInfo(bench.link()).fileName();
        const QRegularExpression found(
            QStringLiteral("^System Connect Success @1-#:Handle=\\d+:Port=%1:Rate=9600:NCE-USB=1:"
                           "NCEType=PowerCab:NCESyID=1:NCECfig=3:NCESoft=7\\.3\\.3-#%2-BTG\\d+S96$")
                .arg(QRegularExpression::escape(linkName), QRegularExpression::escape(bench.link())));
        // The detailed connect report must be the first finished report, with the port given both
        // by link file name and by full path.
        QVERIFY2(bench.rec.finished.indexOf(found) == 0, qPrintable(bench.rec.finished.join(QLatin1Char('|'))));
        QVERIFY(
            bench.rec.finished
                .filter(QRegularExpression(QStringLiteral("^Selected System Connected @1:PowerCab :ID=1 -BTG\\d+S96$")))
                .size() == 1);

        // Clearing the simulator log here makes the queued command's bytes the only ones expected
        // in it.
        QCOMPARE(bench.sim(QStringLiteral("clearlog")), QStringList());
        const QDBusReply<uint> id =
            bench.iface->call(QStringLiteral("QueueCommand"), QByteArray::fromHex("0501A200030600"));
        QVERIFY(id.isValid());
        QVERIFY(id.value() != 0);
        QVERIFY(QTest::qWaitFor([&] { return !bench.rec.responses.isEmpty(); }, kWait));
        // The response carries the same non-zero id QueueCommand returned.
        QCOMPARE(bench.rec.responses[0].second, id.value());
        QVERIFY(bench.rec.responses[0].first.startsWith(QStringLiteral("CC05010121")));
        // On a busy machine the connection's last command can reach the station after the log was cleared: the
        // queued command is the last one and the only one of its kind.
        QStringList log = bench.sim(QStringLiteral("log"));
        QVERIFY2(log.value(log.size() - 1) == QStringLiteral("> A2 00 03 06 00"),
                 qPrintable(log.join(QLatin1Char('|'))));
        QCOMPARE(log.filter(QStringLiteral("> A2 ")).size(), 1);

        // A write of the property queues as well.
        QVERIFY(bench.iface->setProperty("NCECommand", QByteArray::fromHex("0501AD00050301")));
        QVERIFY(QTest::qWaitFor([&] { return bench.rec.responses.size() == 2; }, kWait));
        log = bench.sim(QStringLiteral("log"));
        QVERIFY2(log.value(log.size() - 1) == QStringLiteral("> AD 00 05 03 01"),
                 qPrintable(log.join(QLatin1Char('|'))));
        // A command that differs from the accepted one only in its first byte gets id 0 instead of
        // being queued.
        const QDBusReply<uint> refused =
            bench.iface->call(QStringLiteral("QueueCommand"), QByteArray::fromHex("0601A200030600"));
        QCOMPARE(refused.value(), 0u);

        // Cab and AIU polls report what the station holds.
        QCOMPARE(bench.sim(QStringLiteral("cab 2 0A0B0C0D0E0F")), QStringList());
        QCOMPARE(bench.sim(QStringLiteral("aiu 3 0102")), QStringList());
        bench.iface->call(QStringLiteral("SetDetectedCabs"), QVariant::fromValue<qint16>(0),
                          QVariant::fromValue<quint8>(2));
        bench.iface->call(QStringLiteral("SetDetectedAIUs"), QVariant::fromValue<qint16>(0),
                          QVariant::fromValue<quint8>(3));
        QVERIFY(bench.iface->setProperty("SystemTypeID", QVariant::fromValue<qint16>(1)));
        QVERIFY(bench.iface->setProperty("NumberCabs", QVariant::fromValue<qint16>(1)));
        QVERIFY(bench.iface->setProperty("NumberAIUs", QVariant::fromValue<qint16>(1)));
        QVERIFY(QTest::qWaitFor([&] { return !bench.rec.cabs.isEmpty() && !bench.rec.aius.isEmpty(); }, kWait));
        QCOMPARE(bench.rec.cabs[0], QStringLiteral("020A0B0C0D0E0F"));
        QCOMPARE(bench.rec.aius[0], QStringLiteral("0301027EFD"));

        // Cab 64 is answered with a D-Bus error rather than a reply.
        const QDBusMessage bad = bench.iface->call(QStringLiteral("GetStatusCab"), QVariant::fromValue<qint16>(64));
        QCOMPARE(bad.type(), QDBusMessage::ErrorMessage);
    }

    // The station answers only at 19200 baud; the first report must show that rate, and the server
    // must then store rate, port and type in the shared settings.
    void powerProAt19200IsFoundByBaudMatching()
    {
        Bench bench(QStringLiteral("pp19200"), {QStringLiteral("--system"), QStringLiteral("powerpro"),
                                                QStringLiteral("--baud"), QStringLiteral("19200")});
        QVERIFY(bench.ready());
        QVERIFY2(bench.connectStation(QStringLiteral("NCE PowerPro Active")), qPrintable(bench.trace()));
        QVERIFY2(bench.rec.finished.value(0).contains(QStringLiteral(":Rate=19200:NCE-USB=0:NCEType=PowerPro:NCESyID=8:"
                                                                     "NCECfig=8:NCESoft=6.2.1-#")),
                 qPrintable(bench.rec.finished.value(0)));
        QVERIFY(bench.rec.finished.value(0).endsWith(QStringLiteral("R1R2M2Set19")));
        // sync() rereads the settings file the server process wrote.
        QSettings settings(QStringLiteral("Morvane"), QStringLiteral("Morvane"));
        settings.sync();
        QCOMPARE(settings.value(QStringLiteral("Start/Rate")).toString(), QStringLiteral("19200"));
        QCOMPARE(settings.value(QStringLiteral("Start/Port")).toString(), bench.link());
        QCOMPARE(settings.value(QStringLiteral("Start/NCEType")).toString(), QStringLiteral("PowerPro"));
    }

    void powerProEmergencyStopAndTrackPower()
    {
        Bench bench(QStringLiteral("ppestop"), {QStringLiteral("--system"), QStringLiteral("powerpro")});
        QVERIFY(bench.ready());
        QVERIFY2(bench.connectStation(QStringLiteral("NCE PowerPro Active")), qPrintable(bench.trace()));
        // With the log cleared, the expected list below is everything SetEmStop sends, in its
        // order.
        QCOMPARE(bench.sim(QStringLiteral("clearlog")), QStringList());
        bench.iface->call(QStringLiteral("SetEmStop"));
        QVERIFY(QTest::qWaitFor([&] { return !bench.rec.emergencyStops.isEmpty(); }, kWait));
        // Exactly one EmergencyStop signal, carrying this value; ClearEmStop must then send a
        // second one carrying 0.
        QCOMPARE(bench.rec.emergencyStops, QList<qint16>{15});
        QCOMPARE(bench.sim(QStringLiteral("log")),
                 (QStringList{QStringLiteral("> 8B"), QStringLiteral("> 89"), QStringLiteral("> 93 60 00 41 41"),
                              QStringLiteral("> 92 00 4D 56 2D 45 27 53 54 50")}));
        bench.iface->call(QStringLiteral("ClearEmStop"));
        QVERIFY(QTest::qWaitFor([&] { return bench.rec.emergencyStops.size() == 2; }, kWait));
        QCOMPARE(bench.rec.emergencyStops.last(), qint16(0));

        bench.iface->call(QStringLiteral("TrackPower"), false);
        QVERIFY(QTest::qWaitFor([&] { return bench.rec.errors.contains(QStringLiteral("NCE Track Power Disabled")); },
                                kWait));
        // Checks on the simulator's side that power actually went off, not only that the server
        // reported it.
        QVERIFY(bench.sim(QStringLiteral("state")).contains(QStringLiteral("power off")));
    }

    void linkRecoversAfterATimeOut()
    {
        Bench bench(QStringLiteral("timeout"), {QStringLiteral("--system"), QStringLiteral("powercab")});
        QVERIFY(bench.ready());
        QVERIFY2(bench.connectStation(QStringLiteral("NCE PowerCab Active")), qPrintable(bench.trace()));
        // The simulator is told to "drop 1" before the command, so that command's exchange fails
        // and the server has to recover.
        QCOMPARE(bench.sim(QStringLiteral("drop 1")), QStringList());
        bench.iface->call(QStringLiteral("QueueCommand"), QByteArray::fromHex("0501A200030600"));
        QVERIFY(QTest::qWaitFor([&] { return bench.rec.errors.contains(QStringLiteral("NCE PowerCab Disconnected")); },
                                kWait));
        QVERIFY(!bench.rec.errors.filter(QStringLiteral("NCE PowerPro Timed Out")).isEmpty());
        // The failed command still gets a response, and that response starts differently from a
        // normal answer.
        QVERIFY(bench.rec.responses.value(0).first.startsWith(QStringLiteral("FF050100")));
        // A second "Active" report means the server reopened the link by itself; the next command
        // must then be answered normally.
        QVERIFY(QTest::qWaitFor([&] { return bench.rec.finished.count(QStringLiteral("NCE PowerCab Active")) == 2; },
                                kWait));
        bench.iface->call(QStringLiteral("QueueCommand"), QByteArray::fromHex("0501A200030601"));
        QVERIFY(QTest::qWaitFor([&] { return bench.rec.responses.size() == 2; }, kWait));
        QVERIFY(bench.rec.responses[1].first.startsWith(QStringLiteral("CC05010121")));
    }

    void linkRecoversAfterTheLineHangsUp()
    {
        Bench bench(QStringLiteral("hangup"), {QStringLiteral("--system"), QStringLiteral("powercab")});
        QVERIFY(bench.ready());
        QVERIFY2(bench.connectStation(QStringLiteral("NCE PowerCab Active")), qPrintable(bench.trace()));
        // The line stays down, its device gone, until the test brings it back: the server's attempts to reopen
        // meanwhile must find nothing, not whatever terminal the system hands out next under the old name.
        QCOMPARE(bench.sim(QStringLiteral("hangup 600000")), QStringList());
        // While hung up, the link path must not be a symlink, so the server's reopen attempts
        // cannot reach any other device.
        QVERIFY(!QFileInfo(bench.link()).isSymLink());
        bench.iface->call(QStringLiteral("QueueCommand"), QByteArray::fromHex("0501A200030600"));
        QVERIFY(QTest::qWaitFor(
            [&] { return bench.rec.errors.contains(QStringLiteral("Send Terminated - COM Not Connected")); }, kWait));
        // hangup 0 brings the line back; recovery is judged by a second "Selected System
        // Connected" report.
        QCOMPARE(bench.sim(QStringLiteral("hangup 0")), QStringList());
        QVERIFY(QTest::qWaitFor(
            [&] {
                return bench.rec.finished.filter(QStringLiteral("Selected System Connected @1:PowerCab")).size() == 2;
            },
            kWait));
        // Clearing the log after recovery lets the comparison below prove that only the new
        // command went out.
        QCOMPARE(bench.sim(QStringLiteral("clearlog")), QStringList());
        const QDBusReply<uint> id =
            bench.iface->call(QStringLiteral("QueueCommand"), QByteArray::fromHex("0501A200030602"));
        QVERIFY(id.isValid() && id.value() != 0);
        QVERIFY(QTest::qWaitFor(
            [&] {
                return std::any_of(bench.rec.responses.begin(), bench.rec.responses.end(), [&](const auto &r) {
                    return r.second == id.value() && r.first.startsWith(QStringLiteral("CC"));
                });
            },
            kWait));
        // Exactly one line: the command queued after recovery, with nothing from before the hangup
        // sent again.
        QCOMPARE(bench.sim(QStringLiteral("log")), QStringList{QStringLiteral("> A2 00 03 06 02")});
    }

    // A script on the session bus chooses the one station its search found, as the operator's program does: the
    // station is opened once and reported connected once, with the set-up trace of that one opening.
    void aScriptOnTheSessionBusOpensTheStationItChoseOnce()
    {
        Bench bench(QStringLiteral("session"), {QStringLiteral("--system"), QStringLiteral("powercab")}, Bus::Session);
        QVERIFY(bench.ready());
        QVERIFY2(bench.connectStation(QStringLiteral("NCE PowerCab Active")), qPrintable(bench.trace()));
        // A reply to a command queued now comes after every report of the opening that preceded it.
        const QDBusReply<uint> id =
            bench.iface->call(QStringLiteral("QueueCommand"), QByteArray::fromHex("0501A200030600"));
        QVERIFY(id.isValid() && id.value() != 0);
        QVERIFY2(QTest::qWaitFor(
                     [&] {
                         return std::any_of(bench.rec.responses.begin(), bench.rec.responses.end(),
                                            [&](const auto &r) { return r.second == id.value(); });
                     },
                     kWait),
                 qPrintable(bench.trace()));
        const QStringList connected = bench.rec.finished.filter(QStringLiteral("Selected System Connected"));
        // A second "Selected System Connected" would mean the station was opened twice for one
        // choice.
        QVERIFY2(connected.size() == 1, qPrintable(bench.trace()));
        QVERIFY2(QRegularExpression(QStringLiteral("^Selected System Connected @1:PowerCab :ID=1 -BTG\\d+S96$"))
                     .match(connected[0])
                     .hasMatch(),
                 qPrintable(connected[0]));
    }

    // A throttle command handed over after the server reported the station lost is refused, by QueueCommand as
    // by a write of NCECommand: it never reaches the station, not even once it answers again.
    void aCommandHandedOverWhileTheStationIsLostNeverGoesOut()
    {
        Bench bench(QStringLiteral("lost"), {QStringLiteral("--system"), QStringLiteral("powercab")}, Bus::Session);
        QVERIFY(bench.ready());
        QVERIFY2(bench.connectStation(QStringLiteral("NCE PowerCab Active")), qPrintable(bench.trace()));
        // While muted, the station does not answer, which leads to the disconnect report awaited
        // below.
        QCOMPARE(bench.sim(QStringLiteral("mute on")), QStringList());
        bench.iface->call(QStringLiteral("QueueCommand"), QByteArray::fromHex("0501A200030600"));
        QVERIFY2(QTest::qWaitFor(
                     [&] { return bench.rec.errors.contains(QStringLiteral("NCE PowerCab Disconnected")); }, kWait),
                 qPrintable(bench.trace()));

        // Both of these are handed over after the loss was reported: the call must return id 0 and
        // the property write must return an error.
        const QDBusReply<uint> queued =
            bench.iface->call(QStringLiteral("QueueCommand"), QByteArray::fromHex("0501A200030604"));
        const QDBusMessage written = bench.setProperty(QStringLiteral("NCECommand"), QByteArray::fromHex("0501A200030605"));
        QCOMPARE(bench.sim(QStringLiteral("mute off")), QStringList());
        QVERIFY2(QTest::qWaitFor([&] { return bench.rec.finished.count(QStringLiteral("NCE PowerCab Active")) == 2; },
                                 kWait),
                 qPrintable(bench.trace()));
        // The ring sends in order: once a command queued now is answered, nothing older is left to go out.
        const QDBusReply<uint> now =
            bench.iface->call(QStringLiteral("QueueCommand"), QByteArray::fromHex("0501A200030606"));
        QVERIFY(now.isValid() && now.value() != 0);
        QVERIFY(QTest::qWaitFor(
            [&] {
                return std::any_of(bench.rec.responses.begin(), bench.rec.responses.end(), [&](const auto &r) {
                    return r.second == now.value() && r.first.startsWith(QStringLiteral("CC"));
                });
            },
            kWait));
        // Only the command sent before the loss and the one sent after recovery may appear; the
        // two handed over while the station was lost must never show up.
        QCOMPARE(bench.sim(QStringLiteral("log")).filter(QStringLiteral("> A2 ")),
                 (QStringList{QStringLiteral("> A2 00 03 06 00"), QStringLiteral("> A2 00 03 06 06")}));
        QVERIFY(queued.isValid());
        QCOMPARE(queued.value(), 0u);
        QCOMPARE(written.type(), QDBusMessage::ErrorMessage);
    }

    // Ended from outside (as the operator's program ends servers it takes for stale), the server closes the link
    // and tells by its exit code that it was asked to end, not that it crashed.
    void serverEndedByATerminateRequestSaysSo()
    {
        Bench bench(QStringLiteral("terminate"), {QStringLiteral("--system"), QStringLiteral("powercab")});
        QVERIFY(bench.ready());
        bench.server().terminate();
        QVERIFY(bench.server().waitForFinished(kWait));
        QCOMPARE(bench.server().exitStatus(), QProcess::NormalExit);
        // 128 plus the signal number is the shell convention for "ended by signal", reported here
        // as a normal exit code rather than a crash.
        QCOMPARE(bench.server().exitCode(), 128 + SIGTERM);
    }

    void serverEndsWhenItsClientGoesAway()
    {
        Bench bench(QStringLiteral("leave"), {QStringLiteral("--system"), QStringLiteral("powercab")});
        QVERIFY(bench.ready());
        // Drops the only client; the peer-to-peer server must then exit on its own, with no
        // terminate request.
        bench.leave();
        QVERIFY(bench.server().waitForFinished(kWait));
        QCOMPARE(bench.server().exitStatus(), QProcess::NormalExit);
    }
};

MORVANE_QTEST_GUILESS_MAIN(ServerIntegrationTest)
#include "ServerIntegrationTest.moc"
