// The computations behind the plane, outline, landmark and rotation windows, without
// windows: point counts, occlusal vectors, the outline frame, landmark statistics and
// their files, the axis rotations and the regridding lattice.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "planes/landmarks.h"
#include "planes/outline.h"
#include "planes/planefit.h"
#include "planes/rotation.h"
#include "platform/core/errors.h"
#include "shared/textio.h"
#include "support/tempdir.h"

namespace orv::test {
namespace {

TEST(PlaneFitCore, PointCountFollowsTheOptionAndRefusesWhatGivesNoPlane) {
    struct Case {
        int choice, available;
        const char* other;
        int expected;  // 0: refused
    };
    const Case cases[] = {
        {1, 5, "", 5},    {2, 5, "", 3},   {3, 5, "4.5", 4},   {3, 6, "5.5", 6},
        {3, 5, "7", 0},   {1, 2, "", 0},   {2, 2, "", 0},      {3, 9, "2", 0},
        {3, 9, "abc", 0}, {3, 9, "-4", 0}, {3, 9, "1e300", 0}, {3, 4, " 4 points", 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.choice) + " " + std::to_string(c.available) + " " + c.other);
        if (c.expected)
            EXPECT_EQ(PlanePointCount(c.choice, c.available, c.other), c.expected);
        else
            EXPECT_THROW(PlanePointCount(c.choice, c.available, c.other), UserError);
    }
}

TEST(PlaneFitCore, CarnassialVectorAndItsPerpendicularPlane) {
    // Facet plane z = x + c: n = (-1, 0, 1); n x (0, 1, 0) = (-1, 0, -1), turned over.
    const Vec3 V = CarnassialVector({0, 1, 0}, 1, 0);
    EXPECT_EQ(V.x, 1);
    EXPECT_EQ(V.y, 0);
    EXPECT_EQ(V.z, 1);
    const PerpendicularPlane p = PerpendicularPlanePoints(V, {-1, 0, 1});
    EXPECT_EQ(p.q.x, 0);
    EXPECT_EQ(p.q.y, -2);
    EXPECT_EQ(p.q.z, 0);
    TempDir dir;
    WritePerpendicularPlanePoints(dir.file("pts.dat"), p);
    const NumberList l = ReadNumberListFile(dir.file("pts.dat"));
    EXPECT_EQ(l.values, (std::vector<double>{0, 0, 0, -1, 0, 1, 0, -2, 0}));

    // A horizontal facet plane and d = (1, 0, 0): V = (0, 1, 0) keeps its zero z, and
    // the plane at right angles to it is vertical: refused, no points to fit.
    const Vec3 h = CarnassialVector({1, 0, 0}, 0, 0);
    EXPECT_EQ(h.y, 1);
    EXPECT_EQ(h.z, 0);
    EXPECT_THROW(PerpendicularPlanePoints(h, {0, 0, 1}), UserError);
    // d along the normal: no direction.
    const Vec3 z = CarnassialVector({-1, 0, 1}, 1, 0);
    EXPECT_EQ(Length(z), 0);
    EXPECT_THROW(UnitVector(z, "occlusal vector"), UserError);
    const Vec3 u = UnitVector({-3, -4, 0}, "occlusal vector");
    EXPECT_DOUBLE_EQ(u.x, -0.6);
    EXPECT_DOUBLE_EQ(u.y, -0.8);
}

std::vector<std::vector<SliceRow>> OneRow(double x, double y, double z) {
    return {{SliceRow{x, y, z, 0, 1}}};
}

TEST(OutlineCore, TurnWithinThePlaneKeepsTheUnsignedAngle) {
    // Horizontal plane: the frame is the grid's own, so the occlusal vector's
    // projection is (ox, oy). (-1, 1) turns onto +v; (1, 1) by the same unsigned angle
    // ends on +u, as the stored outlines were made.
    const Vec3 N{0, 0, 1};
    const double r = std::sqrt(0.5);
    struct Case {
        Vec3 occ;
        double u, v;
    };
    const Case cases[] = {{{-r, r, 0}, 0, std::sqrt(2.0)}, {{r, r, 0}, std::sqrt(2.0), 0}};
    for (const Case& c : cases) {
        const auto rows = TransformOutlines(OneRow(c.occ.x / r, c.occ.y / r, 0), N, c.occ, false);
        EXPECT_NEAR(rows[0][0].x, c.u, 1e-12);
        EXPECT_NEAR(rows[0][0].y, c.v, 1e-12);
        const auto upper = TransformOutlines(OneRow(c.occ.x / r, c.occ.y / r, 0), N, c.occ, true);
        EXPECT_NEAR(upper[0][0].y, -c.v, 1e-12);
    }
    EXPECT_NEAR(OutlineTurnAngle(-1, 1), M_PI / 4, 1e-14);
    EXPECT_NEAR(OutlineTurnAngle(0, -1), M_PI, 1e-14);
    // An occlusal vector along the plane's normal has no direction within the plane.
    EXPECT_THROW(OutlineTurnAngle(0, 0), UserError);
}

TEST(OutlineCore, BlankRowsStayAtTheOriginAndSegmentsAreSeparated) {
    const Vec3 N = PlaneUnitNormal(0.5, -0.25);
    const Vec3 occ{0, 1, 0};
    std::vector<std::vector<SliceRow>> segs = {
        {{1, 2, 3, 0, 1}, {2, 2, 1.70141e38, 1, 1}},
        {{4, 1, 2, 0, 1}},
    };
    const auto out = TransformOutlines(segs, N, occ, true);
    EXPECT_EQ(out[0][1].x, 0);
    EXPECT_EQ(out[0][1].y, 0);
    EXPECT_EQ(out[0][1].z, 0);
    // w is the height along the plane's normal, whatever the turn.
    EXPECT_NEAR(out[1][0].z, 0.5 * -4 * 0 + (-0.5 * 4 + 0.25 * 1 + 2) / std::sqrt(1.3125), 1e-12);
    TempDir dir;
    WriteOutlineFiles(dir.file("m1"), out);
    const std::string uv = dir.read("m1Out.csv"), uvw = dir.read("m1OutZ.csv");
    EXPECT_NE(uv.find("\r\n0,0\r\n99999,\r\n"), std::string::npos) << uv;
    EXPECT_NE(uvw.find("\r\n0,0,0\r\n99999,\r\n"), std::string::npos) << uvw;
    EXPECT_EQ(uv.substr(uv.size() - 8), "99999,\r\n");
    EXPECT_EQ(std::count(uv.begin(), uv.end(), '\n'), 5);
}

LandmarkRun RunOf(const std::vector<std::vector<XYPoint>>& trials, double zOf(double, double)) {
    LandmarkRun run;
    for (const auto& t : trials) {
        std::vector<SliceRow> slice;
        double d = 0;
        for (std::size_t k = 0; k < t.size(); ++k) {
            if (k) d += std::hypot(t[k].x - t[k - 1].x, t[k].y - t[k - 1].y);
            slice.push_back({t[k].x, t[k].y, zOf(t[k].x, t[k].y), d, 1});
        }
        run.lm.push_back(t);
        run.match.push_back(MatchTrial(t, slice));
    }
    return run;
}

double Tilted(double x, double y) {
    return 0.5 * x + 0.25 * y + 1;
}

TEST(LandmarkCore, StatisticsOfOneTrialLeaveTheSpreadEmpty) {
    const auto run =
        RunOf({{{0, 0}, {3, 4}}}, [](double x, double y) { return x == 0 ? 0.0 : 12.0 + 0 * y; });
    const LandmarkStats s = ComputeLandmarkStats(run);
    EXPECT_EQ(ToothLengthText(s), "13\r\n");
    const std::string table = LandmarkTableText(s);
    EXPECT_NE(table.find("\"1\",0,,,0,,,0,,,,\r\n"), std::string::npos) << table;
    EXPECT_NE(table.find("\"1     to\",2,5,\r\n"), std::string::npos) << table;
    EXPECT_NE(table.find("Mean \xB1 SD 2D"), std::string::npos);

    const auto unit = RunOf({{{0, 0}, {1, 1}}}, [](double x, double) { return x; });
    EXPECT_EQ(ToothLengthText(ComputeLandmarkStats(unit)), "1.732\r\n");
    // A single landmark has no length: refused.
    EXPECT_THROW(ComputeLandmarkStats(RunOf({{{0, 0}}}, Tilted)), UserError);
}

TEST(LandmarkCore, TwoIdenticalTrialsHaveNoSpreadAndAveVarianceDividesByTheLandmarks) {
    const std::vector<XYPoint> t = {{1, 1}, {4, 5}, {7, 1}, {2, 2}};
    LandmarkStats s = ComputeLandmarkStats(RunOf({t, t}, Tilted));
    for (int j = 0; j < 4; ++j) {
        EXPECT_EQ(*s.xVar[j], 0);
        EXPECT_EQ(*s.aveSd[j], 0);
    }
    // Three trials, four landmarks: the squared distances from the mean over 8.
    const std::vector<XYPoint> a = {{0, 0}, {4, 5}, {7, 1}, {2, 2}},
                               b = {{2, 0}, {4, 5}, {7, 1}, {2, 2}},
                               c = {{1, 3}, {4, 5}, {7, 1}, {2, 2}};
    s = ComputeLandmarkStats(RunOf({a, b, c}, [](double, double) { return 0.0; }));
    // Mean (1, 1): squared distances 2, 2, 4.
    EXPECT_DOUBLE_EQ(*s.aveVar[0], 8.0 / 8.0);
    EXPECT_EQ(s.meanDist.size(), 4u);
}

TEST(LandmarkCore, UnmatchedLandmarksCountAsZeroAndAreListed) {
    auto run = RunOf({{{1, 1}, {4, 5}}, {{1, 1}, {4, 5}}}, Tilted);
    run.match[1] = MatchTrial({{1, 1}, {4.5, 5}}, {{1, 1, 1.75, 0, 1}, {4, 5, 4.25, 5, 1}});
    EXPECT_FALSE(run.match[1].z[1]);
    const LandmarkStats s = ComputeLandmarkStats(run);
    EXPECT_DOUBLE_EQ(s.zMean[1], 4.25 / 2);
    EXPECT_EQ(UnmatchedLandmarks(run), (std::vector<std::string>{"trial 2, landmark 2"}));
    EXPECT_TRUE(BlankLandmarks(run).empty());
    run.match[0].z[0] = 1.70141e38;  // a landmark off the grid: the blank value
    EXPECT_EQ(BlankLandmarks(run), (std::vector<std::string>{"trial 1, landmark 1"}));
    TempDir dir;
    WriteLandmarkHeightFile(dir.file("t2z.dat"), {{1, 1}, {4.5, 5}}, run.match[1]);
    EXPECT_EQ(dir.read("t2z.dat"), "1,1,1.75\r\n4.5,5,\r\n");
    EXPECT_EQ(LandmarkHeightFileName("/d/trial1.dat"), "/d/trial1z.dat");
    WriteTrialLine(dir.file("t.bln"), {{1, 1}, {4.5, 5}, {0.25, -2}});
    EXPECT_EQ(dir.read("t.bln"), "3,0\r\n1,1\r\n4.5,5\r\n.25,-2\r\n");
    // The first of two rows with the landmark's x and y wins.
    const TrialMatch m = MatchTrial({{2, 2}}, {{2, 2, 7, 0, 1}, {2, 2, 9, 3, 2}});
    EXPECT_EQ(*m.z[0], 7);
}

TEST(LandmarkCore, PlaneDistancesOfTheMeanLandmarks) {
    const auto run = RunOf({{{2, 4}, {0, 0}}}, [](double x, double) { return x == 2 ? 4.0 : 0.0; });
    const LandmarkStats s = ComputeLandmarkStats(run);
    const std::string line = "z(x,y) = 1.5 + 0.25y + -0.5x";
    const std::string block = PlaneDistanceBlock(s, line, ReadPlaneFormula(line));
    EXPECT_EQ(block.substr(0, 46), "Formula for surface: Nx*x + Ny*y + Nz*z = Nc\r\n");
    EXPECT_NE(block.find("\r\n" + line + "\r\n"), std::string::npos);
    const auto at = block.find("Distance of Point from plane\r\n");
    ASSERT_NE(at, std::string::npos);
    const std::string first = block.substr(at + 30, block.find("\r\n", at + 30) - at - 30);
    EXPECT_EQ(first.substr(0, 14), "1             ");
    EXPECT_NEAR(std::stod(first.substr(14)), 2.5 / std::sqrt(1.3125), 1e-12);
    EXPECT_NE(block.find(" .5 "), std::string::npos) << "Nx = 0.5 in print zones";
}

// A first trial of more lines than any trial lists (a 2 GB file counted 2^31 lines and
// wrapped to a negative count) is refused naming it, as soon as the count passes the bound.
TEST(LandmarkCore, AFirstTrialBeyondTheLandmarkBoundIsRefusedNamingIt) {
    orv::test::TempDir dir;
    dir.write("t1.dat", std::string(static_cast<std::size_t>(kMaxLandmarks) + 1, '\n'));
    dir.write("t2.dat", "1,2\n3,4\n");
    try {
        CountLandmarks(dir.file("t1.dat"));
        ADD_FAILURE() << "accepted";
    } catch (const UserError& e) {
        EXPECT_NE(std::string(e.what()).find(dir.file("t1.dat")), std::string::npos) << e.what();
    }
    EXPECT_EQ(CountLandmarks(dir.file("t2.dat")), 2);
}

TEST(LandmarkCore, TrialListGrowsAndRefusesAddsBeyondItsCount) {
    TrialList t;
    t.Add("/d/", "a.dat", 2);
    t.Add("/d/", "b.dat", 2);
    EXPECT_THROW(t.Add("/d/", "c.dat", 2), UserError);
    EXPECT_EQ(t.files.size(), 2u);
    t.Add("/e/", "c.dat", 4);  // raising the count keeps the two
    EXPECT_EQ(t.files, (std::vector<std::string>{"/d/a.dat", "/d/b.dat", "/e/c.dat", ""}));
    EXPECT_EQ(t.dir, "/e/");
    EXPECT_THROW(t.Complete(), UserError);
    EXPECT_THROW(t.Add("/d/", "x.dat", -3), UserError);
    t.Restart();
    t.Add("/d/", "z.dat", 1);
    EXPECT_EQ(t.files, (std::vector<std::string>{"/d/z.dat"}));
    EXPECT_EQ(t.Complete().size(), 1u);
}

TEST(RotationCore, AxisRotationsAreRigid) {
    const Vec3 p{1, 2, 3};
    for (int axes = 1; axes <= 3; ++axes) {
        const Vec3 r = RotateAboutAxes(p, axes & 1, 0, axes & 2, 0);
        EXPECT_EQ(r.x, 1);
        EXPECT_EQ(r.y, 2);
        EXPECT_EQ(r.z, 3);
    }
    // A quarter turn about x takes (y, z) = (2, 3) to (3, -2), about y (x, z) = (1, 3) to
    // (3, -1). The first-order form of earlier versions gave z' = -3 for both.
    const double q = RotationRadians(90);
    const Vec3 rx = RotateAboutAxes(p, true, q, false, 0);
    EXPECT_NEAR(rx.x, 1, 1e-12);
    EXPECT_NEAR(rx.y, 3, 1e-12);
    EXPECT_NEAR(rx.z, -2, 1e-12);
    const Vec3 ry = RotateAboutAxes(p, false, 0, true, q);
    EXPECT_NEAR(ry.x, 3, 1e-12);
    EXPECT_NEAR(ry.y, 2, 1e-12);
    EXPECT_NEAR(ry.z, -1, 1e-12);
    EXPECT_DOUBLE_EQ(RotationRadians(180), 3.1415926535898);
}

TEST(RotationCore, ATiltedPlaneTurnedByItsSlopeComesOutFlatAndTurningBackRestoresIt) {
    // The planes z = 0.5 y and z = 0.5 x + 1, turned about x (or y) by atan(0.5), lie flat:
    // every height the same. A shear leaves a slope of 0.047 along the 11.2 units.
    const double a = RotationRadians(std::atan(0.5) * 180 / 3.1415926535898);
    std::vector<double> aboutX, aboutY;
    for (double u = 0; u <= 10; u += 2.5)
        for (double w = -5; w <= 5; w += 2.5) {
            aboutX.push_back(RotateAboutAxes({w, u, 0.5 * u}, true, a, false, 0).z);
            aboutY.push_back(RotateAboutAxes({u, w, 0.5 * u + 1}, false, 0, true, a).z);
        }
    for (std::size_t i = 0; i < aboutX.size(); ++i) {
        EXPECT_NEAR(aboutX[i], 0, 1e-12) << i;
        EXPECT_NEAR(aboutY[i], aboutY[0], 1e-12) << i;
    }

    // +a then -a gives the points back; the turn keeps the distances between points.
    const Vec3 pts[] = {{0, 0, 0}, {10, 0, 2}, {0, 10, 5}, {-3.5, 7.25, -1.5}};
    const auto distance = [](const Vec3& p, const Vec3& q) {
        return std::hypot(p.x - q.x, p.y - q.y, p.z - q.z);
    };
    for (const double deg : {5.0, 10.0, 20.0, 30.0, -45.0}) {
        const double r = RotationRadians(deg);
        for (int axes = 1; axes <= 3; ++axes) {
            SCOPED_TRACE(std::to_string(deg) + " degrees, axes " + std::to_string(axes));
            const bool x = axes & 1, y = axes & 2;
            std::vector<Vec3> turned;
            for (const Vec3& p : pts) {
                turned.push_back(RotateAboutAxes(p, x, r, y, r));
                // Back in the reverse order: y first, then x.
                const Vec3 back = RotateAboutAxes(RotateAboutAxes(turned.back(), false, 0, y, -r),
                                                  x, -r, false, 0);
                EXPECT_NEAR(back.x, p.x, 1e-12);
                EXPECT_NEAR(back.y, p.y, 1e-12);
                EXPECT_NEAR(back.z, p.z, 1e-12);
            }
            for (std::size_t i = 1; i < turned.size(); ++i)
                EXPECT_NEAR(distance(turned[i], turned[0]), distance(pts[i], pts[0]), 1e-12);
        }
    }
}

TEST(RotationCore, RegridLatticeSnapsToTheSpacing) {
    TempDir dir;
    dir.write("a.dat", "1.3,2,0\r\n9.8,3.1,1\r\n5,2.2,0\r\n");
    RegridLattice l = RegridLatticeOf(dir.file("a.dat"), 0.5, 0.5);
    EXPECT_DOUBLE_EQ(l.xMin, 1.5);
    EXPECT_DOUBLE_EQ(l.xMax, 10);
    EXPECT_EQ(l.numCols, 18);
    EXPECT_DOUBLE_EQ(l.yMin, 2);
    EXPECT_DOUBLE_EQ(l.yMax, 3);
    EXPECT_EQ(l.numRows, 3);
    dir.write("b.dat", "1.25,0,0\r\n2,0.5,0\r\n");
    l = RegridLatticeOf(dir.file("b.dat"), 0.5, 0.5);
    EXPECT_DOUBLE_EQ(l.xMin, 1.0);  // 2.5 rounds half to even
    // Limits whole spacings apart whose quotient falls just short in doubles: u from 0.3
    // to 1.0 at 0.1 is 8 columns (not 7 at a spacing of 0.1167), and the rake's 1 mm at
    // 0.025 is 41.
    dir.write("c.dat", "0.3,1.0138,0\r\n1.0,2.0138,0\r\n");
    l = RegridLatticeOf(dir.file("c.dat"), 0.1, 0.025);
    EXPECT_EQ(l.numCols, 8);
    EXPECT_EQ(l.numRows, 41);
    dir.write("none.dat", "");
    EXPECT_THROW(RegridLatticeOf(dir.file("none.dat"), 1, 1), UserError);
}

TEST(RotationCore, PlaneRotationDropsBlankNodesAndRefusesAHorizontalPlane) {
    TempDir dir;
    dir.write("area.dat", "0,0,3\r\n1,0,1.70141e38\r\n1,1,3.25\r\n");
    Progress progress;
    const TurnedPoints byPlane = TurnByPlane(dir.file("area.dat"), {0.5, -0.25, 3}, progress);
    EXPECT_EQ(byPlane.rows, 2);
    dir.write("trs.dat", byPlane.text);
    const NumberList l = ReadNumberListFile(dir.file("trs.dat"));
    ASSERT_EQ(l.values.size(), 6u);
    EXPECT_NEAR(l.values[2], l.values[5], 1e-12) << "both nodes on the plane: one height";
    EXPECT_DOUBLE_EQ(byPlane.uMin, std::min(l.values[0], l.values[3]));
    EXPECT_DOUBLE_EQ(byPlane.vMax, std::max(l.values[1], l.values[4]));
    EXPECT_THROW(TurnByPlane(dir.file("area.dat"), {0, 0, 3}, progress), UserError);
    const TurnedPoints aboutX = TurnAboutAxes(dir.file("area.dat"), true, 0, false, 0, progress);
    EXPECT_EQ(aboutX.rows, 2);
    EXPECT_EQ(aboutX.text.substr(0, 16), std::string(" 0") + std::string(12, ' ') + " 0");
    // A stop asked for ends the turning.
    Progress stopped;
    stopped.Cancel();
    EXPECT_THROW(TurnByPlane(dir.file("area.dat"), {0.5, -0.25, 3}, stopped), OperationCancelled);
    EXPECT_THROW(TurnAboutAxes(dir.file("area.dat"), true, 0, false, 0, stopped),
                 OperationCancelled);
}

// Points spread wider than any grid can hold at the interval are refused naming the file
// and the counts, before a node count is made a whole number (a point at 1e19 gives more
// columns than a whole number holds); up to the bound they are not.
TEST(RotationCore, ALatticeNoGridCanHoldIsRefusedNamingTheFile) {
    TempDir dir;
    struct Case {
        const char* points;
        double spacing;
        const char* counts;  // empty: the lattice is made
    };
    const Case cases[] = {
        {"0,0,1\r\n1e19,0,1\r\n", 1, "1E+19 by 1 nodes"},
        {"0,0,1\r\n-1e19,5,1\r\n", 0.5, "2E+19 by 11 nodes"},
        {"0,0,1\r\n1e300,1e300,1\r\n", 1e-10, "Inf by Inf nodes"},
        {"0,0,1\r\n20000,9999,1\r\n", 1, "20001 by 10000 nodes"},
        {"0,0,1\r\n19999,9999,1\r\n", 1, ""},  // 2e8 nodes exactly
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.points);
        dir.write("p.dat", c.points);
        try {
            const RegridLattice l = RegridLatticeOf(dir.file("p.dat"), c.spacing, c.spacing);
            EXPECT_STREQ(c.counts, "");
            EXPECT_EQ(static_cast<double>(l.numCols) * static_cast<double>(l.numRows), 2e8);
        } catch (const UserError& e) {
            const std::string m = e.what();
            EXPECT_NE(m.find("The points of " + dir.file("p.dat")), std::string::npos) << m;
            EXPECT_NE(*c.counts, '\0') << m;
            EXPECT_NE(m.find(c.counts), std::string::npos) << m;
        }
    }
}

}  // namespace
}  // namespace orv::test
