// What the application core asks of the command server. The link's server holder implements it; until a server
// object exists every call is answered by NullServerControl (nothing running, nothing to stop).
#pragma once

#include <QtGlobal>

class ServerControl
{
public:
    virtual ~ServerControl() = default;

    // A command-station memory transfer holds the link.
    virtual bool NCEMemAccess() const = 0;
    // Number of AIUs and of cabs the server polls; 0 stops that poll.
    virtual void setNumberAIUs(qint16 count) = 0;
    virtual void setNumberCabs(qint16 count) = 0;
    virtual void SetEmStop() = 0;
    virtual void ClearEmStop() = 0;
    // The emergency stop is in force (or has ended): a wait for an operate command's reply ends at once.
    virtual void setEmergencyStopActive(bool active) = 0;
    virtual void TrackPower(bool enable) = 0;
    // An operate panel or editor holds items of the list.
    virtual void setOperateState(bool locked) = 0;
    // The server serves nothing more and raises no further events.
    virtual void StopAllEvents() = 0;
};

class NullServerControl : public ServerControl
{
public:
    bool NCEMemAccess() const override { return false; }
    void setNumberAIUs(qint16) override {}
    void setNumberCabs(qint16) override {}
    void SetEmStop() override {}
    void ClearEmStop() override {}
    void setEmergencyStopActive(bool) override {}
    void TrackPower(bool) override {}
    void setOperateState(bool) override {}
    void StopAllEvents() override {}
};
