// What a file dialog asks: its title, starting folder, filters, default extension and proposed name, and the help
// page F1 opens in it.
#pragma once

#include <QString>

struct SaveRequest {
    QString title;
    QString initialDir;
    QString filter;
    QString defaultExt;
    QString fileName;
    // The page of the task the file is for (a backup, the memory dump); 0: that of the window asking.
    int helpTopic = 0;
};
