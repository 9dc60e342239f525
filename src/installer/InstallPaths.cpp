#include "installer/InstallPaths.h"

#include <QDir>

InstallPaths InstallPaths::under(const QString &launchFolder)
{
    // A launch folder at the root of a drive already ends with its separator: no second one is added.
    QString base = QDir::fromNativeSeparators(launchFolder);
    if (!base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    InstallPaths p;
    p.notes = base + QStringLiteral("User-Guides/Installation_Notes_Morvane4434.htm");
    p.setup = base + QStringLiteral("Morvane4/Morvane44-348-SetUp.exe");
    p.userGuides = base + QStringLiteral("User-Guides/");
    p.reader = base + QStringLiteral("Adobe-Reader/AdbeRdr11008_en_US.exe");
    return p;
}
