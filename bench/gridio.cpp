// Reading and writing large grids (2001 x 2001), timed in process: the engine's
// readers and writers called directly, without starting a process. For our copy
// against gdal_translate's, whole process against whole process, run
// bench/compare.py.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

#include "bench_support.h"
#include "engine/data/datafile.h"
#include "engine/grid/gridfile.h"
#include "engine/ops/convert.h"

using namespace orv::engine;

namespace {

// Side of the test grid: 2001 x 2001 = 4,004,001 cells, the count that SetItemsProcessed reports
// for each iteration.
constexpr int kN = 2001;

// Builds one input surface and writes it once in both binary formats into a scratch folder, where
// the benchmarks' output files also go.
struct Files {
    orv::bench::ScratchFolder dir{"gridio"};
    std::string dsrb, dsbb;
    Files() {
        Grid g(kN, kN, 0, 20, 0, 20, 0.0);
        // A smooth sine-cosine product, so every value lies between -3 and 3.
        for (int r = 0; r < kN; ++r)
            for (int c = 0; c < kN; ++c)
                g.at(c, r) = std::sin(c * 0.01) * std::cos(r * 0.013) * 3;
        // Blanks a block of 200 rows by 300 columns (rows 900 to 1099, columns 0 to 299), so
        // reading and writing also pass through blank cells.
        for (int r = 900; r < 1100; ++r)
            for (int c = 0; c < 300; ++c)
                g.at(c, r) = kBlank;
        dsrb = dir.File("in7.grd");
        dsbb = dir.File("in6.grd");
        WriteGridFile(dsrb, g, GridFormat::DSRB);
        WriteGridFile(dsbb, g, GridFormat::DSBB);
    }
    std::string out(const char* name) const { return dir.File(name); }
};

const Files& TheFiles() {
    // Built on the first call, before any timing loop starts, so writing the inputs is never
    // timed.
    static Files f;
    return f;
}

void BM_ReadWrite(benchmark::State& state, GridFormat f) {
    const Files& fl = TheFiles();
    // Reads and writes the same format, so each captured variant times one format end to end.
    const std::string& in = f == GridFormat::DSRB ? fl.dsrb : fl.dsbb;
    // Every iteration overwrites the same output file.
    std::string out = fl.out("ours.grd");
    for (auto _ : state) {
        Grid g = ReadGridFile(in);
        WriteGridFile(out, g, f);
        // Passing the cells' address to DoNotOptimize keeps the read grid in use, so neither the
        // read nor the write can be left out.
        benchmark::DoNotOptimize(g.z.data());
    }
    state.SetItemsProcessed(state.iterations() * kN * kN);
}

void BM_Read(benchmark::State& state, GridFormat f) {
    const Files& fl = TheFiles();
    const std::string& in = f == GridFormat::DSRB ? fl.dsrb : fl.dsbb;
    for (auto _ : state) {
        // Timing the read alone lets the writing cost be taken as the difference from
        // BM_ReadWrite.
        Grid g = ReadGridFile(in);
        benchmark::DoNotOptimize(g.z.data());
    }
}

// A grid to XYZ text (4 million lines) and that text read back as x, y, z columns.
void BM_ConvertToXYZ(benchmark::State& state) {
    const Files& fl = TheFiles();
    std::string out = fl.out("ours.xyz");
    for (auto _ : state)
        GridConvert({.InGrid = fl.dsrb, .OutGrid = out, .out = {.xyz = true}});
    state.SetItemsProcessed(state.iterations() * kN * kN);
}

void BM_ReadXYZColumns(benchmark::State& state) {
    const Files& fl = TheFiles();
    std::string out = fl.out("read.xyz");
    // The XYZ text is written once, outside the loop, so only the column read is timed; 0, 1 and 2
    // are its first three columns.
    GridConvert({.InGrid = fl.dsrb, .OutGrid = out, .out = {.xyz = true}});
    for (auto _ : state) {
        auto pts = ReadXYZColumns(out, 0, 1, 2);
        benchmark::DoNotOptimize(pts.data());
    }
    state.SetItemsProcessed(state.iterations() * kN * kN);
}

}  // namespace

// Real time is reported because file reading and writing spend time waiting, which CPU time would
// not count.
BENCHMARK(BM_ConvertToXYZ)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadXYZColumns)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_ReadWrite, DSRB, GridFormat::DSRB)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_ReadWrite, DSBB, GridFormat::DSBB)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_Read, DSRB, GridFormat::DSRB)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Read, DSBB, GridFormat::DSBB)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
