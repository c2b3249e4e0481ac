#pragma once
// Small matrices for the texture tests.
#include <functional>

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

}  // namespace orv::test
