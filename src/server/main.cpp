// Morvane44CmndSvr: the command server. Serves the clsUSBComm object peer to peer for the operator's program
// (--listen ADDRESS) or on the session bus for scripts (--session).
#include "DBusReadLimit.h"
#include "QtSerialLink.h"
#include "ServerTiming.h"
#include "clsUSBComm.h"
#include "clsUSBCommService.h"
#include "nce/SocketFolder.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusServer>
#include <QFile>
#include <QSocketNotifier>
#include <QTimer>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>
#include <unistd.h>

namespace {


void fail(const QString &text) { std::fprintf(stderr, "Morvane44CmndSvr: %s\n", qPrintable(text)); }

// A signal handler may only write to a descriptor; the event loop reads the signal's number from the other end.
int g_signalPipe[2] = {-1, -1};

void onSignal(int signal)
{
    const char c = static_cast<char>(signal);
    const ssize_t n = ::write(g_signalPipe[1], &c, 1);
    (void)n;
}

} // namespace

int main(int argc, char *argv[])
{
    // The plain UNIX event dispatcher wakes up more cheaply than GLib's for a loop that ticks every 50 ms.
    if (!qEnvironmentVariableIsSet("QT_NO_GLIB"))
        qputenv("QT_NO_GLIB", "1");
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Morvane44CmndSvr"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Morvane command server: owns the serial link to an NCE "
                                                    "command station and serves it over D-Bus."));
    parser.addHelpOption();
    const QCommandLineOption listen(QStringLiteral("listen"),
                                    QStringLiteral("Serve one client peer to peer on this D-Bus address."),
                                    QStringLiteral("address"));
    const QCommandLineOption session(QStringLiteral("session"),
                                     QStringLiteral("Register on the session bus as org.morvane.Morvane44CmndSvr."));
    const QCommandLineOption timeScale(QStringLiteral("time-scale"),
                                       QStringLiteral("Multiply every interval by this factor (tests)."),
                                       QStringLiteral("factor"));
    parser.addOptions({listen, session, timeScale});
    parser.process(app);

    if (parser.isSet(listen) == parser.isSet(session)) {
        fail(QStringLiteral("give exactly one of --listen ADDRESS and --session"));
        return 2;
    }

    ServerTiming timing = ServerTiming::fromEnvironment();
    if (parser.isSet(timeScale)) {
        bool ok = false;
        const double scale = parser.value(timeScale).toDouble(&ok);
        if (!ok || scale <= 0) {
            fail(QStringLiteral("--time-scale needs a positive number"));
            return 2;
        }
        timing = ServerTiming(scale, timing.lineAllowance());
    }

    clsUSBComm::Environment env{timing,
                                [allowance = timing.lineAllowance()] {
                                    return std::make_unique<QtSerialLink>(QtSerialLink::Clock{}, allowance);
                                },
                                {},
                                {}};
    clsUSBComm comm(std::move(env));
    clsUSBCommService service(comm);

    // Ended by somebody else (a terminate request, Ctrl-C): close the link as when the client leaves, and say so
    // on the error channel with an exit code of 128 + the signal, so that whoever started the server can tell
    // this from a crash.
    int endSignal = 0;
    std::unique_ptr<QSocketNotifier> signalNotifier;
    if (::pipe(g_signalPipe) == 0) {
        signalNotifier = std::make_unique<QSocketNotifier>(g_signalPipe[0], QSocketNotifier::Read);
        QObject::connect(signalNotifier.get(), &QSocketNotifier::activated, &app, [&] {
            char c = 0;
            if (::read(g_signalPipe[0], &c, 1) == 1 && endSignal == 0)
                endSignal = c;
            comm.stopAllEvents();
            comm.pollTimerTick();
            QCoreApplication::quit();
        });
        std::signal(SIGTERM, onSignal);
        std::signal(SIGINT, onSignal);
    }
    auto ended = [&](int result) {
        if (endSignal == 0)
            return result;
        fail(
            QStringLiteral("ended by signal %1 (%2)").arg(endSignal).arg(QString::fromLocal8Bit(strsignal(endSignal))));
        return 128 + endSignal;
    };

    if (parser.isSet(session)) {
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (!bus.isConnected()) {
            fail(QStringLiteral("no session bus: %1").arg(bus.lastError().message()));
            return 1;
        }
        if (!keepReadingLargeMessages(bus))
            fail(QStringLiteral("the D-Bus read limit stays: a call over 63 MB would leave the bus unread"));
        if (!service.registerOn(bus)) {
            fail(QStringLiteral("cannot register the object: %1").arg(bus.lastError().message()));
            return 1;
        }
        if (!bus.registerService(QString::fromLatin1(clsUSBCommService::kServiceName))) {
            fail(QStringLiteral("cannot own %1: %2")
                     .arg(QString::fromLatin1(clsUSBCommService::kServiceName), bus.lastError().message()));
            return 1;
        }
        return ended(app.exec());
    }

    // A client that connects while the server object is still being set up is lost without a word. So the
    // server listens on a temporary name and moves the socket to the asked path once it is ready: a client
    // that waits for the path to appear always finds a server that takes it.
    QString address = parser.value(listen);
    const QString pathKey = QStringLiteral("unix:path=");
    QString finalPath, startingPath;
    if (address.startsWith(pathKey) && !address.contains(QLatin1Char(','))) {
        finalPath = address.mid(pathKey.size());
        startingPath = SocketFolder::startingPath(finalPath);
        QFile::remove(startingPath);
        address = pathKey + startingPath;
    }
    QDBusServer server(address);
    if (!server.isConnected()) {
        fail(QStringLiteral("cannot listen on %1: %2").arg(parser.value(listen), server.lastError().message()));
        return 1;
    }
    if (!finalPath.isEmpty() &&
        std::rename(QFile::encodeName(startingPath).constData(), QFile::encodeName(finalPath).constData()) != 0) {
        fail(QStringLiteral("cannot make %1").arg(finalPath));
        return 1;
    }
    // One client owns the server; when it goes away the server closes the link and ends.
    QString clientName;
    QTimer watch;
    watch.setInterval(250);
    QObject::connect(&watch, &QTimer::timeout, &app, [&] {
        if (!QDBusConnection(clientName).isConnected()) {
            watch.stop();
            comm.stopAllEvents();
            comm.pollTimerTick();
            QCoreApplication::quit();
        }
    });
    QObject::connect(&server, &QDBusServer::newConnection, &app, [&](const QDBusConnection &connection) {
        if (!clientName.isEmpty()) {
            QDBusConnection::disconnectFromPeer(connection.name());
            return;
        }
        clientName = connection.name();
        QDBusConnection peer(connection);
        if (!keepReadingLargeMessages(peer))
            fail(QStringLiteral("the D-Bus read limit stays: a call over 63 MB would leave the client unread"));
        if (!service.registerOn(peer)) {
            fail(QStringLiteral("cannot register the object for the client"));
            QCoreApplication::exit(1);
            return;
        }
        watch.start();
    });
    const int result = app.exec();
    if (!finalPath.isEmpty())
        QFile::remove(finalPath);
    return ended(result);
}
