// Every file writer of the program against a disk that fills part-way through the write: the writer reports the
// failure with its save message, and the file that was there keeps every byte.
#include "platform/WholeFile.h"

#include "transfer/BackupSave.h"
#include "backup/LogFile.h"
#include "core/clsItem.h"
#include "items/ItemListFile.h"
#include "mimic/MimicFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {

// Files of this process may grow to `bytes` and no further while it lives: a write past that point stops short
// and the next one fails with EFBIG, as a write to a full disk stops short and then fails with ENOSPC.
class FileSizeCap
{
public:
    explicit FileSizeCap(rlim_t bytes)
    {
        m_oldSignal = std::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &m_old);
        rlimit cap = m_old;
        cap.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &cap);
    }
    ~FileSizeCap()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldSignal);
    }

private:
    rlimit m_old{};
    void (*m_oldSignal)(int) = nullptr;
};

QByteArray contents(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// What a writer says back: empty when it reports success, else its message or status.
using Writer = std::function<QString(const QString &path)>;

struct WriterCase {
    const char *name;
    Writer write;
    QString diskFullMessage; // what the writer reports when the disk fills
    QString badPathMessage;  // and when the folder does not exist
};

QString itemListStatus(const ItemListFile::WriteResult &r)
{
    switch (r.status) {
    case ItemListFile::WriteResult::Status::Ok: return {};
    case ItemListFile::WriteResult::Status::CannotCreate: return QStringLiteral("CannotCreate");
    case ItemListFile::WriteResult::Status::WriteFailed: return QStringLiteral("WriteFailed");
    case ItemListFile::WriteResult::Status::TextTooLong: return QStringLiteral("TextTooLong");
    }
    return QStringLiteral("?");
}

QString mimicStatus(const MimicFile::WriteResult &r)
{
    return r.ok() ? QString() : QStringLiteral("error %1").arg(r.errorNumber);
}

std::vector<WriterCase> writers()
{
    const QString diskFull = QStringLiteral("Device I/O Error or Disk Full");
    const QString badName = QStringLiteral("Bad Filename or Cannot Access Selected File");
    const QByteArray backupText = QByteArray("0000: 00 11 22 33 44 55 66 77 88 99 AA BB CC DD EE FF\r\n").repeated(64);
    return {
        {"item list",
         [](const QString &p) {
             std::vector<clsItem> items(40, clsItem::blankTemplate());
             return itemListStatus(ItemListFile::write(p, items));
         },
         QStringLiteral("WriteFailed"), QStringLiteral("CannotCreate")},
        {"mimic set",
         [](const QString &p) { return mimicStatus(MimicFile::write(p, {clsMimic::blank(), clsMimic::blank()})); },
         QStringLiteral("error 61"), QStringLiteral("error 75")},
        {"memory and combo backups", [backupText](const QString &p) { return backupsave::writeFile(p, backupText); },
         diskFull, badName},
        {"saved logs",
         [backupText](const QString &p) { return backup::saveLogText(p, QString::fromLatin1(backupText)); }, diskFull,
         badName},
        // AIU allocations, route lists and macro backups, exported reports, downloads and server records.
        {"whole-file helper",
         [backupText](const QString &p) {
             const WholeFileResult r = WholeFile::write(p, backupText);
             return r.ok() ? QString() : QStringLiteral("error %1").arg(r.errorNumber);
         },
         QStringLiteral("error 61"), QStringLiteral("error 75")},
    };
}

constexpr rlim_t kRoomLeft = 700;

} // namespace

TEST(WholeFile, EveryWriterKeepsTheOldFileWhenTheDiskFillsPartWay)
{
    for (const WriterCase &w : writers()) {
        SCOPED_TRACE(w.name);
        QTemporaryDir dir;
        // Unhindered, the writer writes more than the room the full disk leaves, so the cap cuts it part-way.
        const QString whole = dir.filePath(QStringLiteral("whole"));
        ASSERT_EQ(w.write(whole), QString());
        ASSERT_GT(QFileInfo(whole).size(), qint64(kRoomLeft));

        const QString path = dir.filePath(QStringLiteral("saved"));
        const QByteArray old = QByteArrayLiteral("the user's earlier work\r\n");
        {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(old);
        }
        QString said;
        {
            FileSizeCap cap(kRoomLeft);
            said = w.write(path);
        }
        EXPECT_EQ(said, w.diskFullMessage);
        EXPECT_EQ(contents(path), old);
        // Nothing half-written is left beside it.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
                  (QStringList{QStringLiteral("saved"), QStringLiteral("whole")}));

        // Once there is room, the same save replaces the file with the whole new content.
        ASSERT_EQ(w.write(path), QString());
        EXPECT_EQ(contents(path), contents(whole));

        EXPECT_EQ(w.write(dir.filePath(QStringLiteral("no such folder/saved"))), w.badPathMessage);
    }
}

TEST(WholeFile, ReplacingKeepsTheFilesPermissionsAndALinkStaysALink)
{
    QTemporaryDir dir;
    const QString real = dir.filePath(QStringLiteral("real.itl"));
    const QString link = dir.filePath(QStringLiteral("link.itl"));
    ASSERT_TRUE(WholeFile::write(real, "first").ok());
    ASSERT_EQ(::chmod(QFile::encodeName(real).constData(), 0600), 0);
    ASSERT_TRUE(QFile::link(real, link));

    ASSERT_TRUE(WholeFile::write(link, "second").ok());
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(contents(real), QByteArray("second"));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(real).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(WholeFile, AStreamedFileThatIsDiscardedLeavesTheOldOne)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("update.zip"));
    ASSERT_TRUE(WholeFile::write(path, "old").ok());
    {
        WholeFile file(path);
        ASSERT_TRUE(file.open());
        ASSERT_TRUE(file.append(QByteArrayLiteral("a partial download")));
        // Going out of scope uncommitted, as a cancelled or failed download does.
    }
    EXPECT_EQ(contents(path), QByteArray("old"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("update.zip")});
}
