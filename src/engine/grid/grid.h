#pragma once
// A grid of heights on nodes: nCols x nRows, x fastest, row 0 at yMin.
#include <cstddef>
#include <stdexcept>
#include <string>
#include <vector>

namespace orv::engine {

// The blank value written into grids and exports.
inline constexpr double kBlank = 1.70141e38;
// A value at or above this counts as blank when read (float32 widening and the
// "value >= BlankValue" rule of older files both land above it).
inline constexpr double kBlankThreshold = 1.7014e38;
inline bool IsBlank(double z) {
    return z >= kBlankThreshold;
}

// Any failed engine operation or wrong call: the message names the file or the
// member and what is wrong. The automation layer passes it to the caller.
class EngineError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

struct Grid {
    int nCols = 0;
    int nRows = 0;
    double xMin = 0, xMax = 0, yMin = 0, yMax = 0;
    std::vector<double> z;  // nCols * nRows
    // The node spacings as a file stored them (the tagged binary layout stores the lower
    // left node and the spacing, not the extent); 0 when not read from such a file.
    // Writers of that layout use them while they still give exactly xMax and yMax, so a
    // grid rewritten unchanged, or with its nodes only reordered, keeps its spacing to
    // the last bit instead of one recomputed from the extent.
    double xStep = 0, yStep = 0;

    Grid() = default;
    Grid(int cols, int rows, double x0, double x1, double y0, double y1, double fill = kBlank)
        : nCols(cols),
          nRows(rows),
          xMin(x0),
          xMax(x1),
          yMin(y0),
          yMax(y1),
          z(static_cast<std::size_t>(cols) * rows, fill) {}

    double dx() const { return nCols > 1 ? (xMax - xMin) / (nCols - 1) : 0.0; }
    double dy() const { return nRows > 1 ? (yMax - yMin) / (nRows - 1) : 0.0; }
    double X(int col) const { return xMin + col * dx(); }
    double Y(int row) const { return yMin + row * dy(); }
    double& at(int col, int row) { return z[static_cast<std::size_t>(row) * nCols + col]; }
    double at(int col, int row) const { return z[static_cast<std::size_t>(row) * nCols + col]; }
};

}  // namespace orv::engine
