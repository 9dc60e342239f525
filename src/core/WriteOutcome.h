// What became of one write sent towards the command station, as the link learns it.
#pragma once

enum class WriteOutcome {
    Acknowledged, // the station answered that it took the command
    Refused,      // the station answered with an error: nothing was done
    NoReply,      // handed to the station, but its answer never came (time-out, lost link): it may have been done
    NotSent,      // dropped before it reached the station (the queue emptied, the link lost, the queue full)
};
