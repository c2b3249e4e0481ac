#pragma once
// Converting grids between the grid formats and to XYZ text.
#include <string>

#include "engine/grid/grid.h"
#include "engine/ops/blank.h"

namespace orv::engine {

// XYZ text of a grid: a node a line "x y z" (blank-separated, CR LF), x fastest, rows
// from y min, blank nodes with the blank value; every number in the shortest form that
// reads back to the same double.
std::string GridToXYZText(const Grid& g);
// Writes it atomically; throws EngineError naming the file.
void WriteXYZFile(const std::string& path, const Grid& g);
// Writes `g` as `out` says (grid file or XYZ text).
void WriteGridOutput(const std::string& path, const Grid& g, const GridOutput& out);

struct ConvertArgs {
    std::string InGrid{};
    std::string OutGrid{};
    GridOutput out{};
};

void GridConvert(const ConvertArgs& a);

}  // namespace orv::engine
