// The pieces every report is made of: fixed-column lines of a fixed-pitch font, zero-filled numbers, the page
// line with its page number and source path, the RTF envelope and escaping, and the bit pattern of a byte.
#pragma once

#include <QDate>
#include <QString>

namespace report {

inline const QString CRLF = QStringLiteral("\r\n");

// n in decimal, zero-filled to at least `digits` digits (a negative number keeps its sign).
QString zeros(int n, int digits);
// A text cut to `width` characters or filled with blanks to it.
QString fit(const QString &text, int width);
// Writes `text` into `line` from column `column` (counted from 1), at most `width` characters, never shifting
// the columns after it; the line is widened with blanks where it is too short.
void put(QString &line, int column, const QString &text, int width = -1);
QString blanks(int n);

// The date of printing: two-digit day, the locale's short month name, four-digit year.
QString printedDate(const QDate &date);
// The date in a proposed file name: dd-MMM-yy, C locale.
QString fileNameDate(const QDate &date);

// A path kept whole when shorter than `limit`; otherwise its first `head` characters, "..", and its last
// `limit - head - 2` characters.
QString shortenPath(const QString &path, int limit, int head);

// Literal text for RTF: backslashes and braces escaped, every character beyond ASCII written as its
// Windows-1252 byte (\'xx), or as \uN? when the code page has no byte for it.
QString rtfEscape(const QString &text);
// How many characters rtfEscape() adds.
int rtfEscapeCount(const QString &text);

// One CSV field: as it stands, or in double quotes with its quotes doubled when it holds a comma, a double
// quote or a line end, so that a spreadsheet reads it as one field.
QString csvField(const QString &text);

// "{\rtf1...": the font table line of every RTF report.
QString rtfPreamble();
// Paper size and margins; landscape exchanges width and height.
QString rtfPaper(bool a4, bool landscape);

// The eight bits of a byte, most significant first, with `separator` between the fourth and the fifth.
QString byteToBits(int value, QChar separator);

// "Page 1    Printed : " and the date from column 1, the source path ending in the last column. For RTF the
// path is escaped and the line widened by one blank per escaped character, so that it still shows `width`
// columns.
class PageLine
{
public:
    PageLine(int width, const QDate &date, const QString &shownPath, bool rtf);
    // The line with page number n written from column 6.
    QString forPage(int n) const;

private:
    QString m_line;
    int m_offset = 0;
};

// Page number n written over a footer or page line from column 6.
QString withPageNumber(QString line, int n, int offset = 0);

} // namespace report
