// What a file dialog asks: its title, starting folder, filters, default extension and proposed name.
#pragma once

#include <QString>

struct SaveRequest {
    QString title;
    QString initialDir;
    QString filter;
    QString defaultExt;
    QString fileName;
};
