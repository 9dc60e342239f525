// The launcher's desktop as the user has it: QDesktopServices, QProcess, xdg-mime and message boxes.
#pragma once

#include "installer/LauncherDesktop.h"

class SystemDesktop : public LauncherDesktop
{
public:
    bool open(const QUrl &url) override;
    void run(const QString &program, const QStringList &arguments,
             std::function<void(int exitCode, const QString &output)> done) override;
    QString pdfViewer() override;
    QString choosePrefix(QWidget *parent, const QString &proposed) override;
    void report(QWidget *parent, const QString &title, const QString &text, bool problem) override;
};
