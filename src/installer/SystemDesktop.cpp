#include "installer/SystemDesktop.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QMessageBox>
#include <QProcess>

bool SystemDesktop::open(const QUrl &url) { return QDesktopServices::openUrl(url); }

void SystemDesktop::run(const QString &program, const QStringList &arguments,
                        std::function<void(int exitCode, const QString &output)> done)
{
    auto *process = new QProcess;
    process->setProcessChannelMode(QProcess::MergedChannels);
    QObject::connect(process, &QProcess::finished, process, [process, done](int code, QProcess::ExitStatus status) {
        done(status == QProcess::NormalExit ? code : -1, QString::fromLocal8Bit(process->readAll()));
        process->deleteLater();
    });
    QObject::connect(process, &QProcess::errorOccurred, process, [process, done](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart)
            return;
        done(-1, process->errorString());
        process->deleteLater();
    });
    process->start(program, arguments);
}

QString SystemDesktop::pdfViewer()
{
    QProcess query;
    query.start(QStringLiteral("xdg-mime"),
                {QStringLiteral("query"), QStringLiteral("default"), QStringLiteral("application/pdf")});
    if (!query.waitForFinished(5000) || query.exitStatus() != QProcess::NormalExit || query.exitCode() != 0)
        return {};
    return QString::fromLocal8Bit(query.readAllStandardOutput()).trimmed();
}

QString SystemDesktop::choosePrefix(QWidget *parent, const QString &proposed)
{
    return QFileDialog::getExistingDirectory(parent, QStringLiteral("Install Morvane into"), proposed);
}

void SystemDesktop::report(QWidget *parent, const QString &title, const QString &text, bool problem)
{
    QMessageBox box(problem ? QMessageBox::Warning : QMessageBox::Information, title, text, QMessageBox::Ok, parent);
    box.exec();
}
