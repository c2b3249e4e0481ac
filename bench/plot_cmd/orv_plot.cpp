// orv-plot: one map of a grid file drawn into a 1000 x 1000 image file, as its own
// process, for comparing whole processes with gdaldem hillshade and gdal_contour
// (bench/plotrender.cpp). Not installed, not part of the program.
//
//   orv-plot relief|contour|image|surface in.grd out.bmp [contour interval]
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <optional>
#include <string>

#include "engine/grid/gridfile.h"
#include "engine/plot/render.h"

using namespace orv::engine;

int main(int argc, char** argv) {
    if (argc < 4 || argc > 5) {
        std::fprintf(stderr, "usage: orv-plot relief|contour|image|surface in.grd out.bmp [interval]\n");
        return 2;
    }
    const std::string kind = argv[1];
    plot::MapType type;
    if (kind == "relief") type = plot::MapType::Relief;
    else if (kind == "contour") type = plot::MapType::Contour;
    else if (kind == "image") type = plot::MapType::Image;
    else if (kind == "surface") type = plot::MapType::Surface;
    else {
        std::fprintf(stderr, "orv-plot: unknown map type %s\n", argv[1]);
        return 2;
    }
    // Painting into an image needs no GUI application, text does: the fonts of the
    // contour labels come through the platform's font database.
    std::optional<QGuiApplication> app;
    if (type == plot::MapType::Contour) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        app.emplace(argc, argv);
    }
    try {
        auto map = std::make_shared<plot::Map>(type, std::make_shared<const Grid>(ReadGridFile(argv[2])),
                                               argv[2]);
        if (argc == 5) {
            const double step = std::atof(argv[4]);
            const double first = std::ceil(map->ZMin() / step) * step;
            map->Overlays(1).SetLevels(first, step,
                                       static_cast<int>(std::floor((map->ZMax() - first) / step)) + 1);
        }
        const QSize size(1000, 1000);
        // Opaque: the BMP writer takes this format as it stands, where an image with an
        // alpha channel is first copied whole into another format.
        QImage img(size, QImage::Format_RGB32);
        // 96 dots an inch, as an image made under the GUI application is stamped, so that
        // the file is the same whether or not one runs.
        img.setDotsPerMeterX(3780);
        img.setDotsPerMeterY(3780);
        img.fill(Qt::white);
        {
            QPainter p(&img);
            plot::RenderMap(p, *map, plot::PageView::Fit(map->GetBox(), size, 0), size);
        }
        if (!img.save(QString::fromLocal8Bit(argv[3]))) {
            std::fprintf(stderr, "orv-plot: cannot write %s\n", argv[3]);
            return 1;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "orv-plot: %s\n", e.what());
        return 1;
    }
    return 0;
}
