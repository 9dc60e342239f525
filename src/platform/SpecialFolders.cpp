#include "platform/SpecialFolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

QString SpecialFolders::Documents()
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

QString SpecialFolders::AppData()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
}

QString SpecialFolders::Runtime()
{
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty())
        dir = QDir::tempPath();
    return dir;
}

QString SpecialFolders::ProgramDir()
{
    return QCoreApplication::applicationDirPath();
}

QString SpecialFolders::DataDir(const QString &name)
{
    const QString beside = QDir(ProgramDir()).filePath(name);
    if (QDir(beside).exists())
        return beside;
#ifdef MORVANE_SOURCE_DATA_DIR
    return QDir(QStringLiteral(MORVANE_SOURCE_DATA_DIR)).filePath(name);
#else
    return beside;
#endif
}
