// The consist tables' writers besides the memory reads (MemoryDecoders), which bring in the command
// station's consists and its half of each status letter: the item list keeps its own half of the letters,
// and a consist the CV editor has just sent to the command station enters the tables as sent.
#pragma once

#include <QChar>

#include <array>
#include <cstdint>

class MorvaneState;

namespace ConsistRecords {

// Every "A" (in the item list only) becomes "N" and every "B" (in the list and the station) "C": before the
// item list marks the consists it shows, and when the list closes.
void clearItemListMarks(MorvaneState &state);

// The item list shows a consist item at address `consist`: "N" becomes "A" and "C" "B". Address 0 is no
// consist and marks nothing.
void markItemListConsist(MorvaneState &state, int consist);

// The lead, rear and mid locos' address bytes of a consist, high byte first, as the command station was sent them.
struct SentConsist {
    std::array<std::uint8_t, 2> lead{};
    std::array<std::uint8_t, 2> rear{};
    std::array<std::uint8_t, 8> mids{};
};

// The consist manager asks for a fresh read: every "C" becomes "N" and every "B" "A", and the tables are emptied.
void clearStationMarks(MorvaneState &state);

// The manager changed what the command station holds of consist `consist` (1-127): its letter becomes `status`.
void setStationStatus(MorvaneState &state, int consist, QChar status);

// The command station now holds consist `consist` (0-127) as `sent`; other numbers store nothing.
void storeSent(MorvaneState &state, int consist, const SentConsist &sent);

} // namespace ConsistRecords
