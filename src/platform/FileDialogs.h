// The file dialogs of a window: the chooser installed on it (tests install a scripted one), else the
// platform's dialogs over the window.
#pragma once

#include "platform/SaveRequest.h"

class FileChooser;
class QWidget;

namespace FileDialogs {

// nullptr: the platform's dialogs again.
void install(QWidget &window, FileChooser *chooser);
QString savePath(QWidget &window, const SaveRequest &request);
QString openPath(QWidget &window, const SaveRequest &request);

// "Name (*.x)|*.x|Other (*.y)|*.y" as the dialogs take it: "Name (*.x);;Other (*.y)".
QString dialogFilter(const QString &pairs);

// The one extension a dialog filter names ("Name (*.csv)": "csv"); empty for "*.*" or several patterns.
QString filterExtension(const QString &nameFilter);

} // namespace FileDialogs
