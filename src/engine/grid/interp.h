#pragma once
// Heights of a grid between its nodes.
#include "engine/grid/grid.h"

namespace orv::engine {

// Bilinear interpolation of the four nodes around (x, y). Off the grid (outside
// xMin..xMax or yMin..yMax) or in a cell with a blank corner: kBlank. A point on a
// cell edge uses only the nodes of that edge when the others are not needed (a point
// exactly on a node gives the node's value even when a neighbouring node is blank).
double InterpolateBilinear(const Grid& g, double x, double y);

}  // namespace orv::engine
