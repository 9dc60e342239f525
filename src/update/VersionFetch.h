// Fetching the version record from the maker's FTP server into a local file, reading it and deleting it again:
// the step that the scheduled check and the update window's own check share.
#pragma once

#include <QString>

class clsFTP;
struct UpdateServer;

struct VersionFetch {
    enum class Outcome { LoginFailed, FetchFailed, Fetched };
    Outcome outcome = Outcome::LoginFailed;
    QString text; // the record's text when fetched

    // Logs in with `ftp`, fetches the record into `localPath` and closes the connection again.
    static VersionFetch run(clsFTP &ftp, const UpdateServer &server, const QString &localPath);
};

// The server connection as every check and download opens it: passive data connections, binary transfers, the
// server's port, logged in to the update account. False when the login failed (the connection is closed again).
bool openUpdateConnection(clsFTP &ftp, const UpdateServer &server);
