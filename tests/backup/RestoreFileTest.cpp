// What the system, hand-held and combined restores accept before anything is sent: a backup of that kind for
// the connected system, found from its first and last lines whatever follows them; a colon file longer than
// the area is cut to it; a combined backup of a system not known is refused.
#include "backup/RestoreFile.h"
#include "transfer/BackupText.h"

#include <gtest/gtest.h>

namespace {

QString lines(BackupLineForm form, std::uint32_t start, int count, int step = 16)
{
    QString text;
    const int digits = form == BackupLineForm::Line20 ? 40 : 32;
    for (int i = 0; i < count; ++i)
        text += backup::line(form, start + std::uint32_t(step * i), QString(digits, QLatin1Char('A')));
    return text + QLatin1String("\r\n");
}

QString combo(int systemType)
{
    QString text;
    for (std::uint32_t a : backup::comboAddresses(systemType))
        text += backup::line(BackupLineForm::Line16, a, QString(32, QLatin1Char('1')));
    return text + QLatin1String("\r\n");
}

const QString kNotSystem = QStringLiteral("Not a System Backup File   \r\nfor this NCE System ");
const QString kNotHand = QStringLiteral("Not a Handheld Backup File   \r\nfor this NCE System ");
const QString kNotCombo = QStringLiteral("Not a Combo Backup File   \r\nfor this NCE System ");

} // namespace

TEST(RestoreFile, AcceptsOnlyTheAreaOfTheConnectedSystem)
{
    struct Case {
        const char *name;
        RestoreKind kind;
        QString text;
        int system;
        QString error;
        std::uint32_t start, end;
        qsizetype length;
    };
    const QString ppSystem = lines(BackupLineForm::System, 0xDC00, 5);
    const QString pcSystem = lines(BackupLineForm::System, 0x0040, 2);
    const QString ppHand = lines(BackupLineForm::Line16, 0x8A00, 128);
    const Case cases[] = {
        {"PowerPro system", RestoreKind::System, ppSystem, 8, {}, 0xDC00, 0xDC4F, 277},
        {"PowerPro system, lines appended, is cut", RestoreKind::System, ppSystem + lines(BackupLineForm::System, 0xDC50, 3), 8, {}, 0xDC00, 0xDC4F, 277},
        {"PowerPro system without the final blank line", RestoreKind::System, ppSystem.chopped(2), 8, {}, 0xDC00, 0xDC4F, 275},
        {"PowerPro system in plain lines", RestoreKind::System, lines(BackupLineForm::Plain, 0xDC00, 5), 8, {}, 0xDC00, 0xDC4F, 5 * 46 + 2},
        {"PowerCab system", RestoreKind::System, pcSystem, 1, {}, 0x40, 0x5F, 112},
        {"PowerCab system on an SB5", RestoreKind::System, pcSystem, 2, kNotSystem, 0, 0, 0},
        {"SB5 system", RestoreKind::System, lines(BackupLineForm::System, 0x0030, 2), 2, {}, 0x30, 0x4F, 112},
        {"PowerPro system on a PowerCab", RestoreKind::System, ppSystem, 1, kNotSystem, 0, 0, 0},
        {"PowerPro hand-held cabs 02-09", RestoreKind::Handheld, ppHand, 8, {}, 0x8A00, 0x91FF, 6018},
        {"PowerPro hand-held, nine cabs cut to eight", RestoreKind::Handheld, ppHand + lines(BackupLineForm::Line16, 0x9200, 16), 8, {}, 0x8A00, 0x91FF, 6018},
        {"PowerPro hand-held from cab 01", RestoreKind::Handheld, lines(BackupLineForm::Line16, 0x8900, 32), 8, kNotHand, 0, 0, 0},
        {"PowerPro hand-held, a part page", RestoreKind::Handheld, lines(BackupLineForm::Line16, 0x8A00, 20), 8, kNotHand, 0, 0, 0},
        {"PowerCab hand-held", RestoreKind::Handheld, lines(BackupLineForm::Line16, 0x0200, 64), 1, {}, 0x200, 0x5FF, 3010},
        {"SB5 hand-held", RestoreKind::Handheld, lines(BackupLineForm::Line16, 0x0200, 96), 2, {}, 0x200, 0x7FF, 4514},
        {"DCC Twin hand-held", RestoreKind::Handheld, lines(BackupLineForm::Line16, 0x0000, 128), 3, {}, 0, 0x7FF, 6018},
        {"PowerCab hand-held on a DCC Twin", RestoreKind::Handheld, lines(BackupLineForm::Line16, 0x0200, 64), 3, kNotHand, 0, 0, 0},
        {"PowerCab combined", RestoreKind::Combo, combo(1), 1, {}, 0x40, 0xEFF, 3198},
        {"SB5 combined", RestoreKind::Combo, combo(2), 2, {}, 0x30, 0xEFF, 3198},
        {"DCC Twin combined", RestoreKind::Combo, combo(3), 3, {}, 0x30, 0xEFF, 3527},
        {"SB5 combined on a PowerCab", RestoreKind::Combo, combo(2), 1, kNotCombo, 0, 0, 0},
        {"SB5 combined on a DCC Twin", RestoreKind::Combo, combo(2), 3, kNotCombo, 0, 0, 0},
        {"combined on a system not identified", RestoreKind::Combo, combo(1), 0, kNotCombo, 0, 0, 0},
        {"combined on a PowerPro", RestoreKind::Combo, combo(1), 8, kNotCombo, 0, 0, 0},
        {"combined missing its last line", RestoreKind::Combo, combo(1).left(3198 - 49) + QStringLiteral("\r\n"), 1, kNotCombo, 0, 0, 0},
        {"not hex", RestoreKind::System, QStringLiteral(":G") + ppSystem.mid(2), 8, QStringLiteral("Address / Data Error in Backup File - Error 13"), 0, 0, 0},
        {"empty", RestoreKind::System, QString(), 8, QStringLiteral("Address / Data Error in Backup File - Error 5"), 0, 0, 0},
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
        else if (c.kind == RestoreKind::System)
            EXPECT_TRUE(backup::checkRestore(r.text, 1, c.system, r.start, r.end).ok());
        else
            EXPECT_TRUE(backup::cabPage(r.text, r.start).has_value());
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
        {"09", "02", QStringLiteral("Last NCE Cab Number must be  ") + gap + QStringLiteral("  >= First NCE Cab Number ")},
        {"02", "10", QStringLiteral("Cannot select more than Eight  ") + gap + QStringLiteral(" (8) NCE Cabs in backup set   ")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(backup::cabRangeError(QLatin1String(c.first), QLatin1String(c.last)), c.error) << c.first << "-" << c.last;
}
