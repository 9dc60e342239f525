// Lists the serial ports a search tries: the ports the system reports, then the device paths named in the
// setting Start/ExtraPorts (space-separated), which is how a simulator's pseudo-terminal is found.
#pragma once

#include <QString>
#include <QStringList>

class PortDiscovery
{
public:
    // `extraPorts` is the value of Start/ExtraPorts; with `systemPorts` false only those are listed.
    static QStringList ports(const QString &extraPorts, bool systemPorts = true);
    // The name a text shows for a port: the path below /dev, else the file name.
    static QString displayName(const QString &path);
};
