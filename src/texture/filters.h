#pragma once
// Kernel filters of the work matrix: the Laplacian and the peak map.
//
// Empty cells (z exactly kEmptyZ) take no part: an empty neighbour in a kernel takes the
// height of the cell in the middle (so a flat surface reads the same beside a gap as
// anywhere else), an empty cell is never a window's highest cell, and an empty cell
// stays empty in the result. Cells beyond the border of the matrix count as height 0.
#include <string>
#include <vector>

#include "texture/matrix.h"

namespace orv {

// A kernel of odd width and height, offsets -(w-1)/2 .. (w-1)/2 in columns and rows.
struct Kernel {
    int xLines = 3, yLines = 3;
    std::vector<double> w = std::vector<double>(9, 0.0);
    int XStart() const { return -(xLines - 1) / 2; }
    int YStart() const { return -(yLines - 1) / 2; }
    double& at(int dx, int dy) {
        return w[static_cast<std::size_t>(dy - YStart()) * xLines + (dx - XStart())];
    }
    double at(int dx, int dy) const {
        return w[static_cast<std::size_t>(dy - YStart()) * xLines + (dx - XStart())];
    }
};

// -4 in the middle, 1 at the four edge neighbours, 0 at the corners.
Kernel LaplacianKernel();

// The sum of kernel weight x height over the kernel's cells (the kernel not mirrored),
// with the work matrix's x and y. Empty cells as above.
XYZMatrix KernelConvolve(const XYZMatrix& work, const Kernel& k);

// max(0, -(Laplacian response)): cells standing above their four neighbours.
XYZMatrix LaplacianResult(const XYZMatrix& work);

// The peak map over square windows of `size` (3, 5 or 7) cells: a cell of height z not
// below `minCuspHeight`, not 0, whose window holds a highest height M that is not 0 and
// not above z + cuspDiff, gets workZMax; every other non-empty cell workZMin.
XYZMatrix PeakDetect(const XYZMatrix& work, int size, double cuspDiff, double minCuspHeight,
                     double workZMin, double workZMax);

// The window size chosen in the list: "5 x 5" gives 5, "7 x 7" gives 7, anything else 3.
int PeakWindowSize(const std::string& listText);

}  // namespace orv
