// Where the update check and the support request go, from the settings of section "Update": the maker's host
// (one host serves FTP and the web), the update account, the support page and mail address, and whether the
// user agreed to send the system details. Nothing here is built in: with no host set there is nothing to check
// against. The password goes to the FTP login only; it is never logged or shown.
#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

class Settings;

struct UpdateServer {
    QString host;
    int ftpPort = 21, webPort = 80;
    QString user, password; // empty user: the anonymous login
    QUrl supportPage;       // http(s) only; empty when none can be made
    QString supportMail;    // empty when none is set

    // A host that is not a plain host name or address (letters, digits, '.', '-', ':' and "[...]") counts as none.
    static UpdateServer fromSettings(const Settings &settings);
    bool configured() const { return !host.isEmpty(); }

    // The version record and the set-up files on the FTP server, as sent.
    QByteArray download(const QString &fileName) const;
    // The check-log page with its query, as sent.
    QByteArray checkLog(const QString &query) const;
};

// Whether the system details may leave this computer: asked once, then kept in Update/SendDetails.
enum class DetailsConsent { NotAsked, Agreed, Refused };
DetailsConsent detailsConsent(const Settings &settings);
void saveDetailsConsent(Settings &settings, bool agreed);

inline const QString kDownloadDirectory = QStringLiteral("/public_html/download_files/");
inline const QString kVersionRecord = QStringLiteral("CurrentVersion.txt");
