// Triangulation with linear interpolation: a Delaunay triangulation of the
// points, each node taking the plane through the three corners of the triangle
// that holds it. Nodes outside the convex hull stay blank.
//
// Triangles are rasterised rather than each node located: a triangle visits
// the nodes in its bounding box and keeps those inside it.
//
// Large point sets are triangulated in tiles, in parallel. The nodes are split
// into rectangular blocks; each block triangulates the points within its
// rectangle grown by a margin and keeps only the triangles whose circumcircle
// lies inside that grown rectangle. Such a triangle is a triangle of the
// Delaunay triangulation of all points: every point that could fall inside its
// circle is among the block's points, and none does. A triangle whose circle
// reaches further is kept when a search of all points finds none inside or on
// its circle. A node inside the convex hull of all points that no kept
// triangle covers (a long triangle across a gap in the data) makes the block
// try again with twice the margin, twice at most. Uncovered nodes near the
// hull (under the long thin triangles along its edges), nodes in a gap of the
// data and those still uncovered after the widening are taken from one
// triangulation of the points near empty space and near those nodes (see
// CoverGaps), again keeping only triangles whose circle no other point falls
// in; nodes still uncovered then are filled from one
// triangulation of all points, whose points go in batch by batch so that it
// reports and can be stopped. The tiles depend only on the data and the grid, never on the
// number of threads, so the result does not either.
//
// Gaps between the points (survey lines far apart) are measured first: a tile
// starts with a margin that spans the gaps among its nodes, and tiles are made
// several such margins wide, rather than widening again and again.
//
// Tiles are two to eight times faster than one triangulation on six threads
// (bench/gridding.cpp, BM_TriangulationSpread), and take less CPU time too: a
// tile's triangulation stays in the processor's caches. Only where most points
// lie around holes (lines far apart, points on a circle), so that the
// triangulation around empty space would hold most of them, is one
// triangulation of all points cheaper.
#include <CGAL/Delaunay_triangulation_2.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Spatial_sort_traits_adapter_2.h>
#include <CGAL/Triangulation_vertex_base_with_info_2.h>
#include <CGAL/convex_hull_2.h>
#include <CGAL/property_map.h>
#include <CGAL/spatial_sort.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>

#include "engine/gridding/gridding_detail.h"
#include "shared/parallel.h"

namespace orv::engine::detail {

namespace {
using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
using Point = Kernel::Point_2;
using VertexBase = CGAL::Triangulation_vertex_base_with_info_2<std::uint32_t, Kernel>;
using Tds = CGAL::Triangulation_data_structure_2<VertexBase>;
using Delaunay = CGAL::Delaunay_triangulation_2<Kernel, Tds>;
using Tri = std::array<std::uint32_t, 3>;

// Empties a triangulation without giving back its storage, through CGAL's public
// interface: the faces and vertices are erased one by one (their containers keep their
// blocks for the next insertions), and the triangulation starts again from its
// infinite vertex, as clear() leaves it. A worker triangulates tile after tile of about
// the same size: storage given back goes to the system and comes back as fresh pages,
// whose first touch costs more than the insertions that fill them.
void EmptyKeepingStorage(Delaunay& dt) {
    auto& tds = dt.tds();
    auto& faces = tds.faces();
    for (auto f = faces.begin(); f != faces.end();)
        faces.erase(f++);
    auto& vertices = tds.vertices();
    for (auto v = vertices.begin(); v != vertices.end();)
        vertices.erase(v++);
    tds.set_dimension(-2);
    dt.set_infinite_vertex(tds.insert_first());
}

// The tiles' tuned constants. Each trades one cost against another
// (bench/gridding.cpp measures them); none changes a node.

// A tile's first margin, in mean point spacings (LayOut): wider takes in more of the
// triangles across a tile's edge at the first try (fewer widenings), at the price of
// more points triangulated by two tiles.
constexpr double kFirstMarginInSpacings = 6;
// A tile whose nodes are not all covered after its margin was doubled this many times
// leaves the rest to the triangulation around empty space or of all points: more
// widenings cover more nodes in the tiles, each at about four times the points of the
// one before.
constexpr int kMaxWidenings = 2;
// A gap in the data that a tile's margin would have to span to take in the
// triangles across it: up to this share of the points' extent, tiles grow their
// margins to span it; wider gaps are holes (a lake, the inside of a ring), whose
// nodes come from the triangulation of the points around empty space. Larger spans
// more gaps with wider margins (more points in each tile); smaller sends more nodes
// to that triangulation.
constexpr double kMaxGapOfSpan = 1.0 / 16;
// Where margins span gaps or blocks border on holes, a block takes this many times
// the tile size in points: fewer blocks, so fewer wide margins and hole borders
// triangulated twice, at the price of larger triangulations for each worker.
constexpr double kTilePointsWhereGaps = 2;
// A tile is at least this many of its margins wide, so that its margin adds no
// more than about three quarters to the points it triangulates: wider tiles
// triangulate fewer points twice, narrower ones hold fewer points each.
constexpr double kTileSideInMargins = 6;
// Every worker holds one tile's triangulation at once, several times the memory
// of the tile's points: where tiles that wide would each take in more than this
// many times the tile size in points with their margins (many points between
// gaps), they are made narrower, down to kFewestSideInMargins margins wide, at
// the price of more overlap, so that the workers' triangulations stay well below
// the size of all the points.
constexpr double kMostTileSizes = 8;
constexpr double kFewestSideInMargins = 4;
// The step by which over-full tiles are narrowed: a finer step finds a width nearer
// the bound above, at the price of more tries (a few multiplications each).
constexpr double kSideStepInMargins = 0.5;
// The hull refines which circles are searched among all points and which uncovered
// nodes are left for later only up to this many vertices, each test being a pass
// over them. Beyond it (points on a circle) circles reaching past a tile are dropped
// and more blocks widen, more nodes going to the triangulation of all points.
constexpr std::size_t kMostHullVerticesToRefine = 4096;
// Uncovered nodes within this many first margins of the hull lie under the long thin
// triangles along its edges, which no widening takes in: they are left for later.
// Wider sends more nodes to the triangulation around empty space, narrower makes more
// blocks widen in vain.
constexpr double kHullBandInMargins = 2;
// Likewise uncovered nodes within this many cells of a hole (beyond its deepest
// part): a wider reach leaves more nodes for later, a narrower one widens more blocks.
constexpr std::uint32_t kHoleReachOfUncovered = 3;
// The triangulation around empty space also takes the points within this many cells
// of the nodes left: a triangle small enough to need no corner near empty space has
// its corners within three cells of its nodes; more would triangulate more points.
constexpr double kCoverBandInCells = 4;

// Barycentric tolerance: nodes on a shared edge belong to both neighbours
// (same value up to rounding), and nodes on the hull stay inside.
constexpr double kBaryEps = 1e-10;

// Node index range [lo, hi] whose coordinates fall within [a, b] along one axis.
bool NodeRange(double a, double b, double origin, double step, int count, int& lo, int& hi) {
    if (count <= 1 || step <= 0) {
        lo = hi = 0;
        return a <= origin && origin <= b;
    }
    const double fa = (a - origin) / step, fb = (b - origin) / step;
    if (fb < -1 || fa > count) return false;
    lo = static_cast<int>(std::max(0.0, std::ceil(fa - 1e-9)));
    hi = static_cast<int>(std::min(static_cast<double>(count - 1), std::floor(fb + 1e-9)));
    return lo <= hi;
}

// A block of nodes: columns [c0, c1], rows [r0, r1] (inclusive).
struct NodeBlock {
    int c0, c1, r0, r1;
};

// Writes the triangle's linear interpolation into the nodes of `blk` inside it
// (all of them when `covered` is null; otherwise only nodes not yet covered,
// marking them).
void RasteriseTriangle(const XYZ* pts, const Tri& t, Grid& g, const NodeBlock& blk,
                       std::vector<char>* covered) {
    const auto& P1 = pts[t[0]];
    const auto& P2 = pts[t[1]];
    const auto& P3 = pts[t[2]];
    const double x1 = P1[0], y1 = P1[1], x2 = P2[0], y2 = P2[1], x3 = P3[0], y3 = P3[1];
    const double det = (y2 - y3) * (x1 - x3) + (x3 - x2) * (y1 - y3);
    if (det == 0) return;
    // The grid's spacing taken once: the writes to its nodes below could, for all
    // the compiler knows, change it, so it would be worked out again for every node.
    const double dx = g.dx(), dy = g.dy(), xMin = g.xMin, yMin = g.yMin;
    const std::size_t nCols = static_cast<std::size_t>(g.nCols);
    double* const z = g.z.data();
    int c0, c1, r0, r1;
    if (!NodeRange(std::min({x1, x2, x3}), std::max({x1, x2, x3}), xMin, dx, g.nCols, c0, c1))
        return;
    if (!NodeRange(std::min({y1, y2, y3}), std::max({y1, y2, y3}), yMin, dy, g.nRows, r0, r1))
        return;
    c0 = std::max(c0, blk.c0), c1 = std::min(c1, blk.c1);
    r0 = std::max(r0, blk.r0), r1 = std::min(r1, blk.r1);
    const double inv = 1.0 / det;
    for (int r = r0; r <= r1; ++r) {
        const double y = yMin + r * dy;  // as Grid::Y
        for (int c = c0; c <= c1; ++c) {
            const std::size_t node = static_cast<std::size_t>(r) * nCols + c;
            if (covered && (*covered)[node]) continue;
            const double x = xMin + c * dx;  // as Grid::X
            const double l1 = ((y2 - y3) * (x - x3) + (x3 - x2) * (y - y3)) * inv;
            const double l2 = ((y3 - y1) * (x - x3) + (x1 - x3) * (y - y3)) * inv;
            const double l3 = 1.0 - l1 - l2;
            if (l1 < -kBaryEps || l2 < -kBaryEps || l3 < -kBaryEps) continue;
            z[node] = l1 * P1[2] + l2 * P2[2] + l3 * P3[2];
            if (covered) (*covered)[node] = 1;
        }
    }
}

// Whether the triangle's bounding box holds a node of `blk`.
bool BoxHoldsNodes(const XYZ* pts, const Tri& t, const Grid& g, const NodeBlock& blk) {
    const auto& P1 = pts[t[0]];
    const auto& P2 = pts[t[1]];
    const auto& P3 = pts[t[2]];
    int c0, c1, r0, r1;
    return NodeRange(std::min({P1[0], P2[0], P3[0]}), std::max({P1[0], P2[0], P3[0]}), g.xMin,
                     g.dx(), g.nCols, c0, c1) &&
           std::max(c0, blk.c0) <= std::min(c1, blk.c1) &&
           NodeRange(std::min({P1[1], P2[1], P3[1]}), std::max({P1[1], P2[1], P3[1]}), g.yMin,
                     g.dy(), g.nRows, r0, r1) &&
           std::max(r0, blk.r0) <= std::min(r1, blk.r1);
}

[[noreturn]] void ThrowCollinear(std::size_t n) {
    throw EngineError("Triangulation needs at least 3 data points not on one line; all " +
                      std::to_string(n) + " points lie on one line");
}

// The x, y of a point, by its index, for sorting indices in space.
struct XYOfIndex {
    using key_type = std::uint32_t;
    using value_type = Point;
    using reference = Point;
    using category = boost::readable_property_map_tag;
    const std::vector<XYZ>* pts;
    friend Point get(const XYOfIndex& m, std::uint32_t i) {
        return Point((*m.pts)[i][0], (*m.pts)[i][1]);
    }
};

// Inserts the points in spatial order (sorting only their indices in `order`):
// each point is located from the one before. The midpoint Hilbert sort costs a
// fraction of the median one and orders the points as well for that.
void InsertSorted(Delaunay& dt, const std::vector<XYZ>& pts, std::vector<std::uint32_t>& order) {
    order.resize(pts.size());
    for (std::size_t i = 0; i < pts.size(); ++i)
        order[i] = static_cast<std::uint32_t>(i);
    CGAL::spatial_sort(order.begin(), order.end(),
                       CGAL::Spatial_sort_traits_adapter_2<Kernel, XYOfIndex>(XYOfIndex{&pts}),
                       CGAL::Hilbert_sort_middle_policy());
    Delaunay::Face_handle hint;
    for (const std::uint32_t i : order) {
        const auto v = dt.insert(Point(pts[i][0], pts[i][1]), hint);
        v->info() = i;
        hint = v->face();
    }
}

// Inserts the points in spatial order, as the triangulation's own range
// insertion does (each point located from the one before), but in batches
// with a progress step between them, so that a long insertion reports and can
// be stopped. The order of insertion does not change a Delaunay triangulation
// of points in general position. Only the points' indices are sorted.
void InsertInBatches(Delaunay& dt, const std::vector<XYZ>& pts, Progress* progress) {
    std::vector<std::uint32_t> order(pts.size());
    for (std::size_t i = 0; i < pts.size(); ++i)
        order[i] = static_cast<std::uint32_t>(i);
    CGAL::spatial_sort(order.begin(), order.end(),
                       CGAL::Spatial_sort_traits_adapter_2<Kernel, XYOfIndex>(XYOfIndex{&pts}));
    constexpr std::size_t kBatch = 16384;
    const auto total = static_cast<std::int64_t>(order.size());
    Delaunay::Face_handle hint;
    for (std::size_t b = 0; b < order.size(); b += kBatch) {
        if (progress) progress->Step(static_cast<std::int64_t>(b), total);
        for (std::size_t i = b; i < std::min(order.size(), b + kBatch); ++i) {
            // A point already present returns its vertex, which takes the later
            // point's index, as in the range insertion.
            const auto& p = pts[order[i]];
            const auto v = dt.insert(Point(p[0], p[1]), hint);
            v->info() = order[i];
            hint = v->face();
        }
    }
    if (progress) progress->Step(total, total);
}

// One triangulation of all points, rasterised in bands of rows. With `covered`,
// only the nodes not yet covered are written and the rest of the grid is kept.
void GlobalTriangulation(const std::vector<XYZ>& pts, Grid& g, int threads,
                         std::vector<char>* covered = nullptr, Progress* progress = nullptr) {
    // Inserting the points takes most of the time: it reports the first part of
    // the progress and the rasterising the rest.
    ProgressPart inserting(progress, 0.0, 0.7), rasterising(progress, 0.7, 1.0);
    Delaunay dt;
    InsertInBatches(dt, pts, progress ? &inserting : nullptr);
    if (dt.dimension() < 2) ThrowCollinear(pts.size());

    std::vector<Tri> tris;
    tris.reserve(dt.number_of_faces());
    for (auto f = dt.finite_faces_begin(); f != dt.finite_faces_end(); ++f)
        tris.push_back({f->vertex(0)->info(), f->vertex(1)->info(), f->vertex(2)->info()});
    dt.clear();

    // Bands of rows, each owned by one worker; a triangle is listed in every
    // band its rows reach (counting sort: count, prefix sums, fill).
    const int nBands = std::max(1, std::min(g.nRows, WorkerCount(threads) * 8));
    const int rowsPerBand = (g.nRows + nBands - 1) / nBands;
    std::vector<std::int32_t> rowLo(tris.size()), rowHi(tris.size());
    std::vector<std::size_t> bandStart(nBands + 1, 0);
    for (std::size_t t = 0; t < tris.size(); ++t) {
        const auto& tr = tris[t];
        const double y0 = std::min({pts[tr[0]][1], pts[tr[1]][1], pts[tr[2]][1]});
        const double y1 = std::max({pts[tr[0]][1], pts[tr[1]][1], pts[tr[2]][1]});
        int lo, hi;
        if (!NodeRange(y0, y1, g.yMin, g.dy(), g.nRows, lo, hi)) {
            rowLo[t] = 1, rowHi[t] = 0;
            continue;
        }
        rowLo[t] = lo, rowHi[t] = hi;
        for (int b = lo / rowsPerBand; b <= hi / rowsPerBand; ++b)
            ++bandStart[b + 1];
    }
    for (int b = 0; b < nBands; ++b)
        bandStart[b + 1] += bandStart[b];
    std::vector<std::uint32_t> bandTris(bandStart[nBands]);
    {
        std::vector<std::size_t> fill(bandStart.begin(), bandStart.end() - 1);
        for (std::size_t t = 0; t < tris.size(); ++t)
            for (int b = rowLo[t] / rowsPerBand;
                 rowLo[t] <= rowHi[t] && b <= rowHi[t] / rowsPerBand; ++b)
                bandTris[fill[b]++] = static_cast<std::uint32_t>(t);
    }
    if (!covered) std::fill(g.z.begin(), g.z.end(), kBlank);
    ParallelRows(nBands, threads, progress ? &rasterising : nullptr, [&](int b0, int b1) {
        for (int b = b0; b < b1; ++b) {
            const NodeBlock band{0, g.nCols - 1, b * rowsPerBand,
                                 std::min(g.nRows, (b + 1) * rowsPerBand) - 1};
            for (std::size_t k = bandStart[b]; k < bandStart[b + 1]; ++k)
                RasteriseTriangle(pts.data(), tris[bandTris[k]], g, band, covered);
        }
    });
}

// For each row, the x interval [lo, hi] of the convex hull at the row's y
// (lo > hi when the row misses the hull), widened by `tol`.
std::vector<std::pair<double, double>> HullRows(const std::vector<Point>& hull, const Grid& g,
                                                double tol) {
    std::vector<std::pair<double, double>> rows(g.nRows, {1.0, 0.0});
    const std::size_t h = hull.size();
    std::size_t lowest = 0, highest = 0;
    for (std::size_t i = 1; i < h; ++i) {
        if (hull[i].y() < hull[lowest].y()) lowest = i;
        if (hull[i].y() > hull[highest].y()) highest = i;
    }
    // Counter-clockwise from the lowest vertex to the highest is the right
    // chain; from the highest back to the lowest, the left chain.
    std::vector<Point> right, left;
    for (std::size_t i = lowest;; i = (i + 1) % h) {
        right.push_back(hull[i]);
        if (i == highest) break;
    }
    for (std::size_t i = highest;; i = (i + 1) % h) {
        left.push_back(hull[i]);
        if (i == lowest) break;
    }
    std::reverse(left.begin(), left.end());  // both chains now rise in y
    auto chainX = [](const std::vector<Point>& chain, std::size_t& at, double y, bool wantMax) {
        while (at + 1 < chain.size() && chain[at + 1].y() < y)
            ++at;
        double best = wantMax ? -std::numeric_limits<double>::infinity()
                              : std::numeric_limits<double>::infinity();
        for (std::size_t i = at; i + 1 < chain.size() && chain[i].y() <= y; ++i) {
            const Point &p = chain[i], &q = chain[i + 1];
            if (q.y() < y) continue;
            double x;
            if (q.y() == p.y())
                x = wantMax ? std::max(p.x(), q.x()) : std::min(p.x(), q.x());
            else
                x = p.x() + (q.x() - p.x()) * ((y - p.y()) / (q.y() - p.y()));
            best = wantMax ? std::max(best, x) : std::min(best, x);
        }
        if (chain.size() == 1) best = chain[0].x();
        return best;
    };
    const double yLo = hull[lowest].y(), yHi = hull[highest].y();
    std::size_t ra = 0, la = 0;
    for (int r = 0; r < g.nRows; ++r) {
        const double y = g.Y(r);
        if (y < yLo - tol || y > yHi + tol) continue;
        const double yc = std::clamp(y, yLo, yHi);
        rows[r] = {chainX(left, la, yc, false) - tol, chainX(right, ra, yc, true) + tol};
    }
    return rows;
}

struct Box {
    double x0, x1, y0, y1;
};

// Bounding box of the part of the disc (centre cx, cy, radius r) inside the
// convex polygon `hull` (counter-clockwise). The extremes of that convex set
// lie at the disc's own extreme points when they are inside the polygon, at
// polygon vertices inside the disc, or where polygon edges cross the circle.
Box DiscHullBox(const std::vector<Point>& hull, double cx, double cy, double r) {
    Box b{std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
          std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()};
    auto take = [&](double x, double y) {
        b.x0 = std::min(b.x0, x), b.x1 = std::max(b.x1, x);
        b.y0 = std::min(b.y0, y), b.y1 = std::max(b.y1, y);
    };
    const std::size_t h = hull.size();
    const double r2 = r * r;
    // Polygon vertices inside the disc, and edges crossing the circle.
    for (std::size_t i = 0; i < h; ++i) {
        const double px = hull[i].x() - cx, py = hull[i].y() - cy;
        if (px * px + py * py <= r2) take(hull[i].x(), hull[i].y());
        const Point& q = hull[(i + 1) % h];
        const double dx = q.x() - hull[i].x(), dy = q.y() - hull[i].y();
        const double a = dx * dx + dy * dy;
        if (a == 0) continue;
        const double bq = px * dx + py * dy;  // half the linear coefficient
        const double c = px * px + py * py - r2;
        const double disc = bq * bq - a * c;
        if (disc < 0) continue;
        const double root = std::sqrt(disc);
        for (double t : {(-bq - root) / a, (-bq + root) / a})
            if (t >= 0 && t <= 1) take(hull[i].x() + t * dx, hull[i].y() + t * dy);
    }
    // The disc's own extreme points, when inside the polygon (a little
    // tolerance counts a point on an edge as inside, which only widens the box).
    const double tol = 1e-12 * r;
    auto insideHull = [&](double x, double y) {
        for (std::size_t i = 0; i < h; ++i) {
            const Point &p = hull[i], &q = hull[(i + 1) % h];
            const double cross = (q.x() - p.x()) * (y - p.y()) - (q.y() - p.y()) * (x - p.x());
            if (cross < -tol * std::abs(q.x() - p.x()) - tol * std::abs(q.y() - p.y()))
                return false;
        }
        return true;
    };
    for (const auto& e : {std::pair{cx - r, cy}, std::pair{cx + r, cy}, std::pair{cx, cy - r},
                          std::pair{cx, cy + r}})
        if (insideHull(e.first, e.second)) take(e.first, e.second);
    return b;
}

// The points sorted into square cells over their bounding box, so that a
// tile gathers its points from the cells it overlaps. The points are copied in
// cell order: a tile then reads runs of neighbouring points, not points from
// all over the input.
struct Buckets {
    double x0, y0, inv;
    int nx, ny;
    std::vector<std::size_t> start;  // nx * ny + 1
    std::unique_ptr<XYZ[]> sorted;   // cell c holds sorted[start[c] .. start[c + 1])
    std::size_t count = 0;           // points in `sorted`

    Buckets(const std::vector<XYZ>& pts, double bx0, double bx1, double by0, double by1,
            double cell)
        : x0(bx0), y0(by0), inv(1.0 / cell) {
        // Cap the cell count near the point count (a long thin cloud).
        const double cap = static_cast<double>(pts.size()) + 1;
        double fx = std::floor((bx1 - bx0) * inv) + 1, fy = std::floor((by1 - by0) * inv) + 1;
        if (fx * fy > cap) {
            const double shrink = std::sqrt(cap / (fx * fy));
            inv *= shrink;
            fx = std::floor((bx1 - bx0) * inv) + 1, fy = std::floor((by1 - by0) * inv) + 1;
        }
        nx = static_cast<int>(std::max(1.0, fx));
        ny = static_cast<int>(std::max(1.0, fy));
        start.assign(static_cast<std::size_t>(nx) * ny + 1, 0);
        std::vector<std::uint32_t> cellOf(pts.size());
        parallel_for(
            pts.size(),
            [&](std::size_t i) {
                cellOf[i] = static_cast<std::uint32_t>(static_cast<std::size_t>(Row(pts[i][1])) * nx +
                                                       Col(pts[i][0]));
            },
            std::size_t{1} << 16);
        for (const std::uint32_t c : cellOf)
            ++start[c + 1];
        for (std::size_t c = 1; c < start.size(); ++c)
            start[c] += start[c - 1];
        // Every element is written below: no need to clear them first.
        sorted = std::make_unique_for_overwrite<XYZ[]>(pts.size());
        count = pts.size();
        std::vector<std::size_t> fill(start.begin(), start.end() - 1);
        for (std::size_t i = 0; i < pts.size(); ++i)
            sorted[fill[cellOf[i]]++] = pts[i];
    }
    // Whether the cell of (x, y) and its eight neighbours hold no point: a node
    // there lies in a gap that a wider margin would rarely bridge.
    bool EmptyAround(double x, double y) const {
        const int i = Col(x), j = Row(y);
        for (int b = std::max(0, j - 1); b <= std::min(ny - 1, j + 1); ++b) {
            const std::size_t row = static_cast<std::size_t>(b) * nx;
            if (start[row + std::min(nx - 1, i + 1) + 1] != start[row + std::max(0, i - 1)])
                return false;
        }
        return true;
    }
    int Col(double x) const {
        // Clamped before the conversion: a tile's rectangle may reach far beyond the data.
        return static_cast<int>(
            std::clamp(std::floor((x - x0) * inv), 0.0, static_cast<double>(nx - 1)));
    }
    int Row(double y) const {
        return static_cast<int>(
            std::clamp(std::floor((y - y0) * inv), 0.0, static_cast<double>(ny - 1)));
    }
};

// Where the points lie: their convex hull and bounding box.
struct Layout {
    std::vector<Point> hull;  // counter-clockwise
    double bx0 = 0, bx1 = 0, by0 = 0, by1 = 0, span = 0;
    double margin0 = 0;  // a tile's starting margin: a few mean point spacings
};

// The convex hull, counter-clockwise: the hulls of slices of the points in
// parallel, then the hull of their corners (the same polygon as in one pass). Each
// slice goes through a small buffer a run of points at a time, its hull so far
// carried along, so that no copy of all the points is made.
std::vector<Point> ConvexHull(const std::vector<XYZ>& pts) {
    constexpr std::size_t kRun = 1 << 16;
    const std::size_t slices = std::max<std::size_t>(1, std::min<std::size_t>(
                                                            parallel_threads(), pts.size() / kRun));
    std::vector<std::vector<Point>> corners(slices);
    parallel_for(slices, [&](std::size_t s) {
        std::vector<Point> run;
        run.reserve(kRun + 64);
        const std::size_t end = pts.size() * (s + 1) / slices;
        for (std::size_t i = pts.size() * s / slices; i < end;) {
            run.assign(corners[s].begin(), corners[s].end());
            for (const std::size_t stop = std::min(end, i + kRun); i < stop; ++i)
                run.emplace_back(pts[i][0], pts[i][1]);
            corners[s].clear();
            CGAL::convex_hull_2(run.begin(), run.end(), std::back_inserter(corners[s]));
        }
    });
    std::vector<Point> all;
    for (const auto& c : corners)
        all.insert(all.end(), c.begin(), c.end());
    std::vector<Point> hull;
    CGAL::convex_hull_2(all.begin(), all.end(), std::back_inserter(hull));
    return hull;
}

Layout LayOut(const std::vector<XYZ>& pts) {
    const std::size_t n = pts.size();
    Layout l;
    l.hull = ConvexHull(pts);
    if (l.hull.size() < 3) ThrowCollinear(n);
    l.bx0 = l.bx1 = l.hull[0].x(), l.by0 = l.by1 = l.hull[0].y();
    for (const auto& p : l.hull) {
        l.bx0 = std::min(l.bx0, p.x()), l.bx1 = std::max(l.bx1, p.x());
        l.by0 = std::min(l.by0, p.y()), l.by1 = std::max(l.by1, p.y());
    }
    l.span = std::max(l.bx1 - l.bx0, l.by1 - l.by0);
    l.margin0 = kFirstMarginInSpacings *
                    std::sqrt((l.bx1 - l.bx0) * (l.by1 - l.by0) / static_cast<double>(n)) +
                1e-12 * l.span;
    return l;
}

// Distance from (x, y) to the boundary of the convex polygon `hull`.
double DistanceToHull(const std::vector<Point>& hull, double x, double y) {
    double best = std::numeric_limits<double>::infinity();
    for (std::size_t i = 0, j = hull.size() - 1; i < hull.size(); j = i++) {
        const double px = hull[j].x(), py = hull[j].y();
        const double dx = hull[i].x() - px, dy = hull[i].y() - py;
        const double len2 = dx * dx + dy * dy;
        const double t =
            len2 > 0 ? std::clamp(((x - px) * dx + (y - py) * dy) / len2, 0.0, 1.0) : 0.0;
        best = std::min(best, std::hypot(x - px - t * dx, y - py - t * dy));
    }
    return best;
}

// Whether the circle through the triangle's corners holds no point of the set,
// inside or on it, other than the corners. Such a triangle belongs to every
// Delaunay triangulation of the whole set, whatever subset it was found in.
// Only the part of the circle inside the convex hull can hold points, so only
// the cells under that part are searched; the test itself is exact.
// A circle of any width is searched: the cells (about one for each point at
// most) are passed over once at most, and until a point inside turns up only
// the points of cells the circle crosses are looked at. That is far less work
// than the triangulation of all points that would otherwise decide the nodes
// under it; a circle across the hole of a dense ring reaches over most cells.
bool CircleEmpty(const Buckets& buckets, const std::vector<Point>& hull, const XYZ& A, const XYZ& B,
                 const XYZ& C, double slack) {
    Point a(A[0], A[1]), b(B[0], B[1]), c(C[0], C[1]);
    const auto turn = CGAL::orientation(a, b, c);
    if (turn == CGAL::COLLINEAR) return false;
    if (turn == CGAL::CLOCKWISE) std::swap(b, c);
    const double ux = b.x() - a.x(), uy = b.y() - a.y(), vx = c.x() - a.x(), vy = c.y() - a.y();
    const double d = 2 * (ux * vy - uy * vx);
    const double u2 = ux * ux + uy * uy, v2 = vx * vx + vy * vy;
    const double ccx = a.x() + (vy * u2 - uy * v2) / d;
    const double ccy = a.y() + (ux * v2 - vx * u2) / d;
    const double rad = std::hypot(ccx - a.x(), ccy - a.y()) + slack;
    if (!std::isfinite(rad)) return false;
    const Box lens = DiscHullBox(hull, ccx, ccy, rad);
    if (!(lens.x0 <= lens.x1 && lens.y0 <= lens.y1)) return false;
    const int i0 = buckets.Col(lens.x0), i1 = buckets.Col(lens.x1);
    const int j0 = buckets.Row(lens.y0), j1 = buckets.Row(lens.y1);
    // In each row of cells only those the disc reaches can hold a point inside it:
    // a wide circle's box holds far more points in its corners than along its rim.
    const double cw = 1 / buckets.inv;
    for (int j = j0; j <= j1; ++j) {
        const double ylo = buckets.y0 + j * cw, yhi = ylo + cw;
        const double dy = ccy < ylo ? ylo - ccy : ccy > yhi ? ccy - yhi : 0.0;
        if (dy > rad) continue;
        const double half = std::sqrt(rad * rad - dy * dy) + slack;
        const int r0 = std::max(i0, buckets.Col(ccx - half)), r1 = std::min(i1, buckets.Col(ccx + half));
        for (int i = r0; i <= r1; ++i) {
            const std::size_t cell = static_cast<std::size_t>(j) * buckets.nx + i;
            for (std::size_t k = buckets.start[cell]; k < buckets.start[cell + 1]; ++k) {
                const Point p(buckets.sorted[k][0], buckets.sorted[k][1]);
                if (p == a || p == b || p == c) continue;
                if (CGAL::side_of_oriented_circle(a, b, c, p) != CGAL::ON_NEGATIVE_SIDE)
                    return false;
            }
        }
    }
    return true;
}

// Whether some node of the triangle's bounding box within `blk` is not yet covered
// and lies inside the triangle (as RasteriseTriangle decides it).
bool CoversUncoveredNode(const XYZ* pts, const Tri& t, const Grid& g,
                         const NodeBlock& blk, const std::vector<char>& covered) {
    const auto& P1 = pts[t[0]];
    const auto& P2 = pts[t[1]];
    const auto& P3 = pts[t[2]];
    const double x1 = P1[0], y1 = P1[1], x2 = P2[0], y2 = P2[1], x3 = P3[0], y3 = P3[1];
    const double det = (y2 - y3) * (x1 - x3) + (x3 - x2) * (y1 - y3);
    if (det == 0) return false;
    int c0, c1, r0, r1;
    if (!NodeRange(std::min({x1, x2, x3}), std::max({x1, x2, x3}), g.xMin, g.dx(), g.nCols, c0, c1))
        return false;
    if (!NodeRange(std::min({y1, y2, y3}), std::max({y1, y2, y3}), g.yMin, g.dy(), g.nRows, r0, r1))
        return false;
    c0 = std::max(c0, blk.c0), c1 = std::min(c1, blk.c1);
    r0 = std::max(r0, blk.r0), r1 = std::min(r1, blk.r1);
    const double inv = 1.0 / det;
    for (int r = r0; r <= r1; ++r)
        for (int c = c0; c <= c1; ++c) {
            if (covered[static_cast<std::size_t>(r) * g.nCols + c]) continue;
            const double x = g.X(c), y = g.Y(r);
            const double l1 = ((y2 - y3) * (x - x3) + (x3 - x2) * (y - y3)) * inv;
            const double l2 = ((y3 - y1) * (x - x3) + (x1 - x3) * (y - y3)) * inv;
            if (l1 >= -kBaryEps && l2 >= -kBaryEps && 1.0 - l1 - l2 >= -kBaryEps) return true;
        }
    return false;
}

// The points counted in square cells of a given width over their bounding box.
struct CellCounts {
    double cell = 0;
    int nx = 0, ny = 0;
    std::vector<std::uint32_t> count;  // row by row from the lower left
};

CellCounts CountCells(const Layout& l, const std::vector<XYZ>& pts, double cell) {
    const double n = static_cast<double>(pts.size());
    CellCounts c;
    c.cell = cell;
    auto cells = [&](double extent) { return std::floor(extent / c.cell) + 1; };
    if (cells(l.bx1 - l.bx0) * cells(l.by1 - l.by0) > n)  // a long thin cloud
        c.cell *= std::sqrt(cells(l.bx1 - l.bx0) * cells(l.by1 - l.by0) / n);
    c.nx = static_cast<int>(cells(l.bx1 - l.bx0));
    c.ny = static_cast<int>(cells(l.by1 - l.by0));
    c.count.assign(static_cast<std::size_t>(c.nx) * c.ny, 0);
    for (const auto& p : pts) {
        const int i = std::min(c.nx - 1, static_cast<int>((p[0] - l.bx0) / c.cell));
        const int j = std::min(c.ny - 1, static_cast<int>((p[1] - l.by0) / c.cell));
        ++c.count[static_cast<std::size_t>(j) * c.nx + i];
    }
    return c;
}

// The count of a point's cell, averaged over the points, over the count a cell
// would hold were the points spread evenly over their hull.
double Crowding(const Layout& l, const CellCounts& c, std::size_t points) {
    const double n = static_cast<double>(points);
    double sumSquares = 0;
    for (const std::uint32_t k : c.count)
        sumSquares += static_cast<double>(k) * k;
    double twiceArea = 0;
    for (std::size_t i = 0, j = l.hull.size() - 1; i < l.hull.size(); j = i++)
        twiceArea += l.hull[j].x() * l.hull[i].y() - l.hull[i].x() * l.hull[j].y();
    const double even = n * c.cell * c.cell / (std::abs(twiceArea) / 2);
    return sumSquares / n / even;
}

// The Chebyshev distance, in cells, from each cell of an nx x ny raster to the
// nearest cell marked 0 (the others hold a large number on the way in): two
// passes, each taking the neighbours it has already seen.
void DistanceTransform(std::vector<std::uint32_t>& d, int nx, int ny) {
    auto at = [&](int i, int j) -> std::uint32_t& { return d[static_cast<std::size_t>(j) * nx + i]; };
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i) {
            std::uint32_t& v = at(i, j);
            if (i > 0) v = std::min(v, at(i - 1, j) + 1);
            if (j > 0)
                for (int k = std::max(0, i - 1); k <= std::min(nx - 1, i + 1); ++k)
                    v = std::min(v, at(k, j - 1) + 1);
        }
    for (int j = ny - 1; j >= 0; --j)
        for (int i = nx - 1; i >= 0; --i) {
            std::uint32_t& v = at(i, j);
            if (i + 1 < nx) v = std::min(v, at(i + 1, j) + 1);
            if (j + 1 < ny)
                for (int k = std::max(0, i - 1); k <= std::min(nx - 1, i + 1); ++k)
                    v = std::min(v, at(k, j + 1) + 1);
        }
}

// Gaps in the data, on square cells of width `cell` from (x0, y0): for each
// cell, how many cells away the nearest cell holding a point lies (0 for a cell
// that holds one), and whether the cell's centre lies inside the convex hull.
// Points around a gap of distance d are at most (2 d + 1) cells apart across it:
// the triangles spanning it have circles about that wide, which a tile's margin
// must take in. Gaps needing a margin wider than `most` are holes; the empty
// cells around a hole's deepest part are counted with it.
struct GapCells {
    double x0 = 0, y0 = 0, cell = 1;
    int nx = 0, ny = 0;
    std::uint32_t deepest = 0;  // the distance of the deepest gap a margin spans
    std::vector<std::uint32_t> dist;  // row by row from the lower left
    std::vector<std::uint32_t> toHole;  // distance to the nearest cell deeper than `deepest`
    std::vector<char> inside;

    GapCells(const Layout& l, double x0_, double y0_, double cell_, int nx_, int ny_,
             const std::function<bool(std::size_t)>& holds, double most)
        : x0(x0_), y0(y0_), cell(cell_), nx(nx_), ny(ny_) {
        const std::size_t cells = static_cast<std::size_t>(nx) * ny;
        constexpr std::uint32_t kFar = std::numeric_limits<std::uint32_t>::max() / 2;
        const double spans = std::floor((most / cell - 1) / 2);
        deepest = spans < 0 ? 0 : static_cast<std::uint32_t>(std::min(spans, 1e6));
        dist.assign(cells, kFar);
        for (std::size_t c = 0; c < cells; ++c)
            if (holds(c)) dist[c] = 0;
        DistanceTransform(dist, nx, ny);
        toHole.assign(cells, kFar);
        for (std::size_t c = 0; c < cells; ++c)
            if (dist[c] > deepest) toHole[c] = 0;
        DistanceTransform(toHole, nx, ny);
        // The hull's x interval at each row of cell centres.
        inside.assign(cells, 0);
        const Grid centres(1, ny, x0, x0, y0 + 0.5 * cell, y0 + (ny - 0.5) * cell);
        const auto rows = HullRows(l.hull, centres, 0);
        for (int j = 0; j < ny; ++j)
            for (int i = 0; i < nx; ++i) {
                const double x = x0 + (i + 0.5) * cell;
                inside[static_cast<std::size_t>(j) * nx + i] =
                    x >= rows[j].first && x <= rows[j].second;
            }
    }
    std::size_t At(int i, int j) const { return static_cast<std::size_t>(j) * nx + i; }
    // The margin that takes in the triangles across a gap of distance d.
    double Margin(std::uint32_t d) const { return (2.0 * d + 1) * cell; }
    // Whether the cell is part of a hole or borders on one.
    bool ByHole(std::size_t c, std::uint32_t reach = 2) const { return toHole[c] <= deepest + reach; }
    // The widest margin any gap inside the hull of cells [i0, i1] x [j0, j1] needs,
    // holes left out; 0 where there are none.
    double MarginFor(int i0, int i1, int j0, int j1) const {
        std::uint32_t widest = 0;
        bool any = false;
        for (int j = std::max(0, j0); j <= std::min(ny - 1, j1); ++j)
            for (int i = std::max(0, i0); i <= std::min(nx - 1, i1); ++i) {
                const std::size_t c = At(i, j);
                if (!inside[c] || dist[c] == 0 || ByHole(c)) continue;
                widest = std::max(widest, dist[c]);
                any = true;
            }
        return any ? Margin(widest) : 0;
    }
    // Whether a hole lies inside the hull.
    bool HoleInside() const {
        for (std::size_t c = 0; c < dist.size(); ++c)
            if (inside[c] && dist[c] > deepest) return true;
        return false;
    }
};

// The cells of an nx x ny raster within `reach` cells of a cell `open` picks
// (with `border`, or of the raster's border): a row pass, then a column pass.
std::vector<char> NearCells(int nx, int ny, int reach, bool border,
                            const std::function<bool(std::size_t)>& open) {
    auto at = [nx](int i, int j) { return static_cast<std::size_t>(j) * nx + i; };
    std::vector<char> rowNear(static_cast<std::size_t>(nx) * ny, 0), near(rowNear.size(), 0);
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i) {
            bool hit = border && (i < reach || i >= nx - reach);
            for (int k = std::max(0, i - reach); !hit && k <= std::min(nx - 1, i + reach); ++k)
                hit = open(at(k, j));
            rowNear[at(i, j)] = hit;
        }
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i) {
            bool hit = border && (j < reach || j >= ny - reach);
            for (int k = std::max(0, j - reach); !hit && k <= std::min(ny - 1, j + reach); ++k)
                hit = rowNear[at(i, k)];
            near[at(i, j)] = hit;
        }
    return near;
}

TileAssessment Assess(const Layout& layout, const std::vector<XYZ>& pts) {
    // Gaps on cells as wide as a tile's first margin: holes no margin spans.
    // Crowding, which sizes the tiles, on cells as wide as a tile's margin after
    // two widenings, or as the margins that span the gaps: lines the margins span
    // do not crowd their points.
    const CellCounts fine = CountCells(layout, pts, layout.margin0);
    const GapCells gaps(layout, layout.bx0, layout.by0, fine.cell, fine.nx, fine.ny,
                        [&](std::size_t c) { return fine.count[c] > 0; },
                        kMaxGapOfSpan * layout.span);
    const CellCounts counts = CountCells(
        layout, pts, std::max(layout.margin0 * 4, gaps.MarginFor(0, gaps.nx - 1, 0, gaps.ny - 1)));
    // The points the triangulation around the holes would take.
    const std::vector<char> byHole = NearCells(fine.nx, fine.ny, 2, false, [&](std::size_t c) {
        return fine.count[c] == 0 && gaps.inside[c] && gaps.ByHole(c);
    });
    std::size_t around = 0;
    for (std::size_t c = 0; c < byHole.size(); ++c)
        if (byHole[c]) around += fine.count[c];
    return {Crowding(layout, counts, pts.size()), gaps.HoleInside(),
            static_cast<double>(around) / static_cast<double>(pts.size())};
}

// The nodes inside the hull that the tiles left uncovered, from one
// triangulation of the points near empty space and near those nodes. Of it only
// triangles whose circle holds no other point of the whole set are used: they
// are triangles of the triangulation of all points. Returns whether every such
// node got covered.
//
// Why near empty space: a triangle whose circle is wider than a tile's widest
// margin has each corner p on an empty circle of radius R. The point at distance
// d = 1.5 cell widths from p towards the centre has a disc of radius d around it
// inside the circle, and so its cell is empty (or beyond the cells, outside the
// data's bounding box) whenever R >= d: every such corner lies within two cells
// of an empty cell or of the border of the cells. Empty cells inside the hull
// away from holes are gaps the tiles' margins span: points near them are left
// out, or between survey lines this would take every point. Nodes under smaller
// triangles the tiles cover, or the points taken near the uncovered nodes.
bool CoverGaps(const Buckets& buckets, const GapCells& gaps, const std::vector<Point>& hull,
               const std::vector<std::pair<double, double>>& hullRows, double band, double slack,
               Grid& g, std::vector<char>& covered) {
    std::vector<std::pair<double, double>> left;
    for (int r = 0; r < g.nRows; ++r) {
        const auto [lo, hi] = hullRows[r];
        for (int c = 0; c < g.nCols; ++c) {
            const double x = g.X(c);
            if (x >= lo && x <= hi && !covered[static_cast<std::size_t>(r) * g.nCols + c])
                left.emplace_back(x, g.Y(r));
        }
    }
    if (left.empty()) return true;

    // The cells to take points from: within two cells of an empty one outside the
    // hull or by a hole, or of the border (a row pass, then a column pass), and
    // within `band` of a node left.
    const int nx = buckets.nx, ny = buckets.ny;
    auto at = [nx](int i, int j) { return static_cast<std::size_t>(j) * nx + i; };
    std::vector<char> take = NearCells(nx, ny, 2, true, [&](std::size_t c) {
        return buckets.start[c] == buckets.start[c + 1] && (!gaps.inside[c] || gaps.ByHole(c));
    });
    std::vector<char> holdsLeft(take.size(), 0);
    for (const auto& [x, y] : left)
        holdsLeft[at(buckets.Col(x), buckets.Row(y))] = 1;
    const auto nearLeft =
        NearCells(nx, ny, static_cast<int>(std::ceil(band * buckets.inv - 1e-9)), false,
                  [&](std::size_t c) { return holdsLeft[c] != 0; });
    for (std::size_t c = 0; c < take.size(); ++c)
        take[c] = take[c] || nearLeft[c];
    std::vector<XYZ> local;
    for (std::size_t c = 0; c < take.size(); ++c)
        if (take[c])
            local.insert(local.end(), &buckets.sorted[buckets.start[c]],
                         &buckets.sorted[buckets.start[c + 1]]);
    // Near most of the points this would cost about as much as all of them.
    if (local.size() < 3 || local.size() > buckets.count / 2) return false;

    Delaunay dt;
    std::vector<std::uint32_t> order;
    InsertSorted(dt, local, order);
    if (dt.dimension() < 2) return false;
    const NodeBlock all{0, g.nCols - 1, 0, g.nRows - 1};
    std::vector<Tri> candidates;
    for (auto f = dt.finite_faces_begin(); f != dt.finite_faces_end(); ++f) {
        const Tri t{f->vertex(0)->info(), f->vertex(1)->info(), f->vertex(2)->info()};
        if (CoversUncoveredNode(local.data(), t, g, all, covered)) candidates.push_back(t);
    }
    dt.clear();
    // The circles' searches take the time: on all threads.
    std::vector<char> empty(candidates.size());
    parallel_for(candidates.size(), [&](std::size_t k) {
        const Tri& t = candidates[k];
        empty[k] = CircleEmpty(buckets, hull, local[t[0]], local[t[1]], local[t[2]], slack);
    });
    for (std::size_t k = 0; k < candidates.size(); ++k)
        if (empty[k]) RasteriseTriangle(local.data(), candidates[k], g, all, &covered);
    for (int r = 0; r < g.nRows; ++r) {
        const auto [lo, hi] = hullRows[r];
        for (int c = 0; c < g.nCols; ++c) {
            const double x = g.X(c);
            if (x >= lo && x <= hi && !covered[static_cast<std::size_t>(r) * g.nCols + c])
                return false;
        }
    }
    return true;
}

// ---- Tiles

// A tile's points and triangulation, kept by a worker from tile to tile.
struct TileScratch {
    std::vector<XYZ> near;  // the tile's points; each vertex has its place here as info
    std::vector<std::uint32_t> order;
    Delaunay dt;
};

// What every tile reads: the layout of all points, the points in cells, the gaps
// among them and the hull's x interval on each row of nodes.
struct TileContext {
    const Layout& layout;
    const Buckets& buckets;
    const GapCells& gaps;
    const std::vector<std::pair<double, double>>& hullRows;
    bool refineWithHull;  // whether the hull tests run (see kMostHullVerticesToRefine)
};

// The blocks of nodes, row by row: about tilePoints data points each on average,
// kTilePointsWhereGaps times that where margins span gaps or blocks border on holes
// (there wider margins and the nodes by the holes cost more for each block). Crowded
// points (a ring, patches) leave some blocks nearly empty and put more than that in
// others: more blocks keep those near it. Blocks stay several margins wide where gaps
// make margins wide, narrower only where they would each take in too many points.
std::vector<NodeBlock> ChooseBlocks(const Grid& g, std::size_t n, std::size_t tilePoints,
                                    double crowding, double gapMargin, bool holeInside) {
    const double perTile =
        static_cast<double>(tilePoints) * (gapMargin > 0 || holeInside ? kTilePointsWhereGaps : 1);
    const double tiles =
        std::max(1.0, std::ceil(static_cast<double>(n) * std::max(1.0, crowding) / perTile));
    const double gw = std::max(g.xMax - g.xMin, 1e-300), gh = std::max(g.yMax - g.yMin, 1e-300);
    int tx = 1, ty = 1;
    for (double sideInMargins = kTileSideInMargins;; sideInMargins -= kSideStepInMargins) {
        auto fewest = [&](double extent) {
            return gapMargin > 0 ? std::max(1.0, std::floor(extent / (sideInMargins * gapMargin)))
                                 : std::numeric_limits<double>::infinity();
        };
        tx = static_cast<int>(
            std::clamp(std::min(std::round(std::sqrt(tiles * gw / gh)), fewest(gw)), 1.0,
                       static_cast<double>(g.nCols)));
        ty = static_cast<int>(std::clamp(std::min(std::ceil(tiles / tx), fewest(gh)), 1.0,
                                         static_cast<double>(g.nRows)));
        const double withMargins = static_cast<double>(n) / (static_cast<double>(tx) * ty) *
                                   (1 + 2 * gapMargin * tx / gw) * (1 + 2 * gapMargin * ty / gh);
        if (withMargins <= kMostTileSizes * static_cast<double>(tilePoints) ||
            sideInMargins <= kFewestSideInMargins)
            break;
    }
    std::vector<NodeBlock> blocks;
    for (int j = 0; j < ty; ++j)
        for (int i = 0; i < tx; ++i)
            blocks.push_back(
                {static_cast<int>(static_cast<long long>(g.nCols) * i / tx),
                 static_cast<int>(static_cast<long long>(g.nCols) * (i + 1) / tx) - 1,
                 static_cast<int>(static_cast<long long>(g.nRows) * j / ty),
                 static_cast<int>(static_cast<long long>(g.nRows) * (j + 1) / ty) - 1});
    return blocks;
}

// The points inside the rectangle `r` into `near`, from the cells it reaches.
void GatherPoints(const Buckets& buckets, const Box& r, std::vector<XYZ>& near) {
    near.clear();
    const int i0 = buckets.Col(r.x0), i1 = buckets.Col(r.x1);
    const int j0 = buckets.Row(r.y0), j1 = buckets.Row(r.y1);
    std::size_t most = 0;  // the points of the cells the rectangle reaches
    for (int j = j0; j <= j1; ++j)
        most += buckets.start[static_cast<std::size_t>(j) * buckets.nx + i1 + 1] -
                buckets.start[static_cast<std::size_t>(j) * buckets.nx + i0];
    near.reserve(most);
    for (int j = j0; j <= j1; ++j)
        for (int i = i0; i <= i1; ++i) {
            const std::size_t cell = static_cast<std::size_t>(j) * buckets.nx + i;
            for (std::size_t q = buckets.start[cell]; q < buckets.start[cell + 1]; ++q) {
                const auto& p = buckets.sorted[q];
                if (p[0] >= r.x0 && p[0] <= r.x1 && p[1] >= r.y0 && p[1] <= r.y1) near.push_back(p);
            }
        }
}

// Whether the box `b` reaches past a side of the grown rectangle that limits the
// tile's points. Beyond the data's bounding box there are no points to fall inside a
// circle, so a side of the grown rectangle that reaches it limits nothing.
bool PastTheTilesPoints(const Box& grown, const Layout& l, const Box& b) {
    return (grown.x0 > l.bx0 && b.x0 < grown.x0) || (grown.x1 < l.bx1 && b.x1 > grown.x1) ||
           (grown.y0 > l.by0 && b.y0 < grown.y0) || (grown.y1 < l.by1 && b.y1 > grown.y1);
}

// Whether a triangle of the tile's triangulation is one of the triangulation of all
// points: its circle lies inside the grown rectangle (with `slack` for rounding), or
// the part of it inside the hull does, or (when it would cover a node still
// uncovered) a search of all points finds none inside it.
bool TriangleOfAllPoints(const TileContext& ctx, const std::vector<XYZ>& near, const Tri& t,
                         const Box& grown, double slack, const Grid& g, const NodeBlock& blk,
                         const std::vector<char>& covered) {
    const double ax = near[t[0]][0], ay = near[t[0]][1];
    const double ux = near[t[1]][0] - ax, uy = near[t[1]][1] - ay;
    const double vx = near[t[2]][0] - ax, vy = near[t[2]][1] - ay;
    const double d = 2 * (ux * vy - uy * vx);
    if (d == 0) return false;
    const double u2 = ux * ux + uy * uy, v2 = vx * vx + vy * vy;
    const double ccx = ax + (vy * u2 - uy * v2) / d;
    const double ccy = ay + (ux * v2 - vx * u2) / d;
    const double rad = std::sqrt((ccx - ax) * (ccx - ax) + (ccy - ay) * (ccy - ay)) + slack;
    if (!PastTheTilesPoints(grown, ctx.layout, {ccx - rad, ccx + rad, ccy - rad, ccy + rad}))
        return true;
    // Only the part of the circle inside the convex hull can hold points: long thin
    // triangles along the hull have huge circles that are mostly outside it.
    if (!ctx.refineWithHull) return false;
    const Box lens = DiscHullBox(ctx.layout.hull, ccx, ccy, rad);
    // Where even that part reaches beyond the tile's points, the circle is searched
    // among all points.
    return !PastTheTilesPoints(grown, ctx.layout, lens) ||
           (CoversUncoveredNode(near.data(), t, g, blk, covered) &&
            CircleEmpty(ctx.buckets, ctx.layout.hull, near[t[0]], near[t[1]], near[t[2]], slack));
}

// Triangulates the points inside the grown rectangle and rasterises into the block's
// uncovered nodes the triangles that are triangles of all points (all of them when the
// rectangle holds every point).
void RasteriseTile(const TileContext& ctx, TileScratch& s, const Box& grown, bool complete,
                   double margin, Grid& g, const NodeBlock& blk, std::vector<char>& covered) {
    GatherPoints(ctx.buckets, grown, s.near);
    if (s.near.size() < 3) return;
    EmptyKeepingStorage(s.dt);
    InsertSorted(s.dt, s.near, s.order);
    // Keep the circle strictly inside the grown rectangle, with room for rounding in
    // the centre and radius.
    const double slack = 1e-9 * (ctx.layout.span + margin);
    for (auto f = s.dt.finite_faces_begin(); s.dt.dimension() == 2 && f != s.dt.finite_faces_end();
         ++f) {
        const Tri t{f->vertex(0)->info(), f->vertex(1)->info(), f->vertex(2)->info()};
        // Most triangles hold no node of the block: no need to check their circles.
        if (!BoxHoldsNodes(s.near.data(), t, g, blk)) continue;
        if (!complete && !TriangleOfAllPoints(ctx, s.near, t, grown, slack, g, blk, covered))
            continue;
        RasteriseTriangle(s.near.data(), t, g, blk, &covered);
    }
}

// The block's nodes inside the hull still uncovered after a tile: none; only some near
// the hull, in a gap or by a hole (under long triangles a wider margin rarely takes
// in, left to the triangulation around empty space); or some others, which make the
// margin grow.
enum class Uncovered { None, ForLater, ForWiderMargin };

Uncovered FindUncovered(const TileContext& ctx, const Grid& g, const NodeBlock& blk,
                        const std::vector<char>& covered) {
    const double hullBand = kHullBandInMargins * ctx.layout.margin0;
    bool forLater = false;
    for (int r = blk.r0; r <= blk.r1; ++r) {
        const auto [lo, hi] = ctx.hullRows[r];
        if (lo > hi) continue;
        for (int c = blk.c0; c <= blk.c1; ++c) {
            const double x = g.X(c);
            if (x < lo || x > hi || covered[static_cast<std::size_t>(r) * g.nCols + c]) continue;
            if (ctx.buckets.EmptyAround(x, g.Y(r)) ||
                ctx.gaps.ByHole(ctx.gaps.At(ctx.buckets.Col(x), ctx.buckets.Row(g.Y(r))),
                                kHoleReachOfUncovered) ||
                (ctx.refineWithHull && DistanceToHull(ctx.layout.hull, x, g.Y(r)) <= hullBand)) {
                forLater = true;
                continue;
            }
            return Uncovered::ForWiderMargin;
        }
    }
    return forLater ? Uncovered::ForLater : Uncovered::None;
}

// One block's tiles: its nodes' points with a margin that spans the gaps among them,
// the margin doubled while nodes are left that a wider one would cover, at most
// kMaxWidenings times. True when nodes are left for the triangulation around empty
// space (or of all points).
bool TriangulateBlock(const TileContext& ctx, TileScratch& s, Grid& g, const NodeBlock& blk,
                      std::vector<char>& covered) {
    const Layout& l = ctx.layout;
    const double cx0 = g.X(blk.c0), cx1 = g.X(blk.c1), cy0 = g.Y(blk.r0), cy1 = g.Y(blk.r1);
    const double firstMargin =
        std::max(l.margin0, ctx.gaps.MarginFor(ctx.buckets.Col(cx0) - 1, ctx.buckets.Col(cx1) + 1,
                                               ctx.buckets.Row(cy0) - 1, ctx.buckets.Row(cy1) + 1));
    for (int widening = 0;; ++widening) {
        const double margin = firstMargin * (1 << widening);
        const Box grown{cx0 - margin, cx1 + margin, cy0 - margin, cy1 + margin};
        const bool complete =
            grown.x0 <= l.bx0 && grown.x1 >= l.bx1 && grown.y0 <= l.by0 && grown.y1 >= l.by1;
        RasteriseTile(ctx, s, grown, complete, margin, g, blk, covered);
        if (complete) return false;
        switch (FindUncovered(ctx, g, blk, covered)) {
            case Uncovered::None:
                return false;
            case Uncovered::ForLater:
                return true;
            case Uncovered::ForWiderMargin:
                if (widening == kMaxWidenings) return true;
                break;
        }
    }
}

void TiledTriangulation(const std::vector<XYZ>& pts, Grid& g, int threads, std::size_t tilePoints,
                        const Layout& layout, double crowding, Progress* progress) {
    const Buckets buckets(pts, layout.bx0, layout.bx1, layout.by0, layout.by1, layout.margin0);
    const auto hullRows = HullRows(layout.hull, g, 1e-9 * layout.span);
    // Gaps between the points (survey lines far apart) that margins span; wider
    // ones are holes, left to the triangulation around empty space.
    const GapCells gaps(
        layout, buckets.x0, buckets.y0, 1 / buckets.inv, buckets.nx, buckets.ny,
        [&](std::size_t c) { return buckets.start[c + 1] > buckets.start[c]; },
        kMaxGapOfSpan * layout.span);
    const std::vector<NodeBlock> blocks =
        ChooseBlocks(g, pts.size(), tilePoints, crowding,
                     gaps.MarginFor(0, gaps.nx - 1, 0, gaps.ny - 1), gaps.HoleInside());
    const TileContext ctx{layout, buckets, gaps, hullRows,
                          layout.hull.size() <= kMostHullVerticesToRefine};

    std::fill(g.z.begin(), g.z.end(), kBlank);
    std::vector<char> covered(g.z.size(), 0);
    std::atomic<bool> leftovers{false};
    // One scratch for each worker busy at once, handed from range to range.
    std::mutex spareLock;
    std::vector<std::unique_ptr<TileScratch>> spare;
    ParallelRows(static_cast<int>(blocks.size()), threads, progress, [&](int b0, int b1) {
        std::unique_ptr<TileScratch> scratch;
        {
            std::lock_guard<std::mutex> hold(spareLock);
            if (!spare.empty()) {
                scratch = std::move(spare.back());
                spare.pop_back();
            }
        }
        if (!scratch) scratch = std::make_unique<TileScratch>();
        for (int b = b0; b < b1; ++b)
            if (TriangulateBlock(ctx, *scratch, g, blocks[b], covered)) leftovers = true;
        std::lock_guard<std::mutex> hold(spareLock);
        spare.push_back(std::move(scratch));
    });
    spare.clear();
    // Nodes under triangles wider than the widest margin (a gap in the data):
    // from one triangulation of all points, rather than tiles grown ever wider
    // that each triangulate most of the points again. Those along the hull
    // first from the points near it.
    if (leftovers && !(ctx.refineWithHull &&
                       CoverGaps(buckets, gaps, layout.hull, hullRows,
                                 kCoverBandInCells / buckets.inv, 1e-9 * layout.span, g, covered)))
        GlobalTriangulation(pts, g, threads, &covered, progress);
}

}  // namespace

void GridTriangulation(const std::vector<XYZ>& pts, Grid& g, int threads, std::size_t tilePoints,
                       TileChoice choice, Progress* progress) {
    if (pts.size() < 3)
        throw EngineError("Triangulation needs at least 3 data points not on one line; there " +
                          std::string(pts.size() == 1 ? "is " : "are ") +
                          std::to_string(pts.size()));
    if (tilePoints == 0 || pts.size() <= tilePoints)
        return GlobalTriangulation(pts, g, threads, nullptr, progress);
    const Layout layout = LayOut(pts);
    const TileAssessment assessed = Assess(layout, pts);
    if (choice == TileChoice::WhereTheyPay && !assessed.TilesPay())
        return GlobalTriangulation(pts, g, threads, nullptr, progress);
    TiledTriangulation(pts, g, threads, tilePoints, layout, assessed.crowding, progress);
}

TileAssessment AssessTiles(const std::vector<XYZ>& pts) {
    return Assess(LayOut(pts), pts);
}

}  // namespace orv::engine::detail
