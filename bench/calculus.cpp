// Terrain slope and aspect of a 2001 x 2001 grid, file to file, side by side with
// `gdaldem slope` and `gdaldem aspect`. Ours runs in this process (read, compute, write)
// and as its own process through orv-member, which is how gdaldem is timed (start, read,
// compute, write, exit). Both write float32: ours the float32 binary grid, gdaldem a
// GeoTIFF. Also the directional curvature, a mirror and a grid formula on the same grid.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "bench_support.h"
#include "engine/grid/gridfile.h"
#include "engine/ops/calculus.h"
#include "engine/ops/gridmath.h"
#include "engine/ops/transform.h"

using namespace orv::engine;

namespace {

constexpr int kN = 2001;

// A rolling surface on spacing 1, float32 binary (GDAL's "GSBG").
struct Files {
    orv::bench::ScratchFolder dir{"calculus"};
    std::string grid;
    Files() {
        Grid g(kN, kN, 0, kN - 1, 0, kN - 1, 0.0);
        for (int r = 0; r < kN; ++r)
            for (int c = 0; c < kN; ++c)
                g.at(c, r) = 40 * std::sin(c * 0.01) * std::cos(r * 0.013) + 0.02 * c;
        grid = dir.File("in6.grd");
        WriteGridFile(grid, g, GridFormat::DSBB);
    }
    std::string out(const char* name) const { return dir.File(name); }
};

const Files& TheFiles() {
    static Files f;
    return f;
}

std::string Member() {
    return orv::bench::BesideThisProgram("orv-member");
}

void RunCommand(benchmark::State& state, const std::string& probe, const std::string& cmd) {
    orv::bench::RunCommand(state, probe, cmd, std::int64_t{kN} * kN);
}

void Calculus(benchmark::State& state, int op, double param) {
    const Files& f = TheFiles();
    CalculusArgs a{f.grid, op, param, f.out("ours.grd"), {false, GridFormat::DSBB}};
    for (auto _ : state)
        GridCalculus(a);
    state.SetItemsProcessed(state.iterations() * kN * kN);
}

void BM_Slope(benchmark::State& state) {
    Calculus(state, kCalcTerrainSlope, 0);
}
void BM_Aspect(benchmark::State& state) {
    Calculus(state, kCalcTerrainAspect, 0);
}
void BM_Curvature(benchmark::State& state) {
    Calculus(state, kCalcDirectionalCurvature, 30);
}

void BM_SlopeProcess(benchmark::State& state) {
    const Files& f = TheFiles();
    RunCommand(state, "test -x " + Member(),
               Member() + " GridCalculus Operation=4 OutFmt=3 InGrid=" + f.grid +
                   " OutGrid=" + f.out("member.grd"));
}
void BM_AspectProcess(benchmark::State& state) {
    const Files& f = TheFiles();
    RunCommand(state, "test -x " + Member(),
               Member() + " GridCalculus Operation=5 OutFmt=3 InGrid=" + f.grid +
                   " OutGrid=" + f.out("member.grd"));
}

void BM_GdaldemSlope(benchmark::State& state) {
    const Files& f = TheFiles();
    RunCommand(state, "gdalinfo --version",
               "gdaldem slope -q " + f.grid + " " + f.out("gdal_slope.tif"));
}
void BM_GdaldemAspect(benchmark::State& state) {
    const Files& f = TheFiles();
    RunCommand(state, "gdalinfo --version",
               "gdaldem aspect -q " + f.grid + " " + f.out("gdal_aspect.tif"));
}

void BM_MirrorX(benchmark::State& state) {
    const Files& f = TheFiles();
    TransformArgs a{.InGrid = f.grid,
                    .Operation = kTransformMirrorX,
                    .OutGrid = f.out("mirror.grd"),
                    .out = {false, GridFormat::DSBB}};
    for (auto _ : state)
        GridTransform(a);
    state.SetItemsProcessed(state.iterations() * kN * kN);
}

void BM_GridMathMirrorZ(benchmark::State& state) {
    const Files& f = TheFiles();
    MathArgs a{"C=40-A +-40", f.grid, "", f.out("math.grd"), {false, GridFormat::DSBB}};
    for (auto _ : state)
        GridMath(a);
    state.SetItemsProcessed(state.iterations() * kN * kN);
}

}  // namespace

BENCHMARK(BM_Slope)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SlopeProcess)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GdaldemSlope)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Aspect)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_AspectProcess)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GdaldemAspect)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Curvature)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MirrorX)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GridMathMirrorZ)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
