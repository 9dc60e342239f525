// What the installer launcher opens, as paths under the folder that holds the launcher (the launch folder).
#pragma once

#include <QString>

struct InstallPaths {
    QString notes;      // the installation notes page
    QString setup;      // the operator's program's set-up
    QString userGuides; // the folder of user guides, with its closing separator
    QString reader;     // the PDF reader's installer

    static InstallPaths under(const QString &launchFolder);
};
