/*
 * Applies the named `TurnoutWrites` changes to the accessory tables held in `MorvaneState`. Each
 * per-address writer first checks the address range and then changes only its own word, or its own
 * bits of a word. `setStateBit` alone counts addresses from 1.
 */
#include "core/state/TurnoutWrites.h"

#include "core/MorvaneState.h"

namespace {
bool validTurnout(int address) { return address >= 0 && address < TurnoutTables::Turnouts; }
} // namespace

void TurnoutWrites::setPosition(int address, quint16 bits)
{
    if (!validTurnout(address))
        return;
    int16_t &w = m_ms.turnoutsOwned().TurnoutTable[size_t(address)][0];
    // This is a masked merge. For example, with w 0x0123 and bits 0x0300: 0x0123 & ~0x0F00 gives
    // 0x0023, and OR 0x0300 gives 0x0323. Bits of `bits` outside the mask are dropped.
    w = int16_t((quint16(w) & ~PositionBits) | (bits & PositionBits));
}

void TurnoutWrites::setSecondLegPosition(int address, quint16 bits)
{
    if (!validTurnout(address))
        return;
    int16_t &w = m_ms.turnoutsOwned().TurnoutTable[size_t(address)][4];
    w = int16_t((quint16(w) & ~SecondLegPositionBits) | (bits & SecondLegPositionBits));
}

void TurnoutWrites::markAllNotReported()
{
    // Only bit 0x0800 of word 0 is set; the commanded, shown and mismatch bits stay.
    for (auto &entry : m_ms.turnoutsOwned().TurnoutTable)
        entry[0] = int16_t(quint16(entry[0]) | 0x0800);
}

void TurnoutWrites::setStateBit(int address, bool normal)
{
    // The range here is 1-2048. Address 1 maps to byte 0 bit 0, 9 to byte 1 bit 0, and 2048 to
    // byte 255 bit 7.
    if (address < 1 || address > TurnoutTables::Turnouts)
        return;
    uint8_t &byte = m_ms.turnoutsOwned().TurnoutStates[size_t((address - 1) / 8)];
    const unsigned bit = 1u << ((address - 1) % 8);
    byte = normal ? uint8_t(byte | bit) : uint8_t(byte & ~bit);
}

void TurnoutWrites::setFirstLegLocation(int address, quint16 location)
{
    if (validTurnout(address))
        m_ms.turnoutsOwned().TurnoutTable[size_t(address)][2] = int16_t(location);
}

void TurnoutWrites::setSecondLegLocation(int address, quint16 location)
{
    if (validTurnout(address))
        m_ms.turnoutsOwned().TurnoutTable[size_t(address)][5] = int16_t(location);
}

void TurnoutWrites::clearLegLocations()
{
    for (auto &entry : m_ms.turnoutsOwned().TurnoutTable)
        entry[2] = entry[5] = 0;
}

void TurnoutWrites::setSensingInput(int address, int input)
{
    if (validTurnout(address))
        m_ms.turnoutsOwned().TurnoutTable[size_t(address)][3] = int16_t(input);
}

void TurnoutWrites::setSecondLegSensingInput(int address, int input)
{
    if (!validTurnout(address))
        return;
    int16_t &w = m_ms.turnoutsOwned().TurnoutTable[size_t(address)][4];
    // The old input's low ten bits are cleared before the new input is ORed in, so the second-leg
    // position bits stay.
    w = int16_t((w & ~SecondLegInput) | input);
}

void TurnoutWrites::setStationStates(const QString &memHex, const std::array<std::uint8_t, 256> &states)
{
    // The hex text is cut to 512 characters, and the 256 state bytes replace the stored ones
    // whole.
    m_ms.turnoutsOwned().sTurnoutMemHex = memHex.left(512);
    m_ms.turnoutsOwned().TurnoutStates = states;
}
