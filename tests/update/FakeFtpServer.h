// A small FTP server and a web host for the update tests, on 127.0.0.1: one account, files held in memory by
// their full path, passive and active data connections, and a record of every command line (the password
// masked). The web host records each request it receives and answers a short page.
#pragma once

#include <QHash>
#include <QHostAddress>
#include <QMap>
#include <QPointer>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>
#include <functional>

// Serves one control connection at a time on a loopback port the system picks; handle parses each
// command line, and file data moves over a second socket that PASV or PORT sets up and withData
// opens. The public fields are the test's view of the server: tests seed files and directories
// before the client logs in, then inspect them and commands afterwards.
class FakeFtpServer : public QObject
{
public:
    // Keys are absolute paths such as /public_html/download_files/Set Up.exe; names from the
    // client are resolved with path() before any lookup.
    QMap<QString, QByteArray> files; // full path -> contents
    // Starts with the root so that CWD / succeeds; MKD and RMD add and remove entries, and CWD
    // accepts only a path found here.
    QSet<QString> directories{QStringLiteral("/")};
    // Every command line received, in order, with the PASS argument replaced by asterisks so tests
    // can search the log without the password in it.
    QStringList commands;
    // The only account PASS accepts; both the name and the password must match exactly.
    QString user = QStringLiteral("update@example.org"), password = QStringLiteral("s3cretPass");

    FakeFtpServer()
    {
        // No port is given, so the system picks a free one, which port() then reports.
        m_server.listen(QHostAddress::LocalHost);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *s = m_server.nextPendingConnection()) {
                // A new connection becomes the current control connection and starts again at the
                // root directory.
                m_control = s;
                m_cwd = QStringLiteral("/");
                connect(s, &QTcpSocket::readyRead, this, [this, s] { onRead(s); });
                // The greeting comes first, before any command is read from this socket.
                reply(s, "220 test server ready");
            }
        });
    }
    quint16 port() const { return m_server.serverPort(); }

private:
    void reply(QTcpSocket *s, const QByteArray &line) { s->write(line + "\r\n"); }
    // Resolves a name against the current directory: at /logs, a.txt becomes /logs/a.txt; at /, it
    // becomes /a.txt with no doubled slash. A name starting with / is kept unchanged.
    QString path(const QString &name) const
    {
        if (name.startsWith(QLatin1Char('/')))
            return name;
        return m_cwd.endsWith(QLatin1Char('/')) ? m_cwd + name : m_cwd + QLatin1Char('/') + name;
    }

    void onRead(QTcpSocket *s)
    {
        // Bytes are kept until a CRLF arrives, so a command split across reads is handled only
        // once it is whole, and several commands in one read are handled in order.
        m_buffer += s->readAll();
        int end;
        while ((end = m_buffer.indexOf("\r\n")) >= 0) {
            const QString line = QString::fromLatin1(m_buffer.left(end));
            m_buffer.remove(0, end + 2);
            handle(s, line);
        }
    }

    // Runs work on the data socket once it exists. After PORT the server connects out to the
    // client and clears the stored port, so the next transfer is passive unless another PORT
    // arrives. After PASV it uses a connection the client has already made, or waits for the next
    // one.
    void withData(std::function<void(QTcpSocket *)> work)
    {
        if (m_activePort) {
            auto *d = new QTcpSocket(this);
            d->connectToHost(QHostAddress::LocalHost, m_activePort);
            m_activePort = 0;
            // work runs only after the connection succeeds; a failed connect never calls it.
            connect(d, &QTcpSocket::connected, this, [d, work] { work(d); });
            return;
        }
        if (m_passive->hasPendingConnections()) {
            work(m_passive->nextPendingConnection());
            return;
        }
        QPointer<QTcpServer> passive = m_passive;
        // SingleShotConnection detaches after the first connection, so a later transfer on the
        // same listener does not run this work again.
        connect(m_passive, &QTcpServer::newConnection, this,
                [passive, work] { work(passive->nextPendingConnection()); }, Qt::SingleShotConnection);
    }

    void handle(QTcpSocket *s, const QString &line)
    {
        // The verb is upper-cased, so retr and RETR both match; arg keeps everything after the
        // first space, so RETR Set Up.exe yields the name Set Up.exe with its space.
        const QString verb = line.section(QLatin1Char(' '), 0, 0).toUpper();
        const QString arg = line.section(QLatin1Char(' '), 1);
        commands << (verb == QLatin1String("PASS") ? QStringLiteral("PASS ****") : line);
        if (verb == QLatin1String("USER")) {
            m_user = arg;
            reply(s, "331 password please");
        } else if (verb == QLatin1String("PASS")) {
            // Checks against the name from the latest USER command.
            if (m_user == user && arg == password)
                reply(s, "230 logged in");
            else
                reply(s, "530 Login incorrect.");
        } else if (verb == QLatin1String("TYPE")) {
            reply(s, "200 type set");
        } else if (verb == QLatin1String("PASV")) {
            // Each PASV replaces the previous listener, so only the newest passive port takes
            // data.
            delete m_passive;
            m_passive = new QTcpServer(this);
            m_passive->listen(QHostAddress::LocalHost);
            const quint16 p = m_passive->serverPort();
            // The port is split into high and low bytes: 50001 is sent as 195,81, since 195*256+81
            // = 50001.
            reply(s, QStringLiteral("227 Entering Passive Mode (127,0,0,1,%1,%2)").arg(p >> 8).arg(p & 0xFF).toLatin1());
        } else if (verb == QLatin1String("PORT")) {
            const QStringList n = arg.split(QLatin1Char(','));
            // Rebuilds the port from the fifth and sixth fields, so 127,0,0,1,195,81 gives 50001;
            // the address fields are not used, and withData always connects to loopback.
            m_activePort = quint16(n.value(4).toUInt() * 256 + n.value(5).toUInt());
            reply(s, "200 PORT ok");
        } else if (verb == QLatin1String("SIZE")) {
            // An empty file gives 213 0, not 550.
            if (files.contains(path(arg)))
                reply(s, "213 " + QByteArray::number(files.value(path(arg)).size()));
            else
                reply(s, "550 No such file");
        } else if (verb == QLatin1String("RETR")) {
            if (!files.contains(path(arg)))
                return reply(s, "550 No such file");
            reply(s, "150 opening data connection");
            // The contents are copied into bytes here, so a later change to files does not alter
            // what this transfer sends.
            const QByteArray bytes = files.value(path(arg));
            QPointer<QTcpSocket> control = s;
            withData([this, bytes, control](QTcpSocket *d) {
                d->write(bytes);
                // Closes the data socket only when nothing is left queued, so the client receives
                // the whole file before the stream ends.
                connect(d, &QTcpSocket::bytesWritten, d, [d] {
                    if (d->bytesToWrite() == 0)
                        d->disconnectFromHost();
                });
                // An empty file writes nothing and so never raises bytesWritten; it is closed at
                // once instead.
                if (bytes.isEmpty())
                    d->disconnectFromHost();
                // 226 follows the close of the data socket; control is a QPointer, so no reply is
                // sent if the control connection has gone in the meantime.
                connect(d, &QTcpSocket::disconnected, this, [this, control] {
                    if (control)
                        reply(control, "226 transfer complete");
                });
            });
        } else if (verb == QLatin1String("STOR")) {
            reply(s, "150 ready for data");
            const QString target = path(arg);
            // The target exists, and is empty, from the moment STOR arrives; any earlier contents
            // at that path are discarded.
            files[target] = QByteArray();
            QPointer<QTcpSocket> control = s;
            withData([this, target, control](QTcpSocket *d) {
                connect(d, &QTcpSocket::readyRead, this, [this, d, target] { files[target] += d->readAll(); });
                connect(d, &QTcpSocket::disconnected, this, [this, d, target, control] {
                    // Reads whatever arrived together with the close before replying, so the
                    // stored bytes are complete when 226 goes out.
                    files[target] += d->readAll();
                    if (control)
                        reply(control, "226 stored");
                });
            });
        } else if (verb == QLatin1String("CWD")) {
            QString target = path(arg);
            // A trailing slash is dropped, so /public_html/download_files/ matches the stored
            // /public_html/download_files; the root / is kept as it is.
            if (target.size() > 1 && target.endsWith(QLatin1Char('/')))
                target.chop(1);
            if (directories.contains(target)) {
                m_cwd = target;
                reply(s, "250 ok");
            } else {
                reply(s, "550 No such directory");
            }
        } else if (verb == QLatin1String("PWD")) {
            reply(s, "257 \"" + m_cwd.toLatin1() + "\" is current");
        } else if (verb == QLatin1String("MKD")) {
            // Replies 257 in every case, whether or not the directory already exists or has a
            // parent.
            directories.insert(path(arg));
            reply(s, "257 created");
        } else if (verb == QLatin1String("RMD")) {
            // QSet::remove reports whether the path was present, and that result picks the reply.
            reply(s, directories.remove(path(arg)) ? "250 removed" : "550 no such directory");
        } else if (verb == QLatin1String("DELE")) {
            reply(s, files.remove(path(arg)) ? "250 deleted" : "550 no such file");
        } else if (verb == QLatin1String("RNFR")) {
            m_renameFrom = path(arg);
            reply(s, files.contains(m_renameFrom) ? "350 ready" : "550 no such file");
        } else if (verb == QLatin1String("RNTO")) {
            // take() removes the old key, so the contents then live only under the new name.
            files[path(arg)] = files.take(m_renameFrom);
            reply(s, "250 renamed");
        } else {
            // Any other verb is answered with 502 and is still recorded in commands.
            reply(s, "502 not implemented");
        }
    }

    QTcpServer m_server;
    QPointer<QTcpSocket> m_control;
    // Created by each PASV with this object as its parent, and deleted by the next PASV.
    QTcpServer *m_passive = nullptr;
    // Nonzero only between a PORT command and the transfer that uses it.
    quint16 m_activePort = 0;
    // Holds the unfinished tail of the control data until its CRLF arrives.
    QByteArray m_buffer;
    // m_renameFrom is set by RNFR and read by the RNTO that follows it.
    QString m_cwd, m_user, m_renameFrom;
};

// The maker's web host: records every request and answers a short page.
class FakeWebHost : public QObject
{
public:
    // Each complete request as received, headers included, in order of arrival.
    QList<QByteArray> requests;

    FakeWebHost()
    {
        m_server.listen(QHostAddress::LocalHost);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *s = m_server.nextPendingConnection()) {
                connect(s, &QTcpSocket::readyRead, this, [this, s] {
                    // Buffers are kept per socket, so requests arriving on two connections at once
                    // do not mix their bytes.
                    QByteArray &buffer = m_buffers[s];
                    buffer += s->readAll();
                    // A request counts as complete when the data so far ends with the blank line
                    // after the headers; no body is read.
                    if (buffer.endsWith("\r\n\r\n")) {
                        requests << m_buffers.take(s);
                        // Answers with HTTP/1.0 and the body logged, then closes the socket, which
                        // ends the response for the client.
                        s->write("HTTP/1.0 200 OK\r\n\r\nlogged");
                        s->disconnectFromHost();
                    }
                });
            }
        });
    }
    quint16 port() const { return m_server.serverPort(); }
    // The query of the last request's GET line.
    QString lastQuery() const
    {
        if (requests.isEmpty())
            return {};
        // Keeps only the request line, such as GET /a?b=c HTTP/1.1.
        const QByteArray first = requests.last().left(requests.last().indexOf("\r\n"));
        // Takes the text after the first ? up to the next space: GET /a?b=c HTTP/1.1 gives b=c,
        // and a line without ? gives an empty string.
        return QString::fromLatin1(first).section(QLatin1Char('?'), 1).section(QLatin1Char(' '), 0, 0);
    }

private:
    QTcpServer m_server;
    // take() removes a socket's entry once its request is complete.
    QHash<QTcpSocket *, QByteArray> m_buffers;
};
