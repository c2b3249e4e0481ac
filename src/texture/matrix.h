#pragma once
// The height matrices of the CSV viewer: XYZPoint cells counted from 1, the first
// index the column (x direction), the second the row (y direction). Each cell keeps
// its own x and y. An empty cell has z exactly 9999.
#include <algorithm>
#include <cstddef>
#include <new>
#include <utility>
#include <vector>

#include "shared/parallel.h"
#include "shared/points.h"

namespace orv {

inline constexpr double kEmptyZ = 9999.0;

// The allocator of the cells: a cell the vector grows by (resize) is left unset, for
// the code that writes it next. A large grid's fresh memory is then first touched (and
// cleared by the system, page by page) by the threads that fill it, rather than all of
// it by one thread writing zeros that are overwritten at once. A cell given a value
// (assign, push_back, a copy) gets that value as usual.
template <class T>
struct CellAllocator {
    using value_type = T;
    template <class U>
    struct rebind {
        using other = CellAllocator<U>;
    };
    CellAllocator() = default;
    template <class U>
    CellAllocator(const CellAllocator<U>&) noexcept {}
    T* allocate(std::size_t n) { return std::allocator<T>().allocate(n); }
    void deallocate(T* p, std::size_t n) noexcept { std::allocator<T>().deallocate(p, n); }
    template <class U>
    void construct(U*) noexcept {}
    template <class U, class... Args>
    void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
    template <class U>
    bool operator==(const CellAllocator<U>&) const noexcept {
        return true;
    }
};

struct XYZMatrix {
    using Cells = std::vector<XYZPoint, CellAllocator<XYZPoint>>;
    int nx = 0;  // columns
    int ny = 0;  // rows
    Cells cells;

    XYZMatrix() = default;
    XYZMatrix(int cols, int rows) { Resize(cols, rows); }
    // A matrix whose every cell the caller writes before any is read.
    static XYZMatrix Unset(int cols, int rows) {
        XYZMatrix m;
        m.nx = cols;
        m.ny = rows;
        m.cells.resize(static_cast<std::size_t>(cols) * rows);
        return m;
    }
    // All cells become (0, 0, 0), the rows of a large matrix on all threads (each first
    // touching its share of fresh memory).
    void Resize(int cols, int rows) {
        nx = cols;
        ny = rows;
        cells.resize(static_cast<std::size_t>(cols) * rows);
        const auto columns = static_cast<std::size_t>(cols);
        parallel_for(
            static_cast<std::size_t>(rows),
            [&](std::size_t row) {
                std::fill_n(cells.begin() + static_cast<std::ptrdiff_t>(row * columns), columns,
                            XYZPoint{});
            },
            256);
    }
    bool Empty() const { return nx == 0 || ny == 0; }
    XYZPoint& operator()(int i, int j) { return cells[Index(i, j)]; }
    const XYZPoint& operator()(int i, int j) const { return cells[Index(i, j)]; }
    bool IsEmptyCell(int i, int j) const { return (*this)(i, j).z == kEmptyZ; }

  private:
    std::size_t Index(int i, int j) const {
        return static_cast<std::size_t>(j - 1) * nx + static_cast<std::size_t>(i - 1);
    }
};

}  // namespace orv
