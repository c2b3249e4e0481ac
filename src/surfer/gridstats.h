#pragma once
// The node geometry and height range of a grid file: under version 8 from the engine's
// XYZ export, under version 6 from the cells of its volume report.
#include <string>

#include "surfer/connection.h"

namespace orv {

struct GridStats {
    int GridNumCols = 0;
    double GridXMin = 0, GridXMax = 0, GridXInt = 0;
    long GridNumRows = 0;
    double GridYMin = 0, GridYMax = 0, GridYInt = 0;  // y spacing rounded to 6 decimals
    // Over the non-blank nodes; 1000000 and -1000000 when every node is blank.
    double GridZMin = 0, GridZMax = 0;
};

// Has the engine `app` export the grid as XYZ text into a temporary file of its own in the
// system's temporary folder (never beside the grid, where a researcher's file of that name
// could be), scans the export and deletes it.
//  - x and y extents are the data's own (no start value cuts them off);
//  - GridXInt: |x of line 2 - x of line 1|;
//  - at the first line whose y differs from line 1's (while no y spacing is known):
//    GridYInt := |dy| rounded to 6 decimals, GridNumCols := the lines before it;
//  - a grid of one row reports its geometry: GridNumCols = the node count,
//    GridNumRows = 1, GridYInt = 0;
//  - GridNumRows = lines / GridNumCols rounded half to even.
// Throws UserError naming the grid when the engine cannot read it, and when no engine is
// attached.
GridStats ReadGridStats(const SurferRef& app, const std::string& grid);

// The scan alone, on an XYZ text already written (a node a line, x fastest).
GridStats ScanXYZExport(const std::string& xyzPath);

// The statistics a version-6 caller may read from the volume report, to be combined
// with |. Each is one report cell (row, column): columns 4,4; rows 4,7; x spacing 5,2;
// y spacing 6,2; x min 7,1; x max 7,3; y min 8,1; y max 8,3; z min 9,1; z max 9,3.
enum GridStatsV6Cell : unsigned {
    kV6NumCols = 1u << 0,
    kV6NumRows = 1u << 1,
    kV6XInt = 1u << 2,
    kV6YInt = 1u << 3,
    kV6XMin = 1u << 4,
    kV6XMax = 1u << 5,
    kV6YMin = 1u << 6,
    kV6YMax = 1u << 7,
    kV6ZMin = 1u << 8,
    kV6ZMax = 1u << 9,
    kV6Geometry = (1u << 8) - 1,  // the first eight: all but z
    kV6All = (1u << 10) - 1,
};

// The version-6 way to the same statistics, on the caller's engine reference, in the
// version-6 dialect: [FileNew when `fileNewFirst`]; GridVolume(grid, -, -, 0), whose
// report becomes the active document; FileSaveAs of the report as "volume.dat" in the
// grid's own folder (replaced at every use, left there afterwards); FileClose;
// FileOpen(that file, 1) as a worksheet; GetWksCell for each wanted cell, read by the
// leading-number rule; FileClose, a second time when `closeTwice`.
// Fields not wanted stay 0. A wanted count or spacing that is not above 0 (a report that
// could not be read gives zeros) is refused with a UserError naming the grid and the
// report, after the documents are closed, rather than handing the caller a spacing of 0
// to divide by. Engine failures pass as AutomationError.
GridStats ReadGridStatsV6(const SurferRef& surfer, const std::string& grid, unsigned cells,
                          bool fileNewFirst, bool closeTwice);

}  // namespace orv
