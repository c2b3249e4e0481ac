#pragma once
// Heights of a grid between its nodes.
#include "engine/grid/grid.h"

namespace orv::engine {

// Bilinear interpolation of the four nodes around (x, y). Off the grid (outside
// xMin..xMax or yMin..yMax) or in a cell with a blank corner: kBlank. A point on a
// cell edge uses only the nodes of that edge when the others are not needed (a point
// exactly on a node gives the node's value even when a neighbouring node is blank).
double InterpolateBilinear(const Grid& g, double x, double y);

// Node coordinates as written to files: xMin + c * dx, with the last node exactly at xMax
// (the product can miss it by a rounding step).
inline double NodeX(const Grid& g, int c) {
    return c == g.nCols - 1 ? g.xMax : g.X(c);
}
inline double NodeY(const Grid& g, int r) {
    return r == g.nRows - 1 ? g.yMax : g.Y(r);
}

}  // namespace orv::engine
