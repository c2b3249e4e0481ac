// What a map on a plot document keeps of its grid: the grid itself up to the nodes a
// screen can show, a lattice of it beyond, and the whole grid's figures either way.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/automation/plotmodel.h"

namespace orv::test {
namespace {

namespace plot = engine::plot;
using engine::Grid;

// A grid of `cols` x `rows` nodes over x 0..100, y 0..10 whose every node differs from
// its neighbours: a lattice that took a wrong node would show it.
std::shared_ptr<Grid> Distinct(int cols, int rows) {
    auto g = std::make_shared<Grid>(cols, rows, 0.0, 100.0, 0.0, 10.0);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
            g->at(c, r) = c * 1000.0 + r + 0.25 * ((c * 7 + r * 3) % 5);
    return g;
}

void ExpectSameExtent(const Grid& a, const Grid& b) {
    EXPECT_EQ(a.xMin, b.xMin);
    EXPECT_EQ(a.xMax, b.xMax);
    EXPECT_EQ(a.yMin, b.yMin);
    EXPECT_EQ(a.yMax, b.yMax);
}

TEST(DrawingGrid, SmallGridsAreKeptAsTheyAre) {
    const auto g = Distinct(1024, 7);
    EXPECT_EQ(plot::DrawingGrid(g, 1024).get(), g.get()) << "no copy of a grid within the bound";
}

TEST(DrawingGrid, AWholeStepTakesTheGridsOwnNodes) {
    // 2001 nodes a side: every second one, the last included.
    const auto g = Distinct(2001, 5);
    const auto d = plot::DrawingGrid(g, 1024);
    ASSERT_EQ(d->nCols, 1001);
    ASSERT_EQ(d->nRows, 5);
    ExpectSameExtent(*d, *g);
    for (int r = 0; r < d->nRows; ++r)
        for (int c = 0; c < d->nCols; ++c)
            ASSERT_EQ(d->at(c, r), g->at(2 * c, r)) << c << ", " << r;
}

TEST(DrawingGrid, OtherwiseTheLatticeInterpolatesAndEndsOnTheLastNode) {
    // 2048 nodes: no whole step reaches the last, so 1024 nodes stand between the grid's.
    // On a plane the interpolation gives the plane; the corners are the grid's own.
    auto g = std::make_shared<Grid>(2048, 3, 0.0, 2047.0, 0.0, 2.0);
    for (int r = 0; r < g->nRows; ++r)
        for (int c = 0; c < g->nCols; ++c)
            g->at(c, r) = 0.5 * g->X(c) - 3.0 * g->Y(r) + 7.0;
    const auto d = plot::DrawingGrid(g, 1024);
    ASSERT_EQ(d->nCols, 1024);
    ASSERT_EQ(d->nRows, 3);
    ExpectSameExtent(*d, *g);
    for (int r = 0; r < d->nRows; ++r)
        for (int c = 0; c < d->nCols; ++c)
            ASSERT_NEAR(d->at(c, r), 0.5 * d->X(c) - 3.0 * d->Y(r) + 7.0, 1e-9) << c << ", " << r;
    EXPECT_EQ(d->at(1023, 2), g->at(2047, 2));
}

TEST(DrawingGrid, NoBlankIsLost) {
    // Blank nodes where the lattice takes a node, between its nodes (dropped with every
    // second one), and leaned on by an interpolated node; a NaN counts as blank.
    struct Case {
        const char* what;
        int cols, blankCol, blankedCol;
        double blank;
    };
    const Case cases[] = {
        {"on a lattice node", 2001, 600, 300, engine::kBlank},
        {"between lattice nodes", 2001, 601, 301, engine::kBlank},  // 300.5, rounded up
        {"a NaN between lattice nodes", 2001, 603, 302, std::nan("")},
        {"leaned on by interpolation", 2048, 1000, 500, engine::kBlank},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto g = Distinct(c.cols, 5);
        g->at(c.blankCol, 2) = c.blank;
        const auto d = plot::DrawingGrid(g, 1024);
        EXPECT_TRUE(engine::IsBlank(d->at(c.blankedCol, 2)));
        int blanks = 0;
        for (double z : d->z) blanks += engine::IsBlank(z) ? 1 : 0;
        EXPECT_LE(blanks, 2) << "a blank reaches no further than the lattice nodes beside it";
        EXPECT_FALSE(engine::IsBlank(d->at(c.blankedCol, 1)));
    }
}

TEST(DrawingGrid, AMapOnAPageKeepsTheLatticeAndTheWholeGridsFigures) {
    // The highest node is one the lattice drops: the map's range, levels and scales are
    // still the whole grid's.
    auto g = Distinct(2001, 5);
    g->at(2000, 4) = 1e4;
    g->at(1999, 3) = 9e6;
    plot::Page page;
    const auto map = page.AddMap(plot::MapType::Contour, g, "wide.grd");
    const plot::Map whole(plot::MapType::Contour, g, "wide.grd");
    EXPECT_EQ(map->DrawnGrid().nCols, 1001);
    EXPECT_EQ(&whole.DrawnGrid(), g.get()) << "a map made alone keeps the grid it was given";
    EXPECT_EQ(map->ZMax(), 9e6);
    EXPECT_EQ(map->ZMin(), whole.ZMin());
    EXPECT_EQ(map->Layer().LevelMin(), whole.Layer().LevelMin());
    EXPECT_EQ(map->Layer().LevelInterval(), whole.Layer().LevelInterval());
    EXPECT_EQ(map->Layer().LevelCount(), whole.Layer().LevelCount());
    EXPECT_EQ(map->xMapPerPU(), whole.xMapPerPU());
    EXPECT_EQ(map->XLength(), whole.XLength());
    EXPECT_EQ(map->YLength(), whole.YLength());
}

}  // namespace
}  // namespace orv::test
