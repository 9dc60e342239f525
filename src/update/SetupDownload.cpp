/*
 * Runs a download as a chain of at most two jobs from the injected network: an optional probe of
 * the check-log address, then the checked file. m_job holds whichever job is running. start sets
 * m_active and finish clears it, so a start during a run is ignored. Each run ends in finish,
 * which emits finished and hands the job to deleteLater.
 */
#include "update/SetupDownload.h"

#include "update/NetworkTransfer.h"

#include <QTimer>

SetupDownload::SetupDownload(NetworkTransfers &network, UpdateTimings timings, QObject *parent)
    : QObject(parent), m_network(network), m_timings(timings)
{
}

SetupDownload::~SetupDownload() = default;

void SetupDownload::start(const UpdateServer &server, const std::optional<QString> &checkLogQuery,
                          const VersionRecord &record, const QString &localPath)
{
    if (m_active)
        return;
    m_active = true;
    m_cancelled = false;
    m_server = server;
    m_record = record;
    m_path = localPath;
    if (!server.configured()) {
        // Queued rather than called at once, so finished never comes from inside start, as
        // NetworkTransfers promises for its own jobs.
        QTimer::singleShot(0, this,
                           [this] { finish(Result::NotConfigured, QStringLiteral("No update server is set")); });
        return;
    }
    if (!checkLogQuery) {
        fetchFile();
        return;
    }
    m_job =
        m_network.start(TransferRequest::probe(server.checkLog(*checkLogQuery), m_timings.connect, m_timings.checkLog));
    connect(m_job.get(), &TransferJob::finished, this, [this](const TransferResult &r) {
        // Any failed probe, whatever its outcome, ends the run as Unreachable, and the file is
        // never asked for.
        if (m_cancelled)
            finish(Result::Cancelled);
        else if (!r.ok())
            finish(Result::Unreachable, r.error);
        else
            fetchFile();
    });
}

void SetupDownload::cancel()
{
    if (!m_active)
        return;
    m_cancelled = true;
    if (m_job)
        m_job->cancel();
}

void SetupDownload::fetchFile()
{
    TransferRequest get;
    get.kind = TransferRequest::Kind::Download;
    get.url = m_server.download(m_record.setupFile);
    get.user = m_server.user;
    get.password = m_server.password;
    get.localPath = m_path;
    get.expectedSize = m_record.size;
    get.expectedSha256 = m_record.sha256;
    get.connectTimeout = m_timings.connect;
    get.stallTimeout = m_timings.stall;
    // fetchFile runs inside the probe job's finished signal, so that job is released and deleted
    // later rather than destroyed while it emits.
    if (m_job)
        m_job.release()->deleteLater();
    m_job = m_network.start(get);
    connect(m_job.get(), &TransferJob::progress, this, &SetupDownload::progress);
    connect(m_job.get(), &TransferJob::finished, this, [this](const TransferResult &r) {
        using O = TransferResult::Outcome;
        switch (r.outcome) {
        case O::Done:
            finish(Result::Done);
            break;
        case O::Cancelled:
            finish(Result::Cancelled);
            break;
        case O::CheckFailed:
            finish(Result::CheckFailed, r.error);
            break;
        case O::LocalFileError:
            finish(Result::FileError, r.error);
            break;
        // NotFound, LoginRefused, TimedOut, Unreachable and Failed all end here as Failed, with
        // only the error text kept.
        default:
            finish(Result::Failed, r.error);
            break;
        }
    });
    emit downloading();
}

void SetupDownload::finish(Result result, const QString &detail)
{
    if (m_job)
        m_job.release()->deleteLater();
    m_active = false;
    emit finished({result, detail});
}
