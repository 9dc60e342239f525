// The one way a window asks the link for exclusive use and then goes on: the answer runs after the link tick's
// step (so that no box or dialog it shows holds the tick), and not at all once the window is gone.
#pragma once

#include "core/PollGate.h"

#include <functional>

class LinkController;
class QObject;

// `answered` receives the hold of the polls, an empty one when the link did not grant it in time.
void whenLinkGranted(LinkController &link, QObject *context, std::function<void(PollGate::Hold)> answered);
