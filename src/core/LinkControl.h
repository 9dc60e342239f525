// What the application core asks of the link about the link's own flags: the window's start-up and the exit,
// the emergency stop started and resumed, the track power and the NCE menu as the window shows them, and a cab
// scan the user asked for. The link implements it and hands it to the main window where the program is put
// together; until then NullLinkControl answers (no link, nothing to change).
#pragma once

class LinkControl
{
public:
    virtual ~LinkControl() = default;

    // The window's start-up: not closing, nothing found or connected yet, no NCE menu, the tick count from zero.
    virtual void programStarting() = 0;
    // File > Exit is past its questions: every wait on the link gives up from here on.
    virtual void shutDownBegins() = 0;
    // The emergency stop is in force; a second stop does nothing until it is resumed.
    virtual void emergencyStopStarted() = 0;
    // Resume in the stop alert: the stop is over, it has not failed, and the power shows on.
    virtual void emergencyStopResumed() = 0;
    // The polls that the stop took from the server are running again.
    virtual void pollsResumed() = 0;
    // What the Diagnostics menu's track power entry shows (on: "Disable Track Power").
    virtual void setTrackPowerShown(bool on) = 0;
    // The NCE menu is open for the user.
    virtual void setNCEMenuOn(bool on) = 0;
    // The user asked for the cab scan from the toolbar: it runs without the question about automatic updates.
    virtual void askUserCabScan() = 0;
};

class NullLinkControl : public LinkControl
{
public:
    void programStarting() override {}
    void shutDownBegins() override {}
    void emergencyStopStarted() override {}
    void emergencyStopResumed() override {}
    void pollsResumed() override {}
    void setTrackPowerShown(bool) override {}
    void setNCEMenuOn(bool) override {}
    void askUserCabScan() override {}
};
