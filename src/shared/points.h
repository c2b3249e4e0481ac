#pragma once
#include <vector>

namespace orv {

struct XYZPoint {
    double x = 0, y = 0, z = 0;
};

struct XYZBounds {
    double BoundXMin = 0, BoundYMin = 0, BoundZMin = 0;
    double BoundXMax = 0, BoundYMax = 0, BoundZMax = 0;
};

// Extremes of points[1..size-1] (element 0 unused, as in lists counted from 1); z only
// where z < 1e37. Taken from the data themselves, so no start value cuts an extent off.
// With no point (or no non-blank z) the affected bounds are 0.
XYZBounds FindXYZBounds(const std::vector<XYZPoint>& points);

}  // namespace orv
