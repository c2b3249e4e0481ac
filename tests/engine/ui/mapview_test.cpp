// The engine window's page view: opening a grid as a map, zoom and pan, the map
// coordinates of clicks in digitise mode, the grid a waiting prompt is about, and
// screenshots of each map type for a reviewer.
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QImage>
#include <QStatusBar>
#include <cmath>
#include <filesystem>

#include "engine/automation/digitise_notice.h"
#include "engine/grid/gridfile.h"
#include "engine/ui/digitlist.h"
#include "engine/ui/enginewindow.h"
#include "engine/ui/mapview.h"
#include "enginewindows_fixture.h"
#include "platform/modal.h"
#include "support/mouse.h"

namespace orv::test {
namespace {

using engine::EngineWindow;
using engine::MapView;
using engine::plot::MapType;

// A tooth-like crown over [10, 30] x [-5, 11]: two cusps on a dome, the corners blank.
engine::Grid CrownGrid() {
    engine::Grid g(81, 65, 10, 30, -5, 11, 0.0);
    for (int r = 0; r < g.nRows; ++r)
        for (int c = 0; c < g.nCols; ++c) {
            const double x = g.X(c), y = g.Y(r);
            auto bump = [&](double cx, double cy, double h, double w) {
                return h * std::exp(-((x - cx) * (x - cx) + (y - cy) * (y - cy)) / (w * w));
            };
            double z = bump(20, 3, 4, 8) + bump(15, 6, 2, 2.5) + bump(25, 0, 1.5, 2);
            if ((c < 8 && r < 8) || (c > 72 && r > 56)) z = engine::kBlank;
            g.at(c, r) = z;
        }
    return g;
}

class MapViewTest : public EngineWindows {
  protected:
    void SetUp() override {
        EngineWindows::SetUp();
        app = V8();
        app->SetVisible(true);
        win = qobject_cast<EngineWindow*>(engine::InstanceWindow(app.get()));
        ASSERT_NE(win, nullptr);
        win->resize(1000, 760);
        QApplication::processEvents();
        grid = dir.file("crown.grd");
        engine::WriteGridFile(grid, CrownGrid(), engine::GridFormat::DSRB);
    }

    MapView* OpenCrown(MapType type = MapType::Relief) {
        EXPECT_NE(win->OpenGridAsMap(QString::fromStdString(grid), type), nullptr);
        QApplication::processEvents();
        return win->ActiveMapView();
    }

    // The map coordinates of a widget position, from the page the view shows and the
    // map's box over the grid's extent (worked out here, not by the model).
    static std::array<double, 2> Expected(const MapView& v, QPointF pixel) {
        const auto& view = v.View();
        const double px = view.left + pixel.x() / view.pixelsPerUnit;
        const double py = view.top - pixel.y() / view.pixelsPerUnit;
        const auto& m = *v.Document().Page().Maps().front();
        const auto& g = m.GetGrid();
        return {g.xMin + (px - m.Left()) / m.XLength() * (g.xMax - g.xMin),
                g.yMin + (py - (m.Top() - m.YLength())) / m.YLength() * (g.yMax - g.yMin)};
    }
    // The widget position of a map point (rounded to a whole pixel, as a mouse gives it).
    static QPointF PixelOf(const MapView& v, double x, double y) {
        const auto& m = *v.Document().Page().Maps().front();
        const auto& g = m.GetGrid();
        const double px = m.Left() + (x - g.xMin) / (g.xMax - g.xMin) * m.XLength();
        const double py = m.Top() - m.YLength() + (y - g.yMin) / (g.yMax - g.yMin) * m.YLength();
        const QPointF p = v.View().ToPixel(px, py);
        return {std::round(p.x()), std::round(p.y())};
    }
    std::vector<std::array<double, 2>> ListedPoints() const {
        std::vector<std::array<double, 2>> pts;
        for (const QString& line : win->Digits()->Lines()) {
            const QStringList xy = line.split(',');
            if (xy.size() == 2) pts.push_back({xy[0].toDouble(), xy[1].toDouble()});
        }
        return pts;
    }

    std::shared_ptr<engine::Application> app;
    EngineWindow* win = nullptr;
    std::string grid;
};

TEST_F(MapViewTest, AGridOpensAsAMapInANewPlotDocument) {
    for (MapType type : {MapType::Relief, MapType::Contour}) {
        const int before = app->DocumentsCount();
        MapView* v = OpenCrown(type);
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(app->DocumentsCount(), before + 1);
        EXPECT_EQ(win->windowTitle().toStdString(), "Surfer - " + app->ActiveDocument()->Name());
        const auto maps = v->Document().Page().Maps();
        ASSERT_EQ(maps.size(), 1u);
        EXPECT_EQ(maps[0]->Type(), type);
        EXPECT_EQ(maps[0]->GridPath(), grid);
    }
    // Something that is no grid: said in the status line, no document left behind.
    dir.write("notes.grd", "these are notes\r\n");
    const int before = app->DocumentsCount();
    EXPECT_EQ(win->OpenGridAsMap(QString::fromStdString(dir.file("notes.grd")), MapType::Relief),
              nullptr);
    EXPECT_EQ(app->DocumentsCount(), before);
    EXPECT_TRUE(win->statusBar()->currentMessage().contains("notes.grd"))
        << win->statusBar()->currentMessage().toStdString();
    // The message stays while the pointer moves off the maps.
    MapView* v = win->ActiveMapView();
    ASSERT_NE(v, nullptr);
    test::MoveTo(v, QPointF(2, 2));
    EXPECT_TRUE(win->statusBar()->currentMessage().contains("notes.grd"));
}

TEST_F(MapViewTest, TheMenuOpensTheGridTheUserPicks) {
    auto previous = SetModalHandler([this](QDialog& d) {
        auto* fd = qobject_cast<QFileDialog*>(&d);
        if (!fd) return int(QDialog::Rejected);
        fd->selectFile(QString::fromStdString(grid));
        return int(QDialog::Accepted);
    });
    QAction* open = nullptr;
    for (QAction* a : win->findChildren<QAction*>())
        if (a->text() == "Open Grid as Contour Map...") open = a;
    ASSERT_NE(open, nullptr);
    open->trigger();
    SetModalHandler(previous);
    ASSERT_NE(win->ActiveMapView(), nullptr);
    EXPECT_EQ(win->ActiveMapView()->Document().Page().Maps().at(0)->Type(), MapType::Contour);
}

TEST_F(MapViewTest, ClicksOnTheMapListItsCoordinatesWithinHalfAPixel) {
    MapView* v = OpenCrown();
    ASSERT_NE(v, nullptr);
    // Zoomed in and moved first, so that the view is not the one the page was fitted to.
    test::Wheel(v, QPointF(v->width() / 2.0, v->height() / 2.0), 2);
    test::Drag(v, QPointF(300, 300), QPointF(340, 280), Qt::MiddleButton);
    win->DigitiseAction()->setChecked(true);

    const QPointF places[] = {PixelOf(*v, 14.2, -1.3), PixelOf(*v, 20.0, 3.0),
                              PixelOf(*v, 27.7, 9.1)};
    for (const QPointF& p : places)
        test::Click(v, p);
    const auto listed = ListedPoints();
    ASSERT_EQ(listed.size(), 3u);
    const double halfPixel = 0.5 * v->PixelSize(*v->Document().Page().Maps().front());
    for (int i = 0; i < 3; ++i) {
        const auto want = Expected(*v, places[i]);
        EXPECT_NEAR(listed[i][0], want[0], halfPixel) << "point " << i;
        EXPECT_NEAR(listed[i][1], want[1], halfPixel) << "point " << i;
    }
    // The status line shows the same coordinates while the pointer moves.
    test::MoveTo(v, places[1]);
    EXPECT_EQ(win->statusBar()->currentMessage(),
              "X: " + win->Digits()->Lines()[1].split(',')[0] +
                  "  Y: " + win->Digits()->Lines()[1].split(',')[1]);
}

TEST_F(MapViewTest, ClicksOutsideTheMapOrWithoutTheToolAddNothing) {
    MapView* v = OpenCrown();
    ASSERT_NE(v, nullptr);
    const auto& m = *v->Document().Page().Maps().front();
    const QPointF inside = PixelOf(*v, 20, 3);
    // Not digitising: a left click (a drag of no length) adds nothing.
    test::Click(v, inside);
    EXPECT_TRUE(win->Digits()->Lines().isEmpty());

    win->DigitiseAction()->setChecked(true);
    const QPointF corner = v->View().ToPixel(m.Left(), m.Top());
    const QPointF outside[] = {
        QPointF(2, 2),                                                       // the page's corner
        corner + QPointF(-3, 0),                                             // just left of the map
        corner + QPointF(0, -3),                                             // just above it
        v->View().ToPixel(m.Left() + m.XLength(), m.Top()) + QPointF(3, 0),  // right
    };
    for (const QPointF& p : outside) {
        test::MoveTo(v, inside);  // coordinates shown, then gone off the map
        test::Click(v, p);
        test::MoveTo(v, p);
        EXPECT_FALSE(win->statusBar()->currentMessage().startsWith("X:")) << p.x() << "," << p.y();
    }
    EXPECT_TRUE(win->Digits()->Lines().isEmpty()) << win->Digits()->Lines().join('|').toStdString();
    test::Click(v, inside);
    EXPECT_EQ(win->Digits()->Lines().size(), 1);
    // A right click is no digitising click.
    test::Click(v, inside, Qt::RightButton);
    EXPECT_EQ(win->Digits()->Lines().size(), 1);
}

TEST_F(MapViewTest, WheelZoomsAboutThePointerAndDraggingPans) {
    MapView* v = OpenCrown();
    ASSERT_NE(v, nullptr);
    const QPointF at(250, 180);
    const auto before = v->View().ToPage(at);
    const double ppu = v->View().pixelsPerUnit;
    test::Wheel(v, at, 1);
    EXPECT_NEAR(v->View().pixelsPerUnit, ppu * 1.25, 1e-9);
    const auto after = v->View().ToPage(at);
    EXPECT_NEAR(after[0], before[0], 1e-9);
    EXPECT_NEAR(after[1], before[1], 1e-9);
    test::Wheel(v, at, -1);
    EXPECT_NEAR(v->View().pixelsPerUnit, ppu, 1e-9);

    // The page point that stood under (100, 100) now stands under (130, 80).
    const auto p0 = v->View().ToPage(QPointF(100, 100));
    test::Drag(v, QPointF(100, 100), QPointF(130, 80), Qt::LeftButton);
    const auto p1 = v->View().ToPage(QPointF(130, 80));
    EXPECT_NEAR(p1[0], p0[0], 1e-9);
    EXPECT_NEAR(p1[1], p0[1], 1e-9);
}

TEST_F(MapViewTest, AWaitingPromptShowsItsGridAndTheCallersDocumentComesBack) {
    // No map of the grid open: the prompt opens one.
    auto callers = app->DocumentsAdd(engine::kDocPlot);
    const int id = engine::AnnounceDigitisePrompt(
        {dir.file("digit.dat"), grid, "Use 'Digitise' to define occlusal vector."});
    ASSERT_NE(win->ActiveMapView(), nullptr);
    EXPECT_EQ(win->ActiveMapView()->Document().Page().Maps().at(0)->GridPath(), grid);
    EXPECT_TRUE(win->PromptStatus().contains("Use 'Digitise' to define occlusal vector."));
    auto crownDoc = app->ActiveDocument();
    engine::EndDigitisePrompt(id);
    EXPECT_EQ(app->ActiveDocument(), callers);
    EXPECT_TRUE(win->PromptStatus().isEmpty());

    // A map of it open in another document: that one is shown, nothing new opened.
    const int count = app->DocumentsCount();
    const int id2 = engine::AnnounceDigitisePrompt({dir.file("digit1.dat"), grid, "Again."});
    EXPECT_EQ(app->DocumentsCount(), count);
    EXPECT_EQ(app->ActiveDocument(), crownDoc);
    // The user moves on to another document while the prompt waits: it stays active.
    app->Activate(callers);
    engine::EndDigitisePrompt(id2);
    EXPECT_EQ(app->ActiveDocument(), callers);
    const int id3 = engine::AnnounceDigitisePrompt({dir.file("digit1.dat"), grid, "Again."});
    auto other = app->DocumentsAdd(engine::kDocPlot);
    engine::EndDigitisePrompt(id3);
    EXPECT_EQ(app->ActiveDocument(), other);

    // A hidden window opens nothing (the status line still tells).
    app->SetVisible(false);
    const int hidden = app->DocumentsCount();
    const int id4 =
        engine::AnnounceDigitisePrompt({dir.file("digit.dat"), dir.file("other.grd"), "Hidden."});
    EXPECT_EQ(app->DocumentsCount(), hidden);
    EXPECT_TRUE(win->PromptStatus().contains("Hidden."));
    engine::EndDigitisePrompt(id4);
}

// Not a check of the drawing (the renderer's tests do that): pictures of the window for
// a reviewer, in the build folder.
TEST_F(MapViewTest, ScreenshotsOfEachMapType) {
    const QString out = QStringLiteral(ORV_SCREENSHOT_DIR);
    QDir().mkpath(out);
    const struct {
        MapType type;
        const char* name;
    } kinds[] = {{MapType::Relief, "relief"},
                 {MapType::Contour, "contour"},
                 {MapType::Image, "image"},
                 {MapType::Surface, "surface"}};
    // A waiting prompt, so that its line shows in the pictures too.
    const int prompt = engine::AnnounceDigitisePrompt(
        {dir.file("digit.dat"), "", "Use 'Digitise' to define occlusal vector."});
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.name);
        auto doc =
            std::static_pointer_cast<engine::PlotDocument>(app->DocumentsAdd(engine::kDocPlot));
        doc->AddMap(k.type, grid);
        win->Digits()->SetLines({"14.2,-1.3", "20.0,3.0", "-1", "27.7,9.1"});
        QApplication::processEvents();
        ASSERT_NE(win->ActiveMapView(), nullptr);
        const QImage shot = win->grab().toImage();
        const QString file = out + "/engine-window-" + k.name + ".png";
        ASSERT_TRUE(shot.save(file)) << file.toStdString();
        // Inside the map's box the page view is not blank.
        MapView* v = win->ActiveMapView();
        const QImage page = v->grab().toImage();
        const auto& m = *doc->Page().Maps().front();
        const QRectF box(v->View().ToPixel(m.Left(), m.Top()),
                         v->View().ToPixel(m.Left() + m.XLength(), m.Top() - m.YLength()));
        int samples = 0, drawn = 0;
        for (int y = int(box.top()) + 3; y < int(box.bottom()) - 3; y += 3)
            for (int x = int(box.left()) + 3; x < int(box.right()) - 3; x += 3) {
                ++samples;
                drawn += page.pixelColor(x, y) != QColor(Qt::white);
            }
        ASSERT_GT(samples, 100);
        EXPECT_GT(drawn, samples / 50)
            << drawn << " of " << samples << " in " << file.toStdString();
    }
    engine::EndDigitisePrompt(prompt);
}

}  // namespace
}  // namespace orv::test
