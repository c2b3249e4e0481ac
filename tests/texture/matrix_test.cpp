// The height matrix's storage: cells are left unset only where the caller says it writes
// every one; Resize clears every cell, whatever the matrix held and however large it is.
#include <gtest/gtest.h>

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

}  // namespace
}  // namespace orv
