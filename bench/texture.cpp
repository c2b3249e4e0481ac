// Texture analyses on a 1000 x 1000 work matrix against the floor of one plain pass that
// reads every cell once (same data, same run).
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "shared/stats.h"
#include "platform/core/progress.h"
#include "texture/patch_count.h"
#include "texture/slope_orient.h"
#include "texture/surface_area.h"

namespace {

using orv::AspectSlopeMode;

constexpr int kSize = 1000;
constexpr double kSpacing = 0.01;

// A tooth-like surface of n x n cells: four cusps on a tilted crown, with an empty ring
// around it when `emptyRing`.
orv::XYZMatrix ToothSurface(int n, double spacing, bool emptyRing) {
    orv::XYZMatrix w(n, n);
    struct Cusp {
        double x, y, h, s;
    };
    const Cusp cusps[] = {
        {2.7, 2.4, 1.2, 1.1}, {7.1, 2.6, 1.0, 1.2}, {2.9, 7.3, 0.9, 1.0}, {6.8, 7.0, 1.1, 1.1}};
    for (int j = 1; j <= n; ++j)
        for (int i = 1; i <= n; ++i) {
            const double x = spacing * (i - 1), y = spacing * (j - 1);
            double z = 0.2 + 0.05 * x;
            for (const Cusp& c : cusps)
                z += c.h * std::exp(-((x - c.x) * (x - c.x) + (y - c.y) * (y - c.y)) /
                                    (2 * c.s * c.s));
            const bool edge = i == 1 || j == 1 || i == n || j == n;
            w(i, j) = orv::XYZPoint{x, y, emptyRing && edge ? orv::kEmptyZ : z};
        }
    return w;
}

const orv::XYZMatrix& Work() {
    static const orv::XYZMatrix m = ToothSurface(kSize, kSpacing, true);
    return m;
}

// The orientation of the work surface roughened by a little noise, so that it breaks
// into many patches.
const orv::ZField& RoughAspect() {
    static const orv::ZField aspect = [] {
        orv::XYZMatrix w = Work();
        unsigned seed = 12345;
        for (orv::XYZPoint& p : w.cells)
            if (p.z != orv::kEmptyZ) {
                seed = seed * 1103515245u + 12345u;
                p.z += 0.002 * ((seed >> 16) % 1000) / 1000.0;
            }
        orv::AspectSlopeOptions o;
        o.xInt = kSpacing;
        o.withAngularity = false;
        return orv::ComputeAspectSlopeFields(w, o).aspect;
    }();
    return aspect;
}

// The floor: one pass reading every cell of the matrix once.
void BM_FloorOnePass(benchmark::State& state) {
    const orv::XYZMatrix& w = Work();
    for (auto _ : state) {
        double sum = 0;
        int empty = 0;
        for (const orv::XYZPoint& p : w.cells) {
            if (p.z == orv::kEmptyZ)
                ++empty;
            else
                sum += p.z;
        }
        benchmark::DoNotOptimize(sum);
        benchmark::DoNotOptimize(empty);
    }
}
BENCHMARK(BM_FloorOnePass)->Unit(benchmark::kMillisecond);

// The analysis of one mode: the fields it needs and the statistics of its option.
// `withResultCopy` adds the result matrix with coordinates that the window keeps.
void Analysis(benchmark::State& state, AspectSlopeMode mode, bool withResultCopy) {
    const orv::XYZMatrix& w = Work();
    for (auto _ : state) {
        const orv::AspectSlopeFields f =
            orv::ComputeAspectSlopeFields(w, orv::OptionsFor(mode, mode, kSpacing, false, 10));
        const auto st = orv::SummariseAspectSlope(f, mode, 9, 8);
        benchmark::DoNotOptimize(st.categories.data());
        benchmark::DoNotOptimize(st.sample);
        if (withResultCopy) {
            const orv::XYZMatrix proc = orv::ResultFieldFor(w, f, mode);
            benchmark::DoNotOptimize(proc.cells.data());
        }
    }
}
void BM_OrientationWithStats(benchmark::State& s) {
    Analysis(s, AspectSlopeMode::Orientation, false);
}
BENCHMARK(BM_OrientationWithStats)->Unit(benchmark::kMillisecond);
void BM_OrientationWithStatsAndResultMatrix(benchmark::State& s) {
    Analysis(s, AspectSlopeMode::Orientation, true);
}
BENCHMARK(BM_OrientationWithStatsAndResultMatrix)->Unit(benchmark::kMillisecond);
void BM_SlopeWithStats(benchmark::State& s) {
    Analysis(s, AspectSlopeMode::Slope, false);
}
BENCHMARK(BM_SlopeWithStats)->Unit(benchmark::kMillisecond);

// Slope and orientation together: both fields, the orientation categories and the slope
// statistics (mean, SD, quartiles, bins).
void BM_SlopeAndOrientationWithStats(benchmark::State& state) {
    const orv::XYZMatrix& w = Work();
    for (auto _ : state) {
        const orv::AspectSlopeFields f = orv::ComputeAspectSlopeFields(
            w, {.xInt = kSpacing, .withSlope = true, .withAspect = true, .withAngularity = false});
        const auto orient = orv::SummariseAspectSlope(f, AspectSlopeMode::Orientation, 9, 8);
        const auto slope = orv::SummariseAspectSlope(f, AspectSlopeMode::Slope, 9, 8);
        benchmark::DoNotOptimize(orient.categories.data());
        benchmark::DoNotOptimize(slope.sample);
    }
}
BENCHMARK(BM_SlopeAndOrientationWithStats)->Unit(benchmark::kMillisecond);

// Where the time of the runs above goes.
void BM_PartOrientationFields(benchmark::State& state) {
    const orv::XYZMatrix& w = Work();
    const auto opt = orv::OptionsFor(AspectSlopeMode::Orientation, AspectSlopeMode::Orientation,
                                     kSpacing, false, 10);
    for (auto _ : state) {
        const orv::AspectSlopeFields f = orv::ComputeAspectSlopeFields(w, opt);
        benchmark::DoNotOptimize(f.aspect.z.data());
    }
}
BENCHMARK(BM_PartOrientationFields)->Unit(benchmark::kMillisecond);

void BM_PartSlopeStatistics(benchmark::State& state) {
    const orv::AspectSlopeFields f = orv::ComputeAspectSlopeFields(
        Work(),
        orv::OptionsFor(AspectSlopeMode::Slope, AspectSlopeMode::Slope, kSpacing, false, 10));
    for (auto _ : state) {
        const auto slope = orv::SummariseAspectSlope(f, AspectSlopeMode::Slope, 9, 8);
        benchmark::DoNotOptimize(slope.sample);
    }
}
BENCHMARK(BM_PartSlopeStatistics)->Unit(benchmark::kMillisecond);

// The description alone (mean, SD, quartiles) of the slope values.
void BM_PartDescribeSlopes(benchmark::State& state) {
    const orv::AspectSlopeFields f = orv::ComputeAspectSlopeFields(
        Work(),
        orv::OptionsFor(AspectSlopeMode::Slope, AspectSlopeMode::Slope, kSpacing, false, 10));
    const std::vector<double> v = orv::AspectSlopeValues(f, AspectSlopeMode::Slope);
    for (auto _ : state) {
        const orv::SampleStats st = orv::DescribeSample(v.data() + 1, v.size() - 1);
        benchmark::DoNotOptimize(st);
    }
}
BENCHMARK(BM_PartDescribeSlopes)->Unit(benchmark::kMillisecond);

// Slope or orientation alone on a 2001 x 2001 matrix, in memory, for comparison with
// GDAL's own in-memory computation on the same surface (bench/texture_vs_gdal.py). Wall
// time and the CPU time of all threads.
const orv::XYZMatrix& Work2001() {
    static const orv::XYZMatrix m = ToothSurface(2001, 10.0 / 2000, false);
    return m;
}
void InMemory(benchmark::State& state, bool slope) {
    const orv::XYZMatrix& w = Work2001();
    orv::AspectSlopeOptions opt;
    opt.xInt = 10.0 / 2000;
    opt.withSlope = slope;
    opt.withAspect = !slope;
    opt.withAngularity = false;
    for (auto _ : state) {
        const orv::AspectSlopeFields f = orv::ComputeAspectSlopeFields(w, opt);
        benchmark::DoNotOptimize(f.gradient.z.data());
    }
}
void BM_InMemorySlope2001(benchmark::State& s) {
    InMemory(s, true);
}
BENCHMARK(BM_InMemorySlope2001)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
void BM_InMemoryAspect2001(benchmark::State& s) {
    InMemory(s, false);
}
BENCHMARK(BM_InMemoryAspect2001)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

void BM_SurfaceAreaVolume(benchmark::State& state) {
    const orv::XYZMatrix& w = Work();
    for (auto _ : state) {
        const orv::SurfaceStats s = orv::MeasureSurface(w, kSpacing, kSpacing, 0.2);
        benchmark::DoNotOptimize(s);
    }
}
BENCHMARK(BM_SurfaceAreaVolume)->Unit(benchmark::kMillisecond);

// OPCR: orientation (8 categories) of the tooth-like surface with a little noise, so
// that it breaks into many patches, counted over 8 repeats turned by 45/8 degrees with
// "Min. patch" 2. The orientation is computed once outside the loop; the figure is the
// count itself (classes, first pass, four sweeps with flattening, sizes, statistics).
void BM_OPCR8Repeats(benchmark::State& state) {
    const orv::ZField& aspect = RoughAspect();
    double clumps = 0;
    for (auto _ : state) {
        orv::Progress progress;
        const orv::OPCRResult r = orv::CountPatchesRepeated(
            aspect, Work(), 8, [](int rot) { return orv::OrientationClassing(8, 8, rot, false); },
            2, progress);
        clumps = r.NoClumps;
        benchmark::DoNotOptimize(r.NoClumps);
    }
    state.counters["mean_patches"] = clumps;
}
BENCHMARK(BM_OPCR8Repeats)->Unit(benchmark::kMillisecond)->UseRealTime();

// One repeat alone on one thread.
void BM_OPCROneRepeat(benchmark::State& state) {
    const orv::ZField& aspect = RoughAspect();
    std::int64_t labels = 0;
    for (auto _ : state) {
        const orv::PatchCountResult r =
            orv::CountPatches(aspect, Work(), orv::OrientationClassing(8, 1, 1, false), 2);
        labels = r.NoLabels;
        benchmark::DoNotOptimize(r.NoClumps);
    }
    state.counters["labels"] = static_cast<double>(labels);
}
BENCHMARK(BM_OPCROneRepeat)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
