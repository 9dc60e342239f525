#include "platform/Settings.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

TEST(Settings, ReadsNameTheirDefaultAndNumbersAreConvertedFromText)
{
    QTemporaryDir tmp;
    Settings s(tmp.filePath(QStringLiteral("Morvane.conf")));
    EXPECT_EQ(s.GetSetting(QStringLiteral("Start"), QStringLiteral("ShowMimics"), QStringLiteral("Cascade")),
              QStringLiteral("Cascade"));
    EXPECT_EQ(s.GetInt(QStringLiteral("List"), QStringLiteral("LastCabAlloc"), 2), 2);
    s.SaveSetting(QStringLiteral("Start"), QStringLiteral("Instances"), QStringLiteral("two"));
    EXPECT_EQ(s.GetInt(QStringLiteral("Start"), QStringLiteral("Instances"), 1), 1);
    s.SaveSetting(QStringLiteral("List"), QStringLiteral("ColWidth1"), 3900);
    EXPECT_EQ(s.GetInt(QStringLiteral("List"), QStringLiteral("ColWidth1"), 0), 3900);
    s.Sync();

    // Another reader of the same file (the other instance, the server) sees the value as text in its section.
    Settings other(tmp.filePath(QStringLiteral("Morvane.conf")));
    EXPECT_EQ(other.GetSetting(QStringLiteral("List"), QStringLiteral("ColWidth1")), QStringLiteral("3900"));
    QFile f(tmp.filePath(QStringLiteral("Morvane.conf")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray text = f.readAll();
    EXPECT_TRUE(text.contains("[List]"));
    EXPECT_TRUE(text.contains("ColWidth1=3900"));
}

TEST(Settings, TheUsersStoreIsTheMorvaneConfFile)
{
    Settings s;
    s.SaveSetting(QStringLiteral("Main"), QStringLiteral("Command"), QStringLiteral("None"));
    s.Sync();
    const QString expected = QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
                                 .filePath(QStringLiteral("Morvane/Morvane.conf"));
    EXPECT_EQ(s.FileName(), expected);
    EXPECT_TRUE(QFile::exists(expected));
}

// A settings file that a read would wait on for good, or one far larger than settings grow, is named before the
// first read; an ordinary or missing file is no problem.
TEST(Settings, AFileThatCannotBeReadSafelyIsNamedBeforeAnyRead)
{
    QTemporaryDir home;
    const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path()));
    ASSERT_TRUE(QDir(home.path()).mkpath(QStringLiteral("Morvane")));
    const QString file = home.filePath(QStringLiteral("Morvane/Morvane.conf"));
    EXPECT_EQ(Settings::storeProblem(), QString());

    ASSERT_EQ(::mkfifo(QFile::encodeName(file).constData(), 0600), 0);
    EXPECT_TRUE(Settings::storeProblem().contains(QStringLiteral("is not a regular file")));
    EXPECT_TRUE(Settings::storeProblem().contains(file));

    ASSERT_TRUE(QFile::remove(file));
    {
        QFile big(file);
        ASSERT_TRUE(big.open(QIODevice::WriteOnly));
        ASSERT_TRUE(big.resize(Settings::kMaxFileSize + 1));
    }
    EXPECT_TRUE(Settings::storeProblem().contains(QStringLiteral("larger than settings can be")));

    ASSERT_TRUE(QFile::resize(file, 100));
    EXPECT_EQ(Settings::storeProblem(), QString());
    qputenv("XDG_CONFIG_HOME", oldConfig);
}

// The file holds the update account's password: only its owner reads it, whether it is new or was left open
// to others by an earlier version, and it stays so when it is written again.
TEST(Settings, TheFileIsReadableByItsOwnerOnly)
{
    QTemporaryDir tmp;
    constexpr auto ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    const auto others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther |
                        QFileDevice::WriteOther;
    const QString fresh = tmp.filePath(QStringLiteral("new/Morvane.conf"));
    const QString earlier = tmp.filePath(QStringLiteral("Morvane.conf"));
    {
        QFile f(earlier);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[Update]\nFtpUser=maker\n");
        f.close();
        ASSERT_TRUE(f.setPermissions(ownerOnly | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    }
    for (const QString &file : {fresh, earlier}) {
        Settings s(file);
        s.SaveSetting(QStringLiteral("Update"), QStringLiteral("FtpPassword"), QStringLiteral("secret"));
        s.Sync();
        s.SaveSetting(QStringLiteral("Update"), QStringLiteral("FtpPort"), 21);
        s.Sync();
        EXPECT_EQ(QFile(file).permissions() & others, QFileDevice::Permissions()) << file.toStdString();
        EXPECT_EQ(Settings(file).GetSetting(QStringLiteral("Update"), QStringLiteral("FtpPassword")),
                  QStringLiteral("secret"));
    }
    EXPECT_EQ(Settings(earlier).GetSetting(QStringLiteral("Update"), QStringLiteral("FtpUser")), QStringLiteral("maker"));
}
