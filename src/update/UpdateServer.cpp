#include "update/UpdateServer.h"

#include "platform/Settings.h"

#include <QRegularExpression>

UpdateServer UpdateServer::fromSettings(const Settings &settings)
{
    const QString section = QStringLiteral("Update");
    UpdateServer s;
    static const QRegularExpression plainHost(QStringLiteral("^[A-Za-z0-9.:-]+$"));
    const QString host = settings.GetSetting(section, QStringLiteral("Server")).trimmed();
    if (plainHost.match(host).hasMatch())
        s.host = host;
    const auto port = [&](const char *key, quint16 def) {
        const int p = settings.GetInt(section, QLatin1String(key), def);
        return p > 0 && p < 65536 ? quint16(p) : def;
    };
    s.ftpPort = port("FtpPort", 21);
    s.webPort = port("WebPort", 80);
    s.user = settings.GetSetting(section, QStringLiteral("FtpUser"));
    s.password = settings.GetSetting(section, QStringLiteral("FtpPassword"));
    const QString page = settings.GetSetting(section, QStringLiteral("SupportPage")).trimmed();
    if (!page.isEmpty())
        s.supportPage = QUrl(page, QUrl::StrictMode);
    else if (!s.host.isEmpty())
        s.supportPage = QUrl(QStringLiteral("http://%1/support.php").arg(s.host), QUrl::StrictMode);
    // Only a web page is opened for the support request.
    if (!s.supportPage.isValid() ||
        (s.supportPage.scheme() != QLatin1String("http") && s.supportPage.scheme() != QLatin1String("https")))
        s.supportPage = QUrl();
    return s;
}
