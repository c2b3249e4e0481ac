#pragma once
// The node geometry and height range of a grid file, from the engine's XYZ export.
#include <string>

namespace orv {

struct GridStats {
    int GridNumCols = 0;
    double GridXMin = 0, GridXMax = 0, GridXInt = 0;
    long GridNumRows = 0;
    double GridYMin = 0, GridYMax = 0, GridYInt = 0;  // y spacing rounded to 6 decimals
    // Over the non-blank nodes; 1000000 and -1000000 when every node is blank.
    double GridZMin = 0, GridZMax = 0;
};

// Attaches SurferApp to the running engine (never creates one; under version 8 makes it
// visible), has it export the grid as XYZ text into a temporary file of its own in the
// system's temporary folder (never beside the grid, where a researcher's file of that
// name could be), scans the export and deletes it.
//  - x and y extents are the data's own (no start value cuts them off);
//  - GridXInt: |x of line 2 - x of line 1|;
//  - at the first line whose y differs from line 1's (while no y spacing is known):
//    GridYInt := |dy| rounded to 6 decimals, GridNumCols := the lines before it;
//  - a grid of one row reports its geometry: GridNumCols = the node count,
//    GridNumRows = 1, GridYInt = 0;
//  - GridNumRows = lines / GridNumCols rounded half to even.
// Throws UserError naming the grid when the engine cannot read it.
GridStats ReadGridStats(const std::string& grid);

// The scan alone, on an XYZ text already written (a node a line, x fastest).
GridStats ScanXYZExport(const std::string& xyzPath);

}  // namespace orv
