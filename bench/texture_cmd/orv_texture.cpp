// orv-texture: the slope or orientation analysis from a grid file to a grid file, as one
// process, so that it can be timed the way `gdaldem slope` and `gdaldem aspect` are
// (bench/texture_vs_gdal.py). Built with the benchmarks, never installed.
//
//   orv-texture make out.grd [size]        a size x size test surface (float64 grid)
//   orv-texture slope in.grd out.grd       slope in degrees (float32 grid)
//   orv-texture aspect in.grd out.grd      orientation in degrees (float32 grid)
//
// Blank nodes of the input are empty cells of the work matrix; cells without a value
// (border, next to an empty cell, flat for the orientation) are blank in the output.
// Exit status 0 on success, 1 on an error, 2 on bad usage.
#include <cmath>
#include <cstdio>
#include <exception>
#include <string>

#include "engine/grid/gridfile.h"
#include "shared/parallel.h"
#include "texture/slope_orient.h"

using namespace orv;

namespace {

// A tooth-like surface: four cusps on a tilted crown.
engine::Grid TestSurface(int n) {
    engine::Grid g(n, n, 0, 10, 0, 10, 0.0);
    struct Cusp {
        double x, y, h, s;
    };
    const Cusp cusps[] = {
        {2.7, 2.4, 1.2, 1.1}, {7.1, 2.6, 1.0, 1.2}, {2.9, 7.3, 0.9, 1.0}, {6.8, 7.0, 1.1, 1.1}};
    for (int row = 0; row < n; ++row)
        for (int col = 0; col < n; ++col) {
            const double x = g.X(col), y = g.Y(row);
            double z = 0.2 + 0.05 * x;
            for (const Cusp& c : cusps)
                z += c.h * std::exp(-((x - c.x) * (x - c.x) + (y - c.y) * (y - c.y)) /
                                    (2 * c.s * c.s));
            g.at(col, row) = z;
        }
    return g;
}

XYZMatrix WorkMatrix(const engine::Grid& g) {
    XYZMatrix w(g.nCols, g.nRows);
    parallel_for(static_cast<std::size_t>(g.nRows), [&](std::size_t row) {
        const int r = static_cast<int>(row);
        for (int c = 0; c < g.nCols; ++c) {
            const double z = g.at(c, r);
            w(c + 1, r + 1) = XYZPoint{g.X(c), g.Y(r), engine::IsBlank(z) ? kEmptyZ : z};
        }
    });
    return w;
}

engine::Grid ResultGrid(const engine::Grid& in, const ZField& f) {
    engine::Grid out(in.nCols, in.nRows, in.xMin, in.xMax, in.yMin, in.yMax);
    for (std::size_t k = 0; k < out.z.size(); ++k)
        if (f.z[k] != kEmptyZ) out.z[k] = f.z[k];
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string what = argc > 1 ? argv[1] : "";
    try {
        if (what == "make" && (argc == 3 || argc == 4)) {
            const int n = argc == 4 ? std::stoi(argv[3]) : 2001;
            engine::WriteGridFile(argv[2], TestSurface(n), engine::GridFormat::DSRB);
            return 0;
        }
        if ((what == "slope" || what == "aspect") && argc == 4) {
            const engine::Grid in = engine::ReadGridFile(argv[2]);
            const XYZMatrix work = WorkMatrix(in);
            const bool slope = what == "slope";
            AspectSlopeOptions opt;
            opt.xInt = in.dx();
            opt.withSlope = slope;
            opt.withAspect = !slope;
            opt.withAngularity = false;
            const AspectSlopeFields f = ComputeAspectSlopeFields(work, opt);
            engine::WriteGridFile(argv[3], ResultGrid(in, slope ? f.slope : f.aspect),
                                  engine::GridFormat::DSBB);
            return 0;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "orv-texture: %s\n", e.what());
        return 1;
    }
    std::fprintf(stderr,
                 "usage: orv-texture make out.grd [size] | slope in.grd out.grd | "
                 "aspect in.grd out.grd\n");
    return 2;
}
