/*
 * Turns window text and map numbers into page positions: a tile count, a tile's column and row,
 * the map, bar and label offsets on a tile, the row and version-6 layouts, and a map's label.
 * Every function is arithmetic on its arguments and the page constants.
 */
#include "surfer/plotlayout.h"

#include <filesystem>
#include <limits>

#include "shared/numtext.h"

namespace orv {

int TilesPerRow(const std::string& text) {
    const double v = RoundHalfEven(Val(text), 0);
    if (!(v >= 1)) return 1;  // NaN included
    if (v > std::numeric_limits<short>::max()) return std::numeric_limits<short>::max();
    return static_cast<int>(v);
}

PlotTile TileOf(int fileIndex, int perRow) {
    const int i = fileIndex < 1 ? 1 : fileIndex;
    const int n = perRow < 1 ? 1 : perRow;
    // Map 8 at 6 per row gives column 1, row 1.
    return {(i - 1) % n, (i - 1) / n};
}

MapPlacement PlaceMap(PlotTile tile, double spacingX, double spacingY, double xLength,
                      double yLength) {
    // The y spacing is kept in single precision, as the window has always read it.
    const double sy = static_cast<float>(spacingY);
    const double sx = spacingX;
    MapPlacement p;
    p.dLeft = sx * tile.c;
    p.dTop = -sy * tile.r;
    // Column 1, row 2 at spacing 18 gives dLeft 18 and dTop -36, and the bar and label shift by
    // the same amounts.
    p.barTop = kPlotScaleBarTop - yLength / 2 - sy * tile.r;
    p.barLeft = kPlotLabelX - xLength / 2 + sx * tile.c;
    p.labelX = kPlotLabelX - xLength / 2 + sx * tile.c;
    p.labelY = kPlotLabelY - yLength / 2 - sy * tile.r;
    return p;
}

double RowMapLeft(int i, double xLength) {
    return 10.19 - xLength / 2 + 10.0 * i;
}

PagePoint RowLabelAt(int i, double yLength) {
    return {10.19 + 10.0 * i, 14.63 - yLength / 2 - 1};
}

PageMove V6MapMove(int fileIndex) {
    const int i = fileIndex < 1 ? 1 : fileIndex;
    const int row = (i - 1) / 10;
    // Map 11 gives row 1, dx 4, dy -7.
    return {4.0 * (i - 10 * row), -7.0 * row};
}

std::string PlotLabelText(const std::string& gridFilename) {
    // Both the forward slash and the platform's own separator cut.
    const std::string seps{'/', static_cast<char>(std::filesystem::path::preferred_separator)};
    const auto cut = gridFilename.find_last_of(seps);
    return cut == std::string::npos ? gridFilename : gridFilename.substr(cut + 1);
}

}  // namespace orv
