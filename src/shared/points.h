#pragma once
// Points, vectors and blanking blocks: the plain records the subsystems pass around.
#include <optional>
#include <vector>

namespace orv {

struct XYZPoint {
    double x = 0, y = 0, z = 0;
};

struct XYPoint {
    double x = 0, y = 0;
    bool operator==(const XYPoint&) const = default;
};

// A point or direction in space.
struct Vec3 {
    double x = 0, y = 0, z = 0;
};

// One block of a blanking file: a polygon or line and its flag.
struct BlnBlock {
    std::vector<XYPoint> pts;
    int flag = 0;  // 1 blank inside, 0 outside (also written for lines to slice along)
};

struct XYZBounds {
    double BoundXMin = 0, BoundYMin = 0, BoundZMin = 0;
    double BoundXMax = 0, BoundYMax = 0, BoundZMax = 0;
};

// Extremes of points[1..size-1] (element 0 unused, as in lists counted from 1); z only
// where it is a number below 1e37; a point whose x or y is not a finite number is left
// out. Taken from the data themselves, so no start value cuts an extent off. Empty when
// there is nothing to measure: no point, or no point with a height (a list of blanks
// has no height range, and 0..0 would pass for one).
std::optional<XYZBounds> FindXYZBounds(const std::vector<XYZPoint>& points);

}  // namespace orv
