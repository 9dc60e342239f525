// The simulator's end of a pseudo-terminal: the server opens the other end as if it were a serial port.
// Can hang up (close the terminal) and come back on a new one, moving the symlink along.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>
#include <memory>

class QSocketNotifier;

class PtyPort : public QObject
{
    Q_OBJECT
public:
    explicit PtyPort(QString linkPath = {}, QObject *parent = nullptr);
    ~PtyPort() override;

    // Opens a new pseudo-terminal (raw, 9600 baud) and points the symlink at it. False with `error` set.
    bool open(QString *error);
    QString path() const { return m_path; }
    // The speed the other end last set on the line (0 when it cannot be read).
    qint32 lineBaud() const;
    // Sends `bytes` after `delayMs`; dropped if the line hangs up meanwhile.
    void send(const QByteArray &bytes, int delayMs);
    // Closes the terminal and removes the symlink, so that the other end sees the line and the device go;
    // reopens a new one after `downMs`. A hang-up while the line is down only sets when it comes back.
    void hangUp(int downMs);

signals:
    // Bytes from the other end; `afterGap` when the line was idle for a while before them.
    void received(const QByteArray &bytes, bool afterGap);
    void reopened(const QString &path);

private:
    void closeTerminal();
    void readReady();
    bool relink(QString *error);

    QString m_linkPath;
    QString m_path;
    int m_master = -1;
    int m_slave = -1;
    quint64 m_generation = 0;
    qint64 m_lastRead = 0;
    std::unique_ptr<QSocketNotifier> m_notifier;
    QTimer m_reopen;
};
