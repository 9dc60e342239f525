// Every file writer of the program against a disk that fills part-way through the write: the writer reports the
// failure with its save message, and the file that was there keeps every byte.
#include "platform/WholeFile.h"

#include "FileSizeCap.h"

#include "transfer/BackupSave.h"
#include "backup/LogFile.h"
#include "core/clsItem.h"
#include "items/ItemListFile.h"
#include "mimic/MimicFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <sys/stat.h>

namespace {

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

// Files written as one (a backup and its raw bytes): whatever fails, at whichever file, every file keeps what it
// held and nothing is left beside them; only a whole run replaces them all.
TEST(WholeFile, FilesWrittenTogetherChangeAllOrNone)
{
    const QByteArray small(100, 's');
    const QByteArray large(3000, 'L');
    struct Case {
        const char *name;
        std::function<WholeFileResult(const QString &first, const QString &second)> write;
        int errorNumber;
        bool secondStays; // the case itself does not take the second file's place
    };
    const Case cases[] = {
        {"the disk fills in the second file",
         [&](const QString &a, const QString &b) {
             FileSizeCap cap(1000);
             return WholeFile::writeTogether({{a, small}, {b, large}});
         },
         61, true},
        {"the second file cannot be created",
         [&](const QString &a, const QString &b) {
             QFile::remove(b);
             QDir().mkpath(b + QStringLiteral("-gone"));
             QFile::link(b + QStringLiteral("-gone/missing/file"), b);
             return WholeFile::writeTogether({{a, small}, {b, large}});
         },
         75, false},
        {"the second file cannot be put in place after the first was",
         [&](const QString &a, const QString &b) {
             WholeFile first(a), second(b);
             EXPECT_TRUE(first.open() && first.append(small));
             EXPECT_TRUE(second.open() && second.append(large));
             // Its place is taken by a folder between writing and renaming.
             QFile::remove(b);
             QDir().mkdir(b);
             return WholeFile::commitTogether({&first, &second});
         },
         75, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString a = dir.filePath(QStringLiteral("backup.mbk"));
        const QString b = dir.filePath(QStringLiteral("backup.bin"));
        ASSERT_TRUE(WholeFile::write(a, "old text").ok());
        ASSERT_TRUE(WholeFile::write(b, "old bytes").ok());
        const QStringList before =
            QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);

        const WholeFileResult r = c.write(a, b);
        EXPECT_EQ(r.errorNumber, c.errorNumber) << r.reason.toStdString();
        EXPECT_EQ(contents(a), QByteArray("old text"));
        if (c.secondStays) {
            EXPECT_EQ(contents(b), QByteArray("old bytes"));
        }
        // Nothing of either new file, and no old content kept aside, is left in the folder.
        QStringList after =
            QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        after.removeAll(QStringLiteral("backup.bin-gone"));
        EXPECT_EQ(after, before);
    }

    QTemporaryDir dir;
    const QString a = dir.filePath(QStringLiteral("backup.mbk"));
    const QString b = dir.filePath(QStringLiteral("backup.bin"));
    ASSERT_TRUE(WholeFile::write(a, "old text").ok());
    ASSERT_TRUE(WholeFile::writeTogether({{a, small}, {b, large}}).ok());
    EXPECT_EQ(contents(a), small);
    EXPECT_EQ(contents(b), large);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
              (QStringList{QStringLiteral("backup.bin"), QStringLiteral("backup.mbk")}));
}
