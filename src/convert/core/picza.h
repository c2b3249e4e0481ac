#pragma once
// Files of the Picza contact scanner (".pix"): reading the scan lines, the point CSV of
// the grid conversion, the Full and Part CSV, and writing a grid as a Picza file.
// Values in files are counts of 0.025 mm. Plain functions, no Qt.
#include <cstdint>
#include <string>
#include <vector>

#include "convert/core/gridexport.h"
#include "shared/points.h"

namespace orv {

struct PiczaScan {
    double X = 0, Y = 0;                       // x and y steps (counts), lines 3 and 5
    double W1 = 0, W2 = 0, W3 = 0, W4 = 0;     // the window (counts)
    std::vector<std::vector<XYZPoint>> lines;  // the scan lines, raw counts
};

// Throws UserError naming the file for a file too short for its header, a missing "W"
// line or window, no "S" line, a value that is no number, or data without the closing "E".
// The sizes are checked before anything of their size is made: a file larger than the
// free memory `availableBytes` (0: not known) allows, and a window whose columns or rows
// (from the window and the steps) lie far beyond the longest scan line and the number of
// scan lines, or whose nodes do not fit in memory, are refused naming the header value.
PiczaScan ReadPicza(const std::string& path, std::uint64_t availableBytes);
PiczaScan ReadPicza(const std::string& path);  // with the memory free now

// The points in `unit` per count (0.025 for millimetres, 25 for micrometres), shifted by
// the window's origin; an empty line between scan lines.
std::string PiczaPointCsv(const PiczaScan& s, double unit);

// Node counts over the window: (W3 - W1) / X + 1, one more node when not whole. Throws
// UserError for a count that is no whole number of at least 1 within int.
int PiczaColumns(const PiczaScan& s);
int PiczaRows(const PiczaScan& s);

// Full CSV: the scan lines resampled onto the window's nodes (a node without a point takes
// the last height put on a node, which starts at 0 for each file); Part CSV: the points
// read, scan line by scan line, up to the row count. Absolute coordinates in `unit`.
std::string PiczaFullCsv(const PiczaScan& s, double unit);
std::string PiczaPartCsv(const PiczaScan& s, double unit);

// A grid (its mirrored node export) as a Picza file. `pixScale` counts per grid unit
// (40 for millimetres, 0.04 for micrometres); blank nodes at height 0.
std::string PiczaFromNodes(const NodeMatrix& m, double pixScale);

}  // namespace orv
