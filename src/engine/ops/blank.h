#pragma once
// Blanking a grid with the polygons of a blanking file.
#include <string>
#include <vector>

#include "engine/grid/grid.h"
#include "engine/grid/gridfile.h"
#include "engine/ops/blankfile.h"
#include "platform/core/progress.h"

namespace orv::engine {

// How an operation's output grid is written: as a grid file of a format, or as XYZ text
// (a node a line, see convert.h).
struct GridOutput {
    bool xyz = false;
    GridFormat format = GridFormat::DSRB;
};

struct BlankArgs {
    std::string InGrid{};
    std::string BlankFile{};
    std::string OutGrid{};  // may be InGrid itself
    GridOutput out{};
};

// Blanks nodes of `g` in place: for each block with flag 1 the nodes inside its polygon,
// with flag 0 the nodes outside it (the polygon is closed from the last vertex back to
// the first). A node on the boundary counts as inside. A block of fewer than three
// vertices encloses nothing, so it is refused (EngineError) rather than blanking the whole
// grid or nothing.
void BlankGrid(Grid& g, const std::vector<BlankBlock>& blocks);

// Reads InGrid and BlankFile, blanks, writes OutGrid atomically. Throws EngineError.
// `progress` (null: none) hears the read and the write in turn; a stop asked for ends
// the member with OperationCancelled and nothing written under the output's name.
void GridBlank(const BlankArgs& a, Progress* progress = nullptr);

}  // namespace orv::engine
