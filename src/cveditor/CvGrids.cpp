/*
 * Maps the editor's thirteen grids onto an item's CV storage and keeps one colour word per cell,
 * 130 per grid, that encodes the cell's marks. Static helpers turn a grid and position into a
 * header, a first CV number, a stored value, a tooltip and spoken text, and decide greying from
 * the catalogue. fill resets the colours from the catalogue but keeps changed marks. The selection
 * methods then move cells only between Normal, Selected, Changed and ChangedSelected, so they
 * leave Greyed, Fixed, InProgress and Done cells alone. summary and anyChanged read the colours
 * back.
 */
#include "cveditor/CvGrids.h"

#include "cveditor/CvCatalogue.h"

// Only the three changed or selected colours set flags; Normal, InProgress, Done, Greyed, Fixed
// and any other value give both flags false.
CvGrids::Flags CvGrids::flagsOf(quint32 colour)
{
    switch (colour) {
    case Changed:
        return {true, false};
    case Selected:
        return {false, true};
    case ChangedSelected:
        return {true, true};
    default:
        return {};
    }
}

// The inverse of flagsOf for the four selection colours: both flags together win, then changed
// alone, then selected.
quint32 CvGrids::colourOf(Flags f)
{
    if (f.changed && f.selected)
        return ChangedSelected;
    if (f.changed)
        return Changed;
    return f.selected ? Selected : Normal;
}

QString CvGrids::header(int grid, QChar profile, bool showAcsyCVs)
{
    static const char *const fixed[] = {"000", "128", "256", "384"};
    if (grid >= 0 && grid < 4)
        return QString::fromLatin1(fixed[grid]);
    // The SUSI grid is tested before the index formula, which would otherwise give it page 5.
    if (grid == SusiGrid)
        return showAcsyCVs ? QStringLiteral("768") : QStringLiteral("896");
    // Index grids pair up by page: grids 4 and 5 give page 1 and grid 11 gives page 4. Example:
    // grid 7 under profile '3' gives page 2, prefix Q and suffix H, so "Q2H"; under any other
    // profile it gives "X2H".
    const int page = (grid - 2) / 2;
    return QString(profile == u'3' ? u'Q' : u'X') + QString::number(page) + QString(grid % 2 == 0 ? u'L' : u'H');
}

int CvGrids::firstCV(int grid, bool showAcsyCVs)
{
    if (grid == SusiGrid)
        return showAcsyCVs ? 769 : 897;
    // Grid 2 starts at 257 and grid 3 at 385.
    if (grid < 4)
        return grid * 128 + 1;
    // Index grids reuse those numbers: even grids start at 257 and odd ones at 385.
    return grid % 2 == 0 ? 257 : 385;
}

quint8 CvGrids::value(const clsItem &item, int grid, int k, bool showAcsyCVs)
{
    // Positions are 1-based and the storage is 0-based, so k = 1 reads slot 0.
    const int i = k - 1;
    switch (grid) {
    case 0:
        return item.MainCV(i);
    case 1:
        return item.MainCV(i + 128);
    case 2:
        return item.ExtCV(i);
    case 3:
        return item.ExtCV(i + 128);
    case SusiGrid:
        return showAcsyCVs ? item.HiddenCV(i) : item.SusiCV(i);
    default: {
        const int page = (grid - 2) / 2;
        const int off = grid % 2 == 0 ? 0 : 128;
        // Example: grid 9, k 5 gives page 3, offset 128 and slot 132 of index page 3 when the item
        // has at least three index pages; otherwise it reads slot 132 of the extended page.
        return page <= item.IndexPages() ? item.IndexCV(page, i + off) : item.ExtCV(i + off);
    }
    }
}

// Addresses exactly the slots value() reads for the same grid, k and showAcsyCVs, so a cell writes
// back where it was read from.
void CvGrids::setValue(clsItem &item, int grid, int k, quint8 v, bool showAcsyCVs)
{
    const int i = k - 1;
    switch (grid) {
    case 0:
        item.setMainCV(i, v);
        return;
    case 1:
        item.setMainCV(i + 128, v);
        return;
    case 2:
        item.setExtCV(i, v);
        return;
    case 3:
        item.setExtCV(i + 128, v);
        return;
    case SusiGrid:
        if (showAcsyCVs)
            item.setHiddenCV(i, v);
        else
            item.setSusiCV(i, v);
        return;
    default: {
        const int page = (grid - 2) / 2;
        const int off = grid % 2 == 0 ? 0 : 128;
        if (page <= item.IndexPages())
            item.setIndexCV(page, i + off, v);
        else
            item.setExtCV(i + off, v);
    }
    }
}

bool CvGrids::greyed(const CvCatalogue &catalogue, QChar profile, int indexPages, int grid, int k, bool allIndexCVs)
{
    // A QSI index position without a known index address stays locked even when every index CV is shown: there
    // is no CV 49 / CV 50 pair that reaches it.
    if (allIndexCVs && !(profile == u'3' && grid >= 4))
        return false;
    // Grids 0 and 1, the SUSI grid and an empty catalogue are never greyed.
    if (grid < 2 || grid == SusiGrid || catalogue.isEmpty())
        return false;
    // Grids 2 and 3 count as page 0. A page beyond the item's index pages shows the extended page,
    // so it is not greyed.
    const int page = grid >= 4 ? (grid - 2) / 2 : 0;
    if (page > indexPages)
        return false;
    int list = -1;
    const bool lo = grid % 2 == 0;
    // The catalogue list depends on the profile and on the low or high half. Profile '6' uses
    // 20/21 for page 0, 44/45 for page 4 and 22-27 between; profile '1' uses 36-41 for pages 1-3;
    // profile '3' uses 12-17 for pages 1-3 and 42/43 for page 4. Example: profile '1', grid 6 is
    // page 2 low, so list 38.
    if (profile == u'6')
        list = page == 0 ? (lo ? 20 : 21) : page == 4 ? (lo ? 44 : 45) : (lo ? 20 : 21) + 2 * page;
    else if (profile == u'1' && page >= 1 && page <= 3)
        list = (lo ? 34 : 35) + 2 * page;
    else if (profile == u'3' && page >= 1)
        list = page == 4 ? (lo ? 42 : 43) : (lo ? 10 : 11) + 2 * page;
    // Any other profile or page leaves list at -1, so nothing is greyed; otherwise a zero
    // catalogue entry at k greys the cell.
    return list >= 0 && catalogue.cvValue(list, k) == 0;
}

QString CvGrids::tipText(const CvCatalogue &catalogue, int descList, int grid, int k, bool nmraIndex)
{
    QString number;
    // Lists 11-17, 42 and 43 hold packed QSI addresses. On any grid but 0 the tip shows them split
    // as target.cv49.cv50.
    const bool qsi = (descList >= 11 && descList <= 17) || descList == 42 || descList == 43;
    if (qsi && grid != 0) {
        const auto a = CvCatalogue::splitQsi(catalogue.cvValue(descList, k));
        number = QStringLiteral("%1.%2.%3").arg(a.targetCV).arg(a.cv49).arg(a.cv50);
    } else {
        static const int offsets[] = {0, 128, 256, 384};
        // Example: grid 5, k 3 gives offset 384 and "387"; with nmraIndex the prefix 5 / 2 - 1 = 1
        // makes "1.387".
        const int offset = grid == SusiGrid ? 896 : grid < 2 ? offsets[grid] : offsets[2 + (grid % 2)];
        number = QStringLiteral("%1").arg(k + offset, 3, 10, QLatin1Char('0'));
        if (nmraIndex && grid >= 2)
            number = QStringLiteral("%1.").arg(grid / 2 - 1) + number;
    }
    return QStringLiteral("CV-") + number + u' ' + catalogue.cvName(descList, k);
}

QString CvGrids::spokenCell(const QString &tip, quint8 value, quint32 colour, bool failed)
{
    // A greyed cell reports no value.
    if (colour == Greyed)
        return tip + QStringLiteral(": not available");
    // Example: ChangedSelected, value 3 and failed give "<tip>: 003, changed, selected, failed".
    QString text = tip + QStringLiteral(": %1").arg(value, 3, 10, QLatin1Char('0'));
    const Flags f = flagsOf(colour);
    if (f.changed)
        text += QStringLiteral(", changed");
    if (f.selected)
        text += QStringLiteral(", selected");
    if (colour == InProgress)
        text += QStringLiteral(", in progress");
    else if (colour == Done)
        text += QStringLiteral(", done");
    if (failed)
        text += QStringLiteral(", failed");
    return text;
}

void CvGrids::fill(const clsItem &item, const CvCatalogue &catalogue, bool allIndexCVs, bool showAcsyCVs)
{
    Q_UNUSED(showAcsyCVs);
    const QChar profile = item.profile();
    for (int g = 0; g < GridCount; ++g) {
        // Positions 0 and 129 lie outside k = 1-128 and are always Fixed, so isCvCell and the
        // selection loops never treat them as CVs.
        auto &cells = m_colour[size_t(g)];
        cells[0] = Fixed;
        cells[129] = Fixed;
        for (int k = 1; k <= 128; ++k) {
            // Greying overrides any mark. Changed and ChangedSelected survive, so a refill keeps
            // pending edits and their selection, while Selected, InProgress and Done return to
            // Normal.
            if (greyed(catalogue, profile, item.IndexPages(), g, k, allIndexCVs))
                cells[size_t(k)] = Greyed;
            else if (cells[size_t(k)] != Changed && cells[size_t(k)] != ChangedSelected)
                cells[size_t(k)] = Normal;
        }
    }
}

bool CvGrids::isCvCell(int grid, int k) const
{
    // The range is checked first because colour() indexes the array without any bounds check.
    if (grid < 0 || grid >= GridCount || k < 1 || k > 128)
        return false;
    const quint32 c = colour(grid, k);
    return c != Fixed && c != Greyed;
}

void CvGrids::markChanged(int grid, int k)
{
    // Keeps the selection flag, so a selected cell becomes ChangedSelected.
    const bool sel = flagsOf(colour(grid, k)).selected;
    setColour(grid, k, sel ? ChangedSelected : Changed);
}

void CvGrids::select(int grid, int k)
{
    // Only Normal and Changed cells can gain the selection; greyed, fixed, progress, done and
    // already selected cells stay as they are.
    const quint32 c = colour(grid, k);
    if (c == Changed)
        setColour(grid, k, ChangedSelected);
    else if (c == Normal)
        setColour(grid, k, Selected);
}

void CvGrids::deselect(int grid, int k)
{
    const quint32 c = colour(grid, k);
    if (c == ChangedSelected)
        setColour(grid, k, Changed);
    else if (c == Selected)
        setColour(grid, k, Normal);
}

void CvGrids::toggle(int grid, int k)
{
    // Any colour other than Normal or Changed goes to deselect, which changes only selected cells,
    // so non-CV and progress cells keep their colour.
    const quint32 c = colour(grid, k);
    if (c == Changed || c == Normal)
        select(grid, k);
    else
        deselect(grid, k);
}

void CvGrids::deselectAll(int grid)
{
    for (int k = 1; k <= 128; ++k)
        deselect(grid, k);
}

void CvGrids::selectAll(int grid)
{
    for (int k = 1; k <= 128; ++k)
        select(grid, k);
}

void CvGrids::invertAll(int grid)
{
    for (int k = 1; k <= 128; ++k)
        toggle(grid, k);
}

void CvGrids::selectRange(int grid, int from, int to)
{
    // The bounds may arrive in either order and are clamped to 1-128. Example: from 140 to 120
    // selects 120-128.
    if (from > to)
        std::swap(from, to);
    for (int k = std::max(1, from); k <= std::min(128, to); ++k)
        select(grid, k);
}

CvGrids::Flags CvGrids::summary(int lastGrid) const
{
    Flags f;
    // The limit GridCount - 2 stops at grid 11, so the SUSI grid never counts; a negative lastGrid
    // leaves both flags false.
    for (int g = 0; g <= std::min(lastGrid, GridCount - 2); ++g) {
        for (int k = 1; k <= 128; ++k) {
            const Flags c = flagsOf(colour(g, k));
            f.changed = f.changed || c.changed;
            f.selected = f.selected || c.selected;
        }
    }
    return f;
}

bool CvGrids::anyChanged() const
{
    // Scans every grid, including the SUSI grid; the Fixed positions 0 and 129 never match.
    for (const auto &g : m_colour)
        for (quint32 c : g)
            if (c == Changed || c == ChangedSelected)
                return true;
    return false;
}
