// Automatic intervals of point files: a real spacing or a refusal, and the least grid.
#include <gtest/gtest.h>

#include <random>

#include "convert/core/autointervals.h"
#include "platform/core/errors.h"

namespace orv {
namespace {

TEST(AutoIntervals, LatticeSpacingOfRegularAndScatteredValues) {
    struct Case {
        std::vector<double> v;
        double spacing;  // 0: none
    } cases[] = {
        {{0, 0.1, 0.2, 0.30000000000000004, 0.4}, 0.1},  // float noise is one value
        {{2, 0, 1, 1, 2, 0}, 1},                            // repeats and any order
        {{0, 0.2, 0.3, 0.5}, 0.1},                          // half the positions taken
        {{0, 0.01, 1, 2, 3}, 0},                            // a stray near pair: no lattice
        {{0, 0.3, 0.5, 0.8, 1.0}, 0},                       // gaps not whole multiples of 0.2

        {{0.5, 0.5}, 0},                                    // one value
        {{}, 0},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(LatticeSpacing(c.v), c.spacing) << ::testing::PrintToString(c.v);
}

TEST(AutoIntervals, ScatteredPointsAreRefusedNamingTheFile) {
    std::mt19937 gen(5);
    std::uniform_real_distribution<double> u(0, 1);
    std::vector<XYZPoint> p;
    for (int k = 0; k < 200; ++k)
        p.push_back({u(gen), u(gen), 1});
    try {
        CheckedAutoIntervals(p, "/data/hawk.txt");
        ADD_FAILURE() << "no refusal";
    } catch (const UserError& e) {
        EXPECT_NE(std::string(e.what()).find("/data/hawk.txt"), std::string::npos) << e.what();
    }
    // Rows of 1500 points: the order gives x, the lattice of the y values gives y.
    std::vector<XYZPoint> rows;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 1500; ++c)
            rows.push_back({c * 0.5, r * 0.25, 0});
    const Intervals d = CheckedAutoIntervals(rows, "rows.txt");
    EXPECT_DOUBLE_EQ(d.x, 0.5);
    EXPECT_DOUBLE_EQ(d.y, 0.25);
}

TEST(AutoIntervals, AGridNeedsTwoByTwoNodes) {
    PlaneBounds b{0, 1, 0, 1};
    EXPECT_NO_THROW(RequireTwoByTwo(GeometryFromIntervals(b, 0.5, 0.5), "a.txt"));
    EXPECT_THROW(RequireTwoByTwo(GeometryFromIntervals(b, 1000000, 1000000), "a.txt"), UserError);
    EXPECT_THROW(RequireTwoByTwo(GeometryFromIntervals(b, 0.5, 5), "a.txt"), UserError);
}

}  // namespace
}  // namespace orv
