/*
 * Table-driven checks of the numeric helpers in the geometry header: ArcCos clamping cosines that
 * fall outside [-1, 1], Log10 giving NaN for non-positive input, the unsigned angle in degrees
 * between two plane vectors, the z part of a cross product, the parts of a unit vector, and
 * NodeCount's count of grid nodes along an extent.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "shared/geometry.h"

namespace {

// Written to more digits than a double keeps, so kPi is the double nearest pi and the expected
// angles carry no rounding of their own.
constexpr double kPi = 3.14159265358979323846;

TEST(ArcCos, FormulaValuesAndClampedLimits) {
    struct Case {
        double x, want;
    } cases[] = {
        {0, kPi / 2},
        {0.5, kPi / 3},
        {-0.5, 2 * kPi / 3},
        {1, 0},
        {-1, kPi},
        {std::sqrt(0.5), kPi / 4},
        // a cosine that rounding carried just beyond the limits
        {1 + 1e-15, 0},
        {-1 - 1e-15, kPi},
        {5, 0},
        {-5, kPi},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(orv::ArcCos(c.x), c.want, 1e-14) << c.x;
    // At 1 the result is exactly zero, not merely within the tolerance; a NaN is passed through
    // rather than clamped to a limit.
    EXPECT_EQ(orv::ArcCos(1), 0.0);
    EXPECT_TRUE(std::isnan(orv::ArcCos(std::nan(""))));
}

TEST(Log10, NaturalLogRatioAndNonPositive) {
    EXPECT_NEAR(orv::Log10(100), 2, 1e-15);
    EXPECT_NEAR(orv::Log10(2), 0.30102999566398120, 1e-15);
    EXPECT_EQ(orv::Log10(1), 0.0);
    // Zero and negatives, even the tiny -1e-300, give NaN rather than an infinity.
    for (double x : {0.0, -1.0, -1e-300})
        EXPECT_TRUE(std::isnan(orv::Log10(x))) << x;
}

TEST(AngleDeg2D, ShortPiRightAngleAndTheLimits) {
    const double right = orv::AngleDeg2D(1, 0, 0, 1);
    EXPECT_GT(right, 90.0);  // the short value of pi lifts it just above 90
    EXPECT_NEAR(right, 90.0000000000001, 1e-12);
    // The vectors (1, 1) and (-1, 1) are at a right angle too and must give the very same double,
    // not just a near one.
    EXPECT_EQ(orv::AngleDeg2D(1, 1, -1, 1), right);
    EXPECT_EQ(orv::AngleDeg2D(1, 0, -1, 0), 180.0);
    EXPECT_EQ(orv::AngleDeg2D(1, 0, 2, 0), 360.0);  // same way: 360, not 0
    // Parallel vectors of different lengths pointing the same way give 360 as well, so the lengths
    // don't change the result.
    EXPECT_EQ(orv::AngleDeg2D(-3, 4, -6, 8), 360.0);
    EXPECT_NEAR(orv::AngleDeg2D(1, 0, 1, 1), 45.0, 1e-12);
    EXPECT_NEAR(orv::AngleDeg2D(1, 0, 1, -1), 45.0, 1e-12);  // unsigned
    EXPECT_NEAR(orv::AngleDeg2D(1, 0, -1, 1), 135.0, 1e-12);
}

TEST(AngleDeg2D, ZeroVectorHasNoAngle) {
    // A zero-length vector on either side has no direction, so each helper gives NaN.
    EXPECT_TRUE(std::isnan(orv::AngleDeg2D(0, 0, 1, 0)));
    EXPECT_TRUE(std::isnan(orv::AngleDeg2D(1, 0, 0, 0)));
    EXPECT_TRUE(std::isnan(orv::UnitX(0, 0)));
    EXPECT_TRUE(std::isnan(orv::UnitY(0, 0)));
}

TEST(VectorHelpers, CrossProductAndUnitVector) {
    struct Case {
        double a[3], b[3], crossZ;
    } cases[] = {
        {{1, 0, 0}, {0, 1, 0}, 1},
        {{0, 1, 0}, {1, 0, 0}, -1},
        {{0, 0, 1}, {1, 0, 0}, 0},
        {{1, 2, 3}, {4, 5, 6}, -3},
    };
    // The z part is a.x * b.y - a.y * b.x; for (1, 2, 3) and (4, 5, 6) that is 1*5 - 2*4 = -3.
    for (const auto& c : cases)
        EXPECT_EQ(orv::CrossZ(c.a[0], c.a[1], c.a[2], c.b[0], c.b[1], c.b[2]), c.crossZ);
    // (3, 4) has length 5, so its unit vector is (0.6, 0.8).
    EXPECT_DOUBLE_EQ(orv::UnitX(3, 4), 0.6);
    EXPECT_DOUBLE_EQ(orv::UnitY(3, 4), 0.8);
    EXPECT_DOUBLE_EQ(orv::UnitY(0, -2), -1);
}

TEST(NodeCount, ASpacingThatDividesTheExtentGivesEveryNode) {
    struct Case {
        double min, max, spacing, count;
    } cases[] = {
        {0.3, 1.0, 0.1, 8},           // 6.999999999999999 intervals in doubles
        {0.1 * 3, 0.1 * 10, 0.1, 8},  // limits snapped as the regridding snaps them
        {0, 1, 0.025, 41},
        {-0.5, 0.5, 0.05, 21},
        {0, 0.75, 0.1, 8},    // 7.5 intervals: the part interval is dropped, as Int does
        {0, 0.7999, 0.1, 8},  // just short of 8 intervals, but not within the tolerance
        {2, 2, 0.5, 1},
    };
    // The count is whole intervals plus one: 0.7 over 0.1 is 6.999999999999999 in doubles yet must
    // count 7 intervals, while 0.75 and 0.7999 over 0.1 drop the part interval.
    for (const auto& c : cases)
        EXPECT_EQ(orv::NodeCount(c.min, c.max, c.spacing), c.count)
            << c.min << " to " << c.max << " at " << c.spacing;
    // Every extent of whole spacings from limits snapped to the spacing.
    int wrong = 0;
    // Sweeps 5 spacings, 121 starting multiples and 120 lengths, 72,600 extents in all, each k
    // spacings long and so due k + 1 nodes.
    for (double sp : {0.1, 0.05, 0.025, 0.2, 0.01})
        for (int m = -60; m <= 60; ++m)
            for (int k = 1; k <= 120; ++k)
                wrong += orv::NodeCount(sp * m, sp * (m + k), sp) != k + 1;
    EXPECT_EQ(wrong, 0);
    // A value one rounding step below -2 counts as -2, while -1.5 is floored to -2 and NaN passes
    // through.
    EXPECT_EQ(orv::IntOfSpacing(-2.0000000000000004), -2);
    EXPECT_EQ(orv::IntOfSpacing(-1.5), -2);
    EXPECT_TRUE(std::isnan(orv::IntOfSpacing(std::nan(""))));
}

}  // namespace
