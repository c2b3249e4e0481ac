/*
 * Blanks grid nodes by polygon. GridBlank reads a grid and a blanking file, refuses blocks of
 * fewer than three vertices, hands the blocks to BlankGrid and writes the result. For each block,
 * InsideMask marks the nodes inside the polygon: it fills the spans between paired edge crossings
 * on each node row, then adds nodes lying on edges. ColumnRange turns an x interval into the node
 * columns it covers. Blocks are applied in order to the same grid and share one mask buffer.
 */
#include "engine/ops/blank.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/grid/fileio.h"
#include "engine/ops/convert.h"

namespace orv::engine {

namespace {

// Columns whose node x lies in [a, b] (widened by tol): first..last, empty when last < first.
void ColumnRange(const Grid& g, double a, double b, double tol, int& first, int& last) {
    // A single column is tested directly against the widened interval, with no spacing to divide
    // by.
    if (g.nCols == 1) {
        bool in = g.xMin >= a - tol && g.xMin <= b + tol;
        first = 0;
        last = in ? 0 : -1;
        return;
    }
    double dx = g.dx();
    // ceil and floor pick the first node at or right of a-tol and the last at or left of b+tol;
    // with xMin 0, dx 1, a 1.2 and b 3.7 this gives lo 2 and hi 3.
    double lo = std::ceil((a - tol - g.xMin) / dx);
    double hi = std::floor((b + tol - g.xMin) / dx);
    // Clamping keeps the range on the grid, and an interval wholly off the grid ends with hi < lo,
    // which is reported as empty.
    lo = std::max(lo, 0.0);
    hi = std::min(hi, static_cast<double>(g.nCols - 1));
    if (hi < lo) {
        first = 0;
        last = -1;
        return;
    }
    first = static_cast<int>(lo);
    last = static_cast<int>(hi);
}

// Marks the nodes inside the polygon or on its boundary.
void InsideMask(const Grid& g, const std::vector<BlankVertex>& poly,
                std::vector<std::uint8_t>& in) {
    in.assign(g.z.size(), 0);
    const std::size_t n = poly.size();
    double spacing = std::max(g.dx(), g.dy());
    // The tolerance scales with the node spacing, so nodes within rounding error of a crossing or
    // an edge still count; a spacing of zero or less falls back to 1.
    double tol = 1e-9 * (spacing > 0 ? spacing : 1.0);
    std::vector<double> xs;
    for (int r = 0; r < g.nRows; ++r) {
        double y = g.Y(r);
        xs.clear();
        for (std::size_t k = 0; k < n; ++k) {
            const BlankVertex& p = poly[k];
            const BlankVertex& q = poly[(k + 1) % n];
            // An edge counts when y lies in [lower end, upper end), so the crossing count stays
            // even: a vertex the boundary passes through counts once, a bottom vertex twice and a
            // top vertex not at all. Horizontal edges never count, and the division below never
            // sees equal y.
            if ((p.y <= y && y < q.y) || (q.y <= y && y < p.y))
                xs.push_back(p.x + (y - p.y) * (q.x - p.x) / (q.y - p.y));
        }
        std::sort(xs.begin(), xs.end());
        std::uint8_t* row = in.data() + static_cast<std::size_t>(r) * g.nCols;
        // Sorted crossings pair up as entering and leaving, so nodes between xs[0] and xs[1],
        // xs[2] and xs[3], and so on are inside.
        for (std::size_t k = 0; k + 1 < xs.size(); k += 2) {
            int c0, c1;
            ColumnRange(g, xs[k], xs[k + 1], tol, c0, c1);
            for (int c = c0; c <= c1; ++c)
                row[c] = 1;
        }
    }
    // Nodes on the boundary count as inside; the scanline's half-open rule misses those
    // on top vertices and on horizontal edges.
    for (std::size_t k = 0; k < n; ++k) {
        const BlankVertex& p = poly[k];
        const BlankVertex& q = poly[(k + 1) % n];
        double ylo = std::min(p.y, q.y), yhi = std::max(p.y, q.y);
        int r0, r1;
        if (g.nRows == 1) {
            r0 = 0;
            r1 = (g.yMin >= ylo - tol && g.yMin <= yhi + tol) ? 0 : -1;
        } else {
            double dy = g.dy();
            // These are the rows within the edge's y span widened by tol, using the same ceil and
            // floor rule as ColumnRange; an edge below the grid gives r1 = -1 and no rows.
            r0 = static_cast<int>(std::max(0.0, std::ceil((ylo - tol - g.yMin) / dy)));
            double h =
                std::min(static_cast<double>(g.nRows - 1), std::floor((yhi + tol - g.yMin) / dy));
            r1 = h < 0 ? -1 : static_cast<int>(h);
        }
        for (int r = r0; r <= r1; ++r) {
            double y = g.Y(r);
            double a, b;
            // A horizontal edge covers its whole x span on the row. Otherwise the edge meets the
            // row at one x, with t clamped so that rows just past an end within tol use that end.
            if (std::fabs(q.y - p.y) <= tol) {
                a = std::min(p.x, q.x);
                b = std::max(p.x, q.x);
            } else {
                double t = (y - p.y) / (q.y - p.y);
                t = std::clamp(t, 0.0, 1.0);
                a = b = p.x + t * (q.x - p.x);
            }
            int c0, c1;
            ColumnRange(g, a, b, tol, c0, c1);
            for (int c = c0; c <= c1; ++c)
                in[static_cast<std::size_t>(r) * g.nCols + c] = 1;
        }
    }
}

}  // namespace

void BlankGrid(Grid& g, const std::vector<BlankBlock>& blocks) {
    std::vector<std::uint8_t> in;
    for (const auto& b : blocks) {
        if (b.pts.size() < 3)
            throw EngineError("A blanking polygon needs at least 3 vertices, one has " +
                              std::to_string(b.pts.size()));
        InsideMask(g, b.pts, in);
        // Flag 0 blanks the nodes the mask leaves at 0, that is outside; any other flag blanks
        // those marked 1. Nodes blanked by earlier blocks stay blank.
        const std::uint8_t want = b.flag == 0 ? 0 : 1;  // the nodes to blank
        for (std::size_t k = 0; k < g.z.size(); ++k)
            if (in[k] == want) g.z[k] = kBlank;
    }
}

void GridBlank(const BlankArgs& a, Progress* progress) {
    // Reading takes the first half of the progress and writing the second; blanking reports
    // nothing.
    ProgressPart reading(progress, 0.0, 0.5), writing(progress, 0.5, 1.0);
    Grid g = ReadGridFile(a.InGrid, &reading);
    std::vector<BlankBlock> blocks = ReadBlankingFile(a.BlankFile);
    // Checking here lets the message name the block's position in the file, which BlankGrid's own
    // check cannot.
    for (std::size_t k = 0; k < blocks.size(); ++k)
        if (blocks[k].pts.size() < 3)
            throw EngineError(FileMessage("blanking file", a.BlankFile,
                                          "block " + std::to_string(k + 1) + " has " +
                                              std::to_string(blocks[k].pts.size()) +
                                              " vertices; a blanking polygon needs at least 3"));
    BlankGrid(g, blocks);
    WriteGridOutput(a.OutGrid, g, a.out, &writing);
}

}  // namespace orv::engine
