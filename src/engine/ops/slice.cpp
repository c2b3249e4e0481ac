#include "engine/ops/slice.h"

#include <algorithm>
#include <cmath>

#include "engine/data/datafile.h"
#include "engine/grid/atomic_write.h"
#include "engine/grid/fileio.h"
#include "engine/grid/gridfile.h"
#include "engine/grid/interp.h"

namespace orv::engine {

namespace {

struct Crossing {
    double t;
    double x, y;
};

// Parameters t in (0, 1) where the segment p->q crosses grid lines that lie on the grid.
void Crossings(const Grid& g, const BlankVertex& p, const BlankVertex& q,
               std::vector<Crossing>& out) {
    out.clear();
    double ex = q.x - p.x, ey = q.y - p.y;
    double xTol = 1e-9 * std::max(g.dx(), 1e-300), yTol = 1e-9 * std::max(g.dy(), 1e-300);
    // Column lines x = X(c).
    if (g.nCols > 1 && ex != 0) {
        double dx = g.dx();
        double a = std::min(p.x, q.x), b = std::max(p.x, q.x);
        int c0 = static_cast<int>(std::max(0.0, std::ceil((a - g.xMin) / dx)));
        int c1 = static_cast<int>(std::min<double>(g.nCols - 1, std::floor((b - g.xMin) / dx)));
        for (int c = c0; c <= c1; ++c) {
            double x = NodeX(g, c);
            double t = (x - p.x) / ex;
            if (!(t > 0 && t < 1)) continue;
            double y = p.y + t * ey;
            if (y < g.yMin - yTol || y > g.yMax + yTol) continue;
            out.push_back({t, x, y});
        }
    }
    // Row lines y = Y(r).
    if (g.nRows > 1 && ey != 0) {
        double dy = g.dy();
        double a = std::min(p.y, q.y), b = std::max(p.y, q.y);
        int r0 = static_cast<int>(std::max(0.0, std::ceil((a - g.yMin) / dy)));
        int r1 = static_cast<int>(std::min<double>(g.nRows - 1, std::floor((b - g.yMin) / dy)));
        for (int r = r0; r <= r1; ++r) {
            double y = NodeY(g, r);
            double t = (y - p.y) / ey;
            if (!(t > 0 && t < 1)) continue;
            double x = p.x + t * ex;
            if (x < g.xMin - xTol || x > g.xMax + xTol) continue;
            out.push_back({t, x, y});
        }
    }
    std::sort(out.begin(), out.end(),
              [](const Crossing& l, const Crossing& r) { return l.t < r.t; });
    // A line through a node crosses its column and its row at once: one row for both.
    auto same = [&](const Crossing& l, const Crossing& r) {
        return std::fabs(l.x - r.x) <= xTol && std::fabs(l.y - r.y) <= yTol;
    };
    out.erase(std::unique(out.begin(), out.end(), same), out.end());
}

}  // namespace

std::vector<SliceRow> SliceGrid(const Grid& g, const std::vector<BlankVertex>& line) {
    if (line.size() < 2)
        throw EngineError("A slice line needs at least 2 vertices, this one has " +
                          std::to_string(line.size()));
    std::vector<SliceRow> rows;
    std::vector<Crossing> cr;
    double dist = 0;
    const int nSeg = static_cast<int>(line.size()) - 1;
    for (int s = 0; s < nSeg; ++s) {
        const BlankVertex& p = line[s];
        const BlankVertex& q = line[s + 1];
        rows.push_back({p.x, p.y, InterpolateBilinear(g, p.x, p.y), dist, s + 1});
        double len = std::hypot(q.x - p.x, q.y - p.y);
        Crossings(g, p, q, cr);
        for (const Crossing& c : cr)
            rows.push_back({c.x, c.y, InterpolateBilinear(g, c.x, c.y), dist + c.t * len, s + 1});
        dist += len;
    }
    const BlankVertex& last = line.back();
    rows.push_back({last.x, last.y, InterpolateBilinear(g, last.x, last.y), dist, nSeg});
    return rows;
}

void GridSlice(const SliceArgs& a) {
    Grid g = ReadGridFile(a.InGrid);
    std::vector<BlankBlock> blocks = ReadBlankingFile(a.BlankFile);
    if (blocks.front().pts.size() < 2)
        throw EngineError(FileMessage("blanking file", a.BlankFile,
                                      "the slice line has " +
                                          std::to_string(blocks.front().pts.size()) +
                                          " vertex; a line needs at least 2"));
    std::vector<SliceRow> rows = SliceGrid(g, blocks.front().pts);
    std::string s;
    s.reserve(rows.size() * 80);
    for (const SliceRow& r : rows) {
        AppendRoundTrip(s, r.x);
        s += ' ';
        AppendRoundTrip(s, r.y);
        s += ' ';
        AppendRoundTrip(s, r.z);
        s += ' ';
        AppendRoundTrip(s, r.distance);
        s += ' ';
        s += std::to_string(r.segment);
        s += "\r\n";
    }
    WriteFileAtomic(a.OutDataFile, s);
}

}  // namespace orv::engine
