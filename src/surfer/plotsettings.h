#pragma once
// The choices of the grid functions window's "Plot output" and the map counter, shared by
// every window that plots a grid the way that window does. The application owns one set
// (app/toolwindows.h hands it to the windows it loads): the grid functions window edits it
// and moves the counter file by file in its batches; the rake, point-cloud and plane-fit
// windows read it. A window made on its own keeps a set of its own, with the defaults.
#include <string>

#include "surfer/plotgrid.h"

namespace orv {

struct PlotSettings {
    // The map type chosen: 1 relief, 2 contour, 3 image, 4 3D surface.
    int type = 1;
    // The other choices (their `type` is set by OptionsFor).
    PlotOptions options{.scaleBarLength = 0.05, .scaleBarCycles = 5};
    // The tile the next map goes on, from 1; 0 until a batch or a plot sets it.
    int mapIndex = 0;

    // The plot options of these choices for a map of `mapType`.
    PlotOptions OptionsFor(int mapType) const;
    // Plots `grid` with `o` on tile mapIndex of the session's engine (PlotGrid); before
    // any batch has set the counter, on tile 1, which the counter then holds.
    void Plot(const std::string& grid, const PlotOptions& o);

    bool operator==(const PlotSettings&) const = default;
};

}  // namespace orv
