// The consists read from the command station: lead, rear and middle locos of consists 0-127 and each one's
// status letter. The memory transfers write them (through `MorvaneState::consistsOwned()`), the item list, the CV
// editor and the consist manager through the writers of `ConsistRecords` beside this header; others read
// `MorvaneState::consists()`.
#pragma once

#include <QString>

#include <array>
#include <cstdint>

struct ConsistTables {
    std::array<std::array<uint8_t, 128>, 2> CnstLead{}, CnstRear{};
    std::array<std::array<uint8_t, 128>, 8> CnstMids{};
    QString sCnstStatus = QString(128, QLatin1Char('N'));

    // Start values again.
    void reset() { *this = ConsistTables{}; }
};
