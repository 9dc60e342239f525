#pragma once

// Stands in for the link's tick in tests that build the main window without the link. While no station is
// connected the tick grants a window's wait for the station at once; without it every list opened waits out the
// wait's bound before going ahead alone.
#include "core/PollGate.h"

#include <QTimer>

class LinkTickStandIn
{
public:
    explicit LinkTickStandIn(PollGate &gate)
    {
        m_timer.callOnTimeout([&gate] { gate.grantWaiting(); });
        m_timer.start(10);
    }

private:
    QTimer m_timer;
};
