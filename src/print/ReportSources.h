// Where the print window finds what its reports read: the item list's rows and items, the route macro window,
// the AIU allocation, the accessory and block tables and the files they came from. The program's attachment
// reads the live parts; tests give fixed data.
#pragma once

#include "print/ListReports.h"
#include "print/ReportInputs.h"

class ReportSources
{
public:
    virtual ~ReportSources() = default;
    virtual ItemRows itemRows() const = 0;
    virtual bool itemListLoaded() const = 0;
    // The route macro window is loaded (shown or hidden).
    virtual bool routeMacrosLoaded() const = 0;
    virtual ListReports::MacroGrid macroGrid() const = 0;
    virtual bool aiuAllocLoaded() const = 0;
    virtual ListReports::AiuReportData aiuData() const = 0;
    virtual bool mimicSetLoaded() const = 0;
    virtual QString mimicSetFile() const = 0;
    virtual const TurnoutTables &turnouts() const = 0;
    virtual const BlockTables &blocks() const = 0;
};
