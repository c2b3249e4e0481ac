// Nearest-point index and the two purely local methods built on it:
// nearest neighbour and inverse distance.
#include <algorithm>
#include <cmath>
#include <limits>
#include <nanoflann.hpp>

#include "engine/gridding/gridding_detail.h"

namespace orv::engine::detail {

namespace {
// Adapts the point vector to nanoflann's dataset interface; it holds only a reference, so the
// vector must outlive any index built on it.
struct Cloud {
    const std::vector<XYZ>& pts;
    std::size_t kdtree_get_point_count() const { return pts.size(); }
    // The tree is two-dimensional, so dim is only 0 or 1 and z is never read by the search.
    double kdtree_get_pt(std::size_t i, std::size_t dim) const { return pts[i][dim]; }
    template <class BBox>
    bool kdtree_get_bbox(BBox&) const {
        // Returning false makes nanoflann compute the bounding box itself from the points.
        return false;
    }
};
using Tree = nanoflann::KDTreeSingleIndexAdaptor<nanoflann::L2_Simple_Adaptor<double, Cloud>, Cloud,
                                                 2, std::uint32_t>;
}  // namespace

struct PointIndex2D::Impl {
    Cloud cloud;
    // Declared after cloud, so the tree is constructed only once the cloud it reads exists.
    Tree tree;
    explicit Impl(const std::vector<XYZ>& p)
        : cloud{p}, tree(2, cloud, nanoflann::KDTreeSingleIndexAdaptorParams(16)) {}
};

PointIndex2D::PointIndex2D(const std::vector<XYZ>& pts) : impl_(std::make_unique<Impl>(pts)) {}
PointIndex2D::~PointIndex2D() = default;

std::size_t PointIndex2D::Nearest(double x, double y, std::size_t k, std::uint32_t* idx,
                                  double* dist2) const {
    const double q[2] = {x, y};
    // Returns how many neighbours were found (fewer than k when there are fewer points), ordered
    // by ascending squared distance, since the L2 adaptor gives squared distances.
    return impl_->tree.knnSearch(q, k, idx, dist2);
}

void GridNearest(const std::vector<XYZ>& pts, const GridDataOptions& opt, Grid& g,
                 Progress* progress) {
    const PointIndex2D index(pts);
    // The radius is squared to compare with squared distances; without one it is infinite and
    // every node takes its nearest point.
    const double r2 = opt.SearchRadius ? *opt.SearchRadius * *opt.SearchRadius
                                       : std::numeric_limits<double>::infinity();
    ParallelRows(g.nRows, opt.Threads, progress, [&](int r0, int r1) {
        for (int r = r0; r < r1; ++r) {
            const double y = g.Y(r);
            for (int c = 0; c < g.nCols; ++c) {
                std::uint32_t i = 0;
                double d2 = 0;
                const bool found = index.Nearest(g.X(c), y, 1, &i, &d2) == 1 && d2 <= r2;
                g.at(c, r) = found ? pts[i][2] : kBlank;
            }
        }
    });
}

void GridInverseDistance(const std::vector<XYZ>& pts, const GridDataOptions& opt, Grid& g,
                         Progress* progress) {
    if (!std::isfinite(opt.Power) || opt.Power <= 0)
        throw EngineError("The inverse-distance power must be a positive number");
    // A count of zero or less uses all points; otherwise it is capped by the point count, e.g. 8
    // neighbours with 5 points gives k = 5.
    const std::size_t k =
        opt.IdwNeighbors <= 0 ? pts.size() : std::min<std::size_t>(pts.size(), opt.IdwNeighbors);
    const double r2 = opt.SearchRadius ? *opt.SearchRadius * *opt.SearchRadius
                                       : std::numeric_limits<double>::infinity();
    // The weight d^-p equals (d²)^(-p/2), so no square root is needed.
    const double halfPower = opt.Power / 2;  // weights from squared distances
    const bool squarePower = opt.Power == 2.0;
    // A node closer to a point than this (relative to the grid's size) takes
    // the point's value: the method is an exact interpolator.
    const double span = std::max(g.xMax - g.xMin, g.yMax - g.yMin);
    // For a span of 1000 the threshold distance is 1e-9 and exact2 is 1e-18; a zero span leaves
    // only exact coincidence, which also keeps a zero distance out of the weights.
    const double exact2 = span > 0 ? (span * 1e-12) * (span * 1e-12) : 0.0;
    const PointIndex2D index(pts);
    ParallelRows(g.nRows, opt.Threads, progress, [&](int r0, int r1) {
        // Each range has its own buffers, so threads share nothing but the grid rows they write.
        std::vector<std::uint32_t> idx(k);
        std::vector<double> d2(k);
        for (int r = r0; r < r1; ++r) {
            const double y = g.Y(r);
            for (int c = 0; c < g.nCols; ++c) {
                const std::size_t n = index.Nearest(g.X(c), y, k, idx.data(), d2.data());
                double& out = g.at(c, r);
                // The nearest neighbour comes first; if it lies beyond the radius, so do all the
                // others.
                if (n == 0 || d2[0] > r2) {
                    out = kBlank;
                    continue;
                }
                if (d2[0] <= exact2) {
                    out = pts[idx[0]][2];
                    continue;
                }
                double sw = 0, swz = 0;
                // Since the distances ascend, the loop stops at the first neighbour beyond the
                // radius; the first always qualifies, so sw is positive.
                for (std::size_t j = 0; j < n && d2[j] <= r2; ++j) {
                    const double w = squarePower ? 1.0 / d2[j] : std::pow(d2[j], -halfPower);
                    sw += w;
                    swz += w * pts[idx[j]][2];
                }
                out = swz / sw;
            }
        }
    });
}

}  // namespace orv::engine::detail
