// Pages drawn with QPainter: every map type leaves ink inside its box and none over
// blank nodes; relief follows the light; contours stand at their levels; page and pixel
// positions map back onto the grid's coordinates.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/grid/gridfile.h"
#include "engine/plot/render.h"
#include "shared/numtext.h"
#include "support/tempdir.h"

namespace orv::test {
namespace {

namespace plot = engine::plot;
using engine::Grid;

// z = f(x, y) over x 0..20, y 0..10 on 41 x 21 nodes; the nodes with x < 5 and y < 5
// blank (a quarter of the lower left half).
std::shared_ptr<const Grid> MakeGrid(double (*f)(double, double), bool blankCorner = true) {
    auto g = std::make_shared<Grid>(41, 21, 0.0, 20.0, 0.0, 10.0);
    for (int r = 0; r < g->nRows; ++r)
        for (int c = 0; c < g->nCols; ++c)
            g->at(c, r) = (blankCorner && g->X(c) < 5 && g->Y(r) < 5) ? engine::kBlank
                                                                      : f(g->X(c), g->Y(r));
    return g;
}

double Dome(double x, double y) {
    return 10 - 0.05 * ((x - 10) * (x - 10) + (y - 5) * (y - 5));
}

bool IsWhite(QRgb c) {
    return qRed(c) > 250 && qGreen(c) > 250 && qBlue(c) > 250;
}

// One map drawn alone on a white image.
QImage MapImage(const plot::Map& m, const plot::PageView& view, QSize size) {
    QImage img(size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::white);
    QPainter p(&img);
    plot::RenderMap(p, m, view, size);
    p.end();
    return img;
}

// Pixels that are not white inside the page box `b` (shrunk by `inset` page units).
int Ink(const QImage& img, const plot::PageView& v, const plot::Box& b, double inset = 0.05) {
    const QPointF a = v.ToPixel(b.left + inset, b.top - inset);
    const QPointF c = v.ToPixel(b.Right() - inset, b.Bottom() + inset);
    int n = 0;
    for (int y = static_cast<int>(a.y()); y < static_cast<int>(c.y()); ++y)
        for (int x = static_cast<int>(a.x()); x < static_cast<int>(c.x()); ++x)
            if (!IsWhite(img.pixel(x, y))) ++n;
    return n;
}

// Relief and image maps write their pixels straight into an image the painter draws on
// unchanged. Drawn through an image of another pixel format, or under a clip that cuts
// the map, they must look the same, the clip holding them in.
TEST(PlotRender, RasterMapsTheSameWrittenOrDrawn) {
    plot::Page page;
    for (auto type : {plot::MapType::Relief, plot::MapType::Image}) {
        SCOPED_TRACE(plot::MapTypeName(type));
        auto m = page.AddMap(type, MakeGrid(Dome), "dome.grd");
        const QSize size(300, 200);
        // The map's left part beyond the image's left edge.
        plot::PageView view = plot::PageView::Fit(m->GetBox(), size, 0);
        view.left += m->GetBox().width * 0.3;
        const QImage written = MapImage(*m, view, size);

        QImage other(size, QImage::Format_RGB888);
        other.fill(Qt::white);
        {
            QPainter p(&other);
            plot::RenderMap(p, *m, view, size);
        }
        EXPECT_EQ(other.convertToFormat(QImage::Format_ARGB32_Premultiplied), written);

        QImage clipped(size, QImage::Format_ARGB32_Premultiplied);
        clipped.fill(Qt::white);
        {
            QPainter p(&clipped);
            p.setClipRect(QRect(0, 0, 150, 200));
            plot::RenderMap(p, *m, view, size);
        }
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x)
                ASSERT_EQ(clipped.pixel(x, y), x < 150 ? written.pixel(x, y) : qRgb(255, 255, 255))
                    << x << "," << y;
    }
}

TEST(PlotRender, EveryMapTypeInksItsBoxAndLeavesBlanksClear) {
    plot::Page page;
    const auto grid = MakeGrid(Dome);
    const plot::MapType types[] = {plot::MapType::Relief, plot::MapType::Contour,
                                   plot::MapType::Image, plot::MapType::Surface};
    for (int i = 0; i < 4; ++i) {
        auto m = page.AddMap(types[i], grid, "dome.grd");
        m->Move(18.0 * (i % 2), -18.0 * (i / 2));
        for (int a = 1; a <= m->AxisCount(); ++a) m->Axes(a).SetShowLabels(false);
    }
    const QSize size(1200, 1200);
    const auto view = plot::PageView::Fit(page.Extent(), size);
    const QImage img = plot::RenderPageImage(page, view, size);
    for (const auto& m : page.Maps()) {
        SCOPED_TRACE(plot::MapTypeName(m->Type()));
        const plot::Box b = m->GetBox();
        EXPECT_GT(Ink(img, view, b), 100);
        if (m->IsSurface()) continue;
        // The blank corner: x < 5, y < 5 of 20 x 10, less the cells reaching the first
        // non-blank nodes.
        const plot::Box blank{b.left, b.Bottom() + b.height * 4.5 / 10, b.width * 4.5 / 20,
                              b.height * 4.5 / 10};
        EXPECT_EQ(Ink(img, view, blank, 0.03), 0);
    }
}

// The horizontal light angle runs counterclockwise from east: a cone's slope that faces
// the light is the brightest of the four around its top (east for 0, north for 90, west
// for 180, south for 270), and at 135, the angle the windows pass, the light comes from
// the upper left: the north-west slope is lit and the south-east one lies in shade, so
// a cusp reads as a cusp and not as a pit.
TEST(PlotRender, ReliefIsLitFromTheAngleCounterclockwiseFromEast) {
    auto cone = [](double x, double y) { return 10 - std::hypot(x - 10, y - 5); };
    plot::Page page;
    auto m = page.AddMap(plot::MapType::Relief, MakeGrid(+cone, false), "cone.grd");
    const QSize size(400, 200);
    const auto view = plot::PageView::Fit(m->GetBox(), size, 0);
    auto grey = [&](const QImage& img, double dx, double dy) {
        const auto px = m->MapToPage(10 + dx, 5 + dy);
        return qGray(img.pixel(view.ToPixel((*px)[0], (*px)[1]).toPoint()));
    };
    struct Side {
        const char* name;
        double dx, dy;
    };
    const Side east{"east", 3, 0}, north{"north", 0, 3}, west{"west", -3, 0},
        south{"south", 0, -3}, northWest{"north-west", -2.1, 2.1},
        southEast{"south-east", 2.1, -2.1};
    struct Case {
        double angle;
        Side lit, shaded;
    };
    for (const Case c : {Case{0, east, west}, Case{90, north, south}, Case{180, west, east},
                         Case{270, south, north}, Case{135, northWest, southEast}}) {
        SCOPED_TRACE(c.angle);
        m->Overlays(1).SetHLightAngle(c.angle);
        m->Overlays(1).SetVLightAngle(30);
        const QImage img = MapImage(*m, view, size);
        const int lit = grey(img, c.lit.dx, c.lit.dy);
        const int shaded = grey(img, c.shaded.dx, c.shaded.dy);
        EXPECT_GT(lit, shaded + 60) << c.lit.name << " " << lit << ", " << c.shaded.name << " "
                                    << shaded;
        for (const Side& other : {east, north, west, south})
            EXPECT_GE(lit + 1, grey(img, other.dx, other.dy)) << other.name;
    }
    // A surface's light angle is read the same way (seen from straight above, so that
    // its map points have pixels; slopes of equal height share their colour).
    auto s = page.AddMap(plot::MapType::Surface, MakeGrid(+cone, false), "cone.grd");
    s->SetViewRotation(0);
    s->SetViewTilt(90);
    s->SetViewProjection(plot::kOrthographic);
    s->SetLightZenith(30);
    const auto sview = plot::PageView::Fit(s->GetBox(), size, 0);
    auto sgrey = [&](const QImage& img, const Side& side) {
        const auto px = s->MapToPage(10 + side.dx, 5 + side.dy);
        return qGray(img.pixel(sview.ToPixel((*px)[0], (*px)[1]).toPoint()));
    };
    for (const Case c : {Case{0, east, west}, Case{90, north, south},
                         Case{135, northWest, southEast}}) {
        SCOPED_TRACE(c.angle);
        s->SetLightAzimuth(c.angle);
        const QImage img = MapImage(*s, sview, size);
        EXPECT_GT(sgrey(img, c.lit), sgrey(img, c.shaded) + 30)
            << c.lit.name << " " << sgrey(img, c.lit) << ", " << c.shaded.name << " "
            << sgrey(img, c.shaded);
    }
}

// A tilted plane has one slope everywhere, so its relief is one grey: beside the grid's
// edges (one-sided differences), beside blank and non-numeric nodes (one-sided as well,
// never taking the blank value for a height) and in the open alike. Odd nodes stand
// alone, in a row of their own and on the rows next to the edges.
TEST(PlotRender, ReliefOfAPlaneIsOneGreyBesideEdgesAndBlanks) {
    auto g = std::make_shared<Grid>(*MakeGrid(+[](double x, double y) { return 0.3 * x - 0.2 * y; },
                                              false));
    g->at(20, 10) = engine::kBlank;
    g->at(7, 4) = std::nan("");
    g->at(33, 15) = std::numeric_limits<double>::infinity();
    g->at(12, 1) = engine::kBlank;                      // the row next to the bottom edge
    g->at(39, 19) = -std::numeric_limits<double>::infinity();  // next to the top right corner
    plot::Page page;
    auto m = page.AddMap(plot::MapType::Relief, g, "plane.grd");
    const QSize size(410, 210);
    const auto view = plot::PageView::Fit(m->GetBox(), size, 0);
    const QImage img = MapImage(*m, view, size);
    int lo = 255, hi = 0, inked = 0;
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x) {
            const QRgb c = img.pixel(x, y);
            if (IsWhite(c)) continue;
            ++inked;
            lo = std::min(lo, qGray(c));
            hi = std::max(hi, qGray(c));
        }
    EXPECT_GT(inked, size.width() * size.height() * 8 / 10);
    EXPECT_LE(hi - lo, 1) << lo << " .. " << hi;
}

// Contours of a plane stand at the round levels, whichever way the plane rises: along a
// line through a level there is ink, along one half way between two levels there is
// none. The lines run up the map, across it, and slanting (where a cell's corner alone
// can lie beyond a level).
TEST(PlotRender, ContourLinesStandAtTheirLevels) {
    struct Line {
        double x0, y0, x1, y1;  // map coordinates, away from the map's edges
    };
    struct Case {
        const char* name;
        double (*f)(double, double);
        double interval, first;
        Line on, off;  // along a level, and half way between two
    };
    const Case cases[] = {
        {"z = x", [](double x, double) { return x; }, 2, 0, {6, 9, 6, 1}, {7, 9, 7, 1}},
        {"z = -x", [](double x, double) { return -x; }, 2, -20, {12, 9, 12, 1}, {13, 9, 13, 1}},
        {"z = y", [](double, double y) { return y; }, 1, 0, {1, 4, 19, 4}, {1, 4.5, 19, 4.5}},
        {"z = -y", [](double, double y) { return -y; }, 1, -10, {1, 7, 19, 7}, {1, 6.5, 19, 6.5}},
        {"z = x + 0.7 y", [](double x, double y) { return x + 0.7 * y; }, 5, 0, {3.7, 9, 9.3, 1},
         {6.2, 9, 11.8, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        plot::Page page;
        auto m = page.AddMap(plot::MapType::Contour, MakeGrid(c.f, false), "plane.grd");
        EXPECT_EQ(m->Layer().LevelInterval(), c.interval);  // a round step for the range
        EXPECT_EQ(m->Layer().LevelMin(), c.first);
        const QSize size(800, 400);
        const auto view = plot::PageView::Fit(m->GetBox(), size, 0);
        const QImage img = MapImage(*m, view, size);
        // Points along the line with ink within a pixel of them.
        auto inkAlong = [&](const Line& l) {
            int n = 0;
            for (int i = 0; i <= 400; ++i) {
                const double t = i / 400.0;
                const auto pg = m->MapToPage(l.x0 + (l.x1 - l.x0) * t, l.y0 + (l.y1 - l.y0) * t);
                const QPoint q = view.ToPixel((*pg)[0], (*pg)[1]).toPoint();
                bool ink = false;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) ink = ink || !IsWhite(img.pixel(q.x() + dx, q.y() + dy));
                n += ink ? 1 : 0;
            }
            return n;
        };
        EXPECT_GT(inkAlong(c.on), 350);  // a label may break the line
        EXPECT_EQ(inkAlong(c.off), 0);
    }
}

// Cells smaller than a pixel are drawn from a coarser lattice: the lines still stand at
// their levels, and a blank node between the lattice's nodes still breaks its line.
TEST(PlotRender, FineGridContoursKeepLevelsAndBlanks) {
    auto g = std::make_shared<Grid>(1601, 801, 0.0, 20.0, 0.0, 10.0);
    for (int r = 0; r < g->nRows; ++r)
        for (int c = 0; c < g->nCols; ++c) g->at(c, r) = g->X(c);
    // Nodes at x = 5.9875 (just below the level 6), y 4.9875 .. 5.0125.
    for (int r = 399; r <= 401; ++r) g->at(479, r) = engine::kBlank;
    plot::Page page;
    auto m = page.AddMap(plot::MapType::Contour, g, "fine.grd");
    const QSize size(800, 400);  // half a pixel a cell
    const auto view = plot::PageView::Fit(m->GetBox(), size, 0);
    const QImage img = MapImage(*m, view, size);
    auto pixelOf = [&](double x, double y) {
        const auto pg = m->MapToPage(x, y);
        return view.ToPixel((*pg)[0], (*pg)[1]).toPoint();
    };
    auto inkNear = [&](QPoint q) {
        int n = 0;
        for (int dx = -1; dx <= 1; ++dx) n += IsWhite(img.pixel(q.x() + dx, q.y())) ? 0 : 1;
        return n;
    };
    EXPECT_GT(inkNear(pixelOf(6.0, 3.0)), 0);
    EXPECT_GT(inkNear(pixelOf(12.0, 8.0)), 0);
    EXPECT_EQ(inkNear(pixelOf(7.0, 3.0)), 0);
    EXPECT_EQ(inkNear(pixelOf(6.0, 5.0)), 0);  // the blank nodes' gap
}

// A pixel of the view goes to a page point, the page point to the map's coordinates,
// and back, for a map moved on the page; outside every box there is no map.
TEST(PlotRender, PixelsMapToGridCoordinatesAndBack) {
    plot::Page page;
    auto relief = page.AddMap(plot::MapType::Relief, MakeGrid(Dome), "a.grd");
    relief->Move(3.0, -2.0);
    auto surface = page.AddMap(plot::MapType::Surface, MakeGrid(Dome), "b.grd");
    surface->Move(40, 0);
    const QSize size(900, 700);
    const auto view = plot::PageView::Fit(page.Extent(), size);
    for (auto [x, y] : {std::pair{0.0, 0.0}, std::pair{20.0, 10.0}, std::pair{7.3, 2.9}}) {
        const auto pg = relief->MapToPage(x, y);
        const QPointF px = view.ToPixel((*pg)[0], (*pg)[1]);
        const auto back = view.ToPage(px);
        const auto hit = page.MapAt(back[0], back[1]);
        ASSERT_TRUE(hit);
        EXPECT_EQ(hit->map, relief);
        EXPECT_NEAR(hit->x, x, 1e-9);
        EXPECT_NEAR(hit->y, y, 1e-9);
    }
    const plot::Box b = relief->GetBox();
    EXPECT_FALSE(page.MapAt(b.left - 0.01, b.top));
    // A surface in its default view has no map coordinates; seen orthographically from
    // straight above it has.
    const plot::Box s = surface->GetBox();
    const double cx = s.left + s.width / 2, cy = s.top - s.height / 2;
    EXPECT_FALSE(page.MapAt(cx, cy));
    surface->SetViewProjection(plot::kOrthographic);
    surface->SetViewTilt(90);
    surface->SetViewRotation(0);
    const auto p = surface->MapToPage(15.0, 2.5);
    const auto hit = page.MapAt((*p)[0], (*p)[1]);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->map, surface);
    EXPECT_NEAR(hit->x, 15.0, 1e-9);
    EXPECT_NEAR(hit->y, 2.5, 1e-9);
}

// A scale bar stands where it was put, drawn even when its map is out of view.
TEST(PlotRender, ScaleBarDrawnAwayFromItsMap) {
    plot::Page page;
    auto m = page.AddMap(plot::MapType::Relief, MakeGrid(Dome), "dome.grd");
    auto bar = m->AddScaleBar();
    bar->SetCycleSpacing(2.5);
    bar->SetNumCycles(4);  // 10 map units: half the map's width
    bar->SetLeft(m->Left() + 30);
    bar->SetTop(m->Top());
    const plot::Box barBox{bar->Left(), bar->Top(), 10 / m->xMapPerPU(), 0.08};
    const plot::Box view{bar->Left() - 1, bar->Top() + 1, 5, 2};
    const QSize size(500, 200);
    const auto v = plot::PageView::Fit(view, size, 0);
    const QImage img = plot::RenderPageImage(page, v, size);
    ASSERT_LT(m->GetBox().Right(), v.left);  // the map is out of this view
    EXPECT_GT(Ink(img, v, barBox, 0.01), 100);
}

// Nodes that are no number count as blank, and views far in or far out draw without
// fault: a deep zoom onto one cell, a map far off the target, the whole page a few
// pixels across.
TEST(PlotRender, ExtremeViewsAndNonFiniteNodes) {
    auto g = std::make_shared<Grid>(*MakeGrid(Dome));
    g->at(30, 10) = std::nan("");
    g->at(31, 10) = -std::numeric_limits<double>::infinity();
    plot::Page page;
    std::vector<std::shared_ptr<plot::Map>> maps;
    for (auto type : {plot::MapType::Relief, plot::MapType::Contour, plot::MapType::Image,
                      plot::MapType::Surface})
        maps.push_back(page.AddMap(type, g, "odd.grd"));
    EXPECT_GT(maps[0]->ZMin(), 0.0);  // the infinity is not the lowest height
    maps[0]->AddScaleBar();
    const QSize size(300, 200);
    const auto corner = maps[0]->MapToPage(15.0, 5.0);
    for (double ppu : {1e-6, 1.0, 1e4, 1e9}) {
        SCOPED_TRACE(ppu);
        for (double shift : {0.0, 1e6}) {
            plot::PageView v{(*corner)[0] + shift, (*corner)[1], ppu};
            const QImage img = plot::RenderPageImage(page, v, size);
            EXPECT_EQ(img.size(), size);
        }
    }
    // Zoomed onto the cells around the two odd nodes of the relief, they stay clear.
    plot::Page one;
    auto relief = one.AddMap(plot::MapType::Relief, g, "odd.grd");
    const auto p = relief->MapToPage(15.25, 5.0);
    const plot::PageView v{(*p)[0] - 0.5, (*p)[1] + 0.5, 200};
    const QImage img = plot::RenderPageImage(one, v, QSize(200, 200));
    EXPECT_TRUE(IsWhite(img.pixel(v.ToPixel((*p)[0], (*p)[1]).toPoint())));
    // A billion pixels an inch: the map's box lies far beyond the target on every side
    // and still fills it.
    const auto q = relief->MapToPage(12.0, 7.0);
    const QImage deep = plot::RenderPageImage(one, plot::PageView{(*q)[0], (*q)[1], 1e9}, QSize(20, 20));
    EXPECT_FALSE(IsWhite(deep.pixel(10, 10)));
}

// ---- a map drawn from its whole grid

// A 2001 x 2001 grid with a blank disc and scattered blank nodes, as a file the way a
// window plots it (Page::AddMapOfFile). No node lies on a contour level: gdal_contour moves
// such a node off its level, where a map draws the line through it.
std::string WriteWideGrid(const TempDir& dir) {
    Grid g(2001, 2001, 0.0, 2000.0, 0.0, 2000.0);
    for (int r = 0; r < g.nRows; ++r)
        for (int c = 0; c < g.nCols; ++c) {
            const double x = g.X(c), y = g.Y(r);
            const bool blank = std::hypot(x - 1400, y - 600) < 90 || (c % 97 == 13 && r % 89 == 7);
            g.at(c, r) = blank ? engine::kBlank
                               : 50 * std::sin(x / 150) * std::cos(y / 190) + 0.01 * x +
                                     3e-6 * (x - 700) * (y - 1200) + 0.0123;
        }
    engine::WriteGridFile(dir.file("wide.grd"), g, engine::GridFormat::DSRB);
    return dir.file("wide.grd");
}

// Segments of one level in buckets of 1 x 1 map units, for the nearest piece to a point.
class Buckets {
  public:
    void Add(double x0, double y0, double x1, double y1) {
        const Seg s{x0, y0, x1, y1};
        for (long bx = Cell(std::min(x0, x1)); bx <= Cell(std::max(x0, x1)); ++bx)
            for (long by = Cell(std::min(y0, y1)); by <= Cell(std::max(y0, y1)); ++by)
                cells_[Key(bx, by)].push_back(s);
    }
    double Nearest(double x, double y) const {
        double best = std::numeric_limits<double>::infinity();
        for (long bx = Cell(x) - 1; bx <= Cell(x) + 1; ++bx)
            for (long by = Cell(y) - 1; by <= Cell(y) + 1; ++by) {
                const auto it = cells_.find(Key(bx, by));
                if (it == cells_.end()) continue;
                for (const Seg& s : it->second) best = std::min(best, Distance(s, x, y));
            }
        return best;
    }

  private:
    struct Seg {
        double x0, y0, x1, y1;
    };
    static long Cell(double v) { return static_cast<long>(std::floor(v)); }
    static long long Key(long bx, long by) { return bx * 100000LL + by; }
    static double Distance(const Seg& s, double x, double y) {
        const double dx = s.x1 - s.x0, dy = s.y1 - s.y0, len = dx * dx + dy * dy;
        const double t = len > 0 ? std::clamp(((x - s.x0) * dx + (y - s.y0) * dy) / len, 0.0, 1.0) : 0;
        return std::hypot(s.x0 + t * dx - x, s.y0 + t * dy - y);
    }
    std::unordered_map<long long, std::vector<Seg>> cells_;
};

// The lines of gdal_contour's GeoJSON output by level (its "level" attribute).
std::map<double, std::vector<std::vector<std::array<double, 2>>>> ReadGdalLines(
    const std::string& path) {
    std::ifstream in(path);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::map<double, std::vector<std::vector<std::array<double, 2>>>> out;
    for (std::size_t at = text.find("\"level\""); at != std::string::npos;
         at = text.find("\"level\"", at + 1)) {
        const double level = std::strtod(text.c_str() + text.find(':', at) + 1, nullptr);
        std::size_t p = text.find("\"coordinates\"", at);
        p = text.find('[', p) + 1;
        std::vector<std::array<double, 2>> line;
        while (true) {
            p = text.find_first_of("[]", p);
            if (text[p] == ']') break;
            char* end = nullptr;
            const double x = std::strtod(text.c_str() + p + 1, &end);
            const double y = std::strtod(text.c_str() + text.find(',', end - text.c_str()) + 1, &end);
            line.push_back({x, y});
            p = text.find(']', end - text.c_str()) + 1;
        }
        out[level].push_back(std::move(line));
    }
    return out;
}

// Contours of a 2001 x 2001 grid drawn 4000 pixels across lie where gdal_contour's lie,
// both ways, to 1e-5 of a node spacing: the map draws from the whole grid, not from a
// coarser lattice of it (that put them up to half a spacing off), and its lines reach every
// cell whose corners all have heights.
TEST(PlotRender, ContoursOfALargeGridLieWhereGdalContoursDo) {
    if (std::system("command -v gdal_contour > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "gdal_contour is not installed";
    TempDir dir;
    const std::string path = WriteWideGrid(dir);
    plot::Page page;
    const auto m = page.AddMapOfFile(plot::MapType::Contour, path);
    const QSize size(4000, 4000);
    const auto view = plot::PageView::Fit(m->GetBox(), size, 0);
    const auto ours = plot::ContourLines(*m, view, size);
    const double first = m->Layer().LevelMin(), step = m->Layer().LevelInterval();

    const std::string out = dir.file("gdal.geojson");
    const std::string cmd = "gdal_contour -q -a level -i " + FormatGeneral(step) + " -f GeoJSON " +
                            path + " " + out;
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    const auto gdal = ReadGdalLines(out);
    const Grid& g = m->DrawnGrid();
    auto hasBlankNear = [&](double x, double y) {
        const int c = static_cast<int>(std::floor(x)), r = static_cast<int>(std::floor(y));
        for (int dr = -1; dr <= 2; ++dr)
            for (int dc = -1; dc <= 2; ++dc) {
                const int cc = std::clamp(c + dc, 0, g.nCols - 1), rr = std::clamp(r + dr, 0, g.nRows - 1);
                if (engine::IsBlank(g.at(cc, rr))) return true;
            }
        return false;
    };

    std::size_t checked = 0;
    double worstOurs = 0, worstTheirs = 0;
    for (std::size_t k = 0; k < ours.size(); ++k) {
        const double level = first + static_cast<double>(k) * step;
        auto it = gdal.lower_bound(level - 1e-9 * step);
        if (it != gdal.end() && it->first > level + 1e-9 * step) it = gdal.end();
        Buckets theirs, mine;
        if (it != gdal.end())
            for (const auto& line : it->second)
                for (std::size_t i = 1; i < line.size(); ++i)
                    theirs.Add(line[i - 1][0], line[i - 1][1], line[i][0], line[i][1]);
        for (const QLineF& l : ours[k]) {
            const auto a = view.ToPage(l.p1()), b = view.ToPage(l.p2());
            const auto pa = m->PageToMap(a[0], a[1], false), pb = m->PageToMap(b[0], b[1], false);
            mine.Add((*pa)[0], (*pa)[1], (*pb)[0], (*pb)[1]);
            for (const auto& q : {*pa, *pb}) {
                worstOurs = std::max(worstOurs, theirs.Nearest(q[0], q[1]));
                ++checked;
            }
        }
        if (it == gdal.end()) continue;
        // Their vertices on the grid's cells (not half a spacing beyond its edges, nor
        // beside a blank node, whose cells neither program contours alike) lie on ours.
        for (const auto& line : it->second)
            for (const auto& q : line)
                if (q[0] > 0 && q[0] < 2000 && q[1] > 0 && q[1] < 2000 && !hasBlankNear(q[0], q[1]))
                    worstTheirs = std::max(worstTheirs, mine.Nearest(q[0], q[1]));
    }
    EXPECT_GT(checked, 10000u);
    EXPECT_LT(worstOurs, 1e-5);
    EXPECT_LT(worstTheirs, 1e-5);
}

// Relief drawn 4000 pixels across leaves clear only the cells beside a blank node: no
// pixel farther than a node spacing from a blank node is white.
TEST(PlotRender, ReliefOfALargeGridLeavesOnlyTheBlanksCellsClear) {
    TempDir dir;
    plot::Page page;
    const auto m = page.AddMapOfFile(plot::MapType::Relief, WriteWideGrid(dir));
    const Grid& g = m->DrawnGrid();
    const QSize size(4000, 4000);
    const auto view = plot::PageView::Fit(m->GetBox(), size, 0);
    const QImage img = MapImage(*m, view, size);
    int white = 0, farWhite = 0;
    for (int y = 2; y < size.height() - 2; ++y)
        for (int x = 2; x < size.width() - 2; ++x) {
            if (!IsWhite(img.pixel(x, y))) continue;
            ++white;
            const auto p = view.ToPage(QPointF(x + 0.5, y + 0.5));
            const auto q = *m->PageToMap(p[0], p[1], false);
            bool nearBlank = false;
            const int c = static_cast<int>(std::lround(q[0])), r = static_cast<int>(std::lround(q[1]));
            for (int dr = -1; dr <= 1 && !nearBlank; ++dr)
                for (int dc = -1; dc <= 1 && !nearBlank; ++dc) {
                    const int cc = std::clamp(c + dc, 0, g.nCols - 1), rr = std::clamp(r + dr, 0, g.nRows - 1);
                    nearBlank = engine::IsBlank(g.at(cc, rr));
                }
            farWhite += nearBlank ? 0 : 1;
        }
    EXPECT_GT(white, 1000);  // the disc
    EXPECT_EQ(farWhite, 0);
}

// A map whose grid file changed while its page was not shown draws no grid: its frame,
// and in it why it stands empty.
TEST(PlotRender, AMapWhoseGridFileChangedDrawsNoOtherGrid) {
    TempDir dir;
    Grid g(41, 21, 0.0, 20.0, 0.0, 10.0);
    for (int r = 0; r < g.nRows; ++r)
        for (int c = 0; c < g.nCols; ++c) g.at(c, r) = Dome(g.X(c), g.Y(r));
    engine::WriteGridFile(dir.file("dome.grd"), g, engine::GridFormat::DSRB);
    plot::Page page;
    const auto m = page.AddMapOfFile(plot::MapType::Relief, dir.file("dome.grd"));
    const QSize size(400, 200);
    const auto view = plot::PageView::Fit(m->GetBox(), size, 0);
    // Near the box's corners, away from the words in its middle.
    auto inkAtCorners = [&](const QImage& img) {
        int n = 0;
        const plot::Box b = m->GetBox();
        for (double fx : {0.1, 0.9})
            for (double fy : {0.1, 0.9}) {
                const QPoint q =
                    view.ToPixel(b.left + fx * b.width, b.top - fy * b.height).toPoint();
                n += IsWhite(img.pixel(q)) ? 0 : 1;
            }
        return n;
    };
    EXPECT_EQ(inkAtCorners(MapImage(*m, view, size)), 4);
    ASSERT_TRUE(m->ReleaseNodes());
    std::filesystem::remove(dir.file("dome.grd"));
    const QImage empty = MapImage(*m, view, size);
    EXPECT_EQ(inkAtCorners(empty), 0);
    EXPECT_GT(Ink(empty, view, m->GetBox()), 0);  // the words
}

}  // namespace
}  // namespace orv::test
