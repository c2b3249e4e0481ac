/*
 * Unit tests of the slope and orientation analysis. ComputeAspectSlopeFields turns a height grid
 * into gradient, slope, orientation and angularity fields. SummariseAspectSlope turns one of these
 * into statistics and category counts, and OptionsFor and ResultFieldFor tie a run's mode to the
 * fields it computes and returns. Most tests build grids with test::MakeGrid from formulas whose
 * derivatives are known, such as tilted planes and a parabola, then check the interior cells and
 * the empty border. FieldsWith builds fields by hand, so the statistics can be checked on chosen
 * values at category limits and in each quartile case. The last test compares a large matrix cell
 * by cell with 5 x 5 blocks cut from it.
 */
#include "texture/slope_orient.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/core/errors.h"
#include "texture/render.h"
#include "texture_helpers.h"

namespace orv {
namespace {

using test::kPi;
double Deg(double ratio) {
    return std::atan(ratio) * 180 / kPi;
}

// Cells on the first or last row or column lack a full 3 x 3 neighbourhood.
bool IsBorder(int i, int j, int nx, int ny) {
    return i == 1 || j == 1 || i == nx || j == ny;
}

// class8 is the one-based category with k = 8.
struct PlaneCase {
    double a, b;         // z = a * column + b * row
    double orientation;  // degrees, downhill, clockwise from increasing rows
    int class8;
};

// A plane z = a i + b j gives dz/dx = a and dz/dy = b at every interior cell.
TEST(AspectSlope, TiltedPlanesFaceTheirEightDirections) {
    // Each orientation follows from the signs of a and b. For example, a = -1 and b = 1 give
    // atan(-1) = -45, shifted to 135 because dz/dy > 0.
    const PlaneCase cases[] = {
        {0, -1, 0, 1},  {-1, -1, 45, 2}, {-1, 0, 90, 3}, {-1, 1, 135, 4},
        {0, 1, 180, 5}, {1, 1, 225, 6},  {1, 0, 270, 7}, {1, -1, 315, 8},
    };
    const int nx = 6, ny = 5;
    const double xInt = 0.5;
    for (const PlaneCase& pc : cases) {
        SCOPED_TRACE("plane a=" + std::to_string(pc.a) + " b=" + std::to_string(pc.b));
        const XYZMatrix work =
            test::MakeGrid(nx, ny, xInt, [&](int i, int j) { return pc.a * i + pc.b * j; });
        const AspectSlopeFields f = ComputeAspectSlopeFields(work, {.xInt = xInt});
        // For example, a = b = 1 gives sqrt(2) / 0.5, about 2.83.
        const double g = std::sqrt(pc.a * pc.a + pc.b * pc.b) / xInt;
        for (int j = 1; j <= ny; ++j)
            for (int i = 1; i <= nx; ++i) {
                if (IsBorder(i, j, nx, ny)) {
                    EXPECT_EQ(f.gradient(i, j), kEmptyZ);
                    EXPECT_EQ(f.aspect(i, j), kEmptyZ);
                    EXPECT_EQ(f.angularity(i, j), kEmptyZ);
                    continue;
                }
                EXPECT_DOUBLE_EQ(f.gradient(i, j), g);
                EXPECT_DOUBLE_EQ(f.slope(i, j), Deg(g));
                EXPECT_NEAR(f.aspect(i, j), pc.orientation, 1e-9);
                EXPECT_EQ(OrientationClass(f.aspect(i, j), 8), pc.class8);
            }
        // Every interior cell in one category of the table.
        const AspectSlopeStats st = SummariseAspectSlope(f, AspectSlopeMode::Orientation, 9, 8);
        ASSERT_EQ(st.categories.size(), 8u);
        // All 12 interior cells, 4 x 3 on a 6 x 5 grid.
        EXPECT_EQ(st.n, (nx - 2) * (ny - 2));
        for (int c = 0; c < 8; ++c) {
            EXPECT_EQ(st.categories[c].start, c * 45.0);
            EXPECT_EQ(st.categories[c].count, c + 1 == pc.class8 ? st.n : 0)
                << "category " << c + 1;
        }
    }
}

TEST(AspectSlope, LevelPlaneHasNoOrientationOrMinusOneWithMinSlope) {
    // Both derivatives are 0 at every interior cell, so the gradient is 0 and the orientation is
    // empty. A minimum of 10 is above the slope of 0, so the marked run puts -1 there instead.
    const XYZMatrix work = test::MakeGrid(5, 5, 1, [](int, int) { return 3.0; });
    const AspectSlopeFields plain = ComputeAspectSlopeFields(work, {.xInt = 1});
    const AspectSlopeFields marked =
        ComputeAspectSlopeFields(work, {.xInt = 1, .useMinSlope = true, .minSlope = 10});
    for (int j = 2; j <= 4; ++j)
        for (int i = 2; i <= 4; ++i) {
            EXPECT_EQ(plain.gradient(i, j), 0);
            EXPECT_EQ(plain.aspect(i, j), kEmptyZ);
            EXPECT_EQ(marked.aspect(i, j), -1);
        }
    // The -1 cells are counted in n but fall in no category.
    const AspectSlopeStats st = SummariseAspectSlope(marked, AspectSlopeMode::Orientation, 9, 8);
    EXPECT_EQ(st.n, 9);
    double total = 0;
    for (const CategoryRow& c : st.categories)
        total += c.count;
    EXPECT_EQ(total, 0);
}

TEST(AspectSlope, MinimumSlopeKeepsAnEqualSlopeAndMarksALowerOne) {
    const double a = 0.17;  // z = a * column: gradient a, slope about 9.65 degrees
    const XYZMatrix work = test::MakeGrid(3, 3, 1, [&](int i, int) { return a * i; });
    // The slope of a run without a minimum serves as the minimum itself.
    const double s = ComputeAspectSlopeFields(work, {.xInt = 1}).slope(2, 2);
    const AspectSlopeFields equal =
        ComputeAspectSlopeFields(work, {.xInt = 1, .useMinSlope = true, .minSlope = s});
    // The operator sums in the program's order, so dz/dy of a plane along x is a rounding
    // residue, not 0: the orientation is 270 to the last digits.
    EXPECT_NEAR(equal.aspect(2, 2), 270, 1e-9);
    const AspectSlopeFields above = ComputeAspectSlopeFields(
        work, {.xInt = 1, .useMinSlope = true, .minSlope = std::nextafter(s, 90.0)});
    EXPECT_EQ(above.aspect(2, 2), -1);
}

TEST(AspectSlope, ThreeByThreeGridHasOneCellAndNoAngularity) {
    // On a 3 x 3 grid only cell (2, 2) is interior. Angularity needs rows and columns 3..n-2,
    // which are empty here.
    const XYZMatrix work = test::MakeGrid(3, 3, 1, [](int i, int j) { return 0.5 * i + 0.25 * j; });
    const AspectSlopeFields f = ComputeAspectSlopeFields(work, {.xInt = 1});
    EXPECT_NE(f.gradient(2, 2), kEmptyZ);
    EXPECT_NE(f.aspect(2, 2), kEmptyZ);
    EXPECT_EQ(f.angularity(2, 2), kEmptyZ);
    const AspectSlopeStats st = SummariseAspectSlope(f, AspectSlopeMode::Slope, 9, 8);
    EXPECT_EQ(st.n, 1);
    // With one value the SD is 0, and the mean and quartiles all equal that value.
    EXPECT_EQ(st.sample.SampleSD, 0);
    EXPECT_DOUBLE_EQ(st.sample.SampleMean, f.slope(2, 2));
    EXPECT_DOUBLE_EQ(st.sample.Sample1Q, f.slope(2, 2));
    // Angularity has no value at all: no statistics rather than a table of zeros.
    EXPECT_THROW(SummariseAspectSlope(f, AspectSlopeMode::Angularity, 9, 8), UserError);
}

TEST(AspectSlope, GridsTooSmallOrWithoutSpacingAreRefused) {
    const struct {
        int nx, ny;
        double xInt;
    } cases[] = {{2, 5, 1}, {5, 2, 1}, {0, 0, 1}, {1, 1, 1}, {4, 4, 0}, {4, 4, -1}};
    for (const auto& c : cases) {
        const XYZMatrix work = test::MakeGrid(c.nx, c.ny, 1, [](int, int) { return 1.0; });
        EXPECT_THROW(ComputeAspectSlopeFields(work, {.xInt = c.xInt}), UserError)
            << c.nx << " x " << c.ny << " spacing " << c.xInt;
    }
}

TEST(AspectSlope, EmptyCellGetsAGradientAndBlanksItsNeighbours) {
    // On the plane z = 0.3 i, (4, 4) is left empty.
    XYZMatrix work = test::MakeGrid(7, 7, 1, [](int i, int) { return 0.3 * i; });
    work(4, 4).z = kEmptyZ;
    const AspectSlopeFields f = ComputeAspectSlopeFields(work, {.xInt = 1});
    EXPECT_DOUBLE_EQ(f.gradient(4, 4), 0.3);  // the operator gives the cell itself no weight
    for (int j = 3; j <= 5; ++j)
        for (int i = 3; i <= 5; ++i) {
            if (i == 4 && j == 4) continue;
            // Each of the eight neighbours has the hole inside its 3 x 3 neighbourhood.
            EXPECT_EQ(f.gradient(i, j), kEmptyZ) << i << "," << j;
            EXPECT_EQ(f.aspect(i, j), kEmptyZ) << i << "," << j;
        }
    // A cell two away from the hole keeps the plane's gradient.
    EXPECT_DOUBLE_EQ(f.gradient(2, 2), 0.3);
    // Angularity needs a gradient at all eight neighbours: none within two of the hole.
    for (int j = 3; j <= 5; ++j)
        for (int i = 3; i <= 5; ++i)
            EXPECT_EQ(f.angularity(i, j), kEmptyZ);
}

TEST(AspectSlope, AngularityIsTheOperatorOnTheSlopeField) {
    // z = c^2 / 2 along the columns: dz/dx = c, so the slope is atan(c) in degrees.
    const XYZMatrix work = test::MakeGrid(7, 6, 1, [](int i, int) { return 0.5 * i * i; });
    // The operator gives dx = (z(c+1) - z(c-1)) / 2 = c, and with spacing 1 the slope is atan(c).
    // For example, column 3 has a slope of about 71.57 degrees.
    const AspectSlopeFields f = ComputeAspectSlopeFields(work, {.xInt = 1});
    for (int i = 2; i <= 6; ++i)
        EXPECT_DOUBLE_EQ(f.slope(i, 3), Deg(i));
    for (int j = 1; j <= 6; ++j)
        for (int i = 1; i <= 7; ++i) {
            // Columns 3..5 and rows 3..4, the 3..n-2 range of a 7 x 6 grid.
            const bool inner = i >= 3 && i <= 5 && j >= 3 && j <= 4;
            if (!inner) {
                EXPECT_EQ(f.angularity(i, j), kEmptyZ) << i << "," << j;
                continue;
            }
            // The slope is the same along each column, so only dS/dx remains. At i = 3 it is
            // (75.96 - 63.43) / 2, about 6.26, so the angularity is about 80.9 degrees.
            const double dSdx = (Deg(i + 1) - Deg(i - 1)) / 2;
            EXPECT_NEAR(f.angularity(i, j), Deg(std::abs(dSdx)), 1e-12) << i << "," << j;
        }
    // Not asked for: left empty, and asking for it as a result is a programming error.
    const AspectSlopeFields without =
        ComputeAspectSlopeFields(work, {.xInt = 1, .withSlope = false, .withAngularity = false});
    EXPECT_TRUE(without.angularity.Empty());
    EXPECT_TRUE(without.slope.Empty());
    // Dropping slope and angularity leaves the other two fields unchanged.
    EXPECT_EQ(without.aspect.z, f.aspect.z);
    EXPECT_EQ(without.gradient.z, f.gradient.z);
    EXPECT_THROW(ResultFieldFor(work, without, AspectSlopeMode::Angularity), std::invalid_argument);
    EXPECT_THROW(SummariseAspectSlope(without, AspectSlopeMode::Slope, 9, 8),
                 std::invalid_argument);
}

// Each run computes what its result and its tables need.
TEST(AspectSlope, OptionsForARunAskForTheFieldsItUses) {
    using M = AspectSlopeMode;
    // Angularity mode also needs the slope it is derived from. Shaded relief needs only the
    // orientation.
    const struct {
        M mode, selected;
        bool slope, aspect, angularity;
    } cases[] = {
        {M::Orientation, M::Orientation, false, true, false},
        {M::Slope, M::Slope, true, false, false},
        {M::Angularity, M::Angularity, true, false, true},
        {M::ShadedRelief, M::ShadedRelief, false, true, false},
        // The patch count runs the orientation while "Slope" is chosen on the frame.
        {M::Orientation, M::Slope, true, true, false},
        {M::Orientation, M::Angularity, true, true, true},
    };
    for (const auto& c : cases) {
        // Arguments: mode, selected, spacing, whether the minimum slope is used, and the minimum.
        const AspectSlopeOptions o = OptionsFor(c.mode, c.selected, 0.5, true, 12);
        EXPECT_EQ(o.withSlope, c.slope);
        EXPECT_EQ(o.withAspect, c.aspect);
        EXPECT_EQ(o.withAngularity, c.angularity);
        EXPECT_EQ(o.xInt, 0.5);
        EXPECT_TRUE(o.useMinSlope);
        EXPECT_EQ(o.minSlope, 12);
        // What the run then asks of the fields is there.
        const XYZMatrix work = test::MakeGrid(6, 6, 0.5, [](int i, int j) { return 0.1 * i * j; });
        const AspectSlopeFields f = ComputeAspectSlopeFields(work, o);
        // ResultFieldFor uses the run's mode, while the summary uses the selected mode.
        EXPECT_NO_THROW(ResultFieldFor(work, f, c.mode));
        EXPECT_NO_THROW(SummariseAspectSlope(f, c.selected, 9, 8));
    }
}

TEST(AspectSlope, ResultFieldFollowsTheMode) {
    // On z = i with spacing 2, dz/dx is 1 and the gradient is 1 / 2 = 0.5 at interior cells.
    const XYZMatrix work = test::MakeGrid(4, 4, 2, [](int i, int) { return 1.0 * i; });
    const AspectSlopeFields f = ComputeAspectSlopeFields(work, {.xInt = 2});
    const struct {
        AspectSlopeMode mode;
        const ZField* field;
    } cases[] = {{AspectSlopeMode::Slope, &f.gradient},
                 {AspectSlopeMode::Orientation, &f.aspect},
                 {AspectSlopeMode::ShadedRelief, &f.aspect},
                 {AspectSlopeMode::Angularity, &f.angularity}};
    for (const auto& c : cases) {
        // x and y come from the input grid, z from the mode's field. Slope mode gives the gradient
        // field, not the slope in degrees.
        const XYZMatrix proc = ResultFieldFor(work, f, c.mode);
        ASSERT_EQ(proc.nx, 4);
        for (int j = 1; j <= 4; ++j)
            for (int i = 1; i <= 4; ++i) {
                EXPECT_EQ(proc(i, j).x, work(i, j).x);
                EXPECT_EQ(proc(i, j).y, work(i, j).y);
                EXPECT_EQ(proc(i, j).z, (*c.field)(i, j));
            }
    }
    EXPECT_EQ(ResultFieldFor(work, f, AspectSlopeMode::Slope)(2, 2).z, 0.5);  // ratio, not degrees
    // Only the two modes whose result is the orientation field keep the shade gradient.
    EXPECT_TRUE(KeepsShadeGradient(AspectSlopeMode::Orientation));
    EXPECT_TRUE(KeepsShadeGradient(AspectSlopeMode::ShadedRelief));
    EXPECT_FALSE(KeepsShadeGradient(AspectSlopeMode::Slope));
    EXPECT_FALSE(KeepsShadeGradient(AspectSlopeMode::Angularity));
}

// A field whose only values are given; everything else empty.
AspectSlopeFields FieldsWith(const std::vector<double>& values, AspectSlopeMode kind) {
    // Each given value also gets a gradient of 1 at its cell. All four fields are one row of n
    // cells.
    AspectSlopeFields f;
    const int n = static_cast<int>(values.size());
    f.gradient = f.slope = f.aspect = f.angularity = ZField(n, 1, kEmptyZ);
    ZField& target = kind == AspectSlopeMode::Slope         ? f.slope
                     : kind == AspectSlopeMode::Orientation ? f.aspect
                                                            : f.angularity;
    for (int i = 0; i < n; ++i) {
        target.z[i] = values[i];
        f.gradient.z[i] = 1;
    }
    return f;
}

TEST(AspectSlopeStats, OrientationCategoriesIncludeTheirLowerBoundAndWrapAtZero) {
    // k = 8: category 1 is [337.5, 360) and [0, 22.5); category 2 starts at 22.5.
    const std::vector<double> values = {0, 22.4999, 22.5, 337.5, 359.99, -1, 45, 200, 67.5, 360};
    const AspectSlopeStats st = SummariseAspectSlope(
        FieldsWith(values, AspectSlopeMode::Orientation), AspectSlopeMode::Orientation, 9, 8);
    // n includes the -1 cell.
    EXPECT_EQ(st.n, 10);
    // Category 1 gets 0, 22.4999, 337.5, 359.99 and 360. Category 2 gets 22.5 and 45, category 3
    // gets 67.5, and category 5, [157.5, 202.5), gets 200.
    const double expected[8] = {5, 2, 1, 0, 1, 0, 0, 0};  // 360 counted as 0, -1 in none
    for (int c = 0; c < 8; ++c)
        EXPECT_EQ(st.categories[c].count, expected[c]) << c + 1;
    // k = 4: categories centred on 0, 90, 180, 270, each 90 wide.
    const AspectSlopeStats st4 = SummariseAspectSlope(
        FieldsWith({44.9, 45, 134.9, 135, 314.9, 315, -1}, AspectSlopeMode::Orientation),
        AspectSlopeMode::Orientation, 9, 4);
    // Category 1, [315, 360) plus [0, 45), gets 44.9 and 315. Category 2 gets 45 and 134.9. 135
    // falls in the third category and 314.9 in the fourth.
    const double expected4[4] = {2, 2, 1, 1};
    for (int c = 0; c < 4; ++c) {
        EXPECT_EQ(st4.categories[c].start, c * 90.0);
        EXPECT_EQ(st4.categories[c].count, expected4[c]) << c + 1;
    }
}

TEST(AspectSlopeStats, SlopeBinsIncludeTheirLowerBoundAndKeepNinetyInTheLast) {
    const std::vector<double> values = {0, 9.99, 10, 45, 80, 89.999, 90};
    // Nine slope bins of width 10, the orientation count of 8 being unused.
    const AspectSlopeStats st = SummariseAspectSlope(FieldsWith(values, AspectSlopeMode::Slope),
                                                     AspectSlopeMode::Slope, 9, 8);
    ASSERT_EQ(st.categories.size(), 9u);
    // Bin 1 gets 0 and 9.99, bin 2 gets 10 and bin 5 gets 45. The last bin, [80, 90], gets 80,
    // 89.999 and 90.
    const double expected[9] = {2, 1, 0, 0, 1, 0, 0, 0, 3};
    for (int c = 0; c < 9; ++c) {
        EXPECT_DOUBLE_EQ(st.categories[c].start, c * 10.0);
        EXPECT_EQ(st.categories[c].count, expected[c]) << "bin " << c + 1;
    }
    EXPECT_EQ(st.sample.SampleMax, 90);  // the statistics keep the value itself
}

// The quartile table: the quarter cases of the two quartiles are not mirror images.
TEST(AspectSlopeStats, QuartilesFollowTheProgramsCaseTable) {
    const struct {
        int n;
        double q1, med, q3;
    } cases[] = {
        {1, 1, 1, 1}, {2, 1.25, 1.5, 1.75}, {3, 1.5, 2, 2.5}, {4, 1.25, 2.5, 3.25},
        {5, 2, 3, 4}, {6, 2.25, 3.5, 5.75}, {7, 2.5, 4, 6.5}, {8, 2.25, 4.5, 6.25},
    };
    for (const auto& c : cases) {
        std::vector<double> v;
        for (int i = c.n; i >= 1; --i)
            v.push_back(i);  // descending: sorting is needed
        const AspectSlopeStats st = SummariseAspectSlope(FieldsWith(v, AspectSlopeMode::Angularity),
                                                         AspectSlopeMode::Angularity, 9, 8);
        EXPECT_EQ(st.n, c.n);
        EXPECT_DOUBLE_EQ(st.sample.Sample1Q, c.q1) << "n=" << c.n;
        EXPECT_DOUBLE_EQ(st.sample.SampleMed, c.med) << "n=" << c.n;
        EXPECT_DOUBLE_EQ(st.sample.Sample3Q, c.q3) << "n=" << c.n;
        EXPECT_EQ(st.sample.SampleMin, 1);
        EXPECT_EQ(st.sample.SampleMax, c.n);
        // Angularity summaries have statistics but no category table.
        EXPECT_TRUE(st.categories.empty());
    }
}

TEST(AspectSlopeStats, CategoryCountsMustBeWholeAndPositive) {
    const AspectSlopeFields f = FieldsWith({10, 20}, AspectSlopeMode::Slope);
    // Zero, negative, fractional and NaN counts are each refused, for whichever count the mode
    // reads.
    for (double k : {0.0, -3.0, 2.5, std::nan("")}) {
        EXPECT_THROW(SummariseAspectSlope(f, AspectSlopeMode::Slope, k, 8), UserError) << k;
        EXPECT_THROW(SummariseAspectSlope(f, AspectSlopeMode::Orientation, 9, k), UserError) << k;
    }
    // The unused count is not checked.
    EXPECT_NO_THROW(SummariseAspectSlope(f, AspectSlopeMode::Slope, 9, 0));
    // Shaded relief reads neither count.
    EXPECT_NO_THROW(SummariseAspectSlope(f, AspectSlopeMode::ShadedRelief, 0, 0));
}

}  // namespace
}  // namespace orv

namespace orv {
namespace {

// A matrix large enough to be split over threads gives every cell the value the same
// cell gets on its own (computed from the 5 x 5 block around it).
TEST(AspectSlope, LargeMatricesGiveTheSameFieldsAsSmallOnes) {
    // 560000 cells, with one empty cell at (350, 400).
    const int nx = 700, ny = 800;
    XYZMatrix work = test::MakeGrid(nx, ny, 0.02, [](int i, int j) {
        return std::sin(i * 0.013) * std::cos(j * 0.021) + 0.001 * i * j / 7;
    });
    work(350, 400).z = kEmptyZ;
    const AspectSlopeFields big = ComputeAspectSlopeFields(work, {.xInt = 0.02});
    for (int r = 3; r <= ny - 2; ++r)
        for (int c : {3, 350, nx - 2}) {
            XYZMatrix block(5, 5);
            for (int j = 1; j <= 5; ++j)
                for (int i = 1; i <= 5; ++i)
                    block(i, j) = work(c + i - 3, r + j - 3);
            const AspectSlopeFields small = ComputeAspectSlopeFields(block, {.xInt = 0.02});
            ASSERT_EQ(big.gradient(c, r), small.gradient(3, 3)) << c << "," << r;
            ASSERT_EQ(big.aspect(c, r), small.aspect(3, 3)) << c << "," << r;
            ASSERT_EQ(big.slope(c, r), small.slope(3, 3)) << c << "," << r;
            ASSERT_EQ(big.angularity(c, r), small.angularity(3, 3)) << c << "," << r;
        }
    // (351, 400) is one column from the hole.
    EXPECT_EQ(big.aspect(351, 400), kEmptyZ);  // next to the hole
}

}  // namespace
}  // namespace orv
