// A diagram cell in words, as a screen reader reads it: what the cell shows (its element and its state, the
// turnout number and position, the link's target), its block with the block's occupancy, and its text; and where
// the route finder has marked it. Pure functions of the diagram and the shared tables.
#pragma once

#include "mimic/clsMimic.h"

#include <QString>

class MorvaneState;

namespace MimicCellName {

// The route finder's mark on a cell: a location taken, or a turnout framed on the found route.
enum class RouteMark { None, Start, Via, End, OnRouteNormal, OnRouteReverse };

QString describe(const clsMimic &m, int col, int row, const MorvaneState &tables, RouteMark mark = RouteMark::None);
QString routeMarkText(RouteMark mark);

} // namespace MimicCellName
