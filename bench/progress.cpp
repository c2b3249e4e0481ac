// What reporting progress costs: the long members with no progress (range 0) and with a
// progress that takes every report and asks the clock at each, as a window's does
// (range 1). Both should take the same time: reports come per block of rows, never per
// node.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "bench_support.h"
#include "engine/grid/gridfile.h"
#include "engine/gridding/griddata.h"
#include "engine/ops/calculus.h"
#include "engine/ops/filter.h"

using namespace orv::engine;

namespace {

// Takes every report and reads the clock, as ProgressBarFeedback does before it decides
// whether to repaint; keeps the longest time between two reports (how long a window
// would go without repainting).
class ClockProgress : public orv::Progress {
  public:
    using Clock = std::chrono::steady_clock;
    void Start() { previous = Clock::now(); }
    void Report(std::int64_t, std::int64_t) override {
        const auto now = Clock::now();
        longestGap =
            std::max(longestGap, std::chrono::duration<double, std::milli>(now - previous).count());
        previous = now;
        ++reports;
    }
    std::int64_t reports = 0;
    double longestGap = 0;
    Clock::time_point previous;
};

constexpr int kN = 2001;

struct Files {
    orv::bench::ScratchFolder dir{"progress"};
    std::string grid, out;
    std::vector<XYZ> points;
    Files() {
        Grid g(kN, kN, 0, kN - 1, 0, kN - 1, 0.0);
        for (int r = 0; r < kN; ++r)
            for (int c = 0; c < kN; ++c)
                g.at(c, r) = std::sin(c * 0.01) * std::cos(r * 0.013) * 3;
        grid = dir.File("in.grd");
        out = dir.File("out.grd");
        WriteGridFile(grid, g, GridFormat::DSRB);
        std::uint64_t s = 3;
        auto next = [&] {
            s = s * 6364136223846793005ull + 1442695040888963407ull;
            return static_cast<double>(s >> 11) * 0x1.0p-53;
        };
        for (int i = 0; i < 1000000; ++i) {
            const double x = 1000 * next(), y = 1000 * next();
            points.push_back({x, y, std::sin(x * 0.01) + std::cos(y * 0.02)});
        }
    }
};

const Files& TheFiles() {
    static Files f;
    return f;
}

void Run(benchmark::State& state, const std::function<void(orv::Progress*)>& body) {
    ClockProgress progress;
    for (auto _ : state) {
        progress.Start();
        body(state.range(0) ? &progress : nullptr);
        if (state.range(0)) progress.Report(0, 0);  // the gap before the end counts too
    }
    state.counters["reports"] = static_cast<double>(progress.reports) / state.iterations();
    state.counters["longest_gap_ms"] = progress.longestGap;
}

// Ten passes of a 3 x 3 filter on a 2001 x 2001 grid, file to file.
void BM_FilterPasses(benchmark::State& state) {
    const Files& f = TheFiles();
    Run(state, [&](orv::Progress* p) {
        FilterArgs a;
        a.InGrid = f.grid;
        a.NumPasses = 10;
        a.OutGrid = f.out;
        GridFilter(a, p);
    });
}

// Terrain slope of the same grid in memory (the cheapest work per row).
void BM_Slope(benchmark::State& state) {
    const Files& f = TheFiles();
    const Grid g = ReadGridFile(f.grid);
    Run(state, [&](orv::Progress* p) { benchmark::DoNotOptimize(TerrainSlope(g, p).z.data()); });
}

// Triangulation of 1,000,000 points onto 1001 x 1001 nodes.
void BM_Triangulation(benchmark::State& state) {
    const Files& f = TheFiles();
    GridDataOptions o;
    o.Algorithm = kAlgTriangulation;
    o.NumCols = o.NumRows = 1001;
    Run(state, [&](orv::Progress* p) {
        benchmark::DoNotOptimize(GridPoints(f.points, o, nullptr, p).z.data());
    });
}

}  // namespace

BENCHMARK(BM_FilterPasses)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Slope)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Triangulation)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

BENCHMARK_MAIN();
