// Backups end in files: .mbk in its three line forms with the .bin companion, and the combined .cbk, byte
// for byte against golden files of the sizes the formats give.
#include "TransferFixture.h"

#include "FileSizeCap.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace {

// Fills all 64 KiB with a byte that depends on both the low and the high half of the address, so a
// block read from the wrong address shows up as wrong data. For example, a = 0x0101 gives 0x707 +
// 1 = 0x708, which is stored as 0x08.
void pattern(FakeStation &st)
{
    for (std::uint32_t a = 0; a < 0x10000; ++a)
        st.mem[a] = static_cast<std::uint8_t>((a * 7 + (a >> 8)) & 0xFF);
}

QByteArray readAll(const QString &path)
{
    QFile f(path);
    // A file that cannot be opened reads as an empty array, so a missing output file only matches
    // an empty golden file.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QByteArray golden(const char *name)
{
    // The golden folder comes from the MORVANE_TRANSFER_GOLDEN macro, which must expand to a
    // string literal for this concatenation to compile.
    return readAll(QStringLiteral(MORVANE_TRANSFER_GOLDEN "/") + QLatin1String(name));
}

// One backup form: the golden file to match, the link kind and system the harness simulates, and
// the area and inclusive address range handed to the read.
struct Case {
    const char *golden;
    bool usb;
    nce::SystemKind system;
    nce::MemArea area;
    std::uint32_t from, to;
};

} // namespace

class BackupGolden : public ::testing::TestWithParam<Case>
{};

TEST_P(BackupGolden, FileMatchesByteForByte)
{
    const Case c = GetParam();
    QTemporaryDir dir;
    Harness h(c.usb, c.system);
    pattern(h.station);
    // The view answers the save dialog with this path, so the backup lands in the temporary folder
    // whatever name the request suggests.
    h.view.savePath = dir.filePath(QStringLiteral("out.mbk"));
    h.engine.startMemoryRead(ReadRequest{c.area, c.from, c.to, ReadPurpose::Backup, 0,
                                         QStringLiteral("NCE-PwrPro-Macro-064-127-Backup-x.mbk")});
    h.run();
    EXPECT_EQ(readAll(h.view.savePath), golden(c.golden));
    EXPECT_TRUE(h.idle());
    // The transfer area goes back to Memory once the read ends, whatever area the read was for.
    EXPECT_EQ(h.g.transfers().iNCEMemArea, nce::MemArea::Memory);
    ASSERT_EQ(h.view.messages.size(), 1);
    EXPECT_EQ(h.view.messages[0].icon, MessageIcon::Information);
}

// The macro case covers records 64 to 127 at 20 bytes each: 0xC800 + 1280 = 0xCD00 up to 0xC800 +
// 2559 = 0xD1FF, which is 64 records or 1280 bytes.
INSTANTIATE_TEST_SUITE_P(
    Forms, BackupGolden,
    ::testing::Values(
        Case{"powerpro-system.mbk", false, nce::SystemKind::PowerPro, nce::MemArea::System, 0xDC00, 0xDC40},
        Case{"powercab-system.mbk", true, nce::SystemKind::PowerCab, nce::MemArea::System, 0x0040, 0x005F},
        Case{"powerpro-consist.mbk", false, nce::SystemKind::PowerPro, nce::MemArea::Consists, 0xF500, 0xFAF0},
        Case{"usb-consist.mbk", true, nce::SystemKind::SB5, nce::MemArea::Consists, 0x0D00, 0x0D7F},
        Case{"powerpro-macro-064-127.mbk", false, nce::SystemKind::PowerPro, nce::MemArea::Macros, 0xC800 + 20 * 64,
             0xC800 + 20 * 127 + 19},
        Case{"powercab-combo.cbk", true, nce::SystemKind::PowerCab, nce::MemArea::Combined, 0x0040, 0x0EFF},
        Case{"dcctwin-combo.cbk", true, nce::SystemKind::DccTwin, nce::MemArea::Combined, 0x0030, 0x0EFF}));

TEST(BackupFile, FreeRangeWritesTheBinBesideTheTextUnderTheSameName)
{
    QTemporaryDir dir;
    Harness h;
    pattern(h.station);
    h.view.savePath = dir.filePath(QStringLiteral("dump.txt"));
    h.engine.startMemoryRead(ReadRequest{nce::MemArea::Memory, 0x8000, 0xFFFF, ReadPurpose::Backup});
    h.run();
    const QByteArray text = readAll(h.view.savePath);
    // 0x8000 to 0xFFFF is 2048 blocks of 16 bytes; each 47-character line plus the closing CRLF
    // gives 2048 × 47 + 2 = 96258.
    EXPECT_EQ(text.size(), 96258);
    EXPECT_TRUE(text.startsWith(":8000 "));
    EXPECT_TRUE(text.endsWith("\r\n\r\n"));
    const QByteArray bin = readAll(dir.filePath(QStringLiteral("dump.bin")));
    ASSERT_EQ(bin.size(), 32768);
    // Offset 0x1234 of the .bin holds memory 0x8000 + 0x1234 = 0x9234, so the raw file starts at
    // the range's first address.
    EXPECT_EQ(static_cast<std::uint8_t>(bin.at(0x1234)), h.station.mem[0x9234]);
    // The folder of the chosen file is stored as an absolute path, to be offered by the next save
    // dialog.
    EXPECT_EQ(h.link.settings.value(QStringLiteral("Main/LastBackDir")), QFileInfo(h.view.savePath).absolutePath());
    EXPECT_EQ(h.view.messages.at(0).text, QStringLiteral("Selected Data Saved to File "));
}

// When the chosen name already ends in .bin, the companion becomes dump.bin.bin, so the text keeps
// the chosen path and the 32 raw bytes of 0x8000 to 0x801F go beside it.
TEST(BackupFile, BinCompanionNeverOverwritesTheTextFile)
{
    QTemporaryDir dir;
    Harness h;
    pattern(h.station);
    h.view.savePath = dir.filePath(QStringLiteral("dump.bin"));
    h.engine.startMemoryRead(ReadRequest{nce::MemArea::Memory, 0x8000, 0x801F, ReadPurpose::Backup});
    h.run();
    EXPECT_TRUE(readAll(h.view.savePath).startsWith(":8000 "));
    EXPECT_EQ(readAll(dir.filePath(QStringLiteral("dump.bin.bin"))).size(), 32);
}

// A free-range backup is its text and its raw bytes: when either cannot be written, both files the user had keep
// what they held, the save error is shown, and the backup is not reported saved.
TEST(BackupFile, AFreeRangeBackupNotSavedWholeLeavesBothOldFiles)
{
    struct Fault {
        const char *name;
        std::function<void(const QString &bin)> before; // sets the fault up
        rlim_t room;                                    // what the disk takes per file (0: no limit)
        const char *message;
    };
    // The range 0x8000 to 0x80FF is 16 lines, so its text is 16 × 47 + 2 = 754 bytes. A 500-byte
    // cap stops the text, while the 256-byte .bin would still fit.
    const Fault faults[] = {
        {"the disk fills", [](const QString &) {}, 500, "Device I/O Error or Disk Full"},
        {"the raw bytes cannot be written",
         [](const QString &bin) {
             // The .bin is a link into a folder that is gone, as on a drive taken away.
             QFile::remove(bin);
             // QFile::link makes bin a symbolic link that points to a file in a missing folder, so
             // opening it for writing fails.
             QFile::link(QFileInfo(bin).absolutePath() + QStringLiteral("/gone/dump.bin"), bin);
         },
         0, "Bad Filename or Cannot Access Selected File"},
    };
    for (const Fault &f : faults) {
        SCOPED_TRACE(f.name);
        QTemporaryDir dir;
        const QString mbk = dir.filePath(QStringLiteral("dump.mbk"));
        const QString bin = dir.filePath(QStringLiteral("dump.bin"));
        // Both files start with the same marker, so any overwrite or truncation shows in the
        // checks below.
        for (const QString &path : {mbk, bin}) {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("the earlier backup");
        }
        f.before(bin);
        // This is read after the fault is set up. For the dangling link it is empty, and the check
        // only asks that the link is left as it was.
        const QByteArray oldBin = readAll(bin);
        Harness h;
        pattern(h.station);
        h.view.savePath = mbk;
        {
            // The cap lives only in this block, so the checks below read the files without the
            // size limit.
            std::optional<FileSizeCap> cap;
            if (f.room > 0)
                cap.emplace(f.room);
            h.engine.startMemoryRead(ReadRequest{nce::MemArea::Memory, 0x8000, 0x80FF, ReadPurpose::Backup});
            h.run();
        }
        EXPECT_EQ(readAll(mbk), QByteArray("the earlier backup"));
        EXPECT_EQ(readAll(bin), oldBin);
        ASSERT_EQ(h.view.messages.size(), 1);
        EXPECT_EQ(h.view.messages[0].text, QLatin1String(f.message));
        EXPECT_EQ(h.view.messages[0].title, QStringLiteral("Save Error"));
        // QDir::System also lists broken links, so the dangling dump.bin counts. Exactly two
        // entries means no temporary or partial file is left in the folder.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
                  (QStringList{QStringLiteral("dump.bin"), QStringLiteral("dump.mbk")}));
        EXPECT_TRUE(h.idle());
    }
}

TEST(BackupFile, CancelledDialogWritesNothingAndGivesTheLinkBack)
{
    Harness h;
    // A stored last folder, to show that the dialog opens there and that a cancel leaves it
    // unchanged.
    h.link.settings[QStringLiteral("Main/LastBackDir")] = QStringLiteral("/old");
    h.engine.startMemoryRead(ReadRequest{nce::MemArea::Consists, 0xF500, 0xFAF0, ReadPurpose::Backup});
    h.run();
    // The harness's save path is not set, so the dialog counts as cancelled. The dialog still
    // shows once, with the name suggested for the area.
    ASSERT_EQ(h.view.dialogs.size(), 1);
    EXPECT_TRUE(h.view.dialogs[0].fileName.startsWith(QStringLiteral("NCE-PwrPro-Cnst-Backup-")));
    EXPECT_EQ(h.view.dialogs[0].initialDir, QStringLiteral("/old"));
    EXPECT_TRUE(h.view.messages.isEmpty());
    EXPECT_EQ(h.link.settings.value(QStringLiteral("Main/LastBackDir")), QStringLiteral("/old"));
    EXPECT_TRUE(h.idle());
    EXPECT_FALSE(h.g.transfers().bNCEBackup);
    // The link must be handed back at least once, even though nothing was saved.
    EXPECT_GE(h.view.interfaceReleases, 1);
}

TEST(BackupFile, UnwritableFolderShowsTheSaveErrorAndFinishes)
{
    Harness h(true, nce::SystemKind::PowerCab);
    // The parent folders do not exist, so opening the file fails and the save error comes from the
    // open rather than from a write.
    h.view.savePath = QStringLiteral("/nonexistent-folder/x/out.mbk");
    h.engine.startMemoryRead(ReadRequest{nce::MemArea::System, 0x40, 0x5F, ReadPurpose::Backup});
    h.run();
    ASSERT_EQ(h.view.messages.size(), 1);
    EXPECT_EQ(h.view.messages[0].text, QStringLiteral("Bad Filename or Cannot Access Selected File"));
    EXPECT_EQ(h.view.messages[0].title, QStringLiteral("Save Error"));
    EXPECT_TRUE(h.idle());
}

TEST(BackupFile, CombinedBackupAddressesAndSettings)
{
    QTemporaryDir dir;
    Harness h(true, nce::SystemKind::PowerCab);
    h.view.savePath = dir.filePath(QStringLiteral("c.cbk"));
    h.engine.startMemoryRead(ReadRequest{nce::MemArea::Combined, 0x40, 0x0EFF, ReadPurpose::Backup});
    h.run();
    // Over USB, a combined PowerCab backup sends 15 address commands and 272 four-byte reads. That
    // is 1088 bytes, the same as the 68 combined lines of 16 bytes.
    const auto addrs = h.link.addressesOf(0xB3);
    ASSERT_EQ(addrs.size(), 15);
    EXPECT_EQ(addrs.mid(0, 4), (QList<std::uint32_t>{0x0040, 0x0220, 0x0278, 0x0320}));
    EXPECT_EQ(addrs.mid(13), (QList<std::uint32_t>{0x0D00, 0x0E00}));
    EXPECT_EQ(h.link.count(0xB5), 272);
    EXPECT_EQ(h.link.settings.value(QStringLiteral("Main/ComboSystemID")), QStringLiteral("1"));
    EXPECT_EQ(h.link.settings.value(QStringLiteral("Main/LastComboFile")), h.view.savePath);
    EXPECT_TRUE(h.view.dialogs[0].fileName.startsWith(QStringLiteral("NCE-PwrCab-Combo-Backup-")));
    EXPECT_TRUE(h.view.captions.contains(QStringLiteral("NCE Data Transfer - PowerCab Cab 07")));
    EXPECT_EQ(h.view.messages.at(0).text, QStringLiteral("PowerCab Data Saved to File "));
    // Progress must never be reported above 100, even across the combined backup's many address
    // jumps.
    EXPECT_LE(h.view.progress, 100.0);
}

TEST(BackupFile, ACombinedBackupAfterAFailedOneSavesTheWholeFileAgain)
{
    QTemporaryDir dir;
    // The link is marked connected before each run, since a failed run may leave it marked down.
    auto backup = [&](Harness &h, const QString &name) {
        h.view.savePath = dir.filePath(name);
        h.g.linkOwned().bConnected = true;
        h.engine.startMemoryRead(ReadRequest{nce::MemArea::Combined, 0x40, 0x0EFF, ReadPurpose::Backup});
        h.run();
    };
    auto read = [&](const QString &name) {
        QFile f(dir.filePath(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    Harness clean(true, nce::SystemKind::PowerCab);
    backup(clean, QStringLiteral("clean.cbk"));
    ASSERT_FALSE(read(QStringLiteral("clean.cbk")).isEmpty());

    // The first backup fails inside a cab record; the second one starts from scratch.
    Harness h(true, nce::SystemKind::PowerCab);
    // The garbled reply falls part way through the combined read, so some cab data has already
    // arrived when the run fails.
    h.garbleAt = 40;
    backup(h, QStringLiteral("failed.cbk"));
    // A failed combined backup leaves no file behind, not even a partial one.
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("failed.cbk"))));
    ASSERT_TRUE(h.idle());
    // A value of -1 turns garbling off, so the second run on the same harness gets clean replies.
    h.garbleAt = -1;
    backup(h, QStringLiteral("again.cbk"));
    // The retry on the used harness must match a fresh harness byte for byte, so nothing read by
    // the failed run may carry into the new file.
    EXPECT_EQ(read(QStringLiteral("again.cbk")), read(QStringLiteral("clean.cbk")));
}
