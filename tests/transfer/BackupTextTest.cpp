// The line forms of backup text, written and read back strictly.
#include "transfer/BackupText.h"

#include <gtest/gtest.h>

TEST(BackupText, LineFormsHaveTheirLengthsAndLayout)
{
    const QString d32 = QStringLiteral("000102030405060708090A0B0C0D0E0F");
    // Line16 is a colon, a 4-digit address and eight 4-digit groups: 1 + 4 + 8 × 5 + 2 = 47
    // characters. The System form splits the same data into 16 single-byte groups.
    EXPECT_EQ(backup::line(BackupLineForm::Line16, 0xDC00, d32),
              QStringLiteral(":DC00 0001 0203 0405 0607 0809 0A0B 0C0D 0E0F\r\n"));
    EXPECT_EQ(backup::line(BackupLineForm::System, 0x40, d32),
              QStringLiteral(":0040 00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F\r\n"));
    // Line20 packs 20 bytes as ten 4-digit groups: 1 + 4 + 10 × 5 + 2 = 57 characters.
    EXPECT_EQ(backup::line(BackupLineForm::Line20, 0xCD14, d32 + QStringLiteral("10111213")).size(), 57);
    // Plain has no colon, and each 8-digit group is set off by two blanks: 4 + 4 × 10 + 2 = 46
    // characters.
    EXPECT_EQ(backup::line(BackupLineForm::Plain, 0x8A20, d32),
              QStringLiteral("8A20  00010203  04050607  08090A0B  0C0D0E0F\r\n"));
}

TEST(BackupText, BuildStopsAtTheTopOfMemoryAndWhenTheDataRunOut)
{
    QByteArray raw;
    // There are 48 bytes of data from 0xFFE0, but the top of memory at 0x10000 leaves room for
    // only two 16-byte lines, so the raw output holds 32 bytes.
    const QString text =
        backup::buildLines(BackupLineForm::Line16, 0xFFE0, 0xFFFFF, 0x10000, QString(96, QLatin1Char('A')), &raw);
    EXPECT_EQ(text.count(QLatin1Char(':')), 2);
    EXPECT_EQ(raw.size(), 32);
    // 40 hex digits are 20 bytes: only one whole 16-byte line of 47 characters is built, the last
    // 4 bytes are dropped, and no blank line is appended.
    EXPECT_EQ(backup::buildLines(BackupLineForm::Line16, 0, 0xFF, 0x10000, QString(40, QLatin1Char('0'))).size(), 47);
}

TEST(BackupText, ParseReadsEveryFormBackAndRefusesDamage)
{
    const QString d32 = QStringLiteral("00112233445566778899AABBCCDDEEFF");
    for (BackupLineForm f : {BackupLineForm::Line16, BackupLineForm::System, BackupLineForm::Plain}) {
        // Two consecutive lines and a closing blank line, parsed from the address the first line
        // gives.
        const QString text = backup::line(f, 0x100, d32) + backup::line(f, 0x110, d32) + QStringLiteral("\r\n");
        const RestoreCheck r = backup::parseLines(text, f, 0x100);
        ASSERT_TRUE(r.ok()) << r.error.toStdString();
        EXPECT_EQ(r.bytes.toHex().toUpper(), (d32 + d32).toLatin1());
    }
    const QString good = backup::line(BackupLineForm::Line16, 0x100, d32);
    // Parsing expects the first line at 0x110 while it says 0x100. The error points at column 2,
    // where the address begins after the colon.
    EXPECT_EQ(backup::parseLines(good, BackupLineForm::Line16, 0x110).error,
              QStringLiteral("Address Error in Backup File - Line 1, Column 2"));
    // Index 7 lies inside the first data group, so this is a bad digit; removing index 6 makes the
    // line one character short.
    EXPECT_FALSE(backup::parseLines(QString(good).replace(7, 1, QLatin1Char('x')), BackupLineForm::Line16, 0x100).ok());
    EXPECT_FALSE(backup::parseLines(QString(good).remove(6, 1), BackupLineForm::Line16, 0x100).ok());
    // Empty text is refused, because a backup must hold at least one line.
    EXPECT_FALSE(backup::parseLines(QString(), BackupLineForm::Line16, 0x100).ok());
    // Lower-case hex is accepted, as the files of other writers may hold it.
    EXPECT_TRUE(backup::parseLines(good.toLower(), BackupLineForm::Line16, 0x100).ok());
}

TEST(BackupText, ARefusalSaysWhatIsWrongAndWhere)
{
    const QString d32 = QStringLiteral("00112233445566778899AABBCCDDEEFF");
    const QString l1 = backup::line(BackupLineForm::Line16, 0x100, d32);
    const QString l2 = backup::line(BackupLineForm::Line16, 0x110, d32);
    const QString plain = backup::line(BackupLineForm::Plain, 0x100, d32);
    struct Case {
        const char *name;
        QString text;
        BackupLineForm form;
        const char *error;
    };
    // Columns are 1-based, so a fault at string index n is reported as column n + 1. For example,
    // the digit replaced at index 7 shows as Column 8.
    const Case cases[] = {
        {"a data digit", l1 + QString(l2).replace(7, 1, u'G'), BackupLineForm::Line16,
         "Bad Hex Digit in Backup File - Line 2, Column 8"},
        {"an address digit", QString(l1).replace(2, 1, u'x') + l2, BackupLineForm::Line16,
         "Bad Hex Digit in Backup File - Line 1, Column 3"},
        {"a blank missing", QString(l1).remove(5, 1) + l2, BackupLineForm::Line16,
         "Incorrect Line Format in Backup File - Line 1, Column 6"},
        {"no colon", QString(l1).replace(0, 1, u';') + l2, BackupLineForm::Line16,
         "Incorrect Line Format in Backup File - Line 1, Column 1"},
        {"a line cut short", l1 + QString(l2).remove(42, 3), BackupLineForm::Line16,
         "Incorrect Line Format in Backup File - Line 2, Column 43"},
        {"a line too long", l1 + QString(l2).insert(45, u'0'), BackupLineForm::Line16,
         "Incorrect Line Format in Backup File - Line 2, Column 46"},
        {"lines out of order", l2 + l1, BackupLineForm::Line16, "Address Error in Backup File - Line 1, Column 2"},
        {"a plain line", QString(plain).replace(20, 1, u' '), BackupLineForm::Plain,
         "Bad Hex Digit in Backup File - Line 1, Column 21"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(backup::parseLines(c.text, c.form, 0x100).error, QLatin1String(c.error)) << c.name;

    // The combined backup and a cab page say the same.
    QString combo;
    for (std::uint32_t a : backup::comboAddresses(nce::SystemKind::PowerCab))
        combo += backup::line(BackupLineForm::Line16, a, d32);
    combo += QStringLiteral("\r\n");
    EXPECT_EQ(backup::checkCombo(QString(combo).replace(47 * 3 + 11, 1, u'z'), nce::SystemKind::PowerCab).error,
              QStringLiteral("Bad Hex Digit in Backup File - Line 4, Column 12"));
    QString page;
    for (std::uint32_t a = 0x200; a < 0x300; a += 16)
        page += backup::line(BackupLineForm::Line16, a, d32);
    QString error;
    EXPECT_FALSE(backup::cabPage(QString(page).replace(47 * 2 + 31, 1, u'#'), 0x200, &error).has_value());
    EXPECT_EQ(error, QStringLiteral("Bad Hex Digit in Backup File - Line 3, Column 32"));
}

TEST(BackupText, CombinedLayoutOfEachSystem)
{
    const auto cab = backup::comboAddresses(nce::SystemKind::PowerCab);
    // A PowerCab combined backup is 68 lines. Its text length is 68 × 47 + 2 = 3198. The DCC
    // Twin's 3527 = 75 × 47 + 2 is 75 lines.
    EXPECT_EQ(cab.size(), 68);
    EXPECT_EQ(backup::comboLength(nce::SystemKind::PowerCab), 3198);
    EXPECT_EQ(backup::comboLength(nce::SystemKind::SB5), 3198);
    EXPECT_EQ(backup::comboLength(nce::SystemKind::DccTwin), 3527);
    EXPECT_EQ(cab.first(), 0x0040u);
    // SB5 shares the PowerCab length but starts at 0x0030 instead of 0x0040.
    EXPECT_EQ(backup::comboAddresses(nce::SystemKind::SB5).first(), 0x0030u);
    EXPECT_EQ(cab.last(), 0x0EF0u);
    // The addresses are not contiguous: after 0x330 the list jumps to 0x378, skipping the bytes
    // the combined backup leaves out.
    EXPECT_EQ(cab.mid(9, 7), (QList<std::uint32_t>{0x320, 0x330, 0x378, 0x388, 0x398, 0x3A8, 0x3B8}));
    EXPECT_EQ(backup::comboAddresses(nce::SystemKind::DccTwin).mid(2, 7),
              (QList<std::uint32_t>{0x70, 0x80, 0x90, 0xA0, 0xB0, 0xC0, 0xD0}));
}

TEST(BackupText, CabPageFindsItsLinesInEitherForm)
{
    QString text;
    // The text holds pages 0x8900 and 0x8A00. Only the second is filled with 'B', so reading 0xBB
    // proves the right 16 lines were picked.
    for (std::uint32_t a = 0x8900; a < 0x8B00; a += 16)
        text += backup::line(BackupLineForm::Line16, a, QString(32, QLatin1Char(a >= 0x8A00 ? 'B' : 'A')));
    const auto page = backup::cabPage(text + QStringLiteral("\r\n"), 0x8A00);
    ASSERT_TRUE(page.has_value());
    EXPECT_EQ(page->at(0x20), 0xBB);
    // A page whose lines are not in the text gives no value rather than a partial page.
    EXPECT_FALSE(backup::cabPage(text, 0x8C00).has_value());
}
