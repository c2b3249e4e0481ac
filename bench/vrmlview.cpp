// Reading and drawing a VRML height-grid preview of a large tooth (500 x 500 nodes,
// about half a million triangles): what the CSV viewer asks of the viewer control
// on every file it reads.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <cmath>

#include "platform/vrmlscene.h"
#include "platform/vrmlview.h"

namespace {

// The header text gives xDimension and zDimension as the literal 500, so the height list matches
// the grid only while this count stays 500.
constexpr int kNodes = 500;

const QByteArray& Preview() {
    // Built once per process as a function-local static and shared by both benchmarks, so making
    // the text stays outside every timed loop.
    static const QByteArray text = [] {
        QByteArray t =
            "#VRML V2.0 utf8\r\n\r\nTransform {\r\n   scale 10 10 10\r\n   children [\r\n"
            "      Shape {\r\n         appearance Appearance {\r\n            material Material "
            "{\r\n"
            "               diffuseColor 0 0.25 1.0\r\n               shininess 0.2 } }\r\n"
            "         geometry ElevationGrid {\r\n            xDimension  500 \r\n"
            "            zDimension  500 \r\n            xSpacing 0.025\r\n"
            "            zSpacing 0.025\r\n            creaseAngle 30\r\n            height [\r\n";
        for (int j = 0; j < kNodes; ++j) {
            for (int i = 0; i < kNodes; ++i) {
                // With a step of 0.025, x and y run from -6.25 at index 0 to 6.225 at index 499,
                // matching the xSpacing and zSpacing in the header.
                const double x = i * 0.025 - 6.25, y = j * 0.025 - 6.25;
                const double z = 1.5 * std::exp(-(x * x + y * y) / 8) + 0.1 * std::sin(3 * x);
                // Each height has six significant digits between spaces, and each row of 500 ends
                // with CR LF.
                t += ' ' + QByteArray::number(z, 'g', 6) + ' ';
            }
            t += "\r\n";
        }
        t += "] } } ] }\r\n";
        return t;
    }();
    return text;
}

void BM_ParsePreview(benchmark::State& state) {
    const QByteArray& text = Preview();
    for (auto _ : state) {
        orv::VrmlScene s;
        // Passing the result and the triangle count to DoNotOptimize keeps the parse from being
        // optimised away.
        benchmark::DoNotOptimize(orv::ParseVrml(text, s));
        benchmark::DoNotOptimize(s.triangles.size());
    }
    // The report can then show a throughput for the whole text read on every iteration.
    state.SetBytesProcessed(int64_t(state.iterations()) * text.size());
}
BENCHMARK(BM_ParsePreview)->Unit(benchmark::kMillisecond);

void BM_RenderPreview(benchmark::State& state) {
    // The viewer loads from a path, so the preview is written once to the temporary folder and
    // reused by both render sizes.
    static const QString path = [] {
        const QString p = QDir::temp().filePath("orv_bench_preview.wrl");
        QFile f(p);
        f.open(QIODevice::WriteOnly);
        f.write(Preview());
        return p;
    }();
    orv::VrmlViewer view;
    // Loading is outside the timed loop, so only Render at the given side is measured, for sides
    // of 320 and 800.
    view.LoadFile(path);
    const int side = int(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(view.Render(side, side));
    state.counters["triangles"] = view.TriangleCount();
}
BENCHMARK(BM_RenderPreview)->Arg(320)->Arg(800)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // Set before the QApplication is built, because Qt picks its platform then; offscreen lets the
    // renders run without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
