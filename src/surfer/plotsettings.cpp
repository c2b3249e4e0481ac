/*
 * Options for one map come from the shared set, and a counter below 1 is raised to 1 before
 * plotting.
 */
#include "surfer/plotsettings.h"

namespace orv {

PlotOptions PlotSettings::OptionsFor(int mapType) const {
    PlotOptions o = options;
    o.type = mapType;
    return o;
}

void PlotSettings::Plot(const std::string& grid, const PlotOptions& o) {
    if (mapIndex < 1) mapIndex = 1;
    PlotGrid(grid, mapIndex, o);
}

}  // namespace orv
