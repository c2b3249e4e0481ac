// The point-spacing pass a point conversion runs on every file before its first stage,
// on five clouds of about a million points each (the spacing found is shown as a
// counter, to compare between builds):
//   - a lattice 0.02 apart on a gentle surface;
//   - a random cloud (x, y and z uniform), where few of a point's nearest neighbours
//     lie within 45 degrees of it;
//   - a crown: a dome with four cusps and bulging, overhanging flanks, its surface
//     sampled about 0.015 apart with scanner noise;
//   - a lattice with 50,000 "0 0 0" records (a scanner's no-data lines) among its points;
//   - 80,000 identical points.
// Run it on one core (taskset -c 0 build/bench/bench_pointspacing): the figure to meet
// is under half a second per million points.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "convert/core/pointspacing.h"
#include "crown_cloud.h"
#include "support/scatter.h"

using namespace orv;

namespace {

std::vector<XYZPoint> Lattice(int side, double h) {
    std::vector<XYZPoint> p;
    p.reserve(static_cast<std::size_t>(side) * static_cast<std::size_t>(side));
    for (int r = 0; r < side; ++r)
        for (int c = 0; c < side; ++c)
            p.push_back({c * h, r * h, 0.3 * std::sin(c * h) * std::cos(r * h * 0.7)});
    return p;
}

std::vector<XYZPoint> RandomCloud(std::size_t n) {
    test::Scatter s{17};
    std::vector<XYZPoint> p(n);
    for (auto& q : p)
        q = {s.Next() * 20, s.Next() * 20, s.Next() * 2};
    return p;
}

// 950,000 lattice points with a "0 0 0" record after every 19th.
std::vector<XYZPoint> WithNoDataRecords() {
    const std::vector<XYZPoint> lattice = Lattice(975, 0.02);
    std::vector<XYZPoint> p;
    for (std::size_t i = 0; i < 950000; ++i) {
        p.push_back({lattice[i].x + 1, lattice[i].y + 1, lattice[i].z});
        if (i % 19 == 18) p.push_back({0, 0, 0});
    }
    return p;
}

void Run(benchmark::State& state, const std::vector<XYZPoint>& cloud) {
    double spacing = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<XYZPoint> points = cloud;  // the pass takes its points over
        state.ResumeTiming();
        spacing = PointSpacing(std::move(points));
    }
    state.counters["spacing"] = spacing;
    state.counters["Mpoints"] = static_cast<double>(cloud.size()) / 1e6;
    state.counters["s_per_Mpoints"] = benchmark::Counter(
        static_cast<double>(cloud.size()) / 1e6,
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_Lattice(benchmark::State& state) {
    static const auto cloud = Lattice(1000, 0.02);
    Run(state, cloud);
}
void BM_RandomCloud(benchmark::State& state) {
    static const auto cloud = RandomCloud(1000000);
    Run(state, cloud);
}
void BM_Crown(benchmark::State& state) {
    static const auto cloud = bench::Crown(0.015);
    Run(state, cloud);
}
void BM_LatticeWithNoDataRecords(benchmark::State& state) {
    static const auto cloud = WithNoDataRecords();
    Run(state, cloud);
}
void BM_IdenticalPoints(benchmark::State& state) {
    static const std::vector<XYZPoint> cloud(80000, XYZPoint{1.5, 2.5, 0.25});
    Run(state, cloud);
}

}  // namespace

BENCHMARK(BM_Lattice)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RandomCloud)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Crown)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LatticeWithNoDataRecords)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_IdenticalPoints)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_MAIN();
