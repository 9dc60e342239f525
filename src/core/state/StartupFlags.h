// The start-up chain's progress and the switches it acts on (the combined-data restore, the automatic cab-status
// scan). The link's start-up chain writes them (through `MorvaneState::startupOwned()`); others read
// `MorvaneState::startup()` and change a switch through the link (`LinkController::setComboAutoLoad`,
// `LinkController::setCabStatusAuto`).
#pragma once

struct StartupFlags {
    bool bStartReadsDone = false, bStartupDone = false, bStartLoadsDue = false;
    bool bComboAutoLoad = false, bCabStatusAuto = false;
    int iStartupGrace = 4;
    // While not 0, a failed block read of an area shows no message (the memory transfers read it).
    int iStartQuietCount = 0;
    bool bUpdateChecked = false;

    // Start values again; the user's switches stay.
    void reset()
    {
        bStartReadsDone = bStartupDone = bStartLoadsDue = false;
        iStartupGrace = 4;
        bUpdateChecked = false;
    }
};
