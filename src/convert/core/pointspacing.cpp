#include "convert/core/pointspacing.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "shared/numtext.h"
#include "shared/parallel.h"

namespace orv {

namespace {

// Beyond this many nearest points a point whose neighbours all lie straight above or
// below it counts for nothing (a cloud of a few columns would cost the square of its
// size).
constexpr std::size_t kMostNeighbours = 1024;

// Over this many points the median is taken over a fixed sample of this many (each
// sampled point's neighbour still sought among all), one point from each of as many equal
// runs of the tree's order: the pass then costs little more than building the tree (the
// whole cloud's median would cost three to five times as much). The sample's median is a
// distance within which 49 to 51 % of all the points have their nearest neighbour, bar a
// chance of about one in ten thousand (the count of sampled points below any distance
// strays from its share by 500 with a chance of at most exp(-10) each way); where the
// distances spread smoothly that is within a few tenths of a percent of the whole cloud's
// median, where they jump at the middle it may be either side of the jump. Clouds up to
// this size, most single teeth, are measured whole.
constexpr std::size_t kSampled = 50000;

// Points a tree's leaf holds at most (unless they all share one x and y).
constexpr std::size_t kLeaf = 8;

constexpr double kFar = std::numeric_limits<double>::infinity();

// A kd-tree over x and y built in place in the points' own array, so that the cloud is
// never copied: a node splits its range of the array at the middle, along the axis its
// points spread most along, so that a node's range and its children (2k + 1, 2k + 2)
// follow from its number; only the kind and split of each node are kept. A node whose points all
// share one x and y is not split however many they are, and is passed over in one step
// (its points sorted by z): points listed many times over, or a scanner's no-data
// records ("0 0 0"), would otherwise be visited one by one by every search near them, as
// ties at distance 0 defeat a tree's pruning.
class PlaneTree {
  public:
    PlaneTree(std::vector<XYZPoint>& points, Progress& progress) : p_(points) {
        // Ranges halve at each level: the tree is as deep as it takes to bring the
        // largest range down to a leaf.
        std::size_t nodes = 1;
        for (std::size_t range = p_.size(); range > kLeaf; range = (range + 1) / 2)
            nodes = 2 * nodes + 1;
        kinds_.assign(nodes, kLeafNode);
        splits_.assign(nodes, 0);
        progress.Step(0, static_cast<std::int64_t>(p_.size()));
        if (!p_.empty()) Build(0, 0, p_.size(), progress);
        progress.Step(static_cast<std::int64_t>(p_.size()), static_cast<std::int64_t>(p_.size()));
    }

    // The squared distance in x and y from `q` to the nearest point that lies beside it
    // (a distance d > 0, a height difference of at most d) among its kMostNeighbours
    // nearest in x and y (q itself and points at its very x and y among them); -1 when
    // there is none. Points as far as the last of those nearest count only when the
    // search met them before enough nearer ones.
    double NearestBeside(const XYZPoint& q) const {
        Search s{q, {}};
        s.near.reserve(64);
        Visit(s, 0, 0, p_.size(), 0, 0);
        return s.best2 < kFar && s.best2 <= s.Kth2() ? s.best2 : -1;
    }

  private:
    enum Kind : std::uint8_t { kSplitX, kSplitY, kLeafNode, kOnePosition };

    void Build(std::size_t node, std::size_t begin, std::size_t end, Progress& progress) {
        double x0 = kFar, x1 = -kFar, y0 = kFar, y1 = -kFar;
        for (std::size_t i = begin; i < end; ++i) {
            x0 = std::min(x0, p_[i].x);
            x1 = std::max(x1, p_[i].x);
            y0 = std::min(y0, p_[i].y);
            y1 = std::max(y1, p_[i].y);
        }
        if (x0 == x1 && y0 == y1) {
            kinds_[node] = kOnePosition;
            std::sort(p_.begin() + Diff(begin), p_.begin() + Diff(end),
                      [](const XYZPoint& a, const XYZPoint& b) { return a.z < b.z; });
            Placed(end - begin, progress);
            return;
        }
        if (end - begin <= kLeaf) {
            kinds_[node] = kLeafNode;
            Placed(end - begin, progress);
            return;
        }
        const bool alongX = x1 - x0 >= y1 - y0;
        kinds_[node] = alongX ? kSplitX : kSplitY;
        const std::size_t mid = begin + (end - begin) / 2;
        std::nth_element(p_.begin() + Diff(begin), p_.begin() + Diff(mid), p_.begin() + Diff(end),
                         [alongX](const XYZPoint& a, const XYZPoint& b) {
                             return alongX ? a.x < b.x : a.y < b.y;
                         });
        splits_[node] = alongX ? p_[mid].x : p_[mid].y;
        Build(2 * node + 1, begin, mid, progress);
        Build(2 * node + 2, mid, end, progress);
    }

    static std::ptrdiff_t Diff(std::size_t i) { return static_cast<std::ptrdiff_t>(i); }

    // Reports the points placed in leaves, every 65,536 of them.
    void Placed(std::size_t count, Progress& progress) {
        const std::size_t before = placed_;
        placed_ += count;
        if (placed_ >> 16 != before >> 16)
            progress.Step(static_cast<std::int64_t>(placed_), static_cast<std::int64_t>(p_.size()));
    }

    // One search: the distances met so far, each with the count of points met at it, and
    // the nearest point beside `q`. Once kMostNeighbours points were met they are kept as
    // a max-heap of the nearest ones (at least that many points); before, as they came.
    struct Near {
        double d2;
        std::size_t count;
        bool operator<(const Near& o) const { return d2 < o.d2; }
    };
    struct Search {
        const XYZPoint& q;
        std::vector<Near> near;
        std::size_t met = 0;  // points in `near`
        double best2 = kFar;

        // The squared distance of the kMostNeighbours-th nearest point met; far while
        // fewer were met.
        double Kth2() const { return met >= kMostNeighbours ? near.front().d2 : kFar; }
        void Meet(double d2, std::size_t count) {
            near.push_back({d2, count});
            const bool wasFull = met >= kMostNeighbours;
            met += count;
            if (met < kMostNeighbours) return;
            if (wasFull)
                std::push_heap(near.begin(), near.end());
            else
                std::make_heap(near.begin(), near.end());
            while (met - near.front().count >= kMostNeighbours) {
                met -= near.front().count;
                std::pop_heap(near.begin(), near.end());
                near.pop_back();
            }
        }
        // What a node whose points lie at least this far can still change.
        bool Reaches(double box2) const { return box2 < std::min(best2, Kth2()); }
    };

    // `offX`, `offY`: how far q lies outside the node's box along x and y.
    void Visit(Search& s, std::size_t node, std::size_t begin, std::size_t end, double offX,
               double offY) const {
        const XYZPoint& q = s.q;
        switch (kinds_[node]) {
            case kOnePosition: {
                const double dx = p_[begin].x - q.x, dy = p_[begin].y - q.y;
                const double d2 = dx * dx + dy * dy;
                if (!(d2 < s.Kth2())) return;
                s.Meet(d2, end - begin);
                if (d2 > 0 && d2 < s.best2) {
                    // Some point of the stack within d of q's height.
                    const double d = std::sqrt(d2);
                    const auto first = p_.begin() + Diff(begin), last = p_.begin() + Diff(end);
                    const auto it = std::lower_bound(
                        first, last, q.z, [d](const XYZPoint& a, double z) { return a.z < z - d; });
                    if (it != last && std::abs(it->z - q.z) <= d) s.best2 = d2;
                }
                return;
            }
            case kLeafNode:
                for (std::size_t i = begin; i < end; ++i) {
                    const double dx = p_[i].x - q.x, dy = p_[i].y - q.y;
                    const double d2 = dx * dx + dy * dy;
                    if (!(d2 < s.Kth2())) continue;
                    s.Meet(d2, 1);
                    if (d2 > 0 && d2 < s.best2 && std::abs(p_[i].z - q.z) <= std::sqrt(d2))
                        s.best2 = d2;
                }
                return;
            default: {
                const bool alongX = kinds_[node] == kSplitX;
                const std::size_t mid = begin + (end - begin) / 2;
                const double diff = (alongX ? q.x : q.y) - splits_[node];
                // The nearer half first, then the farther one if it may still hold a
                // nearer point.
                const std::size_t lo = 2 * node + 1, hi = 2 * node + 2;
                const bool lowFirst = diff < 0;
                if (lowFirst)
                    Visit(s, lo, begin, mid, offX, offY);
                else
                    Visit(s, hi, mid, end, offX, offY);
                const double farX = alongX ? diff : offX, farY = alongX ? offY : diff;
                if (!s.Reaches(farX * farX + farY * farY)) return;
                if (lowFirst)
                    Visit(s, hi, mid, end, farX, farY);
                else
                    Visit(s, lo, begin, mid, farX, farY);
                return;
            }
        }
    }

    std::vector<XYZPoint>& p_;
    std::vector<std::uint8_t> kinds_;
    std::vector<double> splits_;  // of a split node: its points below lie at or under it
    std::size_t placed_ = 0;
};

// A fixed sequence of numbers in [0, 1) (splitmix64), the same on every platform, so that
// a cloud's sample, and so its spacing, is the same on every run.
struct FixedSequence {
    std::uint64_t s = 0x5EED5EED5EED5EEDull;
    double Next() {
        s += 0x9E3779B97F4A7C15ull;
        std::uint64_t z = s;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        z ^= z >> 31;
        return static_cast<double>(z >> 11) * 0x1.0p-53;
    }
};

}  // namespace

double PointSpacing(std::vector<XYZPoint> points, Progress* progress) {
    std::erase_if(points, [](const XYZPoint& q) {
        return !std::isfinite(q.x) || !std::isfinite(q.y) || !std::isfinite(q.z);
    });
    if (points.size() < 2) return 0;
    const std::size_t n = points.size();

    // The tree takes the first part of the time, the searches the rest.
    ProgressPart building(progress, 0, 0.6), searching(progress, 0.6, 1);
    const PlaneTree tree(points, building);

    // Every point, or one point out of each of kSampled equal runs of the tree's order
    // (which keeps neighbours together, so the sample covers the cloud evenly).
    const std::size_t count = std::min(n, kSampled);
    std::vector<std::size_t> queries(count);
    FixedSequence random;
    for (std::size_t k = 0; k < count; ++k) {
        const double run = static_cast<double>(n) / static_cast<double>(count);
        queries[k] = n <= kSampled
                         ? k
                         : std::min(n - 1, static_cast<std::size_t>(
                                               (static_cast<double>(k) + random.Next()) * run));
    }
    constexpr double kNone = -1;
    std::vector<double> nearest(count, kNone);
    parallel_for(
        &searching, count,
        [&](std::size_t k) { nearest[k] = tree.NearestBeside(points[queries[k]]); }, 256);
    std::erase(nearest, kNone);
    if (nearest.empty()) return 0;
    const auto middle = nearest.begin() + static_cast<std::ptrdiff_t>(nearest.size() / 2);
    std::nth_element(nearest.begin(), middle, nearest.end());
    return std::sqrt(*middle);
}

double SettingForSpacing(double spacing) {
    if (!(spacing > 0) || !std::isfinite(spacing)) return 0;
    // Two significant digits: whole steps of 10^(e - 1), e the decade of the spacing.
    const int e = static_cast<int>(std::floor(std::log10(spacing)));
    const int digits = 1 - e;  // decimals of a step
    const double scale = std::pow(10.0, digits);
    // A spacing a hair under a step (a lattice's spacing read back from its text) counts
    // as that step, so the setting lies a whole step above it.
    const double steps = std::floor(spacing * scale * (1 + 1e-9)) + 1;
    return digits >= 0 ? steps / scale : steps * std::pow(10.0, -digits);
}

bool FinerThanSpacing(double setting, double spacing) {
    return setting < spacing * (1 - 1e-9);
}

std::string SpacingFigure(double spacing) {
    if (!(spacing > 0) || !std::isfinite(spacing)) return FormatGeneral(spacing);
    const int e = static_cast<int>(std::floor(std::log10(spacing)));
    return FormatGeneral(RoundHalfEven(spacing, std::max(0, 2 - e)));
}

}  // namespace orv

namespace orv {

namespace {

const char* const kUcTab = "(tab \"UC and blank\")";

// A setting kept as it is draws a warning only when it is clearly finer than the spacing:
// a lattice's spacing taken along a sloping surface comes out a little above its spacing
// in x and y, and the interval of the lattice itself is no fault.
bool WarnFiner(double setting, double spacing) {
    return setting < 0.9 * spacing;
}

}  // namespace

SpacingPlan PlanForSpacing(const SpacingCheck& c, const std::string& whereToSet) {
    SpacingPlan p;
    p.radius = c.radius;
    p.outlineBin = c.outlineBin;
    const double s = c.spacing;
    if (!(s > 0)) return p;
    const double least = SettingForSpacing(s);
    const std::string leastText = FormatGeneral(least);
    const std::string apart =
        "the points of " + c.file + " are about " + SpacingFigure(s) + " apart";

    // Default settings follow the spacing where the interval alone would go finer.
    std::string raised;  // "the undercut search radius 0.13 (the interval gives 0.018)"
    if (c.defaults && c.undercuts && FinerThanSpacing(c.radius, s)) {
        p.radius = least;
        p.radiusRaised = true;
        raised = "the undercut search radius " + leastText + " (the interval gives " +
                 FormatGeneral(c.radius) + ")";
    }
    if (c.defaults && c.outline && FinerThanSpacing(c.outlineBin, s)) {
        p.outlineBin = least;
        p.binRaised = true;
        raised += std::string(raised.empty() ? "" : " and ") + "the outline bin size " + leastText +
                  " (the interval gives " + FormatGeneral(c.outlineBin) + ")";
    }
    if (!raised.empty()) {
        std::string first = apart;
        first[0] = 'T';
        p.note = first + "; with \"Use default settings\" " + raised +
                 (p.radiusRaised && p.binRaised ? " were used." : " was used.");
    }

    const std::string where = whereToSet.empty()
                                  ? std::string(kUcTab) + ", or tick \"Use default settings\""
                                  : whereToSet;
    std::vector<std::string> finer;
    if (c.interval > 0 && WarnFiner(c.interval, s))
        finer.push_back("The grid interval " + FormatGeneral(c.interval) +
                        " is finer than that: most nodes of the grid fall between the points, "
                        "where they are interpolated, not measured. Use an interval of at least " +
                        leastText + "." +
                        (raised.empty() ? ""
                                        : " With \"Use default settings\" " + raised +
                                              " will be used instead."));
    if (!c.defaults && c.undercuts && WarnFiner(c.radius, s))
        finer.push_back("The undercut search radius " + FormatGeneral(c.radius) +
                        " is finer than that: a point's search square holds only the point "
                        "itself or its nearest neighbour, so points under an overhang are never "
                        "judged against the surface above them and undercuts stay in. Set a "
                        "radius of at least " +
                        leastText + " " + where + ".");
    if (!c.defaults && c.outline && WarnFiner(c.outlineBin, s))
        finer.push_back("The blanking outline's bin size " + FormatGeneral(c.outlineBin) +
                        " is finer than that: the outline's walk finds no next point within "
                        "reach, and it fails or closes around part of the cloud. Set a bin size "
                        "of at least " +
                        leastText + " " + where + ".");
    if (!finer.empty()) {
        std::string first = apart;
        first[0] = 'T';
        p.warning = first + ".";
        for (const auto& f : finer)
            p.warning += "\r\n\r\n" + f;
    }
    return p;
}

}  // namespace orv
