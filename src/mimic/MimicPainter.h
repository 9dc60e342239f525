// What one cell shows and how a whole diagram is painted: the picture chosen from the cell's codes and its
// block's occupancy in the block table, the text by element class (cell text, turnout number, block number or
// tracked loco address) with its colour, weight, slant and alignment. Pure functions of the diagram and the
// shared tables.
#pragma once

#include "mimic/clsMimic.h"

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QString>

class MorvaneState;
class QPainter;

struct CellLook {
    int picture = 0; // 0: nothing drawn
    QString text;
    QColor colour = Qt::black;
    bool bold = false;
    bool italic = false;
    Qt::Alignment align = Qt::AlignCenter;
    // The part of the cell's width the text may take (a link's name keeps clear of its brace), as fractions.
    qreal textFrom = 0, textTo = 1;
};

class MimicPainter
{
public:
    // Hex of the element code without leading zeros followed by the path code as two digits ("1122").
    static QString codeText(std::uint8_t element, std::uint8_t path);
    // Whether the block table marks the block occupied (block 0 never is).
    static bool blockOccupied(const MorvaneState &tables, int block);
    static CellLook look(const clsMimic &m, int c, int r, const MorvaneState &tables);
    static void paintCell(QPainter &p, const QRectF &cell, const CellLook &look);
    // Where the cell's text goes and the font it is drawn in: a link's name is made smaller, down to 6 pixels,
    // until it fits beside the brace.
    static QRectF textArea(const QRectF &cell, const CellLook &look);
    static QFont textFont(const QRectF &cell, const CellLook &look, QFont base);
    // The 16 x 16 cells filling `area`, optionally with grid lines.
    static void paint(QPainter &p, const QRectF &area, const clsMimic &m, const MorvaneState &tables, bool gridLines);
};
