/*
 * Runs one update check as a chain of asynchronous transfers: start may send the check-log probe,
 * fetchRecord then fetches the version record with the server's account, and recordArrived parses
 * it and compares it with the running release. Each ending emits finished once, after m_active is
 * cleared and the current job is handed to deleteLater, so a slot may start the next check at
 * once. m_job holds the one transfer in flight.
 */
#include "update/VersionCheck.h"

#include "update/NetworkTransfer.h"

#include <QTimer>

VersionCheck::VersionCheck(NetworkTransfers &network, UpdateTimings timings, QObject *parent)
    : QObject(parent), m_network(network), m_timings(timings)
{
}

VersionCheck::~VersionCheck() = default;

void VersionCheck::start(const UpdateServer &server, const std::optional<QString> &checkLogQuery,
                         const ReleaseVersion &running)
{
    // A second start while one runs is ignored: it gets no signal, and the running check keeps its
    // server and version.
    if (m_active)
        return; // one check at a time
    m_active = true;
    m_server = server;
    m_running = running;
    if (!server.configured()) {
        // Reported after the caller's own step, as every other ending is.
        QTimer::singleShot(0, this,
                           [this] { finish(Result::NotConfigured, QStringLiteral("No update server is set")); });
        return;
    }
    // Without a query the details may not be sent, so the check-log request is skipped and no
    // reached signal is emitted.
    if (!checkLogQuery) {
        fetchRecord();
        return;
    }
    m_job =
        m_network.start(TransferRequest::probe(server.checkLog(*checkLogQuery), m_timings.connect, m_timings.checkLog));
    // A failed probe ends the check as Unreachable and the version record is never fetched; a
    // successful one emits reached before the FTP fetch begins.
    connect(m_job.get(), &TransferJob::finished, this, [this](const TransferResult &r) {
        if (!r.ok()) {
            finish(Result::Unreachable, r.error);
            return;
        }
        emit reached();
        fetchRecord();
    });
}

void VersionCheck::fetchRecord()
{
    TransferRequest fetch;
    fetch.kind = TransferRequest::Kind::Fetch;
    fetch.url = m_server.download(kVersionRecord);
    fetch.user = m_server.user;
    fetch.password = m_server.password;
    fetch.connectTimeout = m_timings.connect;
    fetch.stallTimeout = m_timings.stall;
    fetch.totalTimeout = m_timings.record;
    // The finished job is let go after its signal has returned.
    if (m_job)
        m_job.release()->deleteLater();
    m_job = m_network.start(fetch);
    connect(m_job.get(), &TransferJob::finished, this, &VersionCheck::recordArrived);
}

void VersionCheck::recordArrived(const TransferResult &r)
{
    using O = TransferResult::Outcome;
    if (!r.ok()) {
        // A timeout with no byte received is taken as never having logged in: TimedOut after 120
        // bytes gives FetchFailed, TimedOut with 0 bytes gives ConnectionFailed.
        const bool noLogin =
            r.outcome == O::Unreachable || r.outcome == O::LoginRefused || (r.outcome == O::TimedOut && r.bytes == 0);
        finish(noLogin ? Result::ConnectionFailed : Result::FetchFailed, r.error);
        return;
    }
    // The record is single-byte text as the maker writes it.
    const auto parsed = VersionRecord::parse(QString::fromLatin1(r.body));
    if (const auto *why = std::get_if<QString>(&parsed)) {
        finish(Result::Malformed, *why);
        return;
    }
    const VersionRecord &record = std::get<VersionRecord>(parsed);
    Outcome o;
    o.record = record;
    // Only a strictly greater version is Newer; the same version as the running one is UpToDate.
    o.result = record.version > m_running ? Result::Newer : Result::UpToDate;
    if (m_job)
        m_job.release()->deleteLater();
    // Cleared before the signal, so a slot connected to finished can call start again at once.
    m_active = false;
    emit finished(o);
}

void VersionCheck::finish(Result result, const QString &detail)
{
    if (m_job)
        m_job.release()->deleteLater();
    Outcome o;
    o.result = result;
    o.detail = detail;
    m_active = false;
    emit finished(o);
}
