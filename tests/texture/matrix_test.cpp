// The height matrix's storage: cells are left unset only in a matrix made by Unset, for
// a read that writes every one; Resize and any other growth clear every cell, whatever
// the matrix held and however large it is.
#include <gtest/gtest.h>

#include <new>
#include <string>
#include <vector>

#include "support/child_process.h"
#include "texture/field.h"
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

// The sizes and the cells always belong to one matrix: a matrix (or a value field) moved
// from is empty, and a copy or a resize that memory does not suffice for leaves the
// target as it was (the viewer's work matrix was left with a new file's size and the old
// file's cells, and the next measurement read past them).
TEST(XYZMatrix, SizesAndCellsStayTogether) {
    XYZMatrix a(3, 2);
    a(3, 2) = {3, 2, 32};
    XYZMatrix b = std::move(a);
    EXPECT_EQ(b.nx, 3);
    EXPECT_EQ(b(3, 2).z, 32);
    EXPECT_TRUE(a.Empty());
    EXPECT_EQ(a.cells.size(), 0u);
    XYZMatrix c(5, 5);
    c = std::move(b);
    EXPECT_EQ(c.nx * c.ny, 6);
    EXPECT_EQ(c.cells.size(), 6u);
    EXPECT_TRUE(b.Empty());
    ZField f(4, 4, 1.0);
    ZField g = std::move(f);
    EXPECT_TRUE(f.Empty());
    EXPECT_EQ(f.z.size(), 0u);
    EXPECT_EQ(g.z.size(), 16u);

#if !ORV_TEST_ASAN  // the sanitizer ends the process where memory runs out
    // Under a memory limit of 40 MB more than the process holds, a 2000 x 2000
    // matrix (96 MB) cannot be copied or made.
    const std::string fault = test::InChild([]() -> std::string {
        XYZMatrix small(3, 2);
        small(3, 2) = {3, 2, 32};
        ZField field(3, 2, 5.0);
        const XYZMatrix big = XYZMatrix::Unset(2000, 2000);
        const ZField bigField(4000, 3000, 1.0);
        if (!test::LimitMemoryTo(40e6)) return "no limit";
        auto same = [&](const char* step) -> std::string {
            if (small.nx != 3 || small.ny != 2 || small.cells.size() != 6 || small(3, 2).z != 32)
                return std::string(step) + " changed the matrix";
            if (field.nx != 3 || field.ny != 2 || field.z.size() != 6 || field(3, 2) != 5)
                return std::string(step) + " changed the field";
            return {};
        };
        try {
            small = big;
            return "a copy of 96 MB was made under the limit";
        } catch (const std::bad_alloc&) {
        }
        if (std::string f = same("the failed copy"); !f.empty()) return f;
        try {
            small.Resize(2000, 2000);
            return "a resize to 96 MB was made under the limit";
        } catch (const std::bad_alloc&) {
        }
        if (std::string f = same("the failed resize"); !f.empty()) return f;
        try {
            field = bigField;
            return "a copy of a 96 MB field was made under the limit";
        } catch (const std::bad_alloc&) {
        }
        return same("the failed copy of a field");
    });
    EXPECT_EQ(fault, "");
#endif
}

}  // namespace
}  // namespace orv
