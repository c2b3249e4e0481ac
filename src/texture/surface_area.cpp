#include "texture/surface_area.h"

#include <cmath>

#include "platform/core/errors.h"
#include "shared/numtext.h"

namespace orv {
namespace {

// Half the length of the cross product of the edges a->b and a->c (the same products
// as CrossX, CrossY, CrossZ and Length3D, written out so the loop stays inline).
inline double TriangleArea(double ax, double ay, double az, double bx, double by, double bz,
                           double cx, double cy, double cz) {
    const double x1 = bx - ax, y1 = by - ay, z1 = bz - az;
    const double x2 = cx - ax, y2 = cy - ay, z2 = cz - az;
    const double px = y1 * z2 - z1 * y2;
    const double py = z1 * x2 - x1 * z2;
    const double pz = x1 * y2 - y1 * x2;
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
            // c1 = (0, 0, z1), c2 = (0, dy, z2), c3 = (dx, 0, z3), c4 = (dx, dy, z4)
            const double A = TriangleArea(0, 0, z1, dx, 0, z3, 0, dy, z2) +
                             TriangleArea(dx, dy, z4, 0, dy, z2, dx, 0, z3);
            const double B = TriangleArea(dx, 0, z3, dx, dy, z4, 0, 0, z1) +
                             TriangleArea(0, dy, z2, dx, dy, z4, 0, 0, z1);
            S += (A + B) / 2;
        }
    }

    for (int j = 1; j <= ny; ++j) {
        const XYZPoint* row = cell + static_cast<std::size_t>(j - 1) * w;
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
    }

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
