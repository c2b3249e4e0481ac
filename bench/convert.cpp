// The conversion window's own work on large inputs, each against the time to read or
// write the same bytes once in the same run (the floor):
//   - an ASCII STL of 1,000,000 vertex lines to its distinct vertices ("v.txt", "vt.txt"),
//     the part of "STL to grid" that is ours (the gridding is the engine's, in
//     bench_gridding);
//   - a 2001 x 2001 node export to VRML IndexedFaceSet and to DXF.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bench_support.h"
#include "convert/core/gridexport.h"
#include "convert/core/pointconvert.h"
#include "shared/files.h"

using namespace orv;

namespace {

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

struct Inputs {
    bench::ScratchFolder dir{"convert"};
    std::string stl, nodes;
    std::size_t stlBytes = 0;
    Inputs() {
        // 577 x 577 vertices, two facets per cell: 6 * 576 * 576 = 1,990,656 vertex lines
        // would be too many; 409 x 409 gives 6 * 408 * 408 = 998,784.
        stl = dir.File("s.stl");
        {
            std::FILE* f = std::fopen(stl.c_str(), "wb");
            std::fputs("solid s\r\n", f);
            auto v = [&](int c, int r) {
                std::fprintf(f, "      vertex %.6e %.6e %.6e\r\n", c * 0.01, r * 0.01,
                             std::sin(c * 0.02) * std::cos(r * 0.03));
            };
            for (int r = 0; r < 408; ++r)
                for (int c = 0; c < 408; ++c) {
                    std::fputs("  facet normal 0 0 1\r\n    outer loop\r\n", f);
                    v(c, r), v(c + 1, r), v(c, r + 1);
                    std::fputs(
                        "    endloop\r\n  endfacet\r\n  facet normal 0 0 1\r\n    outer loop\r\n",
                        f);
                    v(c + 1, r), v(c + 1, r + 1), v(c, r + 1);
                    std::fputs("    endloop\r\n  endfacet\r\n", f);
                }
            std::fputs("endsolid s\r\n", f);
            std::fclose(f);
        }
        stlBytes = ReadAll(stl).size();
        nodes = dir.File("n.dat");
        {
            std::FILE* f = std::fopen(nodes.c_str(), "wb");
            for (int r = 0; r < 2001; ++r)
                for (int c = 0; c < 2001; ++c)
                    std::fprintf(f, "%.4f %.4f %.6f\n", c * 0.01, r * 0.01,
                                 (r > 900 && r < 1000 && c < 300)
                                     ? 1.70141e38
                                     : std::sin(c * 0.01) * std::cos(r * 0.013) * 3);
            std::fclose(f);
        }
    }
};

const Inputs& In() {
    static Inputs in;
    return in;
}

void BM_StlFloor_ReadAndWriteBytesOnce(benchmark::State& state) {
    const auto& in = In();
    for (auto _ : state) {
        const std::string text = ReadAll(in.stl);
        WriteWholeFile(in.dir.File("copy.stl"), text, "copy");
    }
}

void BM_StlToDistinctVertices(benchmark::State& state) {
    const auto& in = In();
    std::size_t kept = 0;
    for (auto _ : state) {
        const auto distinct =
            WriteStlVertexFiles(in.stl, in.dir.File("sv.txt"), in.dir.File("svt.txt"));
        kept = distinct.size();
    }
    state.counters["distinct"] = static_cast<double>(kept);
}

std::string g_vrml, g_dxf;

void BM_NodesToVrmlIndexedFaceSet(benchmark::State& state) {
    const auto& in = In();
    for (auto _ : state) {
        VrmlOptions o;
        o.geometry = VrmlGeometry::Polygons;
        o.gridPath = in.nodes;
        g_vrml = VrmlDocument(ReadNodeMatrix(in.nodes), o);
        WriteWholeFile(in.dir.File("n.wrl"), g_vrml, "VRML file");
    }
    state.counters["MB"] = static_cast<double>(g_vrml.size()) / 1e6;
}

void BM_NodesToDxf(benchmark::State& state) {
    const auto& in = In();
    for (auto _ : state) {
        WriteDxfFile(ReadNodeMatrix(in.nodes), "n", in.dir.File("n.dxf"));
    }
    g_dxf = ReadAll(in.dir.File("n.dxf"));
    state.counters["MB"] = static_cast<double>(g_dxf.size()) / 1e6;
}

// The floors of the two writers: read the node export once and write the bytes the
// writer wrote, once.
void BM_VrmlFloor_ReadExportWriteBytesOnce(benchmark::State& state) {
    const auto& in = In();
    if (g_vrml.empty()) state.SkipWithError("run BM_NodesToVrmlIndexedFaceSet first");
    for (auto _ : state) {
        benchmark::DoNotOptimize(ReadAll(in.nodes));
        WriteWholeFile(in.dir.File("copy.wrl"), g_vrml, "copy");
    }
}

void BM_DxfFloor_ReadExportWriteBytesOnce(benchmark::State& state) {
    const auto& in = In();
    if (g_dxf.empty()) state.SkipWithError("run BM_NodesToDxf first");
    for (auto _ : state) {
        benchmark::DoNotOptimize(ReadAll(in.nodes));
        WriteWholeFile(in.dir.File("copy.dxf"), g_dxf, "copy");
    }
}

// Duplicate removal alone on a surface of n distinct vertices (each listed twice) whose
// extent one stray vertex far off stretches, so that the surface falls into a few bins:
// the time must grow with n, not with n squared.
void BM_DistinctVerticesWithAStrayVertex(benchmark::State& state) {
    const auto n = static_cast<std::size_t>(state.range(0));
    std::vector<XYZPoint> v;
    const auto side = static_cast<std::size_t>(std::sqrt(static_cast<double>(n)));
    for (std::size_t i = 0; i < side; ++i)
        for (std::size_t j = 0; j < side; ++j) {
            const XYZPoint p{static_cast<double>(i) * 0.01, static_cast<double>(j) * 0.01,
                             std::sin(static_cast<double>(i + j))};
            v.push_back(p);
            v.push_back(p);
        }
    v.push_back({1e6, 1e6, 0});
    std::size_t kept = 0;
    Progress quiet;
    for (auto _ : state)
        kept = DistinctVertices(v, "stray.stl", quiet).size();
    state.counters["distinct"] = static_cast<double>(kept);
}

}  // namespace

BENCHMARK(BM_DistinctVerticesWithAStrayVertex)
    ->Arg(320000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_StlFloor_ReadAndWriteBytesOnce)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_StlToDistinctVertices)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_NodesToVrmlIndexedFaceSet)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_VrmlFloor_ReadExportWriteBytesOnce)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_NodesToDxf)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DxfFloor_ReadExportWriteBytesOnce)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_MAIN();
