#include "pointcloud/core/undercuts.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "platform/core/errors.h"
#include "pointcloud/core/bins.h"
#include "shared/numtext.h"
#include "shared/parallel.h"

namespace orv {

double DefaultUndercutThreshold(double radius) {
    return RoundHalfEven(4 * radius, 3);
}

UndercutSettings DefaultUndercutSettings(double radius, bool alwaysFindNeighbour) {
    UndercutSettings s;
    s.radius = radius;
    s.binSize = radius;
    s.growth = 0.25;
    s.alwaysFindNeighbour = alwaysFindNeighbour;
    s.rule = UndercutRule::Threshold;
    s.threshold = DefaultUndercutThreshold(radius);
    return s;
}

namespace {

bool Positive(double v) { return std::isfinite(v) && v > 0; }

// Whole bins from a real count, as the grid formulas take them (8 decimals, then halves
// to even).
int WholeBins(double count) {
    return static_cast<int>(CLngHalfEven(RoundHalfEven(count, 8)));
}

}  // namespace

UndercutResult RemoveUndercutPoints(const std::vector<XYZPoint>& points,
                                    const UndercutSettings& s, Progress& progress) {
    if (points.empty()) throw UserError("The point file holds no points; nothing was written.");
    if (!Positive(s.radius))
        throw UserError("The primary search radius must be a number greater than 0 (it reads " +
                        FormatGeneral(s.radius) + "); nothing was written.");
    if (!Positive(s.binSize))
        throw UserError("The bin size must be a number greater than 0 (it reads " +
                        FormatGeneral(s.binSize) + "); nothing was written.");
    const double b = s.binSize, r0 = s.radius;

    double xmin = points[0].x, xmax = xmin, ymin = points[0].y, ymax = ymin;
    for (const auto& p : points) {
        xmin = std::min(xmin, p.x);
        xmax = std::max(xmax, p.x);
        ymin = std::min(ymin, p.y);
        ymax = std::max(ymax, p.y);
    }
    const double xlo = b * Int(xmin / b), xhi = b * (Int(xmax / b) + 2);
    const double ylo = b * Int(ymin / b), yhi = b * (Int(ymax / b) + 2);
    const double nxReal = std::fabs(xhi - xlo) / b, nyReal = std::fabs(yhi - ylo) / b;
    if (!(nxReal * nyReal < static_cast<double>(kMaxBins)))
        throw UserError("The bin size " + FormatGeneral(b) +
                        " is too small for the extent of the cloud; nothing was written.");
    const int nx = std::max(1, WholeBins(nxReal)), ny = std::max(1, WholeBins(nyReal));

    const std::size_t n = points.size();
    std::vector<int> col(n), row(n);
    for (std::size_t i = 0; i < n; ++i) {
        const double c = 1 + Int(RoundHalfEven(points[i].x - xlo, 8) / b);
        const double r = 1 + Int(RoundHalfEven(points[i].y - ylo, 8) / b);
        col[i] = static_cast<int>(std::clamp(c, 1.0, static_cast<double>(nx)));
        row[i] = static_cast<int>(std::clamp(r, 1.0, static_cast<double>(ny)));
    }
    const BinnedPoints bins = SortIntoBins(nx, ny, col, row);

    // rejected[k]: the k-th point in bin order is rejected.
    std::vector<char> rejected(n, 0);
    std::atomic<bool> grew{false};
    const double growStep = s.growth * r0;

    auto judgeBin = [&](int bx, int by) {
        double r = r0;  // set once per bin: a growth carries over to the bin's later points
        for (std::int64_t k = bins.Begin(bx, by); k < bins.End(bx, by); ++k) {
            const XYZPoint& p = points[static_cast<std::size_t>(bins.order[static_cast<std::size_t>(k)])];
            double zmax = -1000000;
            for (int growths = 0;; ++growths) {
                const double wr = std::min(Int(r / b), static_cast<double>(nx + ny));
                const int w = std::max(1, static_cast<int>(wr));
                const int jlo = std::max(1, by - w), jhi = std::min(ny, by + w);
                const int ilo = std::max(1, bx - w), ihi = std::min(nx, bx + w);
                bool found = false;
                for (int j = jlo; j <= jhi; ++j) {
                    for (int i = ilo; i <= ihi; ++i) {
                        for (std::int64_t m = bins.Begin(i, j); m < bins.End(i, j); ++m) {
                            const XYZPoint& q =
                                points[static_cast<std::size_t>(bins.order[static_cast<std::size_t>(m)])];
                            if (p.x - r < q.x && q.x < p.x + r && p.y - r < q.y && q.y < p.y + r) {
                                found = true;
                                if (q.z > zmax) zmax = q.z;
                            }
                        }
                    }
                }
                if (found || !s.alwaysFindNeighbour) break;
                if (!(growStep > 0) || growths >= kMaxRadiusGrowths || r + growStep == r)
                    throw UserError(
                        "\"Always find neighbour\" cannot find a neighbour of the point (" +
                        FormatGeneral(p.x) + ", " + FormatGeneral(p.y) +
                        "): the search radius is too small for the coordinates or does not grow. "
                        "Enter a larger primary search radius or a positive increment; nothing "
                        "was written.");
                r += growStep;
                grew = true;
            }
            const bool reject = s.rule == UndercutRule::Threshold ? (zmax - s.threshold) > p.z
                                                                  : p.z < s.proportion * zmax;
            rejected[static_cast<std::size_t>(k)] = reject ? 1 : 0;
        }
    };

    // Rows of bins are independent: judge blocks of rows in parallel, reporting between.
    const int rowsPerBlock = std::max(1, ny / 50);
    for (int first = 1; first <= ny; first += rowsPerBlock) {
        const int last = std::min(ny, first + rowsPerBlock - 1);
        parallel_for(static_cast<std::size_t>(last - first + 1), [&](std::size_t k) {
            const int by = first + static_cast<int>(k);
            for (int bx = 1; bx <= nx; ++bx)
                judgeBin(bx, by);
        });
        progress.Step(bins.End(nx, last),
                      static_cast<std::int64_t>(n));
    }

    UndercutResult result;
    result.radiusGrew = grew;
    for (std::size_t k = 0; k < n; ++k) {
        const XYZPoint& p = points[static_cast<std::size_t>(bins.order[k])];
        (rejected[k] ? result.rejected : result.kept).push_back(p);
    }
    return result;
}

namespace {
std::string Right3(const std::string& s) {
    return s.size() <= 3 ? s : s.substr(s.size() - 3);
}
const char* Tag(UndercutRule rule) {
    return rule == UndercutRule::Threshold ? "-uct" : "-ucp";
}
}  // namespace

std::string UndercutStemFromTexts(UndercutRule rule, const std::string& methodText,
                                  const std::string& radiusText, bool mould) {
    return Tag(rule) + Right3(methodText) + "_" + Right3(radiusText) + (mould ? "m" : "");
}

std::string UndercutNumberText(double value) {
    if (value >= 1) return FormatPattern(value * 1000, "###########");
    const std::string t = FormatPattern(value, "#.000");
    const std::size_t keep = value < 0.1 ? 2 : 3;
    return t.size() <= keep ? t : t.substr(t.size() - keep);
}

std::string UndercutStemFromValues(UndercutRule rule, double methodValue, double radius,
                                   bool mould) {
    return Tag(rule) + UndercutNumberText(methodValue) + "_" + UndercutNumberText(radius) +
           (mould ? "m" : "");
}

}  // namespace orv
