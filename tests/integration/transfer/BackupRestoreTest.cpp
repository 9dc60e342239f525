// As a user would: a simulated station's memory backed up to a file, the memory changed, the file restored,
// and the memory compared.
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

QString readText(const QString& path)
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
    st.g.iNCEMemArea = 3;
    st.s.lngStartAddr = 0xF500;
    st.s.lngEndAddr = 0xFAF0;
    st.g.bGoNBackup = true;
    ASSERT_TRUE(st.run([](MemoryTransferEngine& e) { e.startMemoryRead(); }));
    const QString text = readText(st.view.savePath);
    ASSERT_EQ(text.size(), 4514);
    ASSERT_EQ(st.view.messages.value(0).text, QStringLiteral("Consist Data Saved to File "));
    ASSERT_TRUE(st.server);
    EXPECT_FALSE(st.server->nceMemAccess());

    st.poke(0xF500, pattern(1536, 99));
    ASSERT_NE(st.dump(0xF500, 1536), original);

    st.s.sNCERestore = text;
    st.g.iNCEMemArea = 3;
    st.s.lngStartAddr = 0xF500;
    st.s.lngEndAddr = 0xFAFF;
    QString error;
    ASSERT_TRUE(st.run([&](MemoryTransferEngine& e) { error = e.startMemoryWrite(); })) << error.toStdString();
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
    st.g.bUSBMemAccess = true;
    st.g.iSystemType = 1;
    const QByteArray macros = pattern(256, 7);
    const QByteArray consists = pattern(128, 9);
    st.poke(0x0E00, macros);
    st.poke(0x0D00, consists);
    st.poke(0x0220, pattern(32, 11));

    st.view.savePath = st.dir.filePath(QStringLiteral("combo.cbk"));
    st.g.iNCEMemArea = 5;
    st.s.lngStartAddr = 0x0040;
    st.s.lngEndAddr = 0x0EFF;
    st.g.bGoNBackup = true;
    ASSERT_TRUE(st.run([](MemoryTransferEngine& e) { e.startMemoryRead(); }));
    const QString text = readText(st.view.savePath);
    ASSERT_EQ(text.size(), 3198);

    st.poke(0x0E00, pattern(256, 1));
    st.poke(0x0D00, pattern(128, 2));
    st.poke(0x0220, pattern(32, 3));
    st.s.sNCERestore = text;
    st.g.iNCEMemArea = 5;
    st.g.DetCabList = {2};
    QString error;
    ASSERT_TRUE(st.run([&](MemoryTransferEngine& e) { error = e.startMemoryWrite(); })) << error.toStdString();
    EXPECT_EQ(st.view.messages.last().text, QStringLiteral("PowerCab Data Restored "));
    EXPECT_EQ(st.dump(0x0E00, 256), macros);
    EXPECT_EQ(st.dump(0x0D00, 128), consists);
    EXPECT_EQ(st.dump(0x0220, 32), pattern(32, 11));
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
