// Reading a consist backup file: which texts are taken, cut and refused (with the message the user sees),
// and how the bytes of each system kind land in the consist tables.
#include "ncedata/ConsistBackupFile.h"
#include "transfer/BackupText.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// A backup text as the consist backup writes it: `lines` lines of 16 bytes from `start`, `byte(address)` each.
QString backupText(std::uint32_t start, int lines, const std::function<int(std::uint32_t)> &byte = {})
{
    // Each line is a colon, four address digits and eight blank-led groups of four digits plus
    // CRLF, 5 + 40 + 2 = 47 characters. Eight lines and the closing CRLF make 378 characters, and
    // 96 lines make 4514.
    QString text;
    for (int n = 0; n < lines; ++n) {
        const std::uint32_t a = start + 16u * std::uint32_t(n);
        text += QStringLiteral(":%1").arg(a, 4, 16, QLatin1Char('0')).toUpper();
        for (int g = 0; g < 8; ++g) {
            const std::uint32_t at = a + 2u * std::uint32_t(g);
            // Without a byte function every byte is 0. Each group joins the bytes at two
            // consecutive addresses, the lower address's byte first.
            const int hi = byte ? byte(at) : 0, lo = byte ? byte(at + 1) : 0;
            text += QStringLiteral(" %1%2").arg(hi, 2, 16, QLatin1Char('0')).arg(lo, 2, 16, QLatin1Char('0')).toUpper();
        }
        text += QStringLiteral("\r\n");
    }
    return text + QStringLiteral("\r\n");
}

} // namespace

TEST(ConsistBackupFile, TextsAreTakenCutOrRefused)
{
    // 96 lines from 0xF500 cover 0xF500 to 0xFAFF, and 8 lines from 0x0D00 cover 0x0D00 to 0x0D7F.
    const QString powerPro = backupText(0xF500, 96);
    const QString small = backupText(0x0D00, 8);
    QString thirdLineWrong = small;
    thirdLineWrong.replace(2 + 2 * 47 - 1, 4, QStringLiteral("0D30"));
    QString lowerCase = small;
    lowerCase.replace(2 + 47 - 1, 4, QStringLiteral("0d10"));
    QString notHex = small;
    notHex[7] = u'G';
    struct Case {
        const char *what;
        QString text;
        bool accepted;
        bool powerPro;
        const char *errorText;
    };
    const QString rangeText = QStringLiteral("Loaded File is Not a Valid    \r\nConsist Backup File       ");
    // In these cases a text from 0xF500 is taken at 4514 characters and one from 0x0D00 at 378,
    // with anything after that cut off. A 0xF500 text of only 378 characters is refused with the
    // general message rather than a line and column.
    const Case cases[] = {
        {"PowerPro, exactly 4514", powerPro, true, true, ""},
        {"PowerPro with more after it", powerPro + small, true, true, ""},
        {"PowerCab, exactly 378", small, true, false, ""},
        {"PowerCab text in a 4000-character file", (small + QString(3622, u'x')), true, false, ""},
        {"F500 but 378 characters", backupText(0xF500, 8), false, false, nullptr},
        {"lower-case line address", lowerCase, true, false, ""},
        {"third line 0D30", thirdLineWrong, false, false, "Address Error in Backup File - Line 3, Column 2"},
        {"a digit that is not hexadecimal", notHex, false, false, "Bad Hex Digit in Backup File - Line 1, Column 8"},
        {"no leading colon", small.mid(1), false, false, nullptr},
        {"empty", QString(), false, false, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const ConsistBackupFile::Result r = ConsistBackupFile::parse(c.text);
        ASSERT_EQ(r.loaded.has_value(), c.accepted) << r.error.text.toStdString();
        if (c.accepted) {
            EXPECT_EQ(r.loaded->powerPro, c.powerPro);
            EXPECT_EQ(r.loaded->text.size(), c.powerPro ? 4514 : 378);
        } else {
            EXPECT_EQ(r.error.title, QStringLiteral("Incorrect File Format"));
            // A null errorText marks a case expected to give the general
            // not-a-valid-consist-backup text.
            EXPECT_EQ(r.error.text.toStdString(), c.errorText ? std::string(c.errorText) : rangeText.toStdString());
        }
    }
}

TEST(ConsistBackupFile, TheViewerTakesExactlyWhatTheRestoreTakes)
{
    // Damage that a lenient number reader lets through: a blank, a sign or a CR inside a group of digits.
    const QString good = backupText(0x0D00, 8, [](std::uint32_t a) { return int(a & 0xFF); });
    // Group 0 is the line's address and groups 1 to 8 are its data groups, each 5 characters apart
    // after the leading colon.
    auto at = [&](int line, int group, const QString &digits) {
        return QString(good).replace(47 * line + 1 + 5 * group, 4, digits);
    };
    const struct {
        const char *what;
        QString text;
        bool accepted;
    } cases[] = {
        {"as written", good, true},
        {"lower-case digits", at(2, 3, QStringLiteral("2c2d")), true},
        {"a blank in a group", at(2, 3, QStringLiteral(" 2C2")), false},
        {"a plus sign", at(2, 3, QStringLiteral("+2C2")), false},
        {"a CR in a group", at(4, 1, QStringLiteral("4\r42")), false},
        {"a blank for a separator digit", at(1, 8, QStringLiteral("1E1 ")), false},
    };
    for (const auto &c : cases) {
        const ConsistBackupFile::Result viewed = ConsistBackupFile::parse(c.text);
        const RestoreCheck restored =
            backup::checkRestore(c.text, nce::MemArea::Consists, nce::SystemKind::PowerCab, 0x0D00, 0x0D7F);
        EXPECT_EQ(viewed.loaded.has_value(), c.accepted) << c.what << ": " << viewed.error.text.toStdString();
        EXPECT_EQ(restored.ok(), c.accepted) << c.what << ": " << restored.error.toStdString();
        if (viewed.loaded && restored.ok()) {
            EXPECT_EQ(viewed.loaded->tables.CnstLead[1][126], std::uint8_t(restored.bytes.at(8))) << c.what;
        }
    }
}

TEST(ConsistBackupFile, PowerProBytesFillEveryConsist)
{
    // Consist 1: lead 1234 (C4 D2); consist 2: only a rear, 3; consist 3: mid 4 = 5.
    auto byte = [](std::uint32_t a) -> int {
        switch (a) {
        case 0xF502:
            return 0xC4;
        case 0xF503:
            return 0xD2;
        case 0xF605:
            return 0x03;
        case 0xF700 + 8 * 3 + 7:
            return 0x05;
        default:
            return 0;
        }
    };
    // Two bytes per consist from 0xF500 and 0xF600 and eight from 0xF700 place each address:
    // 0xF502-0xF503 are consist 1's lead, 0xF605 is consist 2's rear, and 0xF700 + 8*3 + 7 is
    // consist 3's CnstMids[7].
    const ConsistBackupFile::Result r = ConsistBackupFile::parse(backupText(0xF500, 96, byte));
    ASSERT_TRUE(r.loaded);
    const ConsistTables &t = r.loaded->tables;
    EXPECT_EQ(t.CnstLead[0][1], 0xC4);
    EXPECT_EQ(t.CnstLead[1][1], 0xD2);
    EXPECT_EQ(t.CnstRear[1][2], 0x03);
    EXPECT_EQ(t.CnstMids[7][3], 0x05);
    // Consists 1 to 3 are marked 'C' for their bytes, while consists 0 and 4, all zeros, stay 'N'.
    EXPECT_EQ(t.sCnstStatus.left(5), QStringLiteral("NCCCN"));
    EXPECT_EQ(r.loaded->start, 0xF500u);
    EXPECT_EQ(r.loaded->end, 0xFAFFu);
}

TEST(ConsistBackupFile, SmallSystemRecordsAreLowByteFirstFromConsist127Down)
{
    // Consist 127 at 0x0D00: lead 3 (lo 03, hi 00), rear 1234 (lo D2, hi C4), mid 1 = 10, mid 2 = 11.
    // Consist 112 at 0x0D78: mid 2 only.
    auto byte = [](std::uint32_t a) -> int {
        static const int record[8] = {0x03, 0x00, 0xD2, 0xC4, 0x0A, 0x00, 0x0B, 0x00};
        if (a < 0x0D08)
            return record[a - 0x0D00];
        return a == 0x0D7E ? 0x20 : 0;
    };
    // Eight-byte records run from consist 127 down, so consist 112 starts at 0x0D00 + 15*8 =
    // 0x0D78 and 0x0D7E is its seventh byte. Low bytes land in CnstLead[1], CnstRear[1],
    // CnstMids[1] and CnstMids[3], and the rear's high byte lands in CnstRear[0].
    const ConsistBackupFile::Result r = ConsistBackupFile::parse(backupText(0x0D00, 8, byte));
    ASSERT_TRUE(r.loaded);
    const ConsistTables &t = r.loaded->tables;
    EXPECT_EQ(t.CnstLead[1][127], 0x03);
    EXPECT_EQ(t.CnstRear[0][127], 0xC4);
    EXPECT_EQ(t.CnstRear[1][127], 0xD2);
    EXPECT_EQ(t.CnstMids[1][127], 0x0A);
    EXPECT_EQ(t.CnstMids[3][127], 0x0B);
    EXPECT_EQ(t.CnstMids[3][112], 0x20);
    EXPECT_EQ(t.sCnstStatus[127], u'C');
    EXPECT_EQ(t.sCnstStatus[112], u'C');
    // Only the two consists holding nonzero bytes are marked 'C'.
    EXPECT_EQ(t.sCnstStatus.count(u'C'), 2);
}

TEST(ConsistBackupFile, FileErrorsGiveTheLoadErrorTexts)
{
    // Error 53 carries its number in the text, while error 57 gives only its text, under the "Load
    // Error" title.
    EXPECT_EQ(ConsistBackupFile::fileError(53).text,
              QStringLiteral("Error 53\r\nBad Filename or Cannot Access Selected File"));
    EXPECT_EQ(ConsistBackupFile::fileError(57).text, QStringLiteral("Device I/O Error"));
    EXPECT_EQ(ConsistBackupFile::fileError(57).title, QStringLiteral("Load Error"));
}
