// The item summary: one fixed-column line per shown row of the item list, in the view's order, on standard pages;
// or the same rows as comma-separated values.
#pragma once

#include "print/PagedReport.h"
#include "print/ReportInputs.h"

class ReportFile;

namespace ItemSummaryReport {

// Lines per page of the standard page (at most one fewer body lines).
int linesPerPage(bool a4, bool landscape);
QString heading(bool landscape);
QString bodyLine(const ListRow &row, bool landscape);

PagedReport layout(const ItemRows &rows, const ReportChoices &choices, const QDate &date);
void writeCsv(ReportFile &file, const ItemRows &rows, const ReportChoices &choices, const QDate &date);

} // namespace ItemSummaryReport
