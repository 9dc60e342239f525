// What the Item List Properties dialog shows about the open list's file.
#pragma once

#include <QString>

struct ItemListState;

struct ItemListProperties
{
    QString name;      // shortened past 44 characters
    QString location;  // shortened past 36 characters
    QString size;      // "n bytes"
    QString origItems;
    QString currItems;
    QString created;
    QString modified;
    bool readOnly = false;
    bool archive = false;
    bool hidden = false;
    bool system = false;
    bool windowsFormat = true;
    QString formatText;
    bool fileFound = false;

    static ItemListProperties of(const ItemListState &state);
    static QString shortName(const QString &name);
    static QString shortFolder(const QString &folder);
};
