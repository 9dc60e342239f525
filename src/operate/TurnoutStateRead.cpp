#include "operate/TurnoutStateRead.h"

#include "core/MorvaneState.h"
#include "link/CommandServer.h"
#include "link/LinkController.h"
#include "platform/BoundedWait.h"
#include "nce/MemoryMap.h"

using namespace std::chrono_literals;

bool TurnoutStateRead::run(MorvaneState &state, LinkController &link)
{
    // The link tick grants the hold when the polls have stopped; the read goes ahead without it if none comes.
    // The hold is given back when the read has ended.
    const PollGate::Hold hold = state.pollGate.waitForGrant(6s);

    bool read = false;
    if (link.nceTurnoutStateRead()) {
        // The engine clears bTurnOnly when the read has ended, whether it succeeded or not.
        read =
            BoundedWait::until([&state] { return !state.transfers().bTurnOnly; }, 30s) == BoundedWait::Outcome::Done &&
            state.transfers().bLoadedTurn;
    }
    return read;
}
