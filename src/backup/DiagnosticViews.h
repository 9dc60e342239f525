// The Diagnostics menu's table views as fixed-width text: the turnout addresses used by accessory items with
// their sensing inputs and links, the detection blocks with their inputs and names, and each block's neighbours
// and cells.
#pragma once

#include <QString>
#include <array>
#include <cstdint>

class MorvaneState;

namespace backup {

// A sensing input (AIU number x 16 + input) as AA-II; inputs are shown from 1 when an AIU is named.
QString aiuInput(int word);

QString turnoutView(const MorvaneState &state);
QString blockView(const MorvaneState &state);
QString adjacencyView(const MorvaneState &state);

} // namespace backup
