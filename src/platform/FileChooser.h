// The file dialogs of backups and restores as one small interface: the windows give the platform's dialogs,
// tests answer from a script.
#pragma once

#include "platform/SaveRequest.h"

#include <QString>

class FileChooser
{
public:
    virtual ~FileChooser() = default;
    // A file to write; the dialog asks before an existing file is replaced. Empty: cancelled.
    virtual QString savePath(const SaveRequest &request) = 0;
    // An existing file to read. Empty: cancelled.
    virtual QString openPath(const SaveRequest &request) = 0;
};
