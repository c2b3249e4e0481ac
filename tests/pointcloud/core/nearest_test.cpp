#include "pointcloud/core/nearest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <random>
#include <sstream>

#include "platform/core/errors.h"
#include "shared/numtext.h"
#include "shared/textio.h"
#include "support/tempdir.h"

namespace orv {
namespace {

// The search with a progress nobody watches.
NearestResult NearestQuietly(const std::vector<XYZPoint>& a, const std::vector<XYZPoint>& b,
                             double bin) {
    Progress quiet;
    return NearestDistances(a, b, bin, quiet);
}

// The search log's rule stated plainly, for checking the fast path. Cells of side `bin`
// from the origin bin * Int(min / bin) per axis over both clouds, counted from 1 (a point
// at the top clamped into the last cell); the points of `a` visited cell by cell (layer
// z, row y, column x), a cell's points in their order. For each, the cube of cells of
// ring r = 0, 1, ... about its own cell grows until the nearest point of `b` inside it
// is no farther than each face of the cube: fx, fy, fz are the point's distances to the
// nearer face per axis at that ring.
NearestResult NearestByCells(const std::vector<XYZPoint>& a, const std::vector<XYZPoint>& b,
                             double bin) {
    constexpr double kInf = std::numeric_limits<double>::infinity();
    XYZPoint lo = a[0], hi = a[0];
    for (const auto* cloud : {&a, &b})
        for (const auto& p : *cloud) {
            lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
            hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
        }
    struct Axis {
        double origin;
        std::int64_t cells;
    };
    auto axis = [&](double l, double h) {
        return Axis{bin * Int(l / bin), static_cast<std::int64_t>(1 + Int(h / bin) - Int(l / bin))};
    };
    const Axis ax[3] = {axis(lo.x, hi.x), axis(lo.y, hi.y), axis(lo.z, hi.z)};
    struct Cell {
        std::int64_t c[3];
    };
    auto cellOf = [&](const XYZPoint& p) {
        const double v[3] = {p.x, p.y, p.z};
        Cell c;
        for (int d = 0; d < 3; ++d)
            c.c[d] = static_cast<std::int64_t>(std::clamp(1 + Int((v[d] - ax[d].origin) / bin), 1.0,
                                                          static_cast<double>(ax[d].cells)));
        return c;
    };
    auto key = [&](const Cell& c) {
        return ((c.c[2] - 1) * ax[1].cells + (c.c[1] - 1)) * ax[0].cells + (c.c[0] - 1);
    };
    auto face = [&](double v, int d, std::int64_t i, std::int64_t r) {
        const double l = ax[d].origin + bin * static_cast<double>(i - 1 - r);
        const double h = ax[d].origin + bin * static_cast<double>(i + r);
        return std::min(std::fabs(v - l), std::fabs(v - h));
    };
    std::vector<std::size_t> order(a.size());
    for (std::size_t n = 0; n < a.size(); ++n)
        order[n] = n;
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t m, std::size_t n) { return key(cellOf(a[m])) < key(cellOf(a[n])); });
    NearestResult res;
    res.distance.resize(a.size());
    for (std::size_t n : order) {
        const XYZPoint& p = a[n];
        const Cell c = cellOf(p);
        // The nearest point of `b` at each ring: its cell that far from the point's own.
        std::vector<double> nearestAt;
        for (const XYZPoint& q : b) {
            const Cell cq = cellOf(q);
            std::int64_t reach = 0;
            for (int d = 0; d < 3; ++d)
                reach = std::max<std::int64_t>(reach, std::llabs(cq.c[d] - c.c[d]));
            const auto at = static_cast<std::size_t>(reach);
            if (at >= nearestAt.size()) nearestAt.resize(at + 1, kInf);
            const double dist = std::sqrt((p.x - q.x) * (p.x - q.x) + (p.y - q.y) * (p.y - q.y) +
                                          (p.z - q.z) * (p.z - q.z));
            nearestAt[at] = std::min(nearestAt[at], dist);
        }
        double best = kInf;
        for (std::int64_t r = 0;; ++r) {
            if (static_cast<std::size_t>(r) < nearestAt.size())
                best = std::min(best, nearestAt[static_cast<std::size_t>(r)]);
            const double fx = face(p.x, 0, c.c[0], r), fy = face(p.y, 1, c.c[1], r),
                         fz = face(p.z, 2, c.c[2], r);
            if (best != kInf && fx >= best && fy >= best && fz >= best) {
                res.log.push_back({static_cast<std::int64_t>(n) + 1, p.x, p.y, p.z, fx, fy, fz,
                                   best, r});
                res.distance[n] = best;
                break;
            }
        }
    }
    return res;
}

// The point distance file and the search log as they are written.
struct NearestFiles {
    std::string distances, log;
};
NearestFiles WrittenNearestFiles(const std::vector<XYZPoint>& cloud1, const NearestResult& r) {
    test::TempDir dir;
    WriteNearestDistanceFile(dir.file("top_dist.txt"), cloud1, r);
    WriteNearestLog(dir.file("top_temp.txt"), r);
    return {dir.read("top_dist.txt"), dir.read("top_temp.txt")};
}

TEST(Nearest, WorkedExampleGivesItsLogLine) {
    // The nearer point lies in the next cell, but the cube of ring 1 reaches only 0.25
    // beyond the point: the search stops at ring 2.
    const std::vector<XYZPoint> a{{0, 0, 0}}, b{{0.3, 0, 0}, {1, 0, 0}};
    for (const NearestResult& r : {NearestQuietly(a, b, 0.25), NearestByCells(a, b, 0.25)}) {
        const NearestFiles f = WrittenNearestFiles(a, r);
        EXPECT_EQ(f.log, "1,0,0,0,.5,.5,.5,.3,2\r\n");
        EXPECT_EQ(f.distances, "0,0,0,.3\r\n");
    }
}

TEST(Nearest, FilesHoldTheWriteFormOfEveryLineAcrossFormattingBlocks) {
    // More lines than one formatting block, with numbers of each form: negative, below
    // 1, exponent form, 0, whole.
    std::mt19937 gen(3);
    std::uniform_real_distribution<double> u(-1, 1);
    std::vector<XYZPoint> a, b;
    for (int i = 0; i < 40000; ++i) {
        const double scale = std::pow(10.0, i % 9 - 8);
        a.push_back({u(gen) * scale, i % 7 == 0 ? 0.0 : u(gen), i % 5 == 0 ? 1.0 : u(gen)});
        b.push_back({u(gen) * scale, u(gen), u(gen)});
    }
    const NearestResult r = NearestQuietly(a, b, 0.25);
    std::ostringstream file, log;
    for (std::size_t n = 0; n < a.size(); ++n)
        WriteForm(file).Num(a[n].x).Num(a[n].y).Num(a[n].z).Num(r.distance[n]).EndLine();
    for (const auto& l : r.log)
        WriteForm(log).Num(static_cast<double>(l.point)).Num(l.x).Num(l.y).Num(l.z).Num(l.fx)
            .Num(l.fy).Num(l.fz).Num(l.distance).Num(static_cast<double>(l.ring)).EndLine();
    const NearestFiles f = WrittenNearestFiles(a, r);
    EXPECT_EQ(f.distances, file.str());
    EXPECT_EQ(f.log, log.str());
}

TEST(Nearest, WrittenFilesHoldEveryLineInOrderAcrossWriteRounds) {
    // More records than the writers format in one round, built by hand (no search): the
    // files hold the same bytes as the write form line by line.
    std::mt19937 gen(5);
    std::uniform_real_distribution<double> u(-1, 1);
    const std::size_t n = 140000;
    std::vector<XYZPoint> a(n);
    NearestResult r;
    r.distance.resize(n);
    r.log.resize(n);
    std::ostringstream file, log;
    for (std::size_t i = 0; i < n; ++i) {
        const double scale = std::pow(10.0, static_cast<int>(i % 9) - 4);
        a[i] = {u(gen) * scale, i % 7 == 0 ? 0.0 : u(gen), static_cast<double>(i)};
        r.distance[i] = std::fabs(u(gen)) * scale;
        NearestLogLine& l = r.log[i];
        l = {static_cast<std::int64_t>(n - i),
             a[n - 1 - i].x,
             a[n - 1 - i].y,
             a[n - 1 - i].z,
             0.25 * scale,
             0.5,
             u(gen),
             r.distance[n - 1 - i],
             static_cast<std::int64_t>(i % 5)};
    }
    for (std::size_t i = 0; i < n; ++i) {
        WriteForm(file).Num(a[i].x).Num(a[i].y).Num(a[i].z).Num(r.distance[i]).EndLine();
        const NearestLogLine& l = r.log[i];
        WriteForm(log)
            .Num(static_cast<double>(l.point))
            .Num(l.x)
            .Num(l.y)
            .Num(l.z)
            .Num(l.fx)
            .Num(l.fy)
            .Num(l.fz)
            .Num(l.distance)
            .Num(static_cast<double>(l.ring))
            .EndLine();
    }
    test::TempDir dir;
    WriteNearestDistanceFile(dir.file("top_dist.txt"), a, r);
    WriteNearestLog(dir.file("top_temp.txt"), r);
    EXPECT_EQ(dir.read("top_dist.txt"), file.str());
    EXPECT_EQ(dir.read("top_temp.txt"), log.str());

    // A folder that is not there: refused, naming the file.
    const std::string missing = dir.file("gone") + "/top_dist.txt";
    try {
        WriteNearestDistanceFile(missing, a, r);
        ADD_FAILURE() << "written";
    } catch (const UserError& e) {
        EXPECT_NE(
            std::string(e.what()).find("The point distance file " + missing + " cannot be written"),
            std::string::npos)
            << e.what();
    }
    EXPECT_THROW(WriteNearestLog(missing, r), UserError);
}

TEST(Nearest, ParallelPlanesGiveTheirGapForEveryPointAndTheLogListsEveryPoint) {
    std::vector<XYZPoint> top, bottom;
    for (int i = 0; i < 30; ++i)
        for (int j = 0; j < 20; ++j) {
            top.push_back({i * 0.05, j * 0.05, 0.7});
            bottom.push_back({i * 0.05 + 0.01, j * 0.05 + 0.02, 0.2});
        }
    const NearestResult r = NearestQuietly(top, bottom, 0.25);
    ASSERT_EQ(r.distance.size(), top.size());
    for (double d : r.distance)
        EXPECT_NEAR(d, std::sqrt(0.5 * 0.5 + 0.01 * 0.01 + 0.02 * 0.02), 1e-12);
    std::vector<int> seen(top.size(), 0);
    for (const auto& l : r.log)
        ++seen[static_cast<std::size_t>(l.point - 1)];
    EXPECT_EQ(std::count(seen.begin(), seen.end(), 1), static_cast<long>(top.size()));
    // Identical clouds: every distance 0, every search done in the point's own cell.
    const NearestResult same = NearestQuietly(top, top, 0.25);
    for (const auto& l : same.log) {
        EXPECT_EQ(l.distance, 0);
        EXPECT_EQ(l.ring, 0);
    }
}

TEST(Nearest, LogVisitsCellsLayerByLayerAndTheFileKeepsInputOrder) {
    const std::vector<XYZPoint> a{{0.9, 0.1, 0.6}, {0.1, 0.1, 0.1}, {0.1, 0.9, 0.1}, {0.6, 0.1, 0.1}};
    const std::vector<XYZPoint> b{{0, 0, 0}};
    const NearestResult r = NearestQuietly(a, b, 0.5);
    ASSERT_EQ(r.log.size(), 4u);
    EXPECT_EQ(r.log[0].point, 2);
    EXPECT_EQ(r.log[1].point, 4);
    EXPECT_EQ(r.log[2].point, 3);
    EXPECT_EQ(r.log[3].point, 1);
    EXPECT_DOUBLE_EQ(r.distance[0], std::sqrt(0.81 + 0.01 + 0.36));
}

TEST(Nearest, FastPathGivesTheCubeSearchFiguresExactly) {
    // Random clouds, faces on cell boundaries, duplicate points and a bin size that is not
    // exact in binary: every figure of every log line must match the ring-by-ring search.
    std::mt19937 gen(3);
    std::uniform_real_distribution<double> u(0, 1);
    for (int trial = 0; trial < 8; ++trial) {
        SCOPED_TRACE(trial);
        std::vector<XYZPoint> a, b;
        const double gap = 0.05 + 0.5 * trial;
        for (int n = 0; n < 400; ++n) {
            a.push_back({u(gen), u(gen), 0.1 * u(gen)});
            b.push_back({u(gen), u(gen), -gap - 0.1 * u(gen)});
        }
        for (int n = 0; n < 20; ++n) {
            a.push_back({0.1 * n, 0.2, 0.0});  // on cell faces
            b.push_back(b[static_cast<std::size_t>(n)]);  // duplicates
        }
        for (double bin : {0.1, 0.25, 0.07}) {
            const NearestResult fast = NearestQuietly(a, b, bin);
            const NearestResult slow = NearestByCells(a, b, bin);
            ASSERT_EQ(fast.log.size(), slow.log.size());
            for (std::size_t n = 0; n < fast.log.size(); ++n) {
                const auto &f = fast.log[n], &s = slow.log[n];
                ASSERT_EQ(f.point, s.point);
                EXPECT_EQ(f.distance, s.distance);
                EXPECT_EQ(f.ring, s.ring);
                EXPECT_EQ(f.fx, s.fx);
                EXPECT_EQ(f.fy, s.fy);
                EXPECT_EQ(f.fz, s.fz);
            }
        }
    }
}

TEST(Nearest, RefusesWhatCannotBeSearched) {
    const std::vector<XYZPoint> one{{0, 0, 0}};
    EXPECT_THROW(NearestQuietly(one, {}, 0.25), UserError);  // would search forever
    EXPECT_THROW(NearestQuietly({}, one, 0.25), UserError);
    EXPECT_THROW(NearestQuietly(one, one, 0), UserError);
    EXPECT_THROW(NearestQuietly(one, one, -0.25), UserError);
    EXPECT_THROW(NearestQuietly(one, {{1e300, 1e300, 1e300}}, 1e-300), UserError);
}

TEST(Nearest, CloudsAMillionOrMoreApartStillFindTheirDistance) {
    // Distances at and above the old "nothing found" value of 1,000,000 searched for ever.
    const std::vector<XYZPoint> a{{0, 0, 0}};
    for (double gap : {1e6, 2.5e6, 3e9}) {
        SCOPED_TRACE(gap);
        const std::vector<XYZPoint> b{{gap, 0, 0}};
        for (const NearestResult& r :
             {NearestQuietly(a, b, 1e6), NearestByCells(a, b, 1e6)}) {
            ASSERT_EQ(r.log.size(), 1u);
            EXPECT_EQ(r.distance[0], gap);
            EXPECT_GE(r.log[0].fx, gap);
        }
    }
}

TEST(Nearest, PointsAtTheTopOfTheBoxStayInsideTheGrid) {
    // 0.1 is not exact: the top point computes to one cell beyond the count unclamped.
    std::vector<XYZPoint> a, b;
    for (int n = 0; n <= 30; ++n) {
        a.push_back({0.1 * n, 0.3, 0.3});
        b.push_back({0.1 * n + 0.05, 0.3, 0.3});
    }
    const NearestResult r = NearestQuietly(a, b, 0.1);
    const NearestResult s = NearestByCells(a, b, 0.1);
    for (std::size_t n = 0; n < a.size(); ++n) {
        EXPECT_NEAR(r.distance[n], 0.05, 1e-9);
        EXPECT_EQ(r.log[n].ring, s.log[n].ring);
    }
}

}  // namespace
}  // namespace orv
