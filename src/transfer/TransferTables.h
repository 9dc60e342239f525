// The command-station tables that the loads fill: consists, macros and turnout states.
#pragma once

#include <QString>

#include <array>
#include <cstdint>

struct TransferTables {
    // Entry [0][c] is the high byte and [1][c] the low byte of the lead or rear loco of consist c.
    std::array<std::array<std::uint8_t, 128>, 2> CnstLead{};
    std::array<std::array<std::uint8_t, 128>, 2> CnstRear{};
    // Entries [2m][c] and [2m + 1][c]: high and low byte of mid loco m + 1.
    std::array<std::array<std::uint8_t, 128>, 8> CnstMids{};
    // One character per consist: N none, A item list only, B both, C command station only.
    QString sCnstStatus = QString(128, QLatin1Char('N'));

    std::array<std::array<std::uint8_t, 22>, 256> MacroTable{};

    std::array<std::uint8_t, 256> TurnoutStates = [] {
        std::array<std::uint8_t, 256> a{};
        a.fill(0xFF);
        return a;
    }();
    QString sTurnoutMemHex;
};
