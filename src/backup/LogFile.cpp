#include "backup/LogFile.h"

#include "platform/WholeFile.h"

#include <QDate>
#include <QLocale>

namespace backup {

QString saveLogText(const QString &path, const QString &text)
{
    const WholeFileResult w = WholeFile::write(path, (text + QStringLiteral("\r\n")).toLatin1());
    if (w.ok())
        return {};
    return w.cannotCreate() ? QStringLiteral("Bad Filename or Cannot Access Selected File")
                            : QStringLiteral("Device I/O Error or Disk Full");
}

QString logFileName(const QString &stem)
{
    return stem + QLocale::c().toString(QDate::currentDate(), QStringLiteral("dd-MMM-yy"));
}

} // namespace backup
