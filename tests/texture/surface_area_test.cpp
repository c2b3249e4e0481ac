#include "texture/surface_area.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/core/errors.h"
#include "texture_helpers.h"

namespace orv {
namespace {

TEST(SurfaceArea, PlanesAndAPyramid) {
    const double h = 1.5;
    // Pyramid: 3 x 3, apex h in the middle. Each cell has one raised corner; cutting
    // through the apex gives 1/2 + sqrt(2h^2+1)/2, cutting past it sqrt(h^2+1).
    const double pyramidCell = (0.5 + std::sqrt(2 * h * h + 1) / 2 + std::sqrt(h * h + 1)) / 2;
    const struct {
        const char* name;
        XYZMatrix work;
        double xInt, yInt, base;
        double S, P, V;
    } cases[] = {
        {"plane rising along x",
         test::MakeGrid(2, 2, 1, [](int i, int) { return i == 1 ? 0.0 : 1.0; }), 1, 1, 0,
         std::sqrt(2.0), 1, 1},
        {"level plane", test::MakeGrid(3, 3, 0.5, [](int, int) { return 2.0; }), 0.5, 0.5, 0, 1, 1,
         3},
        {"plane, unequal spacings", test::MakeGrid(4, 3, 1, [](int, int j) { return 2.0 * j; }),
         0.5, 2, 2, 6 * std::sqrt(2.0), 6, 18},
        {"pyramid",
         test::MakeGrid(3, 3, 1, [&](int i, int j) { return i == 2 && j == 2 ? h : 0.0; }), 1, 1, 0,
         4 * pyramidCell, 4, h},
        {"below the base", test::MakeGrid(2, 2, 1, [](int, int) { return -1.0; }), 1, 1, 0, 1, 1,
         -2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const SurfaceStats s = MeasureSurface(c.work, c.xInt, c.yInt, c.base);
        EXPECT_NEAR(s.surfaceArea, c.S, 1e-12);
        EXPECT_DOUBLE_EQ(s.planarArea, c.P);
        EXPECT_NEAR(s.volume, c.V, 1e-12);
        ASSERT_TRUE(s.ReliefIndex());
        EXPECT_NEAR(*s.ReliefIndex(), c.S / c.P, 1e-12);
        EXPECT_GE(*s.ReliefIndex(), 1 - 1e-12);
    }
}

TEST(SurfaceArea, EmptyCornersAndGaps) {
    // One empty corner: half a cell of planar area and no surface area.
    XYZMatrix oneHole = test::MakeGrid(3, 3, 1, [](int, int) { return 1.0; });
    oneHole(1, 1).z = kEmptyZ;
    SurfaceStats s = MeasureSurface(oneHole, 1, 1, 0);
    EXPECT_DOUBLE_EQ(s.planarArea, 3.5);
    EXPECT_DOUBLE_EQ(s.surfaceArea, 3);
    EXPECT_LT(*s.ReliefIndex(), 1);  // holes pull the index below that of the whole surface

    // Two empty corners in a cell: nothing.
    XYZMatrix twoHoles = test::MakeGrid(2, 2, 1, [](int, int) { return 1.0; });
    twoHoles(1, 1).z = twoHoles(2, 2).z = kEmptyZ;
    s = MeasureSurface(twoHoles, 1, 1, 0);
    EXPECT_EQ(s.planarArea, 0);
    EXPECT_FALSE(s.ReliefIndex());

    // A row with heights at columns 1 and 5 only: one trapezoid step between them.
    EXPECT_DOUBLE_EQ(MeasureSurface(test::MakeGrid(5, 2, 1,
                                                   [](int i, int j) {
                                                       if (j == 2) return kEmptyZ;
                                                       return i == 1 ? 2.0 : i == 5 ? 4.0 : kEmptyZ;
                                                   }),
                                    1, 1, 0)
                         .volume,
                     3);
    // A row with a single height adds half of it.
    EXPECT_DOUBLE_EQ(
        MeasureSurface(
            test::MakeGrid(3, 2, 1, [](int i, int j) { return i == 2 && j == 1 ? 4.0 : kEmptyZ; }),
            1, 1, 0)
            .volume,
        2);
}

TEST(SurfaceArea, UndefinedRatiosAndTooSmallGrids) {
    // Level at the base: volume 0, so no surface-to-volume ratio.
    const SurfaceStats s =
        MeasureSurface(test::MakeGrid(3, 3, 1, [](int, int) { return 0.0; }), 1, 1, 0);
    EXPECT_EQ(s.volume, 0);
    EXPECT_FALSE(s.SAVolRatio());
    EXPECT_EQ(FormatRounded(s.SAVolRatio(), 5), "");
    EXPECT_EQ(FormatRounded(std::sqrt(2.0), 3), "1.414");
    EXPECT_EQ(FormatRounded(std::sqrt(2.0), 5), "1.41421");
    EXPECT_EQ(FormatRounded(3.0, 3), "3");

    EXPECT_THROW(MeasureSurface(test::MakeGrid(1, 5, 1, [](int, int) { return 1.0; }), 1, 1, 0),
                 UserError);
    EXPECT_THROW(MeasureSurface(test::MakeGrid(5, 1, 1, [](int, int) { return 1.0; }), 1, 1, 0),
                 UserError);
    EXPECT_THROW(MeasureSurface(test::MakeGrid(3, 3, 1, [](int, int) { return 1.0; }), 0, 1, 0),
                 UserError);
}

}  // namespace
}  // namespace orv
