/*
 * Counting sort: first count each bin's points, then turn the counts into start offsets by a
 * running sum, then place each point number at its bin's next free slot. Input order is kept
 * within each bin.
 */
#include "pointcloud/core/bins.h"

namespace orv {

BinnedPoints SortIntoBins(int cols, int rows, const std::vector<int>& col, const std::vector<int>& row) {
    BinnedPoints b;
    b.cols = cols;
    b.rows = rows;
    const std::size_t bins = static_cast<std::size_t>(cols) * static_cast<std::size_t>(rows);
    b.start.assign(bins + 1, 0);
    const std::size_t n = col.size();
    for (std::size_t i = 0; i < n; ++i)
        ++b.start[static_cast<std::size_t>(b.Index(col[i], row[i])) + 1];
    for (std::size_t k = 0; k < bins; ++k)
        b.start[k + 1] += b.start[k];
    // `fill` is each bin's next free slot. It starts at the bin's start.
    std::vector<std::int64_t> fill(b.start.begin(), b.start.end() - 1);
    b.order.resize(n);
    for (std::size_t i = 0; i < n; ++i)
        b.order[static_cast<std::size_t>(fill[static_cast<std::size_t>(b.Index(col[i], row[i]))]++)] =
            static_cast<std::int32_t>(i);
    return b;
}

}  // namespace orv
