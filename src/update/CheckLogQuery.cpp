/*
 * Gathers the system details for one request and turns them into the two query strings, the
 * readable summary and the mail link. common fills the fields both kinds share, and forCheckLog
 * and forSupport differ only in where nceVersion comes from. Every query value passes through
 * EncodeQueryText, and SupportMailUrl builds its body from SupportSummary.
 */
#include "update/CheckLogQuery.h"

#include "items/Windows1252.h"
#include "core/state/ConnectionState.h"
#include "platform/Settings.h"

#include <QCoreApplication>
#include <QSysInfo>

#ifndef MORVANE_VERSION
// ProgramVersion uses this only when the application has no version of its own, so a build that
// defines none reports "0.0.0".
#define MORVANE_VERSION "0.0.0"
#endif

namespace {
const QString kStart = QStringLiteral("Start");
const QString kNone = QStringLiteral("=====");

SystemDetails common(const QString &version, const ConnectionState &link, const Settings &settings)
{
    SystemDetails d;
    d.version = version.trimmed();
    d.windowsType = QSysInfo::prettyProductName().trimmed();
    d.buildLabel = QSysInfo::kernelType() + QLatin1Char(' ') + QSysInfo::kernelVersion() + QLatin1Char(' ') +
                   QSysInfo::currentCpuArchitecture();
    d.nceSysType = link.sSystemName;
    d.usbVersion = settings.GetSetting(kStart, QStringLiteral("NCE-USB")).trimmed().toDouble() == 1.0
                       ? settings.GetSetting(kStart, QStringLiteral("NCESoft"))
                       : kNone;
    return d;
}
} // namespace

SystemDetails SystemDetails::forCheckLog(const QString &version, const ConnectionState &link, const Settings &settings)
{
    SystemDetails d = common(version, link, settings);
    d.nceVersion = settings.GetSetting(kStart, QStringLiteral("NCEVern"), kNone);
    return d;
}

SystemDetails SystemDetails::forSupport(const QString &version, const ConnectionState &link, const Settings &settings)
{
    SystemDetails d = common(version, link, settings);
    // An empty version on the link reads as "=====", so the summary never shows a blank there.
    d.nceVersion = link.sNCEVersion.isEmpty() ? kNone : link.sNCEVersion;
    return d;
}

QString EncodeQueryText(const QString &text)
{
    QString out;
    const QByteArray bytes = Windows1252::encode(text);
    // Each byte is judged on its own, so any character outside ASCII letters and digits becomes a
    // %XX of its byte. For example, "4.4 b" gives "4%2E4+b", because '.' is 0x2E.
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if ((b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9'))
            out += QLatin1Char(char(b));
        else if (b == ' ')
            out += QLatin1Char('+');
        else
            out += QStringLiteral("%%1").arg(uint(b), 2, 16, QLatin1Char('0')).toUpper();
    }
    return out;
}

QString BuildCheckLogQuery(const QString &accessType, const SystemDetails &d)
{
    // The two versions are joined by "/" before encoding, so with both unknown ncesoftver carries
    // "%3D%3D%3D%3D%3D%2F%3D%3D%3D%3D%3D".
    return QStringLiteral("accesstype=") + EncodeQueryText(accessType.trimmed()) + QStringLiteral("&version=") +
           EncodeQueryText(d.version.trimmed()) + QStringLiteral("&windowstype=") +
           EncodeQueryText(d.windowsType.trimmed()) + QStringLiteral("&buildlabel=") + EncodeQueryText(d.buildLabel) +
           QStringLiteral("&ncesystype=") + EncodeQueryText(d.nceSysType) + QStringLiteral("&ncesoftver=") +
           EncodeQueryText(d.nceVersion + QLatin1Char('/') + d.usbVersion);
}

QString BuildSupportQuery(const QString &yourName, const SystemDetails &d)
{
    // The support page joins the versions with " / ", which encodes as "+%2F+", unlike the
    // check-log query's bare "/".
    return QStringLiteral("yourname=") + EncodeQueryText(yourName.trimmed()) + QStringLiteral("&version=") +
           EncodeQueryText(d.version.trimmed()) + QStringLiteral("&windowstype=") +
           EncodeQueryText(d.windowsType.trimmed()) + QStringLiteral("&buildlabel=") + EncodeQueryText(d.buildLabel) +
           QStringLiteral("&ncesystype=") + EncodeQueryText(d.nceSysType) + QStringLiteral("&ncesoftver=") +
           EncodeQueryText(d.nceVersion + QStringLiteral(" / ") + d.usbVersion);
}

QString SupportSummary(const QString &yourName, const SystemDetails &d)
{
    const QStringList lines = {
        QStringLiteral("Your Name: ") + yourName.trimmed(),
        QStringLiteral("Version: ") + d.version.trimmed(),
        QStringLiteral("System: ") + d.windowsType.trimmed(),
        QStringLiteral("Build: ") + d.buildLabel,
        QStringLiteral("NCE: ") + d.nceSysType,
        QStringLiteral("Software Version: ") + d.nceVersion,
        QStringLiteral("USB Interface: ") + d.usbVersion,
    };
    return lines.join(QLatin1Char('\n'));
}

QUrl SupportMailUrl(const QString &address, const QString &yourName, const SystemDetails &d)
{
    if (address.isEmpty())
        return {};
    const QByteArray subject = QUrl::toPercentEncoding(QStringLiteral("Morvane - Request Support or Report a Problem"));
    QString body = SupportSummary(yourName, d) + QStringLiteral("\n\nThe support I need:\n");
    // Mail bodies end their lines in CRLF, so every bare line feed of the summary is widened
    // before encoding.
    body.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    // Only "@" is left unencoded in the address. A string that StrictMode rejects gives an invalid
    // QUrl instead of a repaired one.
    return QUrl::fromEncoded("mailto:" + QUrl::toPercentEncoding(address, "@") + "?subject=" + subject +
                                 "&body=" + QUrl::toPercentEncoding(body),
                             QUrl::StrictMode);
}

QString ProgramVersion()
{
    const QString v = QCoreApplication::applicationVersion();
    return v.isEmpty() ? QStringLiteral(MORVANE_VERSION) : v;
}
