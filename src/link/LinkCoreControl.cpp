/*
 * Each method sets or clears flags of the link's connection state and does nothing else;
 * programStarting resets the link count and the connection flags, and a resume turns track power
 * back on and clears both emergency-stop flags.
 */
#include "link/LinkCoreControl.h"

#include "core/MorvaneState.h"

void LinkCoreControl::programStarting()
{
    ConnectionState &c = m_ms.linkOwned();
    c.bShutDown = false;
    c.iLinkCount = 0;
    c.bSystemFound = c.bConnectTried = c.bConnected = c.bNCEMenuOn = false;
}

void LinkCoreControl::shutDownBegins() { m_ms.linkOwned().bShutDown = true; }

void LinkCoreControl::emergencyStopStarted() { m_ms.linkOwned().bEmStopActive = true; }

void LinkCoreControl::emergencyStopResumed()
{
    ConnectionState &c = m_ms.linkOwned();
    c.bTrackPowerOn = true;
    c.bEmStopFailed = false;
    c.bEmStopActive = false;
}

void LinkCoreControl::pollsResumed() { m_ms.linkOwned().bPollSuspended = false; }

void LinkCoreControl::setTrackPowerShown(bool on) { m_ms.linkOwned().bTrackPowerOn = on; }

void LinkCoreControl::setNCEMenuOn(bool on) { m_ms.linkOwned().bNCEMenuOn = on; }

void LinkCoreControl::askUserCabScan() { m_ms.linkOwned().bUserNCECabScan = true; }
