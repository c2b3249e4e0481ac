// Filters and matrix smoothing: the kernels, the edge and blank rule, kernel
// orientation, passes and the refusals.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/ops/filter.h"
#include "engine/ops/smooth.h"

using namespace orv::engine;

namespace {

// A grid with uneven values (no symmetry to hide a misplaced weight).
Grid Bumpy(int nc = 9, int nr = 7) {
    Grid g(nc, nr, 0, nc - 1.0, 0, (nr - 1) * 0.5, 0.0);
    for (int r = 0; r < nr; ++r)
        for (int c = 0; c < nc; ++c)
            g.at(c, r) = std::sin(1.3 * c + 0.7 * r * r) + 0.1 * c * r;
    return g;
}

FilterKernel Kernel(int filter, int n = 3, std::optional<double> p1 = {},
                    std::optional<double> p2 = {}) {
    FilterSpec s;
    s.Filter = filter;
    s.NumRow = s.NumCol = n;
    s.Param1 = p1;
    s.Param2 = p2;
    return MakeFilterKernel(s);
}

double WeightAt(const FilterKernel& k, int dRow, int dCol) {
    return k.w[static_cast<std::size_t>(k.rows / 2 + dRow) * k.cols + k.cols / 2 + dCol];
}

}  // namespace

// Every filter keeps a constant surface constant, at the edges and beside blanks too:
// the weights of missing neighbours are left out and the rest renormalised. A blank
// node stays blank; no node is made blank that was not.
TEST(Filter, EveryFilterKeepsAConstantWithEdgesAndBlanks) {
    Grid g(8, 6, 0, 7, 0, 5, 2.5);
    g.at(3, 2) = kBlank;
    g.at(0, 5) = kBlank;
    g.at(4, 3) = kBlank;
    for (int f : {1, 2, 3, 4, 6, 7, 8, 9, 10, 11, 12, 14, 15, 16}) {
        for (int n : {3, 5}) {
            SCOPED_TRACE("filter " + std::to_string(f) + " n " + std::to_string(n));
            const Grid out = ApplyKernel(g, Kernel(f, n), 2);
            for (std::size_t i = 0; i < g.z.size(); ++i) {
                if (IsBlank(g.z[i]))
                    EXPECT_TRUE(IsBlank(out.z[i])) << i;
                else
                    EXPECT_NEAR(out.z[i], 2.5, 1e-12) << i;
            }
        }
    }
}

// Weights of the sized filters at known places, and the fixed 3 x 3 filters.
TEST(Filter, KernelWeights) {
    const FilterKernel avg = Kernel(1, 5);
    EXPECT_EQ(avg.rows, 5);
    for (double w : avg.w)
        EXPECT_EQ(w, 1.0);
    // Distance weighting: (1 - d / R)^p, R = corner distance + 1.
    const double r = std::hypot(2, 2) + 1;
    EXPECT_NEAR(WeightAt(Kernel(2, 5), 0, 0), 1.0, 1e-15);
    EXPECT_NEAR(WeightAt(Kernel(2, 5), 0, 2), 1 - 2 / r, 1e-15);
    EXPECT_NEAR(WeightAt(Kernel(2, 5, 2.0), 2, 2), std::pow(1 - std::hypot(2, 2) / r, 2), 1e-15);
    // Inverse distance: 1 / d^p, centre Param2.
    EXPECT_NEAR(WeightAt(Kernel(3, 5), 1, 1), 0.5, 1e-15);
    EXPECT_NEAR(WeightAt(Kernel(3, 5, 1.0, 4.0), 0, 2), 0.5, 1e-15);
    EXPECT_EQ(WeightAt(Kernel(3, 5, 1.0, 4.0), 0, 0), 4.0);
    // Gaussian: exp(-a) at the window's edge along an axis.
    EXPECT_NEAR(WeightAt(Kernel(4, 9, 3.0), 4, 0), std::exp(-3.0), 1e-15);
    EXPECT_NEAR(WeightAt(Kernel(4, 9, 3.0), 4, 4), std::exp(-6.0), 1e-15);
    EXPECT_NEAR(WeightAt(Kernel(4, 9, 3.0), 2, 0), std::exp(-0.75), 1e-15);
    // Fixed filters ignore the size they are given.
    EXPECT_EQ(Kernel(6, 9).w, (std::vector<double>{0, 1, 0, 1, 1, 1, 0, 1, 0}));
    EXPECT_EQ(Kernel(7, 9).w, (std::vector<double>{1, 0, 1, 0, 1, 0, 1, 0, 1}));
    EXPECT_EQ(Kernel(15, 1).w, (std::vector<double>{0, -1, 0, -1, 5, -1, 0, -1, 0}));
}

// A moving average at a corner (4 nodes), beside a blank (8 nodes left), inside (9),
// and the blank itself stays blank.
TEST(Filter, MovingAverageLeavesOutMissingNeighbours) {
    Grid g = Bumpy();
    g.at(4, 3) = kBlank;
    const Grid out = ApplyKernel(g, Kernel(1), 1);
    auto mean = [&](int c0, int r0) {
        double s = 0;
        int n = 0;
        for (int r = r0 - 1; r <= r0 + 1; ++r)
            for (int c = c0 - 1; c <= c0 + 1; ++c)
                if (c >= 0 && r >= 0 && c < g.nCols && r < g.nRows && !IsBlank(g.at(c, r)))
                    s += g.at(c, r), ++n;
        return s / n;
    };
    EXPECT_NEAR(out.at(0, 0), (g.at(0, 0) + g.at(1, 0) + g.at(0, 1) + g.at(1, 1)) / 4, 1e-14);
    EXPECT_NEAR(out.at(5, 3), mean(5, 3), 1e-14);  // 8 nodes
    EXPECT_NEAR(out.at(6, 2), mean(6, 2), 1e-14);  // 9 nodes
    EXPECT_NEAR(out.at(8, 6), mean(8, 6), 1e-14);  // far corner
    EXPECT_TRUE(IsBlank(out.at(4, 3)));
}

// A sharpening kernel (negative weights) gives the weight of a missing neighbour to the
// centre node, as if the missing node had the centre's height: high-pass 2 at a corner
// is 3 z0 - right - up, beside a blank 4 z0 less the three others.
TEST(Filter, SharpeningFilterGivesMissingWeightToTheCentre) {
    Grid g = Bumpy();
    g.at(4, 3) = kBlank;
    const Grid out = ApplyKernel(g, Kernel(15), 1);
    EXPECT_NEAR(out.at(0, 0), 3 * g.at(0, 0) - g.at(1, 0) - g.at(0, 1), 1e-13);
    EXPECT_NEAR(out.at(5, 3), 4 * g.at(5, 3) - g.at(6, 3) - g.at(5, 2) - g.at(5, 4), 1e-13);
    EXPECT_NEAR(out.at(2, 2), 5 * g.at(2, 2) - g.at(1, 2) - g.at(3, 2) - g.at(2, 1) - g.at(2, 3),
                1e-13);
}

// The own kernel is read as a matrix is written: its first row is the row of greatest y,
// its first column the smallest x; the weight multiplies the node at its own place.
TEST(Filter, UserKernelOrientation) {
    const Grid g = Bumpy();
    std::vector<double> w(9, 0.0);
    w[2] = 1.0;  // row 1, column 3: one row up (greater y), one column right
    FilterSpec s;
    s.Filter = 5;
    s.user = &w;
    s.userRows = s.userCols = 3;
    const Grid out = ApplyKernel(g, MakeFilterKernel(s), 1);
    for (int r = 0; r + 1 < g.nRows; ++r)
        for (int c = 0; c + 1 < g.nCols; ++c)
            EXPECT_DOUBLE_EQ(out.at(c, r), g.at(c + 1, r + 1)) << c << "," << r;
    // The top row and the right column have no such neighbour: blank.
    EXPECT_TRUE(IsBlank(out.at(2, g.nRows - 1)));
    EXPECT_TRUE(IsBlank(out.at(g.nCols - 1, 2)));
}

// A kernel whose weights sum to zero is used as it stands: the five-point Laplacian of
// x^2 + y^2 on unit spacing is 4 inside; where a neighbour is missing the node is blank.
TEST(Filter, ZeroSumKernelIsUnnormalisedAndNeedsAllNeighbours) {
    Grid g(6, 5, 0, 5, 0, 4, 0.0);
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 6; ++c)
            g.at(c, r) = c * c + r * r;
    g.at(3, 3) = kBlank;
    std::vector<double> w{0, 1, 0, 1, -4, 1, 0, 1, 0};
    FilterSpec s;
    s.Filter = 5;
    s.user = &w;
    s.userRows = s.userCols = 3;
    const Grid out = ApplyKernel(g, MakeFilterKernel(s), 1);
    EXPECT_DOUBLE_EQ(out.at(1, 1), 4.0);
    EXPECT_DOUBLE_EQ(out.at(4, 1), 4.0);
    EXPECT_TRUE(IsBlank(out.at(0, 2)));  // edge
    EXPECT_TRUE(IsBlank(out.at(3, 2)));  // beside the blank
    EXPECT_TRUE(IsBlank(out.at(3, 3)));  // the blank itself
    // Corner weights of 0 do not need their nodes.
    EXPECT_DOUBLE_EQ(out.at(2, 2), 4.0);
}

// Two passes of a 3 x 3 average inside the grid are one pass of the 5 x 5 kernel
// (1 2 3 2 1) x (1 2 3 2 1) / 81.
TEST(Filter, PassesRepeatTheFilter) {
    const Grid g = Bumpy(11, 11);
    const Grid two = ApplyKernel(g, Kernel(1), 2);
    const double t[5] = {1, 2, 3, 2, 1};
    double s = 0;
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 5; ++j)
            s += t[i] * t[j] * g.at(3 + j, 4 + i);
    EXPECT_NEAR(two.at(5, 6), s / 81, 1e-13);
}

TEST(Filter, Refusals) {
    std::vector<double> w9(9, 1.0), w25(25, 1.0);
    struct Case {
        const char* what;
        FilterSpec spec;
        const char* mention;
    };
    auto user = [](std::vector<double>& w, int n, int kr, int kc) {
        FilterSpec s;
        s.Filter = 5;
        s.NumRow = s.NumCol = n;
        s.user = &w;
        s.userRows = kr;
        s.userCols = kc;
        return s;
    };
    const Case cases[] = {
        {"even size", FilterSpec{.Filter = 1, .NumRow = 4, .NumCol = 4}, "odd"},
        {"even columns", FilterSpec{.Filter = 2, .NumRow = 3, .NumCol = 2}, "NumCol"},
        {"size 0", FilterSpec{.Filter = 4, .NumRow = 0, .NumCol = 3}, "NumRow"},
        {"unknown 13", FilterSpec{.Filter = 13}, "13"},
        {"unknown 17", FilterSpec{.Filter = 17}, "17"},
        {"unknown 0", FilterSpec{.Filter = 0}, "0"},
        {"no own kernel", FilterSpec{.Filter = 5}, "UserFilter"},
        {"kernel of the wrong size", user(w9, 5, 3, 3), "3 x 3"},
        {"kernel too long", user(w25, 3, 3, 3), "UserFilter"},
        {"even own kernel", user(w25, 4, 4, 4), "odd"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            MakeFilterKernel(c.spec);
            ADD_FAILURE() << "no error";
        } catch (const EngineError& e) {
            EXPECT_NE(std::string(e.what()).find(c.mention), std::string::npos) << e.what();
        }
    }
    EXPECT_THROW(MatrixSmoothKernel(-1, 1, 1), EngineError);
}

// Matrix smoothing: a (2h+1) x (2h+1) window, the centre weighing w, the others 1; a
// window of one row smooths along x only.
TEST(Filter, MatrixSmoothWindow) {
    const Grid g = Bumpy();
    const Grid out = ApplyKernel(g, MatrixSmoothKernel(1, 1, 4.0), 1);
    double s = 3 * g.at(4, 3);
    for (int r = 2; r <= 4; ++r)
        for (int c = 3; c <= 5; ++c)
            s += g.at(c, r);
    EXPECT_NEAR(out.at(4, 3), s / 12, 1e-14);

    const Grid alongX = ApplyKernel(g, MatrixSmoothKernel(0, 2, 1.0), 1);
    EXPECT_NEAR(alongX.at(4, 3),
                (g.at(2, 3) + g.at(3, 3) + g.at(4, 3) + g.at(5, 3) + g.at(6, 3)) / 5, 1e-14);
    const Grid same = ApplyKernel(g, MatrixSmoothKernel(0, 0, 7.0), 1);
    for (std::size_t i = 0; i < g.z.size(); ++i)
        EXPECT_NEAR(same.z[i], g.z[i], 1e-15) << i;
}
