// Triangulation with linear interpolation: a Delaunay triangulation of the
// points, each node taking the plane through the three corners of the triangle
// that holds it. Nodes outside the convex hull stay blank.
//
// The triangles are rasterised rather than each node located: every triangle
// visits the nodes in its bounding box and keeps those inside it. Rows are
// split into bands, each band filled by one worker from the triangles that
// reach into it, so no node is written by two threads.
#include <CGAL/Delaunay_triangulation_2.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Triangulation_vertex_base_with_info_2.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

#include "engine/gridding/gridding_detail.h"

namespace orv::engine::detail {

namespace {
using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
using VertexBase = CGAL::Triangulation_vertex_base_with_info_2<std::uint32_t, Kernel>;
using Tds = CGAL::Triangulation_data_structure_2<VertexBase>;
using Delaunay = CGAL::Delaunay_triangulation_2<Kernel, Tds>;

// Node index range [lo, hi] whose coordinates fall within [a, b] along one axis.
bool NodeRange(double a, double b, double origin, double step, int count, int& lo, int& hi) {
    if (count <= 1 || step <= 0) {
        lo = hi = 0;
        return a <= origin && origin <= b;
    }
    const double fa = (a - origin) / step, fb = (b - origin) / step;
    lo = static_cast<int>(std::max(0.0, std::ceil(fa - 1e-9)));
    hi = static_cast<int>(std::min(static_cast<double>(count - 1), std::floor(fb + 1e-9)));
    return lo <= hi;
}
}  // namespace

void GridTriangulation(const std::vector<XYZ>& pts, Grid& g, int threads) {
    if (pts.size() < 3)
        throw EngineError("Triangulation needs at least 3 data points not on one line; there " +
                          std::string(pts.size() == 1 ? "is " : "are ") +
                          std::to_string(pts.size()));
    std::vector<std::pair<Kernel::Point_2, std::uint32_t>> input;
    input.reserve(pts.size());
    for (std::size_t i = 0; i < pts.size(); ++i)
        input.emplace_back(Kernel::Point_2(pts[i][0], pts[i][1]), static_cast<std::uint32_t>(i));
    Delaunay dt;
    dt.insert(input.begin(), input.end());  // spatially sorted range insertion
    input.clear();
    input.shrink_to_fit();
    if (dt.dimension() < 2)
        throw EngineError("Triangulation needs at least 3 data points not on one line; all " +
                          std::to_string(pts.size()) + " points lie on one line");

    std::vector<std::array<std::uint32_t, 3>> tris;
    tris.reserve(dt.number_of_faces());
    for (auto f = dt.finite_faces_begin(); f != dt.finite_faces_end(); ++f)
        tris.push_back({f->vertex(0)->info(), f->vertex(1)->info(), f->vertex(2)->info()});
    dt.clear();

    const double dx = g.dx(), dy = g.dy();
    // Bands of rows, each owned by one worker; a triangle is listed in every
    // band its rows reach (counting sort: count, prefix sums, fill).
    const int workers = WorkerCount(threads);
    const int nBands = std::max(1, std::min(g.nRows, workers * 8));
    const int rowsPerBand = (g.nRows + nBands - 1) / nBands;
    std::vector<std::uint32_t> rowLo(tris.size()), rowHi(tris.size());
    std::vector<std::size_t> bandStart(nBands + 1, 0);
    for (std::size_t t = 0; t < tris.size(); ++t) {
        const auto& tr = tris[t];
        const double y0 = std::min({pts[tr[0]][1], pts[tr[1]][1], pts[tr[2]][1]});
        const double y1 = std::max({pts[tr[0]][1], pts[tr[1]][1], pts[tr[2]][1]});
        int lo, hi;
        if (!NodeRange(y0, y1, g.yMin, dy, g.nRows, lo, hi)) {
            rowLo[t] = 1;
            rowHi[t] = 0;
            continue;
        }
        rowLo[t] = static_cast<std::uint32_t>(lo);
        rowHi[t] = static_cast<std::uint32_t>(hi);
        for (int b = lo / rowsPerBand; b <= hi / rowsPerBand; ++b)
            ++bandStart[b + 1];
    }
    for (int b = 0; b < nBands; ++b)
        bandStart[b + 1] += bandStart[b];
    std::vector<std::uint32_t> bandTris(bandStart[nBands]);
    {
        std::vector<std::size_t> fill(bandStart.begin(), bandStart.end() - 1);
        for (std::size_t t = 0; t < tris.size(); ++t) {
            if (rowLo[t] > rowHi[t]) continue;
            for (std::uint32_t b = rowLo[t] / rowsPerBand; b <= rowHi[t] / rowsPerBand; ++b)
                bandTris[fill[b]++] = static_cast<std::uint32_t>(t);
        }
    }

    std::fill(g.z.begin(), g.z.end(), kBlank);
    ParallelRows(nBands, threads, [&](int b0, int b1) {
        for (int b = b0; b < b1; ++b) {
            const int bandLo = b * rowsPerBand,
                      bandHi = std::min(g.nRows, bandLo + rowsPerBand) - 1;
            for (std::size_t k = bandStart[b]; k < bandStart[b + 1]; ++k) {
                const std::uint32_t t = bandTris[k];
                const auto& P1 = pts[tris[t][0]];
                const auto& P2 = pts[tris[t][1]];
                const auto& P3 = pts[tris[t][2]];
                const double x1 = P1[0], y1 = P1[1], x2 = P2[0], y2 = P2[1], x3 = P3[0], y3 = P3[1];
                const double det = (y2 - y3) * (x1 - x3) + (x3 - x2) * (y1 - y3);
                if (det == 0) continue;
                const double inv = 1.0 / det;
                int c0, c1;
                if (!NodeRange(std::min({x1, x2, x3}), std::max({x1, x2, x3}), g.xMin, dx, g.nCols,
                               c0, c1))
                    continue;
                const int r0 = std::max<int>(bandLo, static_cast<int>(rowLo[t]));
                const int r1 = std::min<int>(bandHi, static_cast<int>(rowHi[t]));
                // Nodes on an edge belong to both neighbours (same value up to
                // rounding); the small tolerance keeps nodes on the hull.
                constexpr double eps = 1e-10;
                for (int r = r0; r <= r1; ++r) {
                    const double y = g.Y(r);
                    for (int c = c0; c <= c1; ++c) {
                        const double x = g.X(c);
                        const double l1 = ((y2 - y3) * (x - x3) + (x3 - x2) * (y - y3)) * inv;
                        const double l2 = ((y3 - y1) * (x - x3) + (x1 - x3) * (y - y3)) * inv;
                        const double l3 = 1.0 - l1 - l2;
                        if (l1 < -eps || l2 < -eps || l3 < -eps) continue;
                        g.at(c, r) = l1 * P1[2] + l2 * P2[2] + l3 * P3[2];
                    }
                }
            }
        }
    });
}

}  // namespace orv::engine::detail
