/*
 * A blocking FTP client over Qt sockets: each public call sends commands on the control connection
 * and waits, within a time limit, for the server's numbered replies. A transfer first sets the
 * type, opens a data connection (passive: to the port the server announces; active: a listener
 * that takes only the logged-in server), sends RETR or STOR, moves the bytes and then reads the
 * closing reply. Failures set a last-error line naming the operation, the reply code or socket
 * error and its text, which GetLastErrorMessage hands out once. OpenConnection must succeed before
 * the other calls; m_pending holds reply bytes read past the current reply.
 */
#include "update/clsFTP.h"

#include "platform/BoundedWait.h"

#include <QFile>
#include <QHostAddress>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>

#include <algorithm>
#include <limits>
#include <utility>

using namespace std::chrono_literals;

namespace {
// Block size of chunked transfers in bytes: a 600-byte file moves as two blocks of 255 and a rest
// of 90, with progress emitted after each block.
constexpr int kChunk = 255;
// How long one reply or one chunk of data may take before the operation counts as failed.
constexpr std::chrono::milliseconds kReplyWait = 30s;
constexpr std::chrono::milliseconds kDataWait = 30s;
} // namespace

clsFTP::clsFTP(QObject *parent) : QObject(parent), m_control(new QTcpSocket(this)) {}

clsFTP::~clsFTP() = default;

// Hands out the last error and clears it, so a second call without a new failure returns an empty
// string.
QString clsFTP::GetLastErrorMessage() { return std::exchange(m_lastError, QString()); }

// Only a fully connected control socket counts; while it is still connecting or closing, command
// sends nothing and returns no reply.
bool clsFTP::isConnected() const { return m_control->state() == QAbstractSocket::ConnectedState; }

void clsFTP::CloseConnection()
{
    dropData();
    // abort drops the connection at once, without waiting for unsent bytes.
    if (m_control->state() != QAbstractSocket::UnconnectedState)
        m_control->abort();
    // Leftover reply bytes of this session must not be parsed as replies of the next one.
    m_pending.clear();
}

void clsFTP::dropData()
{
    // Both pointers are nulled here, which the transfer loops rely on: once m_data is null, their
    // cancel checks end any waiting read or send.
    if (m_data) {
        m_data->abort();
        m_data->deleteLater();
        m_data = nullptr;
    }
    if (m_listener) {
        m_listener->close();
        m_listener->deleteLater();
        m_listener = nullptr;
    }
}

bool clsFTP::lineSafe(const QString &text)
{
    // FTP ends each command at its line break, so a name or account holding CR or LF would split
    // into two commands; the public calls check every caller text they put on a command line with
    // this first.
    return !text.contains(QLatin1Char('\r')) && !text.contains(QLatin1Char('\n'));
}

void clsFTP::recordReply(const QString &operation, const std::optional<Reply> &reply)
{
    // Three cases: a reply came with a code the caller did not accept, so its code and text are
    // kept; no reply and the control connection is gone, so the socket error is kept; no reply
    // while still connected, which means the wait ran out, recorded with code -1.
    if (reply)
        m_lastError = QStringLiteral("%1 error code: %2 Message: %3").arg(operation).arg(reply->code).arg(reply->text);
    else if (!isConnected())
        recordSocket(operation, int(m_control->error()), m_control->errorString());
    else
        recordSocket(operation, -1, QStringLiteral("The server did not answer in time"));
}

void clsFTP::recordSocket(const QString &operation, int code, const QString &text)
{
    m_lastError = QStringLiteral("%1 error code: %2 Message: %3").arg(operation).arg(code).arg(text);
}

std::optional<clsFTP::Reply> clsFTP::readReply()
{
    // A reply is one line "ddd text", or lines from "ddd-text" to the first that begins "ddd ".
    std::optional<Reply> reply;
    // Parses from the start of m_pending on each call: for the bytes "220-Hello\r\n220 Ready\r\n"
    // the code is 220 and the text "220-Hello\n220 Ready", each line trimmed and kept with its
    // code. Only the bytes of the finished reply are removed, so a following reply stays pending;
    // an unfinished reply leaves m_pending untouched.
    const auto parse = [&]() -> bool {
        int start = 0;
        QString code, text;
        while (true) {
            const int end = m_pending.indexOf('\n', start);
            if (end < 0)
                return false;
            const QString line = QString::fromLatin1(m_pending.mid(start, end - start)).trimmed();
            start = end + 1;
            if (code.isEmpty()) {
                // Lines shorter than three characters before the code is known are skipped, so a
                // blank line is never taken as a code.
                if (line.size() < 3)
                    continue;
                code = line.left(3);
            }
            if (!text.isEmpty())
                text += QLatin1Char('\n');
            text += line;
            // A closing line has the same code followed by a space or by nothing; "220-more" or a
            // line starting with another code continues the reply.
            if (line.size() >= 3 && line.left(3) == code && (line.size() == 3 || line.at(3) == QLatin1Char(' '))) {
                m_pending.remove(0, start);
                reply = Reply{code.toInt(), text};
                return true;
            }
        }
    };
    const auto ready = [&] {
        m_pending += m_control->readAll();
        return parse();
    };
    // Counts as gone only when nothing is left to read, so a reply sent just before the server
    // closed the connection is still parsed.
    const auto gone = [&] { return !isConnected() && m_control->bytesAvailable() == 0; };
    // reply is set only by a successful parse, so a timeout or a closed connection returns
    // nothing.
    BoundedWait::until(ready, kReplyWait, gone);
    return reply;
}

std::optional<clsFTP::Reply> clsFTP::command(const QString &line)
{
    if (!isConnected())
        return std::nullopt;
    // Commands go out as Latin-1 ended by CR LF; the answer is the next whole reply on the control
    // connection.
    m_control->write(line.toLatin1() + "\r\n");
    return readReply();
}

bool clsFTP::simpleCommand(const QString &line, int expectedClass, const QString &failureName)
{
    const auto reply = command(line);
    // expectedClass is the reply's first digit: 2 accepts any 2xx code, such as 200 or 250.
    if (reply && reply->code / 100 == expectedClass)
        return true;
    recordReply(failureName, reply);
    return false;
}

bool clsFTP::OpenConnection(const QString &server, const QString &user, const QString &password)
{
    // Closing first lets one object start a new session after an old one; the mode chosen since
    // the last open takes effect only here, copied into m_passive.
    CloseConnection();
    m_passive = m_passiveNext;
    const QString failure = QStringLiteral("InternetConnect");
    if (server.trimmed().isEmpty()) {
        recordSocket(QStringLiteral("InternetOpen"), -1, QStringLiteral("No server is set"));
        return false;
    }
    if (!lineSafe(user) || !lineSafe(password)) {
        recordSocket(failure, -1, QStringLiteral("The account holds a line break"));
        return false;
    }
    m_control->connectToHost(server.trimmed(), m_port);
    const auto connected = [&] { return isConnected(); };
    const auto failed = [&] { return m_control->state() == QAbstractSocket::UnconnectedState; };
    // Connecting fails when the socket falls back to unconnected or the wait runs out; either way
    // the socket error is kept and everything is closed.
    if (BoundedWait::until(connected, kReplyWait, failed) != BoundedWait::Outcome::Done) {
        recordSocket(failure, int(m_control->error()), m_control->errorString());
        CloseConnection();
        return false;
    }
    auto reply = readReply();
    // 220 is the server's greeting that the service is ready; anything else ends the attempt
    // before the account is sent.
    if (!reply || reply->code != 220) {
        recordReply(failure, reply);
        CloseConnection();
        return false;
    }
    // USER answered by 331 asks for the password; an account that needs none may get 230 at once,
    // and PASS is then not sent. Any final code other than 230 fails the login.
    reply = command(QStringLiteral("USER ") + user);
    if (reply && reply->code == 331)
        reply = command(QStringLiteral("PASS ") + password);
    if (!reply || reply->code != 230) {
        recordReply(failure, reply);
        CloseConnection();
        return false;
    }
    return true;
}

bool clsFTP::sendType()
{
    // Sent before each transfer and each size query, so each uses the current m_transferType.
    return simpleCommand(m_transferType == TransferType::Binary ? QStringLiteral("TYPE I") : QStringLiteral("TYPE A"),
                         2, QStringLiteral("FtpOpenFile"));
}

QTcpSocket *clsFTP::openData(const QString &commandLine, const QString &failureName)
{
    // Any earlier data connection or listener is dropped first, so at most one exists at a time.
    dropData();
    if (!sendType())
        return nullptr;
    // Passive is also used when the control connection is not over IPv4, because a PORT line
    // carries only a four-part IPv4 address.
    if (m_passive || m_control->localAddress().protocol() != QAbstractSocket::IPv4Protocol) {
        const auto reply = command(QStringLiteral("PASV"));
        static const QRegularExpression numbers(QStringLiteral("(\\d+),(\\d+),(\\d+),(\\d+),(\\d+),(\\d+)"));
        const auto match = reply ? numbers.match(reply->text) : QRegularExpressionMatch();
        if (!reply || reply->code != 227 || !match.hasMatch()) {
            recordReply(failureName, reply);
            return nullptr;
        }
        // The data connection goes to the server we logged in to, whatever host the reply names.
        const quint16 port = quint16(match.captured(5).toUInt() * 256 + match.captured(6).toUInt());
        m_data = new QTcpSocket(this);
        m_data->connectToHost(m_control->peerAddress(), port);
        QTcpSocket *data = m_data;
        // Fails when the data socket falls back to unconnected, the control connection is lost or
        // the wait runs out.
        if (BoundedWait::until([&] { return data->state() == QAbstractSocket::ConnectedState; }, kReplyWait,
                               [&] { return data->state() == QAbstractSocket::UnconnectedState || !isConnected(); }) !=
            BoundedWait::Outcome::Done) {
            recordSocket(failureName, int(data->error()), data->errorString());
            dropData();
            return nullptr;
        }
        const auto start = command(commandLine);
        // A 1xx preliminary reply such as 150 means the server is starting the transfer; its final
        // reply comes after the data and is read by finishTransfer.
        if (!start || start->code / 100 != 1) {
            recordReply(failureName, start);
            dropData();
            return nullptr;
        }
        return m_data;
    }
    // Active: the server connects back to a port of ours on the address the control connection uses.
    m_listener = new QTcpServer(this);
    connect(m_listener, &QTcpServer::newConnection, this, &clsFTP::takeConnection);
    // Port 0 lets the system pick a free port, read back from serverPort for the PORT line.
    if (!m_listener->listen(m_control->localAddress(), 0)) {
        recordSocket(failureName, int(m_listener->serverError()), m_listener->errorString());
        dropData();
        return nullptr;
    }
    const quint32 ip = m_control->localAddress().toIPv4Address();
    const quint16 port = m_listener->serverPort();
    const QString portLine = QStringLiteral("PORT %1,%2,%3,%4,%5,%6")
                                 .arg(ip >> 24)
                                 .arg((ip >> 16) & 0xFF)
                                 .arg((ip >> 8) & 0xFF)
                                 .arg(ip & 0xFF)
                                 .arg(port >> 8)
                                 .arg(port & 0xFF);
    if (!simpleCommand(portLine, 2, failureName)) {
        dropData();
        return nullptr;
    }
    const auto start = command(commandLine);
    // The server connects back only after the transfer command, so acceptData waits for that
    // connection once the 1xx reply came; the two failures are recorded differently below.
    if (!start || start->code / 100 != 1 || !acceptData()) {
        if (!start || start->code / 100 != 1)
            recordReply(failureName, start);
        else
            recordSocket(failureName, -1, QStringLiteral("The server did not open the data connection"));
        dropData();
        return nullptr;
    }
    return m_data;
}

bool clsFTP::acceptData()
{
    // takeConnection sets m_data from the listener's signal while this waits; the wait also ends
    // when the control connection drops or the listener is gone.
    BoundedWait::until([&] { return m_data != nullptr; }, kReplyWait, [&] { return !isConnected() || !m_listener; });
    return m_data != nullptr;
}

void clsFTP::takeConnection()
{
    // Taken as soon as it arrives, while its peer is still known: only the server we are logged in to may connect.
    while (m_listener && m_listener->hasPendingConnections()) {
        QTcpSocket *socket = m_listener->nextPendingConnection();
        // Only the first connection from the control connection's peer address becomes m_data, and
        // the listener is then closed; each other connection, including later ones, is aborted.
        if (!m_data && socket->peerAddress().isEqual(m_control->peerAddress(), QHostAddress::TolerantConversion)) {
            socket->setParent(this);
            m_data = socket;
            m_listener->close();
            continue;
        }
        socket->abort();
        socket->deleteLater();
    }
}

bool clsFTP::finishTransfer(const QString &failureName)
{
    // Read after the data connection is closed: the server's final reply for the transfer, where a
    // 2xx code means it completed.
    const auto reply = readReply();
    if (reply && reply->code / 100 == 2)
        return true;
    recordReply(failureName, reply);
    return false;
}

qint32 clsFTP::GetFTPFileSize(const QString &remoteFile)
{
    // Returns the size, -1 when the server answers 550 (no such file or no access), or -2 for any
    // other failure, with the error recorded.
    const QString failure = QStringLiteral("FtpFindFirstFile");
    if (!lineSafe(remoteFile)) {
        recordSocket(failure, -1, QStringLiteral("The name holds a line break"));
        return -2;
    }
    if (!sendType())
        return -2;
    const auto reply = command(QStringLiteral("SIZE ") + remoteFile);
    if (reply && reply->code == 213) {
        bool ok = false;
        // The text starts with the code, so "213 1048576" yields 1048576 from the fifth character
        // on; negative, unreadable or above-qint32 sizes count as failures.
        const qint64 size = reply->text.mid(4).trimmed().toLongLong(&ok);
        if (ok && size >= 0 && size <= std::numeric_limits<qint32>::max())
            return qint32(size);
        recordReply(failure, reply);
        return -2;
    }
    if (reply && reply->code == 550)
        return -1;
    recordReply(failure, reply);
    return -2;
}

bool clsFTP::FTPDownloadFile(const QString &localFile, const QString &remoteFile)
{
    return download(localFile, remoteFile, true);
}

bool clsFTP::SimpleFTPGetFile(const QString &localFile, const QString &remoteFile)
{
    return download(localFile, remoteFile, false);
}

bool clsFTP::download(const QString &localFile, const QString &remoteFile, bool chunked)
{
    // Cleared on each call so that, after a failure, m_localError shows whether the local file was
    // the cause.
    m_localError = QFileDevice::NoError;
    const QString local = localFile.trimmed(), remote = remoteFile.trimmed();
    // Names that are empty after trimming return false without setting a last error.
    if (local.isEmpty() || remote.isEmpty())
        return false;
    const QString openName = chunked ? QStringLiteral("FtpOpenFile:GetFile") : QStringLiteral("SimpleFtpGetFile");
    qint32 size = -1;
    if (chunked) {
        // The chunked form needs the size in advance: a missing file (-1), an empty one (0) or a
        // failed query (-2) ends it here, before any data connection opens.
        size = GetFTPFileSize(remote);
        if (size <= 0)
            return false;
    } else if (!lineSafe(remote)) {
        recordSocket(openName, -1, QStringLiteral("The name holds a line break"));
        return false;
    }
    QTcpSocket *data = openData(QStringLiteral("RETR ") + remote, openName);
    if (!data)
        return false;
    // Emptied first, so that the file holds exactly the bytes received.
    QFile file(local);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        m_localError = file.error();
        dropData();
        return false;
    }
    // Each transfer wait stops once the control connection is lost or dropData has cleared m_data.
    const auto cancelled = [this] { return !isConnected() || !m_data; };
    const auto readExact = [&](int n, QByteArray &out) -> bool {
        // Waits until n bytes are buffered; if the transfer is cancelled, or the server closes the
        // data connection with fewer bytes, the wait is given up and the read fails.
        const auto enough = [&] { return m_data && m_data->bytesAvailable() >= n; };
        const auto ended = [&] {
            return cancelled() || (m_data->state() == QAbstractSocket::UnconnectedState && !enough());
        };
        if (BoundedWait::until(enough, kDataWait, ended) != BoundedWait::Outcome::Done)
            return false;
        out = m_data->read(n);
        return out.size() == n;
    };
    // Records the data socket's error, or that the connection was closed, then closes the file and
    // the data connection; what was written so far stays in the local file.
    const auto fail = [&](const QString &name) {
        recordSocket(name, m_data ? int(m_data->error()) : -1,
                     m_data ? m_data->errorString() : QStringLiteral("The connection was closed"));
        file.close();
        dropData();
        return false;
    };
    // A short write counts as a failure, with the file's own error kept in m_localError.
    const auto write = [&](const QByteArray &bytes) {
        if (file.write(bytes) == bytes.size())
            return true;
        m_localError = file.error();
        file.close();
        dropData();
        return false;
    };

    if (!chunked) {
        const auto closed = [&] { return !m_data || m_data->state() == QAbstractSocket::UnconnectedState; };
        while (true) {
            // Without a size, the end of the file is the server closing the data connection: each
            // wait ends on buffered bytes, that close or cancellation. Bytes are written before
            // the close is looked at, so data that came with the close is kept; a wait ending with
            // neither bytes nor close is a timeout and fails.
            BoundedWait::until([&] { return closed() || m_data->bytesAvailable() > 0; }, kDataWait, cancelled);
            if (!m_data)
                return fail(openName);
            if (m_data->bytesAvailable() > 0) {
                if (!write(m_data->readAll()))
                    return false;
                continue;
            }
            if (closed())
                break;
            return fail(openName);
        }
        file.close();
        dropData();
        // The unchunked download succeeds only when the server's final reply is 2xx.
        return finishTransfer(openName);
    }

    qint32 count = 0;
    QByteArray chunk;
    // Size 600 gives 600 / 255 = 2 full blocks, with progress 255 and then 510 of 600, and a rest
    // of 90 read below.
    for (qint32 i = 0; i < size / kChunk; ++i) {
        if (!readExact(kChunk, chunk))
            return fail(QStringLiteral("InternetReadFile"));
        if (!write(chunk))
            return false;
        count += kChunk;
        emit FileTransferProgress(count, size);
    }
    if (const int rest = size % kChunk) {
        if (!readExact(rest, chunk))
            return fail(QStringLiteral("InternetReadFile2"));
        if (!write(chunk))
            return false;
    }
    file.close();
    emit FileTransferProgress(size, size);
    dropData();
    // Every byte the size promised has arrived: the closing reply is read but does not undo the transfer.
    finishTransfer(QStringLiteral("InternetReadFile"));
    return true;
}

bool clsFTP::FTPUploadFile(const QString &localFile, const QString &remoteFile)
{
    return upload(localFile, remoteFile, true);
}

bool clsFTP::SimpleFTPPutFile(const QString &localFile, const QString &remoteFile)
{
    return upload(localFile, remoteFile, false);
}

bool clsFTP::upload(const QString &localFile, const QString &remoteFile, bool chunked)
{
    m_localError = QFileDevice::NoError;
    const QString local = localFile.trimmed(), remote = remoteFile.trimmed();
    if (local.isEmpty() || remote.isEmpty())
        return false;
    const QString openName = chunked ? QStringLiteral("FtpOpenFile:PutFile") : QStringLiteral("SimpleFtpPutFile");
    if (!lineSafe(remote)) {
        recordSocket(openName, -1, QStringLiteral("The name holds a line break"));
        return false;
    }
    QFile file(local);
    if (!file.open(QIODevice::ReadOnly)) {
        m_localError = file.error();
        return false;
    }
    // The local file is opened before the data connection, so an unreadable file fails without
    // STOR being sent.
    QTcpSocket *data = openData(QStringLiteral("STOR ") + remote, openName);
    if (!data)
        return false;
    const qint64 total64 = file.size();
    // Counts and progress are qint32, so total is capped at the qint32 maximum.
    const qint32 total = qint32(std::min<qint64>(total64, std::numeric_limits<qint32>::max()));
    const auto send = [&](const QByteArray &bytes) -> bool {
        if (!m_data || !isConnected() || m_data->write(bytes) != bytes.size())
            return false;
        // Each block is written and then waited on until the socket's write buffer is empty, so
        // the next block is read only after this one went out; the wait is given up if the data
        // socket leaves the connected state or the control connection is lost.
        return BoundedWait::until([&] { return m_data && m_data->bytesToWrite() == 0; }, kDataWait, [&] {
                   return !m_data || !isConnected() || m_data->state() != QAbstractSocket::ConnectedState;
               }) == BoundedWait::Outcome::Done;
    };
    const auto fail = [&](const QString &name) {
        recordSocket(name, m_data ? int(m_data->error()) : -1,
                     m_data ? m_data->errorString() : QStringLiteral("The connection was closed"));
        dropData();
        return false;
    };
    qint32 count = 0;
    // Unchunked, the whole file is one block; the minimum of 1 keeps the division defined for an
    // empty file, which then sends nothing: 0 / 1 = 0 blocks and a rest of 0. Chunked, 600 bytes
    // go as 255, 255 and 90.
    const qint32 chunkSize = chunked ? kChunk : std::max<qint32>(total, 1);
    for (qint32 i = 0; i < total / chunkSize; ++i) {
        if (!send(file.read(chunkSize)))
            return fail(chunked ? QStringLiteral("InternetWriteFile") : openName);
        count += chunkSize;
        if (chunked)
            emit FileTransferProgress(count, total);
    }
    if (const int rest = total % chunkSize)
        if (!send(file.read(rest)))
            return fail(chunked ? QStringLiteral("InternetWriteFile2") : openName);
    file.close();
    if (chunked)
        emit FileTransferProgress(total, total);
    // The end of the data connection is the end of the file for the server.
    m_data->disconnectFromHost();
    QTcpSocket *dataSocket = m_data;
    // The outcome of this wait is not checked: dropData and the final reply follow either way.
    BoundedWait::until([&] { return dataSocket->state() == QAbstractSocket::UnconnectedState; }, kDataWait);
    dropData();
    return finishTransfer(openName);
}

bool clsFTP::RenameFTPFile(const QString &existingName, const QString &newName)
{
    const QString failure = QStringLiteral("RenameFTPFile");
    if (!lineSafe(existingName) || !lineSafe(newName)) {
        recordSocket(failure, -1, QStringLiteral("The name holds a line break"));
        return false;
    }
    const auto from = command(QStringLiteral("RNFR ") + existingName);
    // RNFR must be answered by 350, waiting for the new name, before RNTO is sent; the rename
    // needs both replies.
    if (!from || from->code != 350) {
        recordReply(failure, from);
        return false;
    }
    return simpleCommand(QStringLiteral("RNTO ") + newName, 2, failure);
}

namespace {
const QString kLineBreak = QStringLiteral("The name holds a line break");
}

bool clsFTP::CreateFTPDirectory(const QString &directory)
{
    if (!lineSafe(directory))
        return recordSocket(QStringLiteral("CreateFTPDirectory"), -1, kLineBreak), false;
    return simpleCommand(QStringLiteral("MKD ") + directory, 2, QStringLiteral("CreateFTPDirectory"));
}

bool clsFTP::RemoveFTPDirectory(const QString &directory)
{
    if (!lineSafe(directory))
        return recordSocket(QStringLiteral("RemoveFTPDirectory"), -1, kLineBreak), false;
    return simpleCommand(QStringLiteral("RMD ") + directory, 2, QStringLiteral("RemoveFTPDirectory"));
}

bool clsFTP::DeleteFTPFile(const QString &remoteFile)
{
    if (!lineSafe(remoteFile))
        return recordSocket(QStringLiteral("DeleteFTPFile"), -1, kLineBreak), false;
    return simpleCommand(QStringLiteral("DELE ") + remoteFile, 2, QStringLiteral("DeleteFTPFile"));
}

bool clsFTP::SetFTPDirectory(const QString &directory)
{
    if (!lineSafe(directory))
        return recordSocket(QStringLiteral("FtpSetCurrentDirectory"), -1, kLineBreak), false;
    return simpleCommand(QStringLiteral("CWD ") + directory, 2, QStringLiteral("FtpSetCurrentDirectory"));
}

QString clsFTP::GetFTPDirectory()
{
    const auto reply = command(QStringLiteral("PWD"));
    if (reply && reply->code == 257) {
        // 257 "<path>" text: a quote inside the path is doubled.
        const QString &t = reply->text;
        const int open = t.indexOf(QLatin1Char('"'));
        if (open >= 0) {
            QString path;
            for (int i = open + 1; i < t.size(); ++i) {
                if (t.at(i) == QLatin1Char('"')) {
                    if (i + 1 < t.size() && t.at(i + 1) == QLatin1Char('"')) {
                        path += QLatin1Char('"');
                        ++i;
                        continue;
                    }
                    return path;
                }
                path += t.at(i);
            }
        }
    }
    // Reached when the reply is missing, is not 257, or holds no quoted path with a closing quote;
    // in the last case the 257 reply itself is recorded as the error.
    recordReply(QStringLiteral("FtpGetCurrentDirectory"), reply);
    return {};
}
