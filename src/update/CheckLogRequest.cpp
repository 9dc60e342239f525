/*
 * Opens one TCP connection, writes the request once it is open, and drops the connection on the
 * first reply bytes or any error. The signal handlers keep m_connected and m_failed current while
 * SendCheckLog's wait runs the event loop.
 */
#include "update/CheckLogRequest.h"

#include "platform/BoundedWait.h"
#include "platform/Intervals.h"

#include <QElapsedTimer>
#include <QTcpSocket>

CheckLogRequest::CheckLogRequest(QObject *parent) : QObject(parent), m_socket(new QTcpSocket(this))
{
    connect(m_socket, &QTcpSocket::connected, this, [this] { m_connected = true; });
    connect(m_socket, &QTcpSocket::readyRead, this, [this] {
        m_socket->readAll();
        closeConnection();
    });
    connect(m_socket, &QTcpSocket::disconnected, this, [this] { m_connected = false; });
    connect(m_socket, &QTcpSocket::errorOccurred, this, [this] {
        m_failed = true;
        closeConnection();
    });
}

void CheckLogRequest::closeConnection()
{
    m_connected = false;
    if (m_socket->state() != QAbstractSocket::UnconnectedState)
        m_socket->abort();
}

bool CheckLogRequest::SendCheckLog(const QString &host, quint16 port, const QByteArray &request,
                                   std::chrono::milliseconds earliest, std::chrono::milliseconds latest,
                                   const std::function<void()> &connected)
{
    // Ends any connection left by an earlier call and clears its failure, so neither affects this
    // one.
    closeConnection();
    m_failed = false;
    if (host.isEmpty())
        return false;
    m_socket->connectToHost(host, port);
    QElapsedTimer clock;
    clock.start();
    const auto earliestScaled = Intervals::of(earliest).count();
    const auto ready = [&] {
        if (m_connected && connected)
            connected();
        return m_connected && clock.elapsed() >= earliestScaled;
    };
    // A refused or unreachable host ends the wait at once: nothing more will come.
    BoundedWait::until(ready, latest, [&] { return m_failed && !m_connected; });
    // Out of time or failed: a connect still pending is aborted.
    if (!m_connected) {
        closeConnection();
        return false;
    }
    // The bytes are only queued here and leave as the event loop runs later.
    m_socket->write(request);
    return true;
}
