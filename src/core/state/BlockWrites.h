// The changes other modules make to the mimic panel's block table, each by name: the AIU allocation gives a
// block its sensing input, the AIU report its occupied flag. The panel itself keeps the on-a-mimic flag (0x1000).
// Every writer ignores a block outside 0-2047.
#pragma once

#include <QtGlobal>

class MorvaneState;

class BlockWrites
{
public:
    static constexpr quint16 Occupied = 0x0800, OnMimic = 0x1000;

    explicit BlockWrites(MorvaneState &state) : m_ms(state) {}

    // The AIU input (AIU * 16 + input) that senses the block; the occupied flag clears until the next report.
    void setSensingInput(int block, int input);
    void setOccupied(int block, bool occupied);

private:
    MorvaneState &m_ms;
};
