// The twelve blocks of 128 CVs that the item details print: which blocks an item has, the catalogue list that
// names their CVs, the value and number of each row, the Quantum reference of QSI index pages, and the row
// texts of the fixed-pitch pages and of the CSV export.
#pragma once

#include "core/clsItem.h"

#include <QString>

class CvCatalogue;

namespace CvBlocks {

constexpr int Blocks = 12;
constexpr int Rows = 128;

// Whether the item prints block b in the printed, RTF and text reports (an accessory: block 0 only, for which
// a Light-It prints its CVs 129-256). The caller has checked that the block is chosen and the item no consist.
bool textApplies(const clsItem &item, int block);
// Whether the item has block b in the CSV report; `lightItBaseDone`: a Light-It's block 1 already went out
// in place of block 0.
bool csvApplies(const clsItem &item, int block, bool lightItBaseDone);
// The block whose numbers and values stand for block b: a Light-It accessory's block 0 is its block 1.
int effectiveBlock(const clsItem &item, int block);

int catalogueList(const clsItem &item, int block);
int value(const clsItem &item, int block, int row);
bool isQsiIndexed(const clsItem &item, int block);

// Printed pages: the block's title and column heading, and one row.
QString title(const clsItem &item, int block);
QString columnHeading(const clsItem &item, int block);
QString textRow(const clsItem &item, int block, int row, const CvCatalogue &catalogue);

// CSV: one row of five fields.
QString csvRow(const clsItem &item, int block, int row, const CvCatalogue &catalogue);

// A catalogue name in its column: padded to w + 3, or cut to w characters and "..".
QString nameColumn(const QString &name, int w);
QString quantumReference(const CvCatalogue &catalogue, int list, int row);

} // namespace CvBlocks
