#include "link/ServerProcess.h"

#include "link/DBusCommandServer.h"
#include "platform/SpecialFolders.h"
#include "platform/StaleServers.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDir>
#include <QFile>
#include <atomic>
#include <cstring>

namespace {
std::atomic<int> g_serial{0};
}

ServerProcess::ServerProcess(QString program, QObject *parent) : QObject(parent), m_program(std::move(program))
{
    if (m_program.isEmpty())
        m_program = QCoreApplication::applicationDirPath() + QStringLiteral("/Morvane44CmndSvr");
    m_retry.setInterval(50);
    connect(&m_retry, &QTimer::timeout, this, &ServerProcess::tryConnect);
    // The owner record lets a later start in this home end the server should it outlive this program.
    connect(&m_proc, &QProcess::started, this, [this] {
        m_record = StaleServers::recordOwner(m_runtimeDir, static_cast<pid_t>(m_proc.processId()), m_socket);
    });
    connect(&m_proc, &QProcess::finished, this, [this](int code, QProcess::ExitStatus status) {
        m_retry.stop();
        dropRecord();
        const QString errors = QString::fromLocal8Bit(m_proc.readAllStandardError()).trimmed();
        m_exitReport =
            status == QProcess::CrashExit ? QStringLiteral("crashed") : QStringLiteral("exit code %1").arg(code);
        if (!errors.isEmpty())
            m_exitReport += QStringLiteral(": ") + errors;
        m_endText = endText(status == QProcess::CrashExit, code, errors);
        if (m_server) {
            m_server->deleteLater();
            m_server = nullptr;
            QDBusConnection::disconnectFromPeer(m_connName);
            emit lost();
        } else {
            emit failed(QStringLiteral("The command server ended at start-up: %1").arg(errors));
        }
    });
    connect(&m_proc, &QProcess::errorOccurred, this, [this](QProcess::ProcessError e) {
        if (e == QProcess::FailedToStart) {
            m_retry.stop();
            emit failed(QStringLiteral("The command server could not be started: %1").arg(m_program));
        }
    });
}

ServerProcess::~ServerProcess() { stop(); }

QString ServerProcess::endText(bool crashed, int code, const QString &errors)
{
    // A crash's code is the signal that ended the process (a kill -9, a fault); a server that caught SIGTERM or
    // SIGINT says so on its error channel and exits normally.
    if (crashed)
        return QStringLiteral("was ended by signal %1 (%2)").arg(code).arg(QString::fromLocal8Bit(strsignal(code)));
    const QStringList lines = errors.split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        const qsizetype at = line.indexOf(QLatin1String("ended by signal"));
        if (at >= 0)
            return QStringLiteral("was ") + line.mid(at).trimmed();
    }
    return QStringLiteral("ended with exit code %1").arg(code);
}

void ServerProcess::start(std::chrono::milliseconds timeout)
{
    stop();
    m_runtimeDir = SpecialFolders::Runtime();
    const int serial = ++g_serial;
    const QString name =
        QStringLiteral("morvane-cmdsvr-%1-%2.sock").arg(QCoreApplication::applicationPid()).arg(serial);
    // A runtime folder too deep for the socket gives way to a short private folder of our own.
    m_socket = m_sockets.pathFor(m_runtimeDir, name);
    if (m_socket.isEmpty()) {
        emit failed(m_sockets.error());
        return;
    }
    m_connName = QStringLiteral("morvane-cmdsvr-%1").arg(serial);
    QFile::remove(m_socket);
    m_exitReport.clear();
    m_endText.clear();
    m_timeout = timeout;
    m_elapsed.start();
    m_proc.setProcessChannelMode(QProcess::SeparateChannels);
    m_proc.setStandardOutputFile(QProcess::nullDevice());
    m_proc.start(m_program, {QStringLiteral("--listen"), QStringLiteral("unix:path=") + m_socket});
    m_retry.start();
}

void ServerProcess::tryConnect()
{
    if (QFile::exists(m_socket)) {
        QDBusConnection conn = QDBusConnection::connectToPeer(QStringLiteral("unix:path=") + m_socket, m_connName);
        if (conn.isConnected()) {
            m_retry.stop();
            m_server = new DBusCommandServer(conn, this);
            emit ready(m_server);
            return;
        }
        QDBusConnection::disconnectFromPeer(m_connName);
    }
    if (m_elapsed.hasExpired(m_timeout.count())) {
        m_retry.stop();
        stop();
        emit failed(QStringLiteral("No answer from the command server on %1").arg(m_socket));
    }
}

void ServerProcess::stop()
{
    m_retry.stop();
    if (m_server) {
        delete m_server;
        m_server = nullptr;
    }
    if (!m_connName.isEmpty())
        QDBusConnection::disconnectFromPeer(m_connName);
    if (m_proc.state() != QProcess::NotRunning) {
        m_proc.blockSignals(true);
        // The server ends by itself once its client has gone; give it a moment, then make sure.
        if (!m_proc.waitForFinished(2000)) {
            m_proc.terminate();
            if (!m_proc.waitForFinished(1000))
                m_proc.kill();
            m_proc.waitForFinished(1000);
        }
        m_proc.blockSignals(false);
    }
    dropRecord();
    // A server ended before it was ready leaves its socket under the starting name.
    if (!m_socket.isEmpty()) {
        QFile::remove(m_socket);
        QFile::remove(SocketFolder::startingPath(m_socket));
    }
}

void ServerProcess::dropRecord()
{
    StaleServers::dropRecord(m_record);
    m_record.clear();
}
