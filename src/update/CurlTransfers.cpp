/*
 * Runs each update transfer (a probe, a fetch into memory or a download to a file) on its own
 * thread, through a libcurl loaded at first use. CurlTransfers::start makes a CurlJob, whose
 * thread builds a CurlRun. CurlRun sets the options, feeds the received bytes through write and
 * take, and maps the end state to a TransferResult. Progress and the result go back to the job's
 * thread as queued calls that emit the job's signals. Cancelling is one atomic flag in Shared that
 * both of libcurl's callbacks read.
 */
#include "update/CurlTransfers.h"

#include "platform/Intervals.h"
#include "platform/WholeFile.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QLibrary>
#include <QPointer>
#include <QThread>

#include <atomic>
#include <curl/curl.h>
#include <type_traits>

namespace {

using Outcome = TransferResult::Outcome;

// libcurl, and the TLS and protocol libraries under it, are loaded by the first transfer rather than with the
// program: they take several megabytes that an operator who never checks for updates would carry for nothing.
// The first use also runs curl_global_init, which is not thread-safe: a function-local static runs it once.
struct CurlLibrary {
    decltype(&curl_global_init) globalInit = nullptr;
    decltype(&curl_easy_init) easyInit = nullptr;
    decltype(&curl_easy_cleanup) easyCleanup = nullptr;
    decltype(&curl_easy_setopt) setopt = nullptr;
    decltype(&curl_easy_perform) perform = nullptr;
    decltype(&curl_easy_getinfo) getinfo = nullptr;
    decltype(&curl_easy_strerror) strerror = nullptr;
    bool loaded = false;
};

const CurlLibrary &curlLibrary()
{
    // The lambda runs once, on whichever thread asks first; later callers on any thread get the
    // same table.
    static const CurlLibrary api = [] {
        CurlLibrary a;
        // Never unloaded: libcurl's global state lives as long as the program.
        auto *lib = new QLibrary(QStringLiteral("curl"), 4);
        if (!lib->load())
            return a;
        const auto get = [lib](auto &fn, const char *name) {
            fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(lib->resolve(name));
            return fn != nullptr;
        };
        // The && chain stops at the first missing symbol, so curl_global_init runs only when all
        // seven resolve. loaded is true only when that call also succeeds; otherwise the remaining
        // pointers stay null.
        a.loaded = get(a.globalInit, "curl_global_init") && get(a.easyInit, "curl_easy_init") &&
                   get(a.easyCleanup, "curl_easy_cleanup") && get(a.setopt, "curl_easy_setopt") &&
                   get(a.perform, "curl_easy_perform") && get(a.getinfo, "curl_easy_getinfo") &&
                   get(a.strerror, "curl_easy_strerror") && a.globalInit(CURL_GLOBAL_DEFAULT) == CURLE_OK;
        return a;
    }();
    return api;
}

// What the transfer thread and the job share; the job outlives the thread (it waits for it).
struct Shared {
    // Set by cancel or the job's destructor and read on the transfer thread by take and xferinfo;
    // it is atomic because both threads use it without a lock.
    std::atomic<bool> cancelled{false};
};

class CurlJob;

// The transfer itself, run on its own thread.
class CurlRun
{
public:
    CurlRun(const TransferRequest &request, CurlJob *job, Shared &shared)
        : m_req(request), m_job(job), m_shared(shared), m_hash(QCryptographicHash::Sha256)
    {
    }

    TransferResult run();

private:
    static size_t write(char *data, size_t size, size_t count, void *self);
    static int xferinfo(void *self, curl_off_t dltotal, curl_off_t dlnow, curl_off_t, curl_off_t);
    size_t take(const char *data, size_t n);
    void postProgress(qint64 done, qint64 total);
    TransferResult failure(CURLcode code, long response, bool connected, const char *errorText);

    TransferRequest m_req;
    CurlJob *m_job;
    Shared &m_shared;
    std::unique_ptr<WholeFile> m_file;
    QCryptographicHash m_hash;
    QByteArray m_body;
    qint64 m_received = 0;
    // These record why the transfer stopped early: take sets one before it refuses bytes, and run
    // reads them after perform to choose the outcome.
    bool m_tooLong = false, m_fileFailed = false, m_probeAnswered = false;
    QElapsedTimer m_sincePost;
    qint64 m_lastPosted = -1;
};

class CurlJob : public TransferJob
{
public:
    explicit CurlJob(const TransferRequest &request)
    {
        m_thread.reset(QThread::create([this, request] {
            CurlRun run(request, this, m_shared);
            const TransferResult result = run.run();
            // The job waits for this thread before it goes, so it is still there to receive the result.
            QMetaObject::invokeMethod(
                this, [this, result] { emit finished(result); }, Qt::QueuedConnection);
        }));
        m_thread->start();
    }
    ~CurlJob() override
    {
        // Cancels before waiting, so the wait ends when libcurl next calls back and does not last
        // until the transfer would have finished.
        m_shared.cancelled = true;
        m_thread->wait();
    }
    void cancel() override { m_shared.cancelled = true; }
    void postProgress(qint64 done, qint64 total)
    {
        QMetaObject::invokeMethod(
            this, [this, done, total] { emit progress(done, total); }, Qt::QueuedConnection);
    }

private:
    Shared m_shared;
    std::unique_ptr<QThread> m_thread;
};

size_t CurlRun::write(char *data, size_t size, size_t count, void *self)
{
    // libcurl passes the data as count items of size bytes. A return other than their product
    // makes it stop with a write error, which is how take ends a transfer.
    return static_cast<CurlRun *>(self)->take(data, size * count);
}

size_t CurlRun::take(const char *data, size_t n)
{
    // Returning 0 stops libcurl at once; run then sees the flag and reports Cancelled.
    if (m_shared.cancelled)
        return 0;
    switch (m_req.kind) {
    case TransferRequest::Kind::Probe:
        // The first bytes of the answer are all the probe waits for.
        m_probeAnswered = true;
        return 0;
    case TransferRequest::Kind::Fetch:
        // For example, with maxBytes 1000 and 900 bytes held, a 200-byte chunk is refused because
        // 1100 > 1000, and none of that chunk is kept.
        if (m_body.size() + qint64(n) > m_req.maxBytes) {
            m_tooLong = true;
            return 0;
        }
        m_body.append(data, qsizetype(n));
        break;
    case TransferRequest::Kind::Download:
        if (!m_file->append(data, qint64(n))) {
            m_fileFailed = true;
            return 0;
        }
        // The hash covers exactly the bytes written to the file, so it can be checked after the
        // last chunk without reading the file back.
        m_hash.addData(QByteArrayView(data, qsizetype(n)));
        break;
    }
    m_received += qint64(n);
    return n;
}

int CurlRun::xferinfo(void *self, curl_off_t dltotal, curl_off_t dlnow, curl_off_t, curl_off_t)
{
    auto *run = static_cast<CurlRun *>(self);
    // A nonzero return makes libcurl stop with CURLE_ABORTED_BY_CALLBACK, which failure maps to
    // Cancelled.
    if (run->m_shared.cancelled)
        return 1;
    run->postProgress(qint64(dlnow), qint64(dltotal));
    return 0;
}

void CurlRun::postProgress(qint64 done, qint64 total)
{
    // A few times a second is enough for a progress bar; the end always shows.
    if (done == m_lastPosted || (m_sincePost.isValid() && m_sincePost.elapsed() < 100 && done != total))
        return;
    // For example, after a post at 0 ms, a report of 5000 of 10000 at 40 ms is dropped, but 10000
    // of 10000 at 40 ms goes out. A timer not yet started lets the first report through.
    m_lastPosted = done;
    m_sincePost.start();
    m_job->postProgress(done, total);
}

TransferResult CurlRun::failure(CURLcode code, long response, bool connected, const char *errorText)
{
    TransferResult r;
    r.bytes = m_received;
    const QString detail = QString::fromUtf8(*errorText ? errorText : curlLibrary().strerror(code));
    r.error = QStringLiteral("%1 (%2)").arg(detail).arg(int(code));
    switch (code) {
    case CURLE_USE_SSL_FAILED:
        r.error = QStringLiteral("The server offers no secure connection (TLS), so the account's password was not "
                                 "sent (%1)")
                      .arg(int(code));
        r.outcome = Outcome::LoginRefused;
        break;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_CONNECT:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
        r.outcome = Outcome::Unreachable;
        break;
    case CURLE_LOGIN_DENIED:
        r.outcome = Outcome::LoginRefused;
        break;
    case CURLE_REMOTE_FILE_NOT_FOUND:
    case CURLE_FTP_COULDNT_RETR_FILE:
        r.outcome = Outcome::NotFound;
        break;
    case CURLE_OPERATION_TIMEDOUT:
    case CURLE_FTP_ACCEPT_TIMEOUT:
        // A timeout before any connection means the host was never reached; a timeout after it
        // means the host stopped answering.
        r.outcome = connected ? Outcome::TimedOut : Outcome::Unreachable;
        break;
    case CURLE_ABORTED_BY_CALLBACK:
        r.outcome = Outcome::Cancelled;
        break;
    case CURLE_HTTP_RETURNED_ERROR:
        // With CURLOPT_FAILONERROR set, any HTTP status of 400 or above arrives here, and only 404
        // counts as a missing file.
        r.outcome = response == 404 ? Outcome::NotFound : Outcome::Failed;
        break;
    default:
        r.outcome = Outcome::Failed;
        break;
    }
    return r;
}

TransferResult CurlRun::run()
{
    TransferResult r;
    // The file is opened before libcurl is loaded, so an unwritable path is reported as
    // LocalFileError even where the library is missing.
    if (m_req.kind == TransferRequest::Kind::Download) {
        m_file = std::make_unique<WholeFile>(m_req.localPath);
        if (!m_file->open()) {
            r.outcome = Outcome::LocalFileError;
            r.error = m_file->result().reason;
            return r;
        }
    }
    const CurlLibrary &api = curlLibrary();
    if (!api.loaded) {
        r.error = QStringLiteral("The network library (libcurl 4) could not be loaded");
        return r;
    }
    std::unique_ptr<CURL, void (*)(CURL *)> curl(api.easyInit(), api.easyCleanup);
    if (!curl) {
        r.error = QStringLiteral("The network library could not start");
        return r;
    }
    CURL *h = curl.get();
    // libcurl writes its message here during perform, and it stays in scope until failure reads
    // it.
    char errorText[CURL_ERROR_SIZE] = {};
    const QByteArray url = m_req.url;
    const QByteArray user = m_req.user.toUtf8(), password = m_req.password.toUtf8();
    const auto ms = [](std::chrono::milliseconds d) { return long(Intervals::of(d).count()); };
    api.setopt(h, CURLOPT_URL, url.constData());
    api.setopt(h, CURLOPT_ERRORBUFFER, errorText);
    // Keeps libcurl from using signals for its timeouts, which it needs when running on a thread
    // other than the main one.
    api.setopt(h, CURLOPT_NOSIGNAL, 1L);
    api.setopt(h, CURLOPT_PROTOCOLS_STR, "ftp,ftps,http,https");
    api.setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
    if (!m_req.user.isEmpty()) {
        api.setopt(h, CURLOPT_USERNAME, user.constData());
        api.setopt(h, CURLOPT_PASSWORD, password.constData());
    }
    // An account's password goes over TLS or not at all; an anonymous login takes TLS whenever the server
    // offers it.
    const bool account = !m_req.user.isEmpty() && !m_req.password.isEmpty() &&
                         m_req.user.compare(QLatin1String("anonymous"), Qt::CaseInsensitive) != 0 &&
                         m_req.user.compare(QLatin1String("ftp"), Qt::CaseInsensitive) != 0;
    // For example, a user "FTP" with a password counts as anonymous and gets CURLUSESSL_TRY, while
    // any other named user with a password gets CURLUSESSL_ALL.
    api.setopt(h, CURLOPT_USE_SSL, long(account ? CURLUSESSL_ALL : CURLUSESSL_TRY));
    api.setopt(h, CURLOPT_FTP_USE_EPSV, 1L);
    api.setopt(h, CURLOPT_CONNECTTIMEOUT_MS, ms(m_req.connectTimeout));
    // Both of these options take whole seconds, never fewer than 1: a stall timeout of 2500 ms
    // becomes 2 s, and one of 400 ms becomes 1 s.
    api.setopt(h, CURLOPT_SERVER_RESPONSE_TIMEOUT, std::max(1L, ms(m_req.stallTimeout) / 1000));
    // Fewer than 1 byte a second for that many seconds ends the transfer with
    // CURLE_OPERATION_TIMEDOUT.
    api.setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
    api.setopt(h, CURLOPT_LOW_SPEED_TIME, std::max(1L, ms(m_req.stallTimeout) / 1000));
    // A total timeout of zero or less leaves the transfer without an overall limit.
    if (m_req.totalTimeout.count() > 0)
        api.setopt(h, CURLOPT_TIMEOUT_MS, ms(m_req.totalTimeout));
    api.setopt(h, CURLOPT_FAILONERROR, 1L);
    if (m_req.kind == TransferRequest::Kind::Probe)
        api.setopt(h, CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_1_0));
    api.setopt(h, CURLOPT_WRITEFUNCTION, &CurlRun::write);
    api.setopt(h, CURLOPT_WRITEDATA, this);
    // Without this, libcurl never calls xferinfo, and neither progress reports nor cancelling
    // would reach it between data chunks.
    api.setopt(h, CURLOPT_NOPROGRESS, 0L);
    api.setopt(h, CURLOPT_XFERINFOFUNCTION, &CurlRun::xferinfo);
    api.setopt(h, CURLOPT_XFERINFODATA, this);

    const CURLcode code = api.perform(h);
    long response = 0;
    api.getinfo(h, CURLINFO_RESPONSE_CODE, &response);
    curl_off_t connectTime = 0;
    api.getinfo(h, CURLINFO_CONNECT_TIME_T, &connectTime);
    long requestBytes = 0;
    api.getinfo(h, CURLINFO_REQUEST_SIZE, &requestBytes);
    // Either a measured connect time or any request bytes sent counts as having reached the host.
    // failure uses this to tell a timeout from an unreachable host.
    const bool connected = connectTime > 0 || requestBytes > 0;
    curl_off_t announced = -1;
    // Stays -1 when the server announced no length, and the download check below then skips that
    // comparison.
    api.getinfo(h, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);

    if (m_req.kind == TransferRequest::Kind::Probe) {
        // The request went out once the connection was open; what the host answers changes nothing.
        if (m_shared.cancelled) {
            r.outcome = Outcome::Cancelled;
        } else if (code == CURLE_OK || m_probeAnswered || requestBytes > 0) {
            r.outcome = Outcome::Done;
        } else {
            r = failure(code, response, connected, errorText);
        }
        return r;
    }
    if (code != CURLE_OK || m_shared.cancelled) {
        // Any partial download is dropped before the cause is chosen. The checks below go from the
        // file's own failure, to an overlong answer, to cancelling, and only then to libcurl's
        // code.
        if (m_file)
            m_file->discard();
        if (m_fileFailed) {
            r.outcome = Outcome::LocalFileError;
            r.error = m_file->result().reason;
            r.bytes = m_received;
            return r;
        }
        if (m_tooLong) {
            // libcurl reports the refused chunk only as a write error, so this flag supplies the
            // real reason.
            r.error = QStringLiteral("The answer is longer than %1 bytes").arg(m_req.maxBytes);
            return r;
        }
        if (m_shared.cancelled) {
            r.outcome = Outcome::Cancelled;
            r.bytes = m_received;
            return r;
        }
        return failure(code, response, connected, errorText);
    }
    r.bytes = m_received;
    if (m_req.kind == TransferRequest::Kind::Fetch) {
        if (m_received == 0) {
            r.outcome = Outcome::NotFound;
            r.error = QStringLiteral("The file is empty");
            return r;
        }
        r.body = m_body;
        r.outcome = Outcome::Done;
        return r;
    }

    // A download is kept only when it is whole: the size the server announced, the size and hash expected.
    QString wrong;
    // The checks stop at the first mismatch, and each one without an expected value is skipped.
    // For example, 990 bytes received of 1000 announced gives "990 bytes came of the 1000
    // announced".
    if (m_received == 0)
        wrong = QStringLiteral("The file is empty");
    else if (announced >= 0 && qint64(announced) != m_received)
        wrong = QStringLiteral("%1 bytes came of the %2 announced").arg(m_received).arg(qint64(announced));
    else if (m_req.expectedSize && *m_req.expectedSize != m_received)
        wrong = QStringLiteral("%1 bytes came, %2 were expected").arg(m_received).arg(*m_req.expectedSize);
    else if (!m_req.expectedSha256.isEmpty() && m_hash.result() != m_req.expectedSha256)
        wrong =
            QStringLiteral("The SHA-256 of the file is %1, %2 was expected")
                .arg(QString::fromLatin1(m_hash.result().toHex()), QString::fromLatin1(m_req.expectedSha256.toHex()));
    if (!wrong.isEmpty()) {
        m_file->discard();
        r.outcome = Outcome::CheckFailed;
        r.error = wrong;
        return r;
    }
    // Only a download that passed every check is committed; a failed commit reports the file's own
    // reason.
    if (const WholeFileResult written = m_file->commit(); !written.ok()) {
        r.outcome = Outcome::LocalFileError;
        r.error = written.reason;
        return r;
    }
    // A final report with done equal to total, so a progress bar ends full even after throttled
    // reports.
    postProgress(m_received, m_received);
    r.outcome = Outcome::Done;
    return r;
}

} // namespace

CurlTransfers::CurlTransfers() = default;

CurlTransfers::~CurlTransfers() = default;

std::unique_ptr<TransferJob> CurlTransfers::start(const TransferRequest &request)
{
    // Each call gets its own job, and with it its own thread, which starts at once.
    return std::make_unique<CurlJob>(request);
}
