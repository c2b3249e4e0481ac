#pragma once
// Points sorted into a grid of square bins, each bin's points in input order: the
// layout the undercut and outline searches walk. Bins are counted from 1 as the tools
// count them, stored row by row (bin (col, row) at (row - 1) * cols + col - 1).
#include <cstdint>
#include <vector>

namespace orv {

struct BinnedPoints {
    int cols = 0, rows = 0;
    // Point numbers (0-based) of bin k are order[start[k] .. start[k + 1]).
    std::vector<std::int64_t> start;
    std::vector<std::int32_t> order;

    std::int64_t Index(int col, int row) const {
        return static_cast<std::int64_t>(row - 1) * cols + (col - 1);
    }
    std::int64_t Begin(int col, int row) const { return start[static_cast<std::size_t>(Index(col, row))]; }
    std::int64_t End(int col, int row) const { return start[static_cast<std::size_t>(Index(col, row)) + 1]; }
    std::int64_t Count(int col, int row) const { return End(col, row) - Begin(col, row); }
};

// Sorts points 0..n-1 into bins by their (col, row), each 1-based and within the grid.
// Stable: a bin keeps its points in input order.
BinnedPoints SortIntoBins(int cols, int rows, const std::vector<int>& col, const std::vector<int>& row);

// The most bins a grid of the point tools may have: beyond it the bin size is too small
// for the extent of the cloud (the grid would not fit in memory).
inline constexpr std::int64_t kMaxBins = 100'000'000;

}  // namespace orv
