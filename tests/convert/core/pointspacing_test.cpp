// The points' spacing and what it makes of the settings of a point conversion.
#include "convert/core/pointspacing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <utility>

#include "support/peak_memory.h"
#include "support/recording_progress.h"
#include "support/scatter.h"

namespace orv::test {
namespace {

// A lattice of nx x ny points `h` apart on the plane z = slope * x, listed `copies` times.
std::vector<XYZPoint> Lattice(int nx, int ny, double h, double slope = 0, int copies = 1) {
    std::vector<XYZPoint> p;
    for (int k = 0; k < copies; ++k)
        for (int r = 0; r < ny; ++r)
            for (int c = 0; c < nx; ++c)
                p.push_back({c * h, r * h, slope * c * h});
    return p;
}

TEST(PointSpacing, IsTheMedianDistanceToTheNearestOtherPoint) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    std::vector<XYZPoint> twoLayers = Lattice(20, 20, 0.1);
    for (auto p : Lattice(20, 20, 0.1)) {
        p.z = 1;  // a second sheet right above the first
        twoLayers.push_back(p);
    }
    std::vector<XYZPoint> withNan = Lattice(10, 10, 0.05);
    withNan.push_back({nan, 0, 0});
    withNan.push_back({0.01, 0.01, std::numeric_limits<double>::infinity()});
    // A wall: columns of points 0.01 above each other, the columns 0.2 apart.
    std::vector<XYZPoint> wall;
    for (int c = 0; c < 30; ++c)
        for (int k = 0; k < 30; ++k)
            wall.push_back({c * 0.2, 0, k * 0.01});
    struct Case {
        const char* what;
        std::vector<XYZPoint> points;
        double spacing;
    } cases[] = {
        {"a lattice", Lattice(30, 20, 0.02), 0.02},
        {"each point listed three times", Lattice(30, 20, 0.02, 0, 3), 0.02},
        {"two sheets a unit apart", twoLayers, 0.1},
        {"a plane at 45 degrees", Lattice(30, 30, 0.1, 1), 0.1},
        {"a steeper slope: across it", Lattice(30, 30, 0.1, 3), 0.1},
        {"points that are not finite left out", withNan, 0.05},
        {"a wall: the columns, not the points up them", wall, 0.2},
        {"two points", {{0, 0, 0}, {3, 4, 0}}, 5},
        {"two points one steeply above the other", {{0, 0, 0}, {3, 4, 5.5}}, 0},
        {"one point", {{1, 2, 3}}, 0},
        {"one point twice", {{1, 2, 3}, {1, 2, 3}}, 0},
        {"none", {}, 0},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(PointSpacing(c.points), c.spacing, 1e-12) << c.what;
}

// The spacing as defined, point by point: the nearest other point in x and y within 45
// degrees, among the 1024 nearest (the point itself and points at its x and y counted).
double SpacingByDefinition(const std::vector<XYZPoint>& points) {
    std::vector<double> nearest;
    std::vector<std::pair<double, double>> byDistance;  // squared distance, height difference
    for (const XYZPoint& q : points) {
        byDistance.clear();
        for (const XYZPoint& p : points)
            byDistance.emplace_back((p.x - q.x) * (p.x - q.x) + (p.y - q.y) * (p.y - q.y),
                                    p.z - q.z);
        const std::size_t k = std::min<std::size_t>(1024, byDistance.size());
        std::partial_sort(byDistance.begin(), byDistance.begin() + static_cast<std::ptrdiff_t>(k),
                          byDistance.end());
        for (std::size_t i = 0; i < k; ++i) {
            const double d = std::sqrt(byDistance[i].first);
            if (d > 0 && std::abs(byDistance[i].second) <= d) {
                nearest.push_back(d);
                break;
            }
        }
    }
    if (nearest.empty()) return 0;
    std::nth_element(nearest.begin(),
                     nearest.begin() + static_cast<std::ptrdiff_t>(nearest.size() / 2),
                     nearest.end());
    return nearest[nearest.size() / 2];
}

// Clouds where the search has to look past many points: noise in z as large as the
// spacing or far larger, points stacked at one x and y (no-data records "0 0 0" among
// them, more than 1024), each point's answer as the definition gives it.
TEST(PointSpacing, AgreesWithTheDefinitionOnNoisyAndStackedClouds) {
    Scatter s{5};
    std::vector<XYZPoint> flat, steep;
    for (int i = 0; i < 3000; ++i)
        flat.push_back({s.Next() * 2, s.Next() * 2, s.Next() * 0.2});
    for (int i = 0; i < 3000; ++i)
        steep.push_back({s.Next(), s.Next(), s.Next() * 2});
    // A jittered lattice 0.1 apart from (1, 1), a stack of 500 points rising 0.01 apart
    // over the middle of one of its cells, and 1500 no-data records.
    std::vector<XYZPoint> stacks;
    for (int r = 0; r < 15; ++r)
        for (int c = 0; c < 15; ++c)
            stacks.push_back({1 + c * 0.1 + (s.Next() - 0.5) * 0.02,
                              1 + r * 0.1 + (s.Next() - 0.5) * 0.02, (s.Next() - 0.5) * 0.02});
    for (int k = 0; k < 500; ++k)
        stacks.push_back({1.75, 1.75, k * 0.01});
    stacks.insert(stacks.begin() + 100, 1500, XYZPoint{0, 0, 0});
    for (const auto& [what, cloud] :
         {std::pair{"flat", flat}, std::pair{"steep", steep}, std::pair{"stacks", stacks}}) {
        const double expected = SpacingByDefinition(cloud);
        EXPECT_GT(expected, 0) << what;
        EXPECT_EQ(PointSpacing(cloud), expected) << what;
    }
}

// Over 50,000 points the median is taken over a sample: on a lattice it is still the
// lattice's spacing, no-data records change nothing, and one point listed 80,000 times
// has no neighbour.
TEST(PointSpacing, LargeAndDegenerateClouds) {
    std::vector<XYZPoint> lattice;  // 300 x 300 on a curved surface, 0.02 apart
    for (int r = 0; r < 300; ++r)
        for (int c = 0; c < 300; ++c)
            lattice.push_back({c * 0.02, r * 0.02, 0.3 * std::sin(c * 0.02) * std::cos(r * 0.014)});
    std::vector<XYZPoint> noData;  // the lattice with 50,000 "0 0 0" records spread through it
    for (std::size_t i = 0; i < lattice.size(); ++i) {
        noData.push_back({lattice[i].x + 1, lattice[i].y + 1, lattice[i].z});
        if (i % 9 < 5) noData.push_back({0, 0, 0});
    }
    std::vector<XYZPoint> repeated(80000, XYZPoint{1.5, 2.5, 0.25});
    repeated.push_back({1.52, 2.5, 0.25});
    struct Case {
        const char* what;
        std::vector<XYZPoint> points;
        double spacing;
    } cases[] = {
        {"a lattice", lattice, 0.02},
        {"no-data records", noData, 0.02},
        {"one point 80,000 times", std::vector<XYZPoint>(80000, XYZPoint{1.5, 2.5, 0.25}), 0},
        // only the point beside has a neighbour
        {"one point 80,000 times, one beside it", repeated, 0.02},
    };
    for (auto& c : cases)
        EXPECT_NEAR(PointSpacing(std::move(c.points)), c.spacing, 1e-12) << c.what;
}

// Over 50,000 points the figure is the median of a sample: a distance within which 49 to
// 51 % of all the points have their nearest neighbour beside them. Where the distances
// jump at the middle (two lattices, one 0.09878 apart and one 0.10025 apart, as a mesh
// whose edges come in two lengths) it lies on the side of the jump that holds that share.
TEST(PointSpacing, ASampledFigureLiesBetweenThe49thAnd51stPercentile) {
    // `fine` points of the finer lattice, the rest of 60,000 on the coarser one beside it.
    auto twoLattices = [](int fine) {
        std::vector<XYZPoint> p;
        auto lattice = [&](int count, double h, double x0) {
            const int side = static_cast<int>(std::ceil(std::sqrt(count)));
            for (int k = 0; k < count; ++k)
                p.push_back({x0 + (k % side) * h, (k / side) * h, 0.001 * (k % 7)});
        };
        lattice(fine, 0.09878, 0);
        lattice(60000 - fine, 0.10025, 40);
        return p;
    };
    struct Case {
        double fineShare;
        double spacing;  // 0: either
    } cases[] = {{0.45, 0.10025}, {0.485, 0.10025}, {0.5, 0}, {0.515, 0.09878}, {0.55, 0.09878}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fineShare);
        const double s = PointSpacing(twoLattices(static_cast<int>(c.fineShare * 60000)));
        if (c.spacing != 0)
            EXPECT_NEAR(s, c.spacing, 1e-12);
        else
            EXPECT_TRUE(std::fabs(s - 0.09878) < 1e-12 || std::fabs(s - 0.10025) < 1e-12) << s;
    }
}

// The pass reports its progress from 0 to the end, stops when asked, and works on the
// points it is given: it keeps no second copy of them.
TEST(PointSpacing, ReportsProgressStopsAndKeepsNoCopy) {
    std::vector<XYZPoint> cloud;
    Scatter s{7};
    for (int i = 0; i < 1000000; ++i)
        cloud.push_back({s.Next() * 10, s.Next() * 10, s.Next() * 0.1});
    {
        RecordingProgress progress;
        EXPECT_GT(PointSpacing(cloud, &progress), 0);
        EXPECT_TRUE(progress.InOrder());
        EXPECT_GT(progress.reports.size(), 10u);
    }
    {
        RecordingProgress stop(3);
        EXPECT_THROW(PointSpacing(cloud, &stop), OperationCancelled);
    }
    [[maybe_unused]] const double bytes = static_cast<double>(cloud.size() * sizeof(XYZPoint));
    [[maybe_unused]] const double rise = PeakRise([&] { PointSpacing(std::move(cloud)); });
    ASSERT_NE(rise, -1.0) << "the peak of the resident memory cannot be reset";
#if !ORV_TEST_ASAN  // the sanitizer keeps what is freed for a while and adds its shadow
    EXPECT_LT(rise, 0.25 * bytes) << rise << " bytes over points of " << bytes;
#endif
}

TEST(PointSpacing, SettingsLieAStepAboveOnTwoDigits) {
    struct Case {
        double spacing, setting;
    } cases[] = {{0.0876, 0.088}, {0.02, 0.021}, {0.48 - 0.46, 0.021}, {0.122, 0.13}, {0.125, 0.13},
                 {0.13, 0.14},    {5.2, 5.3},    {0.0004, 0.00041},    {12, 13},      {0, 0},
                 {-1, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(SettingForSpacing(c.spacing), c.setting) << c.spacing;
        if (c.spacing > 0) {
            EXPECT_FALSE(FinerThanSpacing(c.setting, c.spacing)) << c.spacing;
        }
    }
    EXPECT_EQ(SpacingFigure(0.12217), "0.122");
    EXPECT_EQ(SpacingFigure(0.0876543), "0.0877");
    EXPECT_EQ(SpacingFigure(5.2345), "5.23");
}

TEST(PointSpacing, DefaultsFollowTheSpacingAndKeptSettingsAreNamed) {
    struct Case {
        const char* what;
        SpacingCheck check;
        double radius, bin;
        // Texts the warning holds; none: no warning. A fixed array rather than a vector:
        // with a vector, gcc 12 at -O3 takes the case's strings for unset on the path where
        // the vector's allocation throws (a false -Wmaybe-uninitialized).
        std::array<const char*, 4> warns;
        const char* note;  // a text the note holds; nullptr: no note
    } cases[] = {
        {"the default interval on a mesh of 0.125",
         {"t.stl", 0.122, 0.03, true, true, 0.018, true, 0.045},
         0.13,
         0.13,
         {"The points of t.stl are about 0.122 apart.", "The grid interval 0.03 is finer",
          "at least 0.13", "will be used instead"},
         "the undercut search radius 0.13 (the interval gives 0.018) and the outline bin size "
         "0.13 (the interval gives 0.045) were used."},
        {"defaults at or above the spacing are kept",
         {"t.stl", 0.122, 0.25, true, true, 0.15, true, 0.375},
         0.15,
         0.375,
         {},
         nullptr},
        {"only the radius falls short",
         {"t.stl", 0.122, 0.115, true, true, 0.069, true, 0.1725},
         0.13,
         0.1725,
         {},
         "the undercut search radius 0.13 (the interval gives 0.069) was used."},
        {"typed settings are kept and named",
         {"t.stl", 0.122, 0.2, false, true, 0.018, true, 0.045},
         0.018,
         0.045,
         {"The undercut search radius 0.018 is finer", "The blanking outline's bin size 0.045",
          "radius of at least 0.13", "tick \"Use default settings\""},
         nullptr},
        {"an interval from the data is not questioned",
         {"t.txt", 0.05, 0, true, true, 0.03, false, 0.075},
         0.051,
         0.075,
         {},
         "radius 0.051 (the interval gives 0.03) was used."},
        {"stages off: the interval alone",
         {"t.txt", 0.122, 0.1, true, false, 0.06, false, 0.15},
         0.06,
         0.15,
         {"The grid interval 0.1 is finer", "at least 0.13."},
         nullptr},
        {"no spacing (one point)",
         {"t.txt", 0, 0.03, false, true, 0.018, true, 0.045},
         0.018,
         0.045,
         {},
         nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const SpacingPlan p = PlanForSpacing(c.check);
        EXPECT_EQ(p.radius, c.radius);
        EXPECT_EQ(p.outlineBin, c.bin);
        EXPECT_EQ(p.radiusRaised, p.radius != c.check.radius);
        EXPECT_EQ(p.binRaised, p.outlineBin != c.check.outlineBin);
        EXPECT_EQ(p.warning.empty(), c.warns[0] == nullptr) << p.warning;
        for (const char* text : c.warns)
            if (text) {
                EXPECT_NE(p.warning.find(text), std::string::npos) << text << "\n" << p.warning;
            }
        if (c.note) {
            EXPECT_NE(p.note.find(c.note), std::string::npos) << p.note;
        } else {
            EXPECT_EQ(p.note, "");
        }
    }
}

}  // namespace
}  // namespace orv::test
