#include "backup/LogFile.h"

#include <QDate>
#include <QLocale>
#include <QSaveFile>

namespace backup {

QString saveLogText(const QString &path, const QString &text)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QStringLiteral("Bad Filename or Cannot Access Selected File");
    const QByteArray bytes = (text + QStringLiteral("\r\n")).toLatin1();
    if (file.write(bytes) != bytes.size() || !file.commit())
        return QStringLiteral("Device I/O Error or Disk Full");
    return {};
}

QString logFileName(const QString &stem)
{
    return stem + QLocale::c().toString(QDate::currentDate(), QStringLiteral("dd-MMM-yy"));
}

} // namespace backup
