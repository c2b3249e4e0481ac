// The height matrix's storage: cells are left unset only in a matrix made by Unset, for
// a read that writes every one; Resize and any other growth clear every cell, whatever
// the matrix held and however large it is.
#include <gtest/gtest.h>

#include <vector>

#include "texture/matrix.h"

namespace orv {
namespace {

TEST(XYZMatrix, ResizeClearsEveryCellWhateverWasThere) {
    struct Case {
        int fromCols, fromRows, cols, rows;
    } cases[] = {
        {3, 2, 3, 2},       {3, 2, 5, 4},       {10, 10, 2, 2},
        {600, 300, 600, 300}, {600, 300, 700, 400}, {2, 1000, 3, 999},  // rows on many threads
    };
    for (const Case& c : cases) {
        XYZMatrix m = XYZMatrix::Unset(c.fromCols, c.fromRows);
        for (XYZPoint& p : m.cells)
            p = {7, 8, 9};
        m.Resize(c.cols, c.rows);
        ASSERT_EQ(m.cells.size(), static_cast<std::size_t>(c.cols) * c.rows);
        EXPECT_EQ(m.nx, c.cols);
        EXPECT_EQ(m.ny, c.rows);
        std::size_t set = 0;
        for (const XYZPoint& p : m.cells)
            set += p.x != 0 || p.y != 0 || p.z != 0;
        EXPECT_EQ(set, 0u) << c.fromCols << " x " << c.fromRows << " to " << c.cols << " x "
                           << c.rows;
    }
}

// Cells a matrix grows by other than through Unset are cleared, whichever way the
// matrix was made: memory just freed with other values in it comes back at once.
TEST(XYZMatrix, GrownCellsAreClearedExceptInTheReadsUnsetMatrix) {
    constexpr std::size_t kCells = 1000;
    struct Case {
        const char* made;
        XYZMatrix (*make)();
    } cases[] = {
        {"empty", [] { return XYZMatrix(); }},
        {"sized", [] { return XYZMatrix(2, 3); }},
        {"unset", [] {
             XYZMatrix m = XYZMatrix::Unset(2, 3);
             for (XYZPoint& p : m.cells) p = {};
             return m;
         }},
        {"copy of unset", [] {
             XYZMatrix m = XYZMatrix::Unset(2, 3);
             for (XYZPoint& p : m.cells) p = {};
             XYZMatrix copy = m;
             return copy;
         }},
        {"moved into", [] {
             XYZMatrix m(1, 1);
             m = XYZMatrix::Unset(2, 3);
             for (XYZPoint& p : m.cells) p = {};
             return m;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.made);
        XYZMatrix m = c.make();
        const std::size_t before = m.cells.size();
        EXPECT_FALSE(m.cells.get_allocator().LeavesUnset());
        {
            std::vector<XYZPoint> dirty(kCells, XYZPoint{7, 8, 9});
            volatile double keep = dirty.back().z;
            (void)keep;
        }
        m.cells.resize(kCells);
        std::size_t set = 0;
        for (std::size_t i = before; i < kCells; ++i) {
            const XYZPoint& p = m.cells[i];
            set += p.x != 0 || p.y != 0 || p.z != 0;
        }
        EXPECT_EQ(set, 0u);
    }
}

}  // namespace
}  // namespace orv
