// Morvane443_Install: the launcher that lies beside the user guides and the build of the programs it installs.
#include "installer/SystemDesktop.h"
#include "installer/frmInstall.h"

#include <QApplication>
#include <QScreen>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    SystemDesktop desktop;
    frmInstall window(QCoreApplication::applicationDirPath(), desktop);
    // Centred on the screen.
    if (const QScreen *screen = window.screen())
        window.move(screen->availableGeometry().center() - window.rect().center());
    window.show();
    return app.exec();
}
