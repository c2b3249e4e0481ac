#include "engine/ops/blankfile.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "engine/grid/fileio.h"
#include "engine/grid/grid.h"

namespace orv::engine {

namespace {

inline bool IsSep(char c) {
    return c == ' ' || c == '\t' || c == ',' || c == '\f' || c == '\v';
}

// The leading numbers of a line (commas and blanks between them), up to `maxCount`;
// stops at the first field that is not a number (a quoted block name, say).
int LeadingNumbers(std::string_view line, double* out, int maxCount) {
    const char* p = line.data();
    const char* end = p + line.size();
    int n = 0;
    while (n < maxCount) {
        while (p < end && IsSep(*p))
            ++p;
        if (p == end) break;
        const char* s = p;
        while (p < end && !IsSep(*p))
            ++p;
        double v;
        if (!ParseNumberField(s, p, v)) break;
        out[n++] = v;
    }
    return n;
}

bool IsEmptyLine(std::string_view line) {
    for (char c : line)
        if (!(c == ' ' || c == '\t' || c == '\f' || c == '\v')) return false;
    return true;
}

}  // namespace

std::vector<BlankBlock> ReadBlankingFile(const std::string& path) {
    const std::string kind = "blanking file";
    std::string text = ReadTextFile(path, kind);
    std::vector<std::string_view> lines;
    ForEachLine(text, [&](std::string_view line) { lines.push_back(line); });
    auto fail = [&](std::size_t lineIdx, const std::string& what) {
        throw EngineError(
            FileMessage(kind, path, "line " + std::to_string(lineIdx + 1) + ": " + what));
    };
    std::vector<BlankBlock> blocks;
    std::size_t i = 0;
    while (true) {
        while (i < lines.size() && IsEmptyLine(lines[i]))
            ++i;
        if (i == lines.size()) break;
        double h[2];
        int n = LeadingNumbers(lines[i], h, 2);
        if (n < 1)
            fail(i, "expected a block header \"count, flag\", found \"" + std::string(lines[i]) +
                        "\"");
        if (h[0] != std::floor(h[0]) || h[0] < 1 || h[0] > 1e9)
            fail(i, "impossible vertex count " + std::string(lines[i]));
        std::size_t count = static_cast<std::size_t>(h[0]);
        BlankBlock b;
        b.flag = (n >= 2 && h[1] == 0) ? 0 : 1;
        std::size_t headerLine = i;
        ++i;
        // Never reserve more than the file can hold.
        b.pts.reserve(std::min(count, lines.size() - i));
        while (b.pts.size() < count) {
            while (i < lines.size() && IsEmptyLine(lines[i]))
                ++i;
            if (i == lines.size())
                fail(headerLine, "the block promises " + std::to_string(count) +
                                     " vertices but the file ends after " +
                                     std::to_string(b.pts.size()));
            double xy[2];
            if (LeadingNumbers(lines[i], xy, 2) < 2)
                fail(i, "expected a vertex \"x, y\", found \"" + std::string(lines[i]) + "\"");
            b.pts.push_back({xy[0], xy[1]});
            ++i;
        }
        blocks.push_back(std::move(b));
    }
    if (blocks.empty()) throw EngineError(FileMessage(kind, path, "holds no block"));
    return blocks;
}

}  // namespace orv::engine
