// The program's pictures, drawn here rather than loaded: toolbar buttons, status-bar lamps, sort arrows and the
// splash and About artwork, each under the key the windows ask for ("New", "AutoLoadEnable", "imgUSBRed", ...).
#pragma once

#include <QIcon>
#include <QPixmap>
#include <QString>
#include <QStringList>

class Pictures
{
public:
    static QPixmap pixmap(const QString &key, int size = 24);
    static QIcon icon(const QString &key);
    static bool has(const QString &key);
    static QStringList keys();
    // The larger artwork of the splash window: the product picture and the two logos.
    static QPixmap artwork(const QString &key, const QSize &size);
};
