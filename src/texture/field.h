#pragma once
// A per-cell value field laid out like an XYZMatrix (column i, row j, both from 1),
// holding only the value. The coordinates of a cell are those of the same cell of the
// work matrix it was computed from; WithCoordinates joins the two when a result must
// carry them (the result field the view shows, the patch count's input).
#include <cstddef>
#include <utility>
#include <vector>

#include "texture/matrix.h"

namespace orv {

struct ZField {
    int nx = 0;  // columns
    int ny = 0;  // rows
    std::vector<double> z;

    ZField() = default;
    ZField(int cols, int rows, double fill = 0.0)
        : nx(cols), ny(rows), z(static_cast<std::size_t>(cols) * rows, fill) {}
    // As XYZMatrix: a copy that cannot be made leaves the target as it was, and a field
    // moved from is empty.
    ZField(const ZField&) = default;
    ZField(ZField&& o) noexcept
        : nx(std::exchange(o.nx, 0)), ny(std::exchange(o.ny, 0)), z(std::move(o.z)) {}
    ZField& operator=(const ZField& o) {
        ZField copy(o);
        swap(copy);
        return *this;
    }
    ZField& operator=(ZField&& o) noexcept {
        ZField taken(std::move(o));
        swap(taken);
        return *this;
    }
    ~ZField() = default;
    void swap(ZField& o) noexcept {
        std::swap(nx, o.nx);
        std::swap(ny, o.ny);
        z.swap(o.z);
    }
    bool Empty() const { return nx == 0 || ny == 0; }
    double& operator()(int i, int j) { return z[Index(i, j)]; }
    double operator()(int i, int j) const { return z[Index(i, j)]; }
    std::size_t Index(int i, int j) const {
        return static_cast<std::size_t>(j - 1) * nx + static_cast<std::size_t>(i - 1);
    }
};

// x and y of every cell of `coords`, z of the same cell of `values`; both must have the
// same size.
XYZMatrix WithCoordinates(const XYZMatrix& coords, const ZField& values);

}  // namespace orv
