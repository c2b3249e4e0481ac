/*
 * Traces a closed outline around a point cloud in the x-y plane and turns it into blanking-file
 * vertices and filler points. TraceOutline bins the points on a grid with a two-bin margin
 * (BinPoints) and picks a start point in the lowest occupied row. It then steps from point to
 * point, each time to the candidate in the 5 x 5 bins around the current one whose turn from the
 * back direction is the smallest of at least 90 degrees. Dead ends exclude their point and trim
 * the walk; long walks either fail or restart on coarser bins, and a closed ring is checked by
 * PointsLeftOutside, a flood fill of the bins outside it. TraceBlankingOutline runs the walk, then
 * OffsetOutline or OutlineVertices, and adds OutlineFillers from the closing walk's grid.
 */
#include "pointcloud/core/outline.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <sstream>

#include "platform/core/errors.h"
#include "pointcloud/core/bins.h"
#include "shared/geometry.h"
#include "shared/numtext.h"
#include "shared/textio.h"

namespace orv {

OutlineRules PointCloudOutlineRules() {
    return OutlineRules{};
}

OutlineRules ConversionOutlineRules() {
    OutlineRules r;
    r.longWalk = OutlineRules::LongWalk::GrowBins;
    r.maxSteps = 10000;
    r.startMeasureViaRoot = true;
    return r;
}

namespace {

struct Extent {
    double xmin, xmax, ymin, ymax;
};

// Bounding box in x and y only; it reads points[0] unchecked, so callers pass a non-empty cloud
// (TraceOutline refuses an empty one before calling).
Extent ExtentOf(const std::vector<XYZPoint>& points) {
    Extent e{points[0].x, points[0].x, points[0].y, points[0].y};
    for (const auto& p : points) {
        e.xmin = std::min(e.xmin, p.x);
        e.xmax = std::max(e.xmax, p.x);
        e.ymin = std::min(e.ymin, p.y);
        e.ymax = std::max(e.ymax, p.y);
    }
    return e;
}

// The grid of one bin size, with every point's bin.
struct Binning {
    OutlineGrid grid;
    BinnedPoints bins;
    std::vector<int> col, row;
};

// Lays a grid of side b over the extent with two bins of margin beyond it, gives each point a
// 1-based column and row, and counts the points per bin. Example with b = 0.5, xmin = 1.0, xmax =
// 2.5: x0 = 2*0.5 - 1.0 = 0, x1 = 6*0.5 + 1.0 = 4.0, so nxReal = 8.
Binning BinPoints(const std::vector<XYZPoint>& points, const Extent& e, double b) {
    Binning r;
    OutlineGrid& g = r.grid;
    g.binSize = b;
    g.x0 = Int(e.xmin / b) * b - 2 * b;
    g.y0 = Int(e.ymin / b) * b - 2 * b;
    const double x1 = (Int(e.xmax / b) + 1) * b + 2 * b;
    const double y1 = (Int(e.ymax / b) + 1) * b + 2 * b;
    g.nxReal = std::fabs(x1 - g.x0) / b;
    g.nyReal = std::fabs(y1 - g.y0) / b;
    // Written as a negated less-than, so that a NaN or infinite product is also refused before any
    // vector is sized.
    if (!(g.nxReal * g.nyReal < static_cast<double>(kMaxBins)))
        throw UserError("The bin size " + FormatGeneral(b) +
                        " is too small for the extent of the cloud; nothing was written.");
    g.nx = static_cast<int>(CLngHalfEven(g.nxReal));
    g.ny = static_cast<int>(CLngHalfEven(g.nyReal));
    const std::size_t n = points.size();
    r.col.resize(n);
    r.row.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        // Clamped against round-off; the margin keeps every point well inside.
        r.col[i] = static_cast<int>(std::clamp(1 + Int((points[i].x - g.x0) / b), 1.0, double(g.nx)));
        r.row[i] = static_cast<int>(std::clamp(1 + Int((points[i].y - g.y0) / b), 1.0, double(g.ny)));
    }
    // The counts are copied into the grid, which outlives the binning in OutlineResult and feeds
    // PointsLeftOutside and OutlineFillers.
    r.bins = SortIntoBins(g.nx, g.ny, r.col, r.row);
    g.count.resize(static_cast<std::size_t>(g.nx) * static_cast<std::size_t>(g.ny));
    for (int row = 1; row <= g.ny; ++row)
        for (int col = 1; col <= g.nx; ++col)
            g.count[static_cast<std::size_t>(r.bins.Index(col, row))] =
                static_cast<std::int32_t>(r.bins.Count(col, row));
    return r;
}

// The points in bins that can be reached from the grid's corner, through edge-sharing bins,
// without entering a bin spanned by an edge of the ring (P1 .. Pn, back to P1): points the
// ring leaves outside. Every edge lies in the block of bins between its end points' bins,
// and neighbouring edges share a bin, so the blocks form a closed wall the search cannot
// cross; the points of the wall's own bins count as enclosed.
std::int64_t PointsLeftOutside(const Binning& bn, const std::vector<std::int32_t>& ring) {
    const OutlineGrid& g = bn.grid;
    const auto at = [&g](int col, int row) {
        return static_cast<std::size_t>(row - 1) * static_cast<std::size_t>(g.nx) +
               static_cast<std::size_t>(col - 1);
    };
    enum : char { Open, Wall, Outside };
    // Row-major like OutlineGrid::Count. Every bin in the block spanned by each edge's two end
    // bins is marked Wall, the last edge joining the last ring point back to the first.
    std::vector<char> state(g.count.size(), Open);
    for (std::size_t k = 0; k < ring.size(); ++k) {
        const auto a = static_cast<std::size_t>(ring[k]);
        const auto b = static_cast<std::size_t>(ring[(k + 1) % ring.size()]);
        for (int row = std::min(bn.row[a], bn.row[b]); row <= std::max(bn.row[a], bn.row[b]); ++row)
            for (int col = std::min(bn.col[a], bn.col[b]); col <= std::max(bn.col[a], bn.col[b]); ++col)
                state[at(col, row)] = Wall;
    }
    std::int64_t outside = 0;
    std::vector<std::pair<int, int>> todo;
    // Marks an open bin Outside, adds its points and queues it; bins off the grid or already
    // marked are ignored, so each bin is counted at most once.
    const auto visit = [&](int col, int row) {
        if (col < 1 || col > g.nx || row < 1 || row > g.ny || state[at(col, row)] != Open) return;
        state[at(col, row)] = Outside;
        outside += g.Count(col, row);
        todo.emplace_back(col, row);
    };
    visit(1, 1);  // the margin holds no point and no ring
    // Depth-first flood fill with an explicit stack through the four edge-sharing neighbours only,
    // so wall bins touching just at a corner still block it.
    while (!todo.empty()) {
        const auto [col, row] = todo.back();
        todo.pop_back();
        visit(col - 1, row);
        visit(col + 1, row);
        visit(col, row - 1);
        visit(col, row + 1);
    }
    return outside;
}

}  // namespace

// TooManyDeadEnds takes the default branch.
const char* OutlineFailureMessage(OutlineResult::Status status) {
    switch (status) {
        case OutlineResult::TooLong: return kOutlineTooLongMessage;
        case OutlineResult::EnclosesTooFew: return kOutlineEnclosesTooFewMessage;
        default: return kOutlineDeadEndsMessage;
    }
}

// The outer loop runs once per bin size, the inner once per step. result persists across bin
// sizes, so steps and binGrowths add up, while exclusions, the dead-end count and the start point
// are made afresh on each new grid.
OutlineResult TraceOutline(const std::vector<XYZPoint>& points, double binSize,
                           const OutlineRules& rules, Progress& progress) {
    if (points.empty()) throw UserError("The point file holds no points; nothing was written.");
    if (!(std::isfinite(binSize) && binSize > 0))
        throw UserError("The bin size must be a number greater than 0 (it reads " +
                        FormatGeneral(binSize) + "); nothing was written.");
    const Extent extent = ExtentOf(points);
    const std::size_t n = points.size();
    OutlineResult result;
    double b = binSize;

    while (true) {  // one bin size
        Binning bn = BinPoints(points, extent, b);
        const OutlineGrid& g = bn.grid;
        const BinnedPoints& bins = bn.bins;

        // Start bin: the leftmost occupied bin of the lowest occupied row.
        int startCol = 0, startRow = 0;
        // The row loop's condition stops once a start bin is found; the break only leaves the
        // column loop. The cloud is non-empty, so some bin is occupied.
        for (int row = 1; row <= g.ny && startRow == 0; ++row)
            for (int col = 1; col <= g.nx; ++col)
                if (bins.Count(col, row) > 0) {
                    startCol = col;
                    startRow = row;
                    break;
                }
        // Start point: the smallest (x - x0)^2 + (y - y0), the y difference unsquared;
        // the first of equal measures wins.
        std::int32_t start = -1;
        double bestMeasure = std::numeric_limits<double>::infinity();
        for (std::int64_t k = bins.Begin(startCol, startRow); k < bins.End(startCol, startRow); ++k) {
            const std::int32_t i = bins.order[static_cast<std::size_t>(k)];
            const XYZPoint& p = points[static_cast<std::size_t>(i)];
            double m = (p.x - g.x0) * (p.x - g.x0) + (p.y - g.y0);
            // Taking the root and squaring it again can change m in the last digit, and so which
            // of two near-equal points starts.
            if (rules.startMeasureViaRoot) {
                const double root = std::sqrt(m);
                m = root * root;
            }
            if (m < bestMeasure) {
                bestMeasure = m;
                start = i;
            }
        }

        // The walk: per outline index its point, the bin it was reached in and the back
        // direction there. firstAt[p]: the first index >= 1 where point p stands (-1 none).
        result.start = start;
        std::vector<std::int32_t> outline{start};
        std::vector<int> atCol{bn.col[static_cast<std::size_t>(start)]};
        std::vector<int> atRow{bn.row[static_cast<std::size_t>(start)]};
        // The first back direction is (0, -1), as if the walk had arrived from below the start
        // point.
        std::vector<double> backX{0.0}, backY{-1.0};
        // firstAt and excluded are indexed by point number; the five per-step vectors above keep
        // the same length as outline.
        std::vector<std::int64_t> firstAt(n, -1);
        std::vector<char> excluded(n, 0);
        int deadEnds = 0;
        bool grow = false;

        while (true) {  // one step
            const std::size_t s = outline.size();  // the current point is P(s), 1-based
            const std::int32_t cur = outline[s - 1];
            const std::int32_t prev = s > 1 ? outline[s - 2] : -1;
            const XYZPoint& c = points[static_cast<std::size_t>(cur)];
            const double bx = backX[s - 1], by = backY[s - 1];
            const int ccol = atCol[s - 1], crow = atRow[s - 1];
            ++result.steps;
            // Every tenth step of the walk, so that a window can count the steps.
            if (s % 10 == 0) progress.Step(static_cast<std::int64_t>(s), rules.maxSteps);

            // 1000 exceeds any turn, so the first admissible candidate is taken; later ones
            // replace it only with a strictly smaller turn, so ties keep the earliest in scan
            // order.
            double bestTurn = 1000;
            std::int32_t best = -1;
            double bestDx = 0, bestDy = 0;
            bool closed = false;
            for (int di = -2; di <= 2 && !closed; ++di) {
                for (int dj = -2; dj <= 2 && !closed; ++dj) {
                    const int col = ccol + di, row = crow + dj;
                    if (col < 1 || col > g.nx || row < 1 || row > g.ny) continue;
                    for (std::int64_t k = bins.Begin(col, row); k < bins.End(col, row); ++k) {
                        const std::int32_t q = bins.order[static_cast<std::size_t>(k)];
                        if (q == cur || excluded[static_cast<std::size_t>(q)] || q == prev) continue;
                        // Once the walk holds more than ten points, the start point closes the
                        // ring wherever it lies in the 5 x 5 block, unless excluded, since this
                        // test precedes the length test; the break leaves only the point loop and
                        // the !closed conditions end the bin loops.
                        if (s > 10 && q == start) {
                            closed = true;
                            break;
                        }
                        const XYZPoint& qp = points[static_cast<std::size_t>(q)];
                        const double dx = qp.x - c.x, dy = qp.y - c.y;
                        const double len = std::sqrt(dx * dx + dy * dy);
                        // Points nearer than 0.01 or farther than 1.5 bin sides are no candidates,
                        // though the 5 x 5 block reaches further.
                        if (len < 0.01 || len > 1.5 * b) continue;
                        const double a = AngleDeg2D(dx, dy, bx, by);
                        // The turn is the angle a from the back direction on one side of it by the
                        // cross product's sign, or 360 - a on the other; only turns of 90 or more
                        // count.
                        const double turn = CrossZ(dx, dy, 0, bx, by, 0) > 0 ? a : 360 - a;
                        if (turn >= 90 && turn < bestTurn) {
                            bestTurn = turn;
                            best = q;
                            bestDx = dx;
                            bestDy = dy;
                        }
                    }
                }
            }
            if (closed) {
                // More than half the points outside: with n = 1000, 501 outside gives 1002 > 1000
                // and EnclosesTooFew, while 500 outside still counts as Closed.
                const bool tooFew = 2 * PointsLeftOutside(bn, outline) > static_cast<std::int64_t>(n);
                result.status = tooFew ? OutlineResult::EnclosesTooFew : OutlineResult::Closed;
                result.outline = std::move(outline);
                result.grid = std::move(bn.grid);
                result.deadEnds = deadEnds;
                return result;
            }
            if (best >= 0) {
                // Only a point's first index is kept, so a point visited twice is traced back to
                // its earliest choice.
                if (firstAt[static_cast<std::size_t>(best)] < 0)
                    firstAt[static_cast<std::size_t>(best)] = static_cast<std::int64_t>(s);
                outline.push_back(best);
                atCol.push_back(bn.col[static_cast<std::size_t>(best)]);
                atRow.push_back(bn.row[static_cast<std::size_t>(best)]);
                backX.push_back(-bestDx);
                backY.push_back(-bestDy);
                // outline holds the start point plus each chosen step; TooLong returns with
                // result.outline left empty, only the grid and dead-end count set.
                if (static_cast<std::int64_t>(outline.size()) > rules.maxSteps) {
                    if (rules.longWalk == OutlineRules::LongWalk::Fail) {
                        result.status = OutlineResult::TooLong;
                        result.grid = std::move(bn.grid);
                        result.deadEnds = deadEnds;
                        return result;
                    }
                    // GrowBins drops this walk; the break leaves the step loop and the outer loop
                    // bins again at the larger size.
                    grow = true;
                    break;
                }
                continue;
            }
            // A dead end: exclude the point and walk again from the start point.
            if (++deadEnds > rules.maxDeadEnds) {
                result.status = OutlineResult::TooManyDeadEnds;
                result.grid = std::move(bn.grid);
                result.deadEnds = deadEnds;
                return result;
            }
            excluded[static_cast<std::size_t>(cur)] = 1;
            // The new walk takes the same steps as this one until the step that chose the
            // excluded point (an unchosen candidate leaving the scan changes no choice, and
            // the walk never met the start point after its tenth point, or it would have
            // closed): carry on from the point before it.
            const std::int64_t at = firstAt[static_cast<std::size_t>(cur)];
            // Worked case: outline [S, A, B, C] with C the dead end, first reached at index 3,
            // gives keep = 3; the outline becomes [S, A, B], C's firstAt returns to -1, and the
            // next step scans from B with C excluded.
            const std::size_t keep = at > 0 ? static_cast<std::size_t>(at) : 1;
            // Clears firstAt only where it points into the dropped tail, so points also standing
            // earlier keep their entries.
            for (std::size_t i = keep; i < outline.size(); ++i) {
                auto& f = firstAt[static_cast<std::size_t>(outline[i])];
                if (f == static_cast<std::int64_t>(i)) f = -1;
            }
            outline.resize(keep);
            atCol.resize(keep);
            atRow.resize(keep);
            backX.resize(keep);
            backY.resize(keep);
        }
        if (grow) {
            // The growth is always a third of the first bin size, not of the current one: from 0.3
            // the sizes run about 0.4, 0.5, 0.6.
            b = b + binSize / 3;
            ++result.binGrowths;
        }
    }
}

// z is set to 0 for every vertex; the input heights are not carried over.
std::vector<XYZPoint> OutlineVertices(const std::vector<XYZPoint>& points,
                                      const std::vector<std::int32_t>& outline) {
    std::vector<XYZPoint> v;
    v.reserve(outline.size());
    for (std::int32_t i : outline)
        v.push_back({points[static_cast<std::size_t>(i)].x, points[static_cast<std::size_t>(i)].y, 0});
    return v;
}

std::vector<XYZPoint> OffsetOutline(const std::vector<XYZPoint>& points,
                                    const std::vector<std::int32_t>& outline, double factor,
                                    double binSize) {
    std::vector<XYZPoint> p = OutlineVertices(points, outline);
    // Compares x and y exactly; a closing point that differs by round-off is kept.
    if (p.size() > 1 && p.back().x == p.front().x && p.back().y == p.front().y) p.pop_back();
    const std::size_t n = p.size();
    if (n < 2) return p;
    // ex, ey: edge j from vertex j to the next, wrapping from the last to the first; bx, by: the
    // mean of the unit vectors along edge j and back along edge j-1.
    std::vector<double> ex(n), ey(n), bx(n), by(n);
    for (std::size_t j = 0; j < n; ++j) {
        const XYZPoint& next = p[(j + 1) % n];
        ex[j] = next.x - p[j].x;
        ey[j] = next.y - p[j].y;
    }
    auto before = [n](std::size_t j) { return j == 0 ? n - 1 : j - 1; };
    for (std::size_t j = 0; j < n; ++j) {
        const std::size_t i = before(j);
        // At a corner with incoming edge (1, 0) and outgoing edge (0, 1) the units are (0, 1) and
        // (-1, 0), giving (-0.5, 0.5); on a straight run they cancel to (0, 0).
        bx[j] = (UnitX(ex[j], ey[j]) + UnitX(-ex[i], -ey[i])) / 2;
        by[j] = (UnitY(ex[j], ey[j]) + UnitY(-ex[i], -ey[i])) / 2;
    }
    std::vector<XYZPoint> v(n);
    for (std::size_t j = 0; j < n; ++j) {
        if (bx[j] == 0 && by[j] == 0) {
            // A straight run: the normal of the run's first edge, found back along the
            // outline at the last vertex with a true bisector; with none, this edge's own.
            bool found = false;
            // Searches earlier vertices only, from j-1 down to 0, accepting one whose bisector has
            // both components nonzero, and takes the normal (ey, -ex) of that vertex's outgoing
            // edge.
            for (std::size_t k = j; k-- > 0;) {
                if (bx[k] != 0 && by[k] != 0) {
                    bx[j] = ey[k];
                    by[j] = -ex[k];
                    found = true;
                    break;
                }
            }
            if (!found) {
                bx[j] = ey[j];
                by[j] = -ex[j];
            }
        }
        // Scaled to unit length first, so every vertex moves the same distance whatever its corner
        // angle.
        double ox = factor * binSize * UnitX(bx[j], by[j]);
        double oy = factor * binSize * UnitY(bx[j], by[j]);
        const std::size_t i = before(j);
        // The sign comes from the cross product of the outgoing edge with the reversed incoming
        // edge; a zero result, as on a straight run, also flips the vector.
        if (CrossZ(ex[j], ey[j], 0, -ex[i], -ey[i], 0) <= 0) {
            ox = -ox;
            oy = -oy;
        }
        v[j] = {p[j].x + ox, p[j].y + oy, 0};
    }
    return v;
}

std::string BlankingFileText(const std::vector<XYZPoint>& vertices, PointFileForm form) {
    std::ostringstream s;
    auto line = [&](double a, double b2) {
        if (form == PointFileForm::Print) {
            PrintForm(s).Num(a).Zone().Num(b2).EndLine();
        } else {
            WriteForm(s).Num(a).Num(b2).EndLine();
        }
    };
    // Header: the count with the first vertex repeated, and the flag 0; four vertices give 5 and
    // then five vertex lines. An empty list writes only a count of 1 and the flag.
    line(static_cast<double>(vertices.size() + 1), 0);
    for (const auto& v : vertices)
        line(v.x, v.y);
    if (!vertices.empty()) line(vertices.front().x, vertices.front().y);
    return s.str();
}

std::string OutlineInfoText(double binSize, double offsetFactor) {
    std::ostringstream s;
    WriteForm w(s);
    w.Text("Blanking_outline_Bin_size").Text("Blanking_outline_Offset_factor").EndLine();
    w.Num(binSize).Num(offsetFactor).Text("prop_bin_size").EndLine();
    return s.str();
}

std::vector<XYZPoint> OutlineFillers(const OutlineGrid& g, double zmin, FillerRule rule) {
    std::vector<XYZPoint> out;
    const double b = g.binSize;
    auto centre = [&](int col, int row) {
        return XYZPoint{g.x0 + (col - 1) * b + b / 2, g.y0 + (row - 1) * b + b / 2, zmin};
    };
    // Every empty bin, the two-bin margin included.
    if (rule == FillerRule::EveryEmptyBin) {
        for (int row = 1; row <= g.ny; ++row)
            for (int col = 1; col <= g.nx; ++col)
                if (g.Count(col, row) == 0) out.push_back(centre(col, row));
        return out;
    }
    // Bins off the grid count as empty, so border blocks are tested only on their in-grid bins.
    auto empty = [&](int col, int row) {
        return col < 1 || col > g.nx || row < 1 || row > g.ny || g.Count(col, row) == 0;
    };
    // Bounds compare with the unrounded nxReal and nyReal: with nyReal = 8, rows 2 and 5 are
    // tested, since 8 > 7.
    for (int row = 2; row <= g.nyReal - 1; row += 3) {
        for (int col = 2; col <= g.nxReal - 1; col += 3) {
            bool clear = true;
            for (int dr = -1; dr <= 1 && clear; ++dr)
                for (int dc = -1; dc <= 1 && clear; ++dc)
                    clear = empty(col + dc, row + dr);
            if (clear) out.push_back(centre(col, row));
        }
    }
    return out;
}

BlankingOutline TraceBlankingOutline(const std::vector<XYZPoint>& points,
                                     const BlankingOutlineOptions& o, Progress& progress) {
    BlankingOutline out;
    out.walk = TraceOutline(points, o.binSize, o.rules, progress);
    // Any other status returns the walk alone, with vertices and filled empty.
    if (out.walk.status != OutlineResult::Closed) return out;
    // Uses the bin size of the walk that closed, which after growth exceeds o.binSize.
    out.vertices = o.offsetFactor ? OffsetOutline(points, out.walk.outline, *o.offsetFactor,
                                                  out.walk.grid.binSize)
                                  : OutlineVertices(points, out.walk.outline);
    if (o.fillers) {
        // The cloud's own lowest height: a seed of a fixed large number would put the
        // fillers of a cloud lying wholly above it at that number instead.
        const double zmin = std::min_element(points.begin(), points.end(),
                                             [](const XYZPoint& a, const XYZPoint& b) {
                                                 return a.z < b.z;
                                             })->z;
        // The cloud keeps its order and the fillers follow; points is non-empty here, as
        // TraceOutline would have thrown otherwise.
        out.filled = points;
        const auto fillers = OutlineFillers(out.walk.grid, zmin, *o.fillers);
        out.filled.insert(out.filled.end(), fillers.begin(), fillers.end());
    }
    return out;
}

}  // namespace orv
