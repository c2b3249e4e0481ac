#include "convert/core/autointervals.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "platform/core/errors.h"
#include "shared/numtext.h"

namespace orv {

namespace {

// How far from a lattice position a value may lie, as a fraction of the step: a lattice
// of 1/30 written with three decimals is 1.5 % off; points between lattice lines are
// half a step off, scattered points anything.
constexpr double kOnLattice = 0.02;

// Sorts the values: false when they are fewer than two distinct finite ones.
bool SortFinite(std::vector<double>& v) {
    if (v.size() < 2 || !std::all_of(v.begin(), v.end(), [](double x) { return std::isfinite(x); }))
        return false;
    std::sort(v.begin(), v.end());
    return v.back() > v.front();
}

// The sorted values without repeats; values closer than a billionth of the range are one.
std::vector<double> DistinctSorted(const std::vector<double>& v) {
    const double same = (v.back() - v.front()) * 1e-9;
    std::vector<double> d{v.front()};
    for (std::size_t k = 1; k < v.size(); ++k)
        if (v[k] - d.back() > same) d.push_back(v[k]);
    return d;
}

double FitDistinct(const std::vector<double>& d, double proposal) {
    if (d.size() < 2 || !(proposal > 0) || !std::isfinite(proposal)) return 0;
    const double range = d.back() - d.front();
    const double steps = std::round(range / proposal);
    // More positions than twice the values cannot be half taken.
    if (!(steps >= 1) || steps > 2.0 * static_cast<double>(d.size())) return 0;
    const double s = range / steps;
    double last = 0, taken = 1;
    bool oneStep = false;
    for (std::size_t i = 1; i < d.size(); ++i) {
        const double q = (d[i] - d.front()) / s;
        const double k = std::round(q);
        if (std::fabs(q - k) > kOnLattice) return 0;
        if (k != last) {
            oneStep = oneStep || k - last == 1;
            ++taken;
            last = k;
        }
    }
    if (!oneStep || !(steps + 1 <= 2 * taken)) return 0;
    const double shortDecimal = RoundHalfEven(s, 8);
    return std::fabs(shortDecimal - s) <= 1e-12 * s ? shortDecimal : s;
}

double LeastGap(const std::vector<double>& d) {
    double least = d.back() - d.front();
    for (std::size_t k = 1; k < d.size(); ++k)
        least = std::min(least, d[k] - d[k - 1]);
    return least;
}

}  // namespace

Intervals CheckedAutoIntervals(const std::vector<XYZPoint>& points, const std::string& shownPath) {
    const Intervals proposed = AutoIntervals(points);
    const Intervals none;
    auto spacing = [&](bool xAxis, double proposal) {
        std::vector<double> v;
        v.reserve(points.size());
        for (const XYZPoint& p : points)
            v.push_back(xAxis ? p.x : p.y);
        if (!SortFinite(v)) return 0.0;
        const std::vector<double> d = DistinctSorted(v);
        // The listing order only proposes: lines listed out of order, or interleaved,
        // give it a multiple of the true spacing.
        if (proposal != none.x) {
            const double s = FitDistinct(d, proposal);
            if (s > 0) return s;
        }
        return FitDistinct(d, LeastGap(d));
    };
    Intervals d;
    d.x = spacing(true, proposed.x);
    d.y = spacing(false, proposed.y);
    if (!(d.x > 0) || !(d.y > 0))
        throw UserError("\"Auto calculate intervals\" found no regular " +
                            std::string(!(d.x > 0) && !(d.y > 0) ? "x or y"
                                        : !(d.x > 0)            ? "x"
                                                                : "y") +
                            " spacing in " + shownPath +
                            ": its points are not listed on a regular grid. Choose \"Grid "
                            "intervals\" or \"Max. no. rows/cols\" for this file; nothing was "
                            "gridded.",
                        "Gridding options");
    return d;
}

std::string SpacingText(double spacing) {
    std::string text = TrimmedForm(spacing);
    if (!std::isfinite(spacing) || Val(text) == spacing) return text;
    char buf[64];
    const auto [end, ec] =
        std::to_chars(buf, buf + sizeof buf, spacing, std::chars_format::general, 17);
    (void)ec;
    text.assign(buf, end);
    if (text.rfind("0.", 0) == 0) text.erase(0, 1);
    if (text.rfind("-0.", 0) == 0) text.erase(1, 1);
    for (char& c : text)
        if (c == 'e') c = 'E';
    return text;
}

GridGeometry AutoGeometry(const PlaneBounds& b, double xInt, double yInt) {
    GridGeometry g = GeometryFromIntervals(b, xInt, yInt);
    auto onto = [](double& edge, double extreme, double step) {
        if (std::fabs(edge - extreme) <= kOnLattice * step) edge = extreme;
    };
    onto(g.xMin, b.xmin, xInt);
    onto(g.xMax, b.xmax, xInt);
    onto(g.yMin, b.ymin, yInt);
    onto(g.yMax, b.ymax, yInt);
    g.numCols = std::fabs(g.xMax - g.xMin) / xInt + 1;
    g.numRows = CLngHalfEven(std::fabs(g.yMax - g.yMin) / yInt + 1);
    return g;
}

void RequireTwoByTwo(const GridGeometry& g, const std::string& shownPath) {
    const double cols = std::round(g.numCols);
    if (cols >= 2 && g.numRows >= 2) return;
    throw UserError("The grid of " + shownPath + " would have " + FormatGeneral(cols) + " x " +
                        std::to_string(g.numRows) +
                        " nodes; a grid needs at least 2 x 2. Choose smaller intervals; nothing "
                        "was gridded.",
                    "Gridding options");
}

}  // namespace orv
