// The one place every interval of the program is read through. A layout runs on the nominal figures; tests
// and demos may shorten every interval at once by a scale (setting MORVANE_TIME_SCALE, e.g. 0.1), so that the
// same state machines run without sleeping through real seconds.
#pragma once

#include <chrono>

class Intervals
{
public:
    // The interval to use for a nominal one: nominal x scale, never below 0 ms, and never rounded down to 0 ms
    // when the nominal interval was not 0 (a 0 ms timer would spin).
    static std::chrono::milliseconds of(std::chrono::milliseconds nominal);

    static double scale();
    // Sets the scale for the whole process (tests, or once at start-up from MORVANE_TIME_SCALE).
    static void setScale(double scale);
    // Reads MORVANE_TIME_SCALE; a missing, non-numeric or non-positive value leaves the scale at 1.
    static void loadScaleFromEnvironment();
};
