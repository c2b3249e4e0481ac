// What a map on a plot document keeps of its grid: the whole grid while its page is shown,
// nothing while it is not (read again from the grid file when shown), and never another
// grid than the one it was made of.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <thread>

#include "engine/automation/application.h"
#include "engine/automation/documents.h"
#include "engine/automation/plotmodel.h"
#include "engine/grid/gridfile.h"
#include "support/tempdir.h"

namespace orv::test {
namespace {

namespace plot = engine::plot;
using engine::Grid;

// A grid of `cols` x `rows` nodes over x 0..100, y 0..10 whose every node differs from
// its neighbours: a map drawn from a lattice or another grid would show it.
std::shared_ptr<Grid> Distinct(int cols, int rows, double shift = 0) {
    auto g = std::make_shared<Grid>(cols, rows, 0.0, 100.0, 0.0, 10.0);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
            g->at(c, r) = c * 1000.0 + r + 0.25 * ((c * 7 + r * 3) % 5) + shift;
    return g;
}

// A map is drawn from the whole grid, however many nodes it has: its nodes are the
// grid's, and its range, levels and scales the whole grid's.
TEST(MapNodes, AMapOnAPageDrawsFromTheWholeGrid) {
    auto g = Distinct(3001, 5);
    g->at(1999, 3) = 9e6;
    plot::Page page;
    const auto map = page.AddMap(plot::MapType::Contour, g, "wide.grd");
    EXPECT_EQ(&map->DrawnGrid(), g.get());
    EXPECT_EQ(map->ZMax(), 9e6);
    EXPECT_EQ(map->NodeCols(), 3001);
    // A grid made in memory cannot be read again: its map keeps it.
    EXPECT_FALSE(map->ReleaseNodes());
    EXPECT_TRUE(map->HoldsNodes());
}

class MapNodesOfAFile : public ::testing::Test {
  protected:
    std::string Write(const std::string& name, double shift) {
        engine::WriteGridFile(dir.file(name), *Distinct(41, 7, shift), engine::GridFormat::DSRB);
        return dir.file(name);
    }
    TempDir dir;
};

// A map read from its file lets its nodes go and reads them again as they were; once the
// file holds another grid (or is gone) it has none to draw, and never shows the other
// grid.
TEST_F(MapNodesOfAFile, LetGoAndReadAgainOnlyAsTheyWere) {
    const std::string path = Write("a.grd", 0);
    plot::Page page;
    const auto map = page.AddMapOfFile(plot::MapType::Relief, path);
    const Grid before = map->DrawnGrid();
    page.ReleaseNodes();
    EXPECT_FALSE(map->HoldsNodes());
    ASSERT_NE(map->Nodes(), nullptr);
    EXPECT_EQ(map->DrawnGrid().z, before.z);
    // Written again with the same nodes (a run that writes the same grid each time): still
    // the map's grid.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    Write("a.grd", 0);
    EXPECT_TRUE(map->ReleaseNodes());
    ASSERT_NE(map->Nodes(), nullptr);
    EXPECT_EQ(map->DrawnGrid().z, before.z);
    // Written with other nodes while the map holds its own: it keeps them.
    Write("a.grd", 0.5);
    EXPECT_FALSE(map->ReleaseNodes());
    EXPECT_EQ(map->DrawnGrid().z, before.z);

    struct Case {
        const char* what;
        std::function<void()> change;
    };
    const Case cases[] = {
        {"another grid under the name",
         [&] {
             // A later time as well, however coarse the file system's clock.
             std::this_thread::sleep_for(std::chrono::milliseconds(20));
             Write("a.grd", 0.5);
         }},
        {"the file gone", [&] { std::filesystem::remove(path); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Write("a.grd", 0);
        const auto again = page.AddMapOfFile(plot::MapType::Relief, path);
        ASSERT_TRUE(again->ReleaseNodes());
        c.change();
        EXPECT_EQ(again->Nodes(), nullptr);
        EXPECT_THROW(again->DrawnGrid(), engine::EngineError);
    }
}

// The engine's window shows the active document alone: the maps of the plot documents
// behind it keep no nodes; a document shown again reads its maps' grids when drawn.
TEST_F(MapNodesOfAFile, OnlyTheShownPageKeepsItsNodes) {
    engine::Application app(8);
    std::vector<std::shared_ptr<engine::PlotDocument>> pages;
    for (int k = 0; k < 6; ++k) {
        const std::string path = Write("g" + std::to_string(k) + ".grd", k);
        auto doc = engine::AsPlot(app.DocumentsAdd(engine::kDocPlot), "test");
        doc->AddReliefMap(path);
        pages.push_back(doc);
    }
    for (int k = 0; k < 6; ++k)
        EXPECT_EQ(pages[k]->Page().Maps()[0]->HoldsNodes(), k == 5) << k;

    app.Activate(pages[2]);
    EXPECT_FALSE(pages[5]->Page().Maps()[0]->HoldsNodes());
    const auto shown = pages[2]->Page().Maps()[0];
    ASSERT_NE(shown->Nodes(), nullptr);  // as the page is drawn
    EXPECT_TRUE(shown->HoldsNodes());
    EXPECT_EQ(shown->DrawnGrid().z, Distinct(41, 7, 2)->z);
}

}  // namespace
}  // namespace orv::test
