// The thirteen CV grids of the editor as data: which CVs of an item each grid shows, the cell marks
// (changed, selected, in progress, done, not available) and the selection rules of the grid handlers.
// Position k (1-128) of a grid stands at column k / 10 + 1, row k % 10 + 1.
#pragma once

#include "core/clsItem.h"

#include <QString>

#include <array>

class CvCatalogue;

class CvGrids
{
public:
    static constexpr int GridCount = 13;
    static constexpr int SusiGrid = 12;

    // Back colours of the cells, as BGR values: what each mark looks like.
    enum Colour : quint32 {
        Normal = 0xFFFFFF,
        Changed = 0xCCCCFF,
        Selected = 0x1FFFF,
        ChangedSelected = 0x66CCFF,
        InProgress = 0x3301EE,
        Done = 0xCCFFCC,
        Greyed = 0xDDDDDD,
        Fixed = 0x30303,
    };
    struct Flags {
        bool changed = false;
        bool selected = false;
    };
    static Flags flagsOf(quint32 colour);
    static quint32 colourOf(Flags f);

    static int column(int k) { return k / 10 + 1; }
    static int row(int k) { return k % 10 + 1; }
    static int position(int column, int row) { return (column - 1) * 10 + (row - 1); }

    // The header text of a grid (position 0) and the CV number the grid shows at position k.
    static QString header(int grid, QChar profile, bool showAcsyCVs);
    static int firstCV(int grid, bool showAcsyCVs);

    // The value shown at position k of a grid (an index grid of a missing page shows the extended page).
    static quint8 value(const clsItem &item, int grid, int k, bool showAcsyCVs);
    static void setValue(clsItem &item, int grid, int k, quint8 v, bool showAcsyCVs);

    // Whether the catalogue marks the CV at position k as absent for the item's profile.
    static bool greyed(const CvCatalogue &catalogue, QChar profile, int indexPages, int grid, int k, bool allIndexCVs);

    // The text of a grid tooltip for position k: "CV-" + number + " " + name.
    static QString tipText(const CvCatalogue &catalogue, int descList, int grid, int k, bool nmraIndex);
    // What a screen reader reads for a CV cell: the CV as its tooltip names it, then the value and the marks the
    // cell's colour and font show (`failed`: struck through), or that the CV is not available.
    static QString spokenCell(const QString &tip, quint8 value, quint32 colour, bool failed);

    // Fill: every cell gets its value and greying; changed marks stay, every other mark is cleared.
    void fill(const clsItem &item, const CvCatalogue &catalogue, bool allIndexCVs, bool showAcsyCVs);

    quint32 colour(int grid, int k) const { return m_colour[size_t(grid)][size_t(k)]; }
    void setColour(int grid, int k, quint32 c) { m_colour[size_t(grid)][size_t(k)] = c; }
    bool isCvCell(int grid, int k) const;

    // Marks the cell of a changed CV: &H66CCFF when it was selected, else &HCCCCFF.
    void markChanged(int grid, int k);

    // The grid handlers' selection rules.
    void select(int grid, int k);
    void deselect(int grid, int k);
    void toggle(int grid, int k);
    void deselectAll(int grid);
    void selectAll(int grid);
    void invertAll(int grid);
    void selectRange(int grid, int from, int to);

    // The Program CVs button's flags from every cell of grids 0 .. lastGrid.
    Flags summary(int lastGrid) const;
    // Positions of cells carrying the changed or selected mark in a grid.
    bool anyChanged() const;

private:
    std::array<std::array<quint32, 130>, GridCount> m_colour{};
};
