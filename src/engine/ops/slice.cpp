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

// One direction of the grid: node count, first and last node, spacing.
struct Axis {
    int n;
    double min, max, d;
    // Nodes as written to files: the last one exactly at max.
    double Node(int k) const { return k == n - 1 ? max : min + k * d; }
};

// Where the segment crosses the grid lines u = node k of axis `u` (the columns when u
// is x, the rows when u is y), its coordinate u running from pu to qu and the other one
// from pv to qv: t in (0, 1) along the segment, the line's u and the crossing's v,
// within the other axis' range (give or take `vTol`).
template <class Add>
void CrossLines(const Axis& u, const Axis& v, double pu, double qu, double pv, double qv,
                double vTol, Add&& add) {
    const double eu = qu - pu, ev = qv - pv;
    if (u.n < 2 || eu == 0) return;
    const double a = std::min(pu, qu), b = std::max(pu, qu);
    const int k0 = static_cast<int>(std::max(0.0, std::ceil((a - u.min) / u.d)));
    const int k1 = static_cast<int>(std::min<double>(u.n - 1, std::floor((b - u.min) / u.d)));
    for (int k = k0; k <= k1; ++k) {
        const double lineU = u.Node(k);
        const double t = (lineU - pu) / eu;
        if (!(t > 0 && t < 1)) continue;
        const double atV = pv + t * ev;
        if (atV < v.min - vTol || atV > v.max + vTol) continue;
        add(t, lineU, atV);
    }
}

// Parameters t in (0, 1) where the segment p->q crosses grid lines that lie on the grid.
void Crossings(const Grid& g, const BlankVertex& p, const BlankVertex& q,
               std::vector<Crossing>& out) {
    out.clear();
    double xTol = 1e-9 * std::max(g.dx(), 1e-300), yTol = 1e-9 * std::max(g.dy(), 1e-300);
    const Axis xs{g.nCols, g.xMin, g.xMax, g.dx()}, ys{g.nRows, g.yMin, g.yMax, g.dy()};
    CrossLines(xs, ys, p.x, q.x, p.y, q.y, yTol,
               [&](double t, double x, double y) { out.push_back({t, x, y}); });
    CrossLines(ys, xs, p.y, q.y, p.x, q.x, xTol,
               [&](double t, double y, double x) { out.push_back({t, x, y}); });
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
