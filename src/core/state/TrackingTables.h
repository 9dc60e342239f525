// The loco tracking's block occupancy: per block the tracked loco or consist address, its facing flags (bit 8 set =
// facing west) and its item index. The loco tracking window writes it (through `MorvaneState::trackingOwned()`);
// the mimic windows read `MorvaneState::tracking()` to show the address in the block's cells.
#pragma once

#include <array>
#include <cstdint>

struct TrackingTables {
    static constexpr int Blocks = 2048;
    std::array<std::array<int16_t, 3>, Blocks> BlockOccupancy{};

    void reset()
    {
        for (auto &b : BlockOccupancy)
            b.fill(0);
    }
};
