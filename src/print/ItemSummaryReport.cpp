/*
 * Lays out the item summary in fixed columns. descWidth sets the description width by orientation,
 * bodyLine fits one list row into it, and layout fills pages with the rows the choices take.
 * writeCsv writes the same taken rows, with the description followed by columns 1 to 6, without
 * pages.
 */
#include "print/ItemSummaryReport.h"

#include "print/ReportFile.h"
#include "print/ReportFormat.h"

using namespace report;

namespace ItemSummaryReport {

int linesPerPage(bool a4, bool landscape)
{
    if (landscape)
        return a4 ? 40 : 42;
    return a4 ? 62 : 58;
}

static int descWidth(bool landscape) { return landscape ? 66 : 37; }

QString heading(bool landscape)
{
    return fit(QStringLiteral("Description"), descWidth(landscape)) +
           QStringLiteral("Type      Flags PrAddr ExtAddr Control SpSts");
}

QString bodyLine(const ListRow &row, bool landscape)
{
    const int d = descWidth(landscape);
    QString line = blanks(d + 44);
    // A description that is too long is cut to d-3 characters plus '..'. With d = 37, a
    // 40-character text becomes 34 + 2 = 36 characters, the width put allows.
    const QString desc = row.text.size() > d - 3 ? row.text.left(d - 3) + QStringLiteral("..") : row.text;
    put(line, 1, desc, d - 1);
    put(line, d + 1, row.cols[1], 9);
    put(line, d + 11, row.cols[2], 3);
    // Accessory rows start the primary address one column earlier and one character wider.
    if (row.cols[1].startsWith(u'A'))
        put(line, d + 17, row.cols[3], 5);
    else
        put(line, d + 18, row.cols[3], 4);
    put(line, d + 24, row.cols[4], 5);
    // The controller closes up: its third and sixth characters are taken out.
    QString control = row.cols[5].left(8);
    if (control.size() >= 6)
        control.remove(5, 1);
    if (control.size() >= 3)
        control.remove(2, 1);
    put(line, d + 32, control, 6);
    put(line, d + 41, row.cols[6], 3);
    return line;
}

PagedReport layout(const ItemRows &rows, const ReportChoices &choices, const QDate &date)
{
    PagedReport r;
    r.landscape = choices.landscape;
    r.a4 = choices.a4;
    r.width = descWidth(choices.landscape) + 44;
    r.date = date;
    r.path = rows.itemListFile;
    r.pathLimit = choices.landscape ? 76 : 47;
    r.pathHead = choices.landscape ? 30 : 16;
    r.heading = heading(choices.landscape);
    r.rtfHeadingBreak = true;
    // One line of each page is held back, so pages carry one body line fewer than linesPerPage.
    r.linesPerPage = linesPerPage(choices.a4, choices.landscape) - 1;
    size_t next = 0;
    while (next < rows.rows.size()) {
        PagedReport::Page page;
        // Rows that are not taken are consumed without using a line. If rows remain but none of
        // them is taken, they still form one empty page; an empty list forms no pages.
        while (page.size() < r.linesPerPage && next < rows.rows.size()) {
            const ListRow &row = rows.rows[next++];
            if (rows.taken(row, choices.items))
                page.append({bodyLine(row, choices.landscape), false});
        }
        r.pages.append(page);
    }
    return r;
}

void writeCsv(ReportFile &file, const ItemRows &rows, const ReportChoices &choices, const QDate &date)
{
    file.line(QStringLiteral(" , , , , , , "));
    // The line with the list file and printed date appears only when the list has rows.
    if (!rows.rows.empty()) {
        file.line(csvField(rows.itemListFile) + QStringLiteral(",Printed : ") + csvField(printedDate(date)) +
                  QStringLiteral(",,,,,"));
        file.line(QString());
    }
    file.line(QStringLiteral("Description,Type,Flags,PrAddr,ExtAddr,Control,SpSts"));
    for (const ListRow &row : rows.rows) {
        if (!rows.taken(row, choices.items))
            continue;
        QStringList fields{csvField(row.text)};
        for (int c = 1; c <= 6; ++c)
            fields << csvField(row.cols[size_t(c)]);
        file.line(fields.join(u','));
    }
}

} // namespace ItemSummaryReport
