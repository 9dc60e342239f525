// The accessory panel's read of the command station's turnout states on a PowerPro at the serial port: the
// link is taken from the polls, the 256 state bytes from EC00 are read into the state's TurnoutStates, and
// the link is given back. Every wait is bounded.
#pragma once

class LinkController;
class MorvaneState;

namespace TurnoutStateRead {

// Returns when the read has ended, failed or run out of time; true when the states were read.
bool run(MorvaneState &state, LinkController &link);

} // namespace TurnoutStateRead
