// What the system, consist, hand-held, macro and combined restores accept before anything is sent: a backup of that
// kind for the connected system, whole lines and the closing CR LF with nothing after it, its first and last
// lines covering the area (a colon file longer than the area is cut to it); a combined backup of a system not
// known is refused.
#include "backup/RestoreFile.h"
#include "transfer/BackupText.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

QString lines(BackupLineForm form, std::uint32_t start, int count, int step = 16)
{
    QString text;
    const int digits = form == BackupLineForm::Line20 ? 40 : 32;
    for (int i = 0; i < count; ++i)
        text += backup::line(form, start + std::uint32_t(step * i), QString(digits, QLatin1Char('A')));
    return text + QLatin1String("\r\n");
}

QString combo(nce::SystemKind systemType)
{
    QString text;
    for (std::uint32_t a : backup::comboAddresses(systemType))
        text += backup::line(BackupLineForm::Line16, a, QString(32, QLatin1Char('1')));
    return text + QLatin1String("\r\n");
}

const QString kNotSystem = QStringLiteral("Not a System Backup File   \r\nfor this NCE System ");
const QString kNotHand = QStringLiteral("Not a Handheld Backup File   \r\nfor this NCE System ");
const QString kNotCombo = QStringLiteral("Not a Combo Backup File   \r\nfor this NCE System ");
const QString kNotMacro = QStringLiteral("Not a Macro Backup File   \r\nfor this NCE System ");
const QString kNotConsist = QStringLiteral("Not a Consist Backup File   \r\nfor this NCE System ");
const QString kDamaged = QStringLiteral("Address / Data Error in Backup File - Error 13");

} // namespace

TEST(RestoreFile, AcceptsOnlyTheAreaOfTheConnectedSystem)
{
    struct Case {
        const char *name;
        RestoreKind kind;
        QString text;
        nce::SystemKind system;
        QString error;
        std::uint32_t start, end;
        qsizetype length;
    };
    const QString ppSystem = lines(BackupLineForm::System, 0xDC00, 5);
    const QString pcSystem = lines(BackupLineForm::System, 0x0040, 2);
    const QString ppHand = lines(BackupLineForm::Line16, 0x8A00, 128);
    const Case cases[] = {
        {"PowerPro system", RestoreKind::System, ppSystem, nce::SystemKind::PowerPro, {}, 0xDC00, 0xDC4F, 277},
        {"PowerPro system, another backup appended, is cut",
         RestoreKind::System,
         ppSystem + lines(BackupLineForm::System, 0xDC50, 3),
         nce::SystemKind::PowerPro,
         {},
         0xDC00,
         0xDC4F,
         277},
        {"PowerPro system, lines appended before the end, is cut",
         RestoreKind::System,
         ppSystem.chopped(2) + lines(BackupLineForm::System, 0xDC50, 3),
         nce::SystemKind::PowerPro,
         {},
         0xDC00,
         0xDC4F,
         277},
        {"PowerPro system in plain lines, lines appended", RestoreKind::System, lines(BackupLineForm::Plain, 0xDC00, 8),
         nce::SystemKind::PowerPro, kNotSystem, 0, 0, 0},
        {"PowerPro system without the final blank line", RestoreKind::System, ppSystem.chopped(2),
         nce::SystemKind::PowerPro, kDamaged, 0, 0, 0},
        {"PowerPro system in plain lines",
         RestoreKind::System,
         lines(BackupLineForm::Plain, 0xDC00, 5),
         nce::SystemKind::PowerPro,
         {},
         0xDC00,
         0xDC4F,
         5 * 46 + 2},
        {"PowerCab system", RestoreKind::System, pcSystem, nce::SystemKind::PowerCab, {}, 0x40, 0x5F, 112},
        {"PowerCab system on an SB5", RestoreKind::System, pcSystem, nce::SystemKind::SB5, kNotSystem, 0, 0, 0},
        {"SB5 system",
         RestoreKind::System,
         lines(BackupLineForm::System, 0x0030, 2),
         nce::SystemKind::SB5,
         {},
         0x30,
         0x4F,
         112},
        {"PowerPro system on a PowerCab", RestoreKind::System, ppSystem, nce::SystemKind::PowerCab, kNotSystem, 0, 0,
         0},
        {"PowerPro hand-held cabs 02-09",
         RestoreKind::Handheld,
         ppHand,
         nce::SystemKind::PowerPro,
         {},
         0x8A00,
         0x91FF,
         6018},
        {"PowerPro hand-held cabs 02-03",
         RestoreKind::Handheld,
         lines(BackupLineForm::Line16, 0x8A00, 32),
         nce::SystemKind::PowerPro,
         {},
         0x8A00,
         0x8BFF,
         32 * 47 + 2},
        {"PowerPro hand-held from cab 01", RestoreKind::Handheld, lines(BackupLineForm::Line16, 0x8900, 32),
         nce::SystemKind::PowerPro, kNotHand, 0, 0, 0},
        {"PowerPro hand-held, a part page", RestoreKind::Handheld, lines(BackupLineForm::Line16, 0x8A00, 20),
         nce::SystemKind::PowerPro, kNotHand, 0, 0, 0},
        {"PowerCab hand-held",
         RestoreKind::Handheld,
         lines(BackupLineForm::Line16, 0x0200, 64),
         nce::SystemKind::PowerCab,
         {},
         0x200,
         0x5FF,
         3010},
        {"SB5 hand-held",
         RestoreKind::Handheld,
         lines(BackupLineForm::Line16, 0x0200, 96),
         nce::SystemKind::SB5,
         {},
         0x200,
         0x7FF,
         4514},
        {"DCC Twin hand-held",
         RestoreKind::Handheld,
         lines(BackupLineForm::Line16, 0x0000, 128),
         nce::SystemKind::DccTwin,
         {},
         0,
         0x7FF,
         6018},
        {"PowerCab hand-held on a DCC Twin", RestoreKind::Handheld, lines(BackupLineForm::Line16, 0x0200, 64),
         nce::SystemKind::DccTwin, kNotHand, 0, 0, 0},
        {"PowerCab combined",
         RestoreKind::Combo,
         combo(nce::SystemKind::PowerCab),
         nce::SystemKind::PowerCab,
         {},
         0x40,
         0xEFF,
         3198},
        {"SB5 combined", RestoreKind::Combo, combo(nce::SystemKind::SB5), nce::SystemKind::SB5, {}, 0x30, 0xEFF, 3198},
        {"DCC Twin combined",
         RestoreKind::Combo,
         combo(nce::SystemKind::DccTwin),
         nce::SystemKind::DccTwin,
         {},
         0x30,
         0xEFF,
         3527},
        {"SB5 combined on a PowerCab", RestoreKind::Combo, combo(nce::SystemKind::SB5), nce::SystemKind::PowerCab,
         kNotCombo, 0, 0, 0},
        {"SB5 combined on a DCC Twin", RestoreKind::Combo, combo(nce::SystemKind::SB5), nce::SystemKind::DccTwin,
         kNotCombo, 0, 0, 0},
        {"combined on a system not identified", RestoreKind::Combo, combo(nce::SystemKind::PowerCab),
         nce::SystemKind::None, kNotCombo, 0, 0, 0},
        {"combined on a PowerPro", RestoreKind::Combo, combo(nce::SystemKind::PowerCab), nce::SystemKind::PowerPro,
         kNotCombo, 0, 0, 0},
        {"combined missing its last line", RestoreKind::Combo,
         combo(nce::SystemKind::PowerCab).left(3198 - 49) + QStringLiteral("\r\n"), nce::SystemKind::PowerCab,
         kNotCombo, 0, 0, 0},
        // One character short (a digit lost inside a line): the addresses and the line count still look right.
        {"combined one character short", RestoreKind::Combo, combo(nce::SystemKind::PowerCab).remove(100, 1),
         nce::SystemKind::PowerCab, kNotCombo, 0, 0, 0},
        {"combined with a line's digit not hex", RestoreKind::Combo,
         combo(nce::SystemKind::PowerCab).replace(100, 1, QLatin1Char('G')), nce::SystemKind::PowerCab, kNotCombo, 0, 0,
         0},
        {"PowerCab macros",
         RestoreKind::Macro,
         lines(BackupLineForm::Line16, 0x0E00, 16),
         nce::SystemKind::PowerCab,
         {},
         0xE00,
         0xEFF,
         754},
        {"PowerCab macros, 8 of 16 lines", RestoreKind::Macro, lines(BackupLineForm::Line16, 0x0E00, 8),
         nce::SystemKind::PowerCab, kNotMacro, 0, 0, 0},
        {"PowerCab macros, the last line missing", RestoreKind::Macro, lines(BackupLineForm::Line16, 0x0E00, 15),
         nce::SystemKind::PowerCab, kNotMacro, 0, 0, 0},
        {"PowerPro macros 192-255",
         RestoreKind::Macro,
         lines(BackupLineForm::Line20, 0xD700, 64, 20),
         nce::SystemKind::PowerPro,
         {},
         0xD700,
         0xDBFF,
         3650},
        {"PowerPro all 256 macros",
         RestoreKind::Macro,
         lines(BackupLineForm::Line20, 0xC800, 256, 20),
         nce::SystemKind::PowerPro,
         {},
         0xC800,
         0xDBFF,
         14594},
        {"PowerPro 64 macros with something after them",
         RestoreKind::Macro,
         lines(BackupLineForm::Line20, 0xC800, 64, 20) + QString(350, QLatin1Char('x')),
         nce::SystemKind::PowerPro,
         {},
         0xC800,
         0xCCFF,
         3650},
        {"PowerPro 64 macros, a line cut, with something after them", RestoreKind::Macro,
         lines(BackupLineForm::Line20, 0xC800, 64, 20).remove(100, 1) + QString(350, QLatin1Char('x')),
         nce::SystemKind::PowerPro, kDamaged, 0, 0, 0},
        {"PowerPro hand-held, nine cabs, is cut to eight",
         RestoreKind::Handheld,
         ppHand.chopped(2) + lines(BackupLineForm::Line16, 0x9200, 16),
         nce::SystemKind::PowerPro,
         {},
         0x8A00,
         0x91FF,
         6018},
        {"PowerPro macros from 0xD714", RestoreKind::Macro, lines(BackupLineForm::Line20, 0xD714, 64, 20),
         nce::SystemKind::PowerPro, kNotMacro, 0, 0, 0},
        {"PowerPro macros not from a macro's first byte", RestoreKind::Macro,
         lines(BackupLineForm::Line20, 0xC801, 64, 20), nce::SystemKind::PowerPro, kNotMacro, 0, 0, 0},
        {"PowerPro 63 macros", RestoreKind::Macro, lines(BackupLineForm::Line20, 0xC800, 63, 20),
         nce::SystemKind::PowerPro, kNotMacro, 0, 0, 0},
        {"PowerPro consists",
         RestoreKind::Consist,
         lines(BackupLineForm::Line16, 0xF500, 96),
         nce::SystemKind::PowerPro,
         {},
         0xF500,
         0xFAFF,
         4514},
        {"PowerPro consists in plain lines",
         RestoreKind::Consist,
         lines(BackupLineForm::Plain, 0xF500, 96),
         nce::SystemKind::PowerPro,
         {},
         0xF500,
         0xFAFF,
         96 * 46 + 2},
        {"PowerCab consists",
         RestoreKind::Consist,
         lines(BackupLineForm::Line16, 0x0D00, 8),
         nce::SystemKind::PowerCab,
         {},
         0x0D00,
         0x0D7F,
         378},
        {"PowerCab consists on a PowerPro", RestoreKind::Consist, lines(BackupLineForm::Line16, 0x0D00, 8),
         nce::SystemKind::PowerPro, kNotConsist, 0, 0, 0},
        {"PowerPro consists on an SB5", RestoreKind::Consist, lines(BackupLineForm::Line16, 0xF500, 96),
         nce::SystemKind::SB5, kNotConsist, 0, 0, 0},
        {"PowerPro consists missing their last line", RestoreKind::Consist, lines(BackupLineForm::Line16, 0xF500, 95),
         nce::SystemKind::PowerPro, kNotConsist, 0, 0, 0},
        {"macro backup as consists", RestoreKind::Consist, lines(BackupLineForm::Line16, 0x0E00, 16),
         nce::SystemKind::PowerCab, kNotConsist, 0, 0, 0},
        {"consists, the first address not hex", RestoreKind::Consist,
         QStringLiteral(":G500") + lines(BackupLineForm::Line16, 0xF500, 96).mid(5), nce::SystemKind::PowerPro,
         kDamaged, 0, 0, 0},
        {"consists, too short for a line", RestoreKind::Consist, QStringLiteral(":F500 0000\r\n"),
         nce::SystemKind::PowerPro, QStringLiteral("Address / Data Error in Backup File - Error 5"), 0, 0, 0},
        {"not hex", RestoreKind::System, QStringLiteral(":G") + ppSystem.mid(2), nce::SystemKind::PowerPro,
         QStringLiteral("Address / Data Error in Backup File - Error 13"), 0, 0, 0},
        {"empty", RestoreKind::System, QString(), nce::SystemKind::PowerPro,
         QStringLiteral("Address / Data Error in Backup File - Error 5"), 0, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const RestoreFile r = backup::checkRestoreFile(c.kind, c.text, c.system);
        EXPECT_EQ(r.error, c.error);
        if (!c.error.isEmpty())
            continue;
        EXPECT_EQ(r.start, c.start);
        EXPECT_EQ(r.end, c.end);
        EXPECT_EQ(r.text.size(), c.length);
        // What is kept passes the engines' own line check for the area it goes to.
        if (c.kind == RestoreKind::Combo)
            EXPECT_TRUE(backup::checkCombo(r.text, c.system).ok());
        else if (c.kind == RestoreKind::Consist)
            EXPECT_TRUE(backup::checkRestore(r.text, nce::MemArea::Consists, c.system, r.start, r.end).ok());
        else if (c.kind == RestoreKind::Macro)
            EXPECT_TRUE(backup::checkRestore(r.text, nce::MemArea::Macros, c.system, r.start, r.end).ok());
        else if (c.kind == RestoreKind::System)
            EXPECT_TRUE(backup::checkRestore(r.text, nce::MemArea::System, c.system, r.start, r.end).ok());
        else
            EXPECT_TRUE(backup::cabPage(r.text, r.start).has_value());
    }
}

// Every format, as each restore entry of every system reads it: a backup one byte short (its final line feed
// lost), one byte long (anything after the closing CR LF), cut inside a line, or with an empty line more is
// refused before anything is sent, with the message of a damaged file.
// A file cut short or cut inside a line is refused. Something after the closing CR LF is refused too, except
// behind a colon file that already holds its whole area: that file is cut to the area and what follows its lines
// is never written.
TEST(RestoreFile, ADamagedFileIsRefusedAndAnOverlongOneCutToItsArea)
{
    struct Format {
        const char *name;
        RestoreKind kind;
        nce::SystemKind system;
        QString text;
        bool wholeArea; // colon lines covering the system's whole area
    };
    const Format formats[] = {
        {"PowerPro system", RestoreKind::System, nce::SystemKind::PowerPro, lines(BackupLineForm::System, 0xDC00, 5),
         true},
        {"PowerCab system", RestoreKind::System, nce::SystemKind::PowerCab, lines(BackupLineForm::System, 0x0040, 2),
         true},
        {"SB5 system in plain lines", RestoreKind::System, nce::SystemKind::SB5,
         lines(BackupLineForm::Plain, 0x0030, 2), false},
        {"PowerPro consists", RestoreKind::Consist, nce::SystemKind::PowerPro,
         lines(BackupLineForm::Line16, 0xF500, 96), true},
        {"DCC Twin consists", RestoreKind::Consist, nce::SystemKind::DccTwin, lines(BackupLineForm::Line16, 0x0D00, 8),
         true},
        {"PowerPro 64 macros", RestoreKind::Macro, nce::SystemKind::PowerPro,
         lines(BackupLineForm::Line20, 0xC800, 64, 20), true},
        {"SB5 macros", RestoreKind::Macro, nce::SystemKind::SB5, lines(BackupLineForm::Line16, 0x0E00, 16), true},
        {"PowerPro hand-held, one cab", RestoreKind::Handheld, nce::SystemKind::PowerPro,
         lines(BackupLineForm::Line16, 0x8A00, 16), false},
        {"PowerCab hand-held", RestoreKind::Handheld, nce::SystemKind::PowerCab,
         lines(BackupLineForm::Line16, 0x0200, 64), true},
        {"PowerCab combined", RestoreKind::Combo, nce::SystemKind::PowerCab, combo(nce::SystemKind::PowerCab), false},
    };
    struct Damage {
        const char *name;
        std::function<QString(const QString &)> apply;
        bool noWholeLine; // too short to hold one line: the file's last line cannot even be found
        bool after;       // only adds after the closing CR LF
    };
    const Damage damages[] = {
        {"one byte short", [](const QString &t) { return t.chopped(1); }, false, false},
        {"one byte long", [](const QString &t) { return t + QLatin1Char('0'); }, false, true},
        {"one blank more", [](const QString &t) { return t + QLatin1Char(' '); }, false, true},
        {"an empty line more", [](const QString &t) { return t + QStringLiteral("\r\n"); }, false, true},
        {"cut in its last line", [](const QString &t) { return t.chopped(20); }, false, false},
        {"cut in its first line", [](const QString &t) { return t.left(30); }, true, false},
    };
    for (const Format &f : formats) {
        SCOPED_TRACE(f.name);
        const RestoreFile whole = backup::checkRestoreFile(f.kind, f.text, f.system);
        ASSERT_TRUE(whole.ok());
        for (const Damage &d : damages) {
            SCOPED_TRACE(d.name);
            const RestoreFile r = backup::checkRestoreFile(f.kind, d.apply(f.text), f.system);
            if (d.after && f.wholeArea) {
                EXPECT_TRUE(r.ok()) << qPrintable(r.error);
                EXPECT_EQ(r.text, f.text);
                EXPECT_EQ(r.start, whole.start);
                EXPECT_EQ(r.end, whole.end);
                continue;
            }
            EXPECT_EQ(r.error, f.kind == RestoreKind::Combo ? kNotCombo
                               : d.noWholeLine ? QStringLiteral("Address / Data Error in Backup File - Error 5")
                                               : kDamaged);
        }
    }
}

TEST(RestoreFile, CabRangeOfAPowerProBackup)
{
    const QString gap = QStringLiteral("\r\n\r\n");
    struct Case {
        const char *first, *last;
        QString error;
    } cases[] = {
        {"02", "09", {}},
        {"01", "01", {}},
        {"56", "63", {}},
        {"00", "05", QStringLiteral("First NCE Cab Number must  ") + gap + QStringLiteral("  be between 01 and 63")},
        {"", "05", QStringLiteral("First NCE Cab Number must  ") + gap + QStringLiteral("  be between 01 and 63")},
        {"02", "64", QStringLiteral("Last NCE Cab Number must  ") + gap + QStringLiteral("  be between 01 and 63")},
        {"09", "02",
         QStringLiteral("Last NCE Cab Number must be  ") + gap + QStringLiteral("  >= First NCE Cab Number ")},
        {"02", "10",
         QStringLiteral("Cannot select more than Eight  ") + gap + QStringLiteral(" (8) NCE Cabs in backup set   ")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(backup::cabRangeError(QLatin1String(c.first), QLatin1String(c.last)), c.error)
            << c.first << "-" << c.last;
}

// A PowerPro macro file of 3651 to 5570 characters is read as its first 64 macros only when what follows them is
// not the next macro's line: a backup of 256 macros cut short is refused as it stands, never restored as 64.
TEST(RestoreFile, AMacroBackupCutShortIsNotReadAsSixtyFourMacros)
{
    const QString all = lines(BackupLineForm::Line20, 0xC800, 256, 20);
    const QString upper = lines(BackupLineForm::Line20, 0xD700, 64, 20);
    struct Case {
        const char *name;
        QString text;
        QString error;
        std::uint32_t start;
    };
    const Case cases[] = {
        {"256 macros cut to 5000 characters", all.left(5000), kDamaged, 0},
        {"256 macros cut to 3651 characters", all.left(3651), kDamaged, 0},
        {"256 macros cut to 5570 characters", all.left(5570), kDamaged, 0},
        {"256 macros cut after 80 whole lines", all.left(80 * 57) + QStringLiteral("\r\n"), kNotMacro, 0},
        {"256 macros cut, next line in small letters", all.left(5000).toLower(), kDamaged, 0},
        {"64 macros, then descriptions", upper + QString(20, QLatin1Char('d')) + QStringLiteral("\r\n"), {}, 0xD700},
        {"64 macros, then a line of a macro further on",
         lines(BackupLineForm::Line20, 0xC800, 64, 20).chopped(2) + lines(BackupLineForm::Line20, 0xD200, 2, 20), {},
         0xC800},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const RestoreFile r = backup::checkRestoreFile(RestoreKind::Macro, c.text, nce::SystemKind::PowerPro);
        EXPECT_EQ(r.error, c.error);
        if (c.error.isEmpty()) {
            EXPECT_EQ(r.start, c.start);
            EXPECT_EQ(r.end, c.start + 64 * 20 - 1);
            EXPECT_EQ(r.text.size(), 3650);
        }
    }
}
