// The track blocks of the mimic set: each block's number per accessory address, names, east and west
// neighbours, the cells drawn in it. The mimic panel writes them (through `MorvaneState::blocksOwned()`); others
// read `MorvaneState::blocks()` and give a block its sensing input or occupied flag only through `BlockWrites`.
// Which loco occupies a block is the loco tracking's (`TrackingTables`).
#pragma once

#include <QString>

#include <array>
#include <cstdint>

struct BlockTables {
    static constexpr int Blocks = 2048;
    std::array<int16_t, Blocks> BlockTable{};
    std::array<QString, Blocks> BlockNames, BlockEastAdj, BlockWestAdj;
    // Per block: one "e", class, "t", turnout entry per cell of the set drawn in it (block 0: cells in none).
    std::array<QString, Blocks> BlockElements;

    void reset()
    {
        BlockTable.fill(0);
        BlockNames.fill(QString());
        BlockEastAdj.fill(QString());
        BlockWestAdj.fill(QString());
        BlockElements.fill(QString());
    }
};
