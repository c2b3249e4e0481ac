#pragma once
// Points, vectors and blanking blocks: the plain records the subsystems pass around.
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

}  // namespace orv
