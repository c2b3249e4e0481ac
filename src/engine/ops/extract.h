#pragma once
// A smaller grid cut from a grid: a box of nodes, optionally only every f-th row and
// column.
#include <string>

#include "engine/grid/grid.h"
#include "engine/ops/blank.h"

namespace orv::engine {

// The box, in node numbers counted from 1: rows from y min (row 1 is the lowest y),
// columns from x min. Rows r1, r1 + rFreq, ... up to r2 and columns c1, c1 + cFreq, ...
// up to c2 are kept; r2 itself is kept only when it falls on that step. The value -1
// stands for "not given": r1 and c1 then mean 1, r2 and c2 the last row and column,
// rFreq and cFreq 1.
struct ExtractBox {
    int r1 = -1, r2 = -1, rFreq = -1;
    int c1 = -1, c2 = -1, cFreq = -1;
};

// The extracted grid: the kept nodes with their values, its extent from the first to
// the last kept node. Throws EngineError when the box leaves the grid (a number below 1
// or beyond the last row or column, the first after the last), when a step is 0 or
// negative (other than -1), or when fewer than 2 rows or columns would be kept.
Grid ExtractGrid(const Grid& g, const ExtractBox& box);

struct ExtractArgs {
    std::string InGrid{};
    ExtractBox box{};
    std::string OutGrid{};
    GridOutput out{};
};

// Reads InGrid, extracts, writes OutGrid through a temporary file renamed into place.
// `progress` (null: none) hears the read and the write in turn; a stop asked for ends
// the member with OperationCancelled and nothing written under the output's name.
void GridExtract(const ExtractArgs& a, Progress* progress = nullptr);

}  // namespace orv::engine
