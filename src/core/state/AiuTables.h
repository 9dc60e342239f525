// The AIU allocation: which AIUs are allocated, what each input is wired to, the inputs' last states, and the
// allocation file. The AIU allocation writes them (through `MorvaneState::aiuOwned()`); others read
// `MorvaneState::aiu()`, and the link's AIU report records input states through `AiuWrites`.
#pragma once

#include <QString>

#include <array>
#include <cstdint>

struct AiuTables {
    std::array<int16_t, 64> AIUAllocated{};
    std::array<std::array<int16_t, 14>, 64> AIUInputs{};
    std::array<std::array<QString, 14>, 64> AIUInputStates;
    bool bAIUAllocLoaded = false, bAIUAllocChanged = false, bStartAIUAuto = false;
    QString sAIUAllocFile;
    int iLastAIUAlloc = 0;
    bool bAutoLoadAIU = false; // the user's switch: load the last allocation once connected

    AiuTables() { reset(); }
    // Start values again; the last AIU allocated and the automatic load stay.
    void reset()
    {
        AIUAllocated.fill(0);
        for (auto &a : AIUInputs)
            a.fill(0);
        for (auto &a : AIUInputStates)
            a.fill(QStringLiteral("N"));
        bAIUAllocLoaded = bAIUAllocChanged = bStartAIUAuto = false;
        sAIUAllocFile.clear();
    }
};
