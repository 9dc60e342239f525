/*
 * Builds the four list reports (route macros, AIU allocations, turnouts and track blocks) from the
 * shown tables. Each report's rows are made once by a shared line builder with a CSV or
 * fixed-width flag. The fixed-width rows go into a PagedReport for the printer, RTF and text
 * targets, and the CSV rows go straight to a ReportFile. Both forms read the same records in the
 * same order, so they list the same entries.
 */
#include "print/ListReports.h"

#include "core/state/AiuTables.h"
#include "core/state/TurnoutTables.h"
#include "core/state/BlockTables.h"
#include "print/ReportFile.h"
#include "print/ReportFormat.h"

using namespace report;

namespace ListReports {

namespace {

// Portrait page set-up shared by three reports; only the body-line count differs between A4 and
// Letter.
PagedReport portrait(bool a4, int perPageA4, int perPageLetter, const QString &path, const QDate &date)
{
    PagedReport r;
    r.a4 = a4;
    r.linesPerPage = a4 ? perPageA4 : perPageLetter;
    r.path = path;
    r.date = date;
    return r;
}

// Three CSV title rows: the source path, the print date, then a separator row. Each title is
// padded with `commas` so it spans as many columns as the table below.
void titleRows(ReportFile &file, const QString &path, const QDate &date, const QString &commas,
               const QString &separator)
{
    file.line(csvField(path) + commas);
    file.line(csvField(QStringLiteral("Printed : ") + printedDate(date)) + commas);
    file.line(separator);
}

// Thirteen fields, one per column of the CSV macro header, so a blank row keeps the column count.
const QString kMacroBlankRow = QStringLiteral(" , , , , , , , , , , , , ");

// The macro choice: a macro line, or an empty text for the blank line of a run left out.
QVector<QString> macroLines(const MacroGrid &grid, bool currentSelection, bool csv)
{
    QVector<QString> out;
    // The two run flags are cleared only by a macro that is printed, so a run of skipped rows of
    // one kind gives a single blank line. An empty macro and an unselected one each start their
    // own run, so an unselected macro between empty ones can add a second blank.
    bool emptyRun = false, unselectedRun = false;
    for (int n = 0; n < 256; ++n) {
        const MacroGrid::Macro &m = grid.macros[size_t(n)];
        // With currentSelection, unselected macros are skipped before their entries are checked.
        if (currentSelection && !m.selected) {
            if (!unselectedRun)
                out.append(QString());
            unselectedRun = true;
            continue;
        }
        // A macro counts as empty when its first entry is empty, whatever the later entries hold.
        if (m.entries[0].isEmpty()) {
            if (!emptyRun)
                out.append(QString());
            emptyRun = true;
            continue;
        }
        emptyRun = unselectedRun = false;
        if (csv) {
            QString row = QString::number(n) + u',' + colourName(m.colour) + u',' + csvField(m.description) + u',';
            for (const QString &e : m.entries) {
                const QString p = printedEntry(e);
                // A single space stands in for an empty entry so the CSV field is not left bare.
                row += (p.isEmpty() ? QStringLiteral(" ") : csvField(p)) + u',';
            }
            out.append(row);
        } else {
            QString line =
                u' ' + zeros(n, 3) + QStringLiteral("  ") + fit(colourName(m.colour), 8) + fit(m.description, 25);
            for (const QString &e : m.entries)
                line += u' ' + fit(printedEntry(e), 5) + u' ';
            out.append(line);
        }
    }
    return out;
}

QString aiuField(const AiuReportData &d, int aiu, int input, QString *kindState, int *number, QString *name)
{
    // The input word is read as unsigned 16 bits. `input` is 1-based, hence the `- 1`.
    const int w = quint16(d.aiu->AIUInputs[size_t(aiu)][size_t(input - 1)]);
    QChar kind = u'T';
    int n = w;
    QString nm;
    // With bit 0x2000 set, the word names a block: bits 0x2000 and 0x0800 are cleared to give the
    // block number, and the name is read only when that number is in range.
    if (w & 0x2000) {
        kind = u'B';
        n = w & ~0x2000 & ~0x0800;
        if (n >= 0 && n < BlockTables::Blocks)
            nm = d.blocks->BlockNames[size_t(n)];
    } else if (w <= 3000) {
        if (w < TurnoutTables::Turnouts)
            nm = d.turnouts->OutputNames[size_t(w)];
    } else if (w - 3000 < TurnoutTables::Turnouts) {
        nm = d.turnouts->LinkNames[size_t(w - 3000)];
    }
    nm = nm.trimmed();
    // The state text follows the kind letter, giving for example "B" plus the stored state.
    const QString ks = kind + d.aiu->AIUInputStates[size_t(aiu)][size_t(input - 1)];
    // Each out-parameter may be null. The CSV writer asks for all three, and the paged report
    // passes null for all of them.
    if (kindState)
        *kindState = ks;
    if (number)
        *number = n;
    if (name)
        *name = nm;
    return u' ' + zeros(input, 2) + u' ' + zeros(n, 4) + QStringLiteral("  ") + ks + QStringLiteral("  ") + fit(nm, 24);
}

// The AIUs of the allocation in ascending order; places beyond those found give AIU 0.
QVector<int> aiuList(const AiuReportData &d)
{
    // Allocated AIUs are collected in ascending slot order, slots 0 to 63.
    QVector<int> found;
    for (int n = 0; n < 64; ++n)
        if (d.aiu->AIUAllocated[size_t(n)] != 0)
            found.append(n);
    QVector<int> out;
    // The list has min(allocCount, 64) places. If allocCount is larger than the number found, the
    // extra places repeat AIU 0. For example, allocCount 3 with AIUs 4 and 9 found gives 4, 9, 0.
    for (int k = 0; k < qMin(d.allocCount, 64); ++k)
        out.append(k < found.size() ? found[k] : 0);
    return out;
}

QString aiuHeading(const AiuReportData &d, int aiu)
{
    bool connected = false;
    // Only the first detectedCount entries of `detected` are searched, capped at the array's 64.
    for (int i = 0; i < qMin(d.detectedCount, 64); ++i)
        connected = connected || d.detected[size_t(i)] == aiu;
    return QStringLiteral("Auxiliary Input Unit : ") + zeros(aiu, 2) +
           (connected ? QStringLiteral(" - Connected") : QStringLiteral(" - Not Connected"));
}

QVector<QString> turnoutLines(const TurnoutTables &t, bool csv)
{
    QVector<QString> out;
    for (int a = 0; a < TurnoutTables::Turnouts; ++a) {
        const auto &rec = t.TurnoutTable[size_t(a)];
        // Records whose second word is zero are left out of the list.
        if (rec[1] == 0)
            continue;
        const QString name = fit(t.OutputNames[size_t(a)], 24);
        QString line = csv ? zeros(a, 4) + QStringLiteral(", ") + aiuInput(rec[3]) + u',' + csvField(name)
                           : QStringLiteral("  ") + zeros(a, 4) + QStringLiteral("  ") + aiuInput(rec[3]) + u' ' + name;
        const int flags = quint16(rec[0]);
        // Bit 0x1000 adds the linked half of the row. Bit 0x80 gives direction T, otherwise 0x4000
        // gives R, otherwise N.
        if (flags & 0x1000) {
            const QChar dir = (flags & 0x80) ? u'T' : (flags & 0x4000) ? u'R' : u'N';
            int number = 0, sense = 0;
            QString linked;
            // With bit 0x2000, the link belongs to this turnout: its number is a + 3000, its sense
            // is this record's fifth word, and its name comes from LinkNames.
            if (flags & 0x2000) {
                number = a + 3000;
                sense = rec[4];
                linked = t.LinkNames[size_t(a)];
            } else {
                // Otherwise, the low 11 bits of the fifth word name another turnout. That
                // turnout's own input word and output name fill the linked columns.
                number = rec[4] & 0x7FF;
                sense = t.TurnoutTable[size_t(number)][3];
                linked = t.OutputNames[size_t(number)];
            }
            if (csv)
                line += u',' + zeros(number, 4) + u',' + dir + QStringLiteral(", ") + aiuInput(sense) + u',' +
                        csvField(fit(linked, 24));
            else
                line += QStringLiteral("  ") + zeros(number, 4) + QStringLiteral("   ") + dir + QStringLiteral("  ") +
                        aiuInput(sense) + u' ' + fit(linked, 24);
        } else if (csv) {
            // Four empty CSV fields fill the linked columns so every turnout row has the header's
            // seven columns. The fixed-width row simply ends.
            line += QStringLiteral(",,,,");
        }
        out.append(line);
    }
    return out;
}

QVector<QString> blockLines(const BlockTables &b, bool csv)
{
    QVector<QString> out;
    for (int n = 0; n < BlockTables::Blocks; ++n) {
        const int w = quint16(b.BlockTable[size_t(n)]);
        const QString &name = b.BlockNames[size_t(n)];
        // A block is listed if it has an input word or a name. Only blocks with neither are
        // dropped.
        if (w == 0 && name.isEmpty())
            continue;
        out.append(csv ? zeros(n, 4) + QStringLiteral(", ") + aiuInput(w) + u',' + csvField(name)
                       : u' ' + zeros(n, 4) + QStringLiteral("   ") + aiuInput(w) + QStringLiteral("   ") + name);
    }
    return out;
}

// Body lines carry no bold. Only the heading and the page line are drawn bold.
QVector<PagedReport::Line> plain(const QVector<QString> &lines)
{
    QVector<PagedReport::Line> out;
    for (const QString &l : lines)
        out.append({l, false});
    return out;
}

} // namespace

QString aiuInput(int word)
{
    const int w = quint16(word);
    // Bits 4 to 9 give the AIU and the low 4 bits give the input. The input is shown 1-based,
    // except that AIU 0 keeps the raw index. For example, word 37 gives AIU 2 and index 5, shown
    // as "02-06", and word 5 gives "00-05".
    const int aiu = (w / 16) & 63, index = w & 15;
    return zeros(aiu, 2) + u'-' + zeros(aiu != 0 ? index + 1 : index, 2);
}

QString colourName(const QString &code)
{
    static const char *const names[] = {"White   ", "Red     ", "Orange  ", "Yellow  ", "Green   ",
                                        "Blue    ", "Cyan    ", "Magenta ", "Mauve   "};
    // An empty code means the first colour. Codes "C1" to "C9" select by their digit, so "C3"
    // gives "Orange  ". Any other code gives an empty text. Every name is padded to eight
    // characters.
    if (code.isEmpty())
        return QLatin1String(names[0]);
    if (code.size() == 2 && code[0] == u'C' && code[1] >= u'1' && code[1] <= u'9')
        return QLatin1String(names[code[1].unicode() - '1']);
    return {};
}

QString printedEntry(const QString &shown)
{
    // An entry starting with '>' keeps the '>' and characters 2 to 4, then adds a trailing space.
    // Any other entry keeps its first four characters plus the sixth, so "1234 N" gives "1234N".
    if (shown.startsWith(u'>'))
        return u'>' + shown.mid(2, 3) + u' ';
    return shown.left(4) + shown.mid(5, 1);
}

PagedReport routeMacros(const MacroGrid &grid, bool a4, bool currentSelection, const QDate &date)
{
    PagedReport r;
    r.landscape = true;
    r.a4 = a4;
    // The landscape macro report uses a 110-column page line. The path is shortened to fit 76
    // characters with a head of 30.
    r.width = 110;
    r.pathLimit = 76;
    r.pathHead = 30;
    r.linesPerPage = a4 ? 39 : 41;
    r.path = grid.routeList;
    r.date = date;
    r.heading = QStringLiteral("Macro Colour  Description              "
                               "  01     02     03     04     05     06     07     08     09     10");
    // The macro heading is followed directly by its rows, with no empty line between them.
    r.headingBlank = false;
    r.paginate(plain(macroLines(grid, currentSelection, false)));
    return r;
}

void routeMacrosCsv(ReportFile &file, const MacroGrid &grid, bool currentSelection, const QDate &date)
{
    file.line(kMacroBlankRow);
    titleRows(file, grid.routeList, date, QStringLiteral(",,,,,,,,,,,,"), kMacroBlankRow);
    file.line(QStringLiteral("Macro,Colour,Description,01,02,03,04,05,06,07,08,09,10"));
    for (const QString &row : macroLines(grid, currentSelection, true))
        file.line(row.isEmpty() ? kMacroBlankRow : row);
}

PagedReport aiuAllocations(const AiuReportData &data, bool a4, const QDate &date)
{
    PagedReport r = portrait(a4, 63, 59, data.aiu->sAIUAllocFile, date);
    // Pages are built here rather than by paginate, so an AIU's block is never split. Each block
    // has 11 lines. A page is closed once it holds more than 50, so a page gets five blocks (55
    // lines), which stays under both 63 and 59.
    PagedReport::Page page;
    for (int aiu : aiuList(data)) {
        if (page.size() > 50) {
            r.pages.append(page);
            page.clear();
        }
        page.append({aiuHeading(data, aiu), true});
        page.append({QStringLiteral("I/P Addr Type Description                 I/P Addr Type Description"), true});
        // Each row pairs input i with input i + 7, so the seven rows show inputs 1 to 14 in two
        // columns.
        for (int i = 1; i <= 7; ++i)
            page.append({aiuField(data, aiu, i, nullptr, nullptr, nullptr) + blanks(4) +
                             aiuField(data, aiu, i + 7, nullptr, nullptr, nullptr),
                         false});
        page.append({QString(), false});
        page.append({QString(), false});
    }
    if (!page.isEmpty())
        r.pages.append(page);
    return r;
}

void aiuAllocationsCsv(ReportFile &file, const AiuReportData &data, const QDate &date)
{
    // The leading blank row is written even when no AIU is listed. The titles and tables are
    // written only when there is at least one AIU.
    file.line(QStringLiteral(" , , , "));
    const QVector<int> list = aiuList(data);
    if (list.isEmpty())
        return;
    titleRows(file, data.aiu->sAIUAllocFile, date, QStringLiteral(",,,"), QStringLiteral(",,,"));
    for (int aiu : list) {
        file.line(aiuHeading(data, aiu) + QStringLiteral(",,,"));
        file.line(QStringLiteral(",,,"));
        file.line(QStringLiteral("Input,Addr,Type,Description,,,"));
        for (int i = 1; i <= 14; ++i) {
            QString ks, name;
            int number = 0;
            aiuField(data, aiu, i, &ks, &number, &name);
            file.line(zeros(i, 2) + u',' + zeros(number, 4) + u',' + ks + u',' + csvField(fit(name, 24)));
        }
        file.line(QStringLiteral(",,,,"));
    }
}

PagedReport turnouts(const TurnoutTables &tables, bool a4, const QString &path, const QDate &date)
{
    PagedReport r = portrait(a4, 61, 57, path, date);
    r.heading = QStringLiteral("Turnout AIU-I Turnout Name             Linked Dir AIU-I Linked Name");
    // The turnout heading is written in RTF with its own line break before the paragraph ends.
    r.rtfHeadingBreak = true;
    r.paginate(plain(turnoutLines(tables, false)));
    return r;
}

void turnoutsCsv(ReportFile &file, const TurnoutTables &tables, const QString &path, const QDate &date)
{
    file.line(QStringLiteral(" , , , , , , "));
    const QVector<QString> rows = turnoutLines(tables, true);
    // The titles appear only when at least one turnout row exists. The column header is written in
    // every case.
    if (!rows.isEmpty())
        titleRows(file, path, date, QStringLiteral(",,,,,,"), QStringLiteral(",,"));
    file.line(QStringLiteral("Turnout,AIU-I,TurnoutName,Linked,Dir,AIU-I,LinkedName"));
    file.line(QString());
    for (const QString &row : rows)
        file.line(row);
}

PagedReport trackBlocks(const BlockTables &blocks, bool a4, const QString &path, const QDate &date)
{
    PagedReport r = portrait(a4, 61, 57, path, date);
    r.heading = QStringLiteral("Block  AIU-In   Block Name");
    r.paginate(plain(blockLines(blocks, false)));
    return r;
}

void trackBlocksCsv(ReportFile &file, const BlockTables &blocks, const QString &path, const QDate &date)
{
    file.line(QStringLiteral(" , , "));
    const QVector<QString> rows = blockLines(blocks, true);
    // As with turnouts, the titles are written only when at least one block is listed.
    if (!rows.isEmpty())
        titleRows(file, path, date, QStringLiteral(",,"), QStringLiteral(",,"));
    file.line(QStringLiteral("Block,AIU-In,BlockName"));
    for (const QString &row : rows)
        file.line(row);
}

} // namespace ListReports
