#pragma once
// Smoothing and sharpening a grid with a weighted window (a kernel).
//
// Each output node is the weighted mean of the input nodes under the window centred on
// it:   out = sum(w_k * z_k) / sum(w_k).
//
// Edges and blanks, one rule for both: a blank node stays blank; a neighbour that is
// blank or lies off the grid is left out, and the weights are renormalised so that they
// keep their sum (a constant surface stays constant everywhere):
//  - a kernel without negative weights divides by the sum of the weights present (a node
//    whose present weights sum to 0 is blank);
//  - a kernel with negative weights (a sharpening filter) gives the weight of each missing
//    neighbour to the centre node, since spreading it over weights of both signs could
//    leave a sum near 0;
//  - a kernel whose weights sum to zero (an edge detector, a Laplacian) cannot be
//    normalised: its weights are used as they stand, and a node whose window misses any
//    node of non-zero weight is blank.
//
// Kernel layout: `rows` x `cols` (both odd), weights row after row as a matrix is
// written: the first row is the window's row of greatest y, the first column its
// smallest x. The weight multiplies the node at its own place in the window (no flip).
#include <optional>
#include <string>
#include <vector>

#include "engine/grid/grid.h"
#include "engine/ops/blank.h"
#include "platform/core/progress.h"

namespace orv::engine {

struct FilterKernel {
    int rows = 1, cols = 1;
    std::vector<double> w{1.0};
};

// The filters by number. Sizes n x m are NumRow x NumCol; d is a node's distance from
// the window's centre in node steps, sqrt(dRow^2 + dCol^2).
//  1  moving average, n x m: every weight 1
//  2  distance weighting, n x m: (1 - d / R)^p, R = the centre-to-corner distance + 1,
//     p = Param1 (default 1)
//  3  inverse distance, n x m: 1 / d^p off the centre, p = Param1 (default 2); the
//     centre's weight is Param2 (default 1)
//  4  Gaussian low-pass, n x m: exp(-a * (d / h)^2), h = the larger half size (the
//     weight is exp(-a) at the window's edge along its longer axis), a = Param1
//     (default 2)
//  5  the caller's own kernel (`user`, NumRow x NumCol)
//  6  five nodes "+": the centre and its four neighbours along the axes, equal weights
//  7  five nodes "x": the centre and its four diagonal neighbours, equal weights
//  8  nine-node average (3 x 3 ones)
//  9  Gaussian 3 x 3: 1 2 1 / 2 4 2 / 1 2 1
//  10 low-pass 1: 1 1 1 / 1 2 1 / 1 1 1
//  11 low-pass 2: 1 1 1 / 1 4 1 / 1 1 1
//  12 low-pass 3: 1 1 1 / 1 12 1 / 1 1 1
//  14 high-pass 1: -1 -1 -1 / -1 9 -1 / -1 -1 -1
//  15 high-pass 2: 0 -1 0 / -1 5 -1 / 0 -1 0
//  16 high-pass 3: 1 -2 1 / -2 5 -2 / 1 -2 1
// Filters 6-16 have a fixed size: NumRow, NumCol and `user` are not read for them.
// Throws EngineError for an unknown number, a size that is not odd and from 1 to
// kMaxFilterSize, or (filter 5) a kernel that is missing or not NumRow x NumCol.
struct FilterSpec {
    int Filter = 1;
    int NumRow = 3, NumCol = 3;
    std::optional<double> Param1{}, Param2{};
    const std::vector<double>* user = nullptr;  // NumRow * NumCol weights, layout above
    int userRows = 0, userCols = 0;             // the kernel's own dimensions
};
inline constexpr int kMaxFilterSize = 1001;
FilterKernel MakeFilterKernel(const FilterSpec& s);

// Applies `k` to `g` `passes` times (each pass on the previous one's result).
// `progress` (null: none) hears the rows filtered over all passes (in kScale units of
// ProgressPart), from the calling thread; when it asks to stop, the filter ends with
// OperationCancelled. It does not change the result.
Grid ApplyKernel(const Grid& g, const FilterKernel& k, int passes = 1,
                 Progress* progress = nullptr);

struct FilterArgs {
    std::string InGrid{};
    FilterSpec spec{};
    int NumPasses = 1;  // 1 or more
    std::string OutGrid{};
    GridOutput out{};
};

// Checks the filter, reads, filters, writes OutGrid atomically. Throws EngineError.
// `progress` (null: none) hears the read, the passes and the write in turn; a stop asked
// for ends the member with OperationCancelled and nothing written under OutGrid.
void GridFilter(const FilterArgs& a, Progress* progress = nullptr);

}  // namespace orv::engine
