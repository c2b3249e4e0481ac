#pragma once
// Matrix smoothing: one pass of a weighted moving average over a window of
// (2 * RowHalf + 1) rows by (2 * ColHalf + 1) columns whose centre node weighs
// `CentreWeight` and every other node 1. Edges and blanks follow the rule of filter.h
// (a blank node stays blank, missing neighbours are left out and the weights
// renormalised).
#include <string>

#include "engine/grid/grid.h"
#include "engine/ops/blank.h"
#include "engine/ops/filter.h"

namespace orv::engine {

// The window as a kernel. Throws EngineError for a half size below 0 or above
// kMaxFilterSize / 2.
FilterKernel MatrixSmoothKernel(int rowHalf, int colHalf, double centreWeight);

struct MatrixSmoothArgs {
    std::string InGrid{};
    int RowHalf = 1, ColHalf = 1;
    double CentreWeight = 1.0;
    std::string OutGrid{};
    GridOutput out{};
};

// Checks the window, reads, smooths once, writes OutGrid atomically. Throws EngineError.
// `progress` (null: none) hears the read, the rows smoothed and the write in turn; a stop
// asked for ends the member with OperationCancelled and nothing written under OutGrid.
void GridMatrixSmooth(const MatrixSmoothArgs& a, Progress* progress = nullptr);

}  // namespace orv::engine
