/*
 * Cuts a smaller grid out of a grid. For each direction, Resolve turns the box's 1-based bounds
 * and step into a 0-based first node, a step and a count. Any -1 takes its default, and a box that
 * leaves the grid or keeps fewer than 2 nodes is refused. ExtractGrid builds a grid over the kept
 * nodes and copies their values. GridExtract reads, extracts and writes, giving half of the
 * progress to the read and half to the write.
 */
#include "engine/ops/extract.h"

#include "engine/grid/gridfile.h"
#include "engine/grid/interp.h"
#include "engine/ops/convert.h"

namespace orv::engine {

namespace {

struct Span {
    int first = 0, step = 1, count = 0;  // 0-based first node, step, nodes kept
};

// One direction of the box; `what` is "row" or "column", `n` the nodes of the grid.
Span Resolve(int from, int to, int freq, int n, const std::string& what) {
    const int a = from == -1 ? 1 : from;
    const int b = to == -1 ? n : to;
    const int f = freq == -1 ? 1 : freq;
    const std::string range = " (the grid has " + std::to_string(n) + " " + what + "s, from 1)";
    if (a < 1 || a > n)
        throw EngineError("the first " + what + " " + std::to_string(from) + " is off the grid" +
                          range);
    if (b < 1 || b > n)
        throw EngineError("the last " + what + " " + std::to_string(to) + " is off the grid" +
                          range);
    if (a > b)
        throw EngineError("the first " + what + " " + std::to_string(a) + " comes after the last " +
                          std::to_string(b));
    if (f <= 0)
        throw EngineError("the " + what + " step " + std::to_string(freq) +
                          " must be 1 or more (every f-th " + what + ")");
    // The count is the number of nodes from a up to b in steps of f. For rows 2 to 9 with step 3,
    // (9 - 2) / 3 + 1 = 3, which keeps rows 2, 5 and 8 and drops row 9.
    Span s{a - 1, f, (b - a) / f + 1};
    if (s.count < 2)
        throw EngineError("the box keeps " + std::to_string(s.count) + " " + what +
                          "; a grid needs at least 2");
    return s;
}

}  // namespace

Grid ExtractGrid(const Grid& g, const ExtractBox& box) {
    const Span rows = Resolve(box.r1, box.r2, box.rFreq, g.nRows, "row");
    const Span cols = Resolve(box.c1, box.c2, box.cFreq, g.nCols, "column");
    const int lastCol = cols.first + (cols.count - 1) * cols.step;
    const int lastRow = rows.first + (rows.count - 1) * rows.step;
    // The extent runs from the first to the last kept node, not to b, so the new spacing is the
    // input spacing times the step.
    Grid out(cols.count, rows.count, NodeX(g, cols.first), NodeX(g, lastCol), NodeY(g, rows.first),
             NodeY(g, lastRow));
    for (int j = 0; j < rows.count; ++j)
        for (int k = 0; k < cols.count; ++k)
            out.at(k, j) = g.at(cols.first + k * cols.step, rows.first + j * rows.step);
    return out;
}

void GridExtract(const ExtractArgs& a, Progress* progress) {
    ProgressPart reading(progress, 0.0, 0.5), writing(progress, 0.5, 1.0);
    const Grid g = ReadGridFile(a.InGrid, &reading);
    WriteGridOutput(a.OutGrid, ExtractGrid(g, a.box), a.out, &writing);
}

}  // namespace orv::engine
