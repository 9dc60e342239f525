/*
 * Reads the Update section of the settings into an UpdateServer, dropping values that fail their
 * checks. It builds the FTP download and HTTP check-log addresses from that, and reads and writes
 * the SendDetails consent.
 */
#include "update/UpdateServer.h"

#include "platform/Settings.h"

#include <QRegularExpression>

namespace {
const QString kSection = QStringLiteral("Update");
} // namespace

UpdateServer UpdateServer::fromSettings(const Settings &settings)
{
    UpdateServer s;
    // Only letters, digits, dots and hyphens, or a bracketed IPv6 address, are taken. Text holding
    // a port or path leaves host empty.
    static const QRegularExpression plainHost(QStringLiteral("^([A-Za-z0-9.-]+|\\[[0-9A-Fa-f:.]+\\])$"));
    const QString host = settings.GetSetting(kSection, QStringLiteral("Server")).trimmed();
    if (plainHost.match(host).hasMatch())
        s.host = host;
    const auto port = [&](const char *key, int def) {
        const int p = settings.GetInt(kSection, QLatin1String(key), def);
        // A port outside 1 to 65535 falls back to its default; FtpPort 0 gives 21.
        return p > 0 && p < 65536 ? p : def;
    };
    s.ftpPort = port("FtpPort", 21);
    s.webPort = port("WebPort", 80);
    s.user = settings.GetSetting(kSection, QStringLiteral("FtpUser"));
    s.password = settings.GetSetting(kSection, QStringLiteral("FtpPassword"));
    const QString page = settings.GetSetting(kSection, QStringLiteral("SupportPage")).trimmed();
    // An explicit SupportPage wins; otherwise the page is built on host and webPort at
    // /support.php.
    if (!page.isEmpty())
        s.supportPage = QUrl(page, QUrl::StrictMode);
    else if (!s.host.isEmpty())
        s.supportPage = QUrl(QStringLiteral("http://%1:%2/support.php").arg(s.host).arg(s.webPort), QUrl::StrictMode);
    // Only a web page is opened for the support request.
    if (!s.supportPage.isValid() ||
        (s.supportPage.scheme() != QLatin1String("http") && s.supportPage.scheme() != QLatin1String("https")))
        s.supportPage = QUrl();
    // A single @, with no space, ?, & or / before it and only host characters after it; anything
    // else leaves supportMail empty.
    static const QRegularExpression mail(QStringLiteral("^[^@\\s?&/]+@[A-Za-z0-9.-]+$"));
    const QString address = settings.GetSetting(kSection, QStringLiteral("SupportMail")).trimmed();
    if (mail.match(address).hasMatch())
        s.supportMail = address;
    return s;
}

QByteArray UpdateServer::download(const QString &fileName) const
{
    // "%2F" at the front: the path counts from the server's root, not from the folder the login starts in.
    return QStringLiteral("ftp://%1:%2/").arg(host).arg(ftpPort).toLatin1() + "%2F" +
           kDownloadDirectory.mid(1).toLatin1() + QUrl::toPercentEncoding(fileName);
}

QByteArray UpdateServer::checkLog(const QString &query) const
{
    // The query is sent as built: its values are encoded already.
    return QStringLiteral("http://%1:%2/checklog/checklog.php?").arg(host).arg(webPort).toLatin1() + query.toLatin1();
}

DetailsConsent detailsConsent(const Settings &settings)
{
    const QString v = settings.GetSetting(kSection, QStringLiteral("SendDetails"));
    if (v == QLatin1String("Yes"))
        return DetailsConsent::Agreed;
    if (v == QLatin1String("No"))
        return DetailsConsent::Refused;
    // Any value other than exactly Yes or No, an absent one included, counts as not asked.
    return DetailsConsent::NotAsked;
}

void saveDetailsConsent(Settings &settings, bool agreed)
{
    settings.SaveSetting(kSection, QStringLiteral("SendDetails"),
                         agreed ? QStringLiteral("Yes") : QStringLiteral("No"));
}
