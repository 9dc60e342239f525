/*
 * Builds the window's controls for one stage by starting from the Controls defaults, which already
 * fit Idle, and changing only what that stage differs in.
 */
#include "update/UpdateWindowRules.h"

namespace UpdateWindowRules {

Controls controls(Stage stage, bool everyDays, bool scheduleChanged)
{
    Controls c;
    // The day count follows the chosen option unless the stage below turns it off; when the
    // schedule was changed the quit button reads "OK", otherwise "Close".
    c.daysEnabled = everyDays;
    c.quitCaption = scheduleChanged ? QStringLiteral("OK") : QStringLiteral("Close");
    switch (stage) {
    case Stage::Idle:
        break;
    case Stage::Checking:
        // A running check locks the check button and all schedule options, so nothing changes
        // while it runs.
        c.checkEnabled = false;
        c.scheduleEnabled = false;
        c.daysEnabled = false;
        break;
    case Stage::Offered:
        c.checkShown = false;
        c.downloadShown = c.downloadEnabled = true;
        c.detailsShown = c.detailsEnabled = true;
        break;
    case Stage::Preparing:
        // Download and details are shown but stay disabled, since both enable flags keep their
        // false defaults while the link or the save dialog is awaited.
        c.checkShown = false;
        c.downloadShown = c.detailsShown = true;
        c.scheduleEnabled = c.daysEnabled = false;
        break;
    case Stage::Downloading:
        c.checkShown = false;
        c.downloadShown = c.detailsShown = c.detailsEnabled = true;
        c.progressShown = true;
        c.lastCheckShown = false;
        c.scheduleEnabled = c.daysEnabled = false;
        // The quit button stops the transfer, whatever the schedule state.
        c.quitCaption = QStringLiteral("Cancel");
        break;
    case Stage::Downloaded:
        c.checkShown = false;
        c.progressShown = true;
        c.lastCheckShown = false;
        c.savedShown = true;
        c.quitCaption = QStringLiteral("Close");
        break;
    case Stage::Cancelled:
        c.checkShown = false;
        c.progressShown = true;
        c.lastCheckShown = false;
        c.quitCaption = QStringLiteral("Close");
        break;
    case Stage::DownloadFailed:
        // A failed download looks like Idle, with the check button back, except that the caption
        // is always "Close".
        c.quitCaption = QStringLiteral("Close");
        break;
    }
    return c;
}

} // namespace UpdateWindowRules
