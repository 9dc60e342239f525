// A report of fixed pages: a bold heading on every page, body lines, blank lines that fill a short page, one empty
// line and the page line at the foot. The item summary and the four list reports are laid out into one and then
// rendered for the printer, an RTF file or a plain-text file, so the three targets always hold the same pages.
#pragma once

#include "print/PrintSurface.h"

#include <QDate>
#include <QString>
#include <QVector>

class ReportFile;

struct PagedReport {
    struct Line {
        QString text;
        bool bold = false;
    };
    using Page = QVector<Line>;

    // Heading lines at the top of every page (none for a report whose blocks carry their own headings).
    QString heading;
    // Printer and text: an empty line follows the heading. RTF shows it in any case.
    bool headingBlank = true;
    // RTF: the heading's own line ends before "\b0\par\par" (the heading text holds a line break).
    bool rtfHeadingBreak = false;
    // Body lines a page holds before its fill.
    int linesPerPage = 0;
    QVector<Page> pages;

    bool landscape = false;
    bool a4 = true;
    int width = 81;
    QDate date;
    QString path; // the source file, whole: the page line shows it shortened
    int pathLimit = 47;
    int pathHead = 16;

    // Pages of at most linesPerPage lines each; no lines, no page.
    void paginate(const QVector<Line> &lines);

    void writeText(ReportFile &file) const;
    void writeRtf(ReportFile &file) const;
    void print(PrintSurface &surface) const;
};
