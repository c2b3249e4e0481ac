// Terrain slope and aspect of a 2001 x 2001 grid, file to file, side by side with
// `gdaldem slope` and `gdaldem aspect`. Ours runs in this process (read, compute, write)
// and as its own process through orv-member, which is how gdaldem is timed (start, read,
// compute, write, exit). Both write float32: ours the float32 binary grid, gdaldem a
// GeoTIFF. Also the directional curvature, a mirror and a grid formula on the same grid.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "engine/grid/gridfile.h"
#include "engine/ops/calculus.h"
#include "engine/ops/gridmath.h"
#include "engine/ops/transform.h"

using namespace orv::engine;
namespace fs = std::filesystem;

namespace {

constexpr int kN = 2001;

// A rolling surface on spacing 1, float32 binary (GDAL's "GSBG").
struct Files {
    fs::path dir;
    std::string grid;
    Files() {
        dir = fs::temp_directory_path() / ("orv-bench-calculus-" + std::to_string(::getpid()));
        fs::create_directories(dir);
        Grid g(kN, kN, 0, kN - 1, 0, kN - 1, 0.0);
        for (int r = 0; r < kN; ++r)
            for (int c = 0; c < kN; ++c)
                g.at(c, r) = 40 * std::sin(c * 0.01) * std::cos(r * 0.013) + 0.02 * c;
        grid = (dir / "in6.grd").string();
        WriteGridFile(grid, g, GridFormat::DSBB);
    }
    ~Files() {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    std::string out(const char* name) const { return (dir / name).string(); }
};

const Files& TheFiles() {
    static Files f;
    return f;
}

std::string Member() {
    return (fs::read_symlink("/proc/self/exe").parent_path() / "orv-member").string();
}

void RunCommand(benchmark::State& state, const std::string& probe, const std::string& cmd) {
    if (std::system((probe + " >/dev/null 2>&1").c_str()) != 0) {  // not there: skipped
        state.SkipWithError((probe + " failed: not installed?").c_str());
        for (auto _ : state) {
        }
        return;
    }
    for (auto _ : state)
        if (std::system((cmd + " >/dev/null 2>&1").c_str()) != 0)
            state.SkipWithError(("failed: " + cmd).c_str());
    state.SetItemsProcessed(state.iterations() * kN * kN);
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
