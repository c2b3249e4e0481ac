#include "convert/core/autointervals.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>

#include "convert/core/pointspacing.h"
#include "platform/core/errors.h"
#include "shared/numtext.h"

namespace orv {

namespace {

// How far from a lattice position a value may lie, as a fraction of the step, where the
// decimals the values are written with do not say more: float noise, or values exact to
// their last decimal. Points between lattice lines are half a step off, scattered points
// anything.
constexpr double kOnLattice = 0.02;

// Values rounded to their last decimal lie up to twice its half unit off a lattice drawn
// through the least and the greatest of them. The decimals tell a step only where that is
// at most a twelfth of it: a wrong step count (a step 1.5 or 1.25 times the true one, or
// one more or fewer steps over the range) leaves some value a third of a step or more
// off, which then stays beyond the tolerance however the rounding falls.
constexpr double kRoundingOfAStep = 1.0 / 12;

// The lines of one unit of the last decimal, all taken, that show an axis's step to be that
// unit rather than a coarser one rounded to it, and so the other axis's too.
constexpr std::size_t kLinesThatVouch = 10;

// A gap between neighbouring values that is one step lies within twice the tolerance of
// it, at most a sixth of the step: the step lies within a fifth of such a gap.
constexpr double kReach = 0.2;

// One axis's coordinates as the fit sees them.
struct AxisValues {
    std::vector<double> d;  // distinct, ascending
    int decimals = -1;      // as written, at most ten; -1: more
    double unit = 0;        // one unit of the last decimal; 0 where the decimals are not known
};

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

// The values sorted, without repeats and with the decimals they are written with. Values
// that differ by float noise alone count as one (0.3 and 0.30000000000000004): by at
// most half a unit of their last decimal, or, written with more than ten, by a billionth
// of their typical size (the median magnitude, which a stray record far from the others
// does not change).
AxisValues Distinct(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    v.erase(std::unique(v.begin(), v.end()), v.end());
    AxisValues a;
    a.decimals = WrittenDecimals(v);
    double same = 0;
    if (a.decimals >= 0) {
        a.unit = std::pow(10.0, -a.decimals);
        same = 0.5 * a.unit;
    } else if (!v.empty()) {
        std::vector<double> size(v.size());
        std::transform(v.begin(), v.end(), size.begin(), [](double x) { return std::fabs(x); });
        const auto middle = size.begin() + static_cast<std::ptrdiff_t>(size.size() / 2);
        std::nth_element(size.begin(), middle, size.end());
        same = 1e-9 * *middle;
    }
    for (const double x : v)
        if (a.d.empty() || x - a.d.back() > same) a.d.push_back(x);
    return a;
}

// The most steps a lattice through the values may have: at least half its lines taken.
double MostSteps(const AxisValues& a) {
    return 2.0 * static_cast<double>(a.d.size()) - 1;
}

// The spacing of the lattice of `steps` steps from the least value to the greatest when
// the values fit it, 0 when they do not. They fit when each lies within the tolerance of
// its own lattice line (no two on one), some two lie one step apart (so the spacing is not
// a fraction of the data's own) and at least half the lines are taken (all of them for a
// step of one unit of the last decimal).
double FitSteps(const AxisValues& a, std::int64_t steps, bool unitLinesMayBeEmpty = false) {
    const std::vector<double>& d = a.d;
    const double count = static_cast<double>(d.size());
    const double lines = static_cast<double>(steps) + 1;
    if (steps < 1 || lines > 2 * count) return 0;
    const double s = (d.back() - d.front()) / static_cast<double>(steps);
    // Every value written with a given number of decimals lies on the lattice of one unit
    // of the last decimal, and so does a coarser lattice rounded to it: 1/60 written with
    // two decimals takes 0, .02, .03, .05, three lines of every five, as a lattice of that
    // unit with rows missing would. So a step of one unit is taken only with every line
    // taken; a coarser lattice too short to leave a line empty has its lines within the
    // rounding of those nodes.
    if (a.unit > 0 && s < 1.5 * a.unit && count < lines && !unitLinesMayBeEmpty) return 0;
    const double rounding = a.unit * (1 + 1e-9);  // twice the half unit
    const bool rounded = a.unit > 0 && rounding <= kRoundingOfAStep * s;
    const double tolerance = std::max(kOnLattice * s, rounded ? rounding : 0.0);
    double last = 0;
    bool oneStep = false;
    for (std::size_t i = 1; i < d.size(); ++i) {
        const double off = d[i] - d.front();
        const double line = std::round(off / s);
        // The tolerance, and the error of the doubles' own arithmetic.
        const double noise = 1e-15 * (std::fabs(d[i]) + std::fabs(d.front()));
        if (!(std::fabs(off - line * s) <= tolerance + noise) || line <= last) return 0;
        oneStep = oneStep || line - last == 1;
        last = line;
    }
    if (!oneStep) return 0;
    const double shortDecimal = RoundHalfEven(s, 8);
    return std::fabs(shortDecimal - s) <= 1e-12 * s ? shortDecimal : s;
}

// The spacing of the lattice the values fit whose step lies within reach of `gap`, tried
// from the step count nearest range / gap outwards; 0 when none fits. The counts tried
// are bounded by the values (MostSteps), never by the range.
double FitNear(const AxisValues& a, double gap, bool unitLinesMayBeEmpty = false) {
    if (!(gap > 0) || !std::isfinite(gap)) return 0;
    const double range = a.d.back() - a.d.front();
    const double nearest = range / gap;
    const double fewest = std::max(1.0, std::floor(range / (gap * (1 + kReach))));
    const double most = std::min(MostSteps(a), std::ceil(range / (gap * (1 - kReach))));
    if (!(fewest <= most)) return 0;
    const auto lo = static_cast<std::int64_t>(fewest), hi = static_cast<std::int64_t>(most);
    const auto first = static_cast<std::int64_t>(std::clamp(std::round(nearest), fewest, most));
    std::int64_t up = first, down = first - 1;
    while (up <= hi || down >= lo) {
        const bool takeUp =
            up <= hi && (down < lo || std::fabs(static_cast<double>(up) - nearest) <=
                                          std::fabs(static_cast<double>(down) - nearest));
        const std::int64_t steps = takeUp ? up++ : down--;
        if (const double s = FitSteps(a, steps, unitLinesMayBeEmpty); s > 0) return s;
    }
    return 0;
}

std::string Decimals(int decimals) {
    return std::to_string(decimals) + (decimals == 1 ? " decimal" : " decimals");
}

double LeastGap(const std::vector<double>& d) {
    double least = d.back() - d.front();
    for (std::size_t k = 1; k < d.size(); ++k)
        least = std::min(least, d[k] - d[k - 1]);
    return least;
}

// An axis's spacing, or why it has none (`reason`; empty with `spacing` 0 when its
// points are simply not on a lattice).
struct AxisFit {
    double spacing = 0;
    int decimals = -1;
    std::string reason;
    double blank = 0;  // an extreme value at a height's blank value (1e37 or more), or 0
    // Where the values fit a step of one unit of their last decimal but for lines left
    // empty: that step (else 0).
    double unitWithEmptyLines = 0;
    std::size_t values = 0;  // distinct
};

AxisFit FitAxis(const std::vector<XYZPoint>& points, bool xAxis, double proposal) {
    const std::string axis = xAxis ? "x" : "y";
    std::vector<double> v;
    v.reserve(points.size());
    for (const XYZPoint& p : points)
        v.push_back(xAxis ? p.x : p.y);
    AxisFit fit;
    if (v.empty()) {
        fit.reason = "it holds no point";
        return fit;
    }
    if (!std::all_of(v.begin(), v.end(), [](double x) { return std::isfinite(x); })) {
        fit.reason = "some of its " + axis + " values are not finite numbers";
        return fit;
    }
    const AxisValues a = Distinct(std::move(v));
    fit.decimals = a.decimals;
    fit.values = a.d.size();
    const std::vector<double>& d = a.d;
    if (d.size() < 2) {
        fit.reason = "all its points lie at " + axis + " = " + FormatGeneral(d.front());
        return fit;
    }
    // The listing order only proposes: lines listed out of order, or interleaved, give it a
    // multiple of the true spacing. Any step the values fit lies near their least gap.
    const double gap = LeastGap(d);
    if (proposal != Intervals{}.x)
        if (const double s = FitNear(a, proposal); s > 0) {
            fit.spacing = s;
            return fit;
        }
    if (const double s = FitNear(a, gap); s > 0) {
        fit.spacing = s;
        return fit;
    }

    const double range = d.back() - d.front();
    const std::string count = std::to_string(d.size());
    if (std::floor(range / (gap * (1 + kReach))) > MostSteps(a)) {
        fit.reason = "its " + axis + " values run from " + FormatGeneral(d.front()) + " to " +
                     FormatGeneral(d.back()) + " yet lie as close as " + SpacingFigure(gap) +
                     " apart: a grid on that spacing would need " +
                     FormatGeneral(std::round(range / gap) + 1) + (xAxis ? " columns" : " rows") +
                     " for " + count + " distinct " + axis + " values";
        for (const double extreme : {d.front(), d.back()})
            if (std::fabs(extreme) >= 1e37) fit.blank = extreme;
    } else if (a.unit > 0 && gap < 1.5 * a.unit) {
        fit.unitWithEmptyLines = FitNear(a, gap, true);
        const double lines = std::round(range / a.unit) + 1;
        fit.reason = "its " + axis + " values are written with " + Decimals(a.decimals) +
                     " and leave " + FormatGeneral(lines - static_cast<double>(d.size())) +
                     " of the " + FormatGeneral(lines) + " lines " + FormatGeneral(a.unit) +
                     " apart between them empty, as a coarser spacing rounded to " +
                     Decimals(a.decimals) + " does (where their step is " + FormatGeneral(a.unit) +
                     ", type it as the interval)";
    } else if (a.unit > 0 && a.unit * (1 + 1e-9) > kRoundingOfAStep * gap * (1 + kReach)) {
        const double mean = range / static_cast<double>(d.size() - 1);
        fit.reason = "its " + axis + " values are written with " + Decimals(a.decimals) +
                     ", too few to tell a spacing of about " + SpacingFigure(mean) +
                     " from their rounding (which moves a value by up to " +
                     FormatGeneral(0.5 * a.unit) + ")";
    }
    return fit;
}

}  // namespace

AutoIntervalsFound CheckedAutoIntervals(const std::vector<XYZPoint>& points,
                                        const std::string& shownPath, double pointSpacing) {
    const Intervals proposed = AutoIntervals(points);
    AxisFit x = FitAxis(points, true, proposed.x);
    AxisFit y = FitAxis(points, false, proposed.y);
    // A lattice of one unit of the last decimal with rows missing stands where the other
    // axis, written with as many decimals, takes every line of that very step, ten or more:
    // a coarser step rounded to those decimals, a tenth of a unit or more above it, would
    // leave one of them empty.
    auto vouchedFor = [](const AxisFit& f, const AxisFit& other) {
        return !(f.spacing > 0) && f.unitWithEmptyLines > 0 && other.decimals == f.decimals &&
               other.values >= kLinesThatVouch &&
               std::fabs(other.spacing - f.unitWithEmptyLines) <= 1e-9 * f.unitWithEmptyLines;
    };
    const bool xVouched = vouchedFor(x, y), yVouched = vouchedFor(y, x);
    if (xVouched) x.spacing = x.unitWithEmptyLines;
    if (yVouched) y.spacing = y.unitWithEmptyLines;
    AutoIntervalsFound found;
    found.x = x.spacing;
    found.y = y.spacing;
    found.xDecimals = x.decimals;
    found.yDecimals = y.decimals;
    if (found.x > 0 && found.y > 0) return found;
    const std::string axes = !(found.x > 0) && !(found.y > 0) ? "x or y"
                             : !(found.x > 0)                 ? "x"
                                                              : "y";
    const std::string notOnAGrid = "its points are not listed on a regular grid";
    std::vector<std::string> reasons;
    for (const AxisFit* f : {&x, &y})
        if (!(f->spacing > 0)) {
            const std::string& r = f->reason.empty() ? notOnAGrid : f->reason;
            if (std::find(reasons.begin(), reasons.end(), r) == reasons.end()) reasons.push_back(r);
        }
    std::string why = reasons.front();
    if (reasons.size() > 1) why += "; " + reasons.back();
    if (const double blank = x.blank != 0 ? x.blank : y.blank; blank != 0)
        why += " (" + FormatGeneral(blank) + " is the blank value of a height, not a coordinate)";
    std::string instead =
        "Choose \"Grid intervals\" or \"Max. no. rows/cols\" for this file; nothing was gridded.";
    if (pointSpacing > 0)
        instead = "Choose \"Grid intervals\" and type an interval of at least the points' spacing, " +
                  SpacingFigure(pointSpacing) +
                  ", in \"X,Y\" (or choose \"Max. no. rows/cols\") for this file; nothing was "
                  "gridded.";
    throw UserError("\"Auto calculate intervals\" found no regular " + axes + " spacing in " +
                        shownPath + ": " + why + ". " + instead,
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
