#pragma once
// Where the windows place the maps they plot: tiles in rows on the page.
#include <string>

namespace orv {

// Page positions the label and the scale bar of a map are placed from (page units,
// inches on a portrait page), before the tile's offset.
inline constexpr double kPlotLabelX = 10.44;
inline constexpr double kPlotLabelY = 13.5;
inline constexpr double kPlotScaleBarTop = 14.25;

// "No. in row" as the number of tiles per row: the leading number, rounded half to even.
// A text that gives 0 or less (no number, "0", "-2") counts as 1 tile per row, so the
// tile arithmetic never divides by zero; a number beyond what a 16-bit count holds, as
// 32767.
int TilesPerRow(const std::string& text);

// Column and row of the tile of map `fileIndex` (from 1; 0 or less counts as 1) with
// `perRow` tiles per row (0 or less counts as 1): tile 1 is column 0, row 0.
struct PlotTile {
    int c = 0, r = 0;
};
PlotTile TileOf(int fileIndex, int perRow);

// The map's move onto its tile and where its scale bar and label stand, for a map of
// `xLength` by `yLength` page units. Rows go down the page.
struct MapPlacement {
    double dLeft = 0, dTop = 0;      // added to the map's Left and Top
    double barLeft = 0, barTop = 0;  // the scale bar's Left and Top
    double labelX = 0, labelY = 0;   // the label's anchor
};
MapPlacement PlaceMap(PlotTile tile, double spacingX, double spacingY, double xLength,
                      double yLength);

// One row of maps (PlotPlace::Row): map i (from 1) of `xLength` page units across is
// centred 10 units right of map i - 1; its label, centred under it, stands one unit below
// a map of height `yLength` centred where the engine puts a new map.
double RowMapLeft(int i, double xLength);
struct PagePoint {
    double x = 0, y = 0;
};
PagePoint RowLabelAt(int i, double yLength);

// Version-6 layout: ten maps to a row 4 page units apart, rows 7 units apart; the first
// map of each row moves 4 units as well. The move of map `fileIndex` (from 1; 0 or less
// counts as 1).
struct PageMove {
    double dx = 0, dy = 0;
};
PageMove V6MapMove(int fileIndex);

// The label of a map: the part of the grid's path after its last folder separator (the
// whole text when it has none).
std::string PlotLabelText(const std::string& gridFilename);

}  // namespace orv
