// The installer launcher's one window: four rows (installation notes, install, user guides, PDF viewer) and
// Close. Every action goes through the launcher's desktop, and a missing file or a failed start is reported.
#pragma once

#include "installer/InstallPaths.h"

#include <QDialog>

class LauncherDesktop;
class QPushButton;

class frmInstall : public QDialog
{
    Q_OBJECT
public:
    frmInstall(const QString &launchFolder, LauncherDesktop &desktop, QWidget *parent = nullptr);

    void cmdInstNotes_Click();
    void cmdInstall_Click();
    void cmdUserGuide_Click();
    void cmdPdfViewer_Click();
    void cmdClose_Click();

    // The folder the set-up installs into unless the user chooses another.
    static QString defaultPrefix();
    // The arguments of the set-up run.
    static QStringList installArguments(const InstallPaths &paths, const QString &prefix);
    // The Debian package named when no PDF viewer is set.
    static QString pdfViewerPackage() { return QStringLiteral("evince"); }

    QPushButton *cmdInstNotes, *cmdInstall, *cmdUserGuide, *cmdPdfViewer, *cmdClose;

signals:
    // The set-up has ended (whatever its outcome).
    void installEnded(bool ok);

private:
    bool openExisting(const QString &path, const QString &what);

    InstallPaths m_paths;
    LauncherDesktop &m_desktop;
};
