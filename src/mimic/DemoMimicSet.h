// The demonstration mimic set that start-up copies into the item-list folder: three diagrams of a small layout
// joined by link cells (station with a double-track crossover, yard throat with a ladder and an engine spur,
// branch with a junction), drawn with the turnouts of the demonstration item list. The shipped file is written
// from these diagrams by the set's own writer; a test keeps the two in step.
#pragma once

#include "mimic/clsMimic.h"

#include <vector>

class DemoMimicSet
{
public:
    static constexpr char FileName[] = "VudoVizid-MimicList-Demo-44.lmd";
    static std::vector<clsMimic> diagrams();
};
