#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "shared/cornerbox.h"

namespace {

using orv::CornerClamp;
using orv::NodeBox;
using orv::NodeLattice;
using orv::NodesBetweenCorners;
using orv::XYPoint;

// The first node beyond the lower-left corner and the last not beyond the upper-right
// one, as kept (the engine refuses what is off the grid) and as cut to the grid.
TEST(NodesBetweenCorners, OnNodesBetweenNodesAndOffTheGrid) {
    const NodeLattice tenth{0, 0.1, 0, 0.1, 11, 11};  // 0 to 1 at 0.1
    const NodeLattice shifted{0.3, 0.1, -2, 0.25, 8, 9};
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* what;
        XYPoint a, b;
        NodeLattice g;
        NodeBox kept, cut;
    };
    const Case cases[] = {
        // 0.3 / 0.1 is 2.9999999999999996 and 0.7 / 0.1 6.999999999999999 in doubles: the
        // corners are nodes 4 and 8 all the same.
        {"on nodes", {0.3, 0.3}, {0.7, 0.6}, tenth, {5, 5, 8, 7}, {5, 5, 8, 7}},
        {"between nodes", {0.25, 0.35}, {0.75, 0.55}, tenth, {4, 5, 8, 6}, {4, 5, 8, 6}},
        // A millionth before a node is not on it: that node is beyond the corner.
        {"just before a node", {0.3 - 1e-6, 0.3 + 1e-6}, {0.7 - 1e-6, 0.7 + 1e-6}, tenth,
         {4, 5, 7, 8}, {4, 5, 7, 8}},
        {"on the grid's corners", {0, 0}, {1, 1}, tenth, {2, 2, 11, 11}, {2, 2, 11, 11}},
        {"origin and spacing", {0.6, -1.5}, {1.0, -0.25}, shifted, {5, 4, 8, 8}, {5, 4, 8, 8}},
        {"around the grid", {-0.5, -0.25}, {1.5, 2}, tenth, {-3, -1, 16, 21}, {1, 1, 11, 11}},
        {"left of the grid", {-0.5, 0.2}, {-0.2, 0.4}, tenth, {-3, 4, -1, 5}, {1, 4, -1, 5}},
        {"far off", {-1e300, 0.05}, {1e300, 0.95}, tenth, {-1000000000, 2, 1000000000, 10},
         {1, 2, 11, 10}},
        {"no spacing", {0.2, 0.2}, {0.5, 0.5}, {0, nan, 0, nan, 11, 11}, {0, 0, 0, 0},
         {1, 1, 0, 0}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NodesBetweenCorners(c.a, c.b, c.g), c.kept) << c.what;
        EXPECT_EQ(NodesBetweenCorners(c.a, c.b, c.g, CornerClamp::ToGrid), c.cut) << c.what;
    }
}

}  // namespace
