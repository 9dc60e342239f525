// When the tutorial shows itself at start-up: the flags the main window's start, the link's tick and the
// tutorial's Close share, and the rules that read them. No window: the attachment acts on the answers.
#pragma once

class TutorialStartRule
{
public:
    // The main window's start: shown at start-up unless "Do not display at start-up" was saved or a list was
    // opened from the command line or by the automatic load.
    void programStarted(bool atStart)
    {
        bTutorialAtStart = atStart;
        bTutorNextHeld = false;
        bTutorialClosed = false;
        bTutorialDue = false;
    }
    // Start-up has finished (the menus opened after the connect-time reads): the tutorial falls due.
    void startupFinished()
    {
        if (bTutorialAtStart)
            bTutorialDue = true;
    }
    // A later link tick: true when the tutorial is to be shown now (it is then no longer due).
    bool showNow(bool itemListOpen)
    {
        if (!(bTutorialDue && bTutorialAtStart && !itemListOpen && !bTutorialClosed))
            return false;
        bTutorialDue = false;
        return true;
    }
    // A cab status scan starts: true when the tutorial's Next is to be held until it ends.
    bool holdNextForScan(bool itemListOpen)
    {
        if (!(bTutorialAtStart && !itemListOpen && !bTutorialClosed))
            return false;
        bTutorNextHeld = true;
        return true;
    }
    // The scan has ended or a connection is being prepared: true when Next is to be given back.
    bool releaseNextAfterScan()
    {
        if (!bTutorNextHeld || bTutorialClosed)
            return false;
        bTutorNextHeld = false;
        return true;
    }
    // Close Window or Finish.
    void closed()
    {
        bTutorialDue = false;
        bTutorialClosed = true;
    }

    bool bTutorialAtStart = false;
    bool bTutorialDue = false;
    bool bTutorNextHeld = false;
    bool bTutorialClosed = false;
};
