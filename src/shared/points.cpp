#include "shared/points.h"

#include <cstddef>
#include <limits>

namespace orv {

XYZBounds FindXYZBounds(const std::vector<XYZPoint>& points) {
    // Start beyond any value so that the data's own extremes are found, whatever
    // their size; a bound no value has touched ends as 0.
    constexpr double kInf = std::numeric_limits<double>::infinity();
    double xMin = kInf, yMin = kInf, zMin = kInf;
    double xMax = -kInf, yMax = -kInf, zMax = -kInf;
    for (std::size_t i = 1; i < points.size(); ++i) {
        const XYZPoint& p = points[i];
        if (p.x < xMin) xMin = p.x;
        if (p.y < yMin) yMin = p.y;
        if (p.x > xMax) xMax = p.x;
        if (p.y > yMax) yMax = p.y;
        if (p.z < 1e37) {  // blank heights stay out
            if (p.z < zMin) zMin = p.z;
            if (p.z > zMax) zMax = p.z;
        }
    }
    auto orZero = [](double v) { return v == kInf || v == -kInf ? 0.0 : v; };
    XYZBounds b;
    b.BoundXMin = orZero(xMin);
    b.BoundYMin = orZero(yMin);
    b.BoundZMin = orZero(zMin);
    b.BoundXMax = orZero(xMax);
    b.BoundYMax = orZero(yMax);
    b.BoundZMax = orZero(zMax);
    return b;
}

}  // namespace orv
