#include "TestMain.h"
#include "core/Startup.h"
#include "platform/InstanceSlots.h"
#include "platform/Settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QThread>
#include <cstdio>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

struct InstanceFixture : ::testing::Test {
    QTemporaryDir tmp;
    QString runtime = tmp.filePath(QStringLiteral("run"));
    Settings settings{tmp.filePath(QStringLiteral("Morvane.conf"))};
    QString start(const char *key) { return settings.GetSetting(QStringLiteral("Start"), QLatin1String(key)); }
};

TEST_F(InstanceFixture, FirstSecondAndRefusedThird)
{
    settings.SaveSetting(QStringLiteral("Main"), QStringLiteral("Command"), QStringLiteral("x.itl"));
    InstanceSlots one(runtime), two(runtime), three(runtime);

    const Startup::Admission a1 = Startup::admit(settings, one, 101);
    EXPECT_FALSE(a1.refused);
    EXPECT_TRUE(a1.first);
    EXPECT_EQ(a1.iInstanceNo, 1);
    EXPECT_EQ(start("InstLock"), QStringLiteral("0"));
    EXPECT_EQ(start("InstHandle1"), QStringLiteral("101"));
    EXPECT_EQ(start("InstHandle2"), QStringLiteral("0"));
    EXPECT_EQ(start("Instances"), QStringLiteral("1"));
    EXPECT_EQ(settings.GetSetting(QStringLiteral("Main"), QStringLiteral("Command")), QStringLiteral("None"));

    const Startup::Admission a2 = Startup::admit(settings, two, 202);
    EXPECT_FALSE(a2.refused);
    EXPECT_FALSE(a2.first);
    EXPECT_EQ(a2.iInstanceNo, 2);
    EXPECT_EQ(start("InstLock"), QStringLiteral("1"));
    EXPECT_EQ(start("InstHandle2"), QStringLiteral("202"));
    EXPECT_EQ(start("Instances"), QStringLiteral("2"));

    const Startup::Admission a3 = Startup::admit(settings, three, 303);
    EXPECT_TRUE(a3.refused);
    EXPECT_EQ(three.heldSlot(), 0);
    EXPECT_EQ(start("InstLock"), QStringLiteral("1"));
    EXPECT_EQ(start("Instances"), QStringLiteral("2"));

    // The first exits: a new start still finds the lock and is refused until both have ended.
    Startup::releaseInstance(settings, 1);
    one.release();
    EXPECT_EQ(start("Instances"), QStringLiteral("1"));
    EXPECT_EQ(start("InstLock"), QStringLiteral("1"));
    EXPECT_TRUE(Startup::admit(settings, three, 303).refused);
    Startup::releaseInstance(settings, 2);
    two.release();
    EXPECT_EQ(start("Instances"), QStringLiteral("0"));
    EXPECT_EQ(start("InstLock"), QStringLiteral("0"));
    EXPECT_EQ(start("InstHandle2"), QStringLiteral("0"));
    EXPECT_TRUE(Startup::admit(settings, three, 303).first);
}

TEST_F(InstanceFixture, AStaleSlotAfterACrashDoesNotCount)
{
    // A crashed run left its bookkeeping and a lock file whose process is gone.
    settings.SaveSetting(QStringLiteral("Start"), QStringLiteral("Instances"), QStringLiteral("2"));
    settings.SaveSetting(QStringLiteral("Start"), QStringLiteral("InstLock"), QStringLiteral("1"));
    // Two instances were running and were killed: their slots were never given back.
    QProcess holders[2];
    for (QProcess &holder : holders) {
        holder.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--hold-slot"), runtime});
        ASSERT_TRUE(holder.waitForReadyRead(60000));
    }
    for (QProcess &holder : holders) {
        holder.kill();
        holder.waitForFinished();
    }
    ASSERT_TRUE(QFile::exists(InstanceSlots::lockPath(runtime, 1)));
    ASSERT_TRUE(QFile::exists(InstanceSlots::lockPath(runtime, 2)));
    InstanceSlots slot(runtime);
    const Startup::Admission a = Startup::admit(settings, slot, 7);
    EXPECT_FALSE(a.refused);
    EXPECT_TRUE(a.first);
    EXPECT_EQ(start("InstLock"), QStringLiteral("0"));
    EXPECT_EQ(start("Instances"), QStringLiteral("1"));
}

TEST(StartupFolders, FirstRunCreatesTheFolderAndCopiesOnlyMissingDemoFiles)
{
    QTemporaryDir tmp;
    const QString examples = tmp.filePath(QStringLiteral("Example_Item_Lists"));
    QDir().mkpath(examples);
    for (const QString &name : Startup::kDemoFiles) {
        QFile f(QDir(examples).filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("shipped");
    }
    const QString docs = tmp.filePath(QStringLiteral("Documents"));
    const QString lists = QDir(docs).filePath(QStringLiteral("Morvane Item Lists"));
    QDir().mkpath(lists);
    {
        QFile edited(QDir(lists).filePath(Startup::kDemoFiles[0]));
        ASSERT_TRUE(edited.open(QIODevice::WriteOnly));
        edited.write("edited by the user");
    }
    const Startup::Folders f = Startup::prepareItemListDir(docs, {tmp.filePath(QStringLiteral("elsewhere")), examples});
    EXPECT_EQ(f.itemListDir, lists);
    EXPECT_TRUE(f.problems.isEmpty());
    for (int i = 0; i < Startup::kDemoFiles.size(); ++i) {
        QFile copy(QDir(lists).filePath(Startup::kDemoFiles[i]));
        ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
        EXPECT_EQ(copy.readAll(), i == 0 ? QByteArray("edited by the user") : QByteArray("shipped"));
    }
    // A missing source is reported, not fatal.
    const Startup::Folders g =
        Startup::prepareItemListDir(tmp.filePath(QStringLiteral("Docs2")), {tmp.filePath(QStringLiteral("none"))});
    EXPECT_EQ(g.problems.size(), Startup::kDemoFiles.size());
    EXPECT_TRUE(QDir(g.itemListDir).exists());
}

TEST(StartupSettings, FirstRunDefaultsAndFirstRunWrites)
{
    QTemporaryDir tmp;
    Settings s(tmp.filePath(QStringLiteral("Morvane.conf")));
    const Startup::Values v = Startup::readSettings(s, QStringLiteral("/docs/lists"));
    EXPECT_EQ(v.LastListDir, QStringLiteral("/docs/lists"));
    EXPECT_FALSE(v.AutoLoadItemList);
    EXPECT_TRUE(v.mimicsCascade);
    EXPECT_EQ(v.LastCabAlloc, 2);
    EXPECT_EQ(v.listWidthTwips(), 11400);
    EXPECT_EQ(v.Left, 300);
    EXPECT_EQ(v.Top, 150);
    EXPECT_EQ(v.Width, 11400);
    EXPECT_EQ(v.Height, 8940);
    EXPECT_EQ(v.ViewType, 3);
    EXPECT_EQ(v.iArrangeBy(), 0);
    EXPECT_EQ(s.GetSetting(QStringLiteral("List"), QStringLiteral("AutoDef")), QStringLiteral("1"));
    EXPECT_EQ(s.GetSetting(QStringLiteral("List"), QStringLiteral("CabStatusAuto")), QStringLiteral("0"));
}

TEST(StartupSettings, StoredValuesAndTheirReadings)
{
    QTemporaryDir tmp;
    Settings s(tmp.filePath(QStringLiteral("Morvane.conf")));
    s.SaveSetting(QStringLiteral("Start"), QStringLiteral("ShowMimics"), QStringLiteral("cascade"));
    s.SaveSetting(QStringLiteral("List"), QStringLiteral("Sorted"), 1);
    s.SaveSetting(QStringLiteral("List"), QStringLiteral("SortKey"), 2);
    s.SaveSetting(QStringLiteral("List"), QStringLiteral("AutoDef"), 1);
    s.SaveSetting(QStringLiteral("List"), QStringLiteral("CabStatusAuto"), 1);
    s.SaveSetting(QStringLiteral("Main"), QStringLiteral("WindowState"), 2);
    s.SaveSetting(QStringLiteral("Main"), QStringLiteral("Left"), 5000);
    s.SaveSetting(QStringLiteral("MRUFiles"), QStringLiteral("0"), QStringLiteral("/a.itl"));
    s.SaveSetting(QStringLiteral("MRUFiles"), QStringLiteral("1"), QStringLiteral("/b.itl"));
    s.SaveSetting(QStringLiteral("MRUFiles"), QStringLiteral("3"), QStringLiteral("/after-a-gap.itl"));
    const Startup::Values v = Startup::readSettings(s, QString());
    EXPECT_FALSE(v.mimicsCascade); // only exactly "Cascade" cascades
    EXPECT_EQ(v.iArrangeBy(), 3);
    EXPECT_TRUE(v.CabStatusAuto);
    EXPECT_EQ(v.Left, 300); // maximised: the stored geometry is not read
    EXPECT_EQ(v.mru, (QStringList{QStringLiteral("/a.itl"), QStringLiteral("/b.itl")}));
}

TEST(StartupList, CommandLineAndAutoLoadChoices)
{
    struct Case {
        QStringList args;
        bool autoLoad;
        QString last;
        QString expected;
        bool demo;
    } cases[] = {
        {{QStringLiteral("\"/home/u/My Lists/yard.itl\"")},
         false,
         {},
         QStringLiteral("/home/u/My Lists/yard.itl"),
         false},
        {{QStringLiteral("/x/archive.ita")},
         true,
         QStringLiteral("/y/last.itl"),
         QStringLiteral("/x/archive.ita"),
         false},
        {{QStringLiteral("/x/LIST.ITL")}, true, {}, {}, false},
        {{QStringLiteral("ab")}, true, {}, {}, false},
        {{}, false, QStringLiteral("/y/last.itl"), {}, false},
        {{}, true, QStringLiteral("/y/last.itl"), QStringLiteral("/y/last.itl"), false},
        {{}, true, QStringLiteral("/y/last"), {}, false},
        {{}, true, {}, QStringLiteral("/lists/MV-Tutorial-Demo-44.itl"), true},
    };
    for (const Case &c : cases) {
        const Startup::StartList s = Startup::chooseStartList(c.args, c.autoLoad, c.last, QStringLiteral("/lists"));
        EXPECT_EQ(s.path, c.expected) << c.args.join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(s.fromDemo, c.demo);
    }
}

} // namespace

// Run as `--hold-slot FOLDER`: a stand-in instance that takes a slot, says so and waits to be killed.
MORVANE_TEST_MAIN(StartupTest)
{
    QCoreApplication app(argc, argv);
    if (argc == 3 && QByteArray(argv[1]) == "--hold-slot") {
        InstanceSlots slot(QString::fromLocal8Bit(argv[2]));
        if (slot.claim().slot == 0)
            return 1;
        std::printf("held\n");
        std::fflush(stdout);
        QThread::sleep(60);
        return 0;
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
