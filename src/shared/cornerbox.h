#pragma once
// The nodes of a grid that lie inside a box digitised by its two corners, for the
// windows that cut a grid down to such a box. One rule for all of them, so that the
// same corners give the same grid whichever window cuts it.
#include "shared/points.h"

namespace orv {

// Where the grid's nodes lie: node 1 at the minimum, one spacing apart. `cols` and
// `rows` are read only when the box is cut to the grid.
struct NodeLattice {
    double xMin = 0, xInt = 1, yMin = 0, yInt = 1;
    int cols = 0, rows = 0;
};

// A box of grid nodes: columns c1..c2 (along x) and rows r1..r2 (along y), counted
// from 1 at the minimum.
struct NodeBox {
    int c1 = 1, r1 = 1, c2 = 1, r2 = 1;
    bool operator==(const NodeBox&) const = default;
};

// Whether the box keeps nodes off the grid as they fall or cuts them to it.
enum class CornerClamp { None, ToGrid };

// The first node beyond the lower-left corner, Int(d / spacing) + 2, and the last node
// not beyond the upper-right one, Int(d / spacing) + 1, where a quotient within a
// relative 1e-9 of a whole number counts as that number (IntOfSpacing): a corner on a
// node (0.3 on a lattice from 0 at 0.1, whose quotient is 2.9999999999999996) leaves
// that node out at the first corner and keeps it at the second. With
// CornerClamp::ToGrid the first column and row are raised to 1 and the last lowered to
// `cols` and `rows`. A missing spacing (NaN) gives node 0; values far off the grid are
// held within the int range.
NodeBox NodesBetweenCorners(const XYPoint& lowerLeft, const XYPoint& upperRight,
                                const NodeLattice& g, CornerClamp clamp = CornerClamp::None);

}  // namespace orv
