// The sheet of one item in the item details report: identity, addresses, configuration, controller, the named
// CVs, and by kind the speed table chart and function map of a locomotive, the members of a consist or the
// outputs of an accessory. Built once as lines of bold labels and regular values; the printer, RTF and text
// writers only carry the same lines into their target.
#pragma once

#include "print/PrintSurface.h"
#include "print/ReportInputs.h"

#include <QDate>
#include <QVector>

struct SheetLine {
    enum class Form {
        Description, // the bold label, the description in bold italics
        Labelled,    // bold label, regular value, repeated
        BoldWhole,   // a heading line, bold as a whole
        Blank,       // an empty line of the sheet, written as its blanks
        Plain,       // a regular line (an accessory's output row)
    };
    Form form = Form::Labelled;
    Spans spans;

    QString text() const;
};

struct ItemSheet {
    enum class Kind { Locomotive, Consist, Accessory };
    Kind kind = Kind::Locomotive;
    QString typeText; // 25 characters
    QString tag;      // 5 characters: " Loco", " Cnst", "Mul'L", "Mul'R", "Mul'M", " Acsy", " None"
    QVector<SheetLine> lines;
    QString footer;        // "Page 1 ..." with the date, tag and the addresses in use
    QString activeAddress; // the address the sheet marks with ">"
    int outputRows = 0;    // an accessory's output rows (at least 4)

    // `rows` is the list the consist members are looked up in.
    static ItemSheet build(const clsItem &item, const ItemRows &rows, const QDate &date);
    static Kind kindOf(const clsItem &item);
};
