// The item details report: per chosen item its sheet on a page of its own, then, with "Print CV Values", the
// pages of its chosen CV blocks. One layout walks the items and pages; the printer, RTF and plain-text targets
// only render its lines, fills, footers and page breaks. The CSV export carries the identification and the CV
// rows without pages.
#pragma once

#include "print/ReportInputs.h"

class CvCatalogue;
class PrintSurface;
class ReportFile;

namespace ItemDetailsReport {

// Lines of a page before its footer.
inline int pageLength(bool a4) { return a4 ? 64 : 60; }

void print(PrintSurface &surface, const ItemRows &rows, const ReportChoices &choices, const QDate &date,
           const CvCatalogue &catalogue);
void writeRtf(ReportFile &file, const ItemRows &rows, const ReportChoices &choices, const QDate &date,
              const CvCatalogue &catalogue);
void writeText(ReportFile &file, const ItemRows &rows, const ReportChoices &choices, const QDate &date,
               const CvCatalogue &catalogue);
void writeCsv(ReportFile &file, const ItemRows &rows, const ReportChoices &choices, const QDate &date,
              const CvCatalogue &catalogue);

} // namespace ItemDetailsReport
