/*
 * Renders a PagedReport's prepared pages to three targets: a plain-text file, an RTF file and a
 * print surface. Each target writes the same sequence per page: the heading, the body lines, blank
 * lines filling up to linesPerPage, one empty line and the page line from PageLine. paginate must
 * run (or pages must be filled) before any writer.
 */
#include "print/PagedReport.h"

#include "print/ReportFile.h"
#include "print/ReportFormat.h"

using namespace report;

void PagedReport::paginate(const QVector<Line> &lines)
{
    // linesPerPage must be positive, or the loop does not advance. The last page keeps whatever is
    // left over, and an empty list gives no pages.
    for (qsizetype i = 0; i < lines.size(); i += linesPerPage)
        pages.append(lines.mid(i, linesPerPage));
}

void PagedReport::writeText(ReportFile &file) const
{
    const PageLine pageLine(width, date, shortenPath(path, pathLimit, pathHead), false);
    for (int p = 0; p < pages.size(); ++p) {
        // Text pages are separated by a single empty line rather than a form feed.
        if (p > 0)
            file.line(QString());
        if (!heading.isEmpty()) {
            file.line(heading);
            if (headingBlank)
                file.line(QString());
        }
        for (const Line &l : pages[p])
            file.line(l.text);
        // Pages longer than linesPerPage get no fill. Shorter pages are padded so the page line
        // sits in the same place on every page.
        for (qsizetype k = pages[p].size(); k < linesPerPage; ++k)
            file.line(QString());
        file.line(QString());
        file.line(pageLine.forPage(p + 1));
    }
}

void PagedReport::writeRtf(ReportFile &file) const
{
    const PageLine pageLine(width, date, shortenPath(path, pathLimit, pathHead), true);
    file.line(rtfPreamble());
    file.line(rtfPaper(a4, landscape));
    for (int p = 0; p < pages.size(); ++p) {
        // In RTF the heading is always followed by an empty paragraph, so headingBlank has no
        // effect here.
        if (!heading.isEmpty()) {
            if (rtfHeadingBreak) {
                file.line(QStringLiteral("\\b ") + rtfEscape(heading));
                file.line(QStringLiteral("\\b0\\par\\par"));
            } else {
                file.line(QStringLiteral("\\b ") + rtfEscape(heading) + QStringLiteral("\\b0\\par\\par"));
            }
        }
        for (const Line &l : pages[p])
            file.line(l.bold ? QStringLiteral("\\b ") + rtfEscape(l.text) + QStringLiteral("\\b0\\par")
                             : rtfEscape(l.text) + QStringLiteral("\\par"));
        if (pages[p].size() < linesPerPage)
            file.line(QStringLiteral("\\par").repeated(linesPerPage - pages[p].size()));
        // Every page but the last ends with a page break, so no trailing blank page is produced.
        file.line(QStringLiteral("\\par\\b ") + pageLine.forPage(p + 1) + QStringLiteral("\\b0\\par") +
                  (p + 1 < pages.size() ? QStringLiteral("\\page") : QString()));
    }
    // Closes the document after the last page.
    file.line(QStringLiteral("}"));
}

void PagedReport::print(PrintSurface &surface) const
{
    const PageLine pageLine(width, date, shortenPath(path, pathLimit, pathHead), false);
    // The orientation is set before any line, because the surface opens the device with the first
    // line.
    surface.begin(landscape);
    for (int p = 0; p < pages.size(); ++p) {
        if (p > 0)
            surface.newPage();
        if (!heading.isEmpty()) {
            surface.printLine(heading, true);
            if (headingBlank)
                surface.printLine(QString());
        }
        for (const Line &l : pages[p])
            surface.printLine(l.text, l.bold);
        for (qsizetype k = pages[p].size(); k < linesPerPage; ++k)
            surface.printLine(QString());
        surface.printLine(QString());
        surface.printLine(pageLine.forPage(p + 1), true);
    }
    surface.end();
}
