#pragma once
// A profile of a grid along a polyline.
#include <string>
#include <vector>

#include "engine/grid/grid.h"
#include "engine/ops/blankfile.h"

namespace orv::engine {

struct SliceRow {
    double x = 0, y = 0, z = 0;
    double distance = 0;  // along the line from its first vertex
    int segment = 1;      // 1-based: the line segment (vertex k to k+1) the point lies on
};

// Every vertex of the line (exactly its x and y) plus each crossing of a grid column or
// row line between two vertices, in order along the line; z by bilinear interpolation,
// kBlank off the grid or in a cell with a blank corner. A vertex's segment is the one it
// starts (the last vertex: the last segment). Consecutive identical vertices give one
// row each. Throws EngineError for a line of fewer than two vertices.
std::vector<SliceRow> SliceGrid(const Grid& g, const std::vector<BlankVertex>& line);

struct SliceArgs {
    std::string InGrid{};
    std::string BlankFile{};    // the first block is the line
    std::string OutDataFile{};  // rows "x y z distance segment", blank-separated, no header
};

// Reads, slices, writes OutDataFile atomically. Throws EngineError naming the file.
void GridSlice(const SliceArgs& a);

}  // namespace orv::engine
