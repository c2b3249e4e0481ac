#pragma once
// A grid plotted as a map on the engine's page: the one plotting function of the windows,
// their choices in a record.
#include <string>

namespace orv {

struct PlotOptions {
    int type = 1;  // 1 relief, 2 contour, 3 image, 4 3D surface
    // Maps on tiles in rows down the page (plotlayout.h).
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
    // The grid's file name under the map.
    bool label = true;
};

// Plots `grid` as map number `index` (from 1) of the page.
//  - Version 6: a relief map named after the grid's file name and that name as a text,
//    moved together to the map's place (V6MapMove), whatever the type; on the session's
//    engine (the running one attached when there is none).
//  - Version 8: on the running engine, attached afresh (neither made visible nor given a
//    document), the map of `o.type` on the active document, moved onto its tile, with the
//    options' light, view, axes, scale bar and label. A type other than 1-4 is refused
//    with a UserError naming the grid.
// Engine failures pass as they come (the caller's handler names the step).
void PlotGrid(const std::string& grid, int index, const PlotOptions& o);

}  // namespace orv
