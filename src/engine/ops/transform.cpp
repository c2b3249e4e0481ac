#include "engine/ops/transform.h"

#include <cmath>

#include "engine/grid/gridfile.h"
#include "engine/ops/convert.h"
#include "shared/numtext.h"

namespace orv::engine {

Grid OffsetGrid(const Grid& g, double dx, double dy) {
    Grid out = g;
    out.xMin += dx;
    out.xMax += dx;
    out.yMin += dy;
    out.yMax += dy;
    return out;
}

namespace {

// Quarter turns counterclockwise in 0..3, or -1 when `degrees` is not a multiple of 90.
int QuarterTurns(double degrees) {
    if (!std::isfinite(degrees)) return -1;
    const double q = degrees / 90.0;
    if (q != std::floor(q) || std::fabs(q) > 1e9) return -1;
    const long long n = static_cast<long long>(q) % 4;
    return static_cast<int>(n < 0 ? n + 4 : n);
}

// The spacing a file stored, while it still gives the extent exactly; else the one the
// extent gives.
double StepX(const Grid& g) {
    return g.xStep > 0 && g.xMin + g.xStep * (g.nCols - 1) == g.xMax ? g.xStep : g.dx();
}
double StepY(const Grid& g) {
    return g.yStep > 0 && g.yMin + g.yStep * (g.nRows - 1) == g.yMax ? g.yStep : g.dy();
}

// A grid of nc x nr nodes from (x0, y0) with the given spacings, the extent computed the
// way a reader of the tagged layout computes it.
Grid Lattice(int nc, int nr, double x0, double y0, double sx, double sy) {
    Grid out(nc, nr, x0, x0 + sx * (nc - 1), y0, y0 + sy * (nr - 1));
    out.xStep = sx;
    out.yStep = sy;
    return out;
}

}  // namespace

Grid RotateGrid(const Grid& g, double degrees) {
    const int turns = QuarterTurns(degrees);
    if (turns < 0)
        throw EngineError(
            "a grid turns by whole quarter turns only (a multiple of 90 degrees), "
            "not " +
            FormatGeneral(degrees) + " degrees");
    const int nc = g.nCols, nr = g.nRows;
    Grid out;
    switch (turns) {
        case 0:
            return g;
        case 1:  // counterclockwise
            out = Lattice(nr, nc, g.xMin, g.yMin, StepY(g), StepX(g));
            // New column k holds old row nr-1-k; new row j holds old column j.
            for (int j = 0; j < nc; ++j)
                for (int k = 0; k < nr; ++k)
                    out.at(k, j) = g.at(j, nr - 1 - k);
            return out;
        case 2:  // half turn: the same extent, both directions reversed
            out = g;
            for (int j = 0; j < nr; ++j)
                for (int k = 0; k < nc; ++k)
                    out.at(k, j) = g.at(nc - 1 - k, nr - 1 - j);
            return out;
        default:  // clockwise
            out = Lattice(nr, nc, g.xMin, g.yMin, StepY(g), StepX(g));
            // New column k holds old row k; new row j holds old column nc-1-j.
            for (int j = 0; j < nc; ++j)
                for (int k = 0; k < nr; ++k)
                    out.at(k, j) = g.at(nc - 1 - j, k);
            return out;
    }
}

Grid MirrorGridX(const Grid& g) {
    Grid out = g;
    for (int r = 0; r < g.nRows; ++r)
        for (int c = 0; c < g.nCols; ++c)
            out.at(c, r) = g.at(g.nCols - 1 - c, r);
    return out;
}

Grid MirrorGridY(const Grid& g) {
    Grid out = g;
    for (int r = 0; r < g.nRows; ++r)
        for (int c = 0; c < g.nCols; ++c)
            out.at(c, r) = g.at(c, g.nRows - 1 - r);
    return out;
}

void GridTransform(const TransformArgs& a, Progress* progress) {
    switch (a.Operation) {
        case kTransformOffset:
            if (!std::isfinite(a.XOffset) || !std::isfinite(a.YOffset))
                throw EngineError("the offsets must be finite numbers");
            break;
        case kTransformRotate:
            if (QuarterTurns(a.Rotation) < 0)
                throw EngineError("Rotation " + FormatGeneral(a.Rotation) +
                                  " is not a multiple of 90 degrees (-90, -180 and -270 turn "
                                  "clockwise)");
            break;
        case kTransformMirrorX:
        case kTransformMirrorY:
            break;
        case kTransformScale:
            throw EngineError(
                "operation 2 (scale) is not offered by the built-in engine (1 "
                "offset, 3 rotate, 4 mirror X, 5 mirror Y)");
        default:
            throw EngineError("operation " + std::to_string(a.Operation) +
                              " is not known (1 offset, 3 rotate, 4 mirror X, 5 mirror Y)");
    }
    ProgressPart reading(progress, 0.0, 0.5), writing(progress, 0.5, 1.0);
    const Grid g = ReadGridFile(a.InGrid, &reading);
    Grid out;
    switch (a.Operation) {
        case kTransformOffset:
            out = OffsetGrid(g, a.XOffset, a.YOffset);
            break;
        case kTransformRotate:
            out = RotateGrid(g, a.Rotation);
            break;
        case kTransformMirrorX:
            out = MirrorGridX(g);
            break;
        default:
            out = MirrorGridY(g);
            break;
    }
    WriteGridOutput(a.OutGrid, out, a.out, &writing);
}

}  // namespace orv::engine
