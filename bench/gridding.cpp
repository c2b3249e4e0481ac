// Gridding scattered points, side by side with other gridding programs on the
// same points and the same nodes:
//  - triangulation with linear interpolation, 1,000,000 points onto 1001 x 1001
//    nodes, against `gmt surface` and `gdal_grid -a linear`;
//  - ordinary kriging (default neighbourhood: 64 nearest, quadrant-balanced),
//    100,000 points onto 201 x 201 nodes, against SAGA's ordinary kriging with
//    64 nearest points (its variogram estimated from pairs within 100 units,
//    every tenth point, so that the estimate does not dominate).
// Our side is timed twice: the gridding alone, and the whole step as the
// engine runs it (read the text, grid, write the grid file), which is what
// the other programs' times include. Tools that are not installed are skipped.
// A summary of the ratios is printed at the end.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include <unistd.h>

#include "engine/data/datafile.h"
#include "engine/grid/gridfile.h"
#include "engine/gridding/griddata.h"

using namespace orv::engine;
namespace fs = std::filesystem;

namespace {

constexpr int kTriPoints = 1000000;
constexpr int kTriNodes = 1001;
constexpr int kKrigPoints = 100000;
constexpr int kKrigNodes = 201;
constexpr double kSide = 1000.0;

std::map<std::string, double>& Seconds() {
    static std::map<std::string, double> s;
    return s;
}

struct Rng {
    std::uint64_t s;
    double Next() {
        s += 0x9E3779B97F4A7C15ull;
        std::uint64_t z = s;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        z ^= z >> 31;
        return static_cast<double>(z >> 11) * 0x1.0p-53;
    }
};

std::vector<XYZ> MakePoints(int n, std::uint64_t seed) {
    Rng rng{seed};
    std::vector<XYZ> pts(n);
    for (auto& p : pts) {
        const double x = kSide * rng.Next(), y = kSide * rng.Next();
        p = {x, y, 10 * std::sin(x / 50) * std::cos(y / 70) + 0.01 * x};
    }
    return pts;
}

bool Have(const char* probe) {
    return std::system((std::string(probe) + " >/dev/null 2>&1").c_str()) == 0;
}

struct Data {
    fs::path dir;
    std::vector<XYZ> tri, krig;
    std::string triTxt, triVrt, krigTxt, krigShp;
    bool haveSagaShapes = false;

    Data() {
        dir = fs::temp_directory_path() / ("orv-bench-gridding-" + std::to_string(::getpid()));
        fs::create_directories(dir);
        tri = MakePoints(kTriPoints, 1);
        krig = MakePoints(kKrigPoints, 2);
        triTxt = Write("tri.txt", tri, ' ', "");
        Write("tri.csv", tri, ',', "x,y,z");
        triVrt = (dir / "tri.vrt").string();
        std::ofstream(triVrt)
            << "<OGRVRTDataSource><OGRVRTLayer name=\"tri\"><SrcDataSource>"
            << (dir / "tri.csv").string()
            << "</SrcDataSource><GeometryType>wkbPoint</GeometryType>"
               "<GeometryField encoding=\"PointFromColumns\" x=\"x\" y=\"y\" z=\"z\"/>"
               "</OGRVRTLayer></OGRVRTDataSource>\n";
        krigTxt = Write("krig.txt", krig, '\t', "x\ty\tz");
        krigShp = (dir / "krig.shp").string();
        // SAGA grids shapes: converting the text is set-up, not timed.
        if (Have("saga_cmd --version"))
            haveSagaShapes = std::system(("saga_cmd io_shapes 3 -POINTS " + krigShp +
                                          " -HEADLINE 1 -FILENAME " + krigTxt + " >/dev/null 2>&1")
                                             .c_str()) == 0;
    }
    ~Data() {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    std::string Write(const char* name, const std::vector<XYZ>& pts, char sep, const char* header) {
        const std::string path = (dir / name).string();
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
    std::string Out(const char* name) const { return (dir / name).string(); }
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

// Times each iteration with a wall clock and keeps the mean for the summary.
template <class F>
void Timed(benchmark::State& state, const std::string& key, F&& body) {
    double total = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        if (!body()) {
            state.SkipWithError((key + " failed").c_str());
            break;
        }
        const double s =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        state.SetIterationTime(s);
        total += s;
    }
    if (state.iterations() > 0) Seconds()[key] = total / static_cast<double>(state.iterations());
}

void BM_Triangulation(benchmark::State& state) {
    const Data& d = TheData();
    Timed(state, "tri.grid", [&] {
        Grid g = GridPoints(d.tri, Options(kAlgTriangulation, kTriNodes));
        benchmark::DoNotOptimize(g.z.data());
        return true;
    });
}

void BM_TriangulationFileToFile(benchmark::State& state) {
    const Data& d = TheData();
    Timed(state, "tri.files", [&] {
        const auto pts = ReadXYZColumns(d.triTxt, 0, 1, 2);
        const Grid g = GridPoints(pts, Options(kAlgTriangulation, kTriNodes));
        WriteGridFile(d.Out("tri.grd"), g, GridFormat::DSRB);
        return true;
    });
}

void BM_GmtSurface(benchmark::State& state) {
    if (!Have("gmt --version")) {
        state.SkipWithError("gmt not installed");
        return;
    }
    const Data& d = TheData();
    const std::string cmd = "gmt surface " + d.triTxt + " -R0/1000/0/1000 -I1 -G" +
                            d.Out("gmt.nc") + " >/dev/null 2>&1";
    Timed(state, "tri.gmt", [&] { return std::system(cmd.c_str()) == 0; });
}

void BM_GdalGridLinear(benchmark::State& state) {
    if (!Have("gdal_grid --version")) {
        state.SkipWithError("gdal_grid not installed");
        return;
    }
    const Data& d = TheData();
    // Pixel centres on the same nodes: 1001 cells from -0.5 to 1000.5.
    const std::string cmd =
        "gdal_grid -q -a linear -txe -0.5 1000.5 -tye -0.5 1000.5 -outsize 1001 1001 "
        "-ot Float64 -of GTiff -l tri " +
        d.triVrt + " " + d.Out("gdal.tif") + " >/dev/null 2>&1";
    Timed(state, "tri.gdal", [&] { return std::system(cmd.c_str()) == 0; });
}

void BM_Kriging(benchmark::State& state) {
    const Data& d = TheData();
    Timed(state, "krig.grid", [&] {
        Grid g = GridPoints(d.krig, Options(kAlgKriging, kKrigNodes));
        benchmark::DoNotOptimize(g.z.data());
        return true;
    });
}

void BM_KrigingFileToFile(benchmark::State& state) {
    const Data& d = TheData();
    Timed(state, "krig.files", [&] {
        const auto pts = ReadXYZColumns(d.krigTxt, 0, 1, 2);
        const Grid g = GridPoints(pts, Options(kAlgKriging, kKrigNodes));
        WriteGridFile(d.Out("krig.grd"), g, GridFormat::DSRB);
        return true;
    });
}

void BM_SagaKriging(benchmark::State& state) {
    const Data& d = TheData();
    if (!d.haveSagaShapes) {
        state.SkipWithError("saga_cmd not installed (or could not read the points)");
        return;
    }
    const std::string cmd =
        "saga_cmd statistics_kriging 0 -POINTS " + d.krigShp +
        " -FIELD z -TARGET_DEFINITION 0 -TARGET_USER_SIZE 5 -TARGET_USER_XMIN 0 -TARGET_USER_XMAX "
        "1000"
        " -TARGET_USER_YMIN 0 -TARGET_USER_YMAX 1000 -TARGET_USER_COLS 201 -TARGET_USER_ROWS 201"
        " -TARGET_USER_FITS 0 -PREDICTION " +
        d.Out("saga.sdat") +
        " -VAR_MAXDIST 100 -VAR_NCLASSES 20 -VAR_NSKIP 10 -VAR_MODEL \"a + b * x\""
        " -SEARCH_RANGE 0 -SEARCH_RADIUS 100000 -SEARCH_POINTS_ALL 0 -SEARCH_POINTS_MIN 16"
        " -SEARCH_POINTS_MAX 64 >/dev/null 2>&1";
    Timed(state, "krig.saga", [&] { return std::system(cmd.c_str()) == 0; });
}

void Ratio(const char* what, const char* theirs, const char* ours) {
    const auto& s = Seconds();
    if (!s.count(theirs) || !s.count(ours)) return;
    std::printf("  %-52s %8.3f s / %7.3f s = %6.1fx\n", what, s.at(theirs), s.at(ours),
                s.at(theirs) / s.at(ours));
}

}  // namespace

BENCHMARK(BM_Triangulation)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BM_TriangulationFileToFile)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);
BENCHMARK(BM_GmtSurface)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BM_GdalGridLinear)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK(BM_Kriging)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BM_KrigingFileToFile)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BM_SagaKriging)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf(
        "\nSide by side (theirs / ours; file to file where both read text and write a grid):\n");
    Ratio("gmt surface / triangulation, file to file", "tri.gmt", "tri.files");
    Ratio("gmt surface / triangulation, gridding alone", "tri.gmt", "tri.grid");
    Ratio("gdal_grid -a linear / triangulation, file to file", "tri.gdal", "tri.files");
    Ratio("gdal_grid -a linear / triangulation, gridding alone", "tri.gdal", "tri.grid");
    Ratio("SAGA ordinary kriging / kriging, file to file", "krig.saga", "krig.files");
    Ratio("SAGA ordinary kriging / kriging, gridding alone", "krig.saga", "krig.grid");
    return 0;
}
