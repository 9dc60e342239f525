// The texts of the item list's columns. The command-station link and the transfer engines use the same
// formatters when cab reports rewrite single cells, so the texts match a full rebuild exactly.
#pragma once

#include "core/clsItem.h"

#include <QString>

class AccessoryTables;

class ItemFormat
{
public:
    enum Column { Description = 0, Type, Flags, PrAddr, ExAddr, Controller, SpSts, Speed, FL, Funct, ColumnCount };
    static const QStringList &headers();
    // The widest texts a column shows (empty for the description, which is the user's own text), so that a
    // column can be made as wide as its texts at the user's font.
    static QStringList widestTexts(int column);

    // Digit n where bit n-1 is set, else "_": 5 gives "1_3_____".
    static QString FormatBitDigits(quint8 value);
    // "F " or "R ", the speed in three digits (a speed of 1 shows 000), a blank.
    static QString FormatDirSpeed(bool forward, qint16 speed);

    static QString typeText(const clsItem &item);
    static QString iconKey(const clsItem &item); // empty for a type outside the five
    static QString flagsText(const clsItem &item);
    static QString prAddrText(const clsItem &item);
    static QString exAddrText(const clsItem &item);
    static QString controllerText(const clsItem &item);
    static QString speedStepsText(const clsItem &item);
    static QString speedText(const clsItem &item);
    static QString headlightText(const clsItem &item);
    static QString lightItText(const clsItem &item);
    // The Funct 1-8 column; accessories need the state bits of the output tables.
    static QString functText(const clsItem &item, const AccessoryTables &tables);
};
