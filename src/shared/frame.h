#pragma once
// Coordinates in the right-handed frame whose third axis is a given unit vector.
#include "shared/points.h"

namespace orv {

// (u, v, w) of point p in the frame e_u = (ax*az, ay*az, -s^2)/s, e_v = (-ay, ax, 0)/s,
// e_w = a, with s = sqrt(ax^2 + ay^2) and `a` a unit vector:
//   u = (az*(ax*px + ay*py) - s^2*pz) / s,  v = (ax*py - ay*px) / s,  w = a . p.
// For a vertical `a` (s = 0, e.g. the normal of a horizontal plane) the frame is the
// grid's own, with y and z turned over when a points down: (px, py, pz) for a = (0,0,1),
// (px, -py, -pz) for a = (0,0,-1), so that heights still run along a.
Vec3 AlignToVector(const Vec3& p, const Vec3& a);

// The upward unit normal (-a, -b, 1) / sqrt(a^2 + b^2 + 1) of the plane z = a*x + b*y + c.
Vec3 PlaneUnitNormal(double a, double b);

}  // namespace orv
