#pragma once
// The height matrices of the CSV viewer: XYZPoint cells counted from 1, the first
// index the column (x direction), the second the row (y direction). Each cell keeps
// its own x and y. An empty cell has z exactly 9999.
#include <algorithm>
#include <cstddef>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

#include "shared/points.h"

namespace orv {

inline constexpr double kEmptyZ = 9999.0;

// The allocator of the cells: a cell the vector grows by is (0, 0, 0), as with any
// vector, except while a matrix is made by XYZMatrix::Unset. A large grid's fresh
// memory is then first touched (and cleared by the system, page by page) by the
// threads of the read that fills it, rather than all of it by one thread writing zeros
// that are overwritten at once. Only that one sizing leaves cells unset: the matrix
// it makes holds an allocator that clears, so a later resize or copy clears as usual.
template <class T>
class CellAllocator {
  public:
    using value_type = T;
    // Any one frees what another allocated: a vector moves its storage whatever the
    // allocators' setting.
    using is_always_equal = std::true_type;
    template <class U>
    struct rebind {
        using other = CellAllocator<U>;
    };
    CellAllocator() = default;
    template <class U>
    CellAllocator(const CellAllocator<U>& o) noexcept : unset_(o.LeavesUnset()) {}
    // The allocator that leaves grown cells unset, for XYZMatrix::Unset only.
    static CellAllocator LeavingUnset() noexcept {
        CellAllocator a;
        a.unset_ = true;
        return a;
    }
    bool LeavesUnset() const noexcept { return unset_; }
    // A copied vector clears what it grows by, whatever the original did.
    CellAllocator select_on_container_copy_construction() const noexcept { return {}; }

    T* allocate(std::size_t n) { return std::allocator<T>().allocate(n); }
    void deallocate(T* p, std::size_t n) noexcept { std::allocator<T>().deallocate(p, n); }
    template <class U>
    void construct(U* p) noexcept {
        static_assert(std::is_trivially_copyable_v<U> && std::is_trivially_destructible_v<U>);
        if (!unset_) ::new (static_cast<void*>(p)) U();
    }
    template <class U, class... Args>
    void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
    template <class U>
    bool operator==(const CellAllocator<U>&) const noexcept {
        return true;
    }

  private:
    bool unset_ = false;
};

struct XYZMatrix {
    using Cells = std::vector<XYZPoint, CellAllocator<XYZPoint>>;
    int nx = 0;  // columns
    int ny = 0;  // rows
    Cells cells;

    XYZMatrix() = default;
    XYZMatrix(int cols, int rows) { Resize(cols, rows); }
    // A copy that cannot be made (memory runs out) leaves the target as it was: the sizes
    // and the cells always belong to one matrix, so nothing reads past the cells after a
    // failed copy. A matrix moved from is empty.
    XYZMatrix(const XYZMatrix&) = default;
    XYZMatrix(XYZMatrix&& o) noexcept
        : nx(std::exchange(o.nx, 0)), ny(std::exchange(o.ny, 0)), cells(std::move(o.cells)) {}
    XYZMatrix& operator=(const XYZMatrix& o) {
        XYZMatrix copy(o);
        swap(copy);
        return *this;
    }
    XYZMatrix& operator=(XYZMatrix&& o) noexcept {
        XYZMatrix taken(std::move(o));
        swap(taken);
        return *this;
    }
    ~XYZMatrix() = default;
    void swap(XYZMatrix& o) noexcept {
        std::swap(nx, o.nx);
        std::swap(ny, o.ny);
        cells.swap(o.cells);
    }
    // A matrix whose every cell the caller writes before any is read: a read that
    // fills the whole grid at once. Every other matrix starts cleared.
    static XYZMatrix Unset(int cols, int rows) {
        Cells unset(CellAllocator<XYZPoint>::LeavingUnset());
        unset.resize(static_cast<std::size_t>(cols) * rows);
        XYZMatrix m;
        m.nx = cols;
        m.ny = rows;
        // The storage moves over; the matrix keeps an allocator that clears.
        m.cells = Cells(std::move(unset), CellAllocator<XYZPoint>());
        return m;
    }
    // All cells become (0, 0, 0); when memory runs out the matrix is left as it was.
    void Resize(int cols, int rows) {
        Cells cleared(static_cast<std::size_t>(cols) * rows, XYZPoint{});
        cells.swap(cleared);
        nx = cols;
        ny = rows;
    }
    bool Empty() const { return nx == 0 || ny == 0; }
    XYZPoint& operator()(int i, int j) { return cells[Index(i, j)]; }
    const XYZPoint& operator()(int i, int j) const { return cells[Index(i, j)]; }

  private:
    std::size_t Index(int i, int j) const {
        return static_cast<std::size_t>(j - 1) * nx + static_cast<std::size_t>(i - 1);
    }
};

}  // namespace orv
