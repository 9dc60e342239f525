// The network as the update check sees it: one request at a time per job, run away from the user-interface
// thread, its end and its progress reported by signal. The program uses libcurl (CurlTransfers); tests may put
// their own in its place.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <chrono>
#include <memory>
#include <optional>

struct TransferRequest {
    enum class Kind {
        Probe,    // an HTTP GET whose answer is not wanted: only whether the host took the request
        Fetch,    // a small file into memory
        Download, // a file onto the disk, kept only when it passes its checks
    };
    Kind kind = Kind::Fetch;
    // ftp:// or http(s)://, without the account, exactly as sent: a query encoded by its builder stays as it is.
    QByteArray url;
    QString user, password;
    // Download: where the file goes. It is written beside under another name and only takes this name once
    // complete and checked; an existing file of this name stays whole until then.
    QString localPath;
    std::optional<qint64> expectedSize; // Download: the size the file must have
    QByteArray expectedSha256;          // Download: the SHA-256 it must have (32 bytes), when given
    qint64 maxBytes = 64 * 1024;        // Fetch: a longer answer fails
    std::chrono::milliseconds connectTimeout{10000};
    // Fails when no byte moves for this long once connected.
    std::chrono::milliseconds stallTimeout{30000};
    // The whole request; 0: no limit beyond the stall.
    std::chrono::milliseconds totalTimeout{0};

    // A probe of `url` that may take `connect` to reach its host and `whole` in all.
    static TransferRequest probe(QByteArray url, std::chrono::milliseconds connect, std::chrono::milliseconds whole)
    {
        TransferRequest r;
        r.kind = Kind::Probe;
        r.url = std::move(url);
        r.connectTimeout = connect;
        r.stallTimeout = whole;
        r.totalTimeout = whole;
        return r;
    }
};

struct TransferResult {
    enum class Outcome {
        Done,
        Unreachable,  // no connection to the host (no such host, refused, no answer in time)
        LoginRefused, // the FTP server refused the account
        NotFound,     // the server has no such file
        TimedOut,     // connected, but the answer stopped
        Failed,       // any other failure of the transfer
        CheckFailed,  // the file came, but its size or hash is not the one expected: it was not kept
        LocalFileError,
        Cancelled,
    };
    Outcome outcome = Outcome::Failed;
    QString error;   // a readable line for the log; never holds the password
    QByteArray body; // Fetch
    qint64 bytes = 0;
    bool ok() const { return outcome == Outcome::Done; }
};

// One running request. Destroying it cancels the request and waits for it to end.
class TransferJob : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    // The request ends soon after with Cancelled; nothing is kept.
    virtual void cancel() = 0;

signals:
    void progress(qint64 done, qint64 total); // total 0 while unknown
    void finished(const TransferResult &result);
};

class NetworkTransfers
{
public:
    virtual ~NetworkTransfers() = default;
    // Starts the request; the job's finished signal comes exactly once, never from inside this call.
    virtual std::unique_ptr<TransferJob> start(const TransferRequest &request) = 0;
};
