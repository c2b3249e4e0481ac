#include "pointcloud/core/nearest.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <mutex>
#include <nanoflann.hpp>
#include <numeric>
#include <ostream>

#include "platform/core/errors.h"
#include "shared/files.h"
#include "shared/numtext.h"
#include "shared/parallel.h"
#include "shared/textio.h"

namespace orv {

namespace {

// "Nothing found yet": above every distance, so that a cloud a million units or more from
// the other still finds its nearest point.
constexpr double kNothingYet = std::numeric_limits<double>::infinity();

double Distance(const XYZPoint& p, const XYZPoint& q) {
    return std::sqrt((p.x - q.x) * (p.x - q.x) + (p.y - q.y) * (p.y - q.y) + (p.z - q.z) * (p.z - q.z));
}

struct Cell {
    std::int64_t i, j, k;
};

// The cells of side b from the grid origin (b * Int(min / b) per axis), counted from 1.
struct CellGrid {
    double b = 0, X0 = 0, Y0 = 0, Z0 = 0;
    std::int64_t NX = 0, NY = 0, NZ = 0;

    static std::int64_t Index(double v, double origin, double b, std::int64_t n) {
        // Clamped: with a bin size that is not exact, a point at the top of the box can
        // compute to one cell beyond the count.
        const double c = 1 + Int((v - origin) / b);
        return static_cast<std::int64_t>(std::clamp(c, 1.0, static_cast<double>(n)));
    }
    Cell Of(const XYZPoint& p) const {
        return {Index(p.x, X0, b, NX), Index(p.y, Y0, b, NY), Index(p.z, Z0, b, NZ)};
    }
    std::int64_t Key(std::int64_t i, std::int64_t j, std::int64_t k) const {
        return ((k - 1) * NY + (j - 1)) * NX + (i - 1);
    }
    // The distances to the nearer face of the cube of ring r about cell c, per axis.
    void Faces(const XYZPoint& p, const Cell& c, std::int64_t r, double& fx, double& fy, double& fz) const {
        auto face = [&](double v, double origin, std::int64_t i) {
            const double lo = origin + b * static_cast<double>(i - 1 - r);
            const double hi = origin + b * static_cast<double>(i + r);
            return std::min(std::fabs(v - lo), std::fabs(v - hi));
        };
        fx = face(p.x, X0, c.i);
        fy = face(p.y, Y0, c.j);
        fz = face(p.z, Z0, c.k);
    }
};

CellGrid MakeGrid(const std::vector<XYZPoint>& a, const std::vector<XYZPoint>& b2, double b) {
    XYZPoint lo = a[0], hi = a[0];
    for (const auto* cloud : {&a, &b2})
        for (const auto& p : *cloud) {
            lo.x = std::min(lo.x, p.x);
            lo.y = std::min(lo.y, p.y);
            lo.z = std::min(lo.z, p.z);
            hi.x = std::max(hi.x, p.x);
            hi.y = std::max(hi.y, p.y);
            hi.z = std::max(hi.z, p.z);
        }
    CellGrid g;
    g.b = b;
    g.X0 = b * Int(lo.x / b);
    g.Y0 = b * Int(lo.y / b);
    g.Z0 = b * Int(lo.z / b);
    const double nx = 1 + Int(hi.x / b) - Int(lo.x / b);
    const double ny = 1 + Int(hi.y / b) - Int(lo.y / b);
    const double nz = 1 + Int(hi.z / b) - Int(lo.z / b);
    if (!(nx * ny * nz < 4e18))
        throw UserError("The bin size " + FormatGeneral(b) +
                        " is too small for the extent of the two clouds; nothing was written.");
    g.NX = static_cast<std::int64_t>(nx);
    g.NY = static_cast<std::int64_t>(ny);
    g.NZ = static_cast<std::int64_t>(nz);
    return g;
}

// The second cloud's points by cell, for the cube search.
struct CellIndex {
    std::vector<std::int64_t> keys;  // sorted
    std::vector<std::uint32_t> point;

    CellIndex(const CellGrid& g, const std::vector<XYZPoint>& cloud) {
        std::vector<std::int64_t> key(cloud.size());
        for (std::size_t q = 0; q < cloud.size(); ++q) {
            const Cell c = g.Of(cloud[q]);
            key[q] = g.Key(c.i, c.j, c.k);
        }
        point.resize(cloud.size());
        std::iota(point.begin(), point.end(), 0u);
        std::stable_sort(point.begin(), point.end(), [&](auto a, auto b) { return key[a] < key[b]; });
        keys.resize(cloud.size());
        for (std::size_t n = 0; n < cloud.size(); ++n)
            keys[n] = key[point[n]];
    }
    template <class F>
    void ForEachIn(std::int64_t key, F&& f) const {
        const auto range = std::equal_range(keys.begin(), keys.end(), key);
        for (auto it = range.first; it != range.second; ++it)
            f(point[static_cast<std::size_t>(it - keys.begin())]);
    }
};

// The cube search from ring `from` on: the whole cube of ring `from` first, then each new
// ring, until the stop test holds. Fills the line's distance, faces and ring.
void SearchByCells(const CellGrid& g, const CellIndex& index, const std::vector<XYZPoint>& cloud2,
                   const XYZPoint& p, const Cell& c, std::int64_t from, NearestLogLine& line) {
    double best = kNothingYet;
    auto visit = [&](std::int64_t i, std::int64_t j, std::int64_t k) {
        index.ForEachIn(g.Key(i, j, k), [&](std::uint32_t q) {
            const double d = Distance(p, cloud2[q]);
            if (d < best) best = d;
        });
    };
    for (std::int64_t r = from;; ++r) {
        const std::int64_t k0 = std::max<std::int64_t>(1, c.k - r), k1 = std::min(g.NZ, c.k + r);
        const std::int64_t j0 = std::max<std::int64_t>(1, c.j - r), j1 = std::min(g.NY, c.j + r);
        const std::int64_t i0 = std::max<std::int64_t>(1, c.i - r), i1 = std::min(g.NX, c.i + r);
        for (std::int64_t k = k0; k <= k1; ++k) {
            for (std::int64_t j = j0; j <= j1; ++j) {
                const bool wholeRow = r == from || std::llabs(k - c.k) == r || std::llabs(j - c.j) == r;
                if (wholeRow) {
                    for (std::int64_t i = i0; i <= i1; ++i)
                        visit(i, j, k);
                } else {  // only the two ends of the row are new in this ring
                    if (c.i - r >= 1) visit(c.i - r, j, k);
                    if (c.i + r <= g.NX) visit(c.i + r, j, k);
                }
            }
        }
        double fx, fy, fz;
        g.Faces(p, c, r, fx, fy, fz);
        if (best != kNothingYet && fx >= best && fy >= best && fz >= best) {
            line.fx = fx;
            line.fy = fy;
            line.fz = fz;
            line.distance = best;
            line.ring = r;
            return;
        }
    }
}

struct Cloud2 {
    const std::vector<XYZPoint>& pts;
    std::size_t kdtree_get_point_count() const { return pts.size(); }
    double kdtree_get_pt(std::size_t i, std::size_t dim) const {
        return dim == 0 ? pts[i].x : dim == 1 ? pts[i].y : pts[i].z;
    }
    template <class BBox>
    bool kdtree_get_bbox(BBox&) const {
        return false;
    }
};
using Tree = nanoflann::KDTreeSingleIndexAdaptor<nanoflann::L2_Simple_Adaptor<double, Cloud2>, Cloud2,
                                                 3, std::uint32_t>;

void Check(const std::vector<XYZPoint>& cloud1, const std::vector<XYZPoint>& cloud2, double b) {
    if (cloud1.empty())
        throw UserError("The first point file (the surface of interest) holds no points; "
                        "nothing was written.");
    if (cloud2.empty())
        throw UserError("The second point file (the surface to find the distance to) holds no "
                        "points, so there is no distance to find; nothing was written.");
    if (!(std::isfinite(b) && b > 0))
        throw UserError("The bin size must be a number greater than 0 (it reads " +
                        FormatGeneral(b) + "); nothing was written.");
}

// The visiting order: cells layer by layer, row by row, column by column; points of a
// cell in their order.
std::vector<std::uint32_t> VisitingOrder(const CellGrid& g, const std::vector<XYZPoint>& cloud1) {
    std::vector<std::int64_t> key(cloud1.size());
    for (std::size_t n = 0; n < cloud1.size(); ++n) {
        const Cell c = g.Of(cloud1[n]);
        key[n] = g.Key(c.i, c.j, c.k);
    }
    std::vector<std::uint32_t> order(cloud1.size());
    std::iota(order.begin(), order.end(), 0u);
    std::stable_sort(order.begin(), order.end(), [&](auto a, auto b) { return key[a] < key[b]; });
    return order;
}

NearestResult Finish(const std::vector<XYZPoint>& cloud1, std::vector<NearestLogLine> log) {
    NearestResult r;
    r.distance.resize(cloud1.size());
    for (const auto& line : log)
        r.distance[static_cast<std::size_t>(line.point - 1)] = line.distance;
    r.log = std::move(log);
    return r;
}

}  // namespace

NearestResult NearestDistances(const std::vector<XYZPoint>& cloud1,
                               const std::vector<XYZPoint>& cloud2, double binSize,
                               Progress& progress) {
    Check(cloud1, cloud2, binSize);
    const CellGrid g = MakeGrid(cloud1, cloud2, binSize);
    const std::vector<std::uint32_t> order = VisitingOrder(g, cloud1);
    Cloud2 adaptor{cloud2};
    Tree tree(3, adaptor, nanoflann::KDTreeSingleIndexAdaptorParams(16));
    std::unique_ptr<CellIndex> index;  // built when first needed
    std::once_flag indexOnce;
    auto cellIndex = [&]() -> const CellIndex& {
        std::call_once(indexOnce, [&] { index = std::make_unique<CellIndex>(g, cloud2); });
        return *index;
    };

    std::vector<NearestLogLine> log(cloud1.size());
    const double b = g.b;
    auto one = [&](std::size_t n) {
        const std::uint32_t pi = order[n];
        const XYZPoint& p = cloud1[pi];
        NearestLogLine& line = log[n];
        line.point = static_cast<std::int64_t>(pi) + 1;
        line.x = p.x;
        line.y = p.y;
        line.z = p.z;
        const double query[3] = {p.x, p.y, p.z};
        std::uint32_t q = 0;
        double d2 = 0;
        tree.knnSearch(query, 1, &q, &d2);
        const double d = Distance(p, cloud2[q]);
        const Cell c = g.Of(p);
        // The first ring whose cube faces all lie at least d away: no earlier ring can
        // stop, since the best in any cube is at least d.
        double fx, fy, fz;
        g.Faces(p, c, 0, fx, fy, fz);
        const double need = std::max({d - fx, d - fy, d - fz, 0.0}) / b;
        std::int64_t r = static_cast<std::int64_t>(std::min(std::ceil(need), 1e15));
        auto clear = [&](std::int64_t ring) {
            g.Faces(p, c, ring, fx, fy, fz);
            return fx >= d && fy >= d && fz >= d;
        };
        while (r > 0 && clear(r - 1))
            --r;
        while (!clear(r))
            ++r;
        const Cell cq = g.Of(cloud2[q]);
        const std::int64_t reach = std::max({std::llabs(cq.i - c.i), std::llabs(cq.j - c.j), std::llabs(cq.k - c.k)});
        if (reach <= r && d != kNothingYet) {
            g.Faces(p, c, r, line.fx, line.fy, line.fz);
            line.distance = d;
            line.ring = r;
        } else {
            // The nearest point lies just outside that cube (a tie with a face): the
            // cube search from that ring on settles it.
            SearchByCells(g, cellIndex(), cloud2, p, c, r, line);
        }
    };
    constexpr std::size_t kBlock = 8192;
    for (std::size_t first = 0; first < order.size(); first += kBlock) {
        const std::size_t count = std::min(kBlock, order.size() - first);
        parallel_for(count, [&](std::size_t k) { one(first + k); }, 256);
        progress.Step(static_cast<std::int64_t>(first + count), static_cast<std::int64_t>(order.size()));
    }
    return Finish(cloud1, std::move(log));
}

namespace {

// The lines of `count` records in the write form, formatted in blocks in parallel and
// handed to `sink` in order, a round of blocks at a time, so that only a round's text is
// held; `fields(i, put)` calls put(value) for each number of record i.
template <class Fields, class Sink>
void WriteFormLines(std::size_t count, const Fields& fields, const Sink& sink) {
    constexpr std::size_t kBlock = 4096;
    constexpr std::size_t perRound = 32;
    std::vector<std::string> blocks(perRound);
    for (std::size_t first = 0; first < count; first += perRound * kBlock) {
        const std::size_t inRound = std::min(perRound, (count - first + kBlock - 1) / kBlock);
        parallel_for(inRound, [&](std::size_t b) {
            std::string& text = blocks[b];
            text.clear();
            const std::size_t from = first + b * kBlock;
            for (std::size_t i = from; i < std::min(count, from + kBlock); ++i) {
                bool firstField = true;
                fields(i, [&](double v) {
                    if (!firstField) text += ',';
                    firstField = false;
                    AppendTrimmedForm(text, v);
                });
                text += "\r\n";
            }
        });
        for (std::size_t b = 0; b < inRound; ++b)
            sink(std::string_view(blocks[b]));
    }
}

auto DistanceFields(const std::vector<XYZPoint>& cloud1, const NearestResult& r) {
    return [points = &cloud1, distance = &r.distance](std::size_t n, auto&& put) {
        const XYZPoint& p = (*points)[n];
        put(p.x), put(p.y), put(p.z), put((*distance)[n]);
    };
}

auto LogFields(const NearestResult& r) {
    return [log = &r.log](std::size_t n, auto&& put) {
        const NearestLogLine& l = (*log)[n];
        put(static_cast<double>(l.point)), put(l.x), put(l.y), put(l.z), put(l.fx), put(l.fy),
            put(l.fz), put(l.distance), put(static_cast<double>(l.ring));
    };
}

template <class Fields>
void WriteLines(const std::string& path, const std::string& what, std::size_t count,
                const Fields& fields) {
    WriteWholeFileBy(path, what, [&](std::ostream& out) {
        WriteFormLines(count, fields, [&](std::string_view block) {
            out.write(block.data(), static_cast<std::streamsize>(block.size()));
        });
    });
}

}  // namespace

void WriteNearestDistanceFile(const std::string& path, const std::vector<XYZPoint>& cloud1,
                              const NearestResult& r) {
    WriteLines(path, "point distance file", cloud1.size(), DistanceFields(cloud1, r));
}

void WriteNearestLog(const std::string& path, const NearestResult& r) {
    WriteLines(path, "distance search log", r.log.size(), LogFields(r));
}

}  // namespace orv
