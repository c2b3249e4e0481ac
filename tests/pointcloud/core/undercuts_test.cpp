#include "pointcloud/core/undercuts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "platform/core/errors.h"
#include "shared/numtext.h"
#include "support/recording_progress.h"
#include "support/scatter.h"

namespace orv {
namespace {

// The judgement with a progress nobody watches.
UndercutResult Judge(const std::vector<XYZPoint>& points, const UndercutSettings& s) {
    Progress quiet;
    return RemoveUndercutPoints(points, s, quiet);
}

// A flat surface at height `top` on a 0.01 grid over [0, 0.3]^2, and under its middle a
// second, lower layer (an overhang seen from above) at height `low`, offset by half a
// step so no point sits exactly under another.
struct Overhang {
    std::vector<XYZPoint> points;
    std::vector<XYZPoint> under;
};
Overhang MakeOverhang(double top, double low) {
    Overhang o;
    for (int i = 0; i <= 30; ++i)
        for (int j = 0; j <= 30; ++j)
            o.points.push_back({i * 0.01, j * 0.01, top});
    for (int i = 10; i < 20; ++i)
        for (int j = 10; j < 20; ++j) {
            XYZPoint p{i * 0.01 + 0.005, j * 0.01 + 0.005, low};
            o.points.push_back(p);
            o.under.push_back(p);
        }
    return o;
}

bool SamePoints(std::vector<XYZPoint> a, std::vector<XYZPoint> b) {
    auto less = [](const XYZPoint& p, const XYZPoint& q) {
        return std::tie(p.x, p.y, p.z) < std::tie(q.x, q.y, q.z);
    };
    std::sort(a.begin(), a.end(), less);
    std::sort(b.begin(), b.end(), less);
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](auto& p, auto& q) {
               return p.x == q.x && p.y == q.y && p.z == q.z;
           });
}

TEST(Undercuts, BothRulesRejectExactlyTheOverhang) {
    struct Case {
        const char* name;
        UndercutRule rule;
        double top, low;
    } cases[] = {
        {"threshold", UndercutRule::Threshold, 0.0, -0.1},
        {"proportion", UndercutRule::Proportion, 1.0, 0.5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Overhang o = MakeOverhang(c.top, c.low);
        UndercutSettings s;
        s.radius = 0.02;
        s.binSize = 0.02;
        s.rule = c.rule;
        s.threshold = 0.08;
        s.proportion = 0.9;
        const UndercutResult r = Judge(o.points, s);
        EXPECT_TRUE(SamePoints(r.rejected, o.under));
        EXPECT_EQ(r.kept.size() + r.rejected.size(), o.points.size());
        EXPECT_FALSE(r.radiusGrew);
    }
}

TEST(Undercuts, TestsAreStrictAtTheirBounds) {
    // Two points 0.001 apart in x: the lower one exactly t (or exactly q * top) below.
    UndercutSettings s;
    s.radius = 0.02;
    s.binSize = 0.02;
    s.threshold = 0.25;
    const std::vector<XYZPoint> pts{{0.1, 0.1, 1.0}, {0.101, 0.1, 0.75}};
    EXPECT_TRUE(Judge(pts, s).rejected.empty());
    s.threshold = 0.2499;
    EXPECT_EQ(Judge(pts, s).rejected.size(), 1u);

    s.rule = UndercutRule::Proportion;
    s.proportion = 0.75;
    EXPECT_TRUE(Judge(pts, s).rejected.empty());
    // A neighbourhood whose top is negative rejects everything, the top included.
    const std::vector<XYZPoint> neg{{0.1, 0.1, -1.0}};
    s.proportion = 0.9;
    EXPECT_EQ(Judge(neg, s).rejected.size(), 1u);

    // A point exactly r away in x is not a neighbour: the lower point keeps itself.
    s.rule = UndercutRule::Threshold;
    s.threshold = 0.05;
    s.radius = 0.001;
    s.binSize = 0.001;
    const std::vector<XYZPoint> edge{{0.25, 0.25, 1.0}, {0.25 + 0.001, 0.25, 0.0}};
    const auto r = Judge(edge, s);
    EXPECT_TRUE(r.rejected.empty());
}

TEST(Undercuts, OutputIsInBinOrderWithInputOrderInsideABin) {
    UndercutSettings s;
    s.radius = 0.1;
    s.binSize = 0.1;
    s.threshold = 10;
    // Listed with descending y; the second and third share a bin.
    const std::vector<XYZPoint> pts{
        {0.05, 0.95, 1}, {0.05, 0.05, 2}, {0.06, 0.06, 3}, {0.55, 0.05, 4}};
    const auto r = Judge(pts, s);
    ASSERT_EQ(r.kept.size(), 4u);
    EXPECT_EQ(r.kept[0].z, 2);
    EXPECT_EQ(r.kept[1].z, 3);
    EXPECT_EQ(r.kept[2].z, 4);
    EXPECT_EQ(r.kept[3].z, 1);
}

TEST(Undercuts, RefusesInputsThatCannotBeJudgedOrWouldNeverEnd) {
    const std::vector<XYZPoint> pts{{1, 1, 1}, {1.5, 1, 0}};
    UndercutSettings s;
    struct Case {
        const char* name;
        double radius, bin, growth;
        bool always;
    } cases[] = {
        {"zero radius", 0, 0.03, 0.25, true},
        {"negative radius", -0.02, 0.03, 0.25, false},
        {"zero bin", 0.02, 0, 0.25, true},
        // Smaller than the spacing of doubles at x = 1: the point is not its own neighbour
        // and growing by a quarter of it would take forever.
        {"radius below resolution", 1e-300, 1e-3, 0.25, true},
        {"no growth", 1e-300, 1e-3, 0.0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        s.radius = c.radius;
        s.binSize = c.bin;
        s.growth = c.growth;
        s.alwaysFindNeighbour = c.always;
        EXPECT_THROW(Judge(pts, s), UserError);
    }
    EXPECT_THROW(Judge({}, UndercutSettings{}), UserError);
}

TEST(Undercuts, AnEmptyWindowGrowsTheRadiusWhenAsked) {
    // With a radius below the coordinates' resolution the point is not its own neighbour;
    // the growth (a usable step) finds its neighbours.
    const std::vector<XYZPoint> pts{{1, 1, 1}, {1.00005, 1, 0}};
    UndercutSettings s;
    s.radius = 1e-17;
    s.binSize = 1e-4;
    s.growth = 1e13;  // steps of 1e-4
    s.threshold = 0.5;
    const auto r = Judge(pts, s);
    EXPECT_TRUE(r.radiusGrew);
    ASSERT_EQ(r.rejected.size(), 1u);
    EXPECT_EQ(r.rejected[0].z, 0);
    s.alwaysFindNeighbour = false;  // nothing found: the top is -1,000,000, nothing rejected
    EXPECT_TRUE(Judge(pts, s).rejected.empty());
}

// The judgement read as stated, point by point over the whole cloud: each point against
// every point of the (2w + 1) x (2w + 1) bins around its own, the radius growing where the
// window is empty and carrying over to the later points of the bin.
UndercutResult JudgeByReading(const std::vector<XYZPoint>& points, const UndercutSettings& s) {
    const double b = s.binSize;
    double xmin = points[0].x, xmax = xmin, ymin = points[0].y, ymax = ymin;
    for (const auto& p : points) {
        xmin = std::min(xmin, p.x), xmax = std::max(xmax, p.x);
        ymin = std::min(ymin, p.y), ymax = std::max(ymax, p.y);
    }
    const double x0 = b * std::floor(xmin / b), y0 = b * std::floor(ymin / b);
    auto count = [b](double from, double extreme) {
        return std::llround(RoundHalfEven((b * (std::floor(extreme / b) + 2) - from) / b, 8));
    };
    auto place = [b](double v, double from, long long bins) {
        const auto k = static_cast<long long>(std::floor(RoundHalfEven(v - from, 8) / b));
        return std::clamp(1 + k, 1LL, bins);
    };
    const long long nx = count(x0, xmax), ny = count(y0, ymax);
    std::vector<std::pair<long long, long long>> bin;  // (row, column) of each point
    for (const XYZPoint& p : points)
        bin.emplace_back(place(p.y, y0, ny), place(p.x, x0, nx));
    std::vector<std::size_t> order(points.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t i, std::size_t j) { return bin[i] < bin[j]; });
    UndercutResult r;
    double radius = s.radius;
    for (std::size_t k = 0; k < order.size(); ++k) {
        const std::size_t i = order[k];
        const XYZPoint& p = points[i];
        if (k == 0 || bin[i] != bin[order[k - 1]]) radius = s.radius;
        double top = -1000000;
        for (;;) {
            const long long w = std::max(1LL, static_cast<long long>(std::floor(radius / b)));
            bool found = false;
            for (std::size_t j = 0; j < points.size(); ++j) {
                const XYZPoint& q = points[j];
                if (std::abs(bin[j].first - bin[i].first) > w ||
                    std::abs(bin[j].second - bin[i].second) > w)
                    continue;
                if (p.x - radius < q.x && q.x < p.x + radius && p.y - radius < q.y &&
                    q.y < p.y + radius) {
                    found = true;
                    top = std::max(top, q.z);
                }
            }
            if (found || !s.alwaysFindNeighbour) break;
            radius += s.growth * s.radius;
            r.radiusGrew = true;
        }
        const bool reject =
            s.rule == UndercutRule::Threshold ? top - s.threshold > p.z : p.z < s.proportion * top;
        (reject ? r.rejected : r.kept).push_back(p);
    }
    return r;
}

bool SameInOrder(const std::vector<XYZPoint>& a, const std::vector<XYZPoint>& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](auto& p, auto& q) {
               return p.x == q.x && p.y == q.y && p.z == q.z;
           });
}

// Points that share an x and a y (a scanner's "0 0 0" records, a point listed again with
// another height) are judged as one place: the same points kept and rejected, in the same
// order, as the reading finds, however many share it.
TEST(Undercuts, PointsSharingAPlaceAreJudgedAsTheReadingJudgesThem) {
    test::Scatter r{3};
    auto lattice = [&](int side, double h) {
        std::vector<XYZPoint> p;
        for (int i = 0; i < side; ++i)
            for (int j = 0; j < side; ++j)
                p.push_back({0.1 + i * h, 0.1 + j * h, 0.3 * std::sin(i * 0.4) + 0.05 * r.Next()});
        return p;
    };
    std::vector<XYZPoint> zeros = lattice(20, 0.01);  // no-data records inside the lattice
    for (int k = 0; k < 300; ++k)
        zeros.insert(zeros.begin() + 2 * k, XYZPoint{0.15, 0.15, 0});
    std::vector<XYZPoint> relisted;  // every point listed one to four times, other heights
    for (const XYZPoint& p : lattice(15, 0.013)) {
        const int copies = 1 + static_cast<int>(r.Next() * 4);
        for (int c = 0; c < copies; ++c)
            relisted.push_back({p.x, p.y, p.z - 0.1 * c * r.Next()});
    }
    std::vector<XYZPoint> onBinEdges;  // stacks on the lines between bins, signed zeros
    for (int i = -3; i <= 3; ++i)
        for (int j = -3; j <= 3; ++j)
            for (int c = 0; c < 5; ++c)
                onBinEdges.push_back({i * 0.02 + (i == 0 && c % 2 ? -0.0 : 0.0), j * 0.02,
                                      c * 0.03 - 0.5 * (i == j)});
    std::vector<XYZPoint> tiny{{1, 1, 1}, {1.00005, 1, 0}, {1.00005, 1, 0.5}, {1, 1, 0.2}};
    UndercutSettings dflt = DefaultUndercutSettings(0.02, true);
    UndercutSettings wide = dflt;
    wide.radius = 0.047, wide.binSize = 0.015;  // windows reaching two bins out
    UndercutSettings proportion = dflt;
    proportion.rule = UndercutRule::Proportion, proportion.proportion = 0.9,
    proportion.binSize = 0.011;
    UndercutSettings grows;  // below the coordinates' resolution: each bin's radius grows
    grows.radius = 1e-17, grows.binSize = 1e-4, grows.growth = 1e13, grows.threshold = 0.3;
    struct Case {
        const char* name;
        const std::vector<XYZPoint>& points;
        UndercutSettings s;
    } cases[] = {
        {"300 no-data records, defaults", zeros, dflt},
        {"300 no-data records, wide windows", zeros, wide},
        {"points listed again, defaults", relisted, dflt},
        {"points listed again, proportion", relisted, proportion},
        {"stacks on bin edges", onBinEdges, dflt},
        {"stacks on bin edges, wide windows", onBinEdges, wide},
        {"a growing radius", tiny, grows},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const UndercutResult want = JudgeByReading(c.points, c.s);
        const UndercutResult got = Judge(c.points, c.s);
        EXPECT_TRUE(SameInOrder(got.kept, want.kept));
        EXPECT_TRUE(SameInOrder(got.rejected, want.rejected));
        EXPECT_EQ(got.radiusGrew, want.radiusGrew);
        EXPECT_FALSE(want.rejected.empty());
        EXPECT_FALSE(want.kept.empty());
    }
}

// However the points lie (here all in one row of bins, a tenth of them one no-data place)
// the judgement reports its progress from the thread that called it, from 0 to the end,
// many times over, and stops when asked between two reports: a window repaints and hears
// Esc throughout.
TEST(Undercuts, ReportsOftenAndStopsWhenAsked) {
    test::Scatter r{11};
    std::vector<XYZPoint> row;
    for (int k = 0; k < 200000; ++k) {
        row.push_back({r.Next() * 100, r.Next() * 0.01, r.Next()});
        if (k % 10 == 0) row.push_back({0, 0, 0});
    }
    const UndercutSettings s = DefaultUndercutSettings(0.02, true);
    {
        test::RecordingProgress progress;
        RemoveUndercutPoints(row, s, progress);
        EXPECT_TRUE(progress.InOrder());
        EXPECT_GE(progress.reports.size(), 4u);
    }
    test::RecordingProgress stop(2);
    EXPECT_THROW(RemoveUndercutPoints(row, s, stop), OperationCancelled);
    EXPECT_EQ(stop.reports.size(), 2u);
}

TEST(Undercuts, Names) {
    EXPECT_DOUBLE_EQ(DefaultUndercutThreshold(0.02), 0.08);
    EXPECT_DOUBLE_EQ(DefaultUndercutThreshold(0.018), 0.072);
    EXPECT_EQ(UndercutStemFromTexts(UndercutRule::Threshold, "0.080", "0.020", false),
              "-uct080_020");
    EXPECT_EQ(UndercutStemFromTexts(UndercutRule::Proportion, "0.9", "0.020", true),
              "-ucp0.9_020m");
    struct Case {
        double v;
        const char* text;
    } cases[] = {{0.05, "50"},  {0.02, "20"}, {0.018, "18"},  {0.072, "72"}, {0.1, "100"},
                 {0.25, "250"}, {0.9, "900"}, {1.25, "1250"}, {1.5, "1500"}};
    for (const auto& c : cases)
        EXPECT_EQ(UndercutNumberText(c.v), c.text) << c.v;
    EXPECT_EQ(UndercutStemFromValues(UndercutRule::Threshold, 0.072, 0.018, false), "-uct72_18");
    EXPECT_EQ(UndercutStemFromValues(UndercutRule::Threshold, 0.072, 0.018, true), "-uct72_18m");
}

}  // namespace
}  // namespace orv
