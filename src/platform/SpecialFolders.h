// The user's folders the program works in: documents (item lists), application data (status logs), the
// runtime folder (instance slots) and the program's own folder (demonstration files, help pages).
#pragma once

#include <QString>

class SpecialFolders
{
public:
    // The user's documents folder; empty when the platform names none.
    static QString Documents();
    // The user's application-data folder (XDG data home); the program keeps its logs in "Morvane" below it.
    static QString AppData();
    // The per-user runtime folder: the session's when it is private to this user, else "morvane-runtime" (made
    // 0700) under the user's cache folder; empty when neither is a folder of this user's that only they can use.
    static QString Runtime();
    // A real folder (not a link) owned by this user, with no rights for group or others.
    static bool isPrivateFolder(const QString &path);
    // The folder of the running program.
    static QString ProgramDir();
    // A folder of data shipped with the program ("Example_Item_Lists", "help"; empty: the data folder itself):
    // beside the program when present there, else in the source tree's data folder (a build run in place).
    static QString DataDir(const QString &name);
};
