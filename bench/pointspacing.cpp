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
#include <numbers>
#include <vector>

#include "convert/core/pointspacing.h"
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

// Half-axes 5 and 4 mm, flanks 6 mm high bulging 10 % outwards at two thirds of their
// height (the lower third lies under the bulge), a top rising 2 mm to four cusps. The
// top is a jittered lattice in x and y, the flanks one in angle and height, both `h`
// apart; every point moved by scanner noise of a tenth of `h`.
std::vector<XYZPoint> Crown(double h) {
    using std::numbers::pi;
    constexpr double a = 5, b = 4, wall = 6;
    test::Scatter s{29};
    auto noise = [&] { return (s.Next() + s.Next() + s.Next() - 1.5) * 0.2 * h; };
    std::vector<XYZPoint> p;
    // The top: inside the ellipse, cusps at (+-2.5, +-2).
    for (double y = -b; y <= b; y += h)
        for (double x = -a; x <= a; x += h) {
            const double px = x + (s.Next() - 0.5) * 0.3 * h, py = y + (s.Next() - 0.5) * 0.3 * h;
            const double e = (px / a) * (px / a) + (py / b) * (py / b);
            if (e >= 1) continue;
            double z = wall + 1.2 * (1 - e);
            for (const double cx : {-2.5, 2.5})
                for (const double cy : {-2.0, 2.0})
                    z += 0.8 * std::exp(-((px - cx) * (px - cx) + (py - cy) * (py - cy)) / 2);
            p.push_back({px + noise(), py + noise(), z + noise()});
        }
    // The flanks: the footprint's ellipse widened by the bulge.
    const double around = pi * (3 * (a + b) - std::sqrt((3 * a + b) * (a + 3 * b)));
    const int steps = static_cast<int>(around / h);
    for (double z = 0; z < wall; z += h) {
        const double bulge = 1 + 0.1 * std::sin(pi * z / wall * 0.75);
        for (int k = 0; k < steps; ++k) {
            const double t = 2 * pi * (k + (s.Next() - 0.5) * 0.3) / steps;
            p.push_back({a * bulge * std::cos(t) + noise(), b * bulge * std::sin(t) + noise(),
                         z + noise()});
        }
    }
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
    static const auto cloud = Crown(0.015);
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
