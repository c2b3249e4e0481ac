/*
 * Measures cut, fill, net volume and planar and surface areas between an upper grid and a lower
 * level or grid. Each row of cells is summed by one task into its own Sums, from two triangles per
 * cell split where the thickness crosses zero. The rows are then added in order into a
 * VolumeResult. GridVolume reads the files, measures, and optionally lays the figures out in a
 * report whose line order fixes the rows callers read.
 */
#include "engine/ops/volume.h"

#include <cmath>
#include <vector>

#include "engine/data/datafile.h"
#include "engine/grid/fileio.h"
#include "engine/grid/gridfile.h"
#include "shared/numtext.h"
#include "shared/parallel.h"

namespace orv::engine {

namespace {

// Sums of one row of cells.
struct Sums {
    // posVol and negVol come from the triangle splits; net comes separately from the trapezoidal
    // rule over whole cells.
    double posVol = 0, negVol = 0, net = 0;
    double posArea = 0, negArea = 0, posSurf = 0, negSurf = 0;
    long long cells = 0, blanked = 0;
};

// The parts of a triangle of planar area `area` on which the linear t is positive and
// negative: their areas and the integrals of |t| over them.
struct Split {
    double posArea = 0, negArea = 0, posInt = 0, negInt = 0;
};

// One vertex (value a > 0) alone on its side, the others (b, c) at or below 0: the
// sub-triangle at that vertex, cut where t = 0 along its two edges.
inline void Corner(double a, double b, double c, double area, double& cornerArea,
                   double& cornerInt) {
    // a / (a - b) is the fraction of edge a-b from a to where t reaches 0. Both are positive
    // because a > 0 and b, c <= 0. For example, a = 2, b = c = -2 and area 1 give 0.5 * 0.5, an
    // area of 0.25 and an integral of 0.25 * 2 / 3 = 1/6.
    cornerArea = area * (a / (a - b)) * (a / (a - c));
    cornerInt = cornerArea * a / 3.0;
}

Split SplitTriangle(double t0, double t1, double t2, double area) {
    Split s;
    // A vertex at exactly 0 counts in neither tally.
    const int pos = (t0 > 0) + (t1 > 0) + (t2 > 0);
    const int neg = (t0 < 0) + (t1 < 0) + (t2 < 0);
    const double total = area * (t0 + t1 + t2) / 3.0;  // integral of t
    // No negative vertex: the whole triangle is positive, unless all three are 0, in which case it
    // adds nothing and falls into the zero-thickness area.
    if (neg == 0) {
        if (pos > 0) {
            s.posArea = area;
            s.posInt = total;
        }
        return s;
    }
    if (pos == 0) {
        s.negArea = area;
        s.negInt = -total;
        return s;
    }
    if (pos == 1) {
        // The lone positive vertex goes in a, and b and c take the other two in either order.
        const double a = t0 > 0 ? t0 : (t1 > 0 ? t1 : t2);
        const double b = t0 > 0 ? t1 : t0;
        const double c = t2 > 0 ? t1 : t2;
        Corner(a, b, c, area, s.posArea, s.posInt);
        s.negArea = area - s.posArea;
        // The negative part's integral of -t is what the positive part leaves of the total,
        // negated.
        s.negInt = s.posInt - total;
    } else {  // one negative vertex, two positive
        // The mirrored case: values are negated so the lone negative vertex becomes the positive
        // corner.
        const double a = t0 < 0 ? -t0 : (t1 < 0 ? -t1 : -t2);
        const double b = t0 < 0 ? -t1 : -t0;
        const double c = t2 < 0 ? -t1 : -t2;
        Corner(a, b, c, area, s.negArea, s.negInt);
        s.posArea = area - s.negArea;
        s.posInt = total + s.negInt;
    }
    return s;
}

// The surface area over each part is its planar area times the stretch of the upper surface's
// plane on that triangle.
inline void AddTriangle(Sums& s, double t0, double t1, double t2, double area, double stretch) {
    const Split p = SplitTriangle(t0, t1, t2, area);
    s.posVol += p.posInt;
    s.negVol += p.negInt;
    s.posArea += p.posArea;
    s.negArea += p.negArea;
    s.posSurf += p.posArea * stretch;
    s.negSurf += p.negArea * stretch;
}

bool SameGeometry(const Grid& a, const Grid& b) {
    if (a.nCols != b.nCols || a.nRows != b.nRows) return false;
    // Node counts must match exactly. Each edge may differ by a billionth of a's spacing plus
    // 1e-12 of a's far edge; for example, dx = 10 and xMax = 1000 give 1.1e-8.
    const double tx = 1e-9 * std::max(std::fabs(a.dx()), 1e-300) + 1e-12 * std::fabs(a.xMax);
    const double ty = 1e-9 * std::max(std::fabs(a.dy()), 1e-300) + 1e-12 * std::fabs(a.yMax);
    return std::fabs(a.xMin - b.xMin) <= tx && std::fabs(a.xMax - b.xMax) <= tx &&
           std::fabs(a.yMin - b.yMin) <= ty && std::fabs(a.yMax - b.yMax) <= ty;
}

std::string GeometryText(const Grid& g) {
    return std::to_string(g.nCols) + " x " + std::to_string(g.nRows) + " nodes over x " +
           FormatGeneral(g.xMin) + " to " + FormatGeneral(g.xMax) + ", y " + FormatGeneral(g.yMin) +
           " to " + FormatGeneral(g.yMax);
}

}  // namespace

VolumeResult ComputeVolume(const Grid& upper, const Grid* lower, double lowerLevel,
                           Progress* progress) {
    // The check comes before any work, so a mismatch throws with nothing measured.
    if (lower && !SameGeometry(upper, *lower))
        throw EngineError("the lower grid (" + GeometryText(*lower) +
                          ") does not have the upper grid's geometry (" + GeometryText(upper) +
                          ")");
    VolumeResult r;
    const int nc = upper.nCols, nr = upper.nRows;
    // With fewer than two nodes along either side there are no cells, so every figure, the total
    // area included, stays 0.
    if (nc < 2 || nr < 2) return r;
    // The absolute spacings keep areas positive for a grid whose extent runs from high to low.
    const double dx = std::fabs(upper.dx()), dy = std::fabs(upper.dy());
    const double cellArea = dx * dy, half = cellArea / 2;
    // The total counts blanked cells too. For example, 3 x 3 nodes at spacing 2 give 4 cells of 4,
    // which is 16.
    r.totalPlanarArea = cellArea * (nc - 1) * (nr - 1);

    // Per row of cells, then added in row order: the same figures on any thread count.
    std::vector<Sums> rows(static_cast<std::size_t>(nr) - 1);
    // Each task writes only its own element of rows, so no sums are shared between threads.
    parallel_for(
        progress, rows.size(),
        [&](std::size_t row) {
            Sums s;
            // Nodes are stored row by row, nc to a row: u0 is the cell row's lower node row and u1
            // the one above it.
            const double* u0 = &upper.z[row * nc];
            const double* u1 = u0 + nc;
            const double* l0 = lower ? &lower->z[row * nc] : nullptr;
            const double* l1 = lower ? l0 + nc : nullptr;
            for (int c = 0; c + 1 < nc; ++c) {
                const double a = u0[c], b = u0[c + 1], d = u1[c], e = u1[c + 1];
                double la = lowerLevel, lb = lowerLevel, ld = lowerLevel, le = lowerLevel;
                if (lower) {
                    la = l0[c];
                    lb = l0[c + 1];
                    ld = l1[c];
                    le = l1[c + 1];
                }
                // One blank among the eight values drops the cell from every figure except the
                // blanked count.
                if (IsBlank(a) || IsBlank(b) || IsBlank(d) || IsBlank(e) || IsBlank(la) ||
                    IsBlank(lb) || IsBlank(ld) || IsBlank(le)) {
                    ++s.blanked;
                    continue;
                }
                ++s.cells;
                // Corners: a (x0, y0), b (x1, y0), d (x0, y1), e (x1, y1).
                const double ta = a - la, tb = b - lb, td = d - ld, te = e - le;
                // For example, thicknesses of 2 at all four corners and a cell area of 4 add 8.
                s.net += (ta + tb + td + te) * 0.25 * cellArea;
                // Triangle a-b-e and triangle a-e-d.
                const double gx1 = (b - a) / dx, gy1 = (e - b) / dy;
                const double gx2 = (e - d) / dx, gy2 = (d - a) / dy;
                // For example, a slope of 1 in x and 0 in y gives a stretch of sqrt(2).
                AddTriangle(s, ta, tb, te, half, std::sqrt(1 + gx1 * gx1 + gy1 * gy1));
                AddTriangle(s, ta, te, td, half, std::sqrt(1 + gx2 * gx2 + gy2 * gy2));
            }
            rows[row] = s;
        },
        16);

    // Adding in row order after the parallel pass keeps the rounding independent of how rows were
    // spread over threads.
    for (const Sums& s : rows) {
        r.positiveVolume += s.posVol;
        r.negativeVolume += s.negVol;
        r.netVolume += s.net;
        r.positivePlanarArea += s.posArea;
        r.negativePlanarArea += s.negArea;
        r.positiveSurfaceArea += s.posSurf;
        r.negativeSurfaceArea += s.negSurf;
        r.cells += s.cells;
        r.blankedCells += s.blanked;
    }
    // Blanked area is the count of blanked cells times the cell area.
    r.blankedPlanarArea = cellArea * static_cast<double>(r.blankedCells);
    return r;
}

// Element 4 is recomputed as cut minus fill, not taken from the trapezoidal net, and element 11 is
// the sum of the two surface areas.
std::array<double, 11> VolumeResultsArray(const VolumeResult& r) {
    return {r.positiveVolume,
            r.negativeVolume,
            r.netVolume,
            r.positiveVolume - r.negativeVolume,
            r.positivePlanarArea,
            r.negativePlanarArea,
            r.positiveSurfaceArea,
            r.negativeSurfaceArea,
            r.blankedPlanarArea,
            r.totalPlanarArea,
            r.positiveSurfaceArea + r.negativeSurfaceArea};
}

namespace {

std::string Exact(double v) {
    // Round-trip formatting, so the geometry lines carry every digit of the stored values.
    return FormatRoundTrip(v);
}

// Joins the cells with tabs between them and none at the end; an empty list gives an empty string.
std::string Tab(std::initializer_list<std::string> cells) {
    std::string s;
    bool first = true;
    for (const auto& c : cells) {
        if (!first) s += '\t';
        s += c;
        first = false;
    }
    return s;
}

// The six geometry lines of a grid (rows 4-9 for the upper grid).
void GeometryLines(std::vector<std::string>& lines, const std::string& which, const Grid& g) {
    const ZRange z = GridZRange(g);
    lines.push_back(
        Tab({which + " grid size", "columns (nodes along x)", "=", std::to_string(g.nCols),
             "rows (nodes along y)", "=", std::to_string(g.nRows)}));
    lines.push_back(Tab({"x spacing", Exact(g.dx())}));
    lines.push_back(Tab({"y spacing", Exact(g.dy())}));
    lines.push_back(Tab({Exact(g.xMin), "to", Exact(g.xMax), "x minimum to x maximum"}));
    lines.push_back(Tab({Exact(g.yMin), "to", Exact(g.yMax), "y minimum to y maximum"}));
    lines.push_back(
        Tab({Exact(z.zMin), "to", Exact(z.zMax), "z minimum to z maximum (non-blank nodes)"}));
}

std::string Figure(const std::string& label, const std::string& note, double v) {
    return Tab({label, note, FormatGeneral(v)});
}

}  // namespace

Report MakeVolumeReport(const VolumeReportInput& in, const VolumeResult& r) {
    Report rep;
    auto& L = rep.lines;
    L.push_back("Grid Volume Report");
    L.push_back("");
    L.push_back(Tab({"Upper surface", "grid file", in.upperPath}));
    GeometryLines(L, "Upper", *in.upper);  // rows 4-9
    L.push_back("");
    if (in.lower) {
        L.push_back(Tab({"Lower surface", "grid file", in.lowerPath}));  // row 11
        GeometryLines(L, "Lower", *in.lower);                            // rows 12-17
    } else {
        L.push_back(Tab({"Lower surface", "level z =", FormatGeneral(in.lowerLevel)}));
    }
    L.push_back("");
    // Method: 7 lines.
    L.push_back("Method");
    L.push_back(Tab({"Net volume", "trapezoidal rule over the grid cells"}));
    L.push_back(Tab(
        {"Cut, fill and areas", "two triangles per cell, split exactly where the surfaces cross"}));
    L.push_back(Tab({"Blank nodes", "a cell with a blank node in either surface is blanked"}));
    L.push_back(Tab({"Cells measured", std::to_string(r.cells)}));
    L.push_back(Tab({"Cells blanked", std::to_string(r.blankedCells)}));
    L.push_back("");
    // Volumes: 6 lines (positive volume on the second, where a caller measuring what
    // rises above a lower grid reads it).
    L.push_back("Volumes");
    L.push_back(Figure("Positive volume", "upper above lower (cut)", r.positiveVolume));
    L.push_back(Figure("Negative volume", "upper below lower (fill)", r.negativeVolume));
    L.push_back(Figure("Net volume", "trapezoidal rule", r.netVolume));
    L.push_back(Figure("Net volume", "cut minus fill", r.positiveVolume - r.negativeVolume));
    L.push_back("");
    // Planar areas: 7 lines (positive area on the second).
    L.push_back("Planar areas");
    L.push_back(Figure("Positive planar area", "upper above lower", r.positivePlanarArea));
    L.push_back(Figure("Negative planar area", "upper below lower", r.negativePlanarArea));
    L.push_back(Figure("Blanked planar area", "cells with a blank node", r.blankedPlanarArea));
    L.push_back(Figure("Zero-thickness planar area", "upper on lower", r.ZeroPlanarArea()));
    L.push_back(Figure("Total planar area", "the grid's extent", r.totalPlanarArea));
    L.push_back("");
    // Surface areas of the upper surface.
    L.push_back("Surface areas");
    L.push_back(Figure("Positive surface area", "upper above lower", r.positiveSurfaceArea));
    L.push_back(Figure("Negative surface area", "upper below lower", r.negativeSurfaceArea));
    L.push_back(Figure("Total surface area", "upper surface",
                       r.positiveSurfaceArea + r.negativeSurfaceArea));
    return rep;
}

VolumeResult GridVolume(const VolumeArgs& a, Report* report, Progress* progress) {
    const bool lowerGrid = !a.LowerGrid.empty();
    // With a lower grid, reading takes 0-0.3 and 0.3-0.6 and measuring 0.6-1. Without one, the
    // upper read takes half, measuring the rest, and readingLower goes unused.
    ProgressPart readingUpper(progress, 0.0, lowerGrid ? 0.3 : 0.5),
        readingLower(progress, 0.3, 0.6), measuring(progress, lowerGrid ? 0.6 : 0.5, 1.0);
    const Grid upper = ReadGridFile(a.Upper, &readingUpper);
    Grid lower;
    if (lowerGrid) lower = ReadGridFile(a.LowerGrid, &readingLower);
    VolumeResult r;
    try {
        r = ComputeVolume(upper, lowerGrid ? &lower : nullptr, a.LowerLevel, &measuring);
    } catch (const EngineError& e) {
        // An EngineError from the measuring is raised again through FileMessage under the lower
        // grid's path, the file whose geometry the check compares.
        throw EngineError(FileMessage("grid", a.LowerGrid, e.what()));
    }
    // The report is built only when asked for, after the measuring, from the grids already read.
    if (report)
        *report = MakeVolumeReport(
            {a.Upper, &upper, a.LowerGrid, lowerGrid ? &lower : nullptr, a.LowerLevel}, r);
    return r;
}

}  // namespace orv::engine
