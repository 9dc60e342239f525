// The accessory output tables: which item output owns each accessory address 0-2047, its names, and one
// state bit per address. Rebuilt from the listed accessory items on every refresh of the list.
#pragma once

#include "core/clsItem.h"

#include <QString>

#include <array>
#include <cstdint>

class MorvaneState;

class AccessoryTables
{
public:
    static constexpr int Addresses = 2048;
    static constexpr int Words = 6;
    enum Word { Flags = 0, Owner = 1, FirstLeg = 2, SensingInput = 3, Link = 4, SecondLeg = 5 };

    // The tables are the state object's; the mimic panel and the AIU allocation use them too.
    explicit AccessoryTables(MorvaneState &shared);
    AccessoryTables(const AccessoryTables &) = delete;
    AccessoryTables &operator=(const AccessoryTables &) = delete;

    std::array<std::array<int16_t, Words>, Addresses> &TurnoutTable;
    std::array<QString, Addresses> &OutputNames;
    std::array<QString, Addresses> &LinkNames;
    std::array<uint8_t, 256> &TurnoutStates; // all Normal at start-up
    bool &bDupAcsyAddr;

    // Word w of an address's entry as the 16 bits it holds.
    quint16 word(int address, int w) const { return quint16(TurnoutTable[size_t(address)][size_t(w)]); }

    // Clears the item-derived part: words 0, 1 and 4 and the names; the state bits and words 2, 3, 5 stay.
    void reset();

    // Places the outputs of one listed accessory item (its number is its key + 1). Brings the state bits
    // and the item's output byte into line, in the direction bLoadedTurn chooses, and widens output
    // records shorter than 48 characters. Returns whether a record was widened.
    bool place(clsItem &item, int itemNumber, bool bLoadedTurn);

    // State bit of accessory address 1-2048 (set = Normal); address 0 has none.
    bool stateBit(int address) const;
    void setStateBit(int address, bool normal);

    // The accessory output states column text (eight characters) of an item, from its outputs and
    // the state bits: "0" for an output whose bit is set, its digit when clear, "_" beyond the outputs.
    QString FormatOutputStates(const clsItem &item) const;
};
