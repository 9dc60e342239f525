// The link's flags as the application core changes them (LinkControl): the connection state's start values,
// the shut-down and emergency-stop flags, and what the window shows of the track power and the NCE menu. It
// writes only the link's own state, so that a window can be given it with or without a running link.
#pragma once

#include "core/LinkControl.h"

class MorvaneState;

class LinkCoreControl : public LinkControl
{
public:
    explicit LinkCoreControl(MorvaneState &state) : m_ms(state) {}

    void programStarting() override;
    void shutDownBegins() override;
    void emergencyStopStarted() override;
    void emergencyStopResumed() override;
    void pollsResumed() override;
    void setTrackPowerShown(bool on) override;
    void setNCEMenuOn(bool on) override;
    void askUserCabScan() override;

private:
    MorvaneState &m_ms;
};
