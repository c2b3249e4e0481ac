#pragma once
// Converting grids between the grid formats and to XYZ text.
#include <string>

#include "engine/grid/grid.h"
#include "engine/ops/blank.h"
#include "platform/core/progress.h"

namespace orv::engine {

// The coordinate of node i of n from lo to hi: lo + i (hi - lo) / (n - 1) worked out on
// the shortest decimal texts of lo and hi and rounded once to a double, so that nodes at
// decimal places carry them exactly (0.45 on 0 to 1 by 21, where the binary sum gives
// 0.44999999999999996). The first and last nodes are lo and hi themselves.
double DecimalNode(double lo, double hi, int n, int i);

// XYZ text of a grid: a node a line "x y z" (blank-separated, CR LF), x fastest, rows
// from y min, blank nodes with the blank value; coordinates as DecimalNode places them;
// every number in the shortest form that reads back to the same double. Written
// atomically; throws EngineError naming the file.
// `progress` (null: none) hears the nodes written, as in WriteGridFile (gridfile.h): a
// stop asked for ends the write with OperationCancelled and leaves the file as it was.
void WriteXYZFile(const std::string& path, const Grid& g, Progress* progress = nullptr);
// Writes `g` as `out` says (grid file or XYZ text).
void WriteGridOutput(const std::string& path, const Grid& g, const GridOutput& out,
                     Progress* progress = nullptr);

struct ConvertArgs {
    std::string InGrid{};
    std::string OutGrid{};
    GridOutput out{};
};

// `progress` (null: none) hears the read and then the write, and may stop either.
void GridConvert(const ConvertArgs& a, Progress* progress = nullptr);

}  // namespace orv::engine
