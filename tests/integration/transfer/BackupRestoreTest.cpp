// As a user would: a simulated station's memory backed up to a file, the memory changed, the file restored,
// and the memory compared.
#include "TestMain.h"
#include "StationHarness.h"

#include <QCoreApplication>
#include <QFile>

#include <gtest/gtest.h>

namespace {

QByteArray pattern(int n, int seed)
{
    QByteArray b(n, '\0');
    for (int k = 0; k < n; ++k)
        b[k] = static_cast<char>((k * 13 + seed) & 0xFF);
    return b;
}

QString readText(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString();
}

} // namespace

TEST(StationBackupRestore, PowerProConsists)
{
    Station st;
    QString why;
    ASSERT_TRUE(st.start(QStringLiteral("powerpro"), &why)) << why.toStdString();
    st.driver->engine().timing().restorePause = std::chrono::milliseconds(20);
    const QByteArray original = pattern(1536, 5);
    st.poke(0xF500, original);

    st.view.savePath = st.dir.filePath(QStringLiteral("consists.mbk"));
    ASSERT_TRUE(st.run([&](MemoryTransferEngine &e) {
        e.startMemoryRead(ReadRequest{nce::MemArea::Consists, 0xF500, 0xFAF0, ReadPurpose::Backup});
    }));
    const QString text = readText(st.view.savePath);
    ASSERT_EQ(text.size(), 4514);
    ASSERT_EQ(st.view.messages.value(0).text, QStringLiteral("Consist Data Saved to File "));
    ASSERT_TRUE(st.server);
    EXPECT_FALSE(st.server->nceMemAccess());

    st.poke(0xF500, pattern(1536, 99));
    ASSERT_NE(st.dump(0xF500, 1536), original);

    QString error;
    ASSERT_TRUE(st.run([&](MemoryTransferEngine &e) {
        error = e.startMemoryWrite(WriteRequest{nce::MemArea::Consists, 0xF500, 0xFAFF, text});
    })) << error.toStdString();
    EXPECT_EQ(st.view.messages.last().text, QStringLiteral("Consist Data Restored "));
    EXPECT_EQ(st.dump(0xF500, 1536), original);
    ASSERT_TRUE(st.server);
    EXPECT_FALSE(st.server->nceMemAccess());
}

TEST(StationBackupRestore, PowerCabCombinedData)
{
    Station st;
    QString why;
    ASSERT_TRUE(st.start(QStringLiteral("powercab"), &why)) << why.toStdString();
    st.g.linkOwned().bUSBMemAccess = true;
    st.g.linkOwned().iSystemType = nce::SystemKind::PowerCab;
    const QByteArray macros = pattern(256, 7);
    const QByteArray consists = pattern(128, 9);
    st.poke(0x0E00, macros);
    st.poke(0x0D00, consists);
    st.poke(0x0220, pattern(32, 11));

    st.view.savePath = st.dir.filePath(QStringLiteral("combo.cbk"));
    ASSERT_TRUE(st.run([&](MemoryTransferEngine &e) {
        e.startMemoryRead(ReadRequest{nce::MemArea::Combined, 0x0040, 0x0EFF, ReadPurpose::Backup});
    }));
    const QString text = readText(st.view.savePath);
    ASSERT_EQ(text.size(), 3198);

    st.poke(0x0E00, pattern(256, 1));
    st.poke(0x0D00, pattern(128, 2));
    st.poke(0x0220, pattern(32, 3));
    st.g.transfersOwned().DetCabList = {2};
    QString error;
    const WriteRequest restore{nce::MemArea::Combined, 0x0040, 0x0EFF, text};
    ASSERT_TRUE(st.run([&](MemoryTransferEngine &e) { error = e.startMemoryWrite(restore); })) << error.toStdString();
    EXPECT_EQ(st.view.messages.last().text, QStringLiteral("PowerCab Data Restored "));
    EXPECT_EQ(st.dump(0x0E00, 256), macros);
    EXPECT_EQ(st.dump(0x0D00, 128), consists);
    EXPECT_EQ(st.dump(0x0220, 32), pattern(32, 11));
}

MORVANE_TEST_MAIN(BackupRestoreTest)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
