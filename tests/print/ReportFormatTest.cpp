#include "print/ReportFormat.h"

#include <gtest/gtest.h>

#include <QLocale>

using namespace report;

namespace {

struct PageCase {
    int page;
    const char *start;
};

TEST(ReportFormatTest, PageNumberTakesColumnsFromSixAndPrintedStaysInColumnEleven)
{
    QLocale::setDefault(QLocale::c());
    const PageLine line(81, QDate(2026, 12, 4), QStringLiteral("/x.itl"), false);
    for (const PageCase &c :
         {PageCase{1, "Page 1    Printed : 04 Dec 2026"}, PageCase{9, "Page 9    Printed : 04 Dec 2026"},
          PageCase{10, "Page 10   Printed : 04 Dec 2026"}, PageCase{100, "Page 100  Printed : 04 Dec 2026"}}) {
        const QString text = line.forPage(c.page);
        EXPECT_EQ(text.left(31), QLatin1String(c.start)) << c.page;
        EXPECT_EQ(text.size(), 81);
        EXPECT_TRUE(text.endsWith(QLatin1String("/x.itl")));
    }
}

TEST(ReportFormatTest, LongPathsAreShortenedToEndInTheLastColumn)
{
    const QString p46 = QStringLiteral("/") + QString(45, u'a');
    const QString p47 = QStringLiteral("/0123456789abcde") + QString(31, u'z');
    const PageLine whole(81, QDate(2026, 1, 1), shortenPath(p46, 47, 16), false);
    EXPECT_EQ(whole.forPage(1).mid(35), p46);
    const QString shown = shortenPath(p47, 47, 16);
    EXPECT_EQ(shown, p47.left(16) + QStringLiteral("..") + p47.right(29));
    const PageLine cut(81, QDate(2026, 1, 1), shown, false);
    EXPECT_EQ(cut.forPage(1).mid(34), shown);
    EXPECT_EQ(shortenPath(QString(80, u'a'), 76, 30).size(), 76);
}

TEST(ReportFormatTest, RtfPageLineEscapesThePathAndKeepsItsShownWidth)
{
    const PageLine line(81, QDate(2026, 1, 1), QStringLiteral("C:\\Lists\\{A}.itl"), true);
    const QString text = line.forPage(12);
    EXPECT_EQ(text.size(), 81 + 4);
    EXPECT_TRUE(text.endsWith(QLatin1String("C:\\\\Lists\\\\\\{A\\}.itl")));
    EXPECT_EQ(text.left(20), QLatin1String("Page 12   Printed : "));
    // As a reader shows it: 81 columns, "Page" in the first, the name ending in the last.
    QString shown = text;
    shown.replace(QLatin1String("\\\\"), QLatin1String("\\")).replace(QLatin1String("\\{"), QLatin1String("{"));
    shown.replace(QLatin1String("\\}"), QLatin1String("}"));
    EXPECT_EQ(shown.size(), 81);
    EXPECT_TRUE(shown.startsWith(QLatin1String("Page 12")));
    EXPECT_TRUE(shown.endsWith(QLatin1String("C:\\Lists\\{A}.itl")));
}

TEST(ReportFormatTest, CsvFieldsAreQuotedOnlyWhenTheyMustBe)
{
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("Class 66 {Freight}"), QStringLiteral("Class 66 {Freight}")},
        {QStringLiteral(" "), QStringLiteral(" ")},
        {QStringLiteral("GP9, \"Road\" {Sw}\\1752"), QStringLiteral("\"GP9, \"\"Road\"\" {Sw}\\1752\"")},
        {QStringLiteral("6\" scale"), QStringLiteral("\"6\"\" scale\"")},
        {QStringLiteral("two\nlines"), QStringLiteral("\"two\nlines\"")},
    };
    for (const auto &[field, written] : cases)
        EXPECT_EQ(csvField(field), written) << field.toStdString();
}

TEST(ReportFormatTest, RtfTextEscapesBracesBackslashesAndEightBitCharacters)
{
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("{Sw}\\1752"), QStringLiteral("\\{Sw\\}\\\\1752")},
        {QStringLiteral("Caf\u00e9 \u00bd"), QStringLiteral("Caf\\'e9 \\'bd")},
        {QStringLiteral("\u20ac5"), QStringLiteral("\\'805")},
        {QStringLiteral("\u03a9"), QStringLiteral("\\u937?")},
    };
    for (const auto &[text, written] : cases) {
        EXPECT_EQ(rtfEscape(text), written) << written.toStdString();
        EXPECT_EQ(rtfEscapeCount(text), written.size() - text.size());
    }
    // The page line keeps its shown width whatever the path holds.
    const PageLine line(81, QDate(2026, 1, 1), QStringLiteral("/Caf\u00e9.itl"), true);
    EXPECT_EQ(line.forPage(1).size(), 81 + 3);
    EXPECT_TRUE(line.forPage(1).endsWith(QLatin1String("/Caf\\'e9.itl")));
}

TEST(ReportFormatTest, ByteToBits)
{
    struct Case {
        int value;
        char separator;
        const char *bits;
    };
    for (const Case &c : {Case{0, ':', "0000:0000"}, Case{255, ':', "1111:1111"}, Case{128, '-', "1000-0000"},
                          Case{5, ':', "0000:0101"}})
        EXPECT_EQ(byteToBits(c.value, QLatin1Char(c.separator)), QLatin1String(c.bits)) << c.value;
}

} // namespace
