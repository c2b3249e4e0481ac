#include "texture/surface_area.h"

#include <cmath>

#include "platform/core/errors.h"
#include "shared/numtext.h"

namespace orv {
namespace {

// Area of a triangle with two corners one grid step apart in x and y from a third: the
// triangle (0, 0, a), (dx, 0, b), (0, dy, c), whose edge cross product is
// (-dy (b - a), -dx (c - a), dx dy). Every triangle of a cell has this shape (mirrored),
// so this is half the Length3D of CrossX, CrossY, CrossZ of its two edges.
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

    const std::size_t w = static_cast<std::size_t>(nx);
    const XYZPoint* cell = work.cells.data();
    const double dx = xInt, dy = yInt;
    double S = 0, P = 0, V = 0;

    // The volume along one row: the trapezoid rule over its non-empty points in order,
    // each step one spacing, empty points left out as if absent.
    auto rowVolume = [&](const XYZPoint* row) {
        int n = 0;
        double last = 0;
        for (int k = 0; k < nx; ++k) {
            const double z = row[k].z;
            if (z == kEmptyZ) continue;
            const double h = z - baseZ;
            if (n == 0) {
                V += h / 2;
            } else {
                V += h;
                last = h;
            }
            ++n;
        }
        if (n > 1) V -= last / 2;
    };

    for (int j = 1; j < ny; ++j) {
        const XYZPoint* row = cell + static_cast<std::size_t>(j - 1) * w;
        const XYZPoint* next = row + w;
        for (int k = 1; k < nx; ++k) {
            const double z1 = row[k - 1].z;   // (k, j)
            const double z2 = next[k - 1].z;  // (k, j + 1)
            const double z3 = row[k].z;       // (k + 1, j)
            const double z4 = next[k].z;      // (k + 1, j + 1)
            const int e = (z1 == kEmptyZ) + (z2 == kEmptyZ) + (z3 == kEmptyZ) + (z4 == kEmptyZ);
            if (e >= 2) continue;
            if (e == 1) {
                P += dx * dy / 2;
                continue;
            }
            P += dx * dy;
            // Corners c1 = (0, 0, z1), c2 = (0, dy, z2), c3 = (dx, 0, z3), c4 = (dx, dy, z4).
            // A: cut along c2-c3, triangles (c1, c3, c2) and (c4, c2, c3).
            // B: cut along c1-c4, triangles (c3, c4, c1) and (c2, c4, c1).
            const double A =
                RightTriangleArea(dx, dy, z1, z3, z2) + RightTriangleArea(dx, dy, z4, z2, z3);
            const double B =
                RightTriangleArea(dx, dy, z3, z1, z4) + RightTriangleArea(dx, dy, z2, z4, z1);
            S += (A + B) / 2;
        }
        rowVolume(row);  // the rows in order, as one pass over them would
    }
    rowVolume(cell + static_cast<std::size_t>(ny - 1) * w);

    SurfaceStats s;
    s.surfaceArea = S;
    s.planarArea = P;
    s.volume = V * xInt * yInt;
    return s;
}

std::string FormatRounded(std::optional<double> value, int decimals) {
    if (!value) return {};
    return FormatGeneral(RoundHalfEven(*value, decimals));
}

}  // namespace orv
