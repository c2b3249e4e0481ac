/*
 * Converts the two digitised corners into node numbers one axis at a time through NodeOf, then,
 * only when asked, clamps the box to the grid's node counts.
 */
#include "shared/cornerbox.h"

#include <algorithm>
#include <cmath>

#include "shared/geometry.h"

namespace orv {

namespace {

int NodeOf(double v, double min, double spacing, int add) {
    const double n = IntOfSpacing((v - min) / spacing) + add;
    if (std::isnan(n)) return 0;
    // The clamp keeps a far or infinite corner from overflowing the cast; NaN is handled first
    // because it cannot be ordered.
    return static_cast<int>(std::clamp(n, -1e9, 1e9));
}

}  // namespace

NodeBox NodesBetweenCorners(const XYPoint& lowerLeft, const XYPoint& upperRight,
                                const NodeLattice& g, CornerClamp clamp) {
    NodeBox b;
    b.c1 = NodeOf(lowerLeft.x, g.xMin, g.xInt, 2);
    b.r1 = NodeOf(lowerLeft.y, g.yMin, g.yInt, 2);
    b.c2 = NodeOf(upperRight.x, g.xMin, g.xInt, 1);
    b.r2 = NodeOf(upperRight.y, g.yMin, g.yInt, 1);
    // Clamping moves each bound on its own, so a box wholly off the grid can still end with c1 >
    // c2 or r1 > r2.
    if (clamp == CornerClamp::ToGrid) {
        b.c1 = std::max(1, b.c1);
        b.r1 = std::max(1, b.r1);
        b.c2 = std::min(g.cols, b.c2);
        b.r2 = std::min(g.rows, b.r2);
    }
    return b;
}

}  // namespace orv
