// The program's FTP client: one session with one server over a control connection of its own, directory moves,
// and transfers either whole or in 255-byte chunks with a progress signal after each chunk. Every operation
// answers with its result; a failure leaves a text behind that GetLastErrorMessage hands out once. Nothing here
// shows anything to the user. The calls wait (bounded) with the event loop running, so a handler of the progress
// signal, or any other event, may call CloseConnection to cancel a running transfer.
#pragma once

#include <QFileDevice>
#include <QObject>
#include <QString>
#include <chrono>
#include <optional>

class QFile;
class QTcpServer;
class QTcpSocket;

class clsFTP : public QObject
{
    Q_OBJECT
public:
    enum class TransferType { ASCII, Binary };

    explicit clsFTP(QObject *parent = nullptr);
    ~clsFTP() override;

    // The text of the last failure, once: a second read gives "" until the next failure.
    QString GetLastErrorMessage();
    // Logs in; whatever an earlier opening left open is closed first. The password is sent to the server only.
    bool OpenConnection(const QString &server, const QString &user, const QString &password);
    // Harmless when nothing is open; a transfer running under it fails at its next read or write.
    void CloseConnection();
    bool SimpleFTPPutFile(const QString &localFile, const QString &remoteFile);
    bool RenameFTPFile(const QString &existingName, const QString &newName);
    bool CreateFTPDirectory(const QString &directory);
    bool RemoveFTPDirectory(const QString &directory);
    bool DeleteFTPFile(const QString &remoteFile);
    bool FTPUploadFile(const QString &localFile, const QString &remoteFile);
    // The local file ends up holding exactly the remote file's bytes; a missing or empty remote file creates
    // no local file.
    bool FTPDownloadFile(const QString &localFile, const QString &remoteFile);
    bool SimpleFTPGetFile(const QString &localFile, const QString &remoteFile);
    QString GetFTPDirectory();
    bool SetFTPDirectory(const QString &directory);
    // The size in bytes; -1 when the server has no such file, -2 for any other failure.
    qint32 GetFTPFileSize(const QString &remoteFile);
    void SetTransferASCII() { m_transferType = TransferType::ASCII; }
    void SetTransferBinary() { m_transferType = TransferType::Binary; }
    // Take effect at the next OpenConnection.
    void SetModeActive() { m_passiveNext = false; }
    void SetModePassive() { m_passiveNext = true; }

    // The server's control port (21 unless set).
    void setPort(quint16 port) { m_port = port; }
    bool isConnected() const;
    // The local file error of the last transfer that could not open, read or write its local file.
    QFileDevice::FileError localFileError() const { return m_localError; }

signals:
    void FileTransferProgress(qint32 lngCurrentBytes, qint32 lngTotalBytes);

private:
    struct Reply {
        int code = 0;
        QString text;
    };
    // Sends one command line and reads the reply; nothing when the connection failed or the wait ran out.
    std::optional<Reply> command(const QString &line);
    std::optional<Reply> readReply();
    // Opens the data connection for a transfer command and sends it; the data socket when the server agreed.
    QTcpSocket *openData(const QString &commandLine, const QString &failureName);
    bool acceptData();
    void takeConnection();
    bool simpleCommand(const QString &line, int expectedClass, const QString &failureName);
    bool sendType();
    // The reply that ends a transfer on the control connection.
    bool finishTransfer(const QString &failureName);
    void recordReply(const QString &operation, const std::optional<Reply> &reply);
    void recordSocket(const QString &operation, int code, const QString &text);
    bool download(const QString &localFile, const QString &remoteFile, bool chunked);
    bool upload(const QString &localFile, const QString &remoteFile, bool chunked);
    void dropData();
    bool lineSafe(const QString &text);

    QTcpSocket *m_control = nullptr;
    QTcpSocket *m_data = nullptr;
    QTcpServer *m_listener = nullptr;
    QByteArray m_pending; // control bytes read but not yet parsed into reply lines
    quint16 m_port = 21;
    TransferType m_transferType = TransferType::ASCII;
    bool m_passiveNext = false, m_passive = false;
    QString m_lastError;
    QFileDevice::FileError m_localError = QFileDevice::NoError;
};
