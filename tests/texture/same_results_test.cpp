// The analyses as they read most plainly - one cell after another on one thread, every
// statistic from the shared histogram and a sorted list - against the analyses as the
// program runs them, bit for bit, on random, flat, steep and holed surfaces, small ones
// and ones large enough to be shared among threads.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "texture_helpers.h"
#include "platform/core/errors.h"
#include "shared/stats.h"
#include "texture/slope_orient.h"
#include "texture/surface_area.h"

namespace orv {
namespace {

using test::kPi;

// Compares the two doubles by their bit patterns rather than with ==. Two NaNs with the same bits
// count as equal, where == would reject them, and 0.0 and -0.0 count as different, where == would
// accept them.
bool SameBits(double a, double b) {
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

// ---- The plain analyses ----------------------------------------------------------

double PlainOrientation(double dzdx, double dzdy) {
    // Quadrants come from the signs of the two derivatives. For example, dzdx = 1 and dzdy = -1
    // give a = atan(-1) = -45, and dzdx > 0 turns that into 315. With dzdx = -1 and dzdy = 1, a =
    // -45 and dzdy > 0 gives 135. A cell where both are exactly zero is flat and gets no
    // orientation.
    if (dzdx == 0) {
        if (dzdy == 0) return kEmptyZ;
        return dzdy < 0 ? 0.0 : 180.0;
    }
    if (dzdy == 0) return dzdx < 0 ? 90.0 : 270.0;
    const double a = std::atan(dzdx / dzdy) * 180 / kPi;
    if (dzdy > 0) return 180 + a;
    if (dzdx > 0) return 360 + a;
    return a;
}

// The 3 x 3 operator at column c, row r of any field read through z(c, r), when none of
// the eight neighbours is empty in the field read through e(c, r).
template <typename Z, typename E>
bool PlainOperator(const Z& z, const E& e, int c, int r, double& dx, double& dy) {
    // The centre cell is never tested, because it has no weight in either sum. Callers keep c and
    // r one cell inside the field, so i and j stay within 1..n.
    for (int j = r - 1; j <= r + 1; ++j)
        for (int i = c - 1; i <= c + 1; ++i)
            if ((i != c || j != r) && e(i, j) == kEmptyZ) return false;
    // Weights 1, 2, 1 on column c+1 minus the same on column c-1, over 8. The terms are kept in
    // this order so that the rounding can match bit for bit. On a plane z = a i + b j the b terms
    // cancel and the a terms sum to 8a, so dx = a.
    dx = (z(c + 1, r - 1) + 2 * z(c + 1, r) + z(c + 1, r + 1) - z(c - 1, r - 1) - 2 * z(c - 1, r) -
          z(c - 1, r + 1)) /
         8;
    // The same weights on row r+1 minus row r-1. On the plane z = a i + b j this gives dy = b.
    dy = (z(c - 1, r + 1) + 2 * z(c, r + 1) + z(c + 1, r + 1) - z(c - 1, r - 1) - 2 * z(c, r - 1) -
          z(c + 1, r - 1)) /
         8;
    return true;
}

// The first pass fills gradient, slope and orientation on rows and columns 2..n-1. The border
// stays empty because the 3 x 3 operator would reach outside the field there. Only xInt divides
// the gradient, so both directions use one spacing.
AspectSlopeFields PlainFields(const XYZMatrix& work, const AspectSlopeOptions& opt) {
    const int nx = work.nx, ny = work.ny;
    AspectSlopeFields f;
    f.gradient = ZField(nx, ny, kEmptyZ);
    f.slope = ZField(nx, ny, kEmptyZ);
    f.aspect = ZField(nx, ny, kEmptyZ);
    f.angularity = ZField(nx, ny, kEmptyZ);
    auto height = [&](int i, int j) { return work(i, j).z; };
    for (int r = 2; r < ny; ++r)
        for (int c = 2; c < nx; ++c) {
            double dx, dy;
            if (!PlainOperator(height, height, c, r, dx, dy)) continue;
            const double g = std::sqrt(dx * dx + dy * dy) / opt.xInt;
            const double s = std::atan(g) * 180 / kPi;
            f.gradient(c, r) = g;
            f.slope(c, r) = s;
            double o = PlainOrientation(dx, dy);
            // The test is strict, so a slope equal to minSlope keeps its orientation. A flat cell,
            // whose orientation is empty, is also marked whenever minSlope > 0.
            if (opt.useMinSlope && opt.minSlope > s) o = kBelowMinSlope;
            f.aspect(c, r) = o;
        }
    // The slope field's operator where the gradient is there at the cell and around it.
    auto slope = [&](int i, int j) { return f.slope(i, j); };
    auto gradient = [&](int i, int j) { return f.gradient(i, j); };
    // Angularity is computed on 3..n-2. Its operator reads slopes, and slopes exist only on
    // 2..n-1. The cell itself must have a gradient, and so must all eight neighbours, since the
    // second lambda is the emptiness test.
    for (int r = 3; r < ny - 1; ++r)
        for (int c = 3; c < nx - 1; ++c) {
            double dx, dy;
            if (f.gradient(c, r) == kEmptyZ || !PlainOperator(slope, gradient, c, r, dx, dy))
                continue;
            f.angularity(c, r) = std::atan(std::sqrt(dx * dx + dy * dy) / opt.xInt) * 180 / kPi;
        }
    // Every field is computed first and only then dropped. The slope survives when only angularity
    // is asked for, because angularity is derived from it. The gradient is never dropped.
    if (!opt.withSlope && !opt.withAngularity) f.slope = ZField();
    if (!opt.withAspect) f.aspect = ZField();
    if (!opt.withAngularity) f.angularity = ZField();
    return f;
}

// The vector starts with a 0.0 at index 0, so the field's values sit at 1..n, the one-based range
// handed to DescribeSample and BuildHistogram. Cells are read row by row, columns inner.
std::vector<double> PlainValues(const ZField& field) {
    std::vector<double> v = {0.0};
    for (int r = 1; r <= field.ny; ++r)
        for (int c = 1; c <= field.nx; ++c)
            if (field(c, r) != kEmptyZ) v.push_back(field(c, r));
    return v;
}

// For orientation, n counts every non-empty cell, cells marked below the minimum slope included.
// The histogram, however, gets every cell.
AspectSlopeStats PlainSummary(const AspectSlopeFields& f, AspectSlopeMode selected, double kSlope,
                              double kAspect) {
    AspectSlopeStats st;
    st.kind = selected;
    if (selected == AspectSlopeMode::Orientation) {
        const std::vector<double> all(f.aspect.z.begin(), f.aspect.z.end());
        for (double z : all)
            st.n += z != kEmptyZ;
        const int k = static_cast<int>(kAspect);
        // The histogram uses 2k half-bins of width 180/k over [0, 360). The second column of each
        // row is taken as its count, and bins beyond h.nBins stay zero.
        const HistTable h =
            BuildHistogram(all, 0, static_cast<int>(all.size()) - 1, 180.0 / k, 0, 360);
        std::vector<double> half(2 * k + 1, 0.0);
        for (int b = 1; b <= 2 * k && b <= h.nBins; ++b)
            half[b] = h.at(b, 2);
        // Category 1 joins the last half-bin with the first, so it is centred on 0. Category i
        // joins half-bins 2i-2 and 2i-1. With k = 8 the width is 22.5: category 1 is [337.5, 360)
        // plus [0, 22.5), and category 2 is [22.5, 67.5), starting at 45.
        for (int i = 1; i <= k; ++i)
            st.categories.push_back({(i - 1) * 360.0 / k, i == 1
                                                              ? half[1] + half[2 * k]
                                                              : half[2 * i - 2] + half[2 * i - 1]});
        return st;
    }
    std::vector<double> v =
        PlainValues(selected == AspectSlopeMode::Slope ? f.slope : f.angularity);
    // The leading 0.0 is not a value, hence the minus one.
    st.n = static_cast<int>(v.size()) - 1;
    st.sample = DescribeSample(v, 1, st.n);
    if (selected == AspectSlopeMode::Slope) {
        const int k = static_cast<int>(kSlope);
        const double width = 90.0 / k;
        // This runs after DescribeSample, so the statistics keep the original values. Any value
        // whose bin index reaches k is moved to the last bin's lower limit. With k = 9 the width
        // is 10, and 90 gives floor 9 >= 9, so it is counted from 80. A NaN fails the comparison
        // and stays as it is.
        for (int i = 1; i <= st.n; ++i)
            if (std::floor(v[i] / width) >= k) v[i] = width * (k - 1);
        const HistTable h = BuildHistogram(v, 1, st.n, width, 0, 90);
        for (int i = 1; i <= k && i <= h.nBins; ++i)
            st.categories.push_back({h.at(i, 1), h.at(i, 2)});
    }
    return st;
}

// Half the length of the cross product of (dx, 0, b - a) and (0, dy, c - a). Here a is the
// right-angle corner, b the corner one dx along the columns and c the corner one dy along the
// rows. Three equal heights give dx * dy / 2.
double TriangleArea(double dx, double dy, double a, double b, double c) {
    const double px = dy * (b - a), py = dx * (c - a), pz = dx * dy;
    return std::sqrt(px * px + py * py + pz * pz) / 2;
}

// A square with two or more empty corners adds nothing. With one empty corner it adds half its
// plan area and no surface. With none, the surface is the mean of the two ways to split it along a
// diagonal, so neither diagonal is favoured.
SurfaceStats PlainSurface(const XYZMatrix& work, double dx, double dy, double base) {
    double S = 0, P = 0, V = 0;
    for (int j = 1; j <= work.ny; ++j) {
        if (j < work.ny)
            for (int k = 1; k < work.nx; ++k) {
                const double z1 = work(k, j).z, z2 = work(k, j + 1).z;
                const double z3 = work(k + 1, j).z, z4 = work(k + 1, j + 1).z;
                const int e = (z1 == kEmptyZ) + (z2 == kEmptyZ) + (z3 == kEmptyZ) + (z4 == kEmptyZ);
                if (e >= 2) continue;
                if (e == 1) {
                    P += dx * dy / 2;
                    continue;
                }
                P += dx * dy;
                const double A =
                    TriangleArea(dx, dy, z1, z3, z2) + TriangleArea(dx, dy, z4, z2, z3);
                const double B =
                    TriangleArea(dx, dy, z3, z1, z4) + TriangleArea(dx, dy, z2, z4, z1);
                S += (A + B) / 2;
            }
        // The trapezoid rule along each row over its non-empty points: the first point is halved
        // here and the last is halved after the loop. Heights h1, h2, h3 give h1/2 + h2 + h3/2. A
        // single point gives h/2. Points on both sides of an empty one are joined as if they were
        // next to each other.
        int n = 0;
        double last = 0;
        for (int k = 1; k <= work.nx; ++k) {
            const double z = work(k, j).z;
            if (z == kEmptyZ) continue;
            const double h = z - base;
            V += n == 0 ? h / 2 : h;
            if (n > 0) last = h;
            ++n;
        }
        if (n > 1) V -= last / 2;
    }
    // Rows are summed with equal weight, and the row sum is scaled by the cell area only at the
    // end.
    return {S, P, V * dx * dy};
}

// ---- Surfaces --------------------------------------------------------------------

struct Surface {
    // The name labels failure messages and is matched to skip one surface on large grids.
    std::string name;
    XYZMatrix work;
};

// x and y are always 0.1 times the column and row, whatever spacing the analyses are later given.
XYZMatrix Build(int nx, int ny, const std::function<double(int, int)>& z) {
    XYZMatrix m(nx, ny);
    for (int j = 1; j <= ny; ++j)
        for (int i = 1; i <= nx; ++i)
            m(i, j) = XYZPoint{0.1 * i, 0.1 * j, z(i, j)};
    return m;
}

std::vector<Surface> Surfaces(int nx, int ny, std::uint64_t seed) {
    // The noise is drawn once, in row order, from the seed, so every surface of one size and seed
    // reads the same numbers and reruns repeat exactly.
    std::mt19937_64 gen(seed);
    std::uniform_real_distribution<double> unit(0, 1);
    std::vector<double> noise(static_cast<std::size_t>(nx) * ny);
    for (double& v : noise)
        v = unit(gen);
    auto at = [&](int i, int j) { return noise[static_cast<std::size_t>(j - 1) * nx + (i - 1)]; };
    std::vector<Surface> s;
    s.push_back({"random heights", Build(nx, ny, [&](int i, int j) { return at(i, j); })});
    s.push_back({"random with holes", Build(nx, ny, [&](int i, int j) {
                     // About 4% of the cells are empty. The rest run over [-1, 2).
                     return at(i, j) < 0.04 ? kEmptyZ : 3 * at(i, j) - 1;
                 })});
    // Whole numbers: many flat cells (no orientation), cells with dz/dx or dz/dy exactly 0,
    // orientations exactly on category limits (45, 90, ...), slopes repeated many times.
    s.push_back({"terraces", Build(nx, ny, [&](int i, int j) {
                     // The integer divisions give blocks 4 columns by 5 rows, stepping through 0,
                     // 1, 2. On top of them are noise steps of 0, 1 or 2.
                     return std::floor(at(i, j) * 3) + ((i / 4 + j / 5) % 3);
                 })});
    // Two Gaussian bumps at (0.3, 0.4) and (0.7, 0.6) of the unit square, with no noise.
    s.push_back({"smooth cusps", Build(nx, ny, [&](int i, int j) {
                     const double x = static_cast<double>(i) / nx, y = static_cast<double>(j) / ny;
                     return std::exp(-((x - 0.3) * (x - 0.3) + (y - 0.4) * (y - 0.4)) * 20) +
                            0.8 * std::exp(-((x - 0.7) * (x - 0.7) + (y - 0.6) * (y - 0.6)) * 15);
                 })});
    // Cliffs so steep the gradient overflows: slopes of exactly 90, orientations of NaN.
    s.push_back({"cliffs", Build(nx, ny, [&](int i, int j) {
                     // About a tenth of the cells reach up to 1e200. Another tenth sit at -1e308,
                     // near the most negative double.
                     return at(i, j) < 0.1 ? 1e200 * at(i, j)
                                           : (at(i, j) < 0.2 ? -1e308 : at(i, j));
                 })});
    s.push_back({"tiny heights", Build(nx, ny, [&](int i, int j) {
                     // Every height is a subnormal or nearly so, which the operator's sums and
                     // divisions must round alike.
                     return at(i, j) < 0.5 ? 1e-310 * at(i, j) : -1e-300 * at(i, j);
                 })});
    // A tooth crown: an empty ring around a raised middle.
    s.push_back({"crown in an empty ring", Build(nx, ny, [&](int i, int j) {
                     // x and y run over (-1, 1], and r is the squared distance from the centre.
                     // The corners and the outer band are empty, and the middle rises to about 1.
                     const double x = 2.0 * i / nx - 1, y = 2.0 * j / ny - 1;
                     const double r = x * x + y * y;
                     return r > 0.8 ? kEmptyZ : 1 - r + 0.01 * at(i, j);
                 })});
    return s;
}

void ExpectSameField(const ZField& got, const ZField& want, const std::string& what) {
    // Sizes are asserted first so the cell loop cannot read past either field. Two dropped, empty
    // fields pass with no cells compared.
    ASSERT_EQ(got.nx, want.nx) << what;
    ASSERT_EQ(got.ny, want.ny) << what;
    for (std::size_t k = 0; k < want.z.size(); ++k)
        ASSERT_TRUE(SameBits(got.z[k], want.z[k]))
            << what << " at cell " << k << ": " << got.z[k] << ", plainly " << want.z[k];
}

void ExpectSameSummary(const AspectSlopeStats& got, const AspectSlopeStats& want,
                       const std::string& what) {
    EXPECT_EQ(got.n, want.n) << what;
    const double g[] = {got.sample.SampleMean, got.sample.SampleSD,  got.sample.SampleMin,
                        got.sample.SampleMax,  got.sample.SampleMed, got.sample.Sample1Q,
                        got.sample.Sample3Q};
    const double w[] = {want.sample.SampleMean, want.sample.SampleSD,  want.sample.SampleMin,
                        want.sample.SampleMax,  want.sample.SampleMed, want.sample.Sample1Q,
                        want.sample.Sample3Q};
    // Statistic numbers in messages follow the arrays: 0 is the mean and 6 the third quartile.
    for (int i = 0; i < 7; ++i)
        EXPECT_TRUE(SameBits(g[i], w[i]))
            << what << ": statistic " << i << " " << g[i] << ", plainly " << w[i];
    ASSERT_EQ(got.categories.size(), want.categories.size()) << what;
    for (std::size_t i = 0; i < want.categories.size(); ++i) {
        EXPECT_TRUE(SameBits(got.categories[i].start, want.categories[i].start))
            << what << " " << i;
        EXPECT_EQ(got.categories[i].count, want.categories[i].count) << what << " category " << i;
    }
}

// The summary of `mode`, or for a slope or angularity without any value the refusal.
void ExpectSameSummaryOf(const AspectSlopeFields& f, const AspectSlopeFields& plain,
                         AspectSlopeMode mode, double kSlope, double kAspect,
                         const std::string& what) {
    // The plain count decides the case. An orientation summary with no values is still compared,
    // as a table of zeros.
    const AspectSlopeStats want = PlainSummary(plain, mode, kSlope, kAspect);
    if (want.n == 0 && mode != AspectSlopeMode::Orientation)
        EXPECT_THROW(SummariseAspectSlope(f, mode, kSlope, kAspect), UserError) << what;
    else
        ExpectSameSummary(SummariseAspectSlope(f, mode, kSlope, kAspect), want, what);
}

struct Size {
    int nx, ny;
};

TEST(SameResults, FieldsAndStatisticsOfEverySurface) {
    // Only 330 x 310 exceeds 100000 cells and counts as large. 3 x 3 has a single interior cell
    // and no angularity.
    const Size sizes[] = {{3, 3}, {4, 7}, {9, 5}, {61, 47}, {330, 310}};
    const struct {
        double xInt;
        bool useMinSlope;
        double minSlope;
    } options[] = {{0.1, false, 10}, {0.1, true, 30}, {2.5, true, 0}};
    const double categories[] = {1, 7, 8, 9, 13, 36};
    for (const Size& size : sizes)
        for (const Surface& s : Surfaces(size.nx, size.ny, 17 + size.nx)) {
            const std::string where =
                s.name + " " + std::to_string(size.nx) + " x " + std::to_string(size.ny);
            // The large surfaces (shared among threads) with fewer variations, for time.
            const bool large = size.nx * size.ny > 100000;
            if (large && s.name == "tiny heights") continue;  // slow arithmetic, nothing new
            for (const auto& o : options) {
                if (large && o.xInt != 0.1) continue;
                const AspectSlopeOptions opt = {
                    .xInt = o.xInt, .useMinSlope = o.useMinSlope, .minSlope = o.minSlope};
                const std::string what = where + " spacing " + std::to_string(o.xInt) +
                                         (o.useMinSlope ? " min slope" : "");
                const AspectSlopeFields plain = PlainFields(s.work, opt);
                const AspectSlopeFields f = ComputeAspectSlopeFields(s.work, opt);
                ExpectSameField(f.gradient, plain.gradient, what + " gradient");
                ExpectSameField(f.slope, plain.slope, what + " slope");
                ExpectSameField(f.aspect, plain.aspect, what + " orientation");
                ExpectSameField(f.angularity, plain.angularity, what + " angularity");
                for (double k : categories) {
                    if (large && k != 8 && k != 9) continue;
                    const std::string withK = what + " k=" + std::to_string(k);
                    // The orientation is summarised with k categories and the slope with 8
                    // categories. Then the slope is summarised with k bins and the orientation
                    // with 8.
                    ExpectSameSummaryOf(f, plain, AspectSlopeMode::Orientation, 9, k,
                                        withK + " orientation");
                    ExpectSameSummaryOf(f, plain, AspectSlopeMode::Slope, k, 8, withK + " slope");
                }
                ExpectSameSummaryOf(f, plain, AspectSlopeMode::Angularity, 9, 8,
                                    what + " angularity");
            }
            // Only the fields a run asks for, each the same as when all are computed.
            const AspectSlopeFields all = PlainFields(s.work, {.xInt = 0.1});
            // The options from OptionsFor keep min slope off, so these fields must equal those of
            // the plain run with all fields.
            for (AspectSlopeMode mode : {AspectSlopeMode::Slope, AspectSlopeMode::Orientation}) {
                const AspectSlopeFields f =
                    ComputeAspectSlopeFields(s.work, OptionsFor(mode, mode, 0.1, false, 10));
                ExpectSameField(f.gradient, all.gradient, where + " gradient alone");
                if (mode == AspectSlopeMode::Slope)
                    ExpectSameField(f.slope, all.slope, where + " slope alone");
                else
                    ExpectSameField(f.aspect, all.aspect, where + " orientation alone");
            }
        }
}

// Values placed on and just beside the category limits, and the values a slope or an
// orientation takes only through rounding (90, 360) or not at all (NaN, infinities).
TEST(SameResults, CategoryCountsOnTheirLimits) {
    // (40000 and 70000: more rows than are counted in parts or have a table of floors.)
    for (double k : {1.0, 3.0, 7.0, 8.0, 9.0, 11.0, 13.0, 36.0, 90.0, 40000.0, 70000.0}) {
        std::vector<double> slopes, aspects;
        // Limits run from one below 0 to one beyond 2k. The slope limits therefore go past 90 and
        // the orientation limits past 360. Each limit is computed both as i * (90 / k) and as (i *
        // 90) / k, which may round to different doubles, and the neighbouring doubles on each side
        // are added.
        for (int i = -1; i <= 2 * k + 1; ++i) {
            for (double limit : {i * (90.0 / k), i * 90.0 / k}) {
                slopes.insert(slopes.end(),
                              {limit, std::nextafter(limit, -1e9), std::nextafter(limit, 1e9)});
            }
            for (double limit : {i * (180.0 / k), i * 180.0 / k}) {
                aspects.insert(aspects.end(),
                               {limit, std::nextafter(limit, -1e9), std::nextafter(limit, 1e9)});
            }
        }
        const double inf = std::numeric_limits<double>::infinity();
        // Negative zero, infinities, NaN and the smallest subnormal go into both lists.
        for (double extra : {90.0, 360.0, -1.0, 0.0, -0.0, inf, -inf, 1e300, -1e-300, 4.9e-324,
                             std::numeric_limits<double>::quiet_NaN()}) {
            slopes.push_back(extra);
            aspects.push_back(extra);
        }
        for (auto [values, mode] : {std::pair{slopes, AspectSlopeMode::Slope},
                                    std::pair{aspects, AspectSlopeMode::Orientation}}) {
            AspectSlopeFields f;
            const int n = static_cast<int>(values.size());
            // Every field is one row of n empty cells. Only the field the mode reads then receives
            // the values.
            f.gradient = f.slope = f.aspect = ZField(n, 1, kEmptyZ);
            (mode == AspectSlopeMode::Slope ? f.slope : f.aspect)
                .z.assign(values.begin(), values.end());
            ExpectSameSummary(
                SummariseAspectSlope(f, mode, k, k), PlainSummary(f, mode, k, k),
                std::string(mode == AspectSlopeMode::Slope ? "slope" : "orientation") +
                    " k=" + std::to_string(k));
        }
    }
}

TEST(SameResults, SurfaceAreaAndVolume) {
    // 2 x 2 has a single square. 1000 x 1001 is the large case.
    const Size sizes[] = {{2, 2}, {3, 5}, {17, 11}, {400, 300}, {1000, 1001}};
    const struct {
        double dx, dy, base;
    } spacings[] = {{0.1, 0.1, 0}, {0.03, 0.2, -1.5}, {1e-3, 1e-3, 0.25}};
    for (const Size& size : sizes)
        for (const Surface& s : Surfaces(size.nx, size.ny, 5 + size.ny))
            for (const auto& sp : spacings) {
                const std::string what = s.name + " " + std::to_string(size.nx) + " x " +
                                         std::to_string(size.ny) + " spacing " +
                                         std::to_string(sp.dx) + " by " + std::to_string(sp.dy);
                const SurfaceStats got = MeasureSurface(s.work, sp.dx, sp.dy, sp.base);
                const SurfaceStats want = PlainSurface(s.work, sp.dx, sp.dy, sp.base);
                EXPECT_TRUE(SameBits(got.surfaceArea, want.surfaceArea))
                    << what << ": " << got.surfaceArea << ", plainly " << want.surfaceArea;
                EXPECT_TRUE(SameBits(got.planarArea, want.planarArea))
                    << what << ": " << got.planarArea << ", plainly " << want.planarArea;
                EXPECT_TRUE(SameBits(got.volume, want.volume))
                    << what << ": " << got.volume << ", plainly " << want.volume;
            }
}

}  // namespace
}  // namespace orv
