#pragma once

#include <QIcon>
#include <QPixmap>
#include <QString>

// The pictures of the operate panels, drawn by us and found by the key the panels store in their Tags:
// function buttons ("RedDown", "GreenUp", "ButtonOn", ...), direction arrows, the speed pointer, the stop,
// warning and power-off symbols, and the signal aspects ("Aspect00" ... "Aspect31").
class OperatePictures
{
public:
    static QPixmap pixmap(const QString &key, int size = 32);
    static QIcon icon(const QString &key, int size = 32);
    // A signal aspect by its lamp code ("G_R", "gyr"): capital lit, small flashing (drawn as a ring), "_" dark.
    static QPixmap aspect(const QString &lampCode, int width = 22, int height = 48);
};
