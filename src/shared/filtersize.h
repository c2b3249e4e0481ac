#pragma once
// The size of a smoothing filter as the windows check it before the engine is asked.

namespace orv {

// Whether a filter size gives a whole half size (n - 1) / 2 of at least 0.
bool FilterSizeOdd(double n);
// The largest filter (rows and columns) the engine smooths with.
inline constexpr int kMaxFilterSize = 1001;

}  // namespace orv
