// The system details that the check-log request and the support request send: the program's version, the
// operating system's name and build, the connected NCE system and its software versions, each value encoded for
// a URL query by EncodeQueryText.
#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

struct ConnectionState;
class Settings;

// The system details as the requests send them.
struct SystemDetails {
    QString version;     // "4.4.3"
    QString windowsType; // the operating system's product name
    QString buildLabel;  // its kernel and build
    QString nceSysType;  // the connected system's name, "No System Found" when none
    QString nceVersion;  // the command station's software version, "=====" when none is known
    QString usbVersion;  // the USB interface's software version, "=====" when not on the USB interface

    // The check-log request's details: the station's version as last stored by a connection.
    static SystemDetails forCheckLog(const QString &version, const ConnectionState &link, const Settings &settings);
    // The support window's details: the station's version as the link holds it now.
    static SystemDetails forSupport(const QString &version, const ConnectionState &link, const Settings &settings);
};

// Letters and digits stay, a space becomes "+", every other character "%" and two upper-case hex digits of its
// single-byte (Windows-1252) code.
QString EncodeQueryText(const QString &text);

// "accesstype=...&version=...&windowstype=...&buildlabel=...&ncesystype=...&ncesoftver=..."
QString BuildCheckLogQuery(const QString &accessType, const SystemDetails &details);
// "yourname=...&version=...&windowstype=...&buildlabel=...&ncesystype=...&ncesoftver=..." of the support page.
QString BuildSupportQuery(const QString &yourName, const SystemDetails &details);
// The same details as lines a person reads: what the support request shows before it sends, and the body of
// its mail.
QString SupportSummary(const QString &yourName, const SystemDetails &details);
// A mail to the support address with the details in its body; empty for an empty address.
QUrl SupportMailUrl(const QString &address, const QString &yourName, const SystemDetails &details);

// The running program's version ("4.4.3"): the application's own, or the one this build was made as.
QString ProgramVersion();
