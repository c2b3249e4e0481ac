// The point-cloud window's grid tools apart from the engine: the row step, the name
// suffix and the nodes inside a digitised box.
#include <gtest/gtest.h>

#include "pointcloud/gridtools.h"

namespace orv::test {
namespace {

using namespace orv::ptgrid;

TEST(PtGridTools, RowStepIsAWholeNumberOfOneOrMore) {
    struct Case {
        const char* text;
        std::optional<int> step;
    };
    const Case cases[] = {
        {"2", 2},
        {"3", 3},
        {"1", 1},
        {"2.5", 2},  // halves to even
        {"3.5", 4},
        {"2.4abc", 2},
        {"0", std::nullopt},
        {"0.5", std::nullopt},
        {"-1", std::nullopt},
        {"abc", std::nullopt},
        {"", std::nullopt},
        {"1e300", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RowColStep(c.text), c.step) << '"' << c.text << '"';
}

TEST(PtGridTools, SuffixAndNames) {
    EXPECT_EQ(ExtractSuffix(true, 3), "er3");
    EXPECT_EQ(ExtractSuffix(false, 2), "r2");
    EXPECT_EQ(ExtractSuffix(true, std::nullopt), "e");
    EXPECT_EQ(ExtractedGridName("/t/X", "er3"), "/t/Xer3.grd");
    EXPECT_EQ(ptgrid::BlankedGridName("/t/X"), "/t/Xb.grd");
}

TEST(PtGridTools, CornersMustRiseInXAndY) {
    EXPECT_TRUE(BoxCornersValid({1, 1}, {2, 2}));
    EXPECT_FALSE(BoxCornersValid({2, 1}, {1, 2}));  // top right digitised first
    EXPECT_FALSE(BoxCornersValid({1, 2}, {2, 1}));
    EXPECT_FALSE(BoxCornersValid({1, 1}, {1, 2}));  // no width
}

TEST(PtGridTools, NodesInsideTheBox) {
    struct Case {
        const char* what;
        XYPoint a, b;
        GridOrigin g;
        NodeBox nodes;
    };
    const GridOrigin unit{0, 1, 0, 1};
    const Case cases[] = {
        // Nodes from 1 at the minimum: x = 3 is column 4, y = 5 row 6.
        {"between nodes", {2.5, 1.5}, {7.5, 5.5}, unit, {4, 3, 8, 6}},
        // A corner on a node: the first node beyond it, the last not beyond it.
        {"on nodes", {2, 1}, {7, 5}, unit, {4, 3, 8, 6}},
        // 0.3 / 0.1 is 2.9999999999999996 in doubles: the corner is node 4 all the same,
        // and the box starts at node 5, as in the grid functions window.
        {"on nodes of a tenth lattice", {0.3, 0.3}, {0.7, 0.6}, {0, 0.1, 0, 0.1}, {5, 5, 8, 7}},
        // Kept to the double's precision: in single precision 5.9999999 is 6, and row 7
        // (y = 6, beyond the box) would be kept.
        {"second y just below a node", {1.5, 0.5}, {8.5, 5.9999999}, unit, {3, 2, 9, 6}},
        {"second y large", {0, 99990.505}, {1, 100000.998}, {0, 1, 99990, 0.01}, {2, 52, 2, 1100}},
        {"origin and spacing", {-1.6, 10.1}, {-0.4, 10.9}, {-2, 0.25, 10, 0.2}, {3, 2, 7, 5}},
        // Far off the grid: node numbers the engine refuses, not an overflow.
        {"far off", {-1e300, 0}, {1e300, 1}, unit, {-1000000000, 2, 1000000000, 2}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NodesInside(c.a, c.b, c.g), c.nodes) << c.what;
}

}  // namespace
}  // namespace orv::test
