/*
 * Builds filter kernels from a numbered spec and runs them over a grid. MakeFilterKernel checks
 * the sizes for filters 1 to 5. It takes the weights from a distance function through ByDistance,
 * from the caller's matrix, or from a fixed 3 x 3 table. ApplyKernel checks the kernel's shape and
 * runs OnePass the asked number of times, each pass on the previous result. OnePass sums shifted
 * rows of padded value and presence frames in parallel, then normalises each node by a rule chosen
 * from the kernel's signs and sum.
 */
#include "engine/ops/filter.h"

#include <algorithm>
#include <cmath>

#include "engine/grid/gridfile.h"
#include "engine/ops/convert.h"
#include "shared/parallel.h"

namespace orv::engine {

namespace {

FilterKernel Fixed3(std::initializer_list<double> w) {
    return {3, 3, std::vector<double>(w)};
}

// A kernel of rows x cols whose weight is f(dRow, dCol), offsets from the centre.
template <class F>
FilterKernel ByDistance(int rows, int cols, F f) {
    FilterKernel k{rows, cols, std::vector<double>(static_cast<std::size_t>(rows) * cols)};
    // Offsets run from -hr to hr and from -hc to hc. For a 5 x 3 kernel, kernel row 0 gets dRow -2
    // and column 0 gets dCol -1.
    const int hr = rows / 2, hc = cols / 2;
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < cols; ++j)
            k.w[static_cast<std::size_t>(i) * cols + j] = f(i - hr, j - hc);
    return k;
}

void CheckSize(const char* name, int n) {
    if (n < 1 || n > kMaxFilterSize || n % 2 == 0)
        throw EngineError(std::string(name) + " " + std::to_string(n) +
                          ": the filter size must be an odd number from 1 to " +
                          std::to_string(kMaxFilterSize));
}

}  // namespace

FilterKernel MakeFilterKernel(const FilterSpec& s) {
    // Only filters 1 to 5 read NumRow and NumCol, so the fixed filters skip the size check and any
    // sizes pass for them.
    const bool sized = s.Filter >= 1 && s.Filter <= 5;
    if (sized) {
        CheckSize("NumRow", s.NumRow);
        CheckSize("NumCol", s.NumCol);
    }
    const int n = s.NumRow, m = s.NumCol;
    switch (s.Filter) {
        case 1:
            return ByDistance(n, m, [](int, int) { return 1.0; });
        case 2: {
            const double p = s.Param1.value_or(1.0);
            // R uses the integer half sizes. For 5 x 5, R = hypot(2, 2) + 1 ≈ 3.83, so even a
            // corner keeps a weight above 0: 1 - 2.83 / 3.83 ≈ 0.26 at p = 1.
            const double r = std::hypot(n / 2, m / 2) + 1.0;
            return ByDistance(
                n, m, [&](int i, int j) { return std::pow(1.0 - std::hypot(i, j) / r, p); });
        }
        case 3: {
            const double p = s.Param1.value_or(2.0);
            const double centre = s.Param2.value_or(1.0);
            return ByDistance(n, m, [&](int i, int j) {
                // The centre needs its own weight because 1 / d^p is infinite at d = 0. At p = 2 a
                // neighbour along an axis weighs 1 and a diagonal one 0.5.
                return i == 0 && j == 0 ? centre : 1.0 / std::pow(std::hypot(i, j), p);
            });
        }
        case 4: {
            const double a = s.Param1.value_or(2.0);
            // For a 1 x 1 window h is 0, and the lambda returns 1 instead of dividing by zero. For
            // 5 x 3 with a = 2, h = 2 and the node at (2, 0) weighs exp(-2) ≈ 0.135.
            const double h = std::max(n / 2, m / 2);
            return ByDistance(n, m, [&](int i, int j) {
                return h == 0 ? 1.0 : std::exp(-a * (i * i + j * j) / (h * h));
            });
        }
        case 5: {
            if (!s.user || s.user->empty())
                throw EngineError("filter 5 needs its own kernel (UserFilter) of " +
                                  std::to_string(n) + " x " + std::to_string(m) +
                                  " weights; none was given");
            // The declared dimensions and the vector's length must all match NumRow x NumCol. A
            // 9-weight 3 x 3 matrix is refused for a 5 x 5 spec.
            if (s.userRows != n || s.userCols != m ||
                s.user->size() != static_cast<std::size_t>(n) * m)
                throw EngineError("the kernel (UserFilter) is " + std::to_string(s.userRows) +
                                  " x " + std::to_string(s.userCols) + ", not NumRow x NumCol = " +
                                  std::to_string(n) + " x " + std::to_string(m));
            for (double v : *s.user)
                if (!std::isfinite(v))
                    throw EngineError(
                        "the kernel (UserFilter) holds a weight that is not a "
                        "finite number");
            // The weights are copied into the kernel, so later changes to `user` do not reach it.
            return {n, m, *s.user};
        }
        case 6:
            return Fixed3({0, 1, 0, 1, 1, 1, 0, 1, 0});
        case 7:
            return Fixed3({1, 0, 1, 0, 1, 0, 1, 0, 1});
        case 8:
            return Fixed3({1, 1, 1, 1, 1, 1, 1, 1, 1});
        case 9:
            return Fixed3({1, 2, 1, 2, 4, 2, 1, 2, 1});
        case 10:
            return Fixed3({1, 1, 1, 1, 2, 1, 1, 1, 1});
        case 11:
            return Fixed3({1, 1, 1, 1, 4, 1, 1, 1, 1});
        case 12:
            return Fixed3({1, 1, 1, 1, 12, 1, 1, 1, 1});
        case 14:
            return Fixed3({-1, -1, -1, -1, 9, -1, -1, -1, -1});
        case 15:
            return Fixed3({0, -1, 0, -1, 5, -1, 0, -1, 0});
        case 16:
            return Fixed3({1, -2, 1, -2, 5, -2, 1, -2, 1});
        default:
            // 0, 13, negative numbers and anything above 16 land here.
            throw EngineError("Filter " + std::to_string(s.Filter) +
                              " is not a known filter (1-12, 14-16)");
    }
}

namespace {

// One pass. The grid is copied into a frame padded by the window's half sizes, with a
// second frame that is 1 on nodes that exist and 0 on blanks and padding; every output
// row is then a sum of shifted rows of both frames, a plain loop over the row.
Grid OnePass(const Grid& g, const FilterKernel& k, Progress* progress) {
    const int nc = g.nCols, nr = g.nRows;
    const int hr = k.rows / 2, hc = k.cols / 2;
    // Padding by hc columns and hr rows on each side keeps every window in bounds. Padded cells
    // stay 0 in both frames, so they count like blank nodes.
    const std::size_t pw = static_cast<std::size_t>(nc) + 2 * hc;
    const std::size_t ph = static_cast<std::size_t>(nr) + 2 * hr;
    std::vector<double> val(pw * ph, 0.0), has(pw * ph, 0.0);
    for (int r = 0; r < nr; ++r) {
        const double* src = &g.z[static_cast<std::size_t>(r) * nc];
        double* v = &val[(r + hr) * pw + hc];
        double* h = &has[(r + hr) * pw + hc];
        for (int c = 0; c < nc; ++c) {
            const bool ok = !IsBlank(src[c]);
            v[c] = ok ? src[c] : 0.0;
            h[c] = ok ? 1.0 : 0.0;
        }
    }

    double sum = 0, sumAbs = 0;
    bool negative = false;
    for (double w : k.w) {
        sum += w;
        sumAbs += std::fabs(w);
        negative = negative || w < 0;
    }
    // A zero-sum kernel is used as it stands (see the header); the second frame then
    // counts the absolute weights present so that a missing neighbour shows.
    const bool zeroSum = std::fabs(sum) <= 1e-12 * sumAbs;
    std::vector<double> wHas(k.w);
    if (zeroSum)
        for (double& w : wHas)
            w = std::fabs(w);
    const double tiny = 1e-12 * sumAbs;

    // The copy gives out the geometry of g; every node is then overwritten. Each row r is one task
    // with its own num and den, so tasks write disjoint rows.
    Grid out = g;
    parallel_for(
        progress, static_cast<std::size_t>(nr),
        [&](std::size_t r) {
            std::vector<double> num(nc, 0.0), den(nc, 0.0);
            for (int i = 0; i < k.rows; ++i) {
                // Kernel row i lies hr - i rows above the centre: padded row r + 2hr - i.
                const std::size_t prow = (r + 2 * hr - i) * pw;
                for (int j = 0; j < k.cols; ++j) {
                    const double w = k.w[static_cast<std::size_t>(i) * k.cols + j];
                    // A zero weight adds nothing to num, and its absolute value adds nothing to
                    // den either, so skipping it changes no sum.
                    if (w == 0.0) continue;
                    const double wh = wHas[static_cast<std::size_t>(i) * k.cols + j];
                    const double* v = &val[prow + j];
                    const double* h = &has[prow + j];
                    for (int c = 0; c < nc; ++c) {
                        num[c] += w * v[c];
                        den[c] += wh * h[c];
                    }
                }
            }
            double* dst = &out.z[r * nc];
            const double* src = &g.z[r * nc];
            // Example of the negative rule: kernel 14 (sum 1) on a constant surface z, at an edge
            // with three -1 neighbours missing. Then num = 9z - 5z = 4z and den = 9 - 5 = 4. The
            // centre gets (1 - 4) z = -3z, and (4z - 3z) / 1 = z.
            for (int c = 0; c < nc; ++c) {
                if (IsBlank(src[c])) {
                    dst[c] = kBlank;
                } else if (zeroSum) {
                    // den reaches sumAbs only when the node under every non-zero weight exists;
                    // tiny absorbs rounding in that sum.
                    dst[c] = den[c] >= sumAbs - tiny ? num[c] : kBlank;
                } else if (negative) {
                    // The missing weight (sum - den) goes to the centre node.
                    dst[c] = (num[c] + (sum - den[c]) * src[c]) / sum;
                } else {
                    // Dividing by the weights present keeps the mean of the nodes that exist. With
                    // 3 x 3 ones at a grid corner, 4 nodes exist, den = 4, and the result is their
                    // mean.
                    dst[c] = den[c] > tiny ? num[c] / den[c] : kBlank;
                }
            }
        },
        8);
    return out;
}

}  // namespace

Grid ApplyKernel(const Grid& g, const FilterKernel& k, int passes, Progress* progress) {
    // ApplyKernel takes any FilterKernel, so the shape is checked here too. A weight count that
    // differs from rows x cols would make OnePass index past k.w.
    if (k.rows < 1 || k.cols < 1 || k.rows % 2 == 0 || k.cols % 2 == 0 ||
        k.w.size() != static_cast<std::size_t>(k.rows) * k.cols)
        throw EngineError("a filter kernel must have an odd number of rows and columns");
    // With passes of 0 or less the loop does not run and a copy of g is returned; GridFilter
    // refuses fewer than 1 pass before calling this.
    Grid cur = g;
    for (int p = 0; p < passes; ++p) {
        // Each pass gets an equal slice of the progress: with 3 passes, the second covers 1/3 to
        // 2/3.
        ProgressPart pass(progress, static_cast<double>(p) / passes,
                          static_cast<double>(p + 1) / passes);
        cur = OnePass(cur, k, progress ? &pass : nullptr);
    }
    return cur;
}

void GridFilter(const FilterArgs& a, Progress* progress) {
    if (a.NumPasses < 1)
        throw EngineError("NumPasses " + std::to_string(a.NumPasses) + ": at least 1 pass");
    const FilterKernel k = MakeFilterKernel(a.spec);
    // Reading gets the first 15 % of the progress, the passes the next 70 % and writing the last
    // 15 %.
    ProgressPart reading(progress, 0.0, 0.15), filtering(progress, 0.15, 0.85),
        writing(progress, 0.85, 1.0);
    const Grid g = ReadGridFile(a.InGrid, &reading);
    WriteGridOutput(a.OutGrid, ApplyKernel(g, k, a.NumPasses, &filtering), a.out, &writing);
}

}  // namespace orv::engine
