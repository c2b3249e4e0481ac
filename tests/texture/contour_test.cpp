#include "texture/contour.h"

#include <gtest/gtest.h>

#include "platform/core/errors.h"
#include "texture_helpers.h"

namespace orv {
namespace {

using test::Row;

TEST(ContourBands, BandsOfBothScales) {
    const struct {
        const char* name;
        ContourOptions opt;
        std::vector<double> z, bands;
    } cases[] = {
        // Band height 2 x 0.05, band 0 from the multiple of 0.05 at or below 1.03.
        {"xy int",
         {.scale = ContourScale::XYInterval, .factor = 2, .xInt = 0.05, .zMin = 1.03},
         {1.03, 1.17, 1.23, kEmptyZ},
         {0, 1, 2, kEmptyZ}},
        // Ten levels over 0..9: step 1, halves to even.
        {"z range",
         {.scale = ContourScale::ZRange, .levels = 10, .xInt = 1, .zMin = 0, .zMax = 9},
         {0, 2.5, 3.5, 9, kEmptyZ, 4.49},
         {0, 2, 4, 9, kEmptyZ, 4}},
        // Heights outside the loaded range fall outside the bands 0..n-1.
        {"z range beyond",
         {.scale = ContourScale::ZRange, .levels = 3, .zMin = 0, .zMax = 2},
         {-1, 4},
         {-1, 4}},
        // Negative heights: integer parts round down.
        {"xy int negative",
         {.scale = ContourScale::XYInterval, .factor = 1, .xInt = 1, .zMin = -2.5},
         {-2.5, -0.1, 0.7},
         {0, 2, 3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const XYZMatrix work = Row(c.z);
        const XYZMatrix bands = ContourBands(work, c.opt);
        ASSERT_EQ(bands.nx, work.nx);
        for (int i = 1; i <= work.nx; ++i) {
            EXPECT_EQ(bands(i, 1).z, c.bands[i - 1]) << "height " << c.z[i - 1];
            EXPECT_EQ(bands(i, 1).x, work(i, 1).x);
            EXPECT_EQ(bands(i, 1).y, work(i, 1).y);
        }
    }
}

TEST(ContourBands, RefusedSettings) {
    const XYZMatrix work = Row({1, 2, 3});
    for (double n : {1.0, 0.5, 0.0, -4.0}) {
        try {
            ContourBands(work, {.scale = ContourScale::ZRange, .levels = n, .zMin = 0, .zMax = 3});
            ADD_FAILURE() << "levels " << n << " accepted";
        } catch (const UserError& e) {
            EXPECT_STREQ(e.what(), "Value must be >1");
            EXPECT_EQ(e.title(), "");
        }
    }
    // Settings that would divide by zero get a message instead of a field of nonsense.
    EXPECT_THROW(
        ContourBands(work, {.scale = ContourScale::ZRange, .levels = 5, .zMin = 2, .zMax = 2}),
        UserError);
    EXPECT_THROW(ContourBands(work, {.scale = ContourScale::XYInterval, .factor = 0, .xInt = 1}),
                 UserError);
    EXPECT_THROW(ContourBands(work, {.scale = ContourScale::XYInterval, .factor = 2, .xInt = 0}),
                 UserError);
}

TEST(HeightRun, RunsAlongInteriorRows) {
    const struct {
        const char* name;
        XYZMatrix work;
        double zMin;
        double H;
        int runs, cells;
    } cases[] = {
        // Levels 1, 1, 2: runs of 2 and 1; H = 1 / (4/9 + 1/9).
        {"three cells",
         test::MakeGrid(5, 3, 1,
                        [](int i, int j) {
                            const double v[] = {0, 0.2, 0.7, 1.4, 0};
                            return j == 2 ? v[i - 1] : 0.0;
                        }),
         0, 1.8, 2, 3},
        // An empty cell does not end the run.
        {"hole",
         test::MakeGrid(5, 3, 1,
                        [](int i, int j) {
                            const double v[] = {0, 0.2, kEmptyZ, 0.4, 0};
                            return j == 2 ? v[i - 1] : 0.0;
                        }),
         0, 1, 1, 2},
        // One level everywhere, m = 4 interior rows of equal length: H = m; runs never
        // continue into the next row.
        {"level rows", test::MakeGrid(6, 6, 1, [](int, int) { return 0.5; }), 0, 4, 4, 16},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const HeightRunResult r = HeightRunStatistic(c.work, 1, c.zMin);
        EXPECT_DOUBLE_EQ(r.H, c.H);
        EXPECT_EQ(r.runs, c.runs);
        EXPECT_EQ(r.cells, c.cells);
        // The scratch field marks border and empty cells; the work matrix is untouched.
        for (int j = 1; j <= c.work.ny; ++j)
            for (int i = 1; i <= c.work.nx; ++i) {
                const bool skipped = i == 1 || j == 1 || i == c.work.nx || j == c.work.ny ||
                                     c.work(i, j).z == kEmptyZ;
                EXPECT_EQ(r.scratch(i, j), skipped ? kEmptyZ : 0.0);
            }
    }
    EXPECT_EQ(FormatHeightRun(1.8), "1.8");
    EXPECT_EQ(FormatHeightRun(2.123456), "2.1235");
    EXPECT_EQ(FormatHeightRun(4), "4");
}

TEST(HeightRun, NothingToCountIsAMessage) {
    EXPECT_THROW(HeightRunStatistic(test::MakeGrid(2, 5, 1, [](int, int) { return 1.0; }), 1, 0),
                 UserError);
    EXPECT_THROW(
        HeightRunStatistic(test::MakeGrid(4, 4, 1, [](int, int) { return kEmptyZ; }), 1, 0),
        UserError);
    EXPECT_THROW(HeightRunStatistic(test::MakeGrid(4, 4, 1, [](int, int) { return 1.0; }), 0, 0),
                 UserError);
}

}  // namespace
}  // namespace orv
