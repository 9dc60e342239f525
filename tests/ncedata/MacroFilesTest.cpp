#include "ncedata/MacroFiles.h"

#include <gtest/gtest.h>

using namespace macrofile;

namespace {

const QString kCrLf = QStringLiteral("\r\n");

MacroState sample()
{
    MacroState m;
    m.setEntry(0, 1, *macro::EncodeAccessory(1, true));
    m.setEntry(0, 2, *macro::EncodeLink(5));
    m.setEntry(64, 1, *macro::EncodeAccessory(2044, false));
    m.setEntry(64, 10, *macro::EncodeLink(65));
    m.MacroDescription[64] = QStringLiteral("Yard throat");
    m.MacroColour[64] = QStringLiteral("C5");
    m.MacroColour[65] = QStringLiteral("C4");
    return m;
}

// A line as the file layout lays it down: ":R", the number, ten groups.
QString routeLine(int macroNo, const QStringList &groups)
{
    QStringList all = groups;
    while (all.size() < 10)
        all << QStringLiteral("0000");
    return QStringLiteral(":R") + macro::threeDigits(macroNo) + u' ' + all.join(u' ') + kCrLf;
}

} // namespace

TEST(RouteListFile, WrittenAsLaidDownAndReadBack)
{
    MacroState m = sample();
    const QString text = fileText(m, MacroFileKind::RouteList, 64);
    // 64 entry lines of 57, 64 description lines, the closing CR LF.
    QString expected = routeLine(64, {QStringLiteral("BF8E"), "0000", "0000", "0000", "0000", "0000", "0000", "0000",
                                      "0000", QStringLiteral("FF41")});
    for (int n = 65; n < 128; ++n)
        expected += routeLine(n, {});
    expected += QStringLiteral("Yard throat::C5") + kCrLf + QStringLiteral("::C4") + kCrLf;
    for (int n = 66; n < 128; ++n)
        expected += QStringLiteral("::C1") + kCrLf;
    expected += kCrLf;
    EXPECT_EQ(text, expected);
    EXPECT_EQ(m.MacroColour[66], QStringLiteral("C1")) << "an empty colour code is stored as written";

    const ReadResult r = read(text);
    ASSERT_TRUE(r.content) << r.error.toStdString();
    EXPECT_EQ(r.content->first, 64);
    EXPECT_EQ(r.content->last, 127);
    MacroState back;
    back.MacroSetEdited = 0b0010;
    back.markEdited(70);
    apply(back, *r.content);
    for (int n = 64; n < 128; ++n) {
        for (int j = 0; j < 20; ++j)
            ASSERT_EQ(back.MacroTable[n][j], m.MacroTable[n][j]) << n << ":" << j;
        EXPECT_EQ(back.MacroDescription[n], m.MacroDescription[n]);
        EXPECT_EQ(back.MacroColour[n], m.MacroColour[n]);
    }
    EXPECT_EQ(back.MacroSetEdited, 0);
    EXPECT_EQ(back.iStartMacro, 64);
    EXPECT_EQ(back.iEndMacro, 127);
    EXPECT_EQ(fileText(back, MacroFileKind::RouteList, 64), text) << "written again byte for byte";
}

TEST(RouteListFile, DescriptionsAndShortLists)
{
    // Sixteen entry lines only (914 characters): no description section, descriptions untouched.
    QString text;
    for (int n = 0; n < 16; ++n)
        text += routeLine(n, {QStringLiteral("81f9")});
    text += kCrLf;
    ASSERT_EQ(text.size(), 914);
    const ReadResult r = read(text);
    ASSERT_TRUE(r.content);
    EXPECT_EQ(r.content->last, 15);
    EXPECT_FALSE(r.content->hasDescriptions);
    EXPECT_EQ(std::uint8_t(r.content->bytes.at(1)), 0xF9) << "lower-case hex reads as upper";

    // A description holding "::" itself keeps it; the code is the one at the end of the line.
    MacroState m;
    m.MacroDescription[3] = QStringLiteral("A::B");
    m.MacroColour[3] = QStringLiteral("C7");
    const ReadResult d = read(fileText(m, MacroFileKind::RouteList, 0));
    ASSERT_TRUE(d.content);
    EXPECT_EQ(d.content->descriptions.at(3), QStringLiteral("A::B"));
    EXPECT_EQ(d.content->colours.at(3), QStringLiteral("C7"));
}

TEST(MacroBackupFile, PowerProAndSmallLines)
{
    MacroState m = sample();
    const QString pro = fileText(m, MacroFileKind::PowerProBackup, 0);
    EXPECT_EQ(pro.size(), 3650);
    EXPECT_TRUE(pro.startsWith(QStringLiteral(":C800 81F9 FF05 0000 0000 0000 0000 0000 0000 0000 0000\r\n")));
    const QString set1 = fileText(m, MacroFileKind::PowerProBackup, 64);
    EXPECT_TRUE(set1.startsWith(QStringLiteral(":CD00 BF8E")));
    EXPECT_EQ(set1.mid(63 * 57, 6), QStringLiteral(":D1EC "));
    EXPECT_EQ(endAddress(MacroFileKind::PowerProBackup, 64), 0xD1FFu);
    const QString set3 = fileText(m, MacroFileKind::PowerProBackup, 192);
    EXPECT_EQ(set3.mid(63 * 57, 6), QStringLiteral(":DBEC "));

    // Small systems: 0E00..0EF0 whatever the first macro; links renumbered from it, others emptied.
    MacroState s;
    s.setEntry(40, 1, *macro::EncodeLink(45));
    s.setEntry(40, 2, *macro::EncodeLink(100));
    s.setEntry(41, 1, *macro::EncodeLink(39));
    s.setEntry(41, 2, *macro::EncodeLink(40));
    s.setEntry(41, 3, *macro::EncodeLink(55));
    s.setEntry(42, 9, *macro::EncodeAccessory(1, true));
    const QString small = fileText(s, MacroFileKind::SmallBackup, 40);
    EXPECT_EQ(small.size(), 754);
    EXPECT_TRUE(small.startsWith(QStringLiteral(":0E00 FF05 0000 0000 0000 0000 0000 0000 0000\r\n"
                                                ":0E10 0000 FF00 FF0F 0000 0000 0000 0000 0000\r\n"
                                                ":0E20 0000 0000 0000 0000 0000 0000 0000 0000\r\n")));
    EXPECT_EQ(small.mid(15 * 47, 6), QStringLiteral(":0EF0 "));
    EXPECT_EQ(s.entry(40, 1), *macro::EncodeLink(45)) << "the table keeps its own links";
}

TEST(MacroBackupFile, PowerProBackupsLoad)
{
    MacroState m = sample();
    const ReadResult r = read(fileText(m, MacroFileKind::PowerProBackup, 192));
    ASSERT_TRUE(r.content);
    EXPECT_EQ(r.content->first, 192);
    EXPECT_EQ(r.content->last, 255);
    EXPECT_EQ(r.content->startAddr, 0xD700u);

    // All 256 macros, and anything after them cut away.
    QString all;
    for (int k = 0; k < 4; ++k)
        all += powerProLines(m, 64 * k);
    all += kCrLf;
    ASSERT_EQ(all.size(), 14594);
    const ReadResult whole = read(all + QStringLiteral(":DC00 garbage\r\n"));
    ASSERT_TRUE(whole.content) << whole.error.toStdString();
    EXPECT_EQ(whole.content->last, 255);
    EXPECT_EQ(std::uint8_t(whole.content->bytes.at(64 * 20)), 0xBF);

    // Plain lines of 16 bytes: 80 lines for 64 macros.
    QString plain;
    for (int n = 0; n < 80; ++n)
        plain += QStringLiteral("%1  00000000  00000000  00000000  0000%2\r\n")
                     .arg(0xC800 + 16 * n, 4, 16, QLatin1Char('0'))
                     .arg(n, 4, 16, QLatin1Char('0'))
                     .toUpper();
    plain += kCrLf;
    const ReadResult p = read(plain);
    ASSERT_TRUE(p.content) << p.error.toStdString();
    EXPECT_EQ(p.content->first, 0);
    EXPECT_EQ(p.content->last, 63);
}

// Every damaged file is refused whole, with the message the user sees.
TEST(MacroFilesDamaged, RefusedWhole)
{
    MacroState m = sample();
    const QString route = fileText(m, MacroFileKind::RouteList, 0);
    const QString pro = fileText(m, MacroFileKind::PowerProBackup, 0);
    QString longDescription = route;
    longDescription.replace(64 * 57, 4,
                            QStringLiteral("A description far longer than twenty-four characters::C1").repeated(40));
    QString noDescriptions = route.left(64 * 57 + 2 * 6); // two description lines only, the file cut short
    noDescriptions += kCrLf;

    struct Case {
        QString name, text, error;
    };
    const Case cases[] = {
        {"route list out of sequence", QString(route).replace(57 * 5 + 2, 3, QStringLiteral("009")),
         "Sequence Error in Route List File"},
        {"route list past macro 255", routeLine(255, {}) + routeLine(256, {}) + kCrLf,
         "Address / Data Error in Backup File - Error 13"},
        {"descriptions too long", longDescription, "Sequence Error in Route List File"},
        {"description section cut short", noDescriptions, "Address / Data Error in Backup File - Error 13"},
        {"not hex", QString(route).replace(7, 1, u'G'), "Address / Data Error in Backup File - Error 13"},
        {"backup address skips", QString(pro).replace(57 * 3 + 1, 4, QStringLiteral("C83D")),
         "Address Error in Backup File"},
        {"small-system backup", fileText(m, MacroFileKind::SmallBackup, 0), "Not a Macro Backup File"},
        {"unaligned start", QString(pro).replace(1, 4, QStringLiteral("C801")), "Not a Macro Backup File"},
        {"past the macro area", fileText(m, MacroFileKind::PowerProBackup, 0).replace(1, 4, QStringLiteral("D714")),
         "Not a Macro Backup File"},
        {"empty file", QString(), "Address / Data Error in Backup File - Error 13"},
        {"no line ends", QStringLiteral(":C800 81F9"), "Address / Data Error in Backup File - Error 13"},
        // A first number below the table would index before it: every form of one is refused.
        {"route list from macro -1", routeLine(-1, {}) + routeLine(0, {}) + kCrLf,
         "Address / Data Error in Backup File - Error 13"},
        {"route list from macro -99",
         [] {
             QString t;
             for (int n = -99; n < -35; ++n)
                 t += routeLine(n, {});
             return t + kCrLf;
         }(),
         "Address / Data Error in Backup File - Error 13"},
        {"signed first number", QString(routeLine(1, {}) + kCrLf).replace(2, 3, QStringLiteral("+01")),
         "Address / Data Error in Backup File - Error 13"},
        {"blank in the first number", QString(routeLine(1, {}) + kCrLf).replace(2, 3, QStringLiteral(" 01")),
         "Address / Data Error in Backup File - Error 13"},
    };
    for (const Case &c : cases) {
        const ReadResult r = read(c.text);
        EXPECT_FALSE(r.content) << c.name.toStdString();
        EXPECT_EQ(r.error, c.error) << c.name.toStdString();
        EXPECT_EQ(r.title, QStringLiteral("Incorrect File Format")) << c.name.toStdString();
    }
}

TEST(MacroFilesDamaged, ContentOutsideTheTableIsNotApplied)
{
    MacroState m = sample();
    const MacroState before = m;
    Content below;
    below.first = -1;
    below.last = 0;
    below.bytes = QByteArray(40, '\x11');
    Content above;
    above.first = 250;
    above.last = 256;
    above.bytes = QByteArray(140, '\x11');
    Content short20;
    short20.first = 0;
    short20.last = 1;
    short20.bytes = QByteArray(20, '\x11');
    for (const Content &c : {below, above, short20}) {
        EXPECT_FALSE(apply(m, c)) << c.first << ".." << c.last;
        EXPECT_EQ(m.MacroTable, before.MacroTable);
    }
}

TEST(MacroFileNames, ByKindAndSystem)
{
    const QDate d(2026, 12, 13);
    EXPECT_EQ(defaultName(MacroFileKind::RouteList, 64, nce::SystemKind::PowerPro, d),
              QStringLiteral("RouteList-064-127-Backup-13-Dec-26.rbk"));
    EXPECT_EQ(defaultName(MacroFileKind::PowerProBackup, 0, nce::SystemKind::PowerPro, d),
              QStringLiteral("NCE-PwrPro-Macro-000-063-Backup-13-Dec-26.mbk"));
    // The route macro window numbers the small stations' macros with three digits too.
    EXPECT_EQ(defaultName(MacroFileKind::SmallBackup, 40, nce::SystemKind::SB5, d),
              QStringLiteral("NCE-SmBst5-Macro-040-055-Backup-13-Dec-26.mbk"));
    EXPECT_EQ(defaultName(MacroFileKind::SmallBackup, 0, nce::SystemKind::DccTwin, d),
              QStringLiteral("NCE-DCCTwn-Macro-000-015-Backup-13-Dec-26.mbk"));
    EXPECT_EQ(defaultName(MacroFileKind::SmallBackup, 0, nce::SystemKind::PowerCab, d),
              QStringLiteral("NCE-PwrCab-Macro-000-015-Backup-13-Dec-26.mbk"));
    // The NCE menu's backup of a small station's own sixteen macros: two digits.
    EXPECT_EQ(stationBackupName(nce::SystemKind::PowerCab, d),
              QStringLiteral("NCE-PwrCab-Macro-00-15-Backup-13-Dec-26.mbk"));
    EXPECT_EQ(stationBackupName(nce::SystemKind::SB5, d),
              QStringLiteral("NCE-SmBst5-Macro-00-15-Backup-13-Dec-26.mbk"));
    EXPECT_EQ(stationBackupName(nce::SystemKind::DccTwin, d),
              QStringLiteral("NCE-DCCTwn-Macro-00-15-Backup-13-Dec-26.mbk"));
}
