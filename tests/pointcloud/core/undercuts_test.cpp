#include "pointcloud/core/undercuts.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/core/errors.h"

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
    const std::vector<XYZPoint> pts{{0.05, 0.95, 1}, {0.05, 0.05, 2}, {0.06, 0.06, 3}, {0.55, 0.05, 4}};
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

TEST(Undercuts, Names) {
    EXPECT_DOUBLE_EQ(DefaultUndercutThreshold(0.02), 0.08);
    EXPECT_DOUBLE_EQ(DefaultUndercutThreshold(0.018), 0.072);
    EXPECT_EQ(UndercutStemFromTexts(UndercutRule::Threshold, "0.080", "0.020", false), "-uct080_020");
    EXPECT_EQ(UndercutStemFromTexts(UndercutRule::Proportion, "0.9", "0.020", true), "-ucp0.9_020m");
    struct Case {
        double v;
        const char* text;
    } cases[] = {{0.05, "50"}, {0.02, "20"}, {0.018, "18"}, {0.072, "72"}, {0.1, "100"},
                 {0.25, "250"}, {0.9, "900"}, {1.25, "1250"}, {1.5, "1500"}};
    for (const auto& c : cases)
        EXPECT_EQ(UndercutNumberText(c.v), c.text) << c.v;
    EXPECT_EQ(UndercutStemFromValues(UndercutRule::Threshold, 0.072, 0.018, false), "-uct72_18");
    EXPECT_EQ(UndercutStemFromValues(UndercutRule::Threshold, 0.072, 0.018, true), "-uct72_18m");
}

}  // namespace
}  // namespace orv
