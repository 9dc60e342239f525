// The 70 cell pictures of the mimic diagrams, by index 1-70, each with its key (letter, element code and path
// code as hex digits: "K1022", "TA423", "LE012") and its description. Every picture is drawn with QPainter on
// a 45 x 29 design grid scaled to the cell it fills, so it stays crisp at any window size.
#pragma once

#include <QRectF>
#include <QString>

class QPainter;

class CellPictures
{
public:
    static constexpr int Count = 70;
    static constexpr int Width = 45, Height = 29;
    static constexpr int PasteCell = 42, PasteBlock = 43;
    // Where a link's brace starts on the design grid: a link east (to the right) draws it from x 30 to the right
    // edge, a link west from the left edge to x 15. The rest of the cell is left for the link's name.
    static constexpr int BraceEast = 30, BraceWest = 15;

    static const QString &key(int index);
    static const QString &description(int index);
    // 0 when no picture has the key.
    static int find(const QString &key);
    // The first picture (from index 1) whose key characters 2-5 equal the cell's code text.
    static int findByCode(const QString &codeText);
    // The occupied variant of a picture (15-37), or the picture itself.
    static int occupied(int index) { return index >= 15 && index <= 37 ? index + 29 : index; }

    static void draw(QPainter &painter, const QRectF &cell, int index);
};
