// The download of a newer release's set-up file: the check-log request (only when the user agreed to send the
// system details), then the file from the maker's FTP server with progress. The file is written beside the
// chosen name and takes that name only when it is whole and its size and SHA-256 match what the version record
// gives; otherwise nothing is left behind. The program never starts what it downloaded.
#pragma once

#include "update/UpdateServer.h"
#include "update/UpdateTimings.h"
#include "update/VersionRecord.h"

#include <QObject>
#include <memory>
#include <optional>

class NetworkTransfers;
class TransferJob;

class SetupDownload : public QObject
{
    Q_OBJECT
public:
    enum class Result { NotConfigured, Unreachable, Done, Failed, CheckFailed, FileError, Cancelled };
    struct Outcome {
        Result result = Result::Failed;
        QString detail;
    };

    SetupDownload(NetworkTransfers &network, UpdateTimings timings, QObject *parent = nullptr);
    ~SetupDownload() override;

    void start(const UpdateServer &server, const std::optional<QString> &checkLogQuery, const VersionRecord &record,
               const QString &localPath);
    // The running step ends with Cancelled; what was written of the file is removed.
    void cancel();
    bool running() const { return m_active; }

signals:
    // The file itself is on its way (after the check-log request).
    void downloading();
    void progress(qint64 done, qint64 total);
    void finished(const SetupDownload::Outcome &outcome);

private:
    void fetchFile();
    void finish(Result result, const QString &detail = {});

    NetworkTransfers &m_network;
    UpdateTimings m_timings;
    UpdateServer m_server;
    VersionRecord m_record;
    QString m_path;
    std::unique_ptr<TransferJob> m_job;
    bool m_active = false, m_cancelled = false;
};
