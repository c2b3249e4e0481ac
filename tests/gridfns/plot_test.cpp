// Plotting through the grid functions window: maps of the listed grids tiled on the
// page, with their labels, scale bars and view, in both dialects; the rendered page.
#include <cmath>

#include <QCheckBox>
#include <QImage>
#include <QLineEdit>
#include <QRadioButton>

#include "engine/automation/documents.h"
#include "engine/automation/plotmodel.h"
#include "engine/grid/gridfile.h"
#include "engine/plot/render.h"
#include "gridfns_fixture.h"
#include "platform/progressbar.h"
#include "support/scripted_msgbox.h"
#include "surfer/plotgrid.h"
#include "surfer/plotlayout.h"

namespace orv::test {
namespace {

using engine::plot::Map;
using engine::plot::MapType;
using engine::plot::Text;

class SurfFnsPlot : public SurfFnsTest {
  protected:
    // Four grids listed: tilted differently, so that every map has relief to show.
    void ListFourGrids() {
        const Plane planes[] = {{0.5, -0.25, 3}, {-0.3, 0.6, 1}, {1, 1, 0}, {0.2, 0.1, -2}};
        for (int k = 0; k < 4; ++k) {
            const std::string name = std::string(1, static_cast<char>('a' + k)) + ".grd";
            WritePlaneGrid(name, planes[k]);
            Choose(name);
            w->cmdAddFilename->click();
        }
    }
    std::shared_ptr<engine::PlotDocument> Plot() const {
        return engine::AsPlot(Surfer().app->ActiveDocument(), "test");
    }
    static std::vector<std::shared_ptr<Text>> Texts(const engine::plot::Page& page) {
        std::vector<std::shared_ptr<Text>> texts;
        for (const auto& s : page.Shapes())
            if (auto t = std::dynamic_pointer_cast<Text>(s)) texts.push_back(t);
        return texts;
    }
    // Share of the pixels inside the map's box that are not the white background.
    static double Inked(const QImage& img, const engine::plot::PageView& view, const Map& m) {
        const QPointF a = view.ToPixel(m.Left(), m.Top());
        const QPointF b = view.ToPixel(m.Left() + m.XLength(), m.Top() - m.YLength());
        int inked = 0, all = 0;
        for (int y = static_cast<int>(a.y()) + 1; y < static_cast<int>(b.y()); ++y)
            for (int x = static_cast<int>(a.x()) + 1; x < static_cast<int>(b.x()); ++x) {
                ++all;
                if (img.pixel(x, y) != qRgb(255, 255, 255)) ++inked;
            }
        return all ? static_cast<double>(inked) / all : 0.0;
    }
};

TEST_F(SurfFnsPlot, FourGridsOfEachMapTypeTiledWithLabelsAndScaleBars) {
    struct Case {
        QRadioButton* option;
        MapType type;
        double minInk;  // contour lines cover less of the box than shaded maps
    };
    const Case cases[] = {{w->optRelief, MapType::Relief, 0.5},
                          {w->optContour, MapType::Contour, 0.01},
                          {w->optImage, MapType::Image, 0.5},
                          {w->opt3DSurface, MapType::Surface, 0.1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(engine::plot::MapTypeName(c.type));
        engine::QuitAllInstances();
        Surfer().app.reset();
        c.option->setChecked(true);
        w->txtNoInPlotRow->setText("2");
        w->txtPlotSpacX->setText("18");
        w->txtPlotSpacY->setText("12");
        w->chkScaleBar->setChecked(true);
        ListFourGrids();
        w->cmdPlotGrid->click();
        EXPECT_EQ(w->FileList.FileCount(), 0);
        EXPECT_EQ(w->MapIndex(), 5);

        const auto doc = Plot();
        const auto& page = doc->Page();
        const auto maps = page.Maps();
        const auto texts = Texts(page);
        ASSERT_EQ(maps.size(), 4u);
        ASSERT_EQ(texts.size(), 4u);
        for (int k = 0; k < 4; ++k) {
            SCOPED_TRACE(k + 1);
            const Map& m = *maps[static_cast<std::size_t>(k)];
            const int col = k % 2, row = k / 2;
            EXPECT_EQ(m.Type(), c.type);
            EXPECT_EQ(m.GridPath(), dir.file(std::string(1, static_cast<char>('a' + k)) + ".grd"));
            // Moved from where a new map of its grid stands.
            engine::plot::Page scratch;
            const auto fresh = scratch.AddMapOfFile(c.type, m.GridPath());
            if (c.type == MapType::Surface) fresh->SetzMapPerPU(fresh->xMapPerPU());
            EXPECT_NEAR(m.Left(), fresh->Left() + 18 * col, 1e-9);
            EXPECT_NEAR(m.Top(), fresh->Top() - 12 * row, 1e-9);
            const Text& t = *texts[static_cast<std::size_t>(k)];
            EXPECT_EQ(t.Content(), std::string(1, static_cast<char>('a' + k)) + ".grd");
            EXPECT_NEAR(t.X(), 10.44 - m.XLength() / 2 + 18 * col, 1e-9);
            EXPECT_NEAR(t.Y(), 13.5 - m.YLength() / 2 - 12 * row, 1e-9);
            EXPECT_EQ(t.GetFont().hAlign, 1);
            EXPECT_EQ(t.GetFont().vAlign, 4);
            ASSERT_EQ(m.ScaleBars().size(), 1u);
            const auto& bar = *m.ScaleBars()[0];
            EXPECT_DOUBLE_EQ(bar.CycleSpacing(), 0.05);
            EXPECT_DOUBLE_EQ(bar.LabelIncrement(), 0.05);
            EXPECT_EQ(bar.NumCycles(), 5);
            EXPECT_NEAR(bar.Top(), 14.25 - m.YLength() / 2 - 12 * row, 1e-9);
            EXPECT_NEAR(bar.Left(), 10.44 - m.XLength() / 2 + 18 * col, 1e-9);
            if (c.type == MapType::Contour) {
                EXPECT_TRUE(m.Layer().ShowColorScale());
            }
            if (c.type == MapType::Relief) {
                EXPECT_DOUBLE_EQ(m.Layer().HLightAngle(), 135);
                EXPECT_DOUBLE_EQ(m.Layer().VLightAngle(), 45);
            }
            if (c.type == MapType::Surface) {
                EXPECT_DOUBLE_EQ(m.zMapPerPU(), m.xMapPerPU());
                EXPECT_EQ(m.View().projection, 1);
            }
        }

        const QSize size(1200, 1200);
        const auto view = engine::plot::PageView::Fit(page.Extent(), size);
        const QImage img = engine::plot::RenderPageImage(page, view, size);
        for (const auto& m : maps)
            EXPECT_GT(Inked(img, view, *m), c.minInk) << m->GridPath();
    }
}

TEST_F(SurfFnsPlot, Version6DrawsReliefMapsTenToARowWhateverTheOptions) {
    UseVersion(6);
    w->optContour->setChecked(true);  // not used by version 6
    w->chkScaleBar->setChecked(true);
    ListFourGrids();
    w->cmdPlotGrid->click();
    const auto& page = Plot()->Page();
    const auto maps = page.Maps();
    const auto texts = Texts(page);
    ASSERT_EQ(maps.size(), 4u);
    ASSERT_EQ(texts.size(), 4u);
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(k + 1);
        const Map& m = *maps[static_cast<std::size_t>(k)];
        const Text& t = *texts[static_cast<std::size_t>(k)];
        const std::string label = std::string(1, static_cast<char>('a' + k)) + ".grd";
        EXPECT_EQ(m.Type(), MapType::Relief);
        EXPECT_EQ(m.Name(), label);
        EXPECT_EQ(t.Name(), label + "txt");
        EXPECT_EQ(t.Content(), label);
        EXPECT_TRUE(m.ScaleBars().empty());
        // Each moved 4 units per place in its row, the text with it.
        EXPECT_NEAR(m.Left() - maps[0]->Left(), 4.0 * k, 1e-9);
        EXPECT_NEAR(m.Top(), maps[0]->Top(), 1e-9);
        EXPECT_NEAR(t.X(), 4 + 4 + 4.0 * (k + 1), 1e-9);
        EXPECT_NEAR(t.Y(), 6 + 2.25, 1e-9);
    }
    const QSize size(1000, 1000);
    const auto view = engine::plot::PageView::Fit(page.Extent(), size);
    const QImage img = engine::plot::RenderPageImage(page, view, size);
    for (const auto& m : maps)
        EXPECT_GT(Inked(img, view, *m), 0.5);
}

TEST_F(SurfFnsPlot, HiddenAxesPresetsAndTheTileOfALaterCall) {
    WritePlaneGrid("X.grd");
    w->chkShowAxes->setChecked(false);
    w->chkLabelSurfer->setChecked(false);
    w->opt3DSurface->setChecked(true);
    w->cmdPresetA->click();
    Choose("X.grd");
    w->cmdPlotGrid->click();
    const auto doc = Plot();
    ASSERT_EQ(doc->Page().Maps().size(), 1u);
    EXPECT_TRUE(Texts(doc->Page()).empty());
    const Map& s = *doc->Page().Maps()[0];
    EXPECT_EQ(s.View().projection, 2);
    EXPECT_DOUBLE_EQ(s.View().tilt, 90);
    EXPECT_DOUBLE_EQ(s.View().rotation, 0);
    EXPECT_DOUBLE_EQ(s.View().lightZenith, 90);
    EXPECT_DOUBLE_EQ(s.View().lightAzimuth, 0);
    for (int k = 1; k <= 5; ++k) {
        EXPECT_FALSE(s.Axes(k).ShowLabels()) << k;
        EXPECT_EQ(s.Axes(k).MajorTickType(), 1) << k;
        EXPECT_EQ(s.Axes(k).AxisLine().Style(), "Invisible") << k;
    }
    w->cmdPresetD->click();
    EXPECT_EQ(w->txtAzimuth->text(), "135");
    EXPECT_EQ(w->txtZenith->text(), "45");
    EXPECT_TRUE(w->optProjP->isChecked());
    EXPECT_EQ(w->txtRot->text(), "45");
    EXPECT_EQ(w->txtTilt->text(), "30");

    // Another window's call without a run between: the tile after the last file. A row
    // count of 0 or no number is one map a row, not a division by zero.
    w->txtNoInPlotRow->setText("none");
    w->PlotSurfer(dir.file("X.grd"), 1);
    const auto maps = doc->Page().Maps();
    ASSERT_EQ(maps.size(), 2u);
    EXPECT_EQ(w->MapIndex(), 2);
    // New maps stand centred on (10.44, 14.5); tile 2 at one a row is a row down.
    EXPECT_NEAR(maps[1]->Left() + maps[1]->XLength() / 2, 10.44, 1e-9);
    EXPECT_NEAR(maps[1]->Top() - maps[1]->YLength() / 2, 14.5 - 18, 1e-9);
}

// Grids that cannot be mapped are set aside: the others are plotted, and the run ends
// naming each grid not plotted with its reason.
TEST_F(SurfFnsPlot, AGridThatCannotBeMappedIsSetAsideAndNamed) {
    WritePlaneGrid("X.grd");
    dir.write("notagrid.grd", "x y z\r\n");
    WritePlaneGrid("Y.grd");
    for (const char* name : {"X.grd", "notagrid.grd", "absent.grd", "Y.grd"}) {
        Choose(name);
        w->cmdAddFilename->click();
    }
    ScriptedMsgBox box;
    box.Expect("Not plotted: 2 of 4 grids.", MsgResult::OK, "Plot grid");
    w->cmdPlotGrid->click();
    EXPECT_NE(box.Shown().back().text.find(dir.file("notagrid.grd") + ":"), std::string::npos);
    EXPECT_NE(box.Shown().back().text.find(dir.file("absent.grd") + ":"), std::string::npos);
    EXPECT_EQ(Plot()->Page().Maps().size(), 2u);
    EXPECT_EQ(Str(w->stepStatus->Text()),
              "Plot grid: 2 of 4 grids plotted; not plotted: notagrid.grd, absent.grd.");
    EXPECT_EQ(w->FileList.FileCount(), 0);  // "Clear filenames after fn" is ticked
    EXPECT_EQ(BusyCursorDepth(), 0);
}

TEST_F(SurfFnsPlot, Version6PlotFromAnotherWindowBeforeAnyBatchAttachesItself) {
    UseVersion(6);
    WritePlaneGrid("X.grd");
    ASSERT_FALSE(Surfer().app);
    w->PlotSurfer(dir.file("X.grd"), 1);
    ASSERT_TRUE(Surfer().app);
    ASSERT_EQ(Plot()->Page().Maps().size(), 1u);
    EXPECT_EQ(Plot()->Page().Maps()[0]->Name(), "X.grd");
    EXPECT_EQ(w->MapIndex(), 1);
}

TEST_F(SurfFnsPlot, TeethOfAWholeRunFillConsecutiveTiles) {
    WritePlaneGrid("X.grd");
    WritePlaneGrid("Y.grd");
    Choose("X.grd");
    w->cmdAddFilename->click();
    Choose("Y.grd");
    w->cmdAddFilename->click();
    w->optBlankMultiTeeth->setChecked(true);
    ScriptedMsgBox box;
    for (int k = 0; k < 2; ++k)
        box.Expect("Use 'Digitise' to digitise 2 borders", MsgResult::OK, "Digitise map", [this] {
            dir.write("digit.dat", "0,5.5\r\n10,5.5\r\n-1\r\n0,2.5\r\n10,2.5\r\n");
        });
    w->cmdBlank->click();
    // Each prompt opened its grid as a map for the user to digitise on, in a document
    // that became the active one: the tooth maps went there, on the run's tiles.
    std::vector<std::shared_ptr<Map>> maps;
    for (const auto& d : Surfer().app->AllDocuments())
        if (d->Kind() == engine::DocKind::Plot)
            for (const auto& m : engine::AsPlot(d, "test")->Page().Maps())
                if (m->GridPath().find("-sm") != std::string::npos) maps.push_back(m);
    ASSERT_EQ(maps.size(), 6u);
    const char* grids[] = {"X-sm1b.grd", "X-sm2b.grd", "X-sm3b.grd",
                           "Y-sm1b.grd", "Y-sm2b.grd", "Y-sm3b.grd"};
    for (int k = 0; k < 6; ++k) {
        const Map& m = *maps[static_cast<std::size_t>(k)];
        EXPECT_EQ(m.GridPath(), dir.file(grids[k]));
        // Six to a row by design: all on the first row, 18 apart.
        EXPECT_NEAR(m.Left() + m.XLength() / 2, 10.44 + 18 * k, 1e-9);
    }
    EXPECT_EQ(w->MapIndex(), 3);
}

// Each plotted map gets a place of its own, under both versions: the tiff-text
// conversion's map (tile 1, eight to a row), then "Plot grid" of one grid and of two,
// each run from tile 1. A map that would stand over an earlier one goes to a new page:
// on no page does a map stand over another, and each page's first map stands on the
// page's sheet with its label under it.
TEST_F(SurfFnsPlot, EachPlottedMapGetsAPlaceOfItsOwn) {
    for (int version : {8, 6}) {
        SCOPED_TRACE(version);
        engine::QuitAllInstances();
        Surfer().app.reset();
        UseVersion(version);
        WritePlaneGrid("scan.grd");
        WritePlaneGrid("molar.grd", {-0.3, 0.6, 1});
        WritePlaneGrid("premolar.grd", {1, 1, 0});
        PlotOptions conversion;
        conversion.tilesPerRow = 8;
        conversion.reliefLight = false;
        PlotGrid(dir.file("scan.grd"), 1, conversion);
        Choose("molar.grd");
        w->cmdPlotGrid->click();
        for (const char* g : {"molar.grd", "premolar.grd"}) {
            Choose(g);
            w->cmdAddFilename->click();
        }
        w->cmdPlotGrid->click();

        std::vector<std::size_t> perPage;
        for (const auto& d : Surfer().app->AllDocuments()) {
            const auto doc = std::dynamic_pointer_cast<engine::PlotDocument>(d);
            if (!doc) continue;
            const auto& page = doc->Page();
            const auto maps = page.Maps();
            perPage.push_back(maps.size());
            for (std::size_t a = 0; a < maps.size(); ++a)
                for (std::size_t b = a + 1; b < maps.size(); ++b) {
                    const auto p = maps[a]->GetBox(), q = maps[b]->GetBox();
                    EXPECT_FALSE(p.left < q.Right() && q.left < p.Right() && p.Bottom() < q.top &&
                                 q.Bottom() < p.top)
                        << doc->Name() << ": maps " << a + 1 << " and " << b + 1;
                }
            ASSERT_FALSE(maps.empty()) << doc->Name();
            const auto box = maps[0]->GetBox(), sheet = page.Sheet();
            EXPECT_TRUE(sheet.Contains(box.left, box.top) &&
                        sheet.Contains(box.Right(), box.Bottom()))
                << doc->Name();
            const auto label = Texts(page).at(0);
            EXPECT_LT(label->Y(), box.Bottom()) << doc->Name();
            EXPECT_TRUE(sheet.Contains(label->X(), label->Y())) << doc->Name();
        }
        EXPECT_EQ(perPage, (std::vector<std::size_t>{1, 1, 2}));
    }
}

TEST_F(SurfFnsPlot, RunAfterRunOnlyTheShownPageKeepsItsGrid) {
    // Smoothing with its curvature, plotted, three times over a grid wider than a screen
    // shows (each run writes the same smoothed grid again): each run's map stays, drawn
    // from the whole grid, and only the page shown keeps its nodes.
    engine::Grid g(3001, 11, 0.0, 30.0, 0.0, 1.0);
    for (int r = 0; r < g.nRows; ++r)
        for (int c = 0; c < g.nCols; ++c)
            g.at(c, r) = std::sin(g.X(c)) + 0.3 * g.Y(r) * g.Y(r);
    engine::WriteGridFile(dir.file("wide.grd"), g, engine::GridFormat::DSRB);
    w->chkPlotSurfer->setChecked(true);
    w->chkCurvature->click();
    for (int run = 0; run < 3; ++run) {
        Choose("wide.grd");
        w->cmdAddFilename->click();
        w->cmdSmooth->click();
    }
    // Each run's map on tile 1 of a page of its own.
    std::vector<std::shared_ptr<engine::plot::Map>> maps;
    for (const auto& d : Surfer().app->AllDocuments())
        if (const auto doc = std::dynamic_pointer_cast<engine::PlotDocument>(d)) {
            ASSERT_EQ(doc->Page().Maps().size(), 1u);
            maps.push_back(doc->Page().Maps()[0]);
        }
    ASSERT_EQ(maps.size(), 3u);
    // Only the page shown keeps its grid; the others read theirs again when shown.
    EXPECT_FALSE(maps[0]->HoldsNodes());
    EXPECT_FALSE(maps[1]->HoldsNodes());
    EXPECT_TRUE(maps[2]->HoldsNodes());
    for (const auto& m : maps) {
        const engine::Grid& drawn = m->DrawnGrid();
        EXPECT_EQ(drawn.nCols, 3001) << "the whole grid";
        EXPECT_EQ(drawn.nRows, 11);
        EXPECT_EQ(drawn.xMax, 30.0);
    }
}

}  // namespace
}  // namespace orv::test
