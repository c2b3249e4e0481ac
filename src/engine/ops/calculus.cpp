/*
 * Computes slope, aspect and directional curvature of a grid by central differences. GridCalculus
 * checks the operation code and Param1, reads the grid, runs one computation and writes the
 * result. Each computation starts from an all-blank copy of the geometry and fills only interior
 * nodes, one row per call through ForInteriorRows. RowsAround gives the three input rows a stencil
 * reads, and each row writes only its own output row, so rows can run on separate threads.
 */
#include "engine/ops/calculus.h"

#include <cmath>
#include <numbers>

#include "engine/grid/gridfile.h"
#include "engine/ops/convert.h"
#include "shared/numtext.h"
#include "shared/parallel.h"

namespace orv::engine {

namespace {

constexpr double kDeg = 180.0 / std::numbers::pi;

// The three rows around row r of g, for the stencils.
struct Rows {
    const double* below;  // row r-1
    const double* mid;    // row r
    const double* above;  // row r+1
};

Rows RowsAround(const Grid& g, int r) {
    const double* base = g.z.data();
    const std::size_t w = static_cast<std::size_t>(g.nCols);
    // These pointers are valid only for 1 <= r <= nRows-2, which ForInteriorRows guarantees.
    return {base + (r - 1) * w, base + r * w, base + (r + 1) * w};
}

// Runs fn(r) for every interior row, rows shared among threads on large grids; edge
// rows stay blank. Each row writes only its own output row.
template <class Fn>
void ForInteriorRows(const Grid& g, Progress* progress, Fn fn) {
    // Indices 0..nRows-3 map to rows 1..nRows-2. Callers return early on fewer than three rows, so
    // the count is at least 1.
    orv::parallel_for(
        progress, static_cast<std::size_t>(g.nRows - 2),
        [&](std::size_t i) { fn(static_cast<int>(i) + 1); }, 64);
}

// The output: same geometry, every node blank until computed.
Grid BlankLike(const Grid& g) {
    return Grid(g.nCols, g.nRows, g.xMin, g.xMax, g.yMin, g.yMax, kBlank);
}

}  // namespace

Grid TerrainSlope(const Grid& g, Progress* progress) {
    Grid out = BlankLike(g);
    // Below three columns or rows there is no interior node, so the result stays all blank.
    if (g.nCols < 3 || g.nRows < 3) return out;
    // Keeping the reciprocals of 2h turns each difference quotient into one multiply.
    const double ix = 1.0 / (2.0 * g.dx()), iy = 1.0 / (2.0 * g.dy());
    ForInteriorRows(g, progress, [&](int r) {
        const Rows z = RowsAround(g, r);
        double* o = &out.at(0, r);
        for (int c = 1; c + 1 < g.nCols; ++c) {
            const double zx = (z.mid[c + 1] - z.mid[c - 1]) * ix;
            const double zy = (z.above[c] - z.below[c]) * iy;
            const bool blank = IsBlank(z.mid[c - 1]) || IsBlank(z.mid[c]) ||
                               IsBlank(z.mid[c + 1]) || IsBlank(z.below[c]) || IsBlank(z.above[c]);
            // For example, zx = 1 and zy = 0 give atan(1) = 45 degrees.
            o[c] = blank ? kBlank : std::atan(std::sqrt(zx * zx + zy * zy)) * kDeg;
        }
    });
    return out;
}

Grid TerrainAspect(const Grid& g, double minSlopeRadians, Progress* progress) {
    Grid out = BlankLike(g);
    if (g.nCols < 3 || g.nRows < 3) return out;
    const double ix = 1.0 / (2.0 * g.dx()), iy = 1.0 / (2.0 * g.dy());
    // atan(|gradient|) < minimum  <=>  |gradient|² < tan²(minimum), for minima below 90
    // degrees; from 90 degrees on no slope is steep enough.
    if (minSlopeRadians >= std::numbers::pi / 2) return out;
    // A minimum of zero or less gives minG2 = 0, so only an exactly flat gradient is skipped. A
    // minimum of 0.1 radians gives minG2 ≈ 0.01007, so a gradient of length 0.1 (g2 = 0.01) stays
    // blank.
    const double t = minSlopeRadians > 0 ? std::tan(minSlopeRadians) : 0.0;
    const double minG2 = t * t;
    ForInteriorRows(g, progress, [&](int r) {
        const Rows z = RowsAround(g, r);
        double* o = &out.at(0, r);
        for (int c = 1; c + 1 < g.nCols; ++c) {
            if (IsBlank(z.mid[c - 1]) || IsBlank(z.mid[c]) || IsBlank(z.mid[c + 1]) ||
                IsBlank(z.below[c]) || IsBlank(z.above[c]))
                continue;
            const double zx = (z.mid[c + 1] - z.mid[c - 1]) * ix;
            const double zy = (z.above[c] - z.below[c]) * iy;
            const double g2 = zx * zx + zy * zy;
            if (g2 == 0.0 || g2 < minG2) continue;
            // A surface rising towards +x (zx = 1, zy = 0) gives atan2(-1, -0) = -90, shifted to
            // 270: it faces -x.
            double a = std::atan2(-zx, -zy) * kDeg;
            if (a < 0) a += 360.0;
            if (a >= 360.0) a -= 360.0;  // -0 and a tiny negative angle round to 360
            o[c] = a;
        }
    });
    return out;
}

Grid DirectionalCurvature(const Grid& g, double angleDegrees, Progress* progress) {
    Grid out = BlankLike(g);
    if (g.nCols < 3 || g.nRows < 3) return out;
    const double hx = g.dx(), hy = g.dy();
    // The angle is converted to radians; u and v are the unit direction.
    const double t = angleDegrees / kDeg;
    const double u = std::cos(t), v = std::sin(t);
    // Weights of the stencil differences folded with the direction.
    const double ix = u / (2.0 * hx), iy = v / (2.0 * hy);
    const double wxx = u * u / (hx * hx), wyy = v * v / (hy * hy);
    const double wxy = 2.0 * u * v / (4.0 * hx * hy);
    ForInteriorRows(g, progress, [&](int r) {
        const Rows z = RowsAround(g, r);
        double* o = &out.at(0, r);
        for (int c = 1; c + 1 < g.nCols; ++c) {
            const double zl = z.mid[c - 1], zm = z.mid[c], zr = z.mid[c + 1];
            const double zd = z.below[c], zu = z.above[c];
            const double dl = z.below[c - 1], dr = z.below[c + 1];
            const double ul = z.above[c - 1], ur = z.above[c + 1];
            // The value below is computed even when a node is blank and is then replaced by
            // kBlank.
            const bool blank = IsBlank(zl) || IsBlank(zm) || IsBlank(zr) || IsBlank(zd) ||
                               IsBlank(zu) || IsBlank(dl) || IsBlank(dr) || IsBlank(ul) ||
                               IsBlank(ur);
            const double zs = (zr - zl) * ix + (zu - zd) * iy;
            const double zss =
                (zr - 2.0 * zm + zl) * wxx + (ur - dr - ul + dl) * wxy + (zu - 2.0 * zm + zd) * wyy;
            // q * sqrt(q) is (1 + zs²)^(3/2); a plane has zss = 0 and so gives 0.
            const double q = 1.0 + zs * zs;
            o[c] = blank ? kBlank : -zss / (q * std::sqrt(q));
        }
    });
    return out;
}

void GridCalculus(const CalculusArgs& a, Progress* progress) {
    // Unknown codes are refused before the input file is read.
    switch (a.Operation) {
        case kCalcDirectionalCurvature:
        case kCalcTerrainSlope:
        case kCalcTerrainAspect:
            break;
        default:
            throw EngineError("operation " + std::to_string(a.Operation) +
                              " is not offered by the built-in engine (3 directional curvature, "
                              "4 terrain slope, 5 terrain aspect)");
    }
    // Param1 must be finite for every operation, slope included, although slope does not use it.
    if (!std::isfinite(a.Param1))
        throw EngineError("Param1 must be a finite number, not " + FormatGeneral(a.Param1));
    // Progress is split 30% reading, 40% computing and 30% writing.
    ProgressPart reading(progress, 0.0, 0.3), computing(progress, 0.3, 0.7),
        writing(progress, 0.7, 1.0);
    const Grid g = ReadGridFile(a.InGrid, &reading);
    Grid out;
    switch (a.Operation) {
        case kCalcDirectionalCurvature:
            out = DirectionalCurvature(g, a.Param1, &computing);
            break;
        case kCalcTerrainSlope:
            out = TerrainSlope(g, &computing);
            break;
        // Only aspect reaches here, since the check above has refused every other code.
        default:
            out = TerrainAspect(g, a.Param1, &computing);
            break;
    }
    WriteGridOutput(a.OutGrid, out, a.out, &writing);
}

}  // namespace orv::engine
