// The pictures of the item list, drawn rather than loaded, under the keys the list uses: "Loco",
// "Consist", "Multiple", "MultLead", "MultRear", "Accessory", "Dunmere", and the header arrows
// "ArrowUp" and "ArrowDown".
#pragma once

#include <QIcon>
#include <QString>

class ItemPictures
{
public:
    static QIcon icon(const QString &key);
};
