#include "platform/FileDialogs.h"

#include "platform/FileChooser.h"
#include "platform/HelpKeyFilter.h"

#include <QDir>
#include <QFileDialog>
#include <QRegularExpression>
#include <QVariant>

namespace {

const char *const kChooserProperty = "morvaneFileChooser";

FileChooser *installed(QWidget &window)
{
    return static_cast<FileChooser *>(window.property(kChooserProperty).value<void *>());
}

QString run(QWidget &window, const SaveRequest &request, bool save)
{
    QFileDialog dlg(&window, request.title, request.initialDir, FileDialogs::dialogFilter(request.filter));
    dlg.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // F1 in the dialog opens the page of the task the file is for, else that of the window asking for it.
    if (request.helpTopic)
        HelpKeyFilter::setHelpContext(&dlg, request.helpTopic);
    dlg.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    // Replacing an existing backup is asked first (the dialog's own question).
    dlg.setOption(QFileDialog::DontConfirmOverwrite, false);
    // A name typed without an extension takes the one of the file type chosen, else the request's own.
    auto suffixFor = [&request](const QString &nameFilter) {
        const QString ext = FileDialogs::filterExtension(nameFilter);
        return ext.isEmpty() ? request.defaultExt : ext;
    };
    dlg.setDefaultSuffix(suffixFor(dlg.selectedNameFilter()));
    QObject::connect(&dlg, &QFileDialog::filterSelected, &dlg,
                     [&dlg, suffixFor](const QString &nameFilter) { dlg.setDefaultSuffix(suffixFor(nameFilter)); });
    if (!request.fileName.isEmpty())
        dlg.selectFile(QDir(request.initialDir).filePath(request.fileName));
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return {};
    return dlg.selectedFiles().constFirst();
}

} // namespace

namespace FileDialogs {

void install(QWidget &window, FileChooser *chooser)
{
    window.setProperty(kChooserProperty, chooser ? QVariant::fromValue<void *>(chooser) : QVariant());
}

QString savePath(QWidget &window, const SaveRequest &request)
{
    if (FileChooser *c = installed(window))
        return c->savePath(request);
    return run(window, request, true);
}

QString openPath(QWidget &window, const SaveRequest &request)
{
    if (FileChooser *c = installed(window))
        return c->openPath(request);
    return run(window, request, false);
}

QString filterExtension(const QString &nameFilter)
{
    // "Name (*.csv)": csv. "All Files (*.*)", several patterns, or none name no single extension.
    static const QRegularExpression one(QStringLiteral("\\(\\*\\.([A-Za-z0-9]+)\\)\\s*$"));
    const QRegularExpressionMatch m = one.match(nameFilter);
    return m.hasMatch() ? m.captured(1) : QString();
}

QString dialogFilter(const QString &pairs)
{
    const QStringList parts = pairs.split(QLatin1Char('|'), Qt::SkipEmptyParts);
    QStringList names;
    for (qsizetype i = 0; i < parts.size(); i += 2)
        names << parts.at(i);
    return names.join(QStringLiteral(";;"));
}

} // namespace FileDialogs
