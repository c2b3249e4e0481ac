#include "pointcloud/core/nearest.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <sstream>

#include "platform/core/errors.h"
#include "shared/textio.h"
#include "support/tempdir.h"

namespace orv {
namespace {

TEST(Nearest, WorkedExampleGivesItsLogLine) {
    // The nearer point lies in the next cell, but the cube of ring 1 reaches only 0.25
    // beyond the point: the search stops at ring 2.
    const std::vector<XYZPoint> a{{0, 0, 0}}, b{{0.3, 0, 0}, {1, 0, 0}};
    for (const NearestResult& r : {NearestDistances(a, b, 0.25), NearestDistancesByCells(a, b, 0.25)}) {
        EXPECT_EQ(NearestLogText(r), "1,0,0,0,.5,.5,.5,.3,2\r\n");
        EXPECT_EQ(NearestDistanceFileText(a, r), "0,0,0,.3\r\n");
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
    const NearestResult r = NearestDistances(a, b, 0.25);
    std::ostringstream file, log;
    for (std::size_t n = 0; n < a.size(); ++n)
        WriteForm(file).Num(a[n].x).Num(a[n].y).Num(a[n].z).Num(r.distance[n]).EndLine();
    for (const auto& l : r.log)
        WriteForm(log).Num(static_cast<double>(l.point)).Num(l.x).Num(l.y).Num(l.z).Num(l.fx)
            .Num(l.fy).Num(l.fz).Num(l.distance).Num(static_cast<double>(l.ring)).EndLine();
    EXPECT_EQ(NearestDistanceFileText(a, r), file.str());
    EXPECT_EQ(NearestLogText(r), log.str());
}

TEST(Nearest, WrittenFilesHoldEveryLineInOrderAcrossWriteRounds) {
    // More records than the writers format in one round, built by hand (no search): the
    // files hold the same bytes as the texts and as the write form line by line.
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
    EXPECT_EQ(NearestDistanceFileText(a, r), file.str());
    EXPECT_EQ(NearestLogText(r), log.str());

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
    const NearestResult r = NearestDistances(top, bottom, 0.25);
    ASSERT_EQ(r.distance.size(), top.size());
    for (double d : r.distance)
        EXPECT_NEAR(d, std::sqrt(0.5 * 0.5 + 0.01 * 0.01 + 0.02 * 0.02), 1e-12);
    std::vector<int> seen(top.size(), 0);
    for (const auto& l : r.log)
        ++seen[static_cast<std::size_t>(l.point - 1)];
    EXPECT_EQ(std::count(seen.begin(), seen.end(), 1), static_cast<long>(top.size()));
    // Identical clouds: every distance 0, every search done in the point's own cell.
    const NearestResult same = NearestDistances(top, top, 0.25);
    for (const auto& l : same.log) {
        EXPECT_EQ(l.distance, 0);
        EXPECT_EQ(l.ring, 0);
    }
}

TEST(Nearest, LogVisitsCellsLayerByLayerAndTheFileKeepsInputOrder) {
    const std::vector<XYZPoint> a{{0.9, 0.1, 0.6}, {0.1, 0.1, 0.1}, {0.1, 0.9, 0.1}, {0.6, 0.1, 0.1}};
    const std::vector<XYZPoint> b{{0, 0, 0}};
    const NearestResult r = NearestDistances(a, b, 0.5);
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
            const NearestResult fast = NearestDistances(a, b, bin);
            const NearestResult slow = NearestDistancesByCells(a, b, bin);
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
    EXPECT_THROW(NearestDistances(one, {}, 0.25), UserError);  // would search forever
    EXPECT_THROW(NearestDistances({}, one, 0.25), UserError);
    EXPECT_THROW(NearestDistances(one, one, 0), UserError);
    EXPECT_THROW(NearestDistances(one, one, -0.25), UserError);
    EXPECT_THROW(NearestDistances(one, {{1e300, 1e300, 1e300}}, 1e-300), UserError);
}

TEST(Nearest, CloudsAMillionOrMoreApartStillFindTheirDistance) {
    // Distances at and above the old "nothing found" value of 1,000,000 searched for ever.
    const std::vector<XYZPoint> a{{0, 0, 0}};
    for (double gap : {1e6, 2.5e6, 3e9}) {
        SCOPED_TRACE(gap);
        const std::vector<XYZPoint> b{{gap, 0, 0}};
        for (const NearestResult& r :
             {NearestDistances(a, b, 1e6), NearestDistancesByCells(a, b, 1e6)}) {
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
    const NearestResult r = NearestDistances(a, b, 0.1);
    const NearestResult s = NearestDistancesByCells(a, b, 0.1);
    for (std::size_t n = 0; n < a.size(); ++n) {
        EXPECT_NEAR(r.distance[n], 0.05, 1e-9);
        EXPECT_EQ(r.log[n].ring, s.log[n].ring);
    }
}

}  // namespace
}  // namespace orv
