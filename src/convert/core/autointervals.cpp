#include "convert/core/autointervals.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "convert/core/pointspacing.h"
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

// The decimals the values are written with: the fewest, up to ten, that show each of them
// as it is, up to the error of reading it (a millionth of the last decimal, more only
// where the value has more digits than a double holds); -1 when they take more.
int WrittenDecimals(const std::vector<double>& d) {
    for (int decimals = 0; decimals <= 10; ++decimals) {
        const double scale = std::pow(10.0, decimals);
        if (std::all_of(d.begin(), d.end(), [scale](double v) {
                const double units = v * scale;
                return std::fabs(units - std::round(units)) <= 1e-6 + 1e-15 * std::fabs(units);
            }))
            return decimals;
    }
    return -1;
}

// The spacing of the lattice of `steps` steps from the least value to the greatest, when
// the values fit it; 0 when they do not. `slack`: how far a value may lie off its lattice
// position, in steps.
double FitSteps(const std::vector<double>& d, double steps, double slack) {
    // More positions than twice the values cannot be half taken.
    if (!(steps >= 1) || steps > 2.0 * static_cast<double>(d.size())) return 0;
    const double s = (d.back() - d.front()) / steps;
    double last = 0, taken = 1;
    bool oneStep = false;
    for (std::size_t i = 1; i < d.size(); ++i) {
        const double q = (d[i] - d.front()) / s;
        const double k = std::round(q);
        if (std::fabs(q - k) > slack) return 0;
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

// The lattice spacing near `proposal` that the values fit. Values written with few
// decimals (half a unit of the last one: `halfUnit`, 0 when not known) each lie off their
// line by up to that rounding, and so may the least and greatest values the lattice is
// drawn through: a value may lie up to twice the half unit off the lattice, and a
// proposal taken as a gap between two values may be off the step by as much. So every
// count of steps that a step within that of the proposal gives is tried, the one nearest
// range / proposal first (a lattice of 1/30 written with three decimals, whose least gap
// 0.033 over 60 steps gives 61). Written to too few decimals for that rounding to be a
// small part of a step, only the nearest count is tried, as for values not rounded at
// all.
double FitDistinct(const std::vector<double>& d, double proposal, double halfUnit) {
    if (d.size() < 2 || !(proposal > 0) || !std::isfinite(proposal)) return 0;
    const double range = d.back() - d.front();
    const double nearest = range / proposal;
    const double written = 2 * halfUnit;
    if (!(written > 0) || written > 0.25 * proposal)
        return FitSteps(d, std::round(nearest), kOnLattice);
    // Counts from range / (proposal + written) to range / (proposal - written), at most
    // a thousand around the nearest; the nearest to range / proposal first.
    const double first = std::round(nearest);
    constexpr double kMostTried = 1000;
    const double fewest =
        std::max({1.0, std::floor(range / (proposal + written)), first - kMostTried / 2});
    const double most = std::min(std::ceil(range / (proposal - written)), first + kMostTried / 2);
    std::vector<double> counts;
    for (double steps = fewest; steps <= most; ++steps)
        counts.push_back(steps);
    std::stable_sort(counts.begin(), counts.end(), [&](double a, double b) {
        return std::make_pair(a != first, std::fabs(a - nearest)) <
               std::make_pair(b != first, std::fabs(b - nearest));
    });
    for (const double steps : counts) {
        const double slack = std::max(kOnLattice, written * steps / range * (1 + 1e-9));
        if (const double s = FitSteps(d, steps, slack); s > 0) return s;
    }
    return 0;
}

double LeastGap(const std::vector<double>& d) {
    double least = d.back() - d.front();
    for (std::size_t k = 1; k < d.size(); ++k)
        least = std::min(least, d[k] - d[k - 1]);
    return least;
}

}  // namespace

AutoIntervalsFound CheckedAutoIntervals(const std::vector<XYZPoint>& points,
                                        const std::string& shownPath, double pointSpacing) {
    const Intervals proposed = AutoIntervals(points);
    const Intervals none;
    AutoIntervalsFound found;
    auto spacing = [&](bool xAxis, double proposal, int& decimals) {
        std::vector<double> v;
        v.reserve(points.size());
        for (const XYZPoint& p : points)
            v.push_back(xAxis ? p.x : p.y);
        if (!SortFinite(v)) return 0.0;
        const std::vector<double> d = DistinctSorted(v);
        decimals = WrittenDecimals(d);
        const double halfUnit = decimals < 0 ? 0 : 0.5 * std::pow(10.0, -decimals);
        // The listing order only proposes: lines listed out of order, or interleaved,
        // give it a multiple of the true spacing.
        if (proposal != none.x) {
            const double s = FitDistinct(d, proposal, halfUnit);
            if (s > 0) return s;
        }
        return FitDistinct(d, LeastGap(d), halfUnit);
    };
    found.x = spacing(true, proposed.x, found.xDecimals);
    found.y = spacing(false, proposed.y, found.yDecimals);
    if (found.x > 0 && found.y > 0) return found;
    const std::string axes = !(found.x > 0) && !(found.y > 0) ? "x or y"
                             : !(found.x > 0)                 ? "x"
                                                              : "y";
    std::string instead =
        "Choose \"Grid intervals\" or \"Max. no. rows/cols\" for this file; nothing was gridded.";
    if (pointSpacing > 0)
        instead = "Choose \"Grid intervals\" and type an interval of about the points' spacing, " +
                  SpacingFigure(pointSpacing) +
                  ", in \"X,Y\" (or choose \"Max. no. rows/cols\") for this file; nothing was "
                  "gridded.";
    throw UserError("\"Auto calculate intervals\" found no regular " + axes + " spacing in " +
                        shownPath + ": its points are not listed on a regular grid. " + instead,
                    "Gridding options");
}

std::string IntervalText(double spacing, int decimals) {
    if (decimals < 0 || !std::isfinite(spacing)) return SpacingText(spacing);
    const double shown = RoundHalfEven(spacing, decimals + 1);
    return TrimmedForm(std::fabs(shown - spacing) <= 1e-12 * spacing ? spacing : shown);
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
    if (!(xInt > 0) || !(yInt > 0)) throw UserError("The grid intervals must be positive numbers.");
    GridGeometry g;
    g.xInt = xInt;
    g.yInt = yInt;
    g.xMin = b.xmin;
    g.xMax = b.xmax;
    g.yMin = b.ymin;
    g.yMax = b.ymax;
    g.numCols = RoundHalfEven(std::fabs(g.xMax - g.xMin) / xInt) + 1;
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
