#include "convert/core/autointervals.h"

#include <algorithm>
#include <cmath>

#include "platform/core/errors.h"
#include "shared/numtext.h"

namespace orv {

double LatticeSpacing(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    if (v.size() < 2 || !std::isfinite(v.front()) || !std::isfinite(v.back())) return 0;
    const double range = v.back() - v.front();
    if (!(range > 0)) return 0;
    const double same = range * 1e-9;
    std::vector<double> gaps;
    double last = v.front();
    for (std::size_t k = 1; k < v.size(); ++k) {
        const double gap = v[k] - last;
        if (gap <= same) continue;
        gaps.push_back(gap);
        last = v[k];
    }
    const double least = *std::min_element(gaps.begin(), gaps.end());
    // A lattice: every gap a whole number of the least one, and at least half of the
    // positions taken. Scanner noise gives tiny least gaps and gaps of any length.
    for (const double gap : gaps)
        if (std::fabs(gap - std::round(gap / least) * least) > 1e-3 * least) return 0;
    const double positions = range / least + 1;
    if (!(positions <= 2.0 * static_cast<double>(gaps.size() + 1))) return 0;
    return RoundHalfEven(least, 8);
}

Intervals CheckedAutoIntervals(const std::vector<XYZPoint>& points, const std::string& shownPath) {
    Intervals d = AutoIntervals(points);
    const Intervals none;
    auto lattice = [&](bool xAxis) {
        std::vector<double> v;
        v.reserve(points.size());
        for (const XYZPoint& p : points)
            v.push_back(xAxis ? p.x : p.y);
        return LatticeSpacing(std::move(v));
    };
    if (d.x == none.x) d.x = lattice(true);
    if (d.y == none.y) d.y = lattice(false);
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
