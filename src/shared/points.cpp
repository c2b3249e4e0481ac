#include "shared/points.h"

#include <cmath>
#include <cstddef>
#include <limits>

namespace orv {

std::optional<XYZBounds> FindXYZBounds(const std::vector<XYZPoint>& points) {
    // Start beyond any value so that the data's own extremes are found, whatever
    // their size.
    constexpr double kInf = std::numeric_limits<double>::infinity();
    XYZBounds b{kInf, kInf, kInf, -kInf, -kInf, -kInf};
    bool anyHeight = false;
    for (std::size_t i = 1; i < points.size(); ++i) {
        const XYZPoint& p = points[i];
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) continue;  // not a place
        if (p.x < b.BoundXMin) b.BoundXMin = p.x;
        if (p.y < b.BoundYMin) b.BoundYMin = p.y;
        if (p.x > b.BoundXMax) b.BoundXMax = p.x;
        if (p.y > b.BoundYMax) b.BoundYMax = p.y;
        if (p.z < 1e37 && std::isfinite(p.z)) {  // blank heights stay out
            anyHeight = true;
            if (p.z < b.BoundZMin) b.BoundZMin = p.z;
            if (p.z > b.BoundZMax) b.BoundZMax = p.z;
        }
    }
    if (!anyHeight) return std::nullopt;
    return b;
}

}  // namespace orv
