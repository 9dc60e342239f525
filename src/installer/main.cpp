// Morvane443_Install: the launcher that lies on the distribution medium beside the documents it opens.
#include "installer/frmInstall.h"

#include <QApplication>
#include <QDesktopServices>
#include <QScreen>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    frmInstall window(QCoreApplication::applicationDirPath(),
                      [](const QUrl &url) { return QDesktopServices::openUrl(url); });
    // Centred on the screen.
    if (const QScreen *screen = window.screen())
        window.move(screen->availableGeometry().center() - window.rect().center());
    window.show();
    return app.exec();
}
