// Text in the Windows-1252 code page, as item-list files store it: one byte per character.
#pragma once

#include <QByteArray>
#include <QString>

class Windows1252
{
public:
    // Characters the code page cannot hold become "?"; a character outside the Basic Multilingual Plane
    // becomes one "?".
    static QByteArray encode(const QString &text);
    // True when every character of the text is one the code page holds, so it is stored as it is.
    static bool holds(const QString &text);
    static QString decode(const char *bytes, qsizetype size);
    static QString decode(const QByteArray &bytes) { return decode(bytes.constData(), bytes.size()); }
};
