// The changes other modules make to the item list's accessory (turnout) tables, each by name. The item list builds
// the tables from its accessories; the mimic panel, the operate panels, the AIU allocation and report, and the
// station's memory read record what they learn about an address through these, and change nothing else of it.
// Every writer ignores an address outside 0-2047.
#pragma once

#include <QString>
#include <QtGlobal>

#include <array>
#include <cstdint>

class MorvaneState;

class TurnoutWrites
{
public:
    // Word 0's position bits: commanded normal 0x100, shown normal 0x200, mismatch 0x400, not yet reported 0x800.
    static constexpr quint16 PositionBits = 0x0F00;
    // Word 4's second-leg bits: sensing input 0x03FF, commanded 0x0800, shown 0x1000, mismatch 0x2000, not yet
    // reported 0x4000.
    static constexpr quint16 SecondLegPositionBits = 0x7800, SecondLegInput = 0x03FF;

    explicit TurnoutWrites(MorvaneState &state) : m_ms(state) {}

    // The position bits of word 0 (and of word 4 for a second leg) become those of `bits`; the rest stays.
    void setPosition(int address, quint16 bits);
    void setSecondLegPosition(int address, quint16 bits);
    // Every address waits for its next AIU report (a new mimic set is shown).
    void markAllNotReported();
    // TurnoutStates: the state bit of address 1-2048 (set = normal).
    void setStateBit(int address, bool normal);

    // Where a turnout's legs are drawn on the mimic set (diagram * 256 + column * 16 + row; 0 = not drawn).
    void setFirstLegLocation(int address, quint16 location);
    void setSecondLegLocation(int address, quint16 location);
    void clearLegLocations();

    // The AIU input (AIU * 16 + input) that senses the turnout, or its second leg, as the allocation gives it.
    void setSensingInput(int address, int input);
    void setSecondLegSensingInput(int address, int input);

    // The station's turnout memory as read: its hex text (512 characters) and the state bytes it holds.
    void setStationStates(const QString &memHex, const std::array<std::uint8_t, 256> &states);

private:
    MorvaneState &m_ms;
};
