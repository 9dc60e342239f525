// Texts and small readers of server messages that the link controller's files share.
#pragma once

#include <QString>

namespace linktext {

inline const QString kNoResponse = QStringLiteral("No Response Received   \n from NCE System ");
inline const QString kQueueTimedOut = QStringLiteral("Acsy Command Timed Out");
inline const QString kOperateTimedOut = QStringLiteral("Operate Command Timed Out");
inline const QString kRefusedByServer =
    QStringLiteral("Command Refused by the Command Server   \n Not Sent to NCE System ");
inline const QString kQueueRefused = QStringLiteral("Acsy Command Refused");
inline const QString kOperateRefused = QStringLiteral("Operate Command Refused");
inline const QString kTransferError = QStringLiteral("Data Transfer Error");
inline const QString kConsistWaitCaption = QStringLiteral("NCE Data Transfer - Consist Status");
inline const QString kNoSystemCaption = QStringLiteral(" Morvane - No NCE System Connected");
inline const QString kCrLf = QStringLiteral("\r\n");
inline const QString kResumeLine = QStringLiteral("Click Resume to restart operations");
inline const QString kAfterLine = QStringLiteral(" - AFTER cause of problem is resolved");

// Zero-fills a decimal to the width without cutting: pad(7, 2) gives "07", pad(123, 2) gives
// "123".
inline QString pad(int v, int width) { return QStringLiteral("%1").arg(v, width, 10, QLatin1Char('0')); }
// Upper-case hex, at least two digits: hex2(10) gives "0A", hex2(300) gives "12C".
inline QString hex2(int v) { return QStringLiteral("%1").arg(v, 2, 16, QLatin1Char('0')).toUpper(); }

// A port as the status bar shows it: "COM4" for a COM number, the device's name for a device path.
inline QString portName(const QString &port)
{
    bool ok = false;
    // Only a port that parses whole as an integer counts as a COM number: "4" gives "COM4",
    // "/dev/ttyUSB0" gives "ttyUSB0", and any other name comes back unchanged.
    port.toInt(&ok);
    return ok ? QStringLiteral("COM") + port : (port.startsWith(QLatin1String("/dev/")) ? port.mid(5) : port);
}

// The entry number that follows the first "@" of a server text, or -1.
inline int entryAfterAt(const QString &m)
{
    const int at = m.indexOf(QLatin1Char('@'));
    // Only one digit is read: "x@12" gives 1, and an "@" at the end or before a non-digit gives
    // -1.
    if (at < 0 || at + 1 >= m.size() || !m.at(at + 1).isDigit())
        return -1;
    return m.at(at + 1).digitValue();
}

inline bool isLinkLost(const QString &m)
{
    // Each prefix is matched at the start of the message; the COM-not-connected text must match
    // whole.
    static const QString prefixes[] = {
        QStringLiteral("NCE PowerPro Timed Out"), QStringLiteral("Send Terminated - Writ"),
        QStringLiteral("Failed Write Buffer Pu"), QStringLiteral("NCE PowerCab Disconnec"),
        QStringLiteral("NCE PowerPro Disconnec")};
    for (const QString &p : prefixes)
        if (m.startsWith(p))
            return true;
    return m == QLatin1String("Send Terminated - COM Not Connected");
}

inline bool isZeroReceived(const QString &m)
{
    // Only these two read results, each matched as a prefix, count as an empty read.
    return m.startsWith(QLatin1String("Done ReadFile - Expected 16 Bytes Rcvd 0 Byte")) ||
           m.startsWith(QLatin1String("Done ReadFile - Expected 1 Bytes Rcvd 0 Bytes"));
}

} // namespace linktext
