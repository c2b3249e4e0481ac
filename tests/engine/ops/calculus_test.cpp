// Slope, aspect and directional curvature against surfaces whose answers are known:
// planes facing eight ways, a cone, a paraboloid, a cylinder and a sphere cap.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <numbers>

#include "engine/grid/gridfile.h"
#include "engine/ops/calculus.h"
#include "support/tempdir.h"

using namespace orv::engine;
using orv::test::TempDir;

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kDeg = 180 / kPi;

// A surface sampled on nodes; x and y spacings differ so that a swapped spacing shows.
Grid Sample(int cols, int rows, double x0, double x1, double y0, double y1,
            const std::function<double(double, double)>& f) {
    Grid g(cols, rows, x0, x1, y0, y1, 0.0);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
            g.at(c, r) = f(g.X(c), g.Y(r));
    return g;
}

// Aspects as angles: the difference from the wanted one, wrapped to [-180, 180).
double AngleGap(double got, double want) {
    return std::remainder(got - want, 360.0);
}

bool Interior(const Grid& g, int c, int r, int margin = 1) {
    return c >= margin && r >= margin && c < g.nCols - margin && r < g.nRows - margin;
}

}  // namespace

// A plane falling at 30 degrees towards compass direction a (clockwise from +y):
// slope 30 and aspect a at every interior node; finite differences are exact on planes.
TEST(GridCalculus, PlanesFacingEightWaysGiveTheirSlopeAndAspect) {
    const double tanSlope = std::tan(30 / kDeg);
    for (int k = 0; k < 8; ++k) {
        const double a = 45.0 * k;
        SCOPED_TRACE(a);
        const double ex = std::sin(a / kDeg), ny = std::cos(a / kDeg);  // downslope direction
        const Grid g = Sample(9, 7, -2, 2, 10, 11.5,
                              [&](double x, double y) { return 5 - tanSlope * (x * ex + y * ny); });
        const Grid slope = TerrainSlope(g), aspect = TerrainAspect(g);
        for (int r = 1; r < 6; ++r)
            for (int c = 1; c < 8; ++c) {
                EXPECT_NEAR(slope.at(c, r), 30, 1e-9);
                EXPECT_NEAR(AngleGap(aspect.at(c, r), a), 0, 1e-9);
                EXPECT_GE(aspect.at(c, r), 0);
                EXPECT_LT(aspect.at(c, r), 360);
            }
    }
}

// Cone z = 10 - 0.8 r about (1, -1): slope atan(0.8) everywhere but the apex, aspect
// pointing away from the apex. The cone is not a quadratic, so the central differences
// err by about h²/r² (relative) in the gradient; with h = 0.05 and r > 0.5 that is well
// under 0.1 degree of slope and 0.5 degree of aspect.
TEST(GridCalculus, ConeSlopesAndFacesOutward) {
    const double cx = 1, cy = -1;
    const Grid g = Sample(81, 61, -1, 3, -2.5, 0.5, [&](double x, double y) {
        return 10 - 0.8 * std::hypot(x - cx, y - cy);
    });
    const Grid slope = TerrainSlope(g), aspect = TerrainAspect(g);
    int checked = 0;
    for (int r = 0; r < g.nRows; ++r)
        for (int c = 0; c < g.nCols; ++c) {
            const double dx = g.X(c) - cx, dy = g.Y(r) - cy;
            if (!Interior(g, c, r) || std::hypot(dx, dy) < 0.5) continue;
            ++checked;
            EXPECT_NEAR(slope.at(c, r), std::atan(0.8) * kDeg, 0.1) << c << "," << r;
            EXPECT_NEAR(AngleGap(aspect.at(c, r), std::atan2(dx, dy) * kDeg), 0, 0.5)
                << c << "," << r;
        }
    EXPECT_GT(checked, 3000);
}

// Paraboloid z = 0.3 (x² + y²): gradient 0.6 (x, y) exactly (central differences are
// exact on quadratics), so slope atan(0.6 r) and aspect towards the centre; the centre
// node itself is flat and has no aspect.
TEST(GridCalculus, ParaboloidIsExactAndFacesInward) {
    // Nodes on steps of 1/8, so the centre node is exactly at (0, 0).
    const Grid g =
        Sample(33, 25, -2, 2, -1.5, 1.5, [](double x, double y) { return 0.3 * (x * x + y * y); });
    const Grid slope = TerrainSlope(g), aspect = TerrainAspect(g);
    for (int r = 1; r < g.nRows - 1; ++r)
        for (int c = 1; c < g.nCols - 1; ++c) {
            const double x = g.X(c), y = g.Y(r);
            EXPECT_NEAR(slope.at(c, r), std::atan(0.6 * std::hypot(x, y)) * kDeg, 1e-9);
            if (c == 16 && r == 12) continue;
            EXPECT_NEAR(AngleGap(aspect.at(c, r), std::atan2(-x, -y) * kDeg), 0, 1e-8);
        }
    EXPECT_EQ(aspect.at(16, 12), kBlank) << "a flat node has no direction";
}

// Cylinder z = sqrt(R² - x²) (axis along y): the profile at angle t through a point at
// x = X has curvature cos²t R² / (R² - X² + X² cos²t)^(3/2) (cos²t / R on top; 0 along
// the axis). Sphere cap z = sqrt(R² - x² - y²): every profile is a circle, curvature
// 1 / sqrt(R² - d²) with d the distance of the profile's vertical plane from the centre.
// A second difference errs by h²/12 times the fourth derivative, 3/R³ on top of a circle:
// h²/(4 R³) = 1.25e-5 there with R = 2 and h = 0.02, and more where the surface is
// steeper. The tolerances, 3e-5 on the cylinder (slopes to 30 degrees) and 3e-4 on the
// cap (to 44 degrees at its corners), are twice the largest error seen.
TEST(GridCalculus, CurvatureOfACylinderAndASphereCapAtKnownAngles) {
    const double R = 2;
    const Grid cyl =
        Sample(101, 51, -1, 1, 0, 1, [&](double x, double) { return std::sqrt(R * R - x * x); });
    const Grid cap = Sample(101, 81, -1, 1, -1, 1,
                            [&](double x, double y) { return std::sqrt(R * R - x * x - y * y); });
    for (double t : {0.0, 30.0, 45.0, 90.0, 135.0, 180.0, 250.0}) {
        SCOPED_TRACE(t);
        const double u = std::cos(t / kDeg), v = std::sin(t / kDeg);
        const Grid kc = DirectionalCurvature(cyl, t), ks = DirectionalCurvature(cap, t);
        for (int r = 1; r < cyl.nRows - 1; r += 7)
            for (int c = 1; c < cyl.nCols - 1; c += 3) {
                const double X = cyl.X(c);
                const double want = u * u * R * R / std::pow(R * R - X * X + X * X * u * u, 1.5);
                ASSERT_NEAR(kc.at(c, r), want, 3e-5) << c << "," << r;
            }
        for (int r = 1; r < cap.nRows - 1; r += 7)
            for (int c = 1; c < cap.nCols - 1; c += 7) {
                const double d = -cap.X(c) * v + cap.Y(r) * u;
                ASSERT_NEAR(ks.at(c, r), 1 / std::sqrt(R * R - d * d), 3e-4) << c << "," << r;
            }
    }
    // Through the top of the cylinder: 1/R across the axis, 0 along it.
    EXPECT_NEAR(DirectionalCurvature(cyl, 0).at(50, 25), 1 / R, 1.3e-5);
    EXPECT_NEAR(DirectionalCurvature(cyl, 90).at(50, 25), 0, 1e-9);
}

TEST(GridCalculus, CurvatureSignConvexPositiveConcaveNegativePlaneZero) {
    struct Case {
        const char* surface;
        std::function<double(double, double)> f;
        double want;  // at the centre, across x
    } cases[] = {
        {"ridge z = -x²", [](double x, double) { return -x * x; }, 2},
        {"valley z = x²", [](double x, double) { return x * x; }, -2},
        {"plane", [](double x, double y) { return 0.3 * x - 2 * y + 1; }, 0},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.surface);
        const Grid g = Sample(5, 5, -1, 1, -1, 1, k.f);
        EXPECT_NEAR(DirectionalCurvature(g, 0).at(2, 2), k.want, 1e-9);
        EXPECT_NEAR(DirectionalCurvature(g, 180).at(2, 2), k.want, 1e-9);
    }
}

// Edge nodes are blank; a blank node blanks the nodes whose differences read it: the
// four beside it for slope and aspect, the eight around it for curvature.
TEST(GridCalculus, EdgesAndNodesNextToBlanksAreBlank) {
    Grid g = Sample(7, 6, 0, 6, 0, 5, [](double x, double y) { return 0.5 * x + 0.2 * y * y; });
    g.at(3, 2) = kBlank;
    const Grid slope = TerrainSlope(g), aspect = TerrainAspect(g),
               curv = DirectionalCurvature(g, 30);
    for (int r = 0; r < g.nRows; ++r)
        for (int c = 0; c < g.nCols; ++c) {
            SCOPED_TRACE(std::to_string(c) + "," + std::to_string(r));
            const int dc = std::abs(c - 3), dr = std::abs(r - 2);
            const bool edge = !Interior(g, c, r);
            const bool beside = dc + dr <= 1, around = dc <= 1 && dr <= 1;
            EXPECT_EQ(IsBlank(slope.at(c, r)), edge || beside);
            EXPECT_EQ(IsBlank(aspect.at(c, r)), edge || beside);
            EXPECT_EQ(IsBlank(curv.at(c, r)), edge || around);
        }
    const Grid narrow = Sample(2, 5, 0, 1, 0, 4, [](double x, double) { return x; });
    for (double v : TerrainSlope(narrow).z)
        EXPECT_EQ(v, kBlank);
}

// Aspect of a 10-degree plane: kept with a minimum slope below 10 degrees (in radians),
// blank above it.
TEST(GridCalculus, AspectBelowTheMinimumSlopeIsBlank) {
    const double t = std::tan(10 / kDeg);
    const Grid g = Sample(5, 5, 0, 4, 0, 4, [&](double x, double) { return -t * x; });
    EXPECT_NEAR(TerrainAspect(g, 9.9 / kDeg).at(2, 2), 90, 1e-9);
    EXPECT_NEAR(TerrainAspect(g, 0).at(2, 2), 90, 1e-9);
    EXPECT_EQ(TerrainAspect(g, 10.1 / kDeg).at(2, 2), kBlank);
}

TEST(GridCalculus, FileToFileRefusesUnknownOperationsAndLeavesNoOutput) {
    TempDir t;
    WriteGridFile(t.file("in.grd"),
                  Sample(5, 4, 0, 4, 0, 3, [](double x, double y) { return x + 2 * y; }),
                  GridFormat::DSRB);
    GridCalculus(
        {.InGrid = t.file("in.grd"), .Operation = kCalcTerrainSlope, .OutGrid = t.file("s.grd")});
    EXPECT_NEAR(ReadGridFile(t.file("s.grd")).at(2, 2), std::atan(std::sqrt(5.0)) * kDeg, 1e-9);
    for (int op : {0, 1, 2, 6}) {
        try {
            GridCalculus({.InGrid = t.file("in.grd"), .Operation = op, .OutGrid = t.file("o.grd")});
            ADD_FAILURE() << op;
        } catch (const EngineError& e) {
            EXPECT_NE(std::string(e.what()).find("operation " + std::to_string(op)),
                      std::string::npos);
        }
    }
    EXPECT_FALSE(std::filesystem::exists(t.file("o.grd")));
}
