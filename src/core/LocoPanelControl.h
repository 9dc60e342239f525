// What the emergency stop needs of an open locomotive operate panel (tag "OperateLoco..."): the address it runs
// and the means to stop it on screen. The operate panels implement it.
#pragma once

#include <QtGlobal>

class LocoPanelControl
{
public:
    virtual ~LocoPanelControl() = default;
    virtual quint8 byAddrHi() const = 0;
    virtual quint8 byAddrLo() const = 0;
    // Drops the panel's pending command, shows speed 0 and its emergency-stop mark.
    virtual void ExternalEmStop() = 0;
    // Resume after a stop: clears the panel's emergency-stop mark.
    virtual void ResumeFromEmStop() {}
};
