// Point-cloud tools: nearest distance between two clouds (against a plain k-d tree query,
// the cube search it must agree with, and CloudCompare's cloud-to-cloud distance when
// installed), the coloured VRML matching at a million points, and the blanking outline's
// stray-point worst case.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nanoflann.hpp>
#include <random>

#include "pointcloud/core/colourvrml.h"
#include "pointcloud/core/nearest.h"
#include "pointcloud/core/outline.h"
#include "pointcloud/core/pointfile.h"

namespace orv {
namespace {

namespace fs = std::filesystem;

// Enamel-like: a gently domed surface on a jittered grid of spacing s, and a second one
// 50 spacings beneath it.
constexpr double kSpacing = 0.02;
std::vector<XYZPoint> Dome(int side, double drop, unsigned seed) {
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> j(-0.3 * kSpacing, 0.3 * kSpacing);
    std::vector<XYZPoint> p;
    p.reserve(static_cast<std::size_t>(side) * side);
    const double c = side * kSpacing / 2;
    for (int i = 0; i < side; ++i)
        for (int k = 0; k < side; ++k) {
            const double x = i * kSpacing + j(gen), y = k * kSpacing + j(gen);
            const double r2 = (x - c) * (x - c) + (y - c) * (y - c);
            p.push_back({x, y, 2.0 - 0.05 * r2 - drop});
        }
    return p;
}
const std::vector<XYZPoint>& Top() {
    static const auto p = Dome(316, 0, 1);  // 99,856 points
    return p;
}
const std::vector<XYZPoint>& Beneath() {
    static const auto p = Dome(316, 50 * kSpacing, 2);
    return p;
}

void BM_NearestDistances(benchmark::State& state) {
    Progress quiet;
    for (auto _ : state)
        benchmark::DoNotOptimize(NearestDistances(Top(), Beneath(), 0.25, quiet));
    state.counters["us_per_query"] = benchmark::Counter(
        static_cast<double>(Top().size()) * state.iterations() / 1e6,
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_NearestDistances)->Unit(benchmark::kMillisecond)->UseRealTime();

// A plain nearest-neighbour query per point on a k-d tree of the second cloud.
struct Adaptor {
    const std::vector<XYZPoint>& p;
    std::size_t kdtree_get_point_count() const { return p.size(); }
    double kdtree_get_pt(std::size_t i, std::size_t d) const { return d == 0 ? p[i].x : d == 1 ? p[i].y : p[i].z; }
    template <class B>
    bool kdtree_get_bbox(B&) const { return false; }
};
void BM_PlainKdTreeQuery(benchmark::State& state) {
    using Tree = nanoflann::KDTreeSingleIndexAdaptor<nanoflann::L2_Simple_Adaptor<double, Adaptor>, Adaptor, 3, std::uint32_t>;
    for (auto _ : state) {
        Adaptor a{Beneath()};
        Tree tree(3, a, nanoflann::KDTreeSingleIndexAdaptorParams(16));
        double sum = 0;
        for (const auto& p : Top()) {
            const double q[3] = {p.x, p.y, p.z};
            std::uint32_t i;
            double d2;
            tree.knnSearch(q, 1, &i, &d2);
            sum += d2;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.counters["us_per_query"] = benchmark::Counter(
        static_cast<double>(Top().size()) * state.iterations() / 1e6,
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PlainKdTreeQuery)->Unit(benchmark::kMillisecond)->UseRealTime();

// Whole processes side by side: files in, files out.
const fs::path& CloudFiles() {
    static const fs::path dir = [] {
        fs::path d = fs::temp_directory_path() / "orv_bench_pointcloud";
        fs::create_directories(d);
        WritePointFile((d / "top.txt").string(), Top(), PointFileForm::Comma);
        WritePointFile((d / "beneath.txt").string(), Beneath(), PointFileForm::Comma);
        return d;
    }();
    return dir;
}

void BM_EnamelThicknessTool(benchmark::State& state) {
    const fs::path d = CloudFiles();
    for (auto _ : state) {
        const auto a = ReadPointText((d / "top.txt").string()).points;
        const auto b = ReadPointText((d / "beneath.txt").string()).points;
        Progress quiet;
        const NearestResult r = NearestDistances(a, b, 0.25, quiet);
        WriteNearestLog((d / "top_temp.txt").string(), r);
        WriteNearestDistanceFile((d / "top_dist.txt").string(), a, r);
    }
}
BENCHMARK(BM_EnamelThicknessTool)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CloudCompareC2C(benchmark::State& state) {
    if (std::system("command -v CloudCompare > /dev/null 2>&1") != 0) {
        state.SkipWithError("CloudCompare is not installed (Debian package cloudcompare)");
        return;
    }
    const fs::path d = CloudFiles();
    const std::string cmd = "cd " + d.string() +
                            " && QT_QPA_PLATFORM=offscreen CloudCompare -SILENT -NO_TIMESTAMP "
                            "-C_EXPORT_FMT ASC -O top.txt -O beneath.txt -C2C_DIST > cc.log 2>&1";
    for (auto _ : state)
        if (std::system(cmd.c_str()) != 0) state.SkipWithError("CloudCompare failed: see cc.log");
}
BENCHMARK(BM_CloudCompareC2C)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// Coloured VRML: a million points against a million-vertex mesh (1000 x 1000 grid, about
// two million triangles), the points in shuffled order (the linear search's worst case).
const fs::path& MeshFile() {
    static const fs::path f = [] {
        fs::path p = fs::temp_directory_path() / "orv_bench_mesh.wrl";
        std::ofstream o(p, std::ios::binary);
        o << "#VRML V2.0 utf8\nShape {\n geometry IndexedFaceSet {\n  coord Coordinate {\n   point [\n";
        char buf[96];
        for (int i = 0; i < 1000; ++i)
            for (int j = 0; j < 1000; ++j) {
                std::snprintf(buf, sizeof buf, "%.3f %.3f %.4f,\n", j * 0.01, i * 0.01, 0.001 * ((i * 7 + j * 3) % 100));
                o << buf;
            }
        o << "   ]\n  }\n  coordIndex [\n";
        for (int i = 0; i + 1 < 1000; ++i)
            for (int j = 0; j + 1 < 1000; ++j) {
                const int v = i * 1000 + j;
                o << v << ',' << v + 1 << ',' << v + 1000 << ",-1,\n" << v + 1 << ',' << v + 1001 << ',' << v + 1000 << ",-1,\n";
            }
        o << "  ]\n  solid TRUE\n }\n}\n";
        return p;
    }();
    return f;
}

void BM_ColouredVrml1M(benchmark::State& state) {
    const PolygonFile poly = ReadPolygonFile(MeshFile().string());
    std::vector<XYZPoint> points = poly.vertices;
    std::vector<double> t(points.size());
    std::mt19937 gen(5);
    std::shuffle(points.begin(), points.end(), gen);
    std::uniform_real_distribution<double> jitter(-0.0003, 0.0003);
    for (std::size_t n = 0; n < points.size(); ++n) {
        points[n].x += jitter(gen);
        t[n] = 0.1 * static_cast<double>(n % 17);
    }
    std::size_t bytes = 0;
    Progress quiet;
    for (auto _ : state) {
        const auto match = MatchPointsToVertices(points, poly.vertices, quiet);
        bytes = ColouredVrmlText(poly, points, t, match, {}).size();
    }
    state.counters["points"] = static_cast<double>(points.size());
    state.counters["faces"] = static_cast<double>(poly.faces.size());
    state.counters["MB_written"] = static_cast<double>(bytes) / 1e6;
}
BENCHMARK(BM_ColouredVrml1M)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

void BM_ReadPolygonFile1M(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(ReadPolygonFile(MeshFile().string()));
}
BENCHMARK(BM_ReadPolygonFile1M)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

// Blanking outline, stray points: a ring of 6,731 points 0.14 apart around a circle of
// radius 150 (bin 0.1, so each point reaches only its two neighbours), with stray points
// 0.14 outside it at every third point of the upper arc: the walk steps onto each, finds
// no way on and excludes it (up to the 1,000 allowed). A walk that retraced the outline
// from the start after every dead end would take about dead_ends x half the outline in
// steps; carried on from the step before, it takes the outline plus two steps per dead
// end. And a stray start point with no neighbour: E004 after 1,001 walks.
std::vector<XYZPoint> RingWithStrays(int strays) {
    std::vector<XYZPoint> p;
    const double R = 150;
    const int n = static_cast<int>(2 * M_PI * R / 0.14);
    int placed = 0;
    for (int m = 0; m < n; ++m) {
        const double a = 2 * M_PI * m / n;
        const double cx = std::cos(a), sy = std::sin(a);
        p.push_back({R * cx, R * sy, 0});
        if (placed < strays && m % 3 == 0 && a > 0.05 * M_PI && a < 0.95 * M_PI) {
            // Outward, a little ahead in the clockwise direction of travel.
            p.push_back({(R + 0.14) * cx + 0.02 * sy, (R + 0.14) * sy - 0.02 * cx, 0});
            ++placed;
        }
    }
    return p;
}

void BM_OutlineStrayPoints(benchmark::State& state) {
    const auto pts = RingWithStrays(static_cast<int>(state.range(0)));
    OutlineResult r;
    Progress quiet;
    for (auto _ : state)
        r = TraceOutline(pts, 0.1, PointCloudOutlineRules(), quiet);
    state.counters["closed"] = r.status == OutlineResult::Closed;
    state.counters["outline"] = static_cast<double>(r.outline.size());
    state.counters["dead_ends"] = r.deadEnds;
    state.counters["steps"] = static_cast<double>(r.steps);
}
BENCHMARK(BM_OutlineStrayPoints)->Arg(0)->Arg(200)->Arg(900)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_OutlineStrayStartPoint(benchmark::State& state) {
    auto pts = RingWithStrays(0);
    pts.push_back({0, -160, 0});
    OutlineResult r;
    Progress quiet;
    for (auto _ : state)
        r = TraceOutline(pts, 0.1, PointCloudOutlineRules(), quiet);
    state.counters["e004"] = r.status == OutlineResult::TooManyDeadEnds;
    state.counters["steps"] = static_cast<double>(r.steps);
}
BENCHMARK(BM_OutlineStrayStartPoint)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace orv

BENCHMARK_MAIN();
