// Where the update check and the support request go: the maker's host (one host serves FTP and the web), the
// update account and the support page, all settings of section "Update" with empty defaults. Nothing here is a
// built-in secret; the password is handed to the FTP login only and never logged or shown.
#pragma once

#include <QString>
#include <QUrl>

class Settings;

struct UpdateServer {
    QString host;
    quint16 ftpPort = 21, webPort = 80;
    QString user, password;
    QUrl supportPage;

    // A host that is not a plain host name or address (letters, digits, '.', '-', ':') counts as none.
    static UpdateServer fromSettings(const Settings &settings);
    bool configured() const { return !host.isEmpty(); }
};

// The folder on the server that holds the version record and the set-up files, and the record's name.
inline const QString kDownloadDirectory = QStringLiteral("/public_html/download_files/");
inline const QString kVersionRecord = QStringLiteral("CurrentVersion.txt");
inline const QString kLocalVersionRecord = QStringLiteral("CurVer-Morvane.txt");
