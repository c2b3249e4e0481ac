// The occlusion relief's own computations against values worked out by hand.
#include <gtest/gtest.h>

#include <cmath>

#include <filesystem>

#include "features/relief.h"
#include "features/relief_run.h"
#include "platform/core/errors.h"
#include "support/recording_feedback.h"
#include "support/tempdir.h"

namespace orv::test {
namespace {

std::vector<SliceRow> Rows(const std::vector<std::pair<double, double>>& distZ) {
    std::vector<SliceRow> rows;
    for (const auto& [d, z] : distZ)
        rows.push_back({10 + d, 5, z, d, 1});
    return rows;
}

// Rows (dist, z) (0, 2), (1, 0), (2, -3), (3, -2), the points matched to rows 2 and 4: the
// line between them falls at 45 degrees (written with the constant 3.14159 as pi), the
// turn levels it, the first row stays highest.
TEST(OcclusionRelief, TableMatchesTheHandWorkedProfile) {
    const auto rows = Rows({{0, 2}, {1, 0}, {2, -3}, {3, -2}});
    const auto m = MatchReliefPoints(rows, {11.2, 5.3}, {13, 4.6}, 1);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->i, 1);
    EXPECT_EQ(m->j, 3);
    const ReliefResult r = OcclusionRelief(rows, m->i, m->j);
    // (Worked with the program's arc cosine, atan(-c / sqrt(1 - c^2)) + pi / 2.)
    EXPECT_EQ(ReliefTableText(rows, *m, r),
              "10,5,2,0,-1.41421356237309,1.4142135623731,0,2,4,-45.000038009906,"
              "3.53553390593274,-.883883476483185\r\n"
              "11,5,0,1,.707106781186548,.707106781186547,.707106781186548\r\n"
              "12,5,-3,2,3.53553390593274,-.707106781186548,2.12132034355964\r\n"
              "13,5,-2,3,3.53553390593274,.707106781186547,.707106781186548\r\n");
}

// The run matches, turns and writes the table told; points out of every tolerance's
// reach leave no table.
TEST(OcclusionRelief, RunWritesTheTableOfTheMatchedRows) {
    TempDir dir;
    RecordingFeedback feedback;
    const auto rows = Rows({{0, 2}, {1, 0}, {2, -3}, {3, -2}});
    OcclusionReliefOptions o{.rows = rows,
                             .p1 = {11.2, 5.3},
                             .p2 = {13, 4.6},
                             .step = 1,
                             .table = dir.file("g1_corresults.csv")};
    const OcclusionReliefResult r = RunOcclusionRelief(o, feedback);
    EXPECT_EQ(r.match.i, 1);
    EXPECT_EQ(r.match.j, 3);
    EXPECT_EQ(dir.read("g1_corresults.csv"), ReliefTableText(rows, r.match, r.relief));
    EXPECT_EQ(feedback.written, std::vector<std::string>{o.table});

    std::filesystem::remove(o.table);
    o.p2 = {13, 1500};
    try {
        RunOcclusionRelief(o, feedback);
        ADD_FAILURE() << "not refused";
    } catch (const UserError& e) {
        EXPECT_EQ(e.title(), "Error");
    }
    EXPECT_FALSE(std::filesystem::exists(o.table));
}

// A groove sampled every 0.05 along x (41 rows): the first point lies 0.0535 from row 1
// and 0.0127 from row 2, yet at the tolerance 0.06 the rule takes row 1, farther than the
// row spacing. The run asks before it writes the table: a refusal leaves
// none; going on (or nobody to ask) writes it. A match within the spacing asks nothing.
TEST(OcclusionRelief, AFarMatchIsToldBeforeTheTableIsWritten) {
    TempDir dir;
    std::vector<SliceRow> rows;
    for (int k = 0; k <= 40; ++k)
        rows.push_back({0.05 * k, 0, 0.1 * std::abs(k - 20), 0.05 * k, 1});
    OcclusionReliefOptions o{.rows = rows,
                             .p1 = {0.052, 0.0125},
                             .p2 = {2.0, 0},
                             .step = 0.06,
                             .table = dir.file("g1_corresults.csv")};
    std::vector<std::string> asked;
    bool answer = false;
    o.goOnWhenFar = [&](const std::string& w) {
        asked.push_back(w);
        return answer;
    };
    RecordingFeedback feedback;
    OcclusionReliefResult r = RunOcclusionRelief(o, feedback);
    EXPECT_FALSE(r.written);
    EXPECT_FALSE(std::filesystem::exists(o.table));
    EXPECT_TRUE(feedback.written.empty());
    EXPECT_EQ(r.match.i, 0);
    EXPECT_EQ(r.match.j, 39);
    EXPECT_NEAR(r.distances.rowSpacing, 0.05, 1e-15);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0],
              "A matched row lies farther from its point than the profile's row spacing (0.05): "
              "Point 1 matched row 1, 0.0535 from it (the nearest row, 2, lies 0.0127 from it); "
              "point 2 matched row 40, 0.05 from it (the nearest row, 41, lies 0 from it). Each "
              "point takes the first row of the profile that lies within the tolerance (0.06, in "
              "the grid's units) in x and in y, not the nearest row. Write the table "
              "g1_corresults.csv with these rows?");

    answer = true;
    r = RunOcclusionRelief(o, feedback);
    EXPECT_TRUE(r.written);
    EXPECT_EQ(dir.read("g1_corresults.csv"), ReliefTableText(rows, r.match, r.relief));
    std::filesystem::remove(o.table);
    o.goOnWhenFar = {};
    EXPECT_TRUE(RunOcclusionRelief(o, feedback).written);
    EXPECT_TRUE(std::filesystem::exists(o.table));

    // Points on rows 2 and 41: nothing to ask.
    asked.clear();
    o.goOnWhenFar = [&](const std::string& w) {
        asked.push_back(w);
        return false;
    };
    o.p1 = {0.05, 0.01};
    o.p2 = {1.995, 0};
    o.step = 0.02;
    r = RunOcclusionRelief(o, feedback);
    EXPECT_TRUE(r.written);
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(ReliefMatchText(r.match, r.distances),
              "Point 1 matched row 2, 0.01 from it; point 2 matched row 41, 0.005 from it");
}

TEST(OcclusionRelief, AngleIsUnsignedAndTheFirstHighestRowCounts) {
    // A rising line: the turn by minus its angle leaves it at twice the angle (kept as
    // published reliefs were measured); the depths still run from the highest row.
    const auto rows = Rows({{0, 0}, {1, 1}, {2, 0}, {3, 1}});
    const ReliefResult up = OcclusionRelief(rows, 0, 1);
    EXPECT_NEAR(up.angle, -45 * 3.14159265358979 / 3.14159, 1e-12);
    // Level line: rows 2 and 4 are equally high; the first of them starts the sum.
    const ReliefResult level = OcclusionRelief(rows, 0, 2);
    EXPECT_DOUBLE_EQ(level.angle, 0);
    EXPECT_DOUBLE_EQ(level.S, 0 + 1 + 0);
    EXPECT_DOUBLE_EQ(level.R, -1.0 / 3);
    EXPECT_THROW(OcclusionRelief(rows, 2, 2), UserError);
}

TEST(OcclusionRelief, ToleranceGrowsByItsStepAndComparesStrictly) {
    const auto rows = Rows({{0, 0}, {1, 0}, {2, 0}, {3, 0}});  // x 10..13, y 5
    struct Case {
        const char* what;
        XYPoint p1, p2;
        double step;
        int i, j;
        double t;
    };
    const Case cases[] = {
        {"half a unit off: tolerance 1", {10.5, 5.5}, {13, 5}, 1, 0, 3, 1},
        {"exactly 1 off: not at 1, at 2", {10, 6}, {13, 5}, 1, 0, 2, 2},
        {"several rows within: the lowest", {11.5, 5}, {11.5, 5}, 2, 0, 0, 2},
        {"step 0.25", {12, 5.6}, {13, 5}, 0.25, 2, 3, 0.75},
        {"far point", {12, 5}, {13, 905}, 1, 0, 0, 901},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto m = MatchReliefPoints(rows, c.p1, c.p2, c.step);
        ASSERT_TRUE(m);
        EXPECT_EQ(m->i, c.i);
        EXPECT_EQ(m->j, c.j);
        EXPECT_DOUBLE_EQ(m->t, c.t);
    }
    EXPECT_FALSE(MatchReliefPoints(rows, {10, 5}, {13, 1005}, 1));
    EXPECT_FALSE(MatchReliefPoints({}, {10, 5}, {13, 5}, 1));
    for (double step : {0.0, -1.0, std::nan("")})
        EXPECT_THROW(MatchReliefPoints(rows, {10, 5}, {13, 5}, step), UserError) << step;
    // A tiny step ends at once rather than stepping a billion times, also a step finer than
    // the doubles near the distance (its multiples there no longer differ by adding 1).
    for (double step : {1e-9, 1e-17, 1e-300, 5e-324}) {
        SCOPED_TRACE(step);
        const auto tiny = MatchReliefPoints(rows, {10, 5}, {13, 5.5}, step);
        ASSERT_TRUE(tiny);
        EXPECT_EQ(tiny->i, 0);
        EXPECT_EQ(tiny->j, 3);
        EXPECT_GT(tiny->t, 0.5);
        EXPECT_NEAR(tiny->t, 0.5, 1e-8);
    }
    // The step itself is tried first however large; only later tolerances stop at 1000.
    const auto wide = MatchReliefPoints(rows, {10, 5}, {13, 1205}, 1500);
    ASSERT_TRUE(wide);
    EXPECT_EQ(wide->t, 1500);
    EXPECT_FALSE(MatchReliefPoints(rows, {10, 5}, {13, 1705}, 1500));
    EXPECT_FALSE(MatchReliefPoints(rows, {10, 5}, {13, 1005}, 600));
}

TEST(OcclusionRelief, BlankProfileRowsAreRefused) {
    auto rows = Rows({{0, 1}, {1, 2}});
    EXPECT_NO_THROW(ReliefProfile(rows));
    rows[1].z = 1.70141e38;
    EXPECT_THROW(ReliefProfile(rows), UserError);
}

}  // namespace
}  // namespace orv::test
