// The flag bits of a turnout table entry's words, as the item list, the mimic panel and the operate panels read them.
#pragma once

#include <QtGlobal>

namespace TurnoutWord {

// Word 0.
constexpr quint16 Manual = 0x0040, LinkAlwaysNormal = 0x0080, CommandedNormal = 0x0100, ShownNormal = 0x0200,
                  Mismatch = 0x0400, Linked = 0x1000, SecondLeg = 0x2000, Inverted = 0x4000;
// Word 4, of the second leg.
constexpr quint16 Leg2Commanded = 0x0800, Leg2Shown = 0x1000, Leg2Mismatch = 0x2000;

} // namespace TurnoutWord
