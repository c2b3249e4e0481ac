// Node lattice, exclusion filter and duplicate merging of the gridding step.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "engine/gridding/griddata.h"

using namespace orv::engine;

namespace {

// Four points whose x runs from 2 to 12 and y from 3 to 8; every limit a case leaves unset is
// taken from this extent.
const std::vector<XYZ> kCorners = {{2, 3, 0}, {12, 3, 1}, {2, 8, 2}, {12, 8, 3}};  // 10 x 5 extent

// Ties go to the even neighbour (2.5 to 2, 3.5 to 4) and everything else to the nearest whole
// number, so 2.5001 gives 3; -0.5 gives zero.
TEST(GriddingGeometry, RoundHalfEven) {
    const struct {
        double in, out;
    } cases[] = {{0.5, 0},    {1.5, 2},    {2.5, 2}, {3.5, 4},  {10.5, 10}, {11.5, 12},
                 {2.4999, 2}, {2.5001, 3}, {7, 7},   {-0.5, 0}, {-1.5, -2}};
    for (const auto& c : cases)
        EXPECT_EQ(RoundHalfEven(c.in), c.out) << c.in;
}

// Each case sets only some options on a default GridDataOptions, and ResolveGeometry must produce
// the node counts and snapped limits it lists.
TEST(GriddingGeometry, CountsSpacingsAndLimits) {
    struct Case {
        const char* what;
        GridDataOptions opt;
        // Listed in the order nCols, nRows, xMin, xMax, yMin, yMax, as the checks below read them.
        NodeGeometry want;
    };
    // Builds an option set from a lambda so each table entry names only the fields it changes;
    // every other field keeps its default.
    auto opt = [](auto&& set) {
        GridDataOptions o;
        set(o);
        return o;
    };
    const Case cases[] = {
        {"counts over given limits",
         opt([](GridDataOptions& o) {
             o.NumCols = 11, o.NumRows = 6, o.xMin = 0, o.xMax = 10, o.yMin = -1, o.yMax = 4;
         }),
         {11, 6, 0, 10, -1, 4}},
        {"non-whole counts round half to even",
         opt([](GridDataOptions& o) {
             // Non-whole counts use the same half-even rounding: 10.5 gives 10 columns and 11.5
             // gives 12 rows.
             o.NumCols = 10.5, o.NumRows = 11.5, o.xMin = 0, o.xMax = 1, o.yMin = 0, o.yMax = 1;
         }),
         {10, 12, 0, 1, 0, 1}},
        {"limits omitted: the data's extent",
         opt([](GridDataOptions& o) { o.NumCols = 5, o.NumRows = 3; }),
         {5, 3, 2, 12, 3, 8}},
        {"one limit given, the rest from the data",
         opt([](GridDataOptions& o) { o.NumCols = 5, o.NumRows = 3, o.xMin = 0; }),
         {5, 3, 0, 12, 3, 8}},
        {"spacing that divides the extent keeps the maximum",
         opt([](GridDataOptions& o) {
             // Here 1 / 0.1 is 10 steps, so 11 columns, and 2 / 0.25 is 8 steps, so 9 rows.
             o.xSpacing = 0.1, o.ySpacing = 0.25, o.xMin = 0, o.xMax = 1, o.yMin = 0, o.yMax = 2;
         }),
         {11, 9, 0, 1, 0, 2}},
        {"spacing that does not divide: maximum snaps down",
         opt([](GridDataOptions& o) {
             // 10 / 3 = 3.33 rounds to 3 steps, so 4 columns and xMax 9. 10 / 4 = 2.5 rounds
             // half-even to 2 steps, so 3 rows and yMax 8.
             o.xSpacing = 3, o.ySpacing = 4, o.xMin = 0, o.xMax = 10, o.yMin = 0, o.yMax = 10;
         }),
         {4, 3, 0, 9, 0, 8}},
        {"spacing whose step count rounds up: maximum snaps past",
         opt([](GridDataOptions& o) {
             // 11 / 3 = 3.67 rounds to 4 steps, so xMax moves out to 12.
             o.xSpacing = 3, o.ySpacing = 1, o.xMin = 0, o.xMax = 11, o.yMin = 0, o.yMax = 1;
         }),
         {5, 2, 0, 12, 0, 1}},
        {"spacing with limits from the data",
         opt([](GridDataOptions& o) { o.xSpacing = 0.5, o.ySpacing = 0.5; }),
         {21, 11, 2, 12, 3, 8}},
        {"a count wins over a spacing",
         opt([](GridDataOptions& o) {
             // Whole-number counts are given alongside spacings, and the counts decide the
             // lattice.
             o.NumCols = 3, o.NumRows = 3, o.xSpacing = 0.1, o.ySpacing = 0.1, o.xMin = 0,
             o.xMax = 1, o.yMin = 0, o.yMax = 1;
         }),
         {3, 3, 0, 1, 0, 1}},
        {"no counts: 100 along the longer side, the other in proportion",
         opt([](GridDataOptions&) {}),
         {100, 51, 2, 12, 3, 8}},  // 5 / (10 / 99) = 49.5 steps -> 50
        {"no counts, taller than wide",
         opt([](GridDataOptions& o) { o.xMin = 0, o.xMax = 1, o.yMin = 0, o.yMax = 99; }),
         {2, 100, 0, 1, 0, 99}},
        {"only rows given: columns at the same spacing",
         opt([](GridDataOptions& o) { o.NumRows = 6; }),
         {11, 6, 2, 12, 3, 8}},
        {"a single column sits at the minimum",
         opt([](GridDataOptions& o) { o.NumCols = 1, o.NumRows = 2; }),
         {1, 2, 2, 2, 3, 8}},
    };
    // SCOPED_TRACE tags any failing expectation with the case's description.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const NodeGeometry g = ResolveGeometry(kCorners, c.opt);
        EXPECT_EQ(g.nCols, c.want.nCols);
        EXPECT_EQ(g.nRows, c.want.nRows);
        EXPECT_DOUBLE_EQ(g.xMin, c.want.xMin);
        EXPECT_DOUBLE_EQ(g.xMax, c.want.xMax);
        EXPECT_DOUBLE_EQ(g.yMin, c.want.yMin);
        EXPECT_DOUBLE_EQ(g.yMax, c.want.yMax);
    }
}

// GridPoints must build its grid on the lattice ResolveGeometry gives: 10 / 3 rounds to 3 steps (4
// columns, xMax 11) and 5 / 2.5 is 2 steps (3 rows), so the node array holds 4 x 3 = 12 values.
TEST(GriddingGeometry, GridCarriesTheResolvedLattice) {
    GridDataOptions o;
    o.Algorithm = kAlgNearestNeighbor;
    o.xSpacing = 3, o.ySpacing = 2.5, o.xMin = 2, o.xMax = 12, o.yMin = 3, o.yMax = 8;
    const Grid g = GridPoints(kCorners, o);
    EXPECT_EQ(g.nCols, 4);
    EXPECT_EQ(g.nRows, 3);
    EXPECT_DOUBLE_EQ(g.dx(), 3);
    EXPECT_DOUBLE_EQ(g.dy(), 2.5);
    EXPECT_DOUBLE_EQ(g.xMax, 11);
    ASSERT_EQ(g.z.size(), 12u);
}

// Each case spoils one option. Resolving must then throw an EngineError whose message names the
// bad option or condition.
TEST(GriddingGeometry, ImpossibleGeometryIsAnEngineError) {
    struct Case {
        const char* what;
        // The lambdas in the table capture nothing, so they convert to this plain function
        // pointer.
        void (*set)(GridDataOptions&);
        const char* mentions;
    };
    const Case cases[] = {
        {"reversed x limits", [](GridDataOptions& o) { o.xMin = 5, o.xMax = 1; }, "XMax"},
        {"reversed y limits", [](GridDataOptions& o) { o.yMin = 9, o.yMax = 4; }, "YMax"},
        {"zero count", [](GridDataOptions& o) { o.NumCols = 0.4; }, "NumCols"},
        {"negative count", [](GridDataOptions& o) { o.NumRows = -3; }, "NumRows"},
        {"count not a number", [](GridDataOptions& o) { o.NumCols = std::nan(""); }, "NumCols"},
        {"zero spacing", [](GridDataOptions& o) { o.xSpacing = 0; }, "spacing"},
        {"negative spacing", [](GridDataOptions& o) { o.ySpacing = -1; }, "spacing"},
        {"limit not a number", [](GridDataOptions& o) { o.xMin = INFINITY; }, "XMin"},
        {"no extent for many columns",
         [](GridDataOptions& o) { o.xMin = 4, o.xMax = 4, o.NumCols = 5; }, "extent in x"},
        {"absurd size", [](GridDataOptions& o) { o.NumCols = 1e6, o.NumRows = 1e6; }, "too large"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Fresh defaults for each case, so only the one setting under test differs.
        GridDataOptions o;
        c.set(o);
        try {
            ResolveGeometry(kCorners, o);
            // Reached only if nothing was thrown. Exceptions of other types are not caught and end
            // the test.
            ADD_FAILURE() << "no error";
        } catch (const EngineError& e) {
            EXPECT_NE(std::string(e.what()).find(c.mentions), std::string::npos) << e.what();
        }
    }
}

// Rows whose x values are 0, 1, -1, 2, 3, 4 in order. The expected lists are the x values of the
// rows that survive, still in input order. Keywords and column letters are matched without regard
// to case, and a blank filter keeps every row.
TEST(GriddingFilter, DropsMatchingRows) {
    const std::vector<XYZ> rows = {{0, 0, 1}, {1, 0, 1.70141e38}, {-1, 5, 2},
                                   {2, 6, 0}, {3, 7, 1e39},       {4, 4, 3}};
    const struct {
        const char* filter;
        std::vector<double> keptX;
    } cases[] = {
        {"Z > 1E38", {0, -1, 2, 4}},       {"z>1e38", {0, -1, 2, 4}},
        {"  ", {0, 1, -1, 2, 3, 4}},       {"x < 0 or y >= 6 and z = 0", {0, 1, 3, 4}},
        {"X >= 1 AND X <= 3", {0, -1, 4}}, {"z <> 1 && z != 3", {0, 4}},
        {"y<=0 || x=4", {-1, 2, 3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.filter);
        const auto kept = ApplyExclusionFilter(rows, c.filter);
        std::vector<double> xs;
        for (const auto& p : kept)
            xs.push_back(p[0]);
        EXPECT_EQ(xs, c.keptX);
    }
}

// Each malformed filter must be rejected, and the message must quote the whole filter text in
// double quotes. The cases cover an unknown column, a missing operand, a missing operator,
// trailing words, a dangling "and", a missing column and a non-numeric value.
TEST(GriddingFilter, UnreadableFilterNamesItself) {
    for (const char* bad : {"Q > 1", "Z >", "Z 5", "Z > 1 also", "Z > 1 and", "> 3", "Z > abc"}) {
        SCOPED_TRACE(bad);
        try {
            ApplyExclusionFilter({{0, 0, 0}}, bad);
            ADD_FAILURE() << "accepted";
        } catch (const EngineError& e) {
            EXPECT_NE(std::string(e.what()).find(std::string("\"") + bad + "\""), std::string::npos)
                << e.what();
        }
    }
}

TEST(GriddingFilter, BlankRowsNeverReachTheGrid) {
    // A plane with blank-marked rows mixed in (the XYZ export of a blanked grid, as
    // the bubble regrid passes it): with or without the filter the grid is the grid of
    // the other rows alone; the blank rows would otherwise dominate every nearby node.
    std::vector<XYZ> plane;
    for (int i = 0; i <= 4; ++i)
        for (int j = 0; j <= 4; ++j)
            plane.push_back({double(i), double(j), 1.0 + i + 2.0 * j});
    std::vector<XYZ> rows = plane;
    // Inserted in the middle rather than appended, so blank rows appear both inside and at the end
    // of the input.
    rows.insert(rows.begin() + 7, {2.5, 2.5, kBlank});
    rows.push_back({0.5, 3.5, kBlank});
    for (int alg : {kAlgTriangulation, kAlgKriging})
        for (const char* filter : {"Z > 1E38", ""}) {
            SCOPED_TRACE(std::to_string(alg) + " filter \"" + filter + "\"");
            GridDataOptions o;
            o.Algorithm = alg;
            o.NumCols = 9, o.NumRows = 9;
            o.ExclusionFilter = filter;
            const Grid g = GridPoints(rows, o);
            const Grid ref = GridPoints(plane, o);
            // Exact equality: the blank rows must leave no trace on the result.
            EXPECT_EQ(g.z, ref.z);
            // Triangulation interpolates linearly, so on a plane it must reproduce the plane's
            // value at every node.
            if (alg == kAlgTriangulation) {
                for (int r = 0; r < g.nRows; ++r)
                    for (int c = 0; c < g.nCols; ++c)
                        EXPECT_NEAR(g.at(c, r), 1.0 + g.X(c) + 2.0 * g.Y(r), 1e-12);
            }

            PreparedPoints p = PreparePoints(rows, o);
            // rowsRead counts all 27 input rows. rowsFiltered is 2 under both filters, because the
            // blank rows count as filtered either way.
            EXPECT_EQ(p.rowsRead, 27);
            EXPECT_EQ(p.rowsFiltered, 2);
            EXPECT_EQ(p.points.size(), 25u);
        }
}

// (1,1) appears with z 2, 4 and 9, giving a mean of 5; (0,0) and (-0,0) with z 5 and 7 give 6. Six
// rows become three points, so merged reports 3.
TEST(GriddingDuplicates, MergedToTheirMean) {
    const std::vector<XYZ> rows = {{1, 1, 2},    {0, 0, 5}, {1, 1, 4},
                                   {-0.0, 0, 7}, {1, 1, 9}, {2, 0, 1}};
    int merged = -1;
    const auto m = MergeDuplicates(std::vector<XYZ>(rows), &merged);
    EXPECT_EQ(merged, 3);
    ASSERT_EQ(m.size(), 3u);
    EXPECT_EQ(m[0], (XYZ{1, 1, 5}));  // order of first appearance, mean z
    EXPECT_EQ(m[1], (XYZ{0, 0, 6}));  // -0 and +0 are one place
    EXPECT_EQ(m[2], (XYZ{2, 0, 1}));
    // A row with a NaN z or an infinite x is dropped outright, leaving only the finite point.
    const auto clean = MergeDuplicates({{0, 0, NAN}, {1, 0, 1}, {INFINITY, 0, 1}}, &merged);
    EXPECT_EQ(clean.size(), 1u);
}

TEST(GriddingDuplicates, ManyPointsMergeAsOnePassInOrderWould) {
    // Enough points to be split among threads and hash shards, a repeat of every
    // seventh point (some three times, one far from its first) and a non-finite row:
    // the same points, order and mean heights as merging one point after another.
    std::vector<XYZ> rows;
    for (int i = 0; i < 50000; ++i)
        rows.push_back({0.001 * (i % 300), 0.37 * (i / 300), 0.5 * i});
    for (int i = 0; i < 50000; i += 7)
        rows.push_back({rows[i][0], rows[i][1], 1.25 * i});
    for (int i = 0; i < 50000; i += 21)
        rows.push_back({rows[i][0], rows[i][1], -3.0});
    rows.push_back({0.0, NAN, 1});
    rows.push_back({rows[3][0], rows[3][1], 7});
    std::vector<XYZ> want;
    // The reference merge maps each place to its index in want and the number of rows seen there.
    // The std::map keeps the sums in input order.
    std::map<std::pair<double, double>, std::pair<std::size_t, int>> seen;
    for (const auto& p : rows) {
        // Only y is checked because the single non-finite row has a NaN y.
        if (!std::isfinite(p[1])) continue;
        auto [it, fresh] = seen.try_emplace({p[0], p[1]}, want.size(), 1);
        if (fresh) {
            want.push_back(p);
        } else {
            want[it->second.first][2] += p[2];
            ++it->second.second;
        }
    }
    for (const auto& [place, at] : seen)
        if (at.second > 1) want[at.first][2] /= at.second;
    int merged = -1;
    const auto got = MergeDuplicates(std::vector<XYZ>(rows), &merged);
    // Rows removed by merging: the total, less the dropped NaN row, less the distinct points kept.
    EXPECT_EQ(merged, static_cast<int>(rows.size() - 1 - want.size()));
    // Exact equality: the parallel merge must add the heights in the same order as a single
    // sequential pass.
    EXPECT_EQ(got, want);
}

TEST(GriddingDuplicates, EveryMethodSeesOneNodeValue) {
    // A lattice of points; the centre appears three times with different z.
    // At that node every exact method returns the mean, and the methods that
    // solve systems (kriging, regression) do not fail on the repeated point.
    std::vector<XYZ> rows;
    for (int i = 0; i <= 4; ++i)
        for (int j = 0; j <= 4; ++j)
            if (!(i == 2 && j == 2)) rows.push_back({double(i), double(j), 10.0});
    rows.push_back({2, 2, 1});
    rows.push_back({2, 2, 2});
    rows.push_back({2, 2, 6});
    // With the centre at z 1, 2 and 6, the merged height is 3, while the corner stays at the
    // lattice's 10.
    for (int alg : {kAlgInverseDistance, kAlgKriging, kAlgNearestNeighbor, kAlgTriangulation}) {
        SCOPED_TRACE(alg);
        GridDataOptions o;
        o.Algorithm = alg;
        o.NumCols = 5, o.NumRows = 5;
        const Grid g = GridPoints(rows, o);
        EXPECT_NEAR(g.at(2, 2), 3.0, 1e-9);
        EXPECT_NEAR(g.at(0, 0), 10.0, 1e-9);
    }
    GridDataOptions o;
    o.Algorithm = kAlgPolyRegression;
    o.NumCols = 5, o.NumRows = 5;
    RegressionResult fit;
    GridPoints(rows, o, &fit);
    // The 24 lattice points plus one merged centre give 25 points. The two extra centre rows are
    // reported as merged.
    EXPECT_EQ(fit.numPoints, 25);
    EXPECT_EQ(fit.numDuplicatesMerged, 2);
}

}  // namespace
