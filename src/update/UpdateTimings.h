// How long each network step of the update check may take, and how long a failure line stays on show. Every
// figure passes through Intervals, so tests and demos shorten them all at once.
#pragma once

#include <chrono>

struct UpdateTimings {
    std::chrono::milliseconds connect{10000};  // a host that takes longer to answer counts as unreachable
    std::chrono::milliseconds stall{30000};    // a transfer whose bytes stop this long fails
    std::chrono::milliseconds checkLog{10000}; // the whole check-log request
    std::chrono::milliseconds record{60000};   // the whole fetch of the version record
    std::chrono::milliseconds hold{3000};      // a failure line before its window closes
};
