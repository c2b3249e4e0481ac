/*
 * Rotates points into a frame whose third axis is a given unit vector, such as the upward unit
 * normal of a plane built below.
 */
#include "shared/frame.h"

#include <cmath>

namespace orv {

Vec3 AlignToVector(const Vec3& p, const Vec3& a) {
    const double s2 = a.x * a.x + a.y * a.y;
    const double s = std::sqrt(s2);
    if (s == 0.0) {
        if (a.z < 0) return {p.x, -p.y, -p.z};
        return {p.x, p.y, p.z};
    }
    Vec3 r;
    r.x = (a.z * (a.x * p.x + a.y * p.y) - s2 * p.z) / s;
    r.y = (a.x * p.y - a.y * p.x) / s;
    r.z = a.x * p.x + a.y * p.y + a.z * p.z;
    return r;
}

Vec3 PlaneUnitNormal(double a, double b) {
    // Never zero, because the +1 keeps len at least 1; a = b = 0 gives (0, 0, 1).
    const double len = std::sqrt(a * a + b * b + 1.0);
    return {-a / len, -b / len, 1.0 / len};
}

}  // namespace orv
