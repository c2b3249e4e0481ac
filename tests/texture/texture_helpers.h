#pragma once
// Small matrices for the texture tests.
#include <functional>
#include <vector>

#include "texture/matrix.h"

namespace orv::test {

// nx x ny cells at x = xInt * i, y = xInt * j, z = height(i, j).
inline XYZMatrix MakeGrid(int nx, int ny, double xInt,
                          const std::function<double(int, int)>& height) {
    XYZMatrix m(nx, ny);
    for (int j = 1; j <= ny; ++j)
        for (int i = 1; i <= nx; ++i)
            m(i, j) = XYZPoint{xInt * i, xInt * j, height(i, j)};
    return m;
}

// One row of nodes with the heights z, one apart.
inline XYZMatrix Row(const std::vector<double>& z) {
    return MakeGrid(static_cast<int>(z.size()), 1, 1, [&](int i, int) { return z[i - 1]; });
}

// Pi as the texture tests' expected figures were worked out with.
inline constexpr double kPi = 3.14159265358979;

}  // namespace orv::test
