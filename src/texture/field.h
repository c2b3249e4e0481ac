#pragma once
// A per-cell value field laid out like an XYZMatrix (column i, row j, both from 1),
// holding only the value. The coordinates of a cell are those of the same cell of the
// work matrix it was computed from; WithCoordinates joins the two when a result must
// carry them (the result field the view shows, the patch count's input).
#include <cstddef>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "texture/matrix.h"

namespace orv {

// Large blocks of memory kept for the next field of the same size: a fresh block is
// brought in from the system page by page at its first writing, which costs more than
// some analyses. At most a bounded total is kept; blocks given back beyond it are freed.
void* TakeFieldBlock(std::size_t bytes);
void GiveFieldBlock(void* block, std::size_t bytes) noexcept;

// Storage whose new elements are left as they come (not set to 0), so that a large field
// can be written first by the threads that compute it (the memory is then brought in by
// all of them rather than by one), and whose large blocks are kept for reuse.
template <typename T>
struct UnsetAllocator : std::allocator<T> {
    using value_type = T;
    template <typename U>
    struct rebind {
        using other = UnsetAllocator<U>;
    };
    UnsetAllocator() = default;
    template <typename U>
    UnsetAllocator(const UnsetAllocator<U>&) noexcept {}
    T* allocate(std::size_t n) {
        if (n > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_array_new_length();
        return static_cast<T*>(TakeFieldBlock(n * sizeof(T)));
    }
    void deallocate(T* p, std::size_t n) noexcept { GiveFieldBlock(p, n * sizeof(T)); }
    template <typename U>
    void construct(U* p) noexcept {
        ::new (static_cast<void*>(p)) U;
    }
    template <typename U, typename... Args>
    void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};

struct ZField {
    int nx = 0;  // columns
    int ny = 0;  // rows
    std::vector<double, UnsetAllocator<double>> z;

    ZField() = default;
    ZField(int cols, int rows, double fill = 0.0)
        : nx(cols), ny(rows), z(static_cast<std::size_t>(cols) * rows, fill) {}
    // Every cell left unset: the caller writes each one.
    struct Unset {};
    ZField(int cols, int rows, Unset) : nx(cols), ny(rows) {
        z.resize(static_cast<std::size_t>(cols) * rows);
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
