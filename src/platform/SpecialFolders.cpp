#include "platform/SpecialFolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <sys/stat.h>
#include <unistd.h>

QString SpecialFolders::Documents() { return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation); }

QString SpecialFolders::AppData() { return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation); }

bool SpecialFolders::isPrivateFolder(const QString &path)
{
    struct stat st {};
    return !path.isEmpty() && ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISDIR(st.st_mode) &&
           st.st_uid == ::geteuid() && (st.st_mode & (S_IRWXG | S_IRWXO)) == 0;
}

QString SpecialFolders::Runtime()
{
    // The instance slots, the server's socket and its owner records live here: never in a folder that others
    // can write to. Without a runtime folder of the session, a folder of our own under the user's cache.
    const QString session = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (isPrivateFolder(session))
        return session;
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (cache.isEmpty())
        return {};
    const QString own = QDir(cache).filePath(QStringLiteral("morvane-runtime"));
    QDir().mkpath(cache);
    ::mkdir(QFile::encodeName(own).constData(), 0700);
    return isPrivateFolder(own) ? own : QString();
}

QString SpecialFolders::ProgramDir() { return QCoreApplication::applicationDirPath(); }

QString SpecialFolders::DataDir(const QString &name)
{
    // Beside the program (an installed copy ships its data there), else the source tree's data folder.
    const QString beside = name.isEmpty() ? QString() : QDir(ProgramDir()).filePath(name);
    if (!beside.isEmpty() && QDir(beside).exists())
        return beside;
#ifdef MORVANE_SOURCE_DATA_DIR
    const QString source = name.isEmpty() ? QStringLiteral(MORVANE_SOURCE_DATA_DIR)
                                          : QDir(QStringLiteral(MORVANE_SOURCE_DATA_DIR)).filePath(name);
    if (QDir(source).exists())
        return source;
#endif
    return beside.isEmpty() ? ProgramDir() : beside;
}
