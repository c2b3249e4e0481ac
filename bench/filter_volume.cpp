// Volume and a 9 x 9 filter on a 2001 x 2001 grid, file to file, side by side with GMT:
// `gmt grdvolume` and `gmt grdfilter` with a 9-node boxcar. Each of ours runs twice: in
// this process (read, compute, write) and as its own process through orv-member, which
// is how GMT is timed (start, read, compute, write, exit).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "bench_support.h"
#include "engine/grid/gridfile.h"
#include "engine/ops/filter.h"
#include "engine/ops/smooth.h"
#include "engine/ops/volume.h"

using namespace orv::engine;

namespace {

constexpr int kN = 2001;

// One grid, float32 binary (the layout GMT reads as "=sf"), spacing 1 so that GMT's
// filter width of 9 in x-y units is 9 nodes.
struct Files {
    orv::bench::ScratchFolder dir{"filtvol"};
    std::string grid;
    Files() {
        Grid g(kN, kN, 0, kN - 1, 0, kN - 1, 0.0);
        for (int r = 0; r < kN; ++r)
            for (int c = 0; c < kN; ++c)
                g.at(c, r) = std::sin(c * 0.01) * std::cos(r * 0.013) * 3;
        grid = dir.File("in6.grd");
        WriteGridFile(grid, g, GridFormat::DSBB);
    }
    std::string out(const char* name) const { return dir.File(name); }
};

const Files& TheFiles() {
    static Files f;
    return f;
}

// orv-member sits beside this program.
std::string Member() {
    return orv::bench::BesideThisProgram("orv-member");
}

void RunCommand(benchmark::State& state, const std::string& probe, const std::string& cmd) {
    orv::bench::RunCommand(state, probe, cmd, std::int64_t{kN} * kN);
}

void BM_Volume(benchmark::State& state) {
    const Files& f = TheFiles();
    for (auto _ : state) {
        VolumeResult r = GridVolume({.Upper = f.grid});
        benchmark::DoNotOptimize(r);
    }
    state.SetItemsProcessed(state.iterations() * kN * kN);
}

void BM_VolumeProcess(benchmark::State& state) {
    const Files& f = TheFiles();
    RunCommand(state, "test -x " + Member(), Member() + " GridVolume Upper=" + f.grid + " Lower=0");
}

void BM_GmtGrdvolume(benchmark::State& state) {
    const Files& f = TheFiles();
    RunCommand(state, "gmt --version", "gmt grdvolume " + f.grid + "=sf -C0");
}

// The smoothing windows' own kernel: 9 x 9 ones with the centre 4.
void BM_UserFilter9(benchmark::State& state) {
    const Files& f = TheFiles();
    std::vector<double> w(81, 1.0);
    w[40] = 4.0;
    FilterArgs a;
    a.InGrid = f.grid;
    a.OutGrid = f.out("ours.grd");
    a.out = {false, GridFormat::DSBB};
    a.spec = {.Filter = 5, .NumRow = 9, .NumCol = 9, .user = &w, .userRows = 9, .userCols = 9};
    for (auto _ : state)
        GridFilter(a);
    state.SetItemsProcessed(state.iterations() * kN * kN);
}

void BM_UserFilter9Process(benchmark::State& state) {
    const Files& f = TheFiles();
    RunCommand(
        state, "test -x " + Member(),
        Member() + " GridFilter InGrid=" + f.grid +
            " Filter=5 NumRow=9 NumCol=9 UserFilter=ones OutFmt=3 OutGrid=" + f.out("member.grd"));
}

void BM_GmtGrdfilterBoxcar9(benchmark::State& state) {
    const Files& f = TheFiles();
    RunCommand(state, "gmt --version",
               "gmt grdfilter " + f.grid + "=sf -Fb9 -D0 -G" + f.out("gmt.grd") + "=sf");
}

// The version-6 matrix smoothing with the same window (half size 4).
void BM_MatrixSmooth9(benchmark::State& state) {
    const Files& f = TheFiles();
    MatrixSmoothArgs a{f.grid, 4, 4, 4.0, f.out("smooth.grd"), {false, GridFormat::DSBB}};
    for (auto _ : state)
        GridMatrixSmooth(a);
    state.SetItemsProcessed(state.iterations() * kN * kN);
}

}  // namespace

BENCHMARK(BM_Volume)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_VolumeProcess)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GmtGrdvolume)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_UserFilter9)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_UserFilter9Process)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GmtGrdfilterBoxcar9)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MatrixSmooth9)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
