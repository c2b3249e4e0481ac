// The grid functions window's plain parts: the tiles of plotted maps, the
// names and polygons of blanking.
#include <gtest/gtest.h>

#include <filesystem>

#include "gridfns/blanking.h"
#include "shared/files.h"
#include "surfer/plotlayout.h"
#include "support/pathsep.h"

namespace orv::test {
namespace {

using orv::test::kSep;

// The leading number counts, halves rounding to even (2.5 to 2, 3.5 to 4); anything that gives
// less than 1 becomes 1, and 99999 is capped at 32767, the largest 16-bit signed integer.
TEST(PlotLayout, TilesPerRowNeverZero) {
    const std::pair<const char*, int> cases[] = {
        {"6", 6},   {"1", 1},   {"0", 1},           {"-3", 1},  {"", 1},          {"abc", 1},
        {"2.5", 2}, {"3.5", 4}, {" 4 in a row", 4}, {"0.4", 1}, {"99999", 32767},
    };
    for (const auto& [text, n] : cases)
        EXPECT_EQ(TilesPerRow(text), n) << '"' << text << '"';
}

// Tiles are 1-based and fill rows of perRow: column (index - 1) mod perRow, row (index - 1) /
// perRow, so tile 13 of 6 is column 0, row 2. An index of 0 counts as 1, and a perRow of 0 as 1.
TEST(PlotLayout, TilesFillRowsDownThePage) {
    struct Case {
        int index, perRow, c, r;
    };
    const Case cases[] = {
        {1, 6, 0, 0},  {6, 6, 5, 0}, {7, 6, 0, 1},
        {13, 6, 0, 2}, {0, 6, 0, 0},  // unset index: tile 1
        {3, 0, 0, 2},                 // no tiles per row: one a row
        {5, 1, 0, 4},
    };
    for (const auto& c : cases) {
        const PlotTile t = TileOf(c.index, c.perRow);
        EXPECT_EQ(t.c, c.c) << c.index << " of " << c.perRow;
        EXPECT_EQ(t.r, c.r) << c.index << " of " << c.perRow;
    }
}

// Tile column c moves the map 18 * c right and row r moves it 18 * r down, as a negative dTop.
// Label and bar sit at fixed page places less half of xl and yl, here 3 and 2.4, plus the same
// move.
TEST(PlotLayout, MapLabelAndScaleBarStandOnTheTile) {
    const double xl = 6, yl = 4.8;
    // First map: stays where it was drawn; label and bar at the page's own places.
    MapPlacement p = PlaceMap(TileOf(1, 6), 18, 18, xl, yl);
    EXPECT_DOUBLE_EQ(p.dLeft, 0);
    EXPECT_DOUBLE_EQ(p.dTop, 0);
    EXPECT_DOUBLE_EQ(p.labelX, 10.44 - 3);
    EXPECT_DOUBLE_EQ(p.labelY, 13.5 - 2.4);
    EXPECT_DOUBLE_EQ(p.barLeft, 10.44 - 3);
    EXPECT_DOUBLE_EQ(p.barTop, 14.25 - 2.4);
    // Sixth: 90 units right.
    p = PlaceMap(TileOf(6, 6), 18, 18, xl, yl);
    EXPECT_DOUBLE_EQ(p.dLeft, 90);
    EXPECT_DOUBLE_EQ(p.dTop, 0);
    EXPECT_DOUBLE_EQ(p.labelX, 10.44 - 3 + 90);
    // Seventh: 18 down, no sideways move.
    p = PlaceMap(TileOf(7, 6), 18, 18, xl, yl);
    EXPECT_DOUBLE_EQ(p.dLeft, 0);
    EXPECT_DOUBLE_EQ(p.dTop, -18);
    EXPECT_DOUBLE_EQ(p.labelX, 10.44 - 3);
    EXPECT_DOUBLE_EQ(p.labelY, 13.5 - 2.4 - 18);
    EXPECT_DOUBLE_EQ(p.barTop, 14.25 - 2.4 - 18);
    // The y spacing is a single-precision number.
    p = PlaceMap(TileOf(2, 1), 18, 0.1, xl, yl);
    EXPECT_EQ(p.dTop, -static_cast<double>(0.1f));
}

// Ten maps a row: index 11 starts the next row, 4 right and 7 down, so dx is 4 times the place in
// its row and dy is -7 times the row.
TEST(PlotLayout, Version6TenMapsToARow) {
    struct Case {
        int index;
        double dx, dy;
    };
    const Case cases[] = {{1, 4, 0},   {2, 8, 0},    {10, 40, 0},
                          {11, 4, -7}, {20, 40, -7}, {21, 4, -14}};
    for (const auto& c : cases) {
        const PageMove m = V6MapMove(c.index);
        EXPECT_DOUBLE_EQ(m.dx, c.dx) << c.index;
        EXPECT_DOUBLE_EQ(m.dy, c.dy) << c.index;
    }
}

TEST(PlotLayout, LabelIsTheNameAfterTheLastSeparator) {
    EXPECT_EQ(PlotLabelText(kSep + "data" + kSep + "X-sm1b.grd"), "X-sm1b.grd");
    EXPECT_EQ(PlotLabelText("X.grd"), "X.grd");
    // A path ending in a separator has no name after it and yields the empty string.
    EXPECT_EQ(PlotLabelText(kSep + "data" + kSep), "");
}

// Codes can differ from captions: box 3 is captioned c but codes as c1. The three ticked molar
// boxes join into one border points name.
TEST(BlankingNames, TeethCodesAndFilesOfOneGrid) {
    std::array<bool, kTeethBoxes> ticked{};
    ticked[2] = ticked[3] = true;  // "i3" and "c"
    const auto codes = TickedToothCodes(ticked);
    EXPECT_EQ(codes, (std::vector<std::string>{"i3", "c1"}));
    EXPECT_STREQ(ToothCaption(3), "c");
    EXPECT_EQ(ToothBlnName("X", "c1"), "X-sc1blnpts.bln");

    ticked = {};
    ticked[8] = ticked[9] = ticked[10] = true;
    const auto molars = TickedToothCodes(ticked);
    EXPECT_EQ(BorderPointsName("X", molars), "X-sm1m2m3bordblnmpts.dat");
    EXPECT_EQ(ToothGridName("X", "m2"), "X-sm2b.grd");
    EXPECT_EQ(OutlinePointsName("X"), "Xblnpts.dat");
    EXPECT_EQ(OutlineBlnName("X"), "Xblnpts.bln");
    EXPECT_EQ(BlankedGridName("X"), "Xb.grd");
    EXPECT_EQ(BubblePointsName("X"), "Xblnmpts.dat");
    EXPECT_EQ(BubbleBlnName("X"), "Xblnmpts.bln");
    EXPECT_EQ(BubbleGridName("X"), "Xu.grd");
    EXPECT_EQ(RefilledGridName("X"), "Xub.grd");
}

// d counts characters dropped from the end of the whole path: 4 drops b150 and leaves X, while 0
// and negatives drop none. DeletionFits rejects a count past the name, as 5.5 is for the five
// characters of Xb150 and 4 for X.
TEST(BlankingNames, ReusedFilesDropCharactersFromTheName) {
    struct Case {
        double d;
        const char* outline;
        const char* tooth;
    };
    const std::string S = kSep + "j" + kSep + "Xb150";
    const Case cases[] = {
        {4, "Xblnpts.bln", "Xb-sm1blnpts.bln"},
        {0, "Xb150blnpts.bln", "Xb150b-sm1blnpts.bln"},
        {-2, "Xb150blnpts.bln", "Xb150b-sm1blnpts.bln"},
        // The count kept, the length less d, halves to even: 6.5 and 5.5 both keep 6.
        {1.5, "Xb1blnpts.bln", "Xb1b-sm1blnpts.bln"},
        {2.5, "Xb1blnpts.bln", "Xb1b-sm1blnpts.bln"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ReusedOutlineName(S, c.d), kSep + "j" + kSep + c.outline) << c.d;
        EXPECT_EQ(ReusedToothBlnName(S, c.d, "m1"), kSep + "j" + kSep + c.tooth) << c.d;
    }
    EXPECT_TRUE(DeletionFits("Xb150", 5));
    EXPECT_TRUE(DeletionFits("Xb150", 0));
    EXPECT_FALSE(DeletionFits("Xb150", 5.5));
    EXPECT_FALSE(DeletionFits("X", 4));
}

// The box is xmin, xmax, ymin, ymax, and teeth run from high y down. Tooth 1 goes from the top
// edge to border 1, a middle tooth along border i - 1 and back along border i reversed, the last
// from border n - 1 to the bottom edge; each closes on its first point.
TEST(BlankingPolygons, TeethBetweenBordersFromFrontToBack) {
    const GridBox box{0, 10, 0, 8};
    const std::vector<std::vector<XYPoint>> borders = {
        {{0, 6}, {5, 5}, {10, 6}}, {{0, 2}, {10, 3}}, {{0, 1}, {10, 1}},  // beyond n - 1: not used
    };
    const BlnBlock t1 = ToothPolygon(1, 3, borders, box);
    EXPECT_EQ(t1.flag, 0);
    EXPECT_EQ(t1.pts, (std::vector<XYPoint>{{0, 8}, {0, 6}, {5, 5}, {10, 6}, {10, 8}, {0, 8}}));
    const BlnBlock t2 = ToothPolygon(2, 3, borders, box);
    EXPECT_EQ(t2.pts, (std::vector<XYPoint>{{0, 6}, {5, 5}, {10, 6}, {10, 3}, {0, 2}, {0, 6}}));
    const BlnBlock t3 = ToothPolygon(3, 3, borders, box);
    EXPECT_EQ(t3.pts, (std::vector<XYPoint>{{0, 0}, {0, 2}, {10, 3}, {10, 0}, {0, 0}}));
    // Two teeth: one border, no middle tooth.
    EXPECT_EQ(ToothPolygon(2, 2, borders, box).pts,
              (std::vector<XYPoint>{{0, 0}, {0, 6}, {5, 5}, {10, 6}, {10, 0}, {0, 0}}));
    // A single tooth, and five teeth against these three borders, are both refused.
    EXPECT_THROW(ToothPolygon(1, 1, borders, box), std::invalid_argument);
    EXPECT_THROW(ToothPolygon(2, 5, borders, box), std::invalid_argument);
}

// Each area becomes a block flagged 1 and closed by repeating its first point, so 4 points give 5
// and 3 give 4.
TEST(BlankingPolygons, BubblesAreClosedBlocksBlankedInside) {
    const auto blocks = BubbleBlocks({{{1, 1}, {3, 1}, {3, 3}, {1, 3}}, {{6, 4}, {9, 4}, {7, 7}}});
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_EQ(blocks[0].flag, 1);
    EXPECT_EQ(blocks[0].pts.size(), 5u);
    EXPECT_EQ(blocks[0].pts.back(), (XYPoint{1, 1}));
    EXPECT_EQ(blocks[1].pts.size(), 4u);
    EXPECT_EQ(blocks[1].pts.back(), (XYPoint{6, 4}));
}

TEST(BlankingPrompts, InstructionsNameTheGridAndTheCounts) {
    EXPECT_EQ(OneAreaInstruction("X"), "Use 'Digitise' to digitise area of X to be blanked.");
    // The teeth prompt asks for n - 1 borders, here 2 for 3 teeth.
    EXPECT_EQ(TeethInstruction(3, "X"),
              "Use 'Digitise' to digitise 2 borders between 3 teeth of X from anterior to "
              "posterior. Draw borders from left to right and type '-1' between borders.");
    EXPECT_EQ(BubblesInstruction("X"),
              "Use 'Digitise' to digitise multiple areas of X to be blanked. Type '-1' between "
              "separate areas.");
}

}  // namespace
}  // namespace orv::test
