// Starts this program's own command server (Morvane44CmndSvr beside the program) on a private socket in the
// runtime folder (or a short private folder when that one is too deep) and connects to it peer to peer. The server ends
// when this client goes away. While it runs, a record in the runtime folder names this process as its owner, so that
// only a later start in the same home may end it, and only once this process has gone.
#pragma once

#include "nce/SocketFolder.h"

#include <QElapsedTimer>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QTimer>
#include <chrono>
#include <memory>

class DBusCommandServer;

class ServerProcess : public QObject
{
    Q_OBJECT
public:
    // `program` is the server's full path; empty means Morvane44CmndSvr in the application's folder.
    explicit ServerProcess(QString program = {}, QObject *parent = nullptr);
    ~ServerProcess() override;

    // Starts the server and tries to connect until `timeout` has passed; reports by ready() or failed().
    void start(std::chrono::milliseconds timeout = std::chrono::seconds(10));

    DBusCommandServer *server() const { return m_server; }
    // The running server's process id; 0 while none runs.
    qint64 processId() const { return m_proc.processId(); }
    QString socketPath() const { return m_socket; }
    // The record naming this process as the running server's owner; empty while no server runs.
    QString ownerRecord() const { return m_record; }
    // How the server process ended (its exit code, or that it crashed, and what it wrote on its error
    // channel), for the logs; empty while it runs.
    QString exitReport() const { return m_exitReport; }
    // The same for the user: "was ended by signal 15 (Terminated)", "ended with exit code 1"; empty while it runs.
    QString endedText() const { return m_endText; }
    static QString endText(bool crashed, int code, const QString &errors);

signals:
    void ready(DBusCommandServer *server);
    void failed(const QString &reason);
    // The server process ended while connected.
    void lost();

private:
    void tryConnect();
    void stop();
    void dropRecord();

    QString m_program;
    QString m_runtimeDir;
    QString m_record;
    QString m_socket;
    QString m_connName;
    QString m_exitReport;
    QString m_endText;
    QProcess m_proc;
    QTimer m_retry;
    QElapsedTimer m_elapsed;
    std::chrono::milliseconds m_timeout{};
    DBusCommandServer *m_server = nullptr;
    SocketFolder m_sockets;
};
