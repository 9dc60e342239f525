#include "installer/InstallPaths.h"

#include <QDir>

InstallPaths InstallPaths::under(const QString &launchFolder)
{
    // A launch folder at the root already ends with its separator: no second one is added.
    QString base = QDir::fromNativeSeparators(launchFolder);
    if (!base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    InstallPaths p;
    p.notes = base + QStringLiteral("User-Guides/Installation_Notes_Morvane4434.htm");
    p.userGuides = base + QStringLiteral("User-Guides/");
    // The folder above the launch folder; the root has none above it.
    const QString folder = QDir::cleanPath(base);
    const qsizetype cut = folder.lastIndexOf(QLatin1Char('/'));
    p.setupTree = cut <= 0 ? QStringLiteral("/") : folder.left(cut);
    p.setupScript = QDir::cleanPath(p.setupTree + QStringLiteral("/cmake_install.cmake"));
    return p;
}
