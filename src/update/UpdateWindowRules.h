// What the update window shows and lets the user press in each of its states: the one table its controls
// follow. The window changes its state; this decides the buttons, the progress bar and the captions.
#pragma once

#include <QString>

namespace UpdateWindowRules {

enum class Stage {
    Idle,          // opened; a check can be made
    Checking,      // a check by hand is running
    Offered,       // a newer release is known: it can be downloaded or its details read
    Preparing,     // the download waits for the link or the save dialog
    Downloading,   // the set-up file is on its way
    Downloaded,    // saved and checked
    Cancelled,     // the user stopped the transfer
    DownloadFailed // the transfer broke off or the file failed its checks
};

struct Controls {
    bool checkShown = true, checkEnabled = true;
    bool downloadShown = false, downloadEnabled = false;
    bool detailsShown = false, detailsEnabled = false;
    bool progressShown = false, lastCheckShown = true, savedShown = false;
    bool scheduleEnabled = true; // the three options
    bool daysEnabled = false;    // the day count and its arrows
    QString quitCaption;
    bool operator==(const Controls &) const = default;
};

// `everyDays`: the option "every so many days" is chosen; `scheduleChanged`: the user changed the schedule.
Controls controls(Stage stage, bool everyDays, bool scheduleChanged);

} // namespace UpdateWindowRules
