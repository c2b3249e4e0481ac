#pragma once
// Blanking files as the engine reads them: one or more blocks, each a header line
// "count, flag" followed by `count` vertex lines "x, y" (commas or blanks between the
// numbers, so both the comma-separated and the print-zone form read). Flag 1 blanks
// inside the polygon, 0 outside; a line may carry more numbers after x and y (ignored).
#include <string>
#include <vector>

namespace orv::engine {

struct BlankVertex {
    double x = 0, y = 0;
};

struct BlankBlock {
    int flag = 1;
    std::vector<BlankVertex> pts;
};

// Throws EngineError naming the file and the line when the file cannot be read, holds
// no block, a header is not "count[, flag]" with a count >= 1, or a block promises more
// vertices than the file holds.
std::vector<BlankBlock> ReadBlankingFile(const std::string& path);

}  // namespace orv::engine
