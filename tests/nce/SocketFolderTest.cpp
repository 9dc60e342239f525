#include "TestMain.h"
#include "nce/SocketFolder.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusError>
#include <QDBusServer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdio>

namespace {

// A socket name and the deepest runtime folder (in characters) that still holds it: with the ".starting" the
// server first listens under, its path stays within the D-Bus library's 99 bytes.
struct Name {
    const char *name;
    int deepestFolder;
};
constexpr Name kNames[] = {
    {"powercab.sock", 76},                // a test's server: 76 + 1 + 13 + 9 = 99
    {"morvane-cmdsvr-123456-7.sock", 61}, // the program's own: 61 + 1 + 28 + 9 = 99
};

// A folder whose path is exactly `length` characters of `fill`, made below `base`.
QString folderOfLength(const QString &base, int length, QChar fill = u'd')
{
    QString path = base + QStringLiteral("/r");
    while (path.size() < length) {
        const qsizetype room = length - path.size() - 1;
        path += room >= 1 ? QLatin1Char('/') + QString(std::min<qsizetype>(room, 40), fill) : QString(fill);
    }
    return QDir().mkpath(path) ? path : QString();
}

// A server listens where the rule puts it, as the command server does (first under the starting name, then moved
// to its path), and a client reaches it there.
void listenAndConnect(const QString &path)
{
    QDBusServer server(QStringLiteral("unix:path=") + SocketFolder::startingPath(path));
    ASSERT_TRUE(server.isConnected()) << server.lastError().message().toStdString();
    ASSERT_EQ(std::rename(QFile::encodeName(SocketFolder::startingPath(path)).constData(),
                          QFile::encodeName(path).constData()),
              0);
    QSignalSpy accepted(&server, &QDBusServer::newConnection);
    const QString peerName = QStringLiteral("socket-folder-test");
    {
        QDBusConnection client = QDBusConnection::connectToPeer(QStringLiteral("unix:path=") + path, peerName);
        EXPECT_TRUE(client.isConnected()) << client.lastError().message().toStdString();
        EXPECT_TRUE(accepted.wait(60000));
    }
    QDBusConnection::disconnectFromPeer(peerName);
    QFile::remove(path);
}

class SocketFolderLengths : public ::testing::TestWithParam<int>
{};

// Every runtime-folder length from 60 to 120 characters: the socket stays in the runtime folder while it fits,
// else goes to the short folder, and a server listens there and is reached.
TEST_P(SocketFolderLengths, EveryRuntimeFolderGetsASocketAServerListensOn)
{
    QTemporaryDir base(QDir::tempPath() + QStringLiteral("/s-XXXXXX"));
    ASSERT_TRUE(base.isValid());
    ASSERT_LT(base.path().size() + 2, 60) << "the temporary folder is too deep for the shortest case";
    const QString runtime = folderOfLength(base.path(), GetParam());
    ASSERT_EQ(runtime.size(), GetParam());
    QString shortFolder;
    {
        SocketFolder sockets;
        for (const Name &n : kNames) {
            SCOPED_TRACE(n.name);
            const QString path = sockets.pathFor(runtime, QLatin1String(n.name));
            ASSERT_FALSE(path.isEmpty()) << sockets.error().toStdString();
            EXPECT_EQ(QFileInfo(path).fileName(), QLatin1String(n.name));
            const QString folder = QFileInfo(path).absolutePath();
            if (GetParam() <= n.deepestFolder) {
                EXPECT_EQ(folder, runtime);
            } else {
                EXPECT_NE(folder, runtime);
                EXPECT_EQ(QFileInfo(folder).permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                                             QFile::ReadOther | QFile::WriteOther | QFile::ExeOther),
                          QFile::Permissions());
                shortFolder = folder;
            }
            listenAndConnect(path);
        }
    }
    // The short folder goes with its owner.
    if (!shortFolder.isEmpty()) {
        EXPECT_FALSE(QFileInfo::exists(shortFolder)) << shortFolder.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(RuntimeFolder, SocketFolderLengths, ::testing::Range(60, 121));

// A runtime folder whose name holds letters of two bytes each is measured in bytes, as the library measures it:
// 70 characters would hold the socket, its 100 bytes do not.
TEST(SocketFolder, AFolderOfAccentedLettersIsMeasuredInBytes)
{
    QTemporaryDir base(QDir::tempPath() + QStringLiteral("/s-XXXXXX"));
    ASSERT_TRUE(base.isValid());
    const QString runtime = folderOfLength(base.path(), 70, u'\u00e9');
    ASSERT_EQ(runtime.size(), 70);
    SocketFolder sockets;
    const QString path = sockets.pathFor(runtime, QStringLiteral("powercab.sock"));
    ASSERT_FALSE(path.isEmpty()) << sockets.error().toStdString();
    EXPECT_NE(QFileInfo(path).absolutePath(), runtime);
    listenAndConnect(path);
}

} // namespace

MORVANE_TEST_MAIN(SocketFolderTest)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
