// One check for a newer release: the check-log request (only when the user agreed to send the system details),
// then the version record from the maker's FTP server, read and compared with the running version. It runs in
// steps on the network's own threads; the caller's window and the link tick go on meanwhile.
#pragma once

#include "update/ReleaseVersion.h"
#include "update/UpdateServer.h"
#include "update/UpdateTimings.h"
#include "update/VersionRecord.h"

#include <QObject>
#include <memory>
#include <optional>

class NetworkTransfers;
class TransferJob;
struct TransferResult;

class VersionCheck : public QObject
{
    Q_OBJECT
public:
    enum class Result {
        NotConfigured,    // no update server is set
        Unreachable,      // the check-log request found no connection
        ConnectionFailed, // the FTP server could not be reached or refused the login
        FetchFailed,      // logged in, but the record did not come
        Malformed,        // the record came but names no release
        UpToDate,
        Newer,
    };
    struct Outcome {
        Result result = Result::NotConfigured;
        VersionRecord record; // Newer and UpToDate
        QString detail;       // what went wrong, for the log and the status line
    };

    VersionCheck(NetworkTransfers &network, UpdateTimings timings, QObject *parent = nullptr);
    ~VersionCheck() override;

    // `checkLogQuery`: the query of the check-log request, nothing when the details may not be sent.
    void start(const UpdateServer &server, const std::optional<QString> &checkLogQuery, const ReleaseVersion &running);
    bool running() const { return m_active; }

signals:
    // The check-log request went out: the internet can be reached.
    void reached();
    void finished(const VersionCheck::Outcome &outcome);

private:
    void fetchRecord();
    void recordArrived(const TransferResult &result);
    void finish(Result result, const QString &detail = {});

    NetworkTransfers &m_network;
    UpdateTimings m_timings;
    UpdateServer m_server;
    ReleaseVersion m_running;
    std::unique_ptr<TransferJob> m_job;
    bool m_active = false;
};
