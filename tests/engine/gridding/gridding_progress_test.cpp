// Gridding with progress: the same nodes with or without it, rows reported in order
// from the calling thread, and a stop that ends every method.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/gridding/griddata.h"
#include "engine/gridding/gridding_detail.h"
#include "support/recording_progress.h"

using namespace orv::engine;
using orv::OperationCancelled;
using orv::test::RecordingProgress;

namespace {

// A wavy surface sampled at reproducible scattered points over [0, 10] x [0, 6],
// corners included.
std::vector<XYZ> Wavy(int n) {
    auto z = [](double x, double y) { return std::sin(0.7 * x) * std::cos(0.4 * y) + 0.1 * x * y; };
    std::vector<XYZ> pts{{0, 0, z(0, 0)}, {10, 0, z(10, 0)}, {0, 6, z(0, 6)}, {10, 6, z(10, 6)}};
    std::uint64_t s = 11;
    auto next = [&] {
        s = s * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<double>(s >> 11) * 0x1.0p-53;
    };
    for (int i = 0; i < n; ++i) {
        const double x = 10 * next(), y = 6 * next();
        pts.push_back({x, y, z(x, y)});
    }
    return pts;
}

GridDataOptions Options(int algorithm) {
    GridDataOptions o;
    o.Algorithm = algorithm;
    o.NumCols = 61, o.NumRows = 41;
    o.KrigNeighbors = 16;
    return o;
}

struct Method {
    int algorithm;
    const char* name;
};
const Method kMethods[] = {{kAlgInverseDistance, "inverse distance"},
                           {kAlgKriging, "kriging"},
                           {kAlgNearestNeighbor, "nearest neighbour"},
                           {kAlgPolyRegression, "regression"},
                           {kAlgTriangulation, "triangulation"}};

}  // namespace

// Every method: the nodes are the same bit for bit with a progress as without, and the
// progress hears the node rows from 0 to the row count in order, from the calling thread
// (on one thread, after each block of a few rows).
TEST(GriddingProgress, SameNodesAndRowsReportedInOrder) {
    const auto pts = Wavy(3000);
    for (const Method& m : kMethods) {
        for (const int threads : {0, 1}) {
            SCOPED_TRACE(std::string(m.name) + ", threads " + std::to_string(threads));
            GridDataOptions opt = Options(m.algorithm);
            opt.Threads = threads;
            const Grid plain = GridPoints(pts, opt);
            RecordingProgress progress;
            const Grid reported = GridPoints(pts, opt, nullptr, &progress);
            ASSERT_EQ(plain.z.size(), reported.z.size());
            for (std::size_t i = 0; i < plain.z.size(); ++i)
                ASSERT_EQ(plain.z[i], reported.z[i]) << "node " << i;
            EXPECT_TRUE(progress.InOrder());
            if (m.algorithm != kAlgTriangulation) {
                EXPECT_EQ(progress.reports.front().second, 41);
                if (threads == 1) {
                    EXPECT_GT(progress.reports.size(), 5u);  // block by block
                }
            }
        }
    }
}

// A stop asked for after the first block of rows ends every method with OperationCancelled.
TEST(GriddingProgress, AStopEndsEveryMethod) {
    const auto pts = Wavy(3000);
    for (const Method& m : kMethods) {
        SCOPED_TRACE(m.name);
        GridDataOptions opt = Options(m.algorithm);
        opt.Threads = 1;
        RecordingProgress progress(2);
        EXPECT_THROW(GridPoints(pts, opt, nullptr, &progress), OperationCancelled);
        EXPECT_EQ(progress.reports.size(), 2u);
        EXPECT_LT(progress.reports.back().first, progress.reports.back().second);
    }
}

// One triangulation of many points reports while the points go in, and a stop
// asked for then ends it before any node is written.
TEST(GriddingProgress, TriangulationStopsWhileInsertingPoints) {
    const auto pts = Wavy(100000);
    Grid g(121, 81, 0, 10, 0, 6);
    std::fill(g.z.begin(), g.z.end(), 7.0);
    RecordingProgress watched;
    Grid done = g;
    detail::GridTriangulation(pts, done, 2, 0, detail::TileChoice::Always, &watched);
    EXPECT_TRUE(watched.InOrder());
    // Several reports before the rows are rasterised (the last 30 %).
    const auto& r = watched.reports;
    const auto inserting = std::count_if(r.begin(), r.end(), [](const auto& rep) {
        return rep.first > 0 && rep.first < rep.second * 7 / 10;
    });
    EXPECT_GE(inserting, 4);
    RecordingProgress stop(3);
    EXPECT_THROW(detail::GridTriangulation(pts, g, 2, 0, detail::TileChoice::Always, &stop),
                 OperationCancelled);
    EXPECT_EQ(stop.reports.size(), 3u);
    EXPECT_TRUE(std::all_of(g.z.begin(), g.z.end(), [](double z) { return z == 7.0; }));
}

// Triangulation in tiles reports the tiles and stops between them; with one
// triangulation of all points it reports the bands of rows. Tiles that leave nodes to
// one triangulation of all points report that one from 0 again.
TEST(GriddingProgress, TriangulationTilesAndBands) {
    const auto pts = Wavy(20000);
    for (const std::size_t tilePoints : {std::size_t{0}, std::size_t{1200}}) {
        SCOPED_TRACE(tilePoints == 0 ? "one triangulation" : "tiles");
        Grid plain(121, 81, 0, 10, 0, 6), reported = plain, stopped = plain;
        detail::GridTriangulation(pts, plain, 1, tilePoints, detail::TileChoice::Always);
        RecordingProgress progress;
        detail::GridTriangulation(pts, reported, 1, tilePoints, detail::TileChoice::Always,
                                  &progress);
        EXPECT_EQ(plain.z, reported.z);
        const auto& r = progress.reports;
        std::size_t first = 0;
        while (first < r.size() && r[first].second == r.front().second)
            ++first;
        EXPECT_TRUE(progress.InOrder(0, first));
        if (first < r.size()) {
            EXPECT_TRUE(progress.InOrder(first));
        }
        EXPECT_GT(first, 4u);
        RecordingProgress stop(3);
        EXPECT_THROW(detail::GridTriangulation(pts, stopped, 1, tilePoints,
                                               detail::TileChoice::Always, &stop),
                     OperationCancelled);
    }
}
