// The one way a window asks the link for exclusive use and then goes on: the answer runs after the link tick's
// step (so that no box or dialog it shows holds the tick), and not at all once the window is gone.
#pragma once

#include "core/PollGate.h"
#include "link/MemoryTurn.h"

#include <functional>

class LinkController;
class QObject;

// `answered` receives the hold of the polls, an empty one when the link did not grant it in time.
void whenLinkGranted(LinkController &link, QObject *context, std::function<void(PollGate::Hold)> answered);

// The grant step of a menu entry or a window's transfer: once the link grants, `kept` takes the hold and `granted`
// runs; when it does not (in time, or another window already waits for it), `refused` runs: the caller gives back
// what it took and, as a rule, shows `CommonTexts::StationNotFree`. `kept` lives as long as `context`.
void whenGranted(LinkController &link, QObject *context, PollGate::Hold &kept, std::function<void()> granted,
                 std::function<void()> refused);

// A window's turn at the station's memory, for one that moves its memory pointer or reads its memory past the
// engines: it waits for a running transfer to end, then for the link's grant, then for the memory to come free.
// `answered` receives the hold of the polls and the turn, both empty when any step did not come in time.
void whenMemoryTurn(LinkController &link, QObject *context, bool serverAccess,
                    std::function<void(PollGate::Hold, MemoryTurn)> answered);
