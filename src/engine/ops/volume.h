#pragma once
// Volume and areas between an upper grid and a lower surface (a level z = L, or a second
// grid of the same geometry).
//
// Thickness t = upper - lower at every node. A grid cell (four nodes) with a blank node
// in either surface is blanked and counts only in the blanked planar area.
//  - Net volume, trapezoidal rule: the sum over cells of dx * dy * the mean of the four
//    corner thicknesses (exact for surfaces linear within each cell).
//  - Cut and fill: each cell is split along its diagonal from (x0, y0) to (x1, y1) into
//    two triangles on which t is linear. On each triangle the region where t > 0 (upper
//    above lower) and where t < 0 is found exactly, with the integral of t over each.
//    Positive volume = the integral of t where t > 0; negative volume = the integral of
//    -t where t < 0 (a positive number).
//  - Planar areas: the areas of those regions in the x-y plane.
//  - Surface areas: the areas of the upper surface (the plane through its three nodes on
//    each triangle) over those regions.
// Node spacings come from the grid (dx = (xMax - xMin) / (nCols - 1)); a grid of one
// row or column has no cells and every figure 0.
#include <array>
#include <string>

#include "engine/data/report.h"
#include "engine/grid/grid.h"
#include "platform/core/progress.h"

namespace orv::engine {

struct VolumeResult {
    double positiveVolume = 0;      // upper above lower ("cut")
    double negativeVolume = 0;      // upper below lower ("fill"), as a positive number
    double netVolume = 0;           // trapezoidal rule
    double positivePlanarArea = 0;  // where upper is above lower
    double negativePlanarArea = 0;
    double positiveSurfaceArea = 0;  // of the upper surface
    double negativeSurfaceArea = 0;
    double blankedPlanarArea = 0;  // cells with a blank node
    double totalPlanarArea = 0;    // the grid's extent
    long long cells = 0, blankedCells = 0;

    // Where the two surfaces coincide (t = 0 over whole triangles).
    double ZeroPlanarArea() const {
        return totalPlanarArea - positivePlanarArea - negativePlanarArea - blankedPlanarArea;
    }
};

// `lower` null: the level `lowerLevel`. Throws EngineError when the lower grid's
// geometry differs from the upper one's. `progress` (null: none) hears the rows of cells
// measured, from the calling thread; when it asks to stop, the measuring ends with
// OperationCancelled. It does not change the figures.
VolumeResult ComputeVolume(const Grid& upper, const Grid* lower, double lowerLevel,
                           Progress* progress = nullptr);

// The eleven results a caller's array receives, element 1 first:
//  1 positive volume, 2 negative volume, 3 net volume (trapezoidal), 4 cut minus fill
//  (1 - 2), 5 positive planar area, 6 negative planar area, 7 positive surface area,
//  8 negative surface area, 9 blanked planar area, 10 total planar area (the extent),
//  11 total surface area (7 + 8).
std::array<double, 11> VolumeResultsArray(const VolumeResult& r);

// The report: tab-separated lines, so that saved and opened as a worksheet its cells
// sit at fixed places. Rows 1-9 (whatever the lower surface):
//   1 "Grid Volume Report"
//   3 "Upper surface", "grid file", path
//   4 label, "columns (nodes along x)", "=", nCols (D4), "rows (nodes along y)", "=", nRows (G4)
//   5 "x spacing", dx (B5)          6 "y spacing", dy (B6)
//   7 xMin (A7), "to", xMax (C7), label;  8 the same for y;  9 for z (non-blank nodes)
// Then the lower surface (a level: one line; a grid: its own rows like 4-9), a method
// block, and the blocks "Volumes", "Planar areas", "Surface areas" with the figure in
// column C. The figures the callers read:
//   level lower surface: C27 positive planar area, C34 positive surface area
//   grid lower surface:  C27 positive volume,      C40 positive surface area
struct VolumeReportInput {
    std::string upperPath;
    const Grid* upper = nullptr;
    std::string lowerPath;        // empty: the level
    const Grid* lower = nullptr;  // with lowerPath
    double lowerLevel = 0;
};
Report MakeVolumeReport(const VolumeReportInput& in, const VolumeResult& r);

struct VolumeArgs {
    std::string Upper{};
    std::string LowerGrid{};  // empty: the level LowerLevel
    double LowerLevel = 0;
};

// Reads the grids and measures; with `report`, also writes the report into it. Throws
// EngineError naming the file that cannot be read or whose geometry differs.
// `progress` (null: none) hears the reads and the measuring in turn; a stop asked for
// ends the member with OperationCancelled.
VolumeResult GridVolume(const VolumeArgs& a, Report* report = nullptr,
                        Progress* progress = nullptr);

// Report rows (1-based) of the figures above.
inline constexpr int kVolumeReportLevelPlanarRow = 27;
inline constexpr int kVolumeReportLevelSurfaceRow = 34;
inline constexpr int kVolumeReportGridVolumeRow = 27;  // the positive (cut) volume
inline constexpr int kVolumeReportGridSurfaceRow = 40;
inline constexpr int kVolumeReportFigureCol = 3;

}  // namespace orv::engine
