#include "pointcloud/core/undercuts.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>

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

bool Positive(double v) {
    return std::isfinite(v) && v > 0;
}

// Whole bins from a real count, as the grid formulas take them (8 decimals, then halves
// to even).
int WholeBins(double count) {
    return static_cast<int>(CLngHalfEven(RoundHalfEven(count, 8)));
}

// The points of a bin that lie at one x and y, judged as one: whatever their number, a
// window holds all of them or none, and only their highest z counts. A scanner's no-data
// records ("0 0 0") or a point listed many times over would otherwise be met once for
// every point judged near them, each of them judged in turn.
struct Position {
    double x, y;
    double top;  // the highest z of its points (from -1,000,000, as the judgement starts)
};

// The exact bits: equal coordinates are one position (the window's test sees nothing but
// their values) and no two different ones are, a NaN included.
std::pair<std::uint64_t, std::uint64_t> Key(double x, double y) {
    return {std::bit_cast<std::uint64_t>(x), std::bit_cast<std::uint64_t>(y)};
}

// Points judged between two reports of progress (and checks for a stop), and in one piece
// of work of a thread: enough to keep the threads busy, few enough that the window repaints
// and Esc is heard many times a second however the points lie.
constexpr std::int64_t kBlockPoints = 65536;
constexpr std::int64_t kItemPoints = 2048;

}  // namespace

UndercutResult RemoveUndercutPoints(const std::vector<XYZPoint>& points, const UndercutSettings& s,
                                    Progress& progress) {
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
    const BinnedPoints bins = [&] {
        std::vector<int> col(n), row(n);
        for (std::size_t i = 0; i < n; ++i) {
            const double c = 1 + Int(RoundHalfEven(points[i].x - xlo, 8) / b);
            const double r = 1 + Int(RoundHalfEven(points[i].y - ylo, 8) / b);
            col[i] = static_cast<int>(std::clamp(c, 1.0, static_cast<double>(nx)));
            row[i] = static_cast<int>(std::clamp(r, 1.0, static_cast<double>(ny)));
        }
        return SortIntoBins(nx, ny, col, row);
    }();
    progress.ThrowIfCancelled();
    auto point = [&](std::int64_t k) -> const XYZPoint& {
        return points[static_cast<std::size_t>(bins.order[static_cast<std::size_t>(k)])];
    };

    // The positions of bin k lie at positions[start[k] .. start[k] + distinct[k]), sorted
    // by their key: its points' places, less the repeats.
    const std::size_t binCount = bins.start.size() - 1;
    std::vector<Position> positions(n);
    std::vector<std::int32_t> distinct(binCount, 0);
    parallel_for(static_cast<std::size_t>(ny), [&](std::size_t r) {
        std::vector<std::int64_t> byKey;
        for (int bx = 1; bx <= nx; ++bx) {
            const int by = static_cast<int>(r) + 1;
            const std::int64_t begin = bins.Begin(bx, by), end = bins.End(bx, by);
            if (begin == end) continue;
            byKey.resize(static_cast<std::size_t>(end - begin));
            for (std::int64_t k = begin; k < end; ++k)
                byKey[static_cast<std::size_t>(k - begin)] = k;
            std::sort(byKey.begin(), byKey.end(), [&](std::int64_t a, std::int64_t c) {
                return Key(point(a).x, point(a).y) < Key(point(c).x, point(c).y);
            });
            Position* out = positions.data() + begin;
            std::int32_t count = 0;
            for (std::size_t m = 0; m < byKey.size(); ++m) {
                const XYZPoint& q = point(byKey[m]);
                if (m == 0 || Key(q.x, q.y) != Key(out[count - 1].x, out[count - 1].y))
                    out[count++] = {q.x, q.y, -1000000};
                if (q.z > out[count - 1].top) out[count - 1].top = q.z;
            }
            distinct[static_cast<std::size_t>(bins.Index(bx, by))] = count;
        }
    });
    progress.ThrowIfCancelled();

    // rejected[k]: the k-th point in bin order is rejected.
    std::vector<char> rejected(n, 0);
    std::atomic<bool> grew{false};
    const double growStep = s.growth * r0;

    // The highest z within the window of half-width r around (x, y), searched in the
    // (2w + 1) x (2w + 1) bins around bin (bx, by); `found` tells whether it held a point.
    auto topNear = [&](double x, double y, double r, int bx, int by, bool& found) {
        const double wr = std::min(Int(r / b), static_cast<double>(nx + ny));
        const int w = std::max(1, static_cast<int>(wr));
        const int jlo = std::max(1, by - w), jhi = std::min(ny, by + w);
        const int ilo = std::max(1, bx - w), ihi = std::min(nx, bx + w);
        double zmax = -1000000;
        found = false;
        for (int j = jlo; j <= jhi; ++j)
            for (int i = ilo; i <= ihi; ++i) {
                const std::int64_t first = bins.Begin(i, j);
                const Position* q = positions.data() + first;
                const Position* last = q + distinct[static_cast<std::size_t>(bins.Index(i, j))];
                for (; q != last; ++q)
                    if (x - r < q->x && q->x < x + r && y - r < q->y && q->y < y + r) {
                        found = true;
                        if (q->top > zmax) zmax = q->top;
                    }
            }
        return zmax;
    };

    // The points of a bin in their order; the radius starts at r0 for every bin and a
    // growth carries over to the bin's later points. A position's top is kept with the
    // radius it was found at, so each position is searched once for each radius in force.
    auto judgeBin = [&](int bx, int by, std::vector<double>& radiusOf, std::vector<double>& topOf) {
        const std::int64_t begin = bins.Begin(bx, by), end = bins.End(bx, by);
        if (begin == end) return;
        const Position* first = positions.data() + begin;
        const Position* last = first + distinct[static_cast<std::size_t>(bins.Index(bx, by))];
        radiusOf.assign(static_cast<std::size_t>(last - first),
                        std::numeric_limits<double>::quiet_NaN());
        topOf.resize(radiusOf.size());
        double r = r0;
        for (std::int64_t k = begin; k < end; ++k) {
            const XYZPoint& p = point(k);
            const auto key = Key(p.x, p.y);
            const auto at =
                static_cast<std::size_t>(std::lower_bound(first, last, key,
                                                          [](const Position& q, const auto& kk) {
                                                              return Key(q.x, q.y) < kk;
                                                          }) -
                                         first);
            double zmax = topOf[at];
            if (!(radiusOf[at] == r)) {
                for (int growths = 0;; ++growths) {
                    bool found = false;
                    zmax = topNear(p.x, p.y, r, bx, by, found);
                    if (found || !s.alwaysFindNeighbour) break;
                    if (!(growStep > 0) || growths >= kMaxRadiusGrowths || r + growStep == r)
                        throw UserError(
                            "\"Always find neighbour\" cannot find a neighbour of the point (" +
                            FormatGeneral(p.x) + ", " + FormatGeneral(p.y) +
                            "): the search radius is too small for the coordinates or does not "
                            "grow. Enter a larger primary search radius or a positive increment; "
                            "nothing was written.");
                    r += growStep;
                    grew = true;
                }
                radiusOf[at] = r;
                topOf[at] = zmax;
            }
            const bool reject = s.rule == UndercutRule::Threshold ? (zmax - s.threshold) > p.z
                                                                  : p.z < s.proportion * zmax;
            rejected[static_cast<std::size_t>(k)] = reject ? 1 : 0;
        }
    };

    // Runs of whole bins in bin order of about kItemPoints points each, judged in blocks of
    // about kBlockPoints points over the threads; a bin's judgement depends on no other's.
    std::vector<std::int64_t> itemStart{0};  // bins [itemStart[t], itemStart[t + 1])
    for (std::size_t k = 0; k < binCount; ++k)
        if (bins.start[k + 1] - bins.start[static_cast<std::size_t>(itemStart.back())] >=
            kItemPoints)
            itemStart.push_back(static_cast<std::int64_t>(k) + 1);
    if (itemStart.back() != static_cast<std::int64_t>(binCount))
        itemStart.push_back(static_cast<std::int64_t>(binCount));
    const std::size_t items = itemStart.size() - 1;
    progress.Step(0, static_cast<std::int64_t>(n));
    for (std::size_t firstItem = 0; firstItem < items;) {
        std::size_t lastItem = firstItem + 1;
        while (lastItem < items &&
               bins.start[static_cast<std::size_t>(itemStart[lastItem])] -
                       bins.start[static_cast<std::size_t>(itemStart[firstItem])] <
                   kBlockPoints)
            ++lastItem;
        parallel_for(lastItem - firstItem, [&](std::size_t t) {
            std::vector<double> radiusOf, topOf;
            for (std::int64_t k = itemStart[firstItem + t]; k < itemStart[firstItem + t + 1]; ++k)
                judgeBin(static_cast<int>(k % nx) + 1, static_cast<int>(k / nx) + 1, radiusOf,
                         topOf);
        });
        progress.Step(bins.start[static_cast<std::size_t>(itemStart[lastItem])],
                      static_cast<std::int64_t>(n));
        firstItem = lastItem;
    }

    UndercutResult result;
    result.radiusGrew = grew;
    for (std::size_t k = 0; k < n; ++k)
        (rejected[k] ? result.rejected : result.kept)
            .push_back(point(static_cast<std::int64_t>(k)));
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
