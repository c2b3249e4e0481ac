#pragma once
// The height matrices of the CSV viewer: XYZPoint cells counted from 1, the first
// index the column (x direction), the second the row (y direction). Each cell keeps
// its own x and y. An empty cell has z exactly 9999.
#include <cstddef>
#include <vector>

#include "shared/points.h"

namespace orv {

inline constexpr double kEmptyZ = 9999.0;

struct XYZMatrix {
    int nx = 0;  // columns
    int ny = 0;  // rows
    std::vector<XYZPoint> cells;

    XYZMatrix() = default;
    XYZMatrix(int cols, int rows) { Resize(cols, rows); }
    // All cells become (0, 0, 0).
    void Resize(int cols, int rows) {
        nx = cols;
        ny = rows;
        cells.assign(static_cast<std::size_t>(cols) * rows, XYZPoint{});
    }
    bool Empty() const { return nx == 0 || ny == 0; }
    XYZPoint& operator()(int i, int j) { return cells[Index(i, j)]; }
    const XYZPoint& operator()(int i, int j) const { return cells[Index(i, j)]; }
    bool IsEmptyCell(int i, int j) const { return (*this)(i, j).z == kEmptyZ; }

  private:
    std::size_t Index(int i, int j) const {
        return static_cast<std::size_t>(j - 1) * nx + static_cast<std::size_t>(i - 1);
    }
};

}  // namespace orv
