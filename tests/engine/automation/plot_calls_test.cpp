// Plot documents through the automation link: the call forms the windows write in both
// dialects, the objects the version-8 chains reach, and the refusals.
#include <cmath>
#include <fstream>
#include <functional>

#include "engine/automation/plotobjects.h"
#include "engine_fixture.h"

namespace orv::test {
namespace {

using engine::Missing;
using engine::V8Get;
using engine::V8Set;
using engine::Variant;
namespace plot = engine::plot;

double Num(const Variant& v) {
    return v.ToNumber("test");
}

class PlotCalls : public EngineTest {
  protected:
    // A 21 x 11 grid over x 0..20, y 0..5 (twice as wide as high in map units) of a
    // dome, blank in its lower left corner node.
    std::string WriteDome(const std::string& name) {
        engine::Grid g(21, 11, 0.0, 20.0, 0.0, 5.0);
        for (int r = 0; r < g.nRows; ++r)
            for (int c = 0; c < g.nCols; ++c)
                g.at(c, r) = 10.0 - 0.02 * (std::pow(g.X(c) - 10, 2) + std::pow(g.Y(r) - 2.5, 2));
        g.at(0, 0) = engine::kBlank;
        const std::string path = dir.file(name);
        engine::WriteGridFile(path, g, engine::GridFormat::DSRB);
        return path;
    }

    // The document of the version-8 callers: Documents.Item(Index := ActiveDocument.Name).
    static Variant PlotDoc(engine::Application& app) {
        return app.v8("Documents.Item", {{"Index", app.v8("ActiveDocument.Name", {})}});
    }
};

// The whole version-8 sequence of a tiled, labelled relief map with hidden axes and a
// scale bar, and what it leaves in the typed model.
TEST_F(PlotCalls, Version8ReliefMapWithAxesScaleBarAndLabel) {
    const std::string grid = WriteDome("dome.grd");
    auto app = V8();
    app->v8pos("Documents.Add", {1});
    const Variant doc = PlotDoc(*app);
    const Variant map = V8Get(doc, "Shapes.AddReliefMap", {{"GridFilename", grid}});

    // Placed on the sheet: centred on x 10.44, longer side 6 inches, equal scales.
    EXPECT_NEAR(Num(V8Get(map, "XLength")), 6.0, 1e-12);
    EXPECT_NEAR(Num(V8Get(map, "YLength")), 1.5, 1e-12);
    EXPECT_NEAR(Num(V8Get(map, "Left")), 10.44 - 3.0, 1e-12);
    EXPECT_NEAR(Num(V8Get(map, "xMapPerPU")), 20.0 / 6.0, 1e-12);

    V8Set(map, "Overlays(1).HLightAngle", 200.0);
    V8Set(map, "Overlays(1).VLightAngle", 30.0);
    EXPECT_EQ(Num(V8Get(map, "Overlays(1).HLightAngle")), 200.0);

    // Tile (column 2, row 1) of 18-inch steps.
    const double left = Num(V8Get(map, "Left")), top = Num(V8Get(map, "Top"));
    V8Set(map, "Left", left + 18 * 2);
    V8Set(map, "Top", top - 18 * 1);

    for (int i = 1; i <= 4; ++i) {
        const std::string axis = "Axes(" + std::to_string(i) + ")";
        V8Set(map, axis + ".ShowLabels", false);
        V8Set(map, axis + ".MajorTickType", 1);
        V8Set(map, axis + ".AxisLine.Style", "Invisible");
        EXPECT_EQ(V8Get(map, axis + ".AxisLine.Style").ToText("t"), "Invisible");
    }

    const Variant bar = V8Get(map, "ScaleBars.Add");
    const double xl = Num(V8Get(map, "XLength")), yl = Num(V8Get(map, "YLength"));
    V8Set(bar, "CycleSpacing", 2.5);
    V8Set(bar, "LabelIncrement", 2.5);
    V8Set(bar, "NumCycles", 4);
    V8Set(bar, "Top", 14.25 - yl / 2 - 18);
    V8Set(bar, "Left", 10.44 - xl / 2 + 36);

    V8Set(doc, "DefaultFont.HAlign", 1);
    V8Set(doc, "DefaultFont.VAlign", 4);
    const Variant text = V8Get(doc, "Shapes.AddText",
                               {{"X", 10.44 - xl / 2 + 36}, {"Y", 13.5 - yl / 2 - 18},
                                {"Text", "dome.grd"}});
    EXPECT_EQ(V8Get(text, "Text").ToText("t"), "dome.grd");

    auto pd = engine::AsPlot(app->ActiveDocument(), "test");
    // The typed document passes as the same object as the one the chain started from.
    EXPECT_EQ(Variant(pd), doc);
    ASSERT_EQ(pd->Page().Shapes().size(), 2u);
    auto m = pd->Page().Maps().at(0);
    EXPECT_EQ(m->Type(), plot::MapType::Relief);
    EXPECT_NEAR(m->Left(), 10.44 - 3.0 + 36, 1e-12);
    EXPECT_NEAR(m->Top(), top - 18, 1e-12);
    EXPECT_EQ(m->Layer().HLightAngle(), 200.0);
    EXPECT_EQ(m->Layer().VLightAngle(), 30.0);
    for (int i = 1; i <= 4; ++i) EXPECT_FALSE(m->Axes(i).IsDrawn()) << i;
    ASSERT_EQ(m->ScaleBars().size(), 1u);
    EXPECT_EQ(m->ScaleBars()[0]->NumCycles(), 4);
    EXPECT_NEAR(m->ScaleBars()[0]->Left(), m->Left(), 1e-12);
    auto t = std::static_pointer_cast<plot::Text>(pd->Page().Shapes()[1]);
    EXPECT_EQ(t->GetFont().hAlign, 1);
    EXPECT_EQ(t->GetFont().vAlign, 4);
    EXPECT_NEAR(t->X(), m->Left(), 1e-12);
}

// A surface takes equal vertical and horizontal scales and its view; a contour map ends
// with its colour scale shown; an image map needs nothing more; the chain from the
// active document reaches the same objects.
TEST_F(PlotCalls, Version8SurfaceContourAndImageMaps) {
    const std::string grid = WriteDome("dome.grd");
    auto app = V8();
    app->v8("Documents.Add", {{"DocType", 1}});
    const Variant doc = PlotDoc(*app);

    const Variant surf = V8Get(doc, "Shapes.AddSurface", {{"GridFileName", grid}});
    V8Set(surf, "zMapPerPU", V8Get(surf, "xMapPerPU"));
    V8Set(surf, "LightAzimuth", 0.0);
    V8Set(surf, "LightZenith", 90.0);
    V8Set(surf, "ViewProjection", 2);
    V8Set(surf, "ViewRotation", 0.0);
    V8Set(surf, "ViewTilt", 90.0);
    V8Set(surf, "Axes(5).ShowLabels", false);
    // Seen orthographically from straight above, the surface's box is the grid's
    // extent at the x scale.
    const double perPU = Num(V8Get(surf, "xMapPerPU"));
    EXPECT_NEAR(Num(V8Get(surf, "XLength")), 20.0 / perPU, 1e-9);
    EXPECT_NEAR(Num(V8Get(surf, "YLength")), 5.0 / perPU, 1e-9);
    EXPECT_EQ(Num(V8Get(surf, "zMapPerPU")), perPU);

    const Variant contour = app->v8("ActiveDocument.Shapes.AddContourMap", {{"GridFileName", grid}});
    const Variant overlay = V8Get(contour, "Overlays(1)");
    V8Set(overlay, "ShowColorScale", false);
    V8Set(overlay, "ShowColorScale", true);
    V8Get(doc, "Shapes.AddImageMap", {{"GridFileName", grid}});
    V8Set(doc, "DefaultFont.HAlign", 2);

    auto pd = engine::AsPlot(app->ActiveDocument(), "test");
    const auto maps = pd->Page().Maps();
    ASSERT_EQ(maps.size(), 3u);
    EXPECT_EQ(maps[0]->View().projection, plot::kOrthographic);
    EXPECT_EQ(maps[0]->View().lightZenith, 90.0);
    EXPECT_FALSE(maps[0]->Axes(5).ShowLabels());
    EXPECT_TRUE(maps[1]->Layer().ShowColorScale());
    EXPECT_EQ(maps[2]->Type(), plot::MapType::Image);
    EXPECT_EQ(pd->DefaultFont().hAlign, 2);
    EXPECT_EQ(Num(V8Get(doc, "Shapes.Count")), 3.0);

    // A shape deleted leaves the page; a second Delete of it is refused.
    const Variant second = V8Get(doc, "Shapes.Item", {{"Index", 2}});
    V8Get(second, "Delete");
    EXPECT_EQ(Num(V8Get(doc, "Shapes.Count")), 2.0);
    EXPECT_EQ(pd->Page().Maps()[1]->Type(), plot::MapType::Image);
    EXPECT_THROW(V8Get(second, "Delete"), engine::AutomationError);
}

// The version-6 sequence: a named relief map, its label drawn and moved under it, both
// selected and moved to their tile, then nothing selected.
TEST_F(PlotCalls, Version6NamedObjectsMoveTogether) {
    const std::string grid = WriteDome("dome.grd");
    auto app = V6();
    const int fileIndex = 12;  // second row, second column
    const std::string label = "dome.grd";
    std::vector<Variant> relief(9, Missing);
    relief[0] = grid;
    relief[8] = label;
    app->v6("ReliefMap", relief);
    app->v6("DrawText", {4, 6, label, label + "txt"});
    app->v6("Select", {label + "txt"});
    app->v6("TransformSel", {4, 2.25});
    app->v6("Select", {label, label + "txt"});
    const int row = (fileIndex - 1) / 10;
    app->v6("TransformSel", {4 * (fileIndex - 10 * row), -7 * row});
    app->v6("Deselect", {});

    auto pd = engine::AsPlot(app->ActiveDocument(), "test");
    ASSERT_EQ(pd->Page().Shapes().size(), 2u);
    auto map = pd->Page().Maps().at(0);
    auto text = std::static_pointer_cast<plot::Text>(pd->Page().Shapes()[1]);
    // A version-6 map: 3.5 inches across, centred on x = 8, its lower edge on 8.75.
    EXPECT_NEAR(map->XLength(), 3.5, 1e-12);
    EXPECT_NEAR(map->Left() + map->XLength() / 2, 8.0 + 8, 1e-12);
    EXPECT_NEAR(map->Top() - map->YLength(), 8.75 - 7, 1e-12);
    EXPECT_NEAR(text->X(), 4 + 4 + 8, 1e-12);
    EXPECT_NEAR(text->Y(), 6 + 2.25 - 7, 1e-12);
    EXPECT_TRUE(pd->Page().Selection().empty());
    // The page's sheet holds a new map where it is made, and the first map of a row, moved
    // one place to the right, with its label under it.
    const plot::Box sheet = pd->Page().Sheet();
    for (double dx : {0.0, 4.0}) {
        EXPECT_LE(sheet.left, 8 - 1.75 + dx);
        EXPECT_GE(sheet.Right(), 8 + 1.75 + dx);
        EXPECT_GE(sheet.top, 8.75 + 3.5);
        EXPECT_LE(sheet.Bottom(), 6 + 2.25 - 0.3);
    }

    // The same grid mapped again: its name selects the newest map, so the earlier one
    // stays where it is.
    app->v6("ReliefMap", relief);
    app->v6("Select", {label});
    app->v6("TransformSel", {1, 0});
    EXPECT_NEAR(map->Left() + map->XLength() / 2, 16.0, 1e-12);
    EXPECT_NEAR(pd->Page().Maps().at(1)->Left() + 3.5 / 2, 9.0, 1e-12);

    app->v6("MapContour", {grid, 1});
    EXPECT_EQ(pd->Page().Maps().back()->Type(), plot::MapType::Contour);
}

// Every settable property of every object reads back what was set, whatever the letter
// case of its name.
TEST_F(PlotCalls, EveryPropertyReadsBackWhatWasSet) {
    const std::string grid = WriteDome("dome.grd");
    auto app = V8();
    app->DocumentsAdd(engine::kDocPlot);
    const Variant doc = PlotDoc(*app);
    const Variant relief = V8Get(doc, "Shapes.AddReliefMap", {{"GridFileName", grid}});
    const Variant contour = V8Get(doc, "Shapes.AddContourMap", {{"GridFileName", grid}});
    const Variant surface = V8Get(doc, "Shapes.AddSurface", {{"GridFileName", grid}});
    const Variant bar = V8Get(relief, "ScaleBars.Add");
    const Variant text = V8Get(doc, "Shapes.AddText", {{"X", 1}, {"Y", 2}, {"Text", "t"}});
    struct Case {
        Variant object;
        const char* chain;
        Variant value;
    };
    const std::vector<Case> cases = {
        {relief, "Left", 2.5},
        {relief, "top", 20.0},
        {relief, "XLength", 4.0},
        {relief, "YLength", 3.0},
        {relief, "xMapPerPU", 10.0},
        {relief, "yMapPerPU", 2.0},
        {relief, "Name", "m1"},
        {relief, "Overlays(1).HLightAngle", 315.0},
        {relief, "Overlays(1).VLightAngle", 60.0},
        {relief, "Axes(2).ShowLabels", false},
        {relief, "Axes(3).MajorTickType", 4},
        {relief, "Axes(4).AxisLine.Style", "Dash"},
        {contour, "Overlays(1).ShowColorScale", true},
        {surface, "zMapPerPU", 0.5},
        {surface, "LightAzimuth", 10.0},
        {surface, "LightZenith", 20.0},
        {surface, "ViewProjection", 2},
        {surface, "ViewRotation", 30.0},
        {surface, "ViewTilt", 40.0},
        {surface, "Axes(5).AxisLine.Style", "Invisible"},
        {bar, "CycleSpacing", 0.5},
        {bar, "LabelIncrement", 1.0},
        {bar, "NumCycles", 6},
        {bar, "Left", 1.25},
        {bar, "Top", 9.5},
        {doc, "DefaultFont.HAlign", 3},
        {doc, "DefaultFont.VAlign", 2},
        {doc, "DefaultFont.Size", 18.0},
        {text, "X", 7.0},
        {text, "Y", 8.0},
        {text, "Text", "label"},
        {text, "Name", "t1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chain);
        V8Set(c.object, c.chain, c.value);
        const Variant back = V8Get(c.object, c.chain);
        if (c.value.IsText())
            EXPECT_EQ(back.ToText("t"), c.value.ToText("t"));
        else
            EXPECT_DOUBLE_EQ(back.ToNumber("t"), c.value.ToNumber("t"));
    }
    // A property set through one path is what the typed model holds.
    auto pd = engine::AsPlot(app->ActiveDocument(), "test");
    EXPECT_EQ(pd->Page().FindByName("m1"), pd->Page().Shapes()[0]);
    EXPECT_EQ(pd->Page().Maps()[0]->Axes(4).AxisLine().Style(), "Dash");
}

TEST_F(PlotCalls, RefusalsNameWhatIsWrong) {
    const std::string grid = WriteDome("dome.grd");
    const std::string notGrid = dir.file("notes.txt");
    std::ofstream(notGrid) << "not a grid\r\n";
    const std::string data = WritePlaneData("pts.dat");
    auto v8 = V8();
    auto v6 = V6();
    v8->DocumentsAdd(engine::kDocPlot);
    const Variant doc = PlotDoc(*v8);
    const Variant relief = V8Get(doc, "Shapes.AddReliefMap", {{"GridFileName", grid}});
    const Variant contour = V8Get(doc, "Shapes.AddContourMap", {{"GridFileName", grid}});
    struct Case {
        const char* what;
        std::function<void()> call;
        std::vector<std::string> mentions;
    };
    const std::vector<Case> cases = {
        {"missing grid", [&] { V8Get(doc, "Shapes.AddReliefMap", {{"GridFileName", dir.file("no.grd")}}); },
         {"AddReliefMap", "no.grd"}},
        {"file that is no grid", [&] { V8Get(doc, "Shapes.AddSurface", {{"GridFileName", notGrid}}); },
         {"AddSurface", "notes.txt"}},
        {"version-6 map of no grid", [&] { v6->v6("ReliefMap", {notGrid}); },
         {"ReliefMap", "notes.txt"}},
        {"map member on a worksheet",
         [&] {
             v8->DocumentsOpen(data);
             v8->v8("ActiveDocument.Shapes.AddReliefMap", {{"GridFileName", grid}});
         },
         {"Shapes", "pts.dat", "not a plot"}},
        {"version-6 map on a worksheet",
         [&] {
             v6->FileOpen(data);
             v6->v6("MapContour", {grid, 1});
         },
         {"MapContour", "pts.dat", "not a plot"}},
        {"selection of a name no object has",
         [&] {
             auto fresh = V6();
             fresh->v6("ReliefMap", {grid});
             fresh->v6("Select", {"nothing here"});
         },
         {"Select", "nothing here"}},
        {"axis number", [&] { V8Set(relief, "Axes(5).ShowLabels", false); }, {"Axes(5)", "1 to 4"}},
        {"overlay number", [&] { V8Get(relief, "Overlays(2)"); }, {"Overlays(2)"}},
        {"light of a contour map", [&] { V8Set(contour, "Overlays(1).HLightAngle", 10.0); },
         {"HLightAngle", "relief"}},
        {"view of a 2-D map", [&] { V8Set(relief, "ViewTilt", 10.0); }, {"ViewTilt", "surface"}},
        {"tilt out of range", [&] {
             auto s = V8Get(doc, "Shapes.AddSurface", {{"GridFileName", grid}});
             V8Set(s, "ViewTilt", 120.0);
         }, {"ViewTilt", "120"}},
        {"line style", [&] { V8Set(relief, "Axes(1).AxisLine.Style", "Wavy"); }, {"Wavy"}},
        {"unknown member", [&] { V8Get(relief, "Colour"); }, {"MapFrame", "Colour"}},
        {"property set with a value of the wrong kind", [&] { V8Set(relief, "Left", "far"); },
         {"Left", "far"}},
        {"chain through a value", [&] { V8Get(relief, "Left.Top"); }, {"Left", "value"}},
        {"malformed chain", [&] { V8Get(relief, "Axes(1"); }, {"Axes(1"}},
        {"alignment code", [&] { V8Set(doc, "DefaultFont.VAlign", 7); }, {"VAlign", "7"}},
        {"text without its position",
         [&] { V8Get(doc, "Shapes.AddText", {{"X", 1.0}, {"Text", "a"}}); },
         {"AddText", "Y"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ExpectAutomationError(c.call, c.mentions);
    }
}

}  // namespace
}  // namespace orv::test
