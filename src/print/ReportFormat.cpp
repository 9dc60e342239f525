/*
 * Builds the pieces of fixed-column reports: zero-filled numbers, texts cut or padded to a width,
 * and put, which overwrites a span of a line in place without moving later columns. PageLine
 * assembles the page heading once with put, escaped for RTF where asked. forPage then stamps each
 * page's number into a copy through withPageNumber. rtfEscapeCount measures how much longer
 * rtfEscape makes a text, which keeps the path at the heading's end.
 */
#include "print/ReportFormat.h"

#include "items/Windows1252.h"

#include <QLocale>

namespace report {

QString zeros(int n, int digits)
{
    // The minus sign is not counted among the digits: zeros(-5, 3) gives "-005", and zeros(42, 1)
    // gives "42".
    if (n < 0)
        return QLatin1Char('-') + QString::number(-n).rightJustified(digits, QLatin1Char('0'));
    return QString::number(n).rightJustified(digits, QLatin1Char('0'));
}

QString fit(const QString &text, int width) { return text.left(width).leftJustified(width, QLatin1Char(' ')); }

QString blanks(int n) { return QString(qMax(0, n), QLatin1Char(' ')); }

void put(QString &line, int column, const QString &text, int width)
{
    const QString t = width < 0 ? text : text.left(width);
    const int start = column - 1;
    if (line.size() < start + t.size())
        line = line.leftJustified(start + int(t.size()), QLatin1Char(' '));
    line.replace(start, t.size(), t);
}

QString printedDate(const QDate &date)
{
    return QStringLiteral("%1 %2 %3")
        .arg(zeros(date.day(), 2), QLocale().monthName(date.month(), QLocale::ShortFormat), zeros(date.year(), 4));
}

QString fileNameDate(const QDate &date) { return QLocale::c().toString(date, QStringLiteral("dd-MMM-yy")); }

QString shortenPath(const QString &path, int limit, int head)
{
    if (path.size() < limit)
        return path;
    // A path of exactly limit characters is shortened too; limit 10 with head 3 keeps 3
    // characters, "..", and the last 5.
    return path.left(head) + QStringLiteral("..") + path.right(limit - head - 2);
}

QString rtfEscape(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        if (c == u'\\' || c == u'{' || c == u'}') {
            out += u'\\';
            out += c;
        } else if (c.unicode() < 0x80) {
            out += c;
        } else if (const QString one(c); Windows1252::holds(one)) {
            out += QStringLiteral("\\'%1").arg(quint8(Windows1252::encode(one).at(0)), 2, 16, QLatin1Char('0'));
        } else {
            out += QStringLiteral("\\u%1?").arg(qint16(c.unicode()));
        }
    }
    return out;
}

// A brace or backslash adds one character and a \'xx escape adds three.
int rtfEscapeCount(const QString &text) { return int(rtfEscape(text).size() - text.size()); }

QString csvField(const QString &text)
{
    if (!text.contains(u',') && !text.contains(u'"') && !text.contains(u'\r') && !text.contains(u'\n'))
        return text;
    QString quoted = text;
    quoted.replace(u'"', QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

QString rtfPreamble()
{
    return QStringLiteral("{\\rtf1\\ansi\\deff0\\deflang1033{\\fonttbl{\\f0\\fmodern Courier New;"
                          "\\fcharset0\\fprq1}}\\f0\\fs20\\pgnstart1");
}

QString rtfPaper(bool a4, bool landscape)
{
    // Sizes in twips: 11906 by 16838 is A4 and 12240 by 15840 is Letter; the margins are 1080 left
    // and top, 720 right and bottom.
    const int w = a4 ? 11906 : 12240, h = a4 ? 16838 : 15840;
    return QStringLiteral("\\paperw%1\\paperh%2\\margl1080\\margr720\\margt1080\\margb720")
        .arg(landscape ? h : w)
        .arg(landscape ? w : h);
}

QString byteToBits(int value, QChar separator)
{
    QString bits;
    for (int b = 7; b >= 0; --b) {
        // byteToBits(0xA5, ' ') gives "1010 0101"; bits above the eighth are not read.
        bits += (value >> b) & 1 ? u'1' : u'0';
        if (b == 4)
            bits += separator;
    }
    return bits;
}

PageLine::PageLine(int width, const QDate &date, const QString &shownPath, bool rtf)
{
    // The locale's month name may hold characters beyond ASCII too.
    const QString printed = rtf ? rtfEscape(printedDate(date)) : printedDate(date);
    const QString path = rtf ? rtfEscape(shownPath) : shownPath;
    const int extra = rtf ? rtfEscapeCount(shownPath) + rtfEscapeCount(printedDate(date)) : 0;
    // The blanks that make up for the escapes go at the line's end: "Page" stays in column 1 and the escaped
    // name still ends the line, so a reader shows it as wide as the printed one.
    m_offset = 0;
    m_line = blanks(width + extra);
    put(m_line, 1, QStringLiteral("Page 1    Printed : "));
    put(m_line, 21, printed);
    if (!path.isEmpty())
        put(m_line, width + extra + 1 - int(path.size()), path);
}

QString PageLine::forPage(int n) const { return withPageNumber(m_line, n, m_offset); }

QString withPageNumber(QString line, int n, int offset)
{
    // With offset 0, a number of up to five digits overwrites only the blanks after "Page ", so
    // "Printed" stays in column 11.
    put(line, 6 + offset, QString::number(n));
    return line;
}

} // namespace report
