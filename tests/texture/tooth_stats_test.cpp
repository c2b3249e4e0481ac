// Statistics of single teeth and the sort order.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "support/tempdir.h"
#include "texture/tooth_stats.h"
#include "texture_helpers.h"

namespace orv {
namespace {

ToothStatsOptions All(double minCusp = -1e9) {
    ToothStatsOptions o;
    o.minCuspHeight = minCusp;
    return o;
}

TEST(ToothStats, CellAreasAndVolumes) {
    // 2 x 2 flat at 1: one cell of area exactly 1; every cell adds its height.
    const XYZMatrix flat = test::MakeGrid(2, 2, 1, [](int, int) { return 1.0; });
    ToothStats s = MeasureTooth(flat, 1, All());
    EXPECT_DOUBLE_EQ(s.TotalSA, 1);
    EXPECT_DOUBLE_EQ(s.TotalVol, 4);
    EXPECT_DOUBLE_EQ(*s.TotalSAVolRat, 0.25);
    EXPECT_EQ(s.MaxHt, 1);
    // z00 = 1, the others 0: the mean of the two triangulations, (1 + sqrt 3) / 2 and sqrt 2.
    const XYZMatrix corner =
        test::MakeGrid(2, 2, 1, [](int i, int j) { return i == 1 && j == 1 ? 1.0 : 0.0; });
    s = MeasureTooth(corner, 1, All());
    EXPECT_DOUBLE_EQ(s.TotalSA, ((1 + std::sqrt(3.0)) / 2 + std::sqrt(2.0)) / 2);
    EXPECT_DOUBLE_EQ(s.TotalVol, 1);
}

TEST(ToothStats, CuspThresholdSkipsLowCells) {
    // 3 x 2: cell (1,1) has corners 0, 0, 0, 0 (below 0.1: nothing); cell (2,1) has one
    // corner at 0.1 (full area and its z00); the last column adds its heights anyway.
    auto h = [](int i, int j) { return i == 3 && j == 2 ? 0.1 : 0.0; };
    const XYZMatrix g = test::MakeGrid(3, 2, 1, h);
    ToothStatsOptions o = All(0.1);
    const ToothStats s = MeasureTooth(g, 0.1, o);
    const double cell2 =
        (0.5 * std::sqrt(1 + 0.0) + 0.5 * std::sqrt(1 + 0.01 + 0.01) + 0.5 * std::sqrt(1 + 0.01) +
         0.5 * std::sqrt(1 + 0.01)) /
        2;
    EXPECT_NEAR(s.TotalSA, cell2, 1e-12);
    EXPECT_DOUBLE_EQ(s.TotalVol, 0.1);  // z00 of cell (2,1) is 0; (3,2) adds 0.1
    // "Vol" alone: the sum of all heights
    ToothStatsOptions v;
    v.sa = v.saVolRat = v.maxHt = false;
    v.minCuspHeight = 10;
    EXPECT_DOUBLE_EQ(MeasureTooth(g, 0.1, v).TotalVol, 0.1);
}

TEST(ToothStats, VolumeFollowsOnlyTheAreaBox) {
    // 3 x 3 at 0.05 with a peak of 1 at (3,3): with "SA" the three low cells drop their
    // z00 from the volume; without it the volume is every height, whatever "SA/Vol" says.
    const XYZMatrix g =
        test::MakeGrid(3, 3, 1, [](int i, int j) { return i == 3 && j == 3 ? 1.0 : 0.05; });
    const double all = 8 * 0.05 + 1;
    struct Case {
        bool sa, vol, ratio;
        double volume;
        bool hasRatio;
    };
    for (const Case& c : {Case{true, true, true, all - 3 * 0.05, true},
                          Case{false, true, true, all, false},
                          Case{false, true, false, all, false},
                          Case{true, false, true, 0, false}}) {
        SCOPED_TRACE(testing::Message() << "sa " << c.sa << " vol " << c.vol << " ratio " << c.ratio);
        ToothStatsOptions o;
        o.sa = c.sa;
        o.vol = c.vol;
        o.saVolRat = c.ratio;
        o.minCuspHeight = 0.1;
        const ToothStats s = MeasureTooth(g, 1, o);
        EXPECT_NEAR(s.TotalVol, c.volume, 1e-12);
        EXPECT_EQ(s.TotalSAVolRat.has_value(), c.hasRatio);
        EXPECT_EQ(HasRatio(o), c.hasRatio);
    }
}

TEST(ToothStats, EmptyCellsTakeNoPart) {
    // A plane at 1 with one empty cell: no 9999 in either sum.
    const XYZMatrix g =
        test::MakeGrid(3, 3, 1, [](int i, int j) { return i == 2 && j == 2 ? kEmptyZ : 1.0; });
    const ToothStats s = MeasureTooth(g, 1, All());
    EXPECT_TRUE(s.hadEmptyCells);
    EXPECT_DOUBLE_EQ(s.TotalSA, 0);  // all four cells touch the empty one
    EXPECT_DOUBLE_EQ(s.TotalVol, 8);
}

TEST(ToothStats, TableAndUndefinedRatio) {
    const test::TempDir dir;
    const std::string path = dir.file("toothstats.csv");
    ToothStats a;
    a.MaxHt = 2;
    a.TotalSA = 3;
    a.TotalVol = 4;
    a.TotalSAVolRat = 0.75;
    ToothStats b;  // volume 0: no ratio
    WriteToothStatsTable(path, All(), {a, b});
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(),
              "\"ToothNo\",\"MaxHt\",\"TotalSA\",\"TotalVol\",\"TotalSAVolRat\",\r\n"
              "\"1\",2,3,4,.75,\r\n\"2\",0,0,0,,\r\n");
    ToothStatsOptions only;
    only.sa = only.vol = only.saVolRat = false;
    WriteToothStatsTable(path, only, {a});
    std::ifstream in2(path, std::ios::binary);
    std::stringstream t2;
    t2 << in2.rdbuf();
    EXPECT_EQ(t2.str(), "\"ToothNo\",\"MaxHt\",\r\n\"1\",2,\r\n");
}

TEST(ToothStats, SortOrderAscending) {
    EXPECT_EQ(SortOrder({5, 1, 4, 2, 3}), (std::vector<std::int64_t>{2, 4, 5, 3, 1}));
    EXPECT_EQ(SortOrder({7}), (std::vector<std::int64_t>{1}));
    EXPECT_TRUE(SortOrder({}).empty());
}

}  // namespace
}  // namespace orv
