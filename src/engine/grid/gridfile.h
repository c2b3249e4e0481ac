#pragma once
// Grid files: the text grid "DSAA", the float32 binary grid "DSBB" and the tagged
// float64 binary grid "DSRB". Reading takes any of the three (told apart by the first
// four bytes); writing goes through a temporary file beside the target that is renamed
// into place, so a failed write never leaves a half-written file under the final name.
#include <string>

#include "engine/grid/grid.h"
#include "platform/core/progress.h"

namespace orv::engine {

enum class GridFormat { DSAA, DSBB, DSRB };

// Reads a grid file of any of the three formats. Throws EngineError naming the file and
// what is wrong: unreadable, unknown tag, truncated, impossible counts or extents.
// Blank nodes come back as kBlank exactly.
// `progress` (null: none) hears the nodes read, from 0 to their count; when it asks to
// stop, the read ends with OperationCancelled.
Grid ReadGridFile(const std::string& path, Progress* progress = nullptr);

// The format of a grid file from its first bytes; throws EngineError when it is none.
GridFormat DetectGridFormat(const std::string& path);

// Writes `g` in format `f`. Blank nodes (IsBlank) are written as the blank value;
// zlo/zhi are taken over the non-blank nodes (both the blank value when all are blank).
// Throws EngineError naming the file when the grid cannot be written (bad geometry,
// more than 32767 columns or rows for DSBB, folder missing, disk full).
// `progress` (null: none) hears the nodes written, from 0 to their count; when it asks
// to stop, the write ends with OperationCancelled and leaves the file as it was.
void WriteGridFile(const std::string& path, const Grid& g, GridFormat f,
                   Progress* progress = nullptr);

// zlo/zhi over the non-blank nodes; {kBlank, kBlank} when every node is blank.
struct ZRange {
    double zMin = kBlank;
    double zMax = kBlank;
    bool anyValue = false;
};
ZRange GridZRange(const Grid& g);

}  // namespace orv::engine
