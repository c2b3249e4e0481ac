// What each gridding method gives back: planes recovered, exactness at data
// points, the triangulation's hull, regression coefficients, and clear errors
// when the data cannot support the method.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/gridding/griddata.h"
#include "engine/gridding/gridding_detail.h"
#include "support/recording_progress.h"
#include "support/scatter.h"

using namespace orv::engine;
using orv::test::Scatter;

namespace {

// The nodes of `tiled` are those of `whole` (blank where it is blank, within 1e-9
// elsewhere); the count of filled nodes.
int SameNodes(const Grid& whole, const Grid& tiled) {
    int filled = 0;
    for (std::size_t i = 0; i < whole.z.size(); ++i) {
        EXPECT_EQ(IsBlank(whole.z[i]), IsBlank(tiled.z[i])) << "node " << i;
        if (IsBlank(whole.z[i]) || IsBlank(tiled.z[i])) continue;
        ++filled;
        EXPECT_NEAR(whole.z[i], tiled.z[i], 1e-9) << "node " << i;
        if (::testing::Test::HasFailure()) break;  // one node named, not thousands
    }
    return filled;
}

struct Plane {
    double a, b, c;  // z = a x + b y + c
    double operator()(double x, double y) const { return a * x + b * y + c; }
};

// Points scattered over [x0, x0 + 10] x [y0, y0 + 10] on the plane; the four
// corners are included so the data's extent is the whole square.
std::vector<XYZ> PlanePoints(int n, const Plane& p, double x0, double y0, std::uint64_t seed = 7) {
    std::vector<XYZ> pts;
    for (double cx : {x0, x0 + 10})
        for (double cy : {y0, y0 + 10})
            pts.push_back({cx, cy, p(cx, cy)});
    Scatter rng{seed};
    for (int i = 0; i < n; ++i) {
        const double x = x0 + 10 * rng.Next(), y = y0 + 10 * rng.Next();
        pts.push_back({x, y, p(x, y)});
    }
    return pts;
}

GridDataOptions Lattice(int alg, double x0, double y0, int n = 21) {
    GridDataOptions o;
    o.Algorithm = alg;
    o.NumCols = n, o.NumRows = n;
    o.xMin = x0, o.xMax = x0 + 10, o.yMin = y0, o.yMax = y0 + 10;
    return o;
}

TEST(GriddingMethods, TiltedPlaneComesBack) {
    // Coordinates far from the origin, as scanner data usually are. Exact
    // methods must reproduce the plane to rounding; the smoothing-free local
    // methods approach it as the data get denser (their error scales with the
    // slope times the point spacing, so they get a gentler tilt).
    const Plane steep{0.3, -0.2, 40.0};
    const Plane gentle{0.003, -0.002, 4.0};
    const struct {
        int alg;
        int points;
        Plane plane;
        double tol;
        bool interiorOnly;  // nodes a margin inside the data
    } cases[] = {
        {kAlgTriangulation, 400, steep, 1e-9, false},
        {kAlgPolyRegression, 400, steep, 1e-9, false},
        {kAlgKriging, 5000, steep, 1e-3, true},
        {kAlgKriging, 5000, gentle, 1e-5, true},
        {kAlgInverseDistance, 20000, gentle, 1e-3, true},
        {kAlgNearestNeighbor, 20000, gentle, 1e-3, true},
    };
    const double x0 = 5000.0, y0 = -1200.0;
    for (const auto& c : cases) {
        SCOPED_TRACE("algorithm " + std::to_string(c.alg) + ", " + std::to_string(c.points) +
                     " points");
        const Grid g = GridPoints(PlanePoints(c.points, c.plane, x0, y0), Lattice(c.alg, x0, y0));
        const int margin = c.interiorOnly ? 2 : 0;
        double worst = 0;
        for (int r = margin; r < g.nRows - margin; ++r)
            for (int col = margin; col < g.nCols - margin; ++col)
                worst = std::max(worst, std::abs(g.at(col, r) - c.plane(g.X(col), g.Y(r))));
        EXPECT_LE(worst, c.tol);
    }
}

TEST(GriddingMethods, ExactAtDataPoints) {
    // Nodes that coincide with data points take the point's value, whatever
    // the surface between them. 21 x 21 points: kriging uses neighbourhoods;
    // 5 x 5: one global system.
    for (int n : {21, 5}) {
        std::vector<XYZ> pts;
        Scatter rng{3};
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j)
                pts.push_back({2.0 * i, 3.0 * j, 100 * rng.Next() - 50});
        for (int alg : {kAlgInverseDistance, kAlgKriging, kAlgNearestNeighbor, kAlgTriangulation}) {
            SCOPED_TRACE("algorithm " + std::to_string(alg) + ", " + std::to_string(n * n) +
                         " points");
            GridDataOptions o;
            o.Algorithm = alg;
            o.NumCols = n, o.NumRows = n;
            const Grid g = GridPoints(pts, o);
            for (int i = 0; i < n; ++i)
                for (int j = 0; j < n; ++j)
                    ASSERT_NEAR(g.at(i, j), pts[static_cast<std::size_t>(i) * n + j][2], 1e-8)
                        << "node " << i << "," << j;
        }
    }
}

TEST(GriddingMethods, SameGridWhateverTheThreadCount) {
    const auto pts = PlanePoints(3000, {0.1, 0.05, 1}, 0, 0, 11);
    std::vector<XYZ> bumpy = pts;
    for (auto& p : bumpy)
        p[2] += std::sin(p[0]) * std::cos(2 * p[1]);
    for (int alg : {kAlgTriangulation, kAlgKriging, kAlgInverseDistance, kAlgNearestNeighbor}) {
        SCOPED_TRACE(alg);
        GridDataOptions o = Lattice(alg, -0.5, -0.5, 57);
        o.Threads = 1;
        const Grid one = GridPoints(bumpy, o);
        o.Threads = 5;
        const Grid many = GridPoints(bumpy, o);
        ASSERT_EQ(one.z.size(), many.z.size());
        for (std::size_t i = 0; i < one.z.size(); ++i)
            ASSERT_EQ(one.z[i], many.z[i]) << "node " << i;
    }
}

TEST(GriddingTriangulation, NodesOutsideTheHullAreBlank) {
    // The triangle (0,0), (10,0), (0,10) on a 0..10 lattice: nodes on or below
    // the hypotenuse carry the plane, nodes beyond it are blank.
    const Plane p{1.5, -0.5, 2};
    const std::vector<XYZ> pts = {{0, 0, p(0, 0)}, {10, 0, p(10, 0)}, {0, 10, p(0, 10)}};
    const Grid g = GridPoints(pts, Lattice(kAlgTriangulation, 0, 0, 11));
    for (int r = 0; r < g.nRows; ++r)
        for (int c = 0; c < g.nCols; ++c) {
            SCOPED_TRACE(std::to_string(c) + "," + std::to_string(r));
            if (c + r <= 10)
                EXPECT_NEAR(g.at(c, r), p(g.X(c), g.Y(r)), 1e-12);
            else
                EXPECT_TRUE(IsBlank(g.at(c, r)));
        }
}

TEST(GriddingTriangulation, GridLargerThanTheDataKeepsItsOwnLattice) {
    // Limits beyond the data: only nodes within the hull are filled, and the
    // nodes keep the requested spacing.
    const Plane p{0.25, 0.5, -3};
    const auto pts = PlanePoints(200, p, 0, 0);
    GridDataOptions o = Lattice(kAlgTriangulation, -5, -5, 21);  // -5 .. 5
    const Grid g = GridPoints(pts, o);
    int filled = 0;
    for (int r = 0; r < g.nRows; ++r)
        for (int c = 0; c < g.nCols; ++c) {
            const bool inside = g.X(c) >= 0 && g.Y(r) >= 0;
            if (inside) {
                ++filled;
                EXPECT_NEAR(g.at(c, r), p(g.X(c), g.Y(r)), 1e-9);
            } else {
                EXPECT_TRUE(IsBlank(g.at(c, r))) << c << "," << r;
            }
        }
    EXPECT_EQ(filled, 11 * 11);
}

TEST(GriddingTriangulation, TilesAgreeWithOneTriangulation) {
    // Large sets are triangulated in tiles; every node must get the value the
    // single triangulation of all points gives, including near the hull, in
    // the mouth of a concave cloud (long triangles across the gap), between
    // clusters, in a lake and inside a ring. Scattered points are in general position, so the
    // Delaunay triangulation is unique and the values must agree to rounding.
    auto surface = [](double x, double y) {
        return std::sin(0.7 * x) * std::cos(0.4 * y) + 0.1 * x * y;
    };
    std::vector<std::pair<const char*, std::vector<XYZ>>> clouds;
    {
        Scatter rng{17};
        std::vector<XYZ> uniform;
        for (int i = 0; i < 20000; ++i) {
            const double x = 10 * rng.Next(), y = 6 * rng.Next();
            uniform.push_back({x, y, surface(x, y)});
        }
        clouds.emplace_back("uniform", uniform);
        std::vector<XYZ> horseshoe;  // a ring sector open to the right
        for (int i = 0; i < 20000; ++i) {
            const double a = 0.4 + (2 * M_PI - 0.8) * rng.Next(), rad = 4 + rng.Next();
            const double x = 5 + rad * std::cos(a), y = 3 + rad * std::sin(a) * 0.6;
            horseshoe.push_back({x, y, surface(x, y)});
        }
        clouds.emplace_back("horseshoe", horseshoe);
        std::vector<XYZ> disc;  // thin triangles along a round hull
        while (disc.size() < 20000) {
            const double x = 10 * rng.Next(), y = 6 * rng.Next();
            if ((x - 5) * (x - 5) / 25 + (y - 3) * (y - 3) / 9 <= 1)
                disc.push_back({x, y, surface(x, y)});
        }
        clouds.emplace_back("disc", disc);
        std::vector<XYZ> clusters;
        for (int i = 0; i < 20000; ++i) {
            const double cx = (i % 2) ? 1.5 : 8.5, cy = (i % 2) ? 1.0 : 5.0;
            const double x = cx + rng.Next() - 0.5, y = cy + rng.Next() - 0.5;
            clusters.push_back({x, y, surface(x, y)});
        }
        for (int i = 0; i < 30; ++i) {
            const double x = 10 * rng.Next(), y = 6 * rng.Next();
            clusters.push_back({x, y, surface(x, y)});
        }
        clouds.emplace_back("clusters", clusters);
        // A lake: scattered points around a round hole whose shore is densely
        // sampled; its nodes come from the triangulation of the points around it.
        std::vector<XYZ> lake;
        while (lake.size() < 16000) {
            const double x = 10 * rng.Next(), y = 6 * rng.Next();
            if ((x - 4) * (x - 4) + (y - 3) * (y - 3) > 4) lake.push_back({x, y, surface(x, y)});
        }
        for (int i = 0; i < 4000; ++i) {
            const double a = 2 * M_PI * rng.Next();
            const double x = 4 + 2 * std::cos(a), y = 3 + 2 * std::sin(a);
            lake.push_back({x, y, surface(x, y)});
        }
        clouds.emplace_back("lake", lake);
        // A closed ring: most points lie around the hole inside it.
        std::vector<XYZ> ring;
        for (int i = 0; i < 20000; ++i) {
            const double a = 2 * M_PI * rng.Next(), rad = 2.6 + 0.3 * rng.Next();
            const double x = 5 + rad * std::cos(a), y = 3 + rad * std::sin(a);
            ring.push_back({x, y, surface(x, y)});
        }
        clouds.emplace_back("ring", ring);
    }
    for (const auto& [name, pts] : clouds) {
        SCOPED_TRACE(name);
        Grid whole(121, 81, -0.5, 10.5, -0.5, 6.5), tiled = whole;
        detail::GridTriangulation(pts, whole, 3, 0);
        detail::GridTriangulation(pts, tiled, 3, 1200, detail::TileChoice::Always);
        const int filled = SameNodes(whole, tiled);
        EXPECT_GT(filled, 1000);
    }
}

TEST(GriddingTriangulation, EvenlySpreadTilesCoverTheHullWithoutTheWholeTriangulation) {
    // Evenly spread points, nodes up to the data's edges: the long thin triangles
    // along the hull's edges reach beyond the tiles. They must still get the
    // values of one triangulation of all points, without triangulating all the
    // points again after the tiles (that pass would report from 0 on its own
    // scale after the tiles' reports). So must survey lines whose gaps, a few
    // mean spacings wide, the tiles' margins span: every node between two lines
    // lies under a long triangle across the gap, also where many points between
    // the gaps make the tiles narrower than usual to bound their size.
    auto surface = [](double x, double y) { return std::sin(0.7 * x) * std::cos(0.4 * y); };
    struct Case {
        std::uint64_t seed;
        int lines;  // 0: scattered over the whole rectangle
        int points;
        int nearEdge;  // at least this many filled nodes within two of the grid's edges
        std::size_t tilePoints = 4096;
    } cases[] = {{31, 0, 60000, 1000}, {32, 0, 60000, 1000}, {33, 0, 60000, 1000},
                 {34, 20, 100000, 400}, {35, 20, 100000, 400, 1024}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seed);
        Scatter rng{c.seed};
        std::vector<XYZ> pts;
        for (int i = 0; i < c.points; ++i) {
            const double x = 10 * rng.Next(), v = rng.Next();
            const double y = c.lines ? 6.0 / c.lines * (i % c.lines + 0.5 + 0.01 * v) : 6 * v;
            pts.push_back({x, y, surface(x, y)});
        }
        ASSERT_TRUE(detail::AssessTiles(pts).TilesPay());
        Grid whole(401, 241, 0, 10, 0, 6), tiled = whole;
        detail::GridTriangulation(pts, whole, 3, 0);
        orv::test::RecordingProgress progress;
        detail::GridTriangulation(pts, tiled, 3, c.tilePoints, detail::TileChoice::WhereTheyPay,
                                  &progress);
        int filled = 0, nearEdge = 0;
        for (int r = 0; r < whole.nRows; ++r)
            for (int c = 0; c < whole.nCols; ++c) {
                const std::size_t i = static_cast<std::size_t>(r) * whole.nCols + c;
                ASSERT_EQ(IsBlank(whole.z[i]), IsBlank(tiled.z[i])) << c << "," << r;
                if (IsBlank(whole.z[i])) continue;
                ++filled;
                if (r < 2 || c < 2 || r >= whole.nRows - 2 || c >= whole.nCols - 2) ++nearEdge;
                ASSERT_NEAR(whole.z[i], tiled.z[i], 1e-9) << c << "," << r;
            }
        EXPECT_GT(filled, 90000);
        EXPECT_GT(nearEdge, c.nearEdge);
        EXPECT_TRUE(progress.InOrder());
    }
}

TEST(GriddingTriangulation, TilesUnlessMostPointsLieAroundHoles) {
    // Tiles are used unless most points lie by holes in the hull (gaps wider than
    // a tile's margin may span, a sixteenth of the points' extent), where the
    // triangulation around the holes would hold most points again: small clusters
    // far apart, lines far apart, points on a circle. Evenly spread clouds (a
    // square, a thin band), two large patches, a square with a hole in the middle
    // (four strips around it, points in proportion to their areas) and lines
    // whose gaps the margins span are tiled.
    struct Case {
        const char* name;
        double (*x)(int, double, double);
        double (*y)(int, double, double);
        bool tiled;
        int points = 20000;
    } cases[] = {
        {"square", [](int, double u, double) { return 10 * u; },
         [](int, double, double v) { return 10 * v; }, true},
        {"thin band", [](int, double u, double v) { return 10 * u + 0.1 * v; },
         [](int, double u, double v) { return 10 * u - 0.1 * v; }, true},
        {"two patches", [](int i, double u, double) { return (i % 2) * 6.5 + 3.5 * u; },
         [](int i, double, double v) { return (i % 2) * 6.5 + 3.5 * v; }, true},
        {"clusters", [](int i, double u, double) { return (i % 5) * 2 + 0.3 * u; },
         [](int i, double, double v) { return (i % 3) * 4 + 0.3 * v; }, false},
        {"square with a hole",
         [](int i, double u, double) {
             return i % 84 < 60 ? 10 * u : i % 84 < 72 ? 3 * u : 7 + 3 * u;
         },
         [](int i, double, double v) {
             return i % 84 < 30 ? 3 * v : i % 84 < 60 ? 7 + 3 * v : 3 + 4 * v;
         },
         true},
        {"circle", [](int, double u, double) { return 5 + 5 * std::cos(2 * M_PI * u); },
         [](int, double u, double) { return 5 + 5 * std::sin(2 * M_PI * u); }, false},
        // Scan lines: 50 lines 0.2 apart are bridged by a tile's first margin; 10
        // lines 1 apart would need margins that make every tile hold most points.
        {"lines close together", [](int, double u, double) { return 10 * u; },
         [](int i, double, double v) { return 0.1 + 0.2 * (i % 50) + 0.001 * v; }, true},
        {"lines far apart", [](int, double u, double) { return 10 * u; },
         [](int i, double, double v) { return 0.5 + (i % 10) + 0.001 * v; }, false},
        // Twice as many lines, five times the points: the gaps between them are now
        // a few margins wide, which the margins span.
        {"lines a few margins apart", [](int, double u, double) { return 10 * u; },
         [](int i, double, double v) { return 0.25 + 0.5 * (i % 20) + 0.001 * v; }, true,
         100000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Scatter rng{5};
        std::vector<XYZ> pts;
        for (int i = 0; i < c.points; ++i) {
            const double u = rng.Next(), v = rng.Next();
            pts.push_back({c.x(i, u, v), c.y(i, u, v), 0});
        }
        const auto assessed = detail::AssessTiles(pts);
        EXPECT_EQ(assessed.TilesPay(), c.tiled) << assessed.aroundHoles;
    }
}

TEST(GriddingTriangulation, TiledGridFarLargerThanTheData) {
    // Tiles whose grown rectangles reach far beyond the data, and tiles with
    // no data at all: the same nodes as one triangulation.
    Scatter rng{23};
    std::vector<XYZ> pts = {{0, 0, 0}, {1, 0, 1}, {0, 1, -1}, {1, 1, 0}};
    for (int i = 0; i < 5000; ++i) {
        const double x = rng.Next(), y = rng.Next();
        pts.push_back({x, y, x * x - y});
    }
    for (const Grid& shape :
         {Grid(301, 201, -1.5, 1.5, -1, 1), Grid(2001, 1001, -1000, 1000, -500, 500)}) {
        SCOPED_TRACE(shape.xMax);
        Grid whole = shape, tiled = shape;
        detail::GridTriangulation(pts, whole, 2, 0);
        detail::GridTriangulation(pts, tiled, 2, 300, detail::TileChoice::Always);
        const int filled = SameNodes(whole, tiled);
        EXPECT_EQ(filled, shape.xMax > 100 ? 4 : 101 * 101);
    }
}

TEST(GriddingTriangulation, TiledLatticeFillsEveryNode) {
    // Points exactly on the nodes (regridding a grid's own nodes): ties
    // everywhere in the triangulation, nodes on the hull's edges. Every node
    // must be filled, with the plane's value.
    const Plane p{0.5, -0.25, 3};
    std::vector<XYZ> pts;
    for (int j = 0; j <= 150; ++j)
        for (int i = 0; i <= 200; ++i)
            pts.push_back({0.1 * i, 0.1 * j, p(0.1 * i, 0.1 * j)});
    // Whole, the points go in over several batches.
    for (const std::size_t tilePoints : {std::size_t{2000}, std::size_t{0}}) {
        SCOPED_TRACE(tilePoints);
        Grid g(201, 151, 0, 20, 0, 15);
        detail::GridTriangulation(pts, g, 4, tilePoints, detail::TileChoice::Always);
        for (int r = 0; r < g.nRows; ++r)
            for (int c = 0; c < g.nCols; ++c)
                ASSERT_NEAR(g.at(c, r), p(g.X(c), g.Y(r)), 1e-9) << c << "," << r;
    }
}

TEST(GriddingNearest, SearchRadiusBlanksFarNodes) {
    const std::vector<XYZ> pts = {{0, 0, 1}, {10, 0, 2}, {0, 10, 3}, {10, 10, 4}};
    GridDataOptions o = Lattice(kAlgNearestNeighbor, 0, 0, 11);
    o.SearchRadius = 3.0;
    const Grid g = GridPoints(pts, o);
    EXPECT_EQ(g.at(0, 0), 1);
    EXPECT_EQ(g.at(2, 2), 1);  // 2.83 away
    EXPECT_EQ(g.at(3, 0), 1);  // exactly on the radius
    EXPECT_TRUE(IsBlank(g.at(4, 0)));
    EXPECT_TRUE(IsBlank(g.at(5, 5)));
    EXPECT_EQ(g.at(10, 8), 4);
}

TEST(GriddingMethods, NearlyCoincidentPointsGiveFiniteNodes) {
    // Two points a denormal apart: distances between them vanish in double
    // precision, so a kriging system becomes singular. No node may come out
    // as NaN, infinity or an arbitrary pick of one of the pair.
    const std::vector<XYZ> pts = {{0, 0, 1}, {5e-324, 0, 3}, {1, 0, 2}, {0, 1, 5}, {1, 1, 4}};
    for (int alg : {kAlgInverseDistance, kAlgKriging, kAlgNearestNeighbor, kAlgTriangulation}) {
        SCOPED_TRACE(alg);
        const Grid g = GridPoints(pts, Lattice(alg, 0, 0, 5));
        for (double z : g.z)
            ASSERT_TRUE(std::isfinite(z));
        EXPECT_GE(g.at(0, 0), 1);
        EXPECT_LE(g.at(0, 0), 3);
        // Kriging shares the weight between the two as if they were merged.
        if (alg == kAlgKriging) {
            EXPECT_NEAR(g.at(0, 0), 2, 1e-9);
        }
    }
}

TEST(GriddingRegression, FirstOrderPlaneCoefficients) {
    const Plane p{0.3, -0.2, 40.0};
    const double x0 = 5000, y0 = -1200;
    RegressionResult fit;
    const Grid g =
        GridPoints(PlanePoints(50, p, x0, y0), Lattice(kAlgPolyRegression, x0, y0), &fit);
    EXPECT_NEAR(fit.a, p.a, 1e-12);
    EXPECT_NEAR(fit.b, p.b, 1e-12);
    EXPECT_NEAR(fit.c, p.c, 1e-8);
    ASSERT_EQ(fit.terms.size(), 3u);
    EXPECT_EQ(fit.terms[0].xPower + fit.terms[0].yPower, 0);
    EXPECT_EQ(fit.terms[1].xPower, 1);
    EXPECT_EQ(fit.terms[2].yPower, 1);
    EXPECT_EQ(fit.numPoints, 54);
    EXPECT_NEAR(fit.rSquared, 1.0, 1e-12);
    EXPECT_NEAR(fit.residualSumSquares, 0.0, 1e-12);
}

TEST(GriddingRegression, NoisyDataGiveTheLeastSquaresPlane) {
    // With noise, the residuals of the fitted plane are orthogonal to 1, x and
    // y (the normal equations), and the fit statistics report the misfit.
    const Plane p{2, 3, 1};
    std::vector<XYZ> pts = PlanePoints(30, p, 100, 200, 21);
    Scatter rng{99};
    for (auto& q : pts)
        q[2] += rng.Next() - 0.5;
    RegressionResult fit;
    GridPoints(pts, Lattice(kAlgPolyRegression, 100, 200, 3), &fit);
    double s = 0, sx = 0, sy = 0, rss = 0;
    for (const auto& q : pts) {
        const double r = q[2] - (fit.a * q[0] + fit.b * q[1] + fit.c);
        s += r;
        sx += r * (q[0] - 100);
        sy += r * (q[1] - 200);
        rss += r * r;
    }
    EXPECT_NEAR(s, 0, 1e-9);
    EXPECT_NEAR(sx, 0, 1e-8);
    EXPECT_NEAR(sy, 0, 1e-8);
    EXPECT_NEAR(fit.residualSumSquares, rss, 1e-9);
    EXPECT_NEAR(fit.residualStdDev, std::sqrt(rss / (pts.size() - 3)), 1e-12);
    EXPECT_GT(fit.rSquared, 0.9);
    EXPECT_LT(fit.rSquared, 1);
    EXPECT_NEAR(fit.a, p.a, 0.1);
}

TEST(GriddingRegression, HigherOrdersAndTermSets) {
    // A quadratic far from the origin: the fit in scaled coordinates, expanded
    // back, gives the original coefficients.
    auto quad = [](double x, double y) {
        return 1.5 + 2 * x - 3 * y + 0.5 * x * x - 0.25 * x * y + 0.125 * y * y;
    };
    std::vector<XYZ> pts;
    Scatter rng{5};
    for (int i = 0; i < 200; ++i) {
        const double x = 300 + 20 * rng.Next(), y = 700 + 20 * rng.Next();
        pts.push_back({x, y, quad(x, y)});
    }
    GridDataOptions o = Lattice(kAlgPolyRegression, 300, 700);
    o.RegrMaxXOrder = 2, o.RegrMaxYOrder = 2, o.RegrMaxTotalOrder = 2;
    RegressionResult fit;
    const Grid g = GridPoints(pts, o, &fit);
    const struct {
        int xp, yp;
        double coef;
    } want[] = {{0, 0, 1.5}, {1, 0, 2}, {0, 1, -3}, {2, 0, 0.5}, {1, 1, -0.25}, {0, 2, 0.125}};
    ASSERT_EQ(fit.terms.size(), std::size(want));
    for (std::size_t k = 0; k < std::size(want); ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(fit.terms[k].xPower, want[k].xp);
        EXPECT_EQ(fit.terms[k].yPower, want[k].yp);
        EXPECT_NEAR(fit.terms[k].coef, want[k].coef, 1e-6 * std::max(1.0, std::abs(want[k].coef)));
    }
    for (int r = 0; r < g.nRows; ++r)
        for (int c = 0; c < g.nCols; ++c)
            EXPECT_NEAR(g.at(c, r), quad(g.X(c), g.Y(r)), 1e-8 * std::abs(quad(g.X(c), g.Y(r))));

    const struct {
        int mx, my, mt;
        std::vector<std::pair<int, int>> terms;
    } sets[] = {
        {2, 0, 2, {{0, 0}, {1, 0}, {2, 0}}},
        {1, 1, 2, {{0, 0}, {1, 0}, {0, 1}, {1, 1}}},
        {3, 1, 3, {{0, 0}, {1, 0}, {0, 1}, {2, 0}, {1, 1}, {3, 0}, {2, 1}}},
        {0, 0, 5, {{0, 0}}},
    };
    for (const auto& s : sets) {
        SCOPED_TRACE(std::to_string(s.mx) + std::to_string(s.my) + std::to_string(s.mt));
        o.RegrMaxXOrder = s.mx, o.RegrMaxYOrder = s.my, o.RegrMaxTotalOrder = s.mt;
        GridPoints(pts, o, &fit);
        std::vector<std::pair<int, int>> got;
        for (const auto& t : fit.terms)
            got.emplace_back(t.xPower, t.yPower);
        EXPECT_EQ(got, s.terms);
    }
}

TEST(GriddingErrors, TooFewPointsOrUnusableData) {
    const std::vector<XYZ> two = {{0, 0, 1}, {1, 1, 2}};
    const std::vector<XYZ> line = {{0, 0, 1}, {1, 1, 2}, {2, 2, 3}, {3, 3, 1}, {5, 5, 0}};
    const std::vector<XYZ> fivePts = {{0, 0, 1}, {1, 0, 2}, {0, 1, 3}, {1, 1, 1}, {2, 3, 0}};
    const std::vector<XYZ> blanks = {{0, 0, kBlank}, {1, 0, kBlank}};
    struct Case {
        const char* what;
        std::vector<XYZ> pts;
        int alg;
        int order;  // regression orders (all three)
        std::string filter;
        const char* mentions;
    };
    const Case cases[] = {
        {"triangulation of two points", two, kAlgTriangulation, 1, "", "at least 3"},
        {"triangulation of points on a line", line, kAlgTriangulation, 1, "", "one line"},
        {"duplicates leave too few",
         {{0, 0, 1}, {0, 0, 2}, {1, 0, 3}, {1, 0, 4}},
         kAlgTriangulation,
         1,
         "",
         "at least 3"},
        {"plane from two points", two, kAlgPolyRegression, 1, "", "at least as many"},
        {"quadratic from five points", fivePts, kAlgPolyRegression, 2, "", "6 terms"},
        {"plane from points on a line", line, kAlgPolyRegression, 1, "", "one line"},
        {"order out of range", fivePts, kAlgPolyRegression, 11, "", "RegrMaxXOrder"},
        {"no points, kriging", {}, kAlgKriging, 1, "", "No data points"},
        {"no points, inverse distance", {}, kAlgInverseDistance, 1, "", "No data points"},
        {"no points, nearest", {}, kAlgNearestNeighbor, 1, "", "No data points"},
        {"no points, regression", {}, kAlgPolyRegression, 1, "", "No data points"},
        {"no points, triangulation", {}, kAlgTriangulation, 1, "", "No data points"},
        {"all filtered out", blanks, kAlgKriging, 1, "Z > 1E38", "exclusion filter"},
        {"every height blank, no filter", blanks, kAlgTriangulation, 1, "", "blank height"},
        {"unknown algorithm", fivePts, 4, 1, "", "Unknown gridding algorithm 4"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        GridDataOptions o;
        o.Algorithm = c.alg;
        o.NumCols = 5, o.NumRows = 5, o.xMin = 0, o.xMax = 4, o.yMin = 0, o.yMax = 4;
        o.RegrMaxXOrder = o.RegrMaxYOrder = o.RegrMaxTotalOrder = c.order;
        o.ExclusionFilter = c.filter;
        try {
            GridPoints(c.pts, o);
            ADD_FAILURE() << "no error";
        } catch (const EngineError& e) {
            EXPECT_NE(std::string(e.what()).find(c.mentions), std::string::npos) << e.what();
        }
    }
}

TEST(GriddingMethods, FewPointsStillGridWhereTheMethodAllows) {
    // One point: nearest neighbour, inverse distance and kriging give a flat
    // grid at its height; two points still give kriging an answer.
    const std::vector<XYZ> one = {{1, 1, 7}};
    for (int alg : {kAlgNearestNeighbor, kAlgInverseDistance, kAlgKriging}) {
        SCOPED_TRACE(alg);
        const Grid g = GridPoints(one, Lattice(alg, 0, 0, 4));
        for (double z : g.z)
            EXPECT_DOUBLE_EQ(z, 7);
    }
    GridDataOptions o = Lattice(kAlgKriging, 0, 0, 3);
    const Grid g = GridPoints({{0, 0, 1}, {10, 10, 3}}, o);
    EXPECT_NEAR(g.at(1, 1), 2, 1e-12);
    EXPECT_NEAR(g.at(0, 0), 1, 1e-12);
}

}  // namespace
