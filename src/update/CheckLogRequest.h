// The check-log request: one HTTP/1.0 GET to the maker's web host that tells it a check was made. Its reply is
// read and thrown away; what callers use is whether the connection opened, their sign that the internet can be
// reached. The connection stays open after the request until the first reply bytes, the host's close or an error.
#pragma once

#include <QByteArray>
#include <QObject>
#include <chrono>
#include <functional>

class QTcpSocket;

class CheckLogRequest : public QObject
{
    Q_OBJECT
public:
    explicit CheckLogRequest(QObject *parent = nullptr);

    // Connects, waits (with the event loop running) until the connection is open and at least `earliest` has
    // passed, but no longer than `latest`, and sends the request when it opened. `connected` runs after each turn
    // of the wait while the connection is open. True when the request went out.
    bool SendCheckLog(const QString &host, quint16 port, const QByteArray &request, std::chrono::milliseconds earliest,
                      std::chrono::milliseconds latest, const std::function<void()> &connected = {});
    bool bChkLogConnected() const { return m_connected; }

private:
    void closeConnection();

    QTcpSocket *m_socket;
    bool m_connected = false, m_failed = false;
};
