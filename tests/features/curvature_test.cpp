// The curvature window's computations: names, the occlusal angle, the thresholds and
// the two results tables against hand-worked figures.
#include <gtest/gtest.h>

#include "features/curvature.h"
#include "platform/core/errors.h"

namespace orv::test {
namespace {

TEST(CurvatureNames, SmoothTagAlwaysCarriesThePasses) {
    EXPECT_EQ(CurvSmoothTag(false, "9", "4", "3"), "_fwa9,4x3");
    EXPECT_EQ(CurvSmoothTag(true, "5", "1.5", "1"), "_glp5,1.5x1");
}

TEST(CurvatureDirectionsTest, WholePartOf180OverTheStep) {
    struct Case {
        const char* text;
        int K;
    };
    for (const Case c : {Case{"10", 18},
                         {"7", 25},
                         {"100", 1},
                         {"180", 1},
                         {"90", 2},
                         {"0.5", 360},
                         {"0.1", 1800}}) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(CurvatureDirections(c.text).K, c.K);
    }
    // With K < 1 the first maximum would name a direction never made.
    for (const char* bad : {"0", "-10", "181", "", "ten", "1e400"})
        EXPECT_THROW(CurvatureDirections(bad), UserError) << bad;
    // A step so fine that the directions would fill the disk (or overflow the count) is
    // refused, naming the box and the least step.
    for (const char* fine : {"0.09", "1e-7", "1e-9", "1e-300"}) {
        SCOPED_TRACE(fine);
        try {
            CurvatureDirections(fine);
            ADD_FAILURE() << "accepted";
        } catch (const UserError& e) {
            EXPECT_NE(std::string(e.what()).find("angle interval \"" + std::string(fine)),
                      std::string::npos)
                << e.what();
            EXPECT_NE(std::string(e.what()).find("at least 0.1"), std::string::npos) << e.what();
        }
    }
}

TEST(OcclusalAngleTest, DirectionAnticlockwiseFromXWithTheShortPi) {
    struct Case {
        double x1, y1, x2, y2;
        double theta;
        const char* text;
    };
    const Case cases[] = {
        {1, 1, 0, 0, 45.000038, "45.00"},    // 180 / 3.14159, not pi
        {0, 0, 1, 1, 224.99989, "225.00"},   // d = (-1, -1)
        {3, 1, 2, 2, 315.000, "315.00"},     // d = (1, -1)
        {5, 2, 5, 3, 90.000076, "90.00"},    // d = (0, -1): stays at 90
        {2, 0, 0, 0, 0, "0.00"},             // along x: the cosine 1 exactly
        {-2, 0, 0, 0, 180.00015, "180.00"},  // the cosine -1, clamped
    };
    for (const Case& c : cases) {
        const OccAngle a = OcclusalAngle(c.x1, c.y1, c.x2, c.y2);
        EXPECT_NEAR(a.theta, c.theta, 5e-5) << c.text;
        EXPECT_EQ(a.text, c.text);
    }
    EXPECT_THROW(OcclusalAngle(1.5, 2, 1.5, 2), UserError);
}

TEST(CurvThresholdsTest, RangeWidenedUntilTheLowestReachesTheMinimum) {
    // N first (0.046 + 0.024) / 0.05 + 1 = 2.4 -> 2, lowest -0.004 above the minimum, so 3.
    const ThresholdRange t = CurvThresholds(-0.0234, 0.0456, 0.05);
    EXPECT_DOUBLE_EQ(t.minR, -0.024);
    EXPECT_DOUBLE_EQ(t.maxR, 0.046);
    EXPECT_EQ(t.N, 3);
    EXPECT_DOUBLE_EQ(t.lowest, -0.054);
    const ThresholdRange u = CurvThresholds(0.01, 0.03, 0.01);  // 0.031 - 0.01: N 3.1 -> 3
    EXPECT_EQ(u.N, 4);
    EXPECT_NEAR(u.lowest, 0.001, 1e-15);
    EXPECT_THROW(CurvThresholds(0, 1, 0), UserError);
    EXPECT_THROW(CurvThresholds(0, 1, -0.1), UserError);
}

std::vector<CrestRow> Ramp(std::initializer_list<double> curv) {
    std::vector<CrestRow> rows;
    double x = 0;
    for (double c : curv) {
        rows.push_back({x, 0, 0, x, c, false});
        x += 1;
    }
    return rows;
}

TEST(CrestTable, FourRowsOneUnitApart) {
    const auto rows = Ramp({0.015, 0.035, 0.025, -0.005});
    const auto e = CrestCurvExtent(rows);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->min, -0.005);
    EXPECT_EQ(e->max, 0.035);
    // Thresholds 0.03, 0.02, 0.01, 0: lengths 0, 1, 2, 2. SD: sqrt(8.75e-4 / 3).
    EXPECT_EQ(
        CrestCurvatureTable(rows, e->min, e->max, 0.04, 4, 0.01),
        "\"Interval\",\"Curvature\",\"Length of surface with curvature above threshold\"\r\n"
        "\"1\",.03,0\r\n"
        "\"2\",.02,1\r\n"
        "\"3\",.01,2\r\n"
        "\"4\",0,2\r\n"
        "\r\n"
        "\"MinCurv\",\"MaxCurv\",\"MeanCurv\",\"SDCurv\",\"3DCrestLength\",\"2DCrestLength\"\r\n"
        "-.005,.035,.0175,.0170782512765993,2,3\r\n");
}

TEST(CrestTable, ACurvatureEqualToTheShownThresholdCountsAndLengthsAreThreeD) {
    // Rows at curvature 0.02 exactly, the second threshold 0.04 - 0.01 * 2; a rise of 3
    // over 4 along the crest gives segments of 5.
    std::vector<CrestRow> rows = {
        {0, 0, 0, 0, 0.02, false}, {4, 0, 3, 5, 0.02, false}, {8, 0, 6, 10, 0.02, false}};
    EXPECT_EQ(LengthAbove(rows, 0.02), 10);
    const std::string t = CrestCurvatureTable(rows, 0.02, 0.02, 0.04, 2, 0.01);
    EXPECT_NE(t.find("\"2\",.02,10\r\n"), std::string::npos) << t;
    // One row: no standard deviation, an empty field.
    EXPECT_NE(
        CrestCurvatureTable({rows[0]}, 0.02, 0.02, 0.04, 1, 0.01).find("\r\n.02,.02,.02,,0,0\r\n"),
        std::string::npos);
}

TEST(CrestTable, BlankRowsAreLeftOutOfExtentLengthsAndStatistics) {
    auto rows = Ramp({0.01, 0.02, 5e38, 0.03, 0.04});
    rows[2].blank = true;  // blank in the curvature slice
    rows[3].z = 0;
    const auto e = CrestCurvExtent(rows);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->min, 0.01);
    EXPECT_EQ(e->max, 0.04);
    // Above 0: the segments 1-2 and 4-5 only; the gap over the blank row is not crest.
    EXPECT_EQ(LengthAbove(rows, 0), 2);
    const std::string t = CrestCurvatureTable(rows, e->min, e->max, 0.05, 5, 0.01);
    EXPECT_NE(t.find("\r\n.01,.04,.025,.0129099444873581,2,4\r\n"), std::string::npos) << t;
    std::vector<CrestRow> allBlank = Ramp({1, 2});
    for (auto& r : allBlank)
        r.blank = true;
    EXPECT_FALSE(CrestCurvExtent(allBlank));
}

TEST(AreaTables, SquareAndIrregularLayouts) {
    EXPECT_EQ(SquareAreaTable(MeanAndSD({0.01, 0.02, 0.03}), 20),
              "\"Ave Curvature\",\"SD Curvature\",\"Length of square\",\"Area\"\r\n"
              ".02,.01,20,400\r\n");
    EXPECT_EQ(IrregularAreaTable(MeanAndSD({-0.5}), 12.5, 13.25),
              "\"Ave Curvature\",\"SD Curvature\",\"Planar irreg area\",\"3D irreg area\"\r\n"
              "-.5,,12.5,13.25\r\n");
    EXPECT_EQ(SquareAreaTable(MeanAndSD({}), 50),
              "\"Ave Curvature\",\"SD Curvature\",\"Length of square\",\"Area\"\r\n"
              ",,50,2500\r\n");
}

TEST(AreaFiles, SquareOutlineAndTheUnblankedNodes) {
    EXPECT_EQ(SquareBlanking(1.5, -2, 0.02),
              "5,0\r\n1.5,-2\r\n1.5,-1.98\r\n1.52,-1.98\r\n1.52,-2\r\n1.5,-2\r\n");
    const KeptNodes k = KeepUnblanked({0, 0, 0.5, 1, 0, 1.70141e38, 2, 0, 1e36, 3, 0, -0.25});
    EXPECT_EQ(k.z, (std::vector<double>{0.5, 1e36, -0.25}));
    EXPECT_EQ(k.text, "0,0,.5\r\n2,0,1E+36\r\n3,0,-.25\r\n");
}

TEST(SquareSideTest, AtLeastThreeNodesAcrossWhereverTheCornerLies) {
    struct Case {
        double side;  // micrometres, as typed
        double f;     // micrometres to grid units
        double dx, dy;
        const char* smallest;  // the least side the refusal names; nullptr: accepted
        const char* holds;     // what the refusal says the square holds
    };
    const Case cases[] = {
        // The default sides on a 0.1 mm grid.
        {50, 0.001, 0.1, 0.1, "300", "at most 1 node across, at most 1 node in all"},
        {100, 0.001, 0.1, 0.1, "300", "1 to 2 nodes across, 1 to 4 nodes in all"},
        {299, 0.001, 0.1, 0.1, "300", "2 to 3 nodes across, 4 to 9 nodes in all"},
        {300, 0.001, 0.1, 0.1, nullptr, ""},  // 0.3 / 0.1 computes to 2.9999999999999996
        {60, 0.001, 0.02, 0.02, nullptr, ""},
        {59.9, 0.001, 0.02, 0.02, "60", "2 to 3 nodes across, 4 to 9 nodes in all"},
        // The coarser spacing decides (0.5 / 0.2: 2 nodes).
        {500, 0.001, 0.1, 0.2, "600",
         "5 to 6 nodes across x and 2 to 3 across y, 10 to 18 nodes in all"},
        {600, 0.001, 0.2, 0.1, nullptr, ""},
        {4, 1, 1, 1, nullptr, ""},
        {2.5, 1, 1, 1, "3", "2 to 3 nodes across, 4 to 9 nodes in all"},
        {20, 1, 7, 7, "21", "2 to 3 nodes across, 4 to 9 nodes in all"},
        {21, 1, 7, 7, nullptr, ""},
        {20, 0.001, 1, 1, "3000",
         "at most 1 node across, at most 1 node in all"},  // a grid in millimetres at 1 mm
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.side) + " on " + std::to_string(c.dx) + " by " +
                     std::to_string(c.dy));
        try {
            CheckSquareSide(c.side, "S", c.f, c.dx, c.dy, "mm", "g.grd");
            EXPECT_EQ(c.smallest, nullptr) << "accepted";
        } catch (const UserError& e) {
            ASSERT_NE(c.smallest, nullptr) << e.what();
            const std::string m = e.what();
            EXPECT_NE(m.find("A square of side S \u00b5m on the grid g.grd (node spacing "),
                      std::string::npos)
                << m;
            EXPECT_NE(m.find(std::string(") holds ") + c.holds +
                             " as its corner falls; a sound "
                             "mean and standard deviation of the curvature need at least 3 "
                             "nodes across wherever the corner falls."),
                      std::string::npos)
                << m;
            EXPECT_EQ(m.find("fewer than"), std::string::npos) << m;
            EXPECT_EQ(m.find("one or two"), std::string::npos) << m;
            EXPECT_NE(m.find(std::string("of at least ") + c.smallest + " \u00b5m."),
                      std::string::npos)
                << m;
        }
    }
    try {
        CheckSquareSide(500, "500", 0.001, 0.1, 0.2, "mm", "g.grd");
    } catch (const UserError& e) {
        EXPECT_NE(std::string(e.what()).find("(node spacing 0.1 by 0.2 mm)"), std::string::npos);
    }
    // A grid of one row or column: no side will do.
    for (const auto& [dx, dy] : {std::pair{0.0, 0.1}, {0.1, 0.0}}) {
        try {
            CheckSquareSide(1e6, "1000000", 0.001, dx, dy, "mm", "g.grd");
            ADD_FAILURE() << "accepted";
        } catch (const UserError& e) {
            EXPECT_NE(std::string(e.what()).find("single row or column"), std::string::npos);
        }
    }
}

TEST(AlternationTest, RunsAgainAtMostOnce) {
    struct Case {
        const char *current, *a1, *a2, *text;
        bool again;
    };
    const Case cases[] = {
        {"0.5", "0.5", "1.0", "1.0", true},   // the first value: the second runs next
        {"1.0", "0.5", "1.0", "0.5", false},  // the second: back to the first, no run
        {"0.7", "0.5", "1.0", "0.7", false},  // neither: unchanged
        {"1", "1", "1", "1", false},          // equal presets would start run after run
    };
    for (const Case& c : cases) {
        const Alternation a = Alternate(c.current, c.a1, c.a2);
        EXPECT_EQ(a.text, c.text) << c.current;
        EXPECT_EQ(a.again, c.again) << c.current;
    }
}

}  // namespace
}  // namespace orv::test
