#include "shared/geometry.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace orv {

namespace {
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
}  // namespace

double ArcCos(double x) {
    if (std::isnan(x)) return kNaN;
    // Rounding can carry a cosine just past +-1; those are the limits of the formula.
    if (x >= 1) return 0.0;
    if (x <= -1) return 2 * std::atan(1.0) * 2;
    return std::atan(-x / std::sqrt(1 - x * x)) + 2 * std::atan(1.0);
}

double IntOfSpacing(double q) {
    const double whole = std::round(q);
    if (std::fabs(q - whole) <= 1e-9 * std::max(1.0, std::fabs(whole))) return whole;
    return std::floor(q);
}

double NodeCount(double min, double max, double spacing) {
    return IntOfSpacing((max - min) / spacing) + 1;
}

double Log10(double x) {
    if (!(x > 0)) return kNaN;
    return std::log(x) / std::log(10.0);
}

double AngleDeg2D(double x1, double y1, double x2, double y2) {
    const double len1 = std::sqrt(x1 * x1 + y1 * y1);
    const double len2 = std::sqrt(x2 * x2 + y2 * y2);
    if (len1 == 0 || len2 == 0) return kNaN;  // no direction to measure from
    const double c = (x1 * x2 + y1 * y2) / (len2 * len1);
    if (std::isnan(c)) return kNaN;
    if (c <= -1) return 180.0;
    if (c >= 1) return 360.0;  // the same way: 360, not 0, as the outline tracing expects
    return ArcCos(c) * 180 / kPi;
}

double CrossZ(double x1, double y1, double, double x2, double y2, double) {
    return x1 * y2 - y1 * x2;
}

double UnitX(double x, double y) {
    return x / std::sqrt(x * x + y * y);
}
double UnitY(double x, double y) {
    return y / std::sqrt(x * x + y * y);
}
}  // namespace orv
