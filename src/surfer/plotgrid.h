#pragma once
// A grid plotted as a map on the engine's page: the one plotting function of the windows,
// their choices in a record.
#include <string>

namespace orv::engine {
class Application;
}

namespace orv {

// Where a map and its label stand on the page (plotlayout.h).
enum class PlotPlace {
    // The map moved onto tile `index` of rows down the page, its label left-aligned under
    // it and the scale bar beside the label.
    Tiles,
    // One row: relief map `index` centred 10 page units right of the one before, the
    // label centred under it; other maps stay where the engine puts them.
    Row,
    // The map and its scale bar where the engine puts them, the label as on tile 1.
    AsPlaced,
};

// The version-6 form of the plot.
enum class V6Plot {
    // A relief map named after the grid's file name and that name as a text, moved
    // together onto the version-6 layout (V6MapMove), whatever the type.
    LabelledRelief,
    // A contour map where the engine puts it, nothing else.
    Contour,
};

struct PlotOptions {
    int type = 1;  // 1 relief, 2 contour, 3 image, 4 3D surface
    PlotPlace place = PlotPlace::Tiles;
    // Tiles per row and their spacing (PlotPlace::Tiles).
    int tilesPerRow = 6;
    double spacingX = 18, spacingY = 18;
    // The relief map's light (set only with `reliefLight`) and the surface's light and view.
    bool reliefLight = true;
    double azimuth = 135, zenith = 45;
    bool orthographic = false;
    double rotation = 45, tilt = 30;
    // Without axes the map's axes lose their labels, ticks and lines.
    bool showAxes = true;
    // A scale bar of `scaleBarCycles` cycles of `scaleBarLength` map units under the map.
    bool scaleBar = false;
    double scaleBarLength = 0, scaleBarCycles = 0;
    // A contour map shows its colour scale.
    bool colourScale = true;
    // The grid's file name under the map.
    bool label = true;
    // A new plot document for the map; otherwise the active document, or a new plot
    // document when the active one is none or no plot.
    bool newDocument = false;
    // The version-8 object model whatever the version keyword.
    bool v8Always = false;
    V6Plot v6 = V6Plot::LabelledRelief;

    bool operator==(const PlotOptions&) const = default;
};

// The view presets of the surface: "Default" and "Above" (straight down, orthographic).
void SetDefaultView(PlotOptions& o);
void SetViewFromAbove(PlotOptions& o);

// Plots `grid` as map number `index` (from 1) of the page on `app`.
//  - Version 6 (unless `v8Always`): the form `o.v6` names.
//  - Version 8: the map of `o.type` on the plot document `o.newDocument` names, placed
//    as `o.place` says, with the options' light, view, axes, scale bar, colour scale and
//    label. A type other than 1-4 is refused with a UserError naming the grid.
// Engine failures pass as they come (the caller's handler names the step).
void PlotGrid(engine::Application& app, const std::string& grid, int index,
              const PlotOptions& o);
// The same on the session's engine: under version 6 the reference as the last attach
// left it (the running engine attached when there is none); under version 8 the running
// engine, attached afresh (neither made visible nor given a document).
void PlotGrid(const std::string& grid, int index, const PlotOptions& o);

}  // namespace orv
