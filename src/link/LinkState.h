// What the link keeps beside the shared state object: the systems the last search found, the Select
// Connection list, the texts read when the port opened, and what the status bar, the caption and the progress
// label show of the link.
#pragma once

#include "link/FoundSystem.h"

#include <QString>
#include <QStringList>
#include <array>
#include <optional>

enum class Lamp { Red, Yellow, Green };

struct LinkState {
    QString selSystem;
    QString nceSoftVer;
    QString comPortNo;
    QString comBaudRate;
    bool reconnectPending = false;

    // Found systems, entries 1-4, and the Select Connection list.
    std::array<std::optional<FoundSystem>, 5> found;
    QStringList availSystems;      // system texts, "NCE PowerCab - COM 04 - USB I/F 7.3.3"
    int sysNotFoundCount = 0;

    int emStState = 0;

    // Status bar: panel 4 the station, panel 5 the kind of system, panel 6 the port; and the caption.
    Lamp stationLamp = Lamp::Red;
    QString stationTip = QStringLiteral("Not Connected");
    QString systemPicture = QStringLiteral("imgUSBRed");
    QString systemTip = QStringLiteral("Not Connected");
    Lamp portLamp = Lamp::Red;
    QString portTip = QStringLiteral("Not Connected");
    QString caption = QStringLiteral(" Morvane - No NCE System Connected");
    QString progressText;
};
