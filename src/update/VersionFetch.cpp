/*
 * Opens a logged-in FTP session with the update account, changes to the download folder, fetches
 * the version record into a local file, then decodes and deletes that file. Outcome starts as
 * LoginFailed, so the early return after a failed login reports exactly that; later failures set
 * FetchFailed.
 */
#include "update/VersionFetch.h"

#include "items/Windows1252.h"
#include "update/UpdateServer.h"
#include "update/clsFTP.h"

#include <QFile>

bool openUpdateConnection(clsFTP &ftp, const UpdateServer &server)
{
    // Passive: the data connection goes out from here, as firewalls and address translation expect.
    ftp.SetModePassive();
    ftp.SetTransferBinary();
    ftp.setPort(server.ftpPort);
    if (ftp.OpenConnection(server.host, server.user, server.password))
        return true;
    ftp.CloseConnection();
    return false;
}

VersionFetch VersionFetch::run(clsFTP &ftp, const UpdateServer &server, const QString &localPath)
{
    VersionFetch r;
    // Removed first, so after any failure no copy from an earlier run is left at that path.
    QFile::remove(localPath);
    if (!openUpdateConnection(ftp, server))
        return r;
    ftp.SetFTPDirectory(kDownloadDirectory);
    if (!ftp.FTPDownloadFile(localPath, kVersionRecord)) {
        ftp.CloseConnection();
        r.outcome = Outcome::FetchFailed;
        return r;
    }
    ftp.CloseConnection();
    QFile file(localPath);
    if (!file.open(QIODevice::ReadOnly)) {
        r.outcome = Outcome::FetchFailed;
        return r;
    }
    // The file only carries the bytes: its text is decoded as Windows-1252 and the file deleted
    // before returning.
    r.text = Windows1252::decode(file.readAll());
    file.close();
    file.remove();
    r.outcome = Outcome::Fetched;
    return r;
}
