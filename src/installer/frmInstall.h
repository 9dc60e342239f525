// The installer launcher's one window: four rows (installation notes, install, user guides, PDF reader) and Close.
// Each row opens its document, program or folder through the desktop; only Install and Close end the launcher.
#pragma once

#include "installer/InstallPaths.h"

#include <QDialog>
#include <QUrl>
#include <functional>

class QPushButton;

class frmInstall : public QDialog
{
    Q_OBJECT
public:
    // `open` hands a file or folder to the desktop (tests record it).
    frmInstall(const QString &launchFolder, std::function<bool(const QUrl &)> open, QWidget *parent = nullptr);

    void cmdInstNotes_Click();
    void cmdInstall_Click();
    void cmdUserGuide_Click();
    void cmdAdobeRdr_Click();
    void cmdClose_Click();

    QPushButton *cmdInstNotes, *cmdInstall, *cmdUserGuide, *cmdAdobeRdr, *cmdClose;

private:
    InstallPaths m_paths;
    std::function<bool(const QUrl &)> m_open;
};
