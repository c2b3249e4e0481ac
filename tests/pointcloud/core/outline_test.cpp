#include "pointcloud/core/outline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "platform/core/errors.h"
#include "shared/geometry.h"
#include "shared/numtext.h"

namespace orv {
namespace {

// The walk with a progress nobody watches.
OutlineResult TraceQuietly(const std::vector<XYZPoint>& pts, double b, const OutlineRules& rules) {
    Progress quiet;
    return TraceOutline(pts, b, rules, quiet);
}

// A filled disc of radius 1 about (5, 5) on a 0.05 grid.
std::vector<XYZPoint> Disc() {
    std::vector<XYZPoint> pts;
    for (int i = -20; i <= 20; ++i)
        for (int j = -20; j <= 20; ++j)
            if (i * i + j * j <= 400) pts.push_back({5 + i * 0.05, 5 + j * 0.05, 1.0 + 0.01 * i});
    return pts;
}

// The walk as stated, every dead end retracing it from the start point: the reference
// the carried-on walk must match step for step.
OutlineResult LiteralTrace(const std::vector<XYZPoint>& pts, double b, const OutlineRules& rules) {
    const OutlineResult shape = TraceQuietly(pts, b, rules);  // for the grid only
    const OutlineGrid& g = shape.grid;
    auto colOf = [&](const XYZPoint& p) { return 1 + static_cast<int>(Int((p.x - g.x0) / b)); };
    auto rowOf = [&](const XYZPoint& p) { return 1 + static_cast<int>(Int((p.y - g.y0) / b)); };
    std::vector<std::vector<std::vector<int>>> bin(g.nx + 1, std::vector<std::vector<int>>(g.ny + 1));
    for (int i = 0; i < static_cast<int>(pts.size()); ++i)
        bin[colOf(pts[i])][rowOf(pts[i])].push_back(i);
    int sc = 0, sr = 0;
    for (int r = 1; r <= g.ny && !sr; ++r)
        for (int c = 1; c <= g.nx; ++c)
            if (!bin[c][r].empty()) {
                sc = c;
                sr = r;
                break;
            }
    int start = -1;
    double best = 1e300;
    for (int i : bin[sc][sr]) {
        const double m = (pts[i].x - g.x0) * (pts[i].x - g.x0) + (pts[i].y - g.y0);
        if (m < best) {
            best = m;
            start = i;
        }
    }
    std::vector<int> excluded;
    OutlineResult res;
    while (true) {
        std::vector<int> out{start};
        double bx = 0, by = -1;
        int cc = sc, cr = sr;
        while (true) {
            const int s = static_cast<int>(out.size());
            const int cur = out.back(), prev = s > 1 ? out[s - 2] : -1;
            double bestT = 1000;
            int q = -1;
            double qdx = 0, qdy = 0;
            bool closed = false;
            for (int di = -2; di <= 2 && !closed; ++di)
                for (int dj = -2; dj <= 2 && !closed; ++dj)
                    for (int k : bin[cc + di][cr + dj]) {
                        if (k == cur || std::count(excluded.begin(), excluded.end(), k) || k == prev) continue;
                        if (s > 10 && k == start) {
                            closed = true;
                            break;
                        }
                        const double dx = pts[k].x - pts[cur].x, dy = pts[k].y - pts[cur].y;
                        const double len = std::sqrt(dx * dx + dy * dy);
                        if (len < 0.01 || len > 1.5 * b) continue;
                        const double a = AngleDeg2D(dx, dy, bx, by);
                        const double t = CrossZ(dx, dy, 0, bx, by, 0) > 0 ? a : 360 - a;
                        if (t >= 90 && t < bestT) {
                            bestT = t;
                            q = k;
                            qdx = dx;
                            qdy = dy;
                        }
                    }
            if (closed) {
                res.outline.assign(out.begin(), out.end());
                res.deadEnds = static_cast<int>(excluded.size());
                return res;
            }
            if (q < 0) {
                excluded.push_back(cur);
                if (static_cast<int>(excluded.size()) > rules.maxDeadEnds) {
                    res.status = OutlineResult::TooManyDeadEnds;
                    res.deadEnds = static_cast<int>(excluded.size());
                    return res;
                }
                break;
            }
            out.push_back(q);
            if (static_cast<std::int64_t>(out.size()) > rules.maxSteps) {
                res.status = OutlineResult::TooLong;
                return res;
            }
            cc = colOf(pts[q]);
            cr = rowOf(pts[q]);
            bx = -qdx;
            by = -qdy;
        }
    }
}

// A perfectly regular lattice of nx by ny points `step` apart, written row by row.
std::vector<XYZPoint> Lattice(int nx, int ny, double step) {
    std::vector<XYZPoint> pts;
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i) pts.push_back({1 + i * step, 2 + j * step, 0.5});
    return pts;
}

TEST(Outline, AnEarlyCloseOnARegularLatticeIsReportedNotWritten) {
    // Bins nine points wide: straight up the left side the points ahead all turn alike and
    // the nearest, scanned first, is taken; after ten such short steps the start point, still in
    // the block of bins around the current one, closes the ring. The ring holds only the
    // left side; blanking with it would blank the whole cloud.
    const auto pts = Lattice(45, 45, 0.02);
    for (const OutlineRules& rules : {PointCloudOutlineRules(), ConversionOutlineRules()}) {
        const OutlineResult r = TraceQuietly(pts, 0.18, rules);
        EXPECT_EQ(r.status, OutlineResult::EnclosesTooFew);
        ASSERT_EQ(r.outline.size(), 11u);
        for (std::size_t k = 0; k < r.outline.size(); ++k) {
            EXPECT_EQ(pts[r.outline[k]].x, 1.0);
            EXPECT_NEAR(pts[r.outline[k]].y, 2 + 0.02 * k, 1e-12);
        }
        // The walk as stated closes the same ring: the early close is the walk's own.
        EXPECT_EQ(LiteralTrace(pts, 0.18, rules).outline, r.outline);
    }
    EXPECT_NE(std::string(OutlineFailureMessage(OutlineResult::EnclosesTooFew)),
              OutlineFailureMessage(OutlineResult::TooManyDeadEnds));

    // Bins three points wide: the walk goes round the lattice and the ring stands.
    const OutlineResult coarse = TraceQuietly(pts, 0.06, PointCloudOutlineRules());
    ASSERT_EQ(coarse.status, OutlineResult::Closed);
    double xmax = 0, ymax = 0;
    for (std::int32_t i : coarse.outline) {
        xmax = std::max(xmax, pts[i].x);
        ymax = std::max(ymax, pts[i].y);
    }
    EXPECT_NEAR(xmax, 1.88, 1e-9);
    EXPECT_NEAR(ymax, 2.88, 1e-9);
}

TEST(Outline, DiscGivesAClosedClockwiseRingAroundIt) {
    const auto pts = Disc();
    const OutlineResult r = TraceQuietly(pts, 0.1, PointCloudOutlineRules());
    ASSERT_EQ(r.status, OutlineResult::Closed);
    ASSERT_GE(r.outline.size(), 11u);
    double turned = 0;  // winding angle about the centre
    for (std::size_t k = 0; k < r.outline.size(); ++k) {
        const XYZPoint& p = pts[r.outline[k]];
        const XYZPoint& q = pts[r.outline[(k + 1) % r.outline.size()]];
        EXPECT_GT(std::hypot(p.x - 5, p.y - 5), 0.9) << "vertex " << k << " is inside the disc";
        turned += std::remainder(std::atan2(q.y - 5, q.x - 5) - std::atan2(p.y - 5, p.x - 5), 2 * M_PI);
    }
    EXPECT_NEAR(turned, -2 * M_PI, 1e-9);  // once around, clockwise
    // The walk starts in the lowest occupied row of bins.
    EXPECT_LT(pts[r.outline[0]].y, 4.15);

    // The blanking file: count line, the vertices, the first again; print zones.
    const auto v = OutlineVertices(pts, r.outline);
    const std::string text = BlankingFileText(v, PointFileForm::Print);
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t e = text.find("\r\n", at);
        ASSERT_NE(e, std::string::npos);
        lines.push_back(text.substr(at, e - at));
        at = e + 2;
    }
    ASSERT_EQ(lines.size(), r.outline.size() + 2);
    const std::string count = " " + std::to_string(r.outline.size() + 1) + " ";
    EXPECT_EQ(lines[0], count + std::string(14 - count.size(), ' ') + " 0 ");
    EXPECT_EQ(lines.back(), lines[1]);
    const std::string x = PrintedForm(v[0].x);
    EXPECT_EQ(lines[1], x + std::string(14 - x.size(), ' ') + PrintedForm(v[0].y));
}

TEST(Outline, ReportsEveryTenthStepOfTheWalk) {
    // A window counts the walk's steps from these reports.
    struct Steps : Progress {
        std::vector<std::int64_t> done;
        void Report(std::int64_t d, std::int64_t) override { done.push_back(d); }
    } steps;
    const OutlineResult r = TraceOutline(Disc(), 0.1, PointCloudOutlineRules(), steps);
    ASSERT_EQ(r.status, OutlineResult::Closed);
    ASSERT_GE(r.outline.size(), 20u);
    ASSERT_EQ(steps.done.size(), r.outline.size() / 10);
    for (std::size_t k = 0; k < steps.done.size(); ++k)
        EXPECT_EQ(steps.done[k], static_cast<std::int64_t>(10 * (k + 1)));
}

TEST(Outline, StartPointTakesTheYDifferenceUnsquared) {
    // Two points in the start bin; squared y the first would be nearer the corner.
    const double b = 0.1;
    // Grid corner x0 = y0 = -0.2 for points in [0, 0.1).
    std::vector<XYZPoint> pts{{-0.2 + 0.21, -0.2 + 0.25, 0}, {-0.2 + 0.25, -0.2 + 0.21, 0}};
    // Neighbours far enough up to make a walk possible do not matter: only the start.
    const OutlineResult r = TraceQuietly(pts, b, PointCloudOutlineRules());
    EXPECT_NEAR(r.grid.x0, -0.2, 1e-12);
    EXPECT_EQ(r.start, 1);
}

TEST(Outline, GridHasTwoEmptyBinsOfMarginAndFloorsNegatives) {
    const std::vector<XYZPoint> pts{{1.23, 0, 0}, {2.05, 0, 0}};
    const auto r = TraceQuietly(pts, 0.1, PointCloudOutlineRules());
    EXPECT_NEAR(r.grid.x0, 1.0, 1e-12);
    EXPECT_EQ(r.grid.nx, 13);
    const auto neg = TraceQuietly({{-0.55, 0, 0}}, 0.1, PointCloudOutlineRules());
    EXPECT_NEAR(neg.grid.x0, -0.8, 1e-12);
}

TEST(Outline, AStrayStartPointEndsWithTheDeadEndLimit) {
    auto pts = Disc();
    pts.push_back({5, 3, 0});  // far below the disc: the start bin, no neighbour
    const OutlineResult r = TraceQuietly(pts, 0.1, PointCloudOutlineRules());
    EXPECT_EQ(r.status, OutlineResult::TooManyDeadEnds);
    EXPECT_EQ(r.deadEnds, 1001);
    EXPECT_LT(r.steps, 2000);  // the retries cost one step each
}

TEST(Outline, CarryingOnAfterADeadEndGivesTheRetracedOutline) {
    // Discs with stray points and ragged edges, against the walk retraced from the start
    // after every dead end.
    std::mt19937 gen(7);
    std::uniform_real_distribution<double> u(0, 1);
    int deadEnds = 0;
    for (int trial = 0; trial < 6; ++trial) {
        SCOPED_TRACE(trial);
        std::vector<XYZPoint> pts;
        for (const auto& p : Disc())
            if (u(gen) < 0.97) pts.push_back(p);
        for (int k = 0; k < 40; ++k) {
            // Above the middle, so that the start stays on the disc.
            const double a = (0.1 + 0.8 * u(gen)) * M_PI, rad = 1.05 + 0.3 * u(gen);
            pts.push_back({5 + rad * std::cos(a), 5 + rad * std::sin(a), 0});
        }
        for (double b : {0.07, 0.1}) {
            const OutlineResult fast = TraceQuietly(pts, b, PointCloudOutlineRules());
            const OutlineResult slow = LiteralTrace(pts, b, PointCloudOutlineRules());
            EXPECT_EQ(fast.status, OutlineResult::Closed);
            ASSERT_EQ(slow.status, fast.status);
            EXPECT_EQ(fast.outline, slow.outline);
            EXPECT_EQ(fast.deadEnds, slow.deadEnds);
            deadEnds += fast.deadEnds;
        }
    }
    EXPECT_GT(deadEnds, 20);  // the fixtures do exercise the dead ends
}

TEST(Outline, LongWalksFailOrGrowTheBins) {
    const auto pts = Disc();
    OutlineRules fail = PointCloudOutlineRules();
    fail.maxSteps = 20;
    EXPECT_EQ(TraceQuietly(pts, 0.1, fail).status, OutlineResult::TooLong);

    OutlineRules grow = ConversionOutlineRules();
    grow.maxSteps = 40;
    const OutlineResult r = TraceQuietly(pts, 0.1, grow);
    ASSERT_EQ(r.status, OutlineResult::Closed);
    EXPECT_LE(r.outline.size(), 40u);
    // b0, 4/3 b0, 5/3 b0, ...: a whole number of thirds above the first size.
    const double thirds = (r.grid.binSize - 0.1) / (0.1 / 3);
    EXPECT_GT(thirds, 0.5);
    EXPECT_NEAR(thirds, std::round(thirds), 1e-9);

    // Held to 20 points, the bins grow until the start point lies within two bins of
    // the left side's top, and the ring closes around a sliver of the disc: refused.
    grow.maxSteps = 20;
    const OutlineResult sliver = TraceQuietly(pts, 0.1, grow);
    EXPECT_EQ(sliver.status, OutlineResult::EnclosesTooFew);
    EXPECT_EQ(sliver.outline.size(), 11u);
}

TEST(Outline, OffsetMovesEveryVertexOutwardByFactorTimesBin) {
    // A square walked clockwise, with a straight run of three points on each side.
    std::vector<XYZPoint> pts;
    for (int k = 0; k < 3; ++k) pts.push_back({0, k * 1.0, 0});   // up the left side
    for (int k = 0; k < 3; ++k) pts.push_back({k * 1.0, 3, 0});   // along the top
    for (int k = 0; k < 3; ++k) pts.push_back({3, 3 - k * 1.0, 0});  // down the right
    for (int k = 0; k < 3; ++k) pts.push_back({3 - k * 1.0, 0, 0});  // along the bottom
    std::vector<std::int32_t> outline;
    for (int k = 0; k < 12; ++k) outline.push_back(k);
    const auto v = OffsetOutline(pts, outline, 0.25, 0.4);  // distance 0.1
    ASSERT_EQ(v.size(), 12u);
    for (int k = 0; k < 12; ++k) {
        const double dx = v[k].x - pts[k].x, dy = v[k].y - pts[k].y;
        EXPECT_NEAR(std::hypot(dx, dy), 0.1, 1e-12) << k;
        // Outward: away from the centre (1.5, 1.5).
        EXPECT_GT(std::hypot(v[k].x - 1.5, v[k].y - 1.5), std::hypot(pts[k].x - 1.5, pts[k].y - 1.5)) << k;
    }
    // Inside the runs the offset points lie on lines parallel to the sides.
    EXPECT_NEAR(v[1].x, -0.1, 1e-12);
    EXPECT_NEAR(v[2].x, -0.1, 1e-12);
    EXPECT_NEAR(v[4].y, 3.1, 1e-12);
    // A repeated start point at the end is dropped: its edge has no direction.
    outline.push_back(0);
    pts.push_back(pts[0]);
    outline.back() = 12;
    EXPECT_EQ(OffsetOutline(pts, outline, 0.25, 0.4).size(), 12u);
}

TEST(Outline, FillersAndInfoFile) {
    const std::vector<XYZPoint> pts{{0.05, 0.05, -2}, {0.25, 0.05, 1}};
    const auto r = TraceQuietly(pts, 0.1, PointCloudOutlineRules());
    const OutlineGrid& g = r.grid;
    ASSERT_EQ(g.nx, 7);  // columns -0.2 .. 0.5
    ASSERT_EQ(g.ny, 5);
    const auto every = OutlineFillers(g, -2, FillerRule::EveryEmptyBin);
    EXPECT_EQ(every.size(), 7u * 5u - 2u);
    EXPECT_NEAR(every[0].x, -0.15, 1e-12);
    EXPECT_NEAR(every[0].y, -0.15, 1e-12);
    EXPECT_EQ(every[0].z, -2);
    // Every third bin from the second whose 3 x 3 block is empty: (2,2) touches the first
    // point's bin (3,3); (5,2) touches the second's (5,3).
    const auto spread = OutlineFillers(g, -2, FillerRule::SpreadOut);
    EXPECT_TRUE(spread.empty());
    EXPECT_EQ(OutlineInfoText(0.06, 0.25),
              "\"Blanking_outline_Bin_size\",\"Blanking_outline_Offset_factor\"\r\n.06,.25,\"prop_bin_size\"\r\n");
}

TEST(Outline, RefusesWhatCannotBeTraced) {
    EXPECT_THROW(TraceQuietly({}, 0.1, PointCloudOutlineRules()), UserError);
    EXPECT_THROW(TraceQuietly({{0, 0, 0}}, 0, PointCloudOutlineRules()), UserError);
    EXPECT_THROW(TraceQuietly({{0, 0, 0}}, -1, PointCloudOutlineRules()), UserError);
}

}  // namespace
}  // namespace orv

namespace orv {
namespace {

TEST(OutlineConversion, StartPointOfTheWorkedExample) {
    // With the grid corner at (0, 0): 0.29^2 + 0.20 = 0.2841 beats 0.20^2 + 0.26 = 0.30,
    // although the second point lies nearer the corner.
    const std::vector<XYZPoint> pts{{0.20, 0.26, 0}, {0.29, 0.20, 0}};
    const OutlineResult r = TraceQuietly(pts, 0.1, ConversionOutlineRules());
    EXPECT_NEAR(r.grid.x0, 0, 1e-12);
    EXPECT_NEAR(r.grid.y0, 0, 1e-12);
    EXPECT_EQ(r.start, 1);
}

TEST(OutlineConversion, FillersOnlyWhereTheWholeBlockIsEmpty) {
    const std::vector<XYZPoint> pts{{0.05, 0.05, -3}, {1.05, 1.05, 2}};
    const OutlineGrid g = TraceQuietly(pts, 0.1, ConversionOutlineRules()).grid;
    ASSERT_EQ(g.nx, 15);
    const auto f = OutlineFillers(g, -3, FillerRule::SpreadOut);
    EXPECT_EQ(f.size(), 23u);  // 5 x 5 candidates, two blocks hold a point
    EXPECT_NEAR(f[0].x, 0.25, 1e-12);
    EXPECT_NEAR(f[0].y, -0.05, 1e-12);
    EXPECT_EQ(f[0].z, -3);
    // The conversion window writes its files as comma lines.
    EXPECT_EQ(BlankingFileText({{0.5, -1, 0}}, PointFileForm::Comma), "2,0\r\n.5,-1\r\n.5,-1\r\n");
}

}  // namespace
}  // namespace orv
