#include "core/state/BlockWrites.h"

#include "core/MorvaneState.h"

namespace {
bool validBlock(int block) { return block >= 0 && block < BlockTables::Blocks; }
} // namespace

void BlockWrites::setSensingInput(int block, int input)
{
    if (!validBlock(block))
        return;
    int16_t &w = m_ms.blocksOwned().BlockTable[size_t(block)];
    w = int16_t((w & OnMimic) | input);
}

void BlockWrites::setOccupied(int block, bool occupied)
{
    if (!validBlock(block))
        return;
    int16_t &w = m_ms.blocksOwned().BlockTable[size_t(block)];
    w = occupied ? int16_t(quint16(w) | Occupied) : int16_t(quint16(w) & ~Occupied);
}
