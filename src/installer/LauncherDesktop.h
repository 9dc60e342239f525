// What the installer launcher asks of the desktop and the system: open a page or a folder, run the set-up, find
// the PDF viewer and report to the user. The launcher's window goes through it only, so tests can stand in.
#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>

class QWidget;

class LauncherDesktop
{
public:
    virtual ~LauncherDesktop() = default;
    // True when the desktop took it.
    virtual bool open(const QUrl &url) = 0;
    // Runs the program with the arguments and calls `done` with its exit code (-1: it did not start) and output.
    virtual void run(const QString &program, const QStringList &arguments,
                     std::function<void(int exitCode, const QString &output)> done) = 0;
    // The desktop entry that opens PDF files; empty when none is set.
    virtual QString pdfViewer() = 0;
    // The folder to install into, offered with `proposed`; empty when the user cancelled.
    virtual QString choosePrefix(QWidget *parent, const QString &proposed) = 0;
    virtual void report(QWidget *parent, const QString &title, const QString &text, bool problem) = 0;
};
