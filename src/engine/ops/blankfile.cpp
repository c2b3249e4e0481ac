/*
 * Parses a blanking file line by line into blocks. A line is a header when no block is open yet or
 * the last block already holds the vertices its header promised; otherwise it is a vertex of that
 * block. Lines holding only blanks are skipped anywhere, and once the file ends the final block
 * must be complete. Every error goes through fail, which names the file and the line.
 */
#include "engine/ops/blankfile.h"

#include <cmath>
#include <string_view>

#include "engine/grid/fileio.h"
#include "engine/grid/grid.h"
#include "shared/numberline.h"

namespace orv::engine {

namespace {

bool IsEmptyLine(std::string_view line) {
    for (char c : line)
        if (!(c == ' ' || c == '\t' || c == '\f' || c == '\v')) return false;
    return true;
}

}  // namespace

std::vector<BlankBlock> ReadBlankingFile(const std::string& path) {
    const std::string kind = "blanking file";
    auto fail = [&](std::size_t lineNo, const std::string& what) {
        throw EngineError(FileMessage(kind, path, "line " + std::to_string(lineNo) + ": " + what));
    };
    std::vector<BlankBlock> blocks;
    std::size_t lineNo = 0;
    std::size_t count = 0;       // vertices the open block promises
    std::size_t headerLine = 0;  // where the open block starts
    ForEachLineOfFile(path, kind, [&](std::string_view line) {
        ++lineNo;
        if (IsEmptyLine(line)) return;
        // count starts at 0, so the first non-empty line is always read as a header.
        if (blocks.empty() || blocks.back().pts.size() == count) {
            double h[2];
            const std::size_t n = LeadingNumbers(line, h, 2);
            if (n < 1)
                fail(lineNo, "expected a block header \"count, flag\", found \"" +
                                 std::string(line) + "\"");
            // The count must be a whole number from 1 to 1e9; "2.5, 1" and "0" are both refused.
            // Counts of 1 or 2 pass here and are refused later by the blanking itself.
            if (h[0] != std::floor(h[0]) || h[0] < 1 || h[0] > 1e9)
                fail(lineNo, "impossible vertex count " + std::string(line));
            count = static_cast<std::size_t>(h[0]);
            headerLine = lineNo;
            BlankBlock b;
            // A missing flag or any nonzero flag gives 1; only an explicit 0 blanks outside.
            b.flag = (n >= 2 && h[1] == 0) ? 0 : 1;
            blocks.push_back(std::move(b));
            return;
        }
        double xy[2];
        if (LeadingNumbers(line, xy, 2) < 2)
            fail(lineNo, "expected a vertex \"x, y\", found \"" + std::string(line) + "\"");
        blocks.back().pts.push_back({xy[0], xy[1]});
    });
    if (blocks.empty()) throw EngineError(FileMessage(kind, path, "holds no block"));
    // The message points at the unfinished block's header line, not at the end of the file.
    if (blocks.back().pts.size() < count)
        fail(headerLine, "the block promises " + std::to_string(count) +
                             " vertices but the file ends after " +
                             std::to_string(blocks.back().pts.size()));
    return blocks;
}

}  // namespace orv::engine
