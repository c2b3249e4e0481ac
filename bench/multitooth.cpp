// Reading a multi-tooth file of 10,000 teeth of 24 x 24 points into the tooth store
// (count pass, then parameters, points, bounds, spacing and gridding of every tooth),
// against one plain block read of the same bytes. The goal: within 5x of the plain read.
// CPU times are of the whole process (every thread).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include <unistd.h>

#include "csvview/core/multitooth.h"

namespace fs = std::filesystem;

namespace {

constexpr int kTeeth = 10000;

// Teeth written as the simulations write them: a name and parameter 11, parameters 1
// to 10, 576 points in columns (heights in eighths, so that no point line holds the
// digits of an end line), an end line.
struct ToothFile {
    std::string path;
    std::uintmax_t bytes = 0;
    ToothFile() {
        path = (fs::temp_directory_path() /
                ("orv-bench-multitooth-" + std::to_string(::getpid()) + ".csv"))
                   .string();
        std::FILE* f = std::fopen(path.c_str(), "wb");
        if (!f) return;
        for (int t = 1; t <= kTeeth; ++t) {
            std::fprintf(f, "\"simulated tooth\",%d\r\n", 1000 + t % 7 * 500);
            std::fprintf(f, "%.5f,%.5f,%d,%d,%.2f,%.2f,%.3f,%.3f,%.3f,%.3f\r\n", 0.00012 * (t % 50),
                         0.0002 * (t % 30), 3 + t % 4, 20 + t % 9, 0.25, 0.5, 0.007, 0.008, 0.009,
                         0.01);
            for (int x = 1; x <= 24; ++x)
                for (int y = 1; y <= 24; ++y) {
                    const double z = 2 + std::sin(0.3 * x + 0.01 * t) * std::cos(0.25 * y);
                    std::fprintf(f, "%d,%d,%.3f\r\n", x, y, std::floor(z * 8) / 8);
                }
            std::fprintf(f, "-999,-999,-999666\r\n");
        }
        std::fclose(f);
        bytes = fs::file_size(path);
    }
    ~ToothFile() {
        std::error_code ec;
        fs::remove(path, ec);
    }
};

const ToothFile& File() {
    static ToothFile f;
    return f;
}

void BM_PlainBlockRead(benchmark::State& state) {
    const ToothFile& f = File();
    std::unique_ptr<char[]> buf(new char[1 << 20]);
    for (auto _ : state) {
        std::FILE* in = std::fopen(f.path.c_str(), "rb");
        std::size_t total = 0, got = 0;
        while ((got = std::fread(buf.get(), 1, 1 << 20, in)) > 0)
            total += got;
        std::fclose(in);
        benchmark::DoNotOptimize(total);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * f.bytes));
}
BENCHMARK(BM_PlainBlockRead)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

// Count pass and read, as the window does them. Dropping the store and the text of the
// iteration before is not part of reading a file: it runs outside the timing and is
// timed on its own below.
void BM_ReadMultiToothFile(benchmark::State& state) {
    const ToothFile& f = File();
    std::int64_t teeth = 0;
    for (auto _ : state) {
        orv::Progress quiet;
        auto count = std::make_unique<orv::ToothFileCount>(orv::CountToothFile(f.path, quiet));
        auto store = std::make_unique<orv::MultiToothStore>();
        orv::MultiToothReadReport report;
        orv::ReadMultiToothFile(f.path, *count, orv::GridSizeRule::Default24, *store, report,
                                quiet);
        teeth = store->NoTeeth();
        benchmark::DoNotOptimize(store->AllTeethZMax);
        state.PauseTiming();
        store.reset();
        count.reset();
        state.ResumeTiming();
    }
    state.counters["teeth"] = static_cast<double>(teeth);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * f.bytes));
}
BENCHMARK(BM_ReadMultiToothFile)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

// The count pass alone (one read of the file, end lines found).
void BM_CountPassOnly(benchmark::State& state) {
    const ToothFile& f = File();
    for (auto _ : state) {
        orv::Progress quiet;
        auto count = std::make_unique<orv::ToothFileCount>(orv::CountToothFile(f.path, quiet));
        benchmark::DoNotOptimize(count->lines);
        state.PauseTiming();
        count.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_CountPassOnly)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

// The read alone, from a count made once (parse, bounds, spacing and grid of every tooth).
void BM_ReadAfterCount(benchmark::State& state) {
    const ToothFile& f = File();
    orv::Progress quiet;
    const orv::ToothFileCount count = orv::CountToothFile(f.path, quiet);
    for (auto _ : state) {
        auto store = std::make_unique<orv::MultiToothStore>();
        orv::MultiToothReadReport report;
        orv::ReadMultiToothFile(f.path, count, orv::GridSizeRule::Default24, *store, report,
                                quiet);
        benchmark::DoNotOptimize(store->AllTeethZMax);
        state.PauseTiming();
        store.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ReadAfterCount)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

// What the read above leaves out: dropping a store of 10,000 teeth and the file's text
// (a window reading a second file drops the first one's store).
void BM_DropStoreAndText(benchmark::State& state) {
    const ToothFile& f = File();
    for (auto _ : state) {
        state.PauseTiming();
        orv::Progress quiet;
        auto count = std::make_unique<orv::ToothFileCount>(orv::CountToothFile(f.path, quiet));
        auto store = std::make_unique<orv::MultiToothStore>();
        orv::MultiToothReadReport report;
        orv::ReadMultiToothFile(f.path, *count, orv::GridSizeRule::Default24, *store, report,
                                quiet);
        state.ResumeTiming();
        store.reset();
        count.reset();
    }
}
BENCHMARK(BM_DropStoreAndText)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
