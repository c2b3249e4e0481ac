// Reading an x, y, z point list into the CSV viewer's grid, against one plain read of the
// same file (`cat` as a process, and a block read in process). The goal: within 5x of
// `cat`. The viewer's 1990 x 1990 scan is timed too, and so is writing a grid of the
// read's size alone: the first touch of its fresh memory is a floor for the read.
// A list of the same points on one line (no line end at all) is timed against the list
// one point per line: the read's time grows with the file, not with its lines' length.
// A summary of the ratios is printed at the end.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

#include "csvview/core/csvgrid.h"
#include "shared/parallel.h"

namespace fs = std::filesystem;

namespace {

// A scan of n x n points at 0.025 spacing, heights with six decimals, CR LF line ends,
// as a scanner writes them.
// With `oneLine`, the points follow one another on a single line, a blank between two.
struct PointFile {
    std::string path;
    std::uintmax_t bytes = 0;
    explicit PointFile(int n, bool oneLine = false) {
        const fs::path dir = fs::temp_directory_path();
        path = (dir / ("orv-bench-csvread-" + std::to_string(::getpid()) + "-" + std::to_string(n) +
                       (oneLine ? "-one-line" : "") + ".csv"))
                   .string();
        std::FILE* f = std::fopen(path.c_str(), "wb");
        if (!f) return;
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i) {
                const double x = i * 0.025, y = j * 0.025;
                const double z = 2.0 + 0.3 * std::sin(x * 0.7) * std::cos(y * 0.5) + 1e-6 * (i % 7);
                std::fprintf(f, oneLine ? "%.3f,%.3f,%.6f " : "%.3f,%.3f,%.6f\r\n", x, y, z);
            }
        std::fclose(f);
        bytes = fs::file_size(path);
    }
    ~PointFile() {
        std::error_code ec;
        fs::remove(path, ec);
    }
};

const PointFile& FileOf(int n, bool oneLine = false) {
    static std::map<std::pair<int, bool>, PointFile> files;
    auto it = files.find({n, oneLine});
    if (it == files.end())
        it = files.try_emplace({n, oneLine}, n, oneLine).first;
    return it->second;
}

std::map<std::string, double>& Seconds() {
    static std::map<std::string, double> s;
    return s;
}

// Times each iteration with a wall clock and keeps the best for the summary: on a
// machine shared with other work the least time is the one least disturbed, for both
// sides alike.
template <class F>
void Timed(benchmark::State& state, const std::string& key, F&& body) {
    double best = 1e300;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        if (!body()) {
            state.SkipWithError((key + " failed").c_str());
            break;
        }
        const double s =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        state.SetIterationTime(s);
        best = std::min(best, s);
    }
    if (state.iterations() > 0) Seconds()[key] = best;
}

std::string Key(const char* what, int n) {
    return std::string(what) + "." + std::to_string(n);
}

void BM_Cat(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const PointFile& f = FileOf(n);
    const std::string cmd = "cat '" + f.path + "' >/dev/null";
    Timed(state, Key("cat", n), [&] { return std::system(cmd.c_str()) == 0; });
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(f.bytes));
}

void BM_PlainRead(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const PointFile& f = FileOf(n);
    std::vector<char> block(1 << 16);
    Timed(state, Key("plain", n), [&] {
        std::FILE* in = std::fopen(f.path.c_str(), "rb");
        if (!in) return false;
        std::size_t sum = 0, got = 0;
        while ((got = std::fread(block.data(), 1, block.size(), in)) > 0)
            sum += static_cast<unsigned char>(block[got - 1]);
        std::fclose(in);
        benchmark::DoNotOptimize(sum);
        return true;
    });
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(f.bytes));
}

void BM_ReadPointList(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const PointFile& f = FileOf(n);
    Timed(state, Key("points", n), [&] {
        std::vector<orv::XYZPoint> p = orv::ReadPointList(f.path);
        benchmark::DoNotOptimize(p.data());
        return p.size() == static_cast<std::size_t>(n) * n;
    });
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(f.bytes));
}

void BM_ReadCSVGrid(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const PointFile& f = FileOf(n);
    Timed(state, Key("grid", n), [&] {
        orv::CSVReadResult r = orv::ReadCSVGrid(f.path, false, orv::GridSizeRule::Minimum);
        benchmark::DoNotOptimize(r.Grid.cells.data());
        return r.Grid.nx == n + 2 && r.Grid.ny == n + 2;
    });
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(f.bytes));
}

// The same grid read from the list written on one line.
void BM_ReadCSVGridOneLine(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const PointFile& f = FileOf(n, true);
    Timed(state, Key("oneline", n), [&] {
        orv::CSVReadResult r = orv::ReadCSVGrid(f.path, false, orv::GridSizeRule::Minimum);
        benchmark::DoNotOptimize(r.Grid.cells.data());
        return r.Grid.nx == n + 2 && r.Grid.ny == n + 2;
    });
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(f.bytes));
}

// The grid of the read (the points and an empty border) made and every cell written
// once, its rows on all threads, as the read writes it: the floor of the read.
void BM_GridAlone(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Timed(state, Key("alloc", n), [&] {
        orv::XYZMatrix m = orv::XYZMatrix::Unset(n + 2, n + 2);
        orv::parallel_for(static_cast<std::size_t>(m.ny), [&](std::size_t row) {
            for (int c = 1; c <= m.nx; ++c)
                m(c, static_cast<int>(row) + 1) = orv::XYZPoint{1.0 * c, 1.0 * row, 2.0};
        });
        benchmark::DoNotOptimize(m.cells.data());
        return true;
    });
}

void Ratio(const char* what, const std::string& ours, const std::string& theirs) {
    const auto& s = Seconds();
    if (!s.count(theirs) || !s.count(ours)) return;
    std::printf("  %-48s %8.3f s / %7.3f s = %6.1fx\n", what, s.at(ours), s.at(theirs),
                s.at(ours) / s.at(theirs));
}

}  // namespace

BENCHMARK(BM_Cat)
    ->Arg(1000)
    ->Arg(1990)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(10);
BENCHMARK(BM_PlainRead)
    ->Arg(1000)
    ->Arg(1990)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(10);
BENCHMARK(BM_ReadPointList)
    ->Arg(1000)
    ->Arg(1990)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(8);
BENCHMARK(BM_ReadCSVGrid)
    ->Arg(1000)
    ->Arg(1990)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(8);
// About 40 MB each way.
BENCHMARK(BM_ReadCSVGrid)->Arg(1400)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_ReadCSVGridOneLine)
    ->Arg(1400)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(5);
BENCHMARK(BM_GridAlone)
    ->Arg(1000)
    ->Arg(1990)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(8);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf(
        "\nRead into the grid against one plain read of the same file, best run of each"
        " (ours / theirs; goal: at most 5x cat):\n");
    for (int n : {1000, 1990}) {
        const std::string pts = std::to_string(n) + " x " + std::to_string(n);
        Ratio((pts + ": read into the grid / cat").c_str(), Key("grid", n), Key("cat", n));
        Ratio((pts + ": read into the grid / block read").c_str(), Key("grid", n), Key("plain", n));
        Ratio((pts + ": points only / cat").c_str(), Key("points", n), Key("cat", n));
        Ratio((pts + ": writing the grid alone / cat").c_str(), Key("alloc", n), Key("cat", n));
    }
    Ratio("1400 x 1400: all on one line / one point a line (goal: at most 1.5x)",
          Key("oneline", 1400), Key("grid", 1400));
    return 0;
}
