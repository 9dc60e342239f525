// The printer as the report writers drive it: one document of fixed-pitch lines, page by page. The program's
// surface paints on a QPrinter (or any paged paint device); tests record the lines and pages.
#pragma once

#include <QString>
#include <QVector>

struct Span {
    QString text;
    bool bold = false;
    bool italic = false;
};
using Spans = QVector<Span>;

class PrintSurface
{
public:
    virtual ~PrintSurface() = default;
    // Before the first line: the page's orientation. Nothing is sent until a line is printed.
    virtual void begin(bool landscape) = 0;
    // One line at the left margin, the next line below it.
    virtual void printLine(const Spans &spans) = 0;
    virtual void newPage() = 0;
    // Ends the document, which sends it; a document without a line sends nothing.
    virtual void end() = 0;
    // A failure of the device (no printer, a device that cannot be opened), empty when all went well.
    virtual QString error() const { return {}; }

    void printLine(const QString &text, bool bold = false) { printLine(Spans{Span{text, bold, false}}); }
};
