// Drawing maps of a 2001 x 2001 grid into a 1000 x 1000 image, side by side with
// `gdaldem hillshade` and `gdal_contour -i` (the same interval) on the same grid file.
// Ours is timed three ways: the drawing alone (the grid in memory), file to image in
// this process (read the grid, make the map, draw), and as its own process through
// orv-plot, which is how the GDAL commands are timed (start, read, compute, write, exit).
// Also the redraw of a 1001 x 1001 map after a zoom (the window's repaint), drawing alone.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

#include "bench_support.h"
#include "engine/grid/gridfile.h"
#include "engine/plot/render.h"

using namespace orv::engine;

namespace {

constexpr int kN = 2001;
constexpr double kInterval = 5.0;  // about 25 contour levels over the surface's range
const QSize kImage(1000, 1000);

Grid Rolling(int n) {
    Grid g(n, n, 0, 2000, 0, 2000, 0.0);
    const double s = 2000.0 / (n - 1);
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c)
            g.at(c, r) = 40 * std::sin(c * s * 0.01) * std::cos(r * s * 0.013) + 0.02 * c * s;
    return g;
}

// The surface as a float32 binary grid file, which GDAL reads as well.
struct Files {
    orv::bench::ScratchFolder dir{"plot"};
    std::string grid;
    Files() {
        grid = dir.File("in.grd");
        WriteGridFile(grid, Rolling(kN), GridFormat::DSBB);
    }
    std::string out(const char* name) const { return dir.File(name); }
};

const Files& TheFiles() {
    static Files f;
    return f;
}

std::string PlotCommand() {
    return orv::bench::BesideThisProgram("orv-plot");
}

void RunCommand(benchmark::State& state, const std::string& probe, const std::string& cmd) {
    orv::bench::RunCommand(state, probe, cmd, std::int64_t{kN} * kN);
}

std::shared_ptr<plot::Map> MakeMap(plot::MapType type, std::shared_ptr<const Grid> g) {
    auto m = std::make_shared<plot::Map>(type, std::move(g), "in.grd");
    if (type == plot::MapType::Contour) {
        const double first = std::ceil(m->ZMin() / kInterval) * kInterval;
        m->Overlays(1).SetLevels(first, kInterval,
                                 static_cast<int>(std::floor((m->ZMax() - first) / kInterval)) + 1);
    }
    return m;
}

void Draw(benchmark::State& state, plot::MapType type, int n, double zoom) {
    auto map = MakeMap(type, std::make_shared<const Grid>(Rolling(n)));
    // The whole map fills the image; zoomed, a part of it around its centre does.
    plot::PageView view = plot::PageView::Fit(map->GetBox(), kImage, 0);
    if (zoom > 1) {
        const plot::Box b = map->GetBox();
        const plot::Box part{b.left + b.width * (0.5 - 0.5 / zoom), b.top - b.height * (0.5 - 0.5 / zoom),
                             b.width / zoom, b.height / zoom};
        view = plot::PageView::Fit(part, kImage, 0);
    }
    QImage img(kImage, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        img.fill(Qt::white);
        QPainter p(&img);
        plot::RenderMap(p, *map, view, kImage);
    }
    state.SetItemsProcessed(state.iterations() * n * n);
}

void BM_ReliefDraw2001(benchmark::State& s) { Draw(s, plot::MapType::Relief, kN, 1); }
void BM_ContourDraw2001(benchmark::State& s) { Draw(s, plot::MapType::Contour, kN, 1); }
void BM_ReliefRedrawZoomed1001(benchmark::State& s) { Draw(s, plot::MapType::Relief, 1001, 4); }
void BM_ContourRedrawZoomed1001(benchmark::State& s) { Draw(s, plot::MapType::Contour, 1001, 4); }
void BM_ImageRedrawZoomed1001(benchmark::State& s) { Draw(s, plot::MapType::Image, 1001, 4); }
void BM_SurfaceRedraw1001(benchmark::State& s) { Draw(s, plot::MapType::Surface, 1001, 1); }

// File to image in this process: read the grid, make the map, draw.
void FileToImage(benchmark::State& state, plot::MapType type) {
    const Files& f = TheFiles();
    QImage img(kImage, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        auto map = MakeMap(type, std::make_shared<const Grid>(ReadGridFile(f.grid)));
        img.fill(Qt::white);
        QPainter p(&img);
        plot::RenderMap(p, *map, plot::PageView::Fit(map->GetBox(), kImage, 0), kImage);
    }
    state.SetItemsProcessed(state.iterations() * kN * kN);
}
void BM_ReliefFromFile(benchmark::State& s) { FileToImage(s, plot::MapType::Relief); }
void BM_ContourFromFile(benchmark::State& s) { FileToImage(s, plot::MapType::Contour); }

void BM_ReliefProcess(benchmark::State& state) {
    const Files& f = TheFiles();
    RunCommand(state, "test -x " + PlotCommand(),
               PlotCommand() + " relief " + f.grid + " " + f.out("relief.bmp"));
}
void BM_ContourProcess(benchmark::State& state) {
    const Files& f = TheFiles();
    RunCommand(state, "test -x " + PlotCommand(),
               PlotCommand() + " contour " + f.grid + " " + f.out("contour.bmp") + " " +
                   std::to_string(kInterval));
}

void BM_GdaldemHillshade(benchmark::State& state) {
    const Files& f = TheFiles();
    RunCommand(state, "gdalinfo --version",
               "gdaldem hillshade -q " + f.grid + " " + f.out("gdal_hillshade.tif"));
}
void BM_GdalContour(benchmark::State& state) {
    const Files& f = TheFiles();
    const std::string out = f.out("gdal_contour");
    RunCommand(state, "gdalinfo --version",
               "rm -f " + out + ".* && gdal_contour -q -i " + std::to_string(kInterval) + " " +
                   f.grid + " " + out + ".shp");
}

}  // namespace

BENCHMARK(BM_ReliefDraw2001)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReliefFromFile)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReliefProcess)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GdaldemHillshade)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ContourDraw2001)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ContourFromFile)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ContourProcess)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GdalContour)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReliefRedrawZoomed1001)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ContourRedrawZoomed1001)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ImageRedrawZoomed1001)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SurfaceRedraw1001)->Unit(benchmark::kMillisecond)->UseRealTime();

// Text on the maps needs a GUI application (offscreen: no display).
int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
