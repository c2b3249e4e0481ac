// The Laplacian and the peak map of the work matrix.
#include <gtest/gtest.h>

#include "texture/filters.h"
#include "texture_helpers.h"

namespace orv {
namespace {

TEST(Laplacian, SpikeOnAPlaneAndThePlaneItself) {
    const XYZMatrix spike =
        test::MakeGrid(5, 5, 1, [](int i, int j) { return i == 3 && j == 3 ? 1.0 : 0.0; });
    const XYZMatrix r = LaplacianResult(spike);
    EXPECT_EQ(r(3, 3).z, 4);
    for (auto [i, j] : {std::pair{2, 3}, {4, 3}, {3, 2}, {3, 4}, {1, 1}, {2, 2}})
        EXPECT_EQ(r(i, j).z, 0) << i << "," << j;  // neighbours clipped from -1
    EXPECT_EQ(r(3, 3).x, 3);
    EXPECT_EQ(r(3, 3).y, 3);

    // A plane of height 2: interior 0, border cells 2 (one neighbour beyond the border
    // counts 0), corners 4.
    const XYZMatrix plane = test::MakeGrid(4, 4, 1, [](int, int) { return 2.0; });
    const XYZMatrix p = LaplacianResult(plane);
    EXPECT_EQ(p(2, 2).z, 0);
    EXPECT_EQ(p(1, 2).z, 2);
    EXPECT_EQ(p(1, 1).z, 4);
}

TEST(Laplacian, EmptyCellsMakeNoFrame) {
    // A plane of height 2 with an empty hole: the cells round the hole read 0 like any
    // other interior cell (an empty cell taken as 9999 would make them read -9997,
    // clipped to 0, and the hole itself 39996 - 4 x 2), and the hole stays empty.
    const XYZMatrix m =
        test::MakeGrid(5, 5, 1, [](int i, int j) { return i == 3 && j == 3 ? kEmptyZ : 2.0; });
    const XYZMatrix r = LaplacianResult(m);
    EXPECT_EQ(r(3, 3).z, kEmptyZ);
    for (auto [i, j] : {std::pair{2, 3}, {4, 3}, {3, 2}, {3, 4}})
        EXPECT_EQ(r(i, j).z, 0) << i << "," << j;
    // A cell below its neighbours beside the hole still reads 0 and one above reads its
    // excess over its present neighbours.
    XYZMatrix bump = m;
    bump(2, 3).z = 3;
    EXPECT_EQ(LaplacianResult(bump)(2, 3).z, 3);  // 3 neighbours at 2, the hole as 3
}

TEST(KernelConvolve, WeightsAreNotMirrored) {
    Kernel k;
    k.at(1, 0) = 1;  // takes the right-hand neighbour
    const XYZMatrix m = test::MakeGrid(3, 1, 1, [](int i, int) { return 10.0 * i; });
    const XYZMatrix r = KernelConvolve(m, k);
    EXPECT_EQ(r(1, 1).z, 20);
    EXPECT_EQ(r(2, 1).z, 30);
    EXPECT_EQ(r(3, 1).z, 0);  // beyond the border
}

TEST(PeakMap, WindowsTolerancesAndThresholds) {
    // Heights: a peak of 2 at (3, 3), 1.95 at (4, 3), 1 elsewhere; bounds 0..2.
    auto h = [](int i, int j) {
        if (i == 3 && j == 3) return 2.0;
        if (i == 4 && j == 3) return 1.95;
        return 1.0;
    };
    const XYZMatrix m = test::MakeGrid(7, 7, 1, h);
    struct Case {
        int size;
        double diff, minH;
        int i, j;
        double expect;
    };
    const Case cases[] = {
        {3, 0, 0, 3, 3, 2},    // the highest of its window
        {3, 0, 0, 4, 3, 0},    // "NA": 1.95 is not the highest
        {3, 0.1, 0, 4, 3, 2},  // "Abs" 0.1: within 0.1 of the highest
        {3, 0, 0, 1, 1, 2},    // the corner window holds only ones: a peak
        {5, 0, 0, 1, 1, 0},    // 5 x 5 at the corner: its 3 x 3 inside holds (3, 3)
        {3, 0, 2.5, 3, 3, 0},  // below the minimum height
        {3, 0, 1.0, 1, 1, 2},  // at the minimum height
    };
    for (const Case& c : cases) {
        const XYZMatrix r = PeakDetect(m, c.size, c.diff, c.minH, 0, 2);
        EXPECT_EQ(r(c.i, c.j).z, c.expect) << c.size << " " << c.diff << " " << c.minH << " @" << c.i
                                       << "," << c.j;
    }
}

TEST(PeakMap, ZeroHeightsAndEmptyCells) {
    // A cell of height 0 is never a peak, even as the highest of its window.
    const XYZMatrix flat0 = test::MakeGrid(3, 3, 1, [](int, int) { return 0.0; });
    EXPECT_EQ(PeakDetect(flat0, 3, 0, -1, -5, 5)(2, 2).z, -5);
    // An empty cell is no peak and hides none: its neighbour is the window's highest.
    const XYZMatrix m =
        test::MakeGrid(3, 3, 1, [](int i, int j) { return i == 1 && j == 1 ? kEmptyZ : 1.0 + i; });
    const XYZMatrix r = PeakDetect(m, 3, 0, 0, 0, 10);
    EXPECT_EQ(r(1, 1).z, kEmptyZ);
    EXPECT_EQ(r(3, 1).z, 10);
    EXPECT_EQ(r(2, 1).z, 0);
    EXPECT_EQ(PeakWindowSize("5 x 5"), 5);
    EXPECT_EQ(PeakWindowSize("7 x 7"), 7);
    EXPECT_EQ(PeakWindowSize(""), 3);
}

}  // namespace
}  // namespace orv
