// Backups and macro retrieves read every block twice: NCE replies carry no checksum, so a byte garbled on the
// line is caught only by reading again. A block whose reads differ is read again until two agree (five reads at
// most); when none agree the transfer fails naming the address, and nothing is saved.
#include "TransferFixture.h"

#include "transfer/BackupText.h"
#include "transfer/ReadAgreement.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

std::uint8_t opcodeOf(const QByteArray &cmd) { return static_cast<std::uint8_t>(cmd.at(2)); }

// Data byte 0 of a reply record XOR 0x55, as a noisy line garbles it.
void garble(QString &reply, int with = 0x55)
{
    bool ok = false;
    const int b = reply.mid(8, 2).toInt(&ok, 16);
    reply.replace(8, 2, QStringLiteral("%1").arg((b ^ with) & 0xFF, 2, 16, QLatin1Char('0')).toUpper());
}

struct Backup {
    bool usb;
    nce::SystemKind system;
    std::uint32_t from, to;
    std::uint32_t garbled; // the block whose first read the line garbles
    int readOp;
};

const Backup kPowerPro{false, nce::SystemKind::PowerPro, 0xDC00, 0xDC4F, 0xDC10, 0x8F};
const Backup kPowerCab{true, nce::SystemKind::PowerCab, 0x0040, 0x005F, 0x0044, 0xB5};

// Runs a system backup into a file of the temporary folder; the saved text, or empty when nothing was saved.
QString backupWith(Harness &h, const Backup &b, const QTemporaryDir &dir, const QString &verify)
{
    h.link.settings[QStringLiteral("Main/VerifyReads")] = verify;
    h.station.fill(0, 0xFFFF);
    h.view.savePath = dir.filePath(QStringLiteral("system-%1.mbk").arg(verify));
    QFile::remove(h.view.savePath);
    h.engine.startMemoryRead(ReadRequest{nce::MemArea::System, b.from, b.to, ReadPurpose::Backup});
    h.run();
    QFile f(h.view.savePath);
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString();
}

// The address an awaited read asks for: in the command (serial) or where the pointer stands (USB).
std::uint32_t readAddress(const Harness &h, const QByteArray &cmd)
{
    return opcodeOf(cmd) == 0x8F ? static_cast<std::uint8_t>(cmd.at(3)) * 256u + static_cast<std::uint8_t>(cmd.at(4))
                                 : h.station.pointer - 4; // the station has moved its pointer past the read
}

class ReadTwice : public ::testing::TestWithParam<Backup>
{};

TEST_P(ReadTwice, AGarbledByteIsReadAgainAndTheBackupHoldsTheStationsBytes)
{
    const Backup b = GetParam();
    QTemporaryDir dir;
    // The first read of one block comes back with its first byte garbled, once.
    auto garbleOnce = [&b](Harness &h) {
        h.tamper = [&h, &b, done = false](int, const QByteArray &cmd, QString &reply) mutable {
            if (!done && opcodeOf(cmd) == b.readOp && readAddress(h, cmd) == b.garbled) {
                done = true;
                garble(reply);
            }
        };
    };

    Harness clean(b.usb, b.system);
    const QString expected = backupWith(clean, b, dir, QStringLiteral("1"));
    ASSERT_FALSE(expected.isEmpty());
    ASSERT_EQ(clean.view.messages.size(), 1);
    EXPECT_EQ(clean.view.messages.first().title, QStringLiteral("NCE Backup Complete"));

    Harness checked(b.usb, b.system);
    garbleOnce(checked);
    EXPECT_EQ(backupWith(checked, b, dir, QStringLiteral("1")), expected);
    EXPECT_EQ(checked.link.count(b.readOp), clean.link.count(b.readOp) + 1) << "one read more: the third";
    EXPECT_TRUE(checked.idle());

    // Turned off for speed, each block is read once, and the garbled byte goes into the file.
    Harness once(b.usb, b.system);
    garbleOnce(once);
    const QString wrong = backupWith(once, b, dir, QStringLiteral("0"));
    EXPECT_EQ(once.link.count(b.readOp) * 2, clean.link.count(b.readOp));
    EXPECT_EQ(wrong.size(), expected.size());
    EXPECT_NE(wrong, expected);
}

TEST_P(ReadTwice, ReadsThatNeverAgreeFailTheBackupNamingTheAddress)
{
    const Backup b = GetParam();
    QTemporaryDir dir;
    Harness h(b.usb, b.system);
    int reads = 0;
    h.tamper = [&](int, const QByteArray &cmd, QString &reply) {
        if (opcodeOf(cmd) == b.readOp && readAddress(h, cmd) == b.garbled)
            garble(reply, ++reads); // a different value at every read
    };
    EXPECT_TRUE(backupWith(h, b, dir, QStringLiteral("1")).isEmpty()) << "nothing is saved";
    EXPECT_EQ(reads, ReadAgreement::kMaxReads);
    EXPECT_TRUE(h.view.dialogs.isEmpty());
    ASSERT_EQ(h.view.messages.size(), 1);
    EXPECT_EQ(h.view.messages.first().title, QStringLiteral("Data Transfer Error"));
    const QString where = QStringLiteral("%1").arg(b.garbled, 4, 16, QLatin1Char('0')).toUpper();
    EXPECT_TRUE(h.view.messages.first().text.contains(where)) << h.view.messages.first().text.toStdString();
    EXPECT_TRUE(h.idle());
}

INSTANTIATE_TEST_SUITE_P(BothKinds, ReadTwice, ::testing::Values(kPowerPro, kPowerCab),
                         [](const auto &info) { return std::string(info.param.usb ? "PowerCab" : "PowerPro"); });

TEST(ReadTwice, AMemoryWindowRetryThatAgreesLeavesNoDisagreementBehind)
{
    // The memory window retries a failed block once: its first five reads differ, the retry's agree. A restore
    // that fails later for another reason says so, not that the block's reads differed.
    Harness h;
    h.link.settings[QStringLiteral("Main/VerifyReads")] = QStringLiteral("1");
    h.view.savePath.clear();
    int reads = 0;
    h.tamper = [&](int, const QByteArray &cmd, QString &reply) {
        if (opcodeOf(cmd) == 0x8F && readAddress(h, cmd) == 0x0110 && reads < ReadAgreement::kMaxReads)
            garble(reply, ++reads);
    };
    h.engine.startMemoryRead(ReadRequest{nce::MemArea::Memory, 0x0100, 0x012F, ReadPurpose::Backup});
    h.run();
    EXPECT_EQ(h.view.memRetryCount, 1);
    EXPECT_FALSE(h.view.memFailedShown);
    EXPECT_TRUE(h.view.messages.isEmpty());

    h.tamper = nullptr;
    h.dropAt = h.awaited + 1;
    const QString zeros = backup::buildLines(BackupLineForm::Line16, 0xF500, 0xFFFF, 0x10000, QString(32 * 6, u'0'));
    ASSERT_TRUE(
        h.engine.startMemoryWrite(WriteRequest{nce::MemArea::Consists, 0xF500, 0xF55F, zeros + QStringLiteral("\r\n")})
            .isEmpty());
    h.run();
    ASSERT_EQ(h.view.messages.size(), 1);
    EXPECT_FALSE(h.view.messages.first().text.contains(QLatin1String("0110")))
        << h.view.messages.first().text.toStdString();
    EXPECT_TRUE(h.idle());
}

TEST(ReadTwice, TheUsbReadAgainPointsTheInterfaceBackAtTheBlock)
{
    Harness h(true, nce::SystemKind::PowerCab);
    h.link.settings[QStringLiteral("Main/VerifyReads")] = QStringLiteral("1");
    h.view.savePath.clear();
    h.engine.startMemoryRead(ReadRequest{nce::MemArea::System, 0x0040, 0x0047, ReadPurpose::Backup});
    h.run();
    QStringList wire;
    for (const auto &c : h.link.sent)
        wire << QString::fromLatin1(c.bytes.toHex().toUpper());
    // Pointer to 0040, read 4; pointer back to 0040, read 4 again; then the same for 0044.
    EXPECT_EQ(wire,
              (QStringList{"0321B30040", "0244B504", "0341B30040", "0244B504", "0264B504", "0361B30044", "0264B504"}));
}

TEST(ReadTwice, AMacroRetrieveTakesOnlyAgreedBytes)
{
    Harness h;
    h.link.settings[QStringLiteral("Main/VerifyReads")] = QStringLiteral("1");
    h.station.fill(0xC800, 0xCCFF);
    bool done = false;
    h.tamper = [&](int, const QByteArray &cmd, QString &reply) {
        if (!done && opcodeOf(cmd) == 0x8F && readAddress(h, cmd) == 0xC9A0) {
            done = true;
            garble(reply);
        }
    };
    h.engine.startMemoryRead(ReadRequest{nce::MemArea::Macros, 0xC800, 0xCCFF, ReadPurpose::MacroRetrieve});
    h.run();
    ASSERT_TRUE(h.view.retrievedMacros);
    QString expected;
    for (std::uint32_t a = 0xC800; a <= 0xCCFF; ++a)
        expected += QStringLiteral("%1").arg(h.station.mem[a], 2, 16, QLatin1Char('0')).toUpper();
    EXPECT_EQ(*h.view.retrievedMacros, expected);
    EXPECT_TRUE(h.idle());
}

TEST(ReadAgreement, TakesTheDataOnceTwoReadsAgree)
{
    const QByteArray a("A"), b("B"), c("C"), d("D"), e("E");
    using V = ReadAgreement::Verdict;
    const struct {
        const char *what;
        QList<QByteArray> reads;
        QList<V> verdicts;
    } cases[] = {
        {"two alike", {a, a}, {V::ReadAgain, V::Agreed}},
        {"the third agrees with the first", {a, b, a}, {V::ReadAgain, V::ReadAgain, V::Agreed}},
        {"the third agrees with the second", {a, b, b}, {V::ReadAgain, V::ReadAgain, V::Agreed}},
        {"the fifth agrees", {a, b, c, d, b}, {V::ReadAgain, V::ReadAgain, V::ReadAgain, V::ReadAgain, V::Agreed}},
        {"five all different", {a, b, c, d, e}, {V::ReadAgain, V::ReadAgain, V::ReadAgain, V::ReadAgain, V::Failed}},
    };
    for (const auto &k : cases) {
        ReadAgreement r;
        QList<V> got;
        for (const QByteArray &x : k.reads)
            got << r.add(x);
        EXPECT_EQ(got, k.verdicts) << k.what;
        r.restart();
        EXPECT_EQ(r.add(e), V::ReadAgain) << k.what << ": starts afresh";
    }
}

} // namespace
