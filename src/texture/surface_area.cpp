#include "texture/surface_area.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include "platform/core/errors.h"
#include "shared/numtext.h"
#include "shared/parallel.h"

namespace orv {
namespace {

// Matrices smaller than this are measured on the calling thread: starting threads costs
// about as much as measuring a few ten thousand cells.
constexpr std::size_t kCellsWorthThreads = 32768;

// Area of a triangle with two corners one grid step apart in x and y from a third: the
// triangle (0, 0, a), (dx, 0, b), (0, dy, c), whose edge cross product is
// (-dy (b - a), -dx (c - a), dx dy). Every triangle of a cell has this shape (mirrored),
// so this is half the length of the cross product of its two edges.
inline double RightTriangleArea(double dx, double dy, double a, double b, double c) {
    const double px = dy * (b - a);
    const double py = dx * (c - a);
    const double pz = dx * dy;
    return std::sqrt(px * px + py * py + pz * pz) / 2;
}

}  // namespace

std::optional<double> SurfaceStats::ReliefIndex() const {
    if (planarArea == 0) return std::nullopt;
    return surfaceArea / planarArea;
}

std::optional<double> SurfaceStats::SAVolRatio() const {
    if (volume == 0) return std::nullopt;
    return surfaceArea / volume;
}

SurfaceStats MeasureSurface(const XYZMatrix& work, double xInt, double yInt, double baseZ) {
    const int nx = work.nx, ny = work.ny;
    if (nx < 2 || ny < 2)
        throw UserError("The work matrix has " + std::to_string(nx) + " x " + std::to_string(ny) +
                        " cells; surface area and volume need at least 2 x 2.");
    if (!(xInt > 0) || !(yInt > 0) || !std::isfinite(xInt) || !std::isfinite(yInt))
        throw UserError("The grid spacing is " + FormatGeneral(xInt) + " by " +
                        FormatGeneral(yInt) + "; surface area and volume need positive spacings.");
    const double dx = xInt, dy = yInt;

    // The cells between columns k, k + 1 and rows j, j + 1: how many of their corners are
    // empty and, for complete cells, their area, the mean of the two triangulations.
    // Computed on many threads; the totals below are added up in cell order.
    const std::size_t cols = static_cast<std::size_t>(nx) - 1;
    std::vector<double> area(cols * (ny - 1), 0.0);
    std::vector<unsigned char> emptyCorners(area.size(), 0);
    parallel_for(
        static_cast<std::size_t>(ny - 1),
        [&](std::size_t row) {
            const int j = static_cast<int>(row) + 1;
            for (int k = 1; k < nx; ++k) {
                const double z1 = work(k, j).z, z2 = work(k, j + 1).z;
                const double z3 = work(k + 1, j).z, z4 = work(k + 1, j + 1).z;
                const std::size_t cell = row * cols + static_cast<std::size_t>(k - 1);
                emptyCorners[cell] =
                    (z1 == kEmptyZ) + (z2 == kEmptyZ) + (z3 == kEmptyZ) + (z4 == kEmptyZ);
                if (emptyCorners[cell] > 0) continue;
                // Corners c1 = (0, 0, z1), c2 = (0, dy, z2), c3 = (dx, 0, z3), c4 = (dx, dy, z4).
                // A: cut along c2-c3, triangles (c1, c3, c2) and (c4, c2, c3).
                // B: cut along c1-c4, triangles (c3, c4, c1) and (c2, c4, c1).
                const double A =
                    RightTriangleArea(dx, dy, z1, z3, z2) + RightTriangleArea(dx, dy, z4, z2, z3);
                const double B =
                    RightTriangleArea(dx, dy, z3, z1, z4) + RightTriangleArea(dx, dy, z2, z4, z1);
                area[cell] = (A + B) / 2;
            }
        },
        std::max<std::size_t>(2, kCellsWorthThreads / cols));

    SurfaceStats s;
    // Complete cells count whole, cells with one empty corner half, others not at all.
    for (std::size_t cell = 0; cell < area.size(); ++cell) {
        if (emptyCorners[cell] == 0) {
            s.planarArea += dx * dy;
            s.surfaceArea += area[cell];
        } else if (emptyCorners[cell] == 1) {
            s.planarArea += dx * dy / 2;
        }
    }
    // The volume: along each row the trapezoid rule over its non-empty points in order,
    // each step one spacing, empty points left out as if absent.
    double volume = 0;
    for (int j = 1; j <= ny; ++j) {
        int n = 0;
        double last = 0;
        for (int k = 1; k <= nx; ++k) {
            const double z = work(k, j).z;
            if (z == kEmptyZ) continue;
            const double h = z - baseZ;
            volume += n == 0 ? h / 2 : h;
            if (n > 0) last = h;
            ++n;
        }
        if (n > 1) volume -= last / 2;
    }
    s.volume = volume * xInt * yInt;
    return s;
}

std::string FormatRounded(std::optional<double> value, int decimals) {
    if (!value) return {};
    return FormatGeneral(RoundHalfEven(*value, decimals));
}

}  // namespace orv
