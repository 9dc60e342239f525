// One AIU input report of the server: AIU number, the input word just read and the bits changed.
#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <optional>

class AiuLayout;

struct AiuReport {
    int aiu = 0;
    quint16 word = 0;
    quint16 changed = 0;

    // 10 hex digits; anything else is no report.
    static std::optional<AiuReport> parse(const QString &text);
};

// What the windows must redraw after a report was applied.
struct AiuReportEffects {
    QList<int> blocks;               // blocks whose occupancy changed, in input order
    QList<int> turnouts;             // turnouts (or linked turnouts) whose sensed position changed
    QList<QPair<int, QChar>> sensed; // turnout and its sensed letter, for the accessory panels watching it
};

// Applies a report to the layout tables. Unallocated inputs and out-of-range numbers are skipped.
AiuReportEffects applyAiuReport(const AiuReport &report, AiuLayout &layout);

class MorvaneState;
// Clears the "reported" mark of every detected AIU's record (the AIUs the scan found), so that its next report,
// forced or not, applies every input again (after a new allocation or mimic set). The records are the link's:
// this is how the allocation and the mimic panels ask for it.
void clearAiuReportMarks(MorvaneState &state);
