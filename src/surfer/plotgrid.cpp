#include "surfer/plotgrid.h"

#include <optional>

#include "engine/automation/application.h"
#include "engine/automation/documents.h"
#include "engine/automation/plotobjects.h"
#include "engine/automation/registry.h"
#include "platform/core/errors.h"
#include "surfer/connection.h"
#include "surfer/plotlayout.h"

namespace orv {

namespace {

void PlotV6(engine::Application& app, const std::string& grid, int index, const PlotOptions& o) {
    using engine::Missing;
    if (o.v6 == V6Plot::Contour) {
        app.v6("MapContour", {grid, 1});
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
