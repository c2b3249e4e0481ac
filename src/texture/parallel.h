#pragma once
// Work of the texture analyses split over the processor's cores.
//
// The analyses compute every cell of a field from its own inputs, and count or collect
// into one accumulator per part that the caller combines in part order afterwards, so
// how the parts are shared out among threads never changes a result.
#include <algorithm>
#include <cstddef>
#include <functional>

namespace orv {

// Runs job(part) for every part 0..parts-1 on a pool of threads kept for the life of the
// program, the calling thread taking parts too, and returns when all have run. The first
// exception a part throws is thrown again here once every part has finished. With one
// part, on one core, or while the pool is busy (a nested or concurrent call), the parts
// run one after the other on the calling thread.
void RunParts(int parts, const std::function<void(int part)>& job);

// Threads RunParts may use, the calling one included.
int PartThreads();

// Rows lo..hi cut into parts of whole consecutive rows.
struct RowSplit {
    int lo = 0;
    int hi = -1;
    int rowsPerPart = 1;
    int parts = 0;
    int First(int part) const { return lo + part * rowsPerPart; }
    int Last(int part) const { return std::min(hi, First(part) + rowsPerPart - 1); }
};

// Rows lo..hi of `rowCells` cells each: one part when they hold fewer than `minCells`
// cells in all, otherwise enough parts for every thread to take several (so a thread
// held up by other programs delays the end little) but none under `minCells` / 4 cells.
RowSplit SplitRows(int lo, int hi, std::size_t rowCells, std::size_t minCells);

// body(part, firstRow, lastRow) for every part of `split`.
template <typename Body>
void ForEachRowPart(const RowSplit& split, const Body& body) {
    RunParts(split.parts, [&](int part) { body(part, split.First(part), split.Last(part)); });
}

}  // namespace orv
