// Gridding scattered points, timed in process: the engine's functions called
// directly, without starting a process or page-faulting a fresh one. These
// figures follow the engine's own speed from change to change; they are not
// comparable with other programs' run times. For whole process against whole
// process (orv-member against gmt surface, gdal_grid, SAGA) run bench/compare.py.
//  - triangulation with linear interpolation, 1,000,000 points onto 1001 x 1001
//    nodes: the gridding alone, and the whole step as the engine runs it (read
//    the text, grid, write the grid file);
//  - the triangulation of differently spread clouds (uniform, clustered, thin,
//    survey lines, a ring open on one side, two patches, many patches, a lake, scan lines),
//    one triangulation of all points against tiles and against the engine's
//    choice, which sets where tiling pays;
//  - ordinary kriging (default neighbourhood: 64 nearest, quadrant-balanced),
//    100,000 points onto 201 x 201 nodes, the same two ways as triangulation, and
//    about as many points on a lattice with the nodes at the cells' centres.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <string>

#include "bench_support.h"
#include "engine/data/datafile.h"
#include "engine/grid/gridfile.h"
#include "engine/gridding/griddata.h"
#include "engine/gridding/gridding_detail.h"
#include "support/scatter.h"

using namespace orv::engine;
using orv::test::Scatter;

namespace {

constexpr int kTriPoints = 1000000;
constexpr int kTriNodes = 1001;
constexpr int kKrigPoints = 100000;
constexpr int kKrigNodes = 201;
constexpr double kSide = 1000.0;

double Height(double x, double y) {
    return 10 * std::sin(x / 50) * std::cos(y / 70) + 0.01 * x;
}

std::vector<XYZ> MakePoints(int n, std::uint64_t seed) {
    Scatter rng{seed};
    std::vector<XYZ> pts(n);
    for (auto& p : pts) {
        const double x = kSide * rng.Next(), y = kSide * rng.Next();
        p = {x, y, Height(x, y)};
    }
    return pts;
}

// Clouds of kTriPoints points over the 1000 x 1000 square, spread as field data
// often is.
enum Spread {
    kUniform,
    kClustered,
    kThin,
    kLines,
    kHorseshoe,
    kTwoPatches,
    kPatchwork,
    kLake,
    kScanLines
};
constexpr int kSpreads = kScanLines + 1;
const char* const kSpreadNames[] = {"uniform",     "clustered", "thin",      "lines", "horseshoe",
                                    "two patches", "patchwork", "lake", "scan lines"};

std::vector<XYZ> MakeCloud(Spread s) {
    Scatter rng{7};
    std::vector<XYZ> pts;
    pts.reserve(kTriPoints);
    auto add = [&](double x, double y) { pts.push_back({x, y, Height(x, y)}); };
    switch (s) {
        case kUniform:
            return MakePoints(kTriPoints, 1);
        case kClustered:
            // Twelve dense patches of 40 x 40 and a sparse scatter between them.
            for (int i = 0; i < kTriPoints; ++i) {
                if (i % 100 == 0) {
                    add(kSide * rng.Next(), kSide * rng.Next());
                    continue;
                }
                const int k = i % 12;
                const double cx = 80 + 280 * (k % 4), cy = 150 + 350 * (k / 4);
                add(cx + 40 * rng.Next(), cy + 40 * rng.Next());
            }
            break;
        case kThin:
            // A band 10 wide along the diagonal.
            for (int i = 0; i < kTriPoints; ++i) {
                const double t = kSide * rng.Next(), w = 10 * (rng.Next() - 0.5);
                add(t + w, t - w);
            }
            break;
        case kLines:
            // 40 survey lines 25 apart, points 0.04 apart along each.
            for (int i = 0; i < kTriPoints; ++i)
                add(kSide * rng.Next(), 12.5 + 25 * (i % 40));
            break;
        case kHorseshoe:
            // A ring 150 wide open to the right: long triangles across its mouth.
            for (int i = 0; i < kTriPoints; ++i) {
                const double a = 0.5 + (2 * M_PI - 1) * rng.Next();
                const double r = 300 + 150 * rng.Next();
                add(500 + r * std::cos(a), 500 + r * std::sin(a));
            }
            break;
        case kTwoPatches:
            // Two squares 350 wide in opposite corners, nothing between them.
            for (int i = 0; i < kTriPoints; ++i) {
                const double o = (i % 2) ? 0 : 650;
                add(o + 350 * rng.Next(), o + 350 * rng.Next());
            }
            break;
        case kPatchwork:
            // 15 x 15 patches 30 wide, 66 apart, nothing between them.
            for (int i = 0; i < kTriPoints; ++i) {
                const int k = i % 225;
                add(18 + 66 * (k % 15) + 30 * rng.Next(), 18 + 66 * (k / 15) + 30 * rng.Next());
            }
            break;
        case kScanLines: {
            // Profiles along x, 16 times as far apart as the points along them, each
            // point a little off its place (bench/compare.py's scan lines).
            const int lines = static_cast<int>(std::lround(std::sqrt(kTriPoints / 16.0)));
            const int along = (kTriPoints + lines - 1) / lines;
            for (int i = 0; i < kTriPoints; ++i)
                add((i % along + 0.5 + 0.2 * (rng.Next() - 0.5)) * (kSide / along),
                    (i / along + 0.5 + 0.01 * (rng.Next() - 0.5)) * (kSide / lines));
            break;
        }
        case kLake:
            // Evenly spread but for a hole of 150 x 150 in the middle.
            while (pts.size() < static_cast<std::size_t>(kTriPoints)) {
                const double x = kSide * rng.Next(), y = kSide * rng.Next();
                if (std::abs(x - 500) > 75 || std::abs(y - 500) > 75) add(x, y);
            }
            break;
    }
    return pts;
}

struct Data {
    orv::bench::ScratchFolder dir{"gridding"};
    std::vector<XYZ> tri, krig;
    std::string triTxt, krigTxt;

    Data() {
        tri = MakePoints(kTriPoints, 1);
        krig = MakePoints(kKrigPoints, 2);
        triTxt = Write("tri.txt", tri, ' ', "");
        krigTxt = Write("krig.txt", krig, '\t', "x\ty\tz");
    }
    std::string Write(const char* name, const std::vector<XYZ>& pts, char sep, const char* header) {
        const std::string path = dir.File(name);
        std::string text;
        if (*header) text.append(header).push_back('\n');
        for (const auto& p : pts) {
            AppendRoundTrip(text, p[0]);
            text.push_back(sep);
            AppendRoundTrip(text, p[1]);
            text.push_back(sep);
            AppendRoundTrip(text, p[2]);
            text.push_back('\n');
        }
        std::ofstream(path, std::ios::binary)
            .write(text.data(), static_cast<std::streamsize>(text.size()));
        return path;
    }
    std::string Out(const char* name) const { return dir.File(name); }
};

const Data& TheData() {
    static Data d;
    return d;
}

GridDataOptions Options(int alg, int nodes) {
    GridDataOptions o;
    o.Algorithm = alg;
    o.NumCols = nodes, o.NumRows = nodes;
    o.xMin = 0, o.xMax = kSide, o.yMin = 0, o.yMax = kSide;
    return o;
}

// The points in memory to a grid in memory.
void InMemory(benchmark::State& state, const std::vector<XYZ>& pts, int alg, int nodes) {
    for (auto _ : state) {
        Grid g = GridPoints(pts, Options(alg, nodes));
        benchmark::DoNotOptimize(g.z.data());
    }
}

// The point file read, gridded and written, in this process.
void FileToFile(benchmark::State& state, const std::string& in, int alg, int nodes,
                const std::string& out) {
    for (auto _ : state) {
        const auto pts = ReadXYZColumns(in, 0, 1, 2);
        const Grid g = GridPoints(pts, Options(alg, nodes));
        WriteGridFile(out, g, GridFormat::DSRB);
    }
}

void BM_Triangulation(benchmark::State& state) {
    InMemory(state, TheData().tri, kAlgTriangulation, kTriNodes);
}

void BM_TriangulationFileToFile(benchmark::State& state) {
    const Data& d = TheData();
    FileToFile(state, d.triTxt, kAlgTriangulation, kTriNodes, d.Out("tri.grd"));
}

// One spread triangulated whole (range(1) == 0), in tiles of the engine's size
// (1), or as the engine chooses (2).
void BM_TriangulationSpread(benchmark::State& state) {
    const auto spread = static_cast<Spread>(state.range(0));
    const int way = static_cast<int>(state.range(1));
    static std::vector<XYZ> clouds[kSpreads];
    if (clouds[spread].empty()) clouds[spread] = MergeDuplicates(MakeCloud(spread));
    const auto& pts = clouds[spread];
    const char* const ways[] = {", whole", ", tiles", ", engine's choice"};
    state.SetLabel(std::string(kSpreadNames[spread]) + ways[way]);
    for (auto _ : state) {
        Grid g(kTriNodes, kTriNodes, 0, kSide, 0, kSide);
        detail::GridTriangulation(pts, g, 0, way == 0 ? 0 : detail::kTriangulationTilePoints,
                                  way == 1 ? detail::TileChoice::Always
                                           : detail::TileChoice::WhereTheyPay);
        benchmark::DoNotOptimize(g.z.data());
    }
    const auto assessed = detail::AssessTiles(pts);
    state.counters["crowding"] = assessed.crowding;
    state.counters["hole"] = assessed.hole;
    state.counters["aroundHoles"] = assessed.aroundHoles;
}

void BM_Kriging(benchmark::State& state) {
    InMemory(state, TheData().krig, kAlgKriging, kKrigNodes);
}

void BM_KrigingFileToFile(benchmark::State& state) {
    const Data& d = TheData();
    FileToFile(state, d.krigTxt, kAlgKriging, kKrigNodes, d.Out("krig.grd"));
}

// About as many points on a 316 x 316 lattice, nodes at the cells' centres: every node
// has points at equal distances, whose order the k-d tree settles, the slower way.
void BM_KrigingLattice(benchmark::State& state) {
    constexpr int kSideCount = 316;
    std::vector<XYZ> pts;
    for (int j = 0; j < kSideCount; ++j)
        for (int i = 0; i < kSideCount; ++i)
            pts.push_back({1.0 * i, 1.0 * j, Height(3.0 * i, 3.0 * j)});
    GridDataOptions o;
    o.Algorithm = kAlgKriging;
    for (auto _ : state) {
        Grid g(kSideCount - 1, kSideCount - 1, 0.5, kSideCount - 1.5, 0.5, kSideCount - 1.5);
        detail::GridKriging(pts, o, g);
        benchmark::DoNotOptimize(g.z.data());
    }
}

}  // namespace

BENCHMARK(BM_Triangulation)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_TriangulationFileToFile)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_TriangulationSpread)
    ->ArgsProduct({{kUniform, kClustered, kThin, kLines, kHorseshoe, kTwoPatches, kPatchwork, kLake,
                     kScanLines},
                    {0, 1, 2}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime()  // CPU: all threads together
    ->Iterations(3);
// Kriging's CPU: all threads together
BENCHMARK(BM_Kriging)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime()
    ->Iterations(3);
BENCHMARK(BM_KrigingFileToFile)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime()
    ->Iterations(3);
BENCHMARK(BM_KrigingLattice)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime()
    ->Iterations(3);

BENCHMARK_MAIN();
