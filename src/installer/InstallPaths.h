// What the installer launcher opens and runs, as paths under the folder that holds the launcher (the launch
// folder). The launcher ships in the build's program folder, beside the user guides; the set-up is the build
// tree that holds that folder.
#pragma once

#include <QString>

struct InstallPaths {
    QString notes;       // the installation notes page
    QString userGuides;  // the folder of user guides, with its closing separator
    QString setupTree;   // the build tree whose "cmake --install" is the set-up
    QString setupScript; // the install script in it, whose presence shows the set-up is there

    static InstallPaths under(const QString &launchFolder);
};
