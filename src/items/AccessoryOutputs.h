// Where an accessory decoder's outputs answer: the number of outputs and the accessory address of each.
// The one place that computes them, for the item list's columns, the output tables and the panels.
#pragma once

#include "core/clsItem.h"

#include <array>

struct AccessoryOutputs {
    static constexpr int MaxOutputs = 8;

    bool perOutput = false;                // the outputs carry their own addresses (hidden CV 113 or 124 set)
    int decoderAddress = 0;                // (CV9 and 7) x 64 + (CV1 and 63)
    int count = 0;                         // outputs placed, at most 8
    std::array<int, MaxOutputs> address{}; // of outputs 1..count; may fall outside 0-2047 for address 0

    static AccessoryOutputs of(const clsItem &item);

    // The address the list shows in ExAddr: the output named by hidden CV 115 when the outputs carry
    // addresses and that one has one, else output 1 of the decoder address.
    static int shownOutputAddress(const clsItem &item);

    static bool isValidAddress(int a) { return a >= 0 && a <= 2047; }

    // Hidden CV `number` (counted from 1, as the tables name them) of an accessory item.
    static quint8 hiddenCv(const clsItem &item, int number) { return item.HiddenCV(number - 1); }
};
