// The four list reports: route macros, AIU allocations, turnouts and track blocks. Each is laid out once into
// the pages of the list frame (printer, RTF and plain text) or written as CSV rows.
#pragma once

#include "print/PagedReport.h"

#include <QDate>
#include <QString>

#include <array>
#include <cstdint>

class ReportFile;
struct AiuTables;
struct BlockTables;
struct TurnoutTables;

namespace ListReports {

// The route macro window's grid as shown: per macro its selection mark, description, colour code and the ten
// entries' texts.
struct MacroGrid {
    struct Macro {
        bool selected = false;
        QString description;
        QString colour;
        std::array<QString, 10> entries;
    };
    std::array<Macro, 256> macros;
    QString routeList;
};

// The allocation as the AIU report reads it.
struct AiuReportData {
    const AiuTables *aiu = nullptr;
    const TurnoutTables *turnouts = nullptr;
    const BlockTables *blocks = nullptr;
    int allocCount = 0;
    std::array<std::uint8_t, 64> detected{};
    int detectedCount = 0;
};

QString aiuInput(int word); // "AA-II"
QString colourName(const QString &code);
QString printedEntry(const QString &shown);

PagedReport routeMacros(const MacroGrid &grid, bool a4, bool currentSelection, const QDate &date);
void routeMacrosCsv(ReportFile &file, const MacroGrid &grid, bool currentSelection, const QDate &date);

PagedReport aiuAllocations(const AiuReportData &data, bool a4, const QDate &date);
void aiuAllocationsCsv(ReportFile &file, const AiuReportData &data, const QDate &date);

// `path`: the list file the page line names.
PagedReport turnouts(const TurnoutTables &tables, bool a4, const QString &path, const QDate &date);
void turnoutsCsv(ReportFile &file, const TurnoutTables &tables, const QString &path, const QDate &date);

PagedReport trackBlocks(const BlockTables &blocks, bool a4, const QString &path, const QDate &date);
void trackBlocksCsv(ReportFile &file, const BlockTables &blocks, const QString &path, const QDate &date);

} // namespace ListReports
