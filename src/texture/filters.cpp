/*
 * Builds the Laplacian and the peak map from the work matrix, one row per part of parallel_for,
 * each cell computed only from the input. The Laplacian is KernelConvolve with a fixed kernel,
 * clipped to non-negative. PeakWindowSize maps the list text to PeakDetect's window size.
 */
#include "texture/filters.h"

#include <algorithm>
#include <string>

#include "shared/parallel.h"

namespace orv {

Kernel LaplacianKernel() {
    Kernel k;
    k.at(0, 0) = -4;
    // The weights sum to 0, so a flat surface gives 0.
    k.at(-1, 0) = k.at(1, 0) = k.at(0, -1) = k.at(0, 1) = 1;
    return k;
}

XYZMatrix KernelConvolve(const XYZMatrix& work, const Kernel& k) {
    XYZMatrix out(work.nx, work.ny);
    const int nx = work.nx, ny = work.ny;
    parallel_for(
        static_cast<std::size_t>(ny),
        [&](std::size_t row) {
            const int r = static_cast<int>(row) + 1;
            for (int c = 1; c <= nx; ++c) {
                const XYZPoint& centre = work(c, r);
                // Starting from kEmptyZ keeps an empty centre empty.
                double sum = kEmptyZ;
                if (centre.z != kEmptyZ) {
                    sum = 0;
                    // The weight at offset (dx, dy) multiplies the cell at that same offset, so
                    // the kernel is not mirrored.
                    for (int dy = k.YStart(); dy <= -k.YStart(); ++dy)
                        for (int dx = k.XStart(); dx <= -k.XStart(); ++dx) {
                            const int cc = c + dx, rr = r + dy;
                            // Cells outside add nothing, which is the same as height 0.
                            if (rr < 1 || rr > ny || cc < 1 || cc > nx) continue;  // height 0
                            const double z = work(cc, rr).z;
                            // An empty neighbour takes the centre's height.
                            sum += k.at(dx, dy) * (z == kEmptyZ ? centre.z : z);
                        }
                }
                out(c, r) = XYZPoint{centre.x, centre.y, sum};
            }
        },
        64);
    return out;
}

XYZMatrix LaplacianResult(const XYZMatrix& work) {
    XYZMatrix out = KernelConvolve(work, LaplacianKernel());
    for (XYZPoint& p : out.cells)
        if (p.z != kEmptyZ) p.z = std::max(0.0, -p.z);
    return out;
}

XYZMatrix PeakDetect(const XYZMatrix& work, int size, double cuspDiff, double minCuspHeight,
                     double workZMin, double workZMax) {
    XYZMatrix out(work.nx, work.ny);
    // Size 5 gives half 2; near the border the window is clipped to the matrix.
    const int nx = work.nx, ny = work.ny, half = (size - 1) / 2;
    parallel_for(
        static_cast<std::size_t>(ny),
        [&](std::size_t row) {
            const int r = static_cast<int>(row) + 1;
            for (int c = 1; c <= nx; ++c) {
                const XYZPoint& p = work(c, r);
                // Non-empty cells below minCuspHeight, or failing the test below, get workZMin.
                double v = workZMin;
                if (p.z == kEmptyZ) {
                    v = kEmptyZ;
                } else if (p.z >= minCuspHeight) {
                    double m = -1e10;
                    for (int rr = std::max(1, r - half); rr <= std::min(ny, r + half); ++rr)
                        for (int cc = std::max(1, c - half); cc <= std::min(nx, c + half); ++cc) {
                            const double z = work(cc, rr).z;
                            if (z != kEmptyZ && z > m) m = z;
                        }
                    // With z 4, cuspDiff 0.5 and window highest 4.3, 4.5 ≥ 4.3 marks a peak.
                    if (m != 0 && p.z != 0 && p.z + cuspDiff >= m) v = workZMax;
                }
                out(c, r) = XYZPoint{p.x, p.y, v};
            }
        },
        64);
    return out;
}

// Only the exact list texts match.
int PeakWindowSize(const std::string& listText) {
    if (listText == "5 x 5") return 5;
    if (listText == "7 x 7") return 7;
    return 3;
}

}  // namespace orv
