#include "surfer/plotgrid.h"

#include "engine/automation/application.h"
#include "engine/automation/plotobjects.h"
#include "engine/automation/registry.h"
#include "platform/core/errors.h"
#include "surfer/connection.h"
#include "surfer/plotlayout.h"

namespace orv {

namespace {

void PlotV6(const std::string& grid, int index) {
    // The current reference, as the last attach left it; a window that plots before any
    // other engine call gets the running engine.
    if (!Surfer().app || !Surfer().app->Running()) Surfer().app = AttachSurfer(false);
    engine::Application& app = *Surfer().app;
    using engine::Missing;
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

void PlotV8(const std::string& grid, int index, const PlotOptions& o) {
    using engine::V8Get;
    using engine::V8Set;
    using engine::Variant;
    // Attached afresh, without making it visible or adding a document.
    std::string id = GetSurferProgID();
    if (id.empty()) id = engine::kProgIdV8;  // no version menu: the version kept
    Surfer().app = engine::AttachInstance(id);
    engine::Application& app = *Surfer().app;
    const Variant doc = app.v8("Documents.Item", {{"Index", app.v8("ActiveDocument.Name", {})}});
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
        case 4:
            map = V8Get(doc, "Shapes.AddSurface", {{"GridFileName", grid}});
            V8Set(map, "zMapPerPU", V8Get(map, "xMapPerPU"));
            V8Set(map, "LightAzimuth", o.azimuth);
            V8Set(map, "LightZenith", o.zenith);
            V8Set(map, "ViewProjection", o.orthographic ? 2 : 1);
            V8Set(map, "ViewRotation", o.rotation);
            V8Set(map, "ViewTilt", o.tilt);
            break;
        default:
            throw UserError("Map type " + std::to_string(o.type) +
                            " is none of 1 (relief), 2 (contour), 3 (image) or 4 (3D surface); " +
                            grid + " was not plotted.");
    }

    const PlotTile tile = TileOf(index, o.tilesPerRow);
    const double xLength = V8Get(map, "XLength").ToNumber("XLength");
    const double yLength = V8Get(map, "YLength").ToNumber("YLength");
    const MapPlacement at = PlaceMap(tile, o.spacingX, o.spacingY, xLength, yLength);
    V8Set(map, "Left", V8Get(map, "Left").ToNumber("Left") + at.dLeft);
    V8Set(map, "Top", V8Get(map, "Top").ToNumber("Top") + at.dTop);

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
        V8Set(bar, "Top", at.barTop);
        V8Set(bar, "Left", at.barLeft);
    }
    if (o.type == 2) {
        V8Set(contour, "ShowColorScale", false);
        V8Set(contour, "ShowColorScale", true);
    }
    const std::string label = PlotLabelText(grid);
    if (o.label && !label.empty()) {
        V8Set(doc, "DefaultFont.HAlign", 1);
        V8Set(doc, "DefaultFont.VAlign", 4);
        V8Get(doc, "Shapes.AddText", {{"X", at.labelX}, {"Y", at.labelY}, {"Text", label}});
    }
}

}  // namespace

void PlotGrid(const std::string& grid, int index, const PlotOptions& o) {
    if (Surfer().version == "SurferV6") return PlotV6(grid, index);
    if (Surfer().version == "SurferV8") PlotV8(grid, index, o);
}

}  // namespace orv
