// Undercut removal as the conversion runs it with "Use default settings" (the search
// radius raised to the scan's spacing, bins as wide), on the crown of bench_pointspacing
// at about one and four million points: clean, and with a "0 0 0" record after every 19th
// point (5 %, a scanner's no-data lines), all of them in one bin in the middle of the
// crown. The zeros case is to stay within twice the clean one's time. Counters: the points
// and the points rejected (to compare between builds). Run it on all cores and on one
// (taskset -c 0 build/bench/bench_undercuts).
#include <benchmark/benchmark.h>

#include <vector>

#include "crown_cloud.h"
#include "pointcloud/core/undercuts.h"

using namespace orv;

namespace {

std::vector<XYZPoint> WithNoDataRecords(const std::vector<XYZPoint>& cloud) {
    std::vector<XYZPoint> p;
    p.reserve(cloud.size() + cloud.size() / 19);
    for (std::size_t i = 0; i < cloud.size(); ++i) {
        p.push_back(cloud[i]);
        if (i % 19 == 18) p.push_back({0, 0, 0});
    }
    return p;
}

// The radius the defaults raise to on these crowns: the next two-digit number above the
// sampling step.
void Run(benchmark::State& state, const std::vector<XYZPoint>& cloud, double radius) {
    const UndercutSettings s = DefaultUndercutSettings(radius, true);
    std::size_t rejected = 0;
    for (auto _ : state) {
        Progress quiet;
        rejected = RemoveUndercutPoints(cloud, s, quiet).rejected.size();
    }
    state.counters["Mpoints"] = static_cast<double>(cloud.size()) / 1e6;
    state.counters["rejected"] = static_cast<double>(rejected);
}

const std::vector<XYZPoint>& Crown1M() {
    static const auto cloud = bench::Crown(0.015);
    return cloud;
}
const std::vector<XYZPoint>& Crown4M() {
    static const auto cloud = bench::Crown(0.0075);
    return cloud;
}

void BM_Clean1M(benchmark::State& state) {
    Run(state, Crown1M(), 0.016);
}
void BM_Zeros1M(benchmark::State& state) {
    static const auto cloud = WithNoDataRecords(Crown1M());
    Run(state, cloud, 0.016);
}
void BM_Clean4M(benchmark::State& state) {
    Run(state, Crown4M(), 0.0076);
}
void BM_Zeros4M(benchmark::State& state) {
    static const auto cloud = WithNoDataRecords(Crown4M());
    Run(state, cloud, 0.0076);
}

}  // namespace

BENCHMARK(BM_Clean1M)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Zeros1M)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Clean4M)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Zeros4M)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_MAIN();
