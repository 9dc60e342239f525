// Windows that other subsystems build, and the menu entries and toolbar buttons that lead to each of them.
// Such an entry stays disabled, whatever the menu logic asks, until the subsystem that builds its window tells
// the main window that the window is there (frmMorvane::setWindowAvailable, from the subsystem's attachment).
// A subsystem that builds its window therefore adds one call; an entry that leads to a window says so in its
// row of the menu table (MainMenuTable.cpp).
#pragma once

enum class SubsystemWindow {
    CVEditor,      // the CV editor of an item
    CabAllocation, // allocating an item to an NCE cab and giving it back
    Print,         // the print window and the printer set-up
    ComboData,     // the combined backup data set-up
    StationSetup,  // command station set-up and configuration
    CabStatus,     // the hand-held cab and AIU status views
    ConsistStatus, // the consist status views
    Macros,        // the route macro table
    Mimic,         // mimic diagrams
    AIUAllocation, // AIU turnout and block allocation
    Backups,       // the station backup and restore windows other than the consist backup
    Diagnostics,   // the diagnostics windows and logs
    Tutorial,      // the start-up tutorial
    Support,       // support and problem reports
    Updates,       // the update check
};

namespace SubsystemWindows {

inline constexpr SubsystemWindow kAll[] = {
    SubsystemWindow::CVEditor,      SubsystemWindow::CabAllocation, SubsystemWindow::Print,
    SubsystemWindow::ComboData,     SubsystemWindow::StationSetup,  SubsystemWindow::CabStatus,
    SubsystemWindow::ConsistStatus, SubsystemWindow::Macros,        SubsystemWindow::Mimic,
    SubsystemWindow::AIUAllocation, SubsystemWindow::Backups,       SubsystemWindow::Diagnostics,
    SubsystemWindow::Tutorial,      SubsystemWindow::Support,       SubsystemWindow::Updates,
};

} // namespace SubsystemWindows
