#include "surfer/plotgrid.h"

#include <optional>
#include <vector>

#include "engine/automation/application.h"
#include "engine/automation/documents.h"
#include "engine/automation/plotobjects.h"
#include "engine/automation/registry.h"
#include "platform/core/errors.h"
#include "surfer/connection.h"
#include "surfer/plotlayout.h"

namespace orv {

namespace {

// Each plotted map gets a place of its own: true when the newest map of the page `doc` (a
// plot document's object) overlaps a map drawn before it there.
bool StandsOverAnotherMap(const engine::Variant& doc) {
    using engine::V8Get;
    struct Frame {
        double left, top, right, bottom;
    };
    std::vector<Frame> maps;
    const int shapes = static_cast<int>(V8Get(doc, "Shapes.Count").ToNumber("Shapes.Count"));
    for (int k = 1; k <= shapes; ++k) {
        const engine::Variant shape = V8Get(doc, "Shapes.Item", {{"Index", k}});
        if (shape.ToObject("Shapes.Item")->TypeName() != "MapFrame") continue;
        const double left = V8Get(shape, "Left").ToNumber("Left");
        const double top = V8Get(shape, "Top").ToNumber("Top");
        maps.push_back({left, top, left + V8Get(shape, "XLength").ToNumber("XLength"),
                        top - V8Get(shape, "YLength").ToNumber("YLength")});
    }
    if (maps.size() < 2) return false;
    const Frame& mine = maps.back();
    for (std::size_t k = 0; k + 1 < maps.size(); ++k) {
        const Frame& f = maps[k];
        if (mine.left < f.right && f.left < mine.right && mine.bottom < f.top &&
            f.bottom < mine.top)
            return true;
    }
    return false;
}

// The active document as an object of the version-8 model, whatever the version.
engine::Variant ActivePlot(engine::Application& app) {
    return app.v8("Documents.Item", {{"Index", app.v8("ActiveDocument.Name", {})}});
}

// The newest shape of the page that is a map (`map`) or a text named `name`: deleted.
void DeleteNewest(const engine::Variant& doc, bool map, const std::string& name = {}) {
    using engine::V8Get;
    for (int k = static_cast<int>(V8Get(doc, "Shapes.Count").ToNumber("Shapes.Count")); k >= 1;
         --k) {
        const engine::Variant shape = V8Get(doc, "Shapes.Item", {{"Index", k}});
        const std::string type = shape.ToObject("Shapes.Item")->TypeName();
        if (map ? type == "MapFrame"
                : type == "Text" && V8Get(shape, "Name").ToText("Name") == name) {
            V8Get(shape, "Delete");
            return;
        }
    }
}

void PlotV6(engine::Application& app, const std::string& grid, int index, const PlotOptions& o) {
    using engine::Missing;
    if (o.v6 == V6Plot::Contour) {
        app.v6("MapContour", {grid, 1});
        const engine::Variant doc = ActivePlot(app);
        if (StandsOverAnotherMap(doc)) {
            DeleteNewest(doc, true);
            app.v6("FileNew", {});
            app.v6("MapContour", {grid, 1});
        }
        return;
    }
    const std::string label = PlotLabelText(grid);
    const std::string text = label + "txt";
    app.v6("ReliefMap",
           {grid, Missing, Missing, Missing, Missing, Missing, Missing, Missing, label});
    app.v6("DrawText", {4, 6, label, text});
    app.v6("Select", {text});
    app.v6("TransformSel", {4, 2.25});
    app.v6("Select", {label, text});
    const PageMove m = V6MapMove(index);
    app.v6("TransformSel", {m.dx, m.dy});
    app.v6("Deselect", {});
    // Over a map already on the page (an earlier run's on the same place): the map and its
    // label go to a new page instead.
    const engine::Variant doc = ActivePlot(app);
    if (StandsOverAnotherMap(doc)) {
        DeleteNewest(doc, false, text);
        DeleteNewest(doc, true);
        app.v6("FileNew", {});
        PlotV6(app, grid, index, o);
    }
}

// The plot document the map goes on.
engine::Variant PlotDocumentFor(engine::Application& app, const PlotOptions& o) {
    const auto active = app.ActiveDocumentOrNull();
    if (o.newDocument || !active || !std::dynamic_pointer_cast<engine::PlotDocument>(active))
        app.v8("Documents.Add", {{"DocType", engine::kDocPlot}});
    return app.v8("Documents.Item", {{"Index", app.v8("ActiveDocument.Name", {})}});
}

void PlotV8(engine::Application& app, const std::string& grid, int index, const PlotOptions& o) {
    using engine::V8Get;
    using engine::V8Set;
    using engine::Variant;
    if (o.type < 1 || o.type > 4)
        throw UserError("Map type " + std::to_string(o.type) +
                        " is none of 1 (relief), 2 (contour), 3 (image) or 4 (3D surface); " +
                        grid + " was not plotted.");
    const Variant doc = PlotDocumentFor(app, o);
    Variant map, contour;
    switch (o.type) {
        case 1:
            map = V8Get(doc, "Shapes.AddReliefMap", {{"GridFileName", grid}});
            if (o.reliefLight) {
                V8Set(map, "Overlays(1).HLightAngle", o.azimuth);
                V8Set(map, "Overlays(1).VLightAngle", o.zenith);
            }
            break;
        case 2:
            map = V8Get(doc, "Shapes.AddContourMap", {{"GridFileName", grid}});
            contour = V8Get(map, "Overlays(1)");
            break;
        case 3:
            map = V8Get(doc, "Shapes.AddImageMap", {{"GridFileName", grid}});
            break;
        default:
            map = V8Get(doc, "Shapes.AddSurface", {{"GridFileName", grid}});
            V8Set(map, "zMapPerPU", V8Get(map, "xMapPerPU"));
            V8Set(map, "LightAzimuth", o.azimuth);
            V8Set(map, "LightZenith", o.zenith);
            V8Set(map, "ViewProjection", o.orthographic ? 2 : 1);
            V8Set(map, "ViewRotation", o.rotation);
            V8Set(map, "ViewTilt", o.tilt);
            break;
    }

    const double xLength = V8Get(map, "XLength").ToNumber("XLength");
    const double yLength = V8Get(map, "YLength").ToNumber("YLength");
    // Where the label goes (its alignment across, anchor) and the scale bar.
    int labelAlign = 1;
    PagePoint labelAt;
    std::optional<PagePoint> barAt;
    switch (o.place) {
        case PlotPlace::Tiles: {
            const MapPlacement at =
                PlaceMap(TileOf(index, o.tilesPerRow), o.spacingX, o.spacingY, xLength, yLength);
            V8Set(map, "Left", V8Get(map, "Left").ToNumber("Left") + at.dLeft);
            V8Set(map, "Top", V8Get(map, "Top").ToNumber("Top") + at.dTop);
            labelAt = {at.labelX, at.labelY};
            barAt = PagePoint{at.barLeft, at.barTop};
            break;
        }
        case PlotPlace::Row:
            if (o.type == 1) V8Set(map, "Left", RowMapLeft(index, xLength));
            labelAlign = 2;
            labelAt = RowLabelAt(index, yLength);
            break;
        case PlotPlace::AsPlaced: {
            const MapPlacement at = PlaceMap(TileOf(1, 1), 0, 0, xLength, yLength);
            labelAt = {at.labelX, at.labelY};
            break;
        }
    }

    // Over a map already on the page (an earlier run's, another window's on the same tile):
    // the map goes to a new page instead, where it stands alone on its place.
    if (StandsOverAnotherMap(doc)) {
        V8Get(map, "Delete");
        PlotOptions alone = o;
        alone.newDocument = true;
        return PlotV8(app, grid, index, alone);
    }

    if (!o.showAxes) {
        const int axes = o.type == 4 ? 5 : 4;
        const auto axis = [](int k) { return "Axes(" + std::to_string(k) + ")."; };
        for (int k = 1; k <= axes; ++k)
            V8Set(map, axis(k) + "ShowLabels", false);
        for (int k = 1; k <= axes; ++k)
            V8Set(map, axis(k) + "MajorTickType", 1);
        for (int k = 1; k <= axes; ++k)
            V8Set(map, axis(k) + "AxisLine.Style", "Invisible");
    }
    if (o.scaleBar) {
        const Variant bar = V8Get(map, "ScaleBars.Add");
        V8Set(bar, "CycleSpacing", o.scaleBarLength);
        V8Set(bar, "LabelIncrement", o.scaleBarLength);
        V8Set(bar, "NumCycles", o.scaleBarCycles);
        if (barAt) {
            V8Set(bar, "Top", barAt->y);
            V8Set(bar, "Left", barAt->x);
        }
    }
    if (o.type == 2 && o.colourScale) {
        V8Set(contour, "ShowColorScale", false);
        V8Set(contour, "ShowColorScale", true);
    }
    const std::string label = PlotLabelText(grid);
    if (o.label && !label.empty()) {
        V8Set(doc, "DefaultFont.HAlign", labelAlign);
        V8Set(doc, "DefaultFont.VAlign", 4);
        V8Get(doc, "Shapes.AddText", {{"X", labelAt.x}, {"Y", labelAt.y}, {"Text", label}});
    }
}

}  // namespace

void SetDefaultView(PlotOptions& o) {
    o.azimuth = 135;
    o.zenith = 45;
    o.orthographic = false;
    o.rotation = 45;
    o.tilt = 30;
}

void SetViewFromAbove(PlotOptions& o) {
    o.azimuth = 0;
    o.zenith = 90;
    o.orthographic = true;
    o.rotation = 0;
    o.tilt = 90;
}

void PlotGrid(engine::Application& app, const std::string& grid, int index,
              const PlotOptions& o) {
    if (SurferIsV6() && !o.v8Always) return PlotV6(app, grid, index, o);
    PlotV8(app, grid, index, o);
}

void PlotGrid(const std::string& grid, int index, const PlotOptions& o) {
    if (SurferIsV6() && !o.v8Always) {
        // The current reference, as the last attach left it; a window that plots before
        // any other engine call gets the running engine.
        if (!Surfer().app || !Surfer().app->Running()) Surfer().app = AttachSurfer(false);
    } else {
        // Attached afresh, without making it visible or adding a document.
        std::string id = GetSurferProgID();
        if (id.empty()) id = engine::kProgIdV8;  // no version menu: the version kept
        Surfer().app = engine::AttachInstance(id);
    }
    PlotGrid(*Surfer().app, grid, index, o);
}

}  // namespace orv
