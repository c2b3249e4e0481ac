#include "engine/grid/interp.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace orv::engine {

namespace {

// Fractional node index of `v` along an axis of `n` nodes from `lo` spaced `d`, or -1
// when `v` lies off the axis. Points within a hair of the ends (rounding in text that
// was written from the end coordinates) count as on them. An index a few rounding steps
// from a whole number is that number: (0.4 - 0.1) / 0.3 is 1.0000000000000002, and a
// point on a node line must not give the neighbouring column a weight (a blank there
// would blank a point whose own node holds a value).
double AxisIndex(double v, double lo, double hi, int n, double d) {
    if (!std::isfinite(v)) return -1;
    if (n <= 1) {
        double tol = 1e-9 * std::max(1.0, std::fabs(lo));
        return std::fabs(v - lo) <= tol ? 0.0 : -1.0;
    }
    double tol = 1e-9 * d;
    if (v < lo - tol || v > hi + tol) return -1;
    double f = (v - lo) / d;
    const double whole = std::round(f);
    if (std::fabs(f - whole) <= 8 * std::numeric_limits<double>::epsilon() * std::max(1.0, whole))
        f = whole;
    if (f < 0) f = 0;
    if (f > n - 1) f = n - 1;
    return f;
}

}  // namespace

double InterpolateBilinear(const Grid& g, double x, double y) {
    if (g.nCols < 1 || g.nRows < 1) return kBlank;
    double fx = AxisIndex(x, g.xMin, g.xMax, g.nCols, g.dx());
    double fy = AxisIndex(y, g.yMin, g.yMax, g.nRows, g.dy());
    if (fx < 0 || fy < 0) return kBlank;
    int i = static_cast<int>(std::floor(fx));
    int j = static_cast<int>(std::floor(fy));
    if (i > g.nCols - 2) i = g.nCols > 1 ? g.nCols - 2 : 0;
    if (j > g.nRows - 2) j = g.nRows > 1 ? g.nRows - 2 : 0;
    double tx = fx - i, ty = fy - j;
    double wx[2] = {1 - tx, tx}, wy[2] = {1 - ty, ty};
    double sum = 0;
    for (int b = 0; b < 2; ++b) {
        if (wy[b] == 0) continue;
        for (int a = 0; a < 2; ++a) {
            if (wx[a] == 0) continue;
            double v = g.at(i + a, j + b);
            if (IsBlank(v) || !std::isfinite(v)) return kBlank;
            sum += wx[a] * wy[b] * v;
        }
    }
    return sum;
}

}  // namespace orv::engine
