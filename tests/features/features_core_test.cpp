// The approach angle and capture area computations on slices and points given directly,
// with tables checked byte for byte against fixtures worked out apart from the program.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <fstream>
#include <sstream>

#include "features/approach.h"
#include "features/capture.h"
#include "features/featuresteps.h"
#include "platform/core/errors.h"

namespace orv::test {
namespace {

std::string Fixture(const std::string& name) {
    std::ifstream in(std::string(ORV_TEST_DATA) + "/features/" + name, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

constexpr double kBlank = 1.70141e38;

// Rows at x = 0, 1, 2, ... on the line y = 0 (z the profile), read along V = (0, 1, 0):
// the frame is u = -z, v = -x, w = y... so the profile goes in y, z stays 0.
std::vector<SliceRow> ProfileAlongX(const std::vector<double>& heights) {
    std::vector<SliceRow> rows;
    for (std::size_t i = 0; i < heights.size(); ++i)
        rows.push_back({static_cast<double>(i), heights[i], 0, 0, 1});
    return rows;
}
const Vec3 kAlongY{0, 1, 0};

TEST(ApproachAngle, TableOfARampWithABlankLastRowMatchesTheWorkedFixture) {
    // A profile rising and falling back, 11 rows on the grid and a last row off it
    // (counted as height 0 in the smoothing, its distance from the frame's origin).
    auto slice = ProfileAlongX({0, 0, 1, 2, 4, 6, 7, 7.5, 8, 8, 8, 8});
    slice.back().z = kBlank;
    const ApproachAngles a = ComputeApproachAngles(slice, kAlongY);
    EXPECT_EQ(ApproachTableText(a), Fixture("approach_ramp_aaresults.csv"));
    EXPECT_EQ(a.blankRows, 1);
    ASSERT_EQ(a.warnings.size(), 1u);
    EXPECT_NE(a.warnings[0].find("1 of the 12 slice rows"), std::string::npos);
}

TEST(ApproachAngle, RowsThatReceiveEachValue) {
    struct Case {
        int M;
        std::vector<int> zm5Means, zm9Means;
    };
    const Case cases[] = {
        {20, {5, 10, 15}, {7, 12}},
        {24, {5, 10, 15}, {7, 12, 17}},      // ZM5 rows 18..21 too few for a fourth block
        {28, {5, 10, 15, 20}, {7, 12, 17}},  // ZM9 rows 20..23 form no block
        {10, {5}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.M);
        std::vector<double> h;
        for (int i = 0; i < c.M; ++i)
            h.push_back(0.3 * i + std::sin(i));
        const ApproachAngles a = ComputeApproachAngles(ProfileAlongX(h), kAlongY);
        std::vector<int> zm5, zm9, m5, m9, r5, r9;
        for (int i = 0; i < c.M; ++i) {
            const ApproachRow& r = a.rows[i];
            if (r.ZM5) zm5.push_back(i);
            if (r.ZM9) zm9.push_back(i);
            if (r.ZM5AngR) r5.push_back(i);
            if (r.ZM9AngR) r9.push_back(i);
            if (r.ZM5MeanAngD) m5.push_back(i);
            if (r.ZM9MeanAngD) m9.push_back(i);
            EXPECT_TRUE(r.deltaXY && r.cumXY);
        }
        EXPECT_EQ(zm5.front(), 2);
        EXPECT_EQ(zm5.back(), c.M - 3);
        EXPECT_EQ(r5.front(), 3);
        EXPECT_EQ(r5.back(), c.M - 3);
        EXPECT_EQ(zm9.front(), 4);
        EXPECT_EQ(zm9.back(), c.M - 5);
        EXPECT_EQ(r9.front(), 5);
        EXPECT_EQ(r9.back(), c.M - 5);
        EXPECT_EQ(m5, c.zm5Means);
        EXPECT_EQ(m9, c.zm9Means);
        EXPECT_TRUE(a.GrandMeanZ5 && a.GrandMeanZ9);
        EXPECT_TRUE(a.warnings.empty());
    }
}

TEST(ApproachAngle, EqualAnglesGiveTheirOwnBlockAndGrandMeans) {
    // A straight ramp: every slope angle is atan(0.75); the block means keep the rounded
    // shift and pi, the grand means do not shift.
    std::vector<double> h;
    for (int i = 0; i < 20; ++i)
        h.push_back(0.75 * i);
    const ApproachAngles a = ComputeApproachAngles(ProfileAlongX(h), kAlongY);
    const double theta = std::atan(0.75);
    for (int i = 3; i <= 17; ++i)
        EXPECT_NEAR(*a.rows[i].ZM5AngD, theta * 180 / 3.14159, 1e-9);
    EXPECT_NEAR(*a.rows[10].ZM5MeanAngD, (theta + 1.5708) * 180 / 3.14159 - 90, 1e-9);
    EXPECT_NEAR(*a.rows[12].ZM9MeanAngD, (theta + 1.5708) * 180 / 3.14159 - 90, 1e-9);
    EXPECT_NEAR(*a.GrandMeanZ5, theta * 180 / 3.14159, 1e-9);
    EXPECT_NEAR(*a.GrandMeanZ9, theta * 180 / 3.14159, 1e-9);
    EXPECT_NEAR(*a.rows[19].cumXY, 19, 1e-12);
}

TEST(ApproachAngle, FlatCrestGivesGrandMeansOfZeroNotADivisionByZero) {
    // All angles 0: C / R is exactly 1 in the grand means.
    const ApproachAngles a =
        ComputeApproachAngles(ProfileAlongX(std::vector<double>(14, 2.5)), kAlongY);
    ASSERT_TRUE(a.GrandMeanZ5 && a.GrandMeanZ9);
    EXPECT_EQ(*a.GrandMeanZ5, 0);
    EXPECT_EQ(*a.GrandMeanZ9, 0);
    EXPECT_NEAR(*a.rows[5].ZM5MeanAngD, 1.5708 * 180 / 3.14159 - 90, 1e-9);
    EXPECT_TRUE(a.warnings.empty());
    // A crest falling all along: the grand means take the absolute angles.
    std::vector<double> down;
    for (int i = 0; i < 14; ++i)
        down.push_back(-2.0 * i);
    const ApproachAngles d = ComputeApproachAngles(ProfileAlongX(down), kAlongY);
    EXPECT_NEAR(*d.GrandMeanZ5, std::atan(2.0) * 180 / 3.14159, 1e-9);
    // (the rounded shift and pi leave less than a thousandth of a degree)
    EXPECT_NEAR(*d.rows[5].ZM5MeanAngD, -std::atan(2.0) * 180 / 3.14159, 1e-3);
}

TEST(ApproachAngle, ShortSlicesLeaveTheGrandMeansEmptyWithAWarning) {
    struct Case {
        int M;
        bool z5, z9;
    };
    for (const Case c : {Case{3, false, false}, Case{5, false, false}, Case{6, true, false},
                         Case{9, true, false}, Case{10, true, true}}) {
        SCOPED_TRACE(c.M);
        std::vector<double> h;
        for (int i = 0; i < c.M; ++i)
            h.push_back(i * i * 0.1);
        const ApproachAngles a = ComputeApproachAngles(ProfileAlongX(h), kAlongY);
        EXPECT_EQ(a.GrandMeanZ5.has_value(), c.z5);
        EXPECT_EQ(a.GrandMeanZ9.has_value(), c.z9);
        std::string all;
        for (const auto& w : a.warnings)
            all += w + "|";
        EXPECT_EQ(all.find("GrandMeanZ5") != std::string::npos, !c.z5) << all;
        EXPECT_EQ(all.find("GrandMeanZ9") != std::string::npos, !c.z9) << all;
        // The table still has its M rows and its header; empty fields where no value.
        const std::string t = ApproachTableText(a);
        EXPECT_EQ(std::count(t.begin(), t.end(), '\n'), c.M + 1);
        if (!c.z9) { EXPECT_NE(t.find(",,\r\n"), std::string::npos); }
    }
}

TEST(ApproachAngle, RowWithoutHorizontalStepHasNoAngleAndStaysOutOfTheMeans) {
    // Row 8 repeats row 7: deltaXY 0, so row 8 has neither ZM5 nor ZM9 angle; it lies in
    // the second ZM5 block (rows 8..12) and the first ZM9 block (rows 5..9).
    std::vector<SliceRow> slice = ProfileAlongX({0, 1, 2, 3, 4, 5, 6, 7, 7, 9, 10, 11, 12, 13, 14});
    slice[8].x = slice[7].x;
    slice[8].y = slice[7].y;
    const ApproachAngles a = ComputeApproachAngles(slice, kAlongY);
    EXPECT_EQ(*a.rows[8].deltaXY, 0);
    EXPECT_FALSE(a.rows[8].ZM5AngR);
    EXPECT_FALSE(a.rows[8].ZM5AngD);
    EXPECT_FALSE(a.rows[8].ZM9AngR);
    EXPECT_TRUE(a.rows[7].ZM5AngR && a.rows[9].ZM5AngR);
    EXPECT_TRUE(a.GrandMeanZ5 && std::isfinite(*a.GrandMeanZ5));
    EXPECT_TRUE(a.GrandMeanZ9 && std::isfinite(*a.GrandMeanZ9));
    EXPECT_TRUE(a.rows[10].ZM5MeanAngD && std::isfinite(*a.rows[10].ZM5MeanAngD));
    EXPECT_TRUE(a.rows[7].ZM9MeanAngD && std::isfinite(*a.rows[7].ZM9MeanAngD));
    EXPECT_EQ(a.flatSteps, 1);
    ASSERT_EQ(a.warnings.size(), 1u);
    EXPECT_NE(a.warnings[0].find("no slope angle"), std::string::npos);
    EXPECT_EQ(ApproachTableText(a).find("nan"), std::string::npos);
}

TEST(ApproachAngle, TableNameReplacesTheSliceExtension) {
    EXPECT_EQ(ApproachTableName("/d/m1prpac_crsl.dat"), "/d/m1prpac_crsltrs_aaresults.csv");
}

TEST(CaptureArea, StripOfAConstantHeightGivesLengthTimesHeightAndTheWorkedTable) {
    // Segments of lengths 2 and 3 at w = 0 under a cap at w = 4: L h / 2 twice each.
    const std::vector<Vec3> S{{0, 0, 0}, {2, 0, 0}, {2, 3, 0}};
    const std::vector<Vec3> Q{{0, 0, 4}, {2, 0, 4}, {2, 3, 4}};
    const CaptureAreas a = ComputeCaptureAreas(S, Q);
    EXPECT_EQ(CaptureTableText(a), "4,4\r\n6,6\r\n20\r\n");
    // A crest lying in its cap: no area; one point: only the total 0.
    EXPECT_EQ(CaptureTableText(ComputeCaptureAreas(Q, Q)), "0,0\r\n0,0\r\n0\r\n");
    EXPECT_EQ(CaptureTableText(ComputeCaptureAreas({S[0]}, {Q[0]})), "0\r\n");
    // A cap below the crest measures the same.
    const std::vector<Vec3> below{{0, 0, -4}, {2, 0, -4}, {2, 3, -4}};
    EXPECT_EQ(ComputeCaptureAreas(S, below).total, 20);
}

TEST(CaptureArea, BlankRowsAreLeftOutOfTheCrestPoints) {
    std::vector<SliceRow> slice{
        {1, 2, kBlank}, {1, 3, 5}, {2, 3, kBlank}, {3, 3, 6}, {4, 3, kBlank}};
    const CrestInFrame c = CrestPointsInFrame(slice, {0, 0, 1});
    EXPECT_EQ(c.blankRows, 3);
    ASSERT_EQ(c.pts.size(), 2u);
    EXPECT_EQ(c.pts[0].z, 5);
    EXPECT_EQ(c.pts[1].x, 3);
}

TEST(CaptureArea, BoundsWidenByTheMarginOfTheGreatestU) {
    struct Case {
        double uMax, margin;
    };
    for (const Case c : {Case{150, 10}, Case{200, 10}, Case{200.5, 200}}) {
        SCOPED_TRACE(c.uMax);
        const CaptureBounds b = CapturePlaneBounds({{c.uMax, -3, 0}, {-40, 7, 1}});
        EXPECT_EQ(b.uMax, c.uMax + c.margin);
        EXPECT_EQ(b.uMin, -40 - c.margin);
        EXPECT_EQ(b.vMin, -3 - c.margin);
        EXPECT_EQ(b.vMax, 7 + c.margin);
    }
    // Extremes come from the points themselves, whatever their size.
    const CaptureBounds far = CapturePlaneBounds({{150000, 120000, 0}, {160000, 130000, 0}});
    EXPECT_EQ(far.uMin, 150000 - 200);
    EXPECT_EQ(far.vMin, 120000 - 200);
}

TEST(CaptureArea, CapturePointsInTheFrameWithTheThirdRaised) {
    const auto c = CapturePlanePoints({Vec3{1, 2, 3}, Vec3{4, 5, 6}, Vec3{7, 8, 9}}, {0, 1, 0});
    // u = -z, v = -x, w = y
    EXPECT_EQ(c[0].x, -3);
    EXPECT_EQ(c[0].y, -1);
    EXPECT_EQ(c[0].z, 2);
    EXPECT_EQ(c[2].z, 8 + 0.0001);
    EXPECT_EQ(CommaPointLines({c[0]}), "-3,-1,2\r\n");
}

// Capture points that give no plane across the occlusal vector are refused naming the
// points (and the angle, for a plane along the vector); a plane facing the vector, or
// tilted short of the limit, is measured.
TEST(CaptureArea, CapturePointsMustSpanAPlaneAcrossTheVector) {
    const double r5 = std::sqrt(5.0);
    const auto tilted = [](double degrees) {
        const double a = degrees * 3.14159265358979323846 / 180;
        return std::array<Vec3, 3>{Vec3{0, 0, 0}, Vec3{1, 0, 0},
                                   Vec3{0.5, std::cos(a), std::sin(a)}};
    };
    struct Case {
        const char* what;
        std::array<Vec3, 3> pts;
        Vec3 occ;
        const char* message;  // empty: measured
    };
    const Case cases[] = {
        // On the plane z = x / 2, which holds the vector (2, 0, 1) / sqrt(5).
        {"plane through the vector",
         {Vec3{1, 0.5, 0.5}, Vec3{3, 2.5, 1.5}, Vec3{2.5, 1, 1.25}},
         {2 / r5, 0, 1 / r5},
         "The plane through capture points 1 (1, 0.5, 0.5), 2 (3, 2.5, 1.5) and 3 (2.5, 1, 1.25) "
         "runs along the occlusal vector (0.8944, 0.0, 0.4472): its normal stands at 90.00 "
         "degrees to the vector"},
        {"two equal points",
         {Vec3{2, 7, 0.4}, Vec3{5, 7, 2.5}, Vec3{2, 7, 0.4}},
         kAlongY,
         "Capture points 1 (2, 7, 0.4) and 3 (2, 7, 0.4) lie on one line along the occlusal "
         "vector (0.0, 1.0, 0.0): seen along the vector they are one place"},
        {"two points along the vector",
         {Vec3{5, 7, 2.5}, Vec3{5, 3, 2.5}, Vec3{2, 7, 0.4}},
         kAlongY,
         "Capture points 1 (5, 7, 2.5) and 2 (5, 3, 2.5) lie on one line along"},
        {"three on a line across the vector",
         {Vec3{2, 7, 0.4}, Vec3{5, 7, 0.4}, Vec3{8, 7, 0.4}},
         kAlongY,
         "Capture points 1 (2, 7, 0.4), 2 (5, 7, 0.4) and 3 (8, 7, 0.4) lie on one straight line"},
        {"plane facing the vector",
         {Vec3{2, 7, 0.4}, Vec3{8, 7, 6.4}, Vec3{5, 7, 2.5}},
         kAlongY,
         ""},
        {"tilted 89.5 degrees", tilted(89.5), {0, 0, 1}, "its normal stands at 89.50 degrees"},
        {"tilted 88.5 degrees", tilted(88.5), {0, 0, 1}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            CheckCapturePlane(c.pts, c.occ);
            EXPECT_STREQ(c.message, "") << "measured";
        } catch (const UserError& e) {
            EXPECT_NE(*c.message, '\0') << e.what();
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find("Nothing was written."), std::string::npos);
            EXPECT_EQ(e.title(), "Capture area");
        }
    }
}

TEST(FeatureNames, TypedTextsMayNotLeaveTheGridsFolder) {
    for (const char* bad : {"..\\m1.grd", "a/b.grd", "c:m1.grd", "x..y", "\\\\srv"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(RequireNameText(bad, "Crest info"), UserError);
    }
    for (const char* good : {"m1.grd", "t 10.grd", "a.b.grd", "1", ""}) {
        SCOPED_TRACE(good);
        EXPECT_NO_THROW(RequireNameText(good, "Crest info"));
    }
    try {
        RequireNameText("../x", "Crest info");
    } catch (const UserError& e) {
        EXPECT_NE(std::string(e.what()).find("\"../x\""), std::string::npos);
        EXPECT_EQ(e.title(), "Crest info");
    }
    EXPECT_THROW(TakeFeatureGrid("/d", "*.grd", "Choose grid filename", "Filename"), UserError);
    const FeatureGrid g = TakeFeatureGrid("/d", "m1.grd", "Choose grid filename", "Filename");
    EXPECT_EQ(g.base, "m1");
    EXPECT_EQ(g.path, "/d/m1.grd");
}

}  // namespace
}  // namespace orv::test
