// The accessory tables: per accessory address 0-2047 the item output that owns it, its output and link names,
// and one state bit per address. The item list builds them (through `MorvaneState::turnoutsOwned()`); others
// read `MorvaneState::turnouts()` and change a turnout's position, mimic location, sensing input or the station's
// states only through the named writers of `TurnoutWrites`.
#pragma once

#include <QString>

#include <array>
#include <cstdint>

struct TurnoutTables {
    static constexpr int Turnouts = 2048;
    std::array<std::array<int16_t, 6>, Turnouts> TurnoutTable;
    std::array<QString, Turnouts> OutputNames, LinkNames;
    std::array<uint8_t, 256> TurnoutStates;
    QString sTurnoutMemHex;

    TurnoutTables() { reset(); }
    void reset()
    {
        for (auto &t : TurnoutTable)
            t = {2048, 0, 0, 0, 0, 0};
        OutputNames.fill(QString());
        LinkNames.fill(QString());
        TurnoutStates.fill(255);
        sTurnoutMemHex = QString(512, QLatin1Char('F'));
    }
};
