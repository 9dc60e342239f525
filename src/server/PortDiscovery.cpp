#include "PortDiscovery.h"

#include <QFileInfo>
#include <QSerialPortInfo>

QStringList PortDiscovery::ports(const QString &extraPorts, bool systemPorts)
{
    QStringList list;
    if (systemPorts) {
        for (const QSerialPortInfo &info : QSerialPortInfo::availablePorts()) {
            const QString path = info.systemLocation();
            if (!path.isEmpty() && !list.contains(path))
                list << path;
        }
    }
    for (const QString &path : extraPorts.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        // Only absolute device paths: a setting must not make the server open something relative to its folder.
        if (path.startsWith(QLatin1Char('/')) && !list.contains(path))
            list << path;
    }
    return list;
}

QString PortDiscovery::displayName(const QString &path)
{
    const QLatin1String dev("/dev/");
    if (path.startsWith(dev) && path.size() > dev.size())
        return path.mid(dev.size());
    const QString name = QFileInfo(path).fileName();
    return name.isEmpty() ? path : name;
}
