#include "convert/core/pointspacing.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <nanoflann.hpp>

#include "shared/numtext.h"
#include "shared/parallel.h"

namespace orv {

namespace {

struct Plane {
    const std::vector<XYZPoint>& p;
    std::size_t kdtree_get_point_count() const { return p.size(); }
    double kdtree_get_pt(std::size_t i, std::size_t dim) const { return dim == 0 ? p[i].x : p[i].y; }
    template <class BBox>
    bool kdtree_get_bbox(BBox&) const {
        return false;
    }
};
using Tree = nanoflann::KDTreeSingleIndexAdaptor<nanoflann::L2_Simple_Adaptor<double, Plane>,
                                                 Plane, 2, std::uint32_t>;

// Beyond this many nearest points a point whose neighbours all lie straight above or
// below it counts for nothing (a cloud of a few columns would cost the square of its size).
constexpr std::size_t kMostNeighbours = 1024;

}  // namespace

double PointSpacing(const std::vector<XYZPoint>& points) {
    std::vector<XYZPoint> p;
    p.reserve(points.size());
    for (const XYZPoint& q : points)
        if (std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z)) p.push_back(q);
    if (p.size() < 2) return 0;

    const Plane plane{p};
    Tree tree(2, plane, nanoflann::KDTreeSingleIndexAdaptorParams(16));
    tree.buildIndex();
    constexpr double kNone = -1;
    std::vector<double> nearest(p.size(), kNone);
    parallel_for(
        p.size(),
        [&](std::size_t i) {
            const double query[2] = {p[i].x, p[i].y};
            // The nearest 16 hold a neighbour for almost every point; the search widens
            // for points in stacks (walls, overhangs).
            std::uint32_t index16[16];
            double d216[16];
            std::vector<std::uint32_t> indexMore;
            std::vector<double> d2More;
            for (std::size_t k = 16;; k *= 4) {
                k = std::min(k, p.size());
                std::uint32_t* index = index16;
                double* d2 = d216;
                if (k > 16) {
                    indexMore.resize(k);
                    d2More.resize(k);
                    index = indexMore.data();
                    d2 = d2More.data();
                }
                const std::size_t found = tree.knnSearch(query, k, index, d2);
                for (std::size_t j = 0; j < found; ++j) {
                    const double d = std::sqrt(d2[j]);
                    if (d > 0 && std::abs(p[index[j]].z - p[i].z) <= d) {
                        nearest[i] = d;
                        return;
                    }
                }
                if (k == p.size() || k >= kMostNeighbours) return;
            }
        },
        4096);
    nearest.erase(std::remove(nearest.begin(), nearest.end(), kNone), nearest.end());
    if (nearest.empty()) return 0;
    const auto middle = nearest.begin() + static_cast<std::ptrdiff_t>(nearest.size() / 2);
    std::nth_element(nearest.begin(), middle, nearest.end());
    return *middle;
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

SpacingPlan PlanForSpacing(const SpacingCheck& c) {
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
        raised += std::string(raised.empty() ? "" : " and ") + "the outline bin size " +
                  leastText + " (the interval gives " + FormatGeneral(c.outlineBin) + ")";
    }
    if (!raised.empty()) {
        std::string first = apart;
        first[0] = 'T';
        p.note = first + "; with \"Use default settings\" " + raised +
                 (p.radiusRaised && p.binRaised ? " were used." : " was used.");
    }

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
                        "radius of at least " + leastText + " " + kUcTab +
                        ", or tick \"Use default settings\".");
    if (!c.defaults && c.outline && WarnFiner(c.outlineBin, s))
        finer.push_back("The blanking outline's bin size " + FormatGeneral(c.outlineBin) +
                        " is finer than that: the outline's walk finds no next point within "
                        "reach, and it fails or closes around part of the cloud. Set a bin size "
                        "of at least " + leastText + " " + kUcTab +
                        ", or tick \"Use default settings\".");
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
