// Cutting a box of nodes out of a grid, every f-th node, with the defaults -1 stands for.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/grid/gridfile.h"
#include "engine/ops/extract.h"
#include "support/tempdir.h"

using namespace orv::engine;
using orv::test::TempDir;

namespace {

// 7 columns over x 10..16, 5 rows over y 0..2; node (c, r) holds 100 (r+1) + (c+1), its
// 1-based row and column.
Grid Numbered() {
    // Columns fall one unit apart in x and rows half a unit apart in y, so a swapped spacing would
    // move the expected bounds.
    Grid g(7, 5, 10, 16, 0, 2, 0.0);
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 7; ++c)
            g.at(c, r) = 100 * (r + 1) + (c + 1);
    return g;
}

}  // namespace

// The fields of ExtractBox are first row, last row, row step, first column, last column and column
// step, in that order. For example, {1, 4, 2, 2, 7, 3} keeps rows 1 and 3, because 5 is past 4,
// and columns 2 and 5, because 8 is past 7.
TEST(GridExtract, BoxesAndStepsCountNodesFromOneAndRowsFromYMin) {
    struct Case {
        const char* what;
        ExtractBox box;
        std::vector<int> rows, cols;  // 1-based, kept
    } cases[] = {
        {"inner box", {2, 4, 1, 3, 6, 1}, {2, 3, 4}, {3, 4, 5, 6}},
        {"every second node from 1", {1, 5, 2, 1, 7, 2}, {1, 3, 5}, {1, 3, 5, 7}},
        {"a step that misses the last", {1, 4, 2, 2, 7, 3}, {1, 3}, {2, 5}},
        {"all defaults (-1)", {}, {1, 2, 3, 4, 5}, {1, 2, 3, 4, 5, 6, 7}},
        {"defaults for the box, a step of 3", {-1, -1, 3, -1, -1, 3}, {1, 4}, {1, 4, 7}},
        {"a box with the default step", {4, 5, -1, 6, 7, -1}, {4, 5}, {6, 7}},
    };
    const Grid g = Numbered();
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        const Grid e = ExtractGrid(g, k.box);
        ASSERT_EQ(e.nRows, static_cast<int>(k.rows.size()));
        ASSERT_EQ(e.nCols, static_cast<int>(k.cols.size()));
        // The extract's bounds are the coordinates of the first and last kept nodes, not of the
        // box. For columns {2, 5}, xMin is 11 and xMax is 14, although the box reaches column 7.
        EXPECT_DOUBLE_EQ(e.xMin, g.X(k.cols.front() - 1));
        EXPECT_DOUBLE_EQ(e.xMax, g.X(k.cols.back() - 1));
        EXPECT_DOUBLE_EQ(e.yMin, g.Y(k.rows.front() - 1));
        EXPECT_DOUBLE_EQ(e.yMax, g.Y(k.rows.back() - 1));
        // The numbered values name their source node, so a shifted or transposed copy fails here,
        // not just a wrong count.
        for (int j = 0; j < e.nRows; ++j)
            for (int i = 0; i < e.nCols; ++i)
                EXPECT_EQ(e.at(i, j), 100 * k.rows[j] + k.cols[i]) << i << "," << j;
    }
}

// An extract that keeps a single row or column is refused, whether the box is one row high or the
// step jumps past the rest. A step of zero or below is refused too.
TEST(GridExtract, BoxesOffTheGridAndBadStepsAreRefused) {
    struct Case {
        ExtractBox box;
        const char* mention;
    } cases[] = {
        {{0, 5, 1, 1, 7, 1}, "first row 0 is off the grid"},
        {{1, 6, 1, 1, 7, 1}, "last row 6 is off the grid (the grid has 5 rows"},
        {{1, 5, 1, 1, 8, 1}, "last column 8 is off the grid (the grid has 7 columns"},
        {{1, 5, 1, -2, 7, 1}, "first column -2"},
        {{4, 2, 1, 1, 7, 1}, "first row 4 comes after the last 2"},
        {{1, 5, 0, 1, 7, 1}, "row step 0"},
        {{1, 5, 1, 1, 7, -3}, "column step -3"},
        {{2, 2, 1, 1, 7, 1}, "keeps 1 row"},
        {{1, 5, 1, 1, 7, 7}, "keeps 1 column"},
    };
    const Grid g = Numbered();
    for (const auto& k : cases) {
        SCOPED_TRACE(k.mention);
        try {
            ExtractGrid(g, k.box);
            ADD_FAILURE() << "no error";
        } catch (const EngineError& e) {
            EXPECT_NE(std::string(e.what()).find(k.mention), std::string::npos) << e.what();
        }
    }
    // The file-to-file call refuses the same box as the in-memory call, and it creates no output
    // file.
    TempDir t;
    WriteGridFile(t.file("in.grd"), g, GridFormat::DSBB);
    EXPECT_THROW(GridExtract({t.file("in.grd"), {0, 5, 1, 1, 7, 1}, t.file("out.grd"), {}}),
                 EngineError);
    EXPECT_FALSE(std::filesystem::exists(t.file("out.grd")));
    // Rows 2 to 3 and columns 2 to 3 are read back row by row, starting at the smaller y.
    GridExtract(
        {t.file("in.grd"), {2, 3, 1, 2, 3, 1}, t.file("out.grd"), {false, GridFormat::DSBB}});
    EXPECT_EQ(ReadGridFile(t.file("out.grd")).z, (std::vector<double>{202, 203, 302, 303}));
}
