// The batch tools' plain parts: names, engine functions, boxes, lattices, and the tables
// written beside the grids.
#include <gtest/gtest.h>

#include <cstdint>
#include <numeric>

#include "gridfns/gridops.h"
#include "shared/files.h"
#include "support/tempdir.h"
#include "support/pathsep.h"

namespace orv::test {
namespace {

using orv::test::kSep;

// Each helper builds its name from the path as passed, so S carries separators to check that the
// folder part comes through untouched. RowBlankingName yields a name for a base ending in b-sm1b,
// with or without a folder, and none for b-sm1.
TEST(GridOpsNames, OutputsAreNamedAfterTheGrid) {
    const std::string S = kSep + "teeth" + kSep + "t1";
    struct Case {
        std::string got, want;
    };
    const Case cases[] = {
        {CompareOutName(S, "_top+plane"), S + "_top+plane.grd"},
        {RezeroOutName(S), S + "rz.grd"},
        {SATableName(kSep + "teeth" + kSep), kSep + "teeth" + kSep + "00SAallresults.csv"},
        {FixResOutName(S), S + "fixres.grd"},
        {ProcessOutName(S, ProcessChoice::MirrorX, "10", false), S + "mx.grd"},
        {ProcessOutName(S, ProcessChoice::MirrorY, "10", false), S + "my.grd"},
        {ProcessOutName(S, ProcessChoice::MirrorZ, "10", false), S + "mz.grd"},
        {ProcessOutName(S, ProcessChoice::Rotate90, "10", false), S + "r90.grd"},
        {ProcessOutName(S, ProcessChoice::Rotate180, "10", false), S + "r180.grd"},
        {ProcessOutName(S, ProcessChoice::Rotate270, "10", false), S + "r270.grd"},
        {ProcessOutName(S, ProcessChoice::Inverse, "10", false), S + "inv.grd"},
        {ProcessOutName(S, ProcessChoice::Mould, "10", false), S + "mr.grd"},
        {ProcessOutName(S, ProcessChoice::Slope, "10", true), S + "ts.grd"},
        {ProcessOutName(S, ProcessChoice::Aspect, "10", false), S + "ta10.grd"},
        {ProcessOutName(S, ProcessChoice::Aspect, "10", true), S + "ta.grd"},
        {TerrainTableName(S + "ta10.grd"), S + "ta10results.csv"},
        {TerrainTableName(S + "ts.grd"), S + "tsresults.csv"},
        {CurvatureOutName(S + "_fwa9,4x3.grd"), S + "_fwa9,4x3_curv10.grd"},
        {RowBlankingName(S + "b-sm1b").value_or("none"), S + "blnpts.bln"},
        {RowBlankingName(S + "b-sm1").value_or("none"), "none"},
        {RowBlankingName("b-sm1b").value_or("none"), "blnpts.bln"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.got, c.want);

    // The node count text names the folders as well as the files: 150 gives 150_grd, 150b_grd and
    // 150b_dat under the given folder, and pointsFolder keeps its closing separator.
    const ExactNames n = ExactOutputNames(kSep + "d" + kSep, "X", "150");
    EXPECT_EQ(n.grid, kSep + "d" + kSep + "150_grd" + kSep + "X150.grd");
    EXPECT_EQ(n.blanked, kSep + "d" + kSep + "150b_grd" + kSep + "X150b.grd");
    EXPECT_EQ(n.points, kSep + "d" + kSep + "150b_dat" + kSep + "X150b.dat");
    EXPECT_EQ(n.pointsFolder, kSep + "d" + kSep + "150b_dat" + kSep);
}

// The numbers go into the engine text as given, so a negative offset gives "- -2" or "+-1.5", two
// signs side by side and not folded into one.
TEST(GridOpsFunctions, NumbersEnterTheEngineFunctionsAsWritten) {
    EXPECT_EQ(CompareFunction(true), "C=max(A,B)");
    EXPECT_EQ(CompareFunction(false), "C=min(A,B)");
    EXPECT_EQ(RezeroFunction(-2), "C = A - -2");
    EXPECT_EQ(RezeroFunction(0.25), "C = A - 0.25");
    EXPECT_EQ(MirrorZFunction(3, 1), "C=3-A +1");
    EXPECT_EQ(MirrorZFunction(2.5, -1.5), "C=2.5-A +-1.5");
    EXPECT_EQ(MirrorZFunction(0.00005, -1.5e-7), "C=0.00005-A +-0.00000015");  // plain decimals
}

TEST(GridOpsSATable, HeaderAndRowsInTheWriteForm) {
    EXPECT_EQ(SATableHeader(),
              "\"File\",\"Positive_Planar_Area_[Cut]\",\"Negative_Planar_Area_[Fill]\","
              "\"Positive_Surface_Area_[Cut]\",\"Negative_Surface_Area_[Fill]\","
              "\"Blanked_Planar_Area\"\r\n");
    // The fifth to ninth elements make the five columns after the name, so this row reads
    // 5,.5,7,8,9 with the leading zero of 0.5 dropped; the other six elements are not written.
    std::vector<double> r(11);
    std::iota(r.begin(), r.end(), 1.0);  // element k holds k
    r[5] = 0.5;                          // element 6
    EXPECT_EQ(SATableRow("t1", r), "\"t1\",5,.5,7,8,9\r\n");
    r[6] = 0.00005;  // plain decimals, never an exponent
    r[8] = 1.5e15;
    EXPECT_EQ(SATableRow("t1", r), "\"t1\",5,.5,.00005,8,1500000000000000\r\n");
}

// Eleven columns from 0 to 10 and nine rows from 0 to 8, both at spacing 1, so the 1-based node
// (c, r) stands at x = c - 1, y = r - 1.
GridStats Geometry11x9() {
    GridStats g;
    g.GridNumCols = 11;
    g.GridNumRows = 9;
    g.GridXMin = 0;
    g.GridXMax = 10;
    g.GridXInt = 1;
    g.GridYMin = 0;
    g.GridYMax = 8;
    g.GridYInt = 1;
    return g;
}

// NodeBox reads first column, first row, last column, last row. Corner (2, 2) lies on column 3 and
// row 3 and the box starts one past them at 4, while corner (6, 5) is column 7, row 6; corners at
// 2.5 and 6.5 fall in the same cells and give the same box.
TEST(GridOpsExtract, BoxFromDigitisedCorners) {
    const GridStats g = Geometry11x9();
    struct Case {
        double x1, y1, x2, y2;
        NodeBox box;
        bool fits;
    };
    const Case cases[] = {
        // Corners on nodes: the first corner's own column and row are left out.
        {2, 2, 6, 5, {4, 4, 7, 6}, true},
        {2.5, 2.5, 6.5, 5.5, {4, 4, 7, 6}, true},
        // Beyond the grid: cut to it.
        {-5, -5, 50, 50, {1, 1, 11, 9}, true},
        // Off the grid altogether, or too narrow for two nodes a side.
        {20, 20, 30, 30, {22, 22, 11, 9}, false},
        {-30, -30, -20, -20, {1, 1, -19, -19}, false},
        {2, 2, 3, 6, {4, 4, 4, 7}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.x1) + "," + std::to_string(c.y1));
        // Off-grid corners are cut only toward the grid: the first corner is raised to 1 but left
        // at 22, the second lowered to 11 and 9 but left at -19, and BoxFits rejects such boxes as
        // it does the lone column 4.
        const NodeBox b = BoxFromCorners(g, c.x1, c.y1, c.x2, c.y2);
        EXPECT_EQ(b, c.box);
        EXPECT_EQ(BoxFits(b, g), c.fits);
    }
    // Corners on the nodes of a grid at 0.1 from 0.3: 0.6 - 0.3 over 0.1 is
    // 2.9999999999999996 in doubles, and the corners are nodes all the same.
    GridStats f = g;
    f.GridXMin = 0.3;
    f.GridXInt = 0.1;
    f.GridYMin = 0.3;
    f.GridYInt = 0.1;
    EXPECT_EQ(BoxFromCorners(f, 0.6, 0.6, 1.0, 1.0), (NodeBox{5, 5, 8, 8}));
}

// UnblankedBox reads the nodes row by row and returns the box of set nodes widened by three nodes
// each way and clamped to the grid, or nothing when every node is blank.
TEST(GridOpsExtract, UnblankedBoxReachesThreeNodesBeyondWithinTheGrid) {
    const double B = 1.70141e38;
    // Nodes are given 1-based as (column, row) and stored row-major: (8, 7) in 20 columns goes to
    // index 6 * 20 + 7 = 127.
    auto grid = [&](int cols, int rows, std::vector<std::pair<int, int>> set) {
        std::vector<double> z(static_cast<std::size_t>(cols) * rows, B);
        for (auto [c, r] : set)
            z[static_cast<std::size_t>(r - 1) * cols + (c - 1)] = 1.0;
        return z;
    };
    // Set nodes span columns 8 to 10 and rows 7 to 9, and three more each way gives 5 to 13 and 4
    // to 12. Next, 2 - 3 and 19 + 3 leave the grid and are clamped to 1 and 20.
    EXPECT_EQ(UnblankedBox(grid(20, 15, {{8, 7}, {10, 9}}), 20, 15), (NodeBox{5, 4, 13, 12}));
    EXPECT_EQ(UnblankedBox(grid(20, 15, {{2, 2}, {19, 14}}), 20, 15), (NodeBox{1, 1, 20, 15}));
    EXPECT_EQ(UnblankedBox(grid(20, 15, {}), 20, 15), std::nullopt);
    // A short export (fewer records than nodes) reads as blank beyond its end.
    EXPECT_EQ(UnblankedBox({1.0, B}, 20, 15), (NodeBox{1, 1, 4, 4}));
}

// The box spans 300 columns and 100 rows. FactorStep rounds the typed factor but keeps the text in
// the suffix; MaxNodesStep turns a node limit into a step, so 100 gives 4, 1 gives 301, and 300
// gives step 1 with no suffix.
TEST(GridOpsExtract, RowAndColumnSteps) {
    const NodeBox box{1, 1, 301, 101};  // spans 300 and 100
    struct Case {
        std::optional<ExtractStep> got;
        int f;
        std::string suffix;
        bool none;
    };
    const Case cases[] = {
        {FactorStep("2"), 2, "rf2", false},
        {FactorStep("2.5"), 2, "rf2.5", false},  // halves to even; the text as typed
        {FactorStep("1"), 1, "rf1", false},
        {FactorStep("0"), 0, "", true},
        {FactorStep("-3"), 0, "", true},
        {FactorStep("abc"), 0, "", true},
        {MaxNodesStep("100", box), 4, "rm100", false},
        {MaxNodesStep("300", box), 1, "", false},  // equal to the span: no step
        {MaxNodesStep("0", box), 0, "", true},
        {MaxNodesStep("-1", box), 0, "", true},
        {MaxNodesStep("1", box), 301, "rm1", false},
        {MaxNodesStep("0.5", box), 0, "", true},    // a step past the whole grid
        {MaxNodesStep("1e-12", box), 0, "", true},  // 3e14 is no step at all
    };
    for (const auto& c : cases) {
        // Stopping here on an unexpected empty result keeps the lines below from dereferencing an
        // empty optional.
        ASSERT_EQ(!c.got, c.none);
        if (c.none) continue;
        EXPECT_EQ(c.got->f, c.f);
        EXPECT_EQ(c.got->suffix, c.suffix);
    }
}

// Rounding to three decimals: 0.0125 to 0.012, 0.0015 to 0.002, -2.0004 to -2.0, 0.2506 to 0.251.
// The far edges are rebuilt from the rounded origin and spacing over the unchanged 10 and 8 gaps.
TEST(GridOpsFixResolution, OriginAndSpacingRoundToThreeDecimalsHalvesToEven) {
    GridStats g = Geometry11x9();
    g.GridXMin = 0.0125;
    g.GridXInt = 0.0015;
    g.GridYMin = -2.0004;
    g.GridYInt = 0.2506;
    const FixedGeometry f = FixResolution(g);
    EXPECT_DOUBLE_EQ(f.x0, 0.012);
    EXPECT_DOUBLE_EQ(f.dx, 0.002);
    EXPECT_DOUBLE_EQ(f.x1, 0.012 + 0.002 * 10);
    EXPECT_DOUBLE_EQ(f.y0, -2.0);
    EXPECT_DOUBLE_EQ(f.dy, 0.251);
    EXPECT_DOUBLE_EQ(f.y1, -2.0 + 0.251 * 8);
    EXPECT_EQ(f.cols, 11);
    EXPECT_EQ(f.rows, 9);
}

// Six rows go in and four come out: z of 1.70141e+38 and 1e37 is dropped, 9.99e20 kept, and the
// count of written rows is returned. Output is comma separated with CRLF and no leading zeros.
TEST(GridOpsXYZ, PointTextDropsBlankNodes) {
    TempDir dir;
    dir.write("e.dat",
              "0 0 1.5\n1 0 1.70141e+38\n0 1 -0.25\n1 1 1e37\n2 1 9.99e20\n0.05 5e-05 -1.5e-7\n");
    EXPECT_EQ(WriteXYZPointText(dir.file("e.dat"), dir.file("p.dat")), 4u);
    // Plain decimals, never an exponent.
    EXPECT_EQ(dir.read("p.dat"),
              "0,0,1.5\r\n0,1,-.25\r\n2,1,999000000000000000000\r\n.05,.00005,-.00000015\r\n");
    // The first row is good and the second cannot be read; the call throws and leaves no q.dat,
    // not even with the good row.
    dir.write("bad.dat", "0 0 1\nx y z\n");
    EXPECT_THROW(WriteXYZPointText(dir.file("bad.dat"), dir.file("q.dat")), std::exception);
    EXPECT_FALSE(IsPlainFile(dir.file("q.dat")));
}

// The leading number counts, rounded half to even, and must be at least 2 and not too large; the
// text itself also goes into folder and file names, so a separator, colon or tab makes it unusable
// while an outer blank does not.
TEST(GridOpsExact, NodeCountIsTheLeadingNumberOfTheTextAsTyped) {
    struct Case {
        const char* text;
        std::optional<int> n;
    };
    const Case cases[] = {{"150", 150},
                          {"2", 2},
                          {"0150", 150},
                          {" 150", 150},  // the blank stays in the names
                          {"150 ", 150},
                          {"1.5", 2},  // halves to even
                          {"2.5", 2},
                          {"15a", 15},
                          {"1", std::nullopt},
                          {"0", std::nullopt},
                          {"", std::nullopt},
                          {"-3", std::nullopt},
                          {"..", std::nullopt},
                          {"9999999", std::nullopt},
                          {"15/0", std::nullopt},  // would name a folder inside another
                          {"15\\", std::nullopt},
                          {"15:", std::nullopt},
                          {"15\t", std::nullopt}};
    for (const auto& c : cases)
        EXPECT_EQ(ExactNodeCount(c.text), c.n) << '"' << c.text << '"';
}

// The spacing is the chosen side's extent over N - 1 at three decimals, and the other side gets as
// many nodes as whole spacings fit its extent: 10 over 10 gaps gives 1, and 8 then gives 8 rows.
TEST(GridOpsExact, LatticeGivesTheChosenSideItsNodes) {
    struct Case {
        const char* what;
        double xe, ye;
        int N;
        ExactSide side;
        int cols, rows;
        double spacing;
    };
    // RowsCols gives N to the longer extent, and to rows when they are equal: 8 over 4 gaps is
    // spacing 2, so 8 / 2 = 4 columns. For y longer and small, 0.5 / 149 = 0.00335..., five
    // decimals give 0.00336, and 0.3 / 0.00336 = 89.3 gives 89 columns.
    const Case cases[] = {
        {"cols", 10, 8, 11, ExactSide::Cols, 11, 8, 1},
        {"rows", 10, 8, 9, ExactSide::Rows, 10, 9, 1},
        {"x longer", 10, 8, 11, ExactSide::RowsCols, 11, 8, 1},
        {"equal extents: rows", 8, 8, 5, ExactSide::RowsCols, 4, 5, 2},
        // y longer, small tooth: 0.5 / 149 rounds to 0.003 < 0.005, so 5 decimals.
        {"y longer small", 0.3, 0.5, 150, ExactSide::RowsCols, 89, 150, 0.00336},
        // x longer: the same numbers keep 0.003.
        {"x longer small", 0.5, 0.3, 150, ExactSide::RowsCols, 150, 100, 0.003},
        {"rows chosen, no fallback", 0.3, 0.5, 150, ExactSide::Rows, 100, 150, 0.003},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto g = ExactLattice(1, 1 + c.xe, 2, 2 + c.ye, c.N, c.side);
        ASSERT_TRUE(g);
        EXPECT_EQ(g->cols, c.cols);
        EXPECT_EQ(g->rows, c.rows);
        EXPECT_DOUBLE_EQ(g->spacing, c.spacing);
        EXPECT_DOUBLE_EQ(g->xmax, 1 + (g->cols - 1) * c.spacing);
        EXPECT_DOUBLE_EQ(g->ymax, 2 + (g->rows - 1) * c.spacing);
    }
    // A spacing that rounds to 0, a flat side, too few nodes asked for.
    EXPECT_FALSE(ExactLattice(0, 0.001, 0, 0.0005, 150, ExactSide::Cols));
    EXPECT_FALSE(ExactLattice(0, 10, 0, 0, 11, ExactSide::Cols));
    EXPECT_FALSE(ExactLattice(0, 10, 0, 8, 1, ExactSide::Cols));
}

// Bins are 11.25 wide and shifted by half a width, so aspect 180 + 5.625 = 185.625, over 11.25 is
// 16.5, bin 17, and aspects from 354.375 wrap into bin 1. Slopes 84.375 and 90, which the shift
// would send to a ninth bin, stay in bin 8; -6 lands in none.
TEST(GridOpsTerrain, BinsOfTheHistogram) {
    struct Case {
        double v;
        bool aspect;
        int bin;  // 1-based in the 11.25 block; 0: counted nowhere
    };
    const Case cases[] = {
        {354.375, true, 1}, {5, true, 1},      {5.625, true, 2},   {359.99, true, 1},
        {0, true, 1},       {180, true, 17},   {5.625, false, 2},  {0, false, 1},
        {30, false, 4},     {84.37, false, 8}, {84.375, false, 8}, {90, false, 8},
        {-6, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.v) + (c.aspect ? " aspect" : " slope"));
        const int n = c.aspect ? 32 : 8;
        const auto counts = TerrainCounts({c.v}, 11.25, n, c.aspect);
        ASSERT_EQ(counts.size(), static_cast<std::size_t>(n));
        for (int k = 1; k <= n; ++k)
            EXPECT_EQ(counts[static_cast<std::size_t>(k - 1)], k == c.bin ? 1u : 0u) << "bin " << k;
    }
    // Counts beyond a 16-bit integer.
    const std::vector<double> many(1000000, 30.0);
    EXPECT_EQ(TerrainCounts(many, 11.25, 8, false)[3], 1000000u);
}

// Slopes 0.5, 30 and 89 fall in the bins 0, 33.75 and 78.75. The mean is 119.5 / 3, and 45.06...
// is the sample deviation with n - 1 = 2 in the divisor, both written to 15 significant digits.
TEST(GridOpsTerrain, SlopeTableWithMeanAndSD) {
    const std::string bins =
        "\"Bin\",\"Frequency\"\r\n\"0\",\"1\"\r\n\"11.25\",\"0\"\r\n\"22.5\",\"0\"\r\n"
        "\"33.75\",\"1\"\r\n\"45\",\"0\"\r\n\"56.25\",\"0\"\r\n\"67.5\",\"0\"\r\n"
        "\"78.75\",\"1\"\r\n\r\n";
    EXPECT_EQ(
        TerrainTable({0.5, 30, 89}, true),
        bins + "\"Mean Slope\",\"SD Slope\"\r\n\"39.8333333333333\",\"45.0619943337324\"\r\n\r\n");
    // One value: no SD; none: neither.
    const std::string one = TerrainTable({0.5}, true);
    // With one value n - 1 is 0, so the SD cell stays empty and the mean is written .5.
    EXPECT_NE(one.find("\"Mean Slope\",\"SD Slope\"\r\n\".5\",\"\"\r\n\r\n"), std::string::npos);
    const std::string none = TerrainTable({}, true);
    EXPECT_NE(none.find("\"Mean Slope\",\"SD Slope\"\r\n\"\",\"\"\r\n\r\n"), std::string::npos);
}

// Aspects get four histograms in a row, of 32, 16, 8 and 4 bins, each under a header and followed
// by a blank line, hence 64 lines plus 8. In the four-bin block 100, 200 and 300 land on 90, 180
// and 270, and 355 wraps into 0.
TEST(GridOpsTerrain, AspectTableHasFourBlocks) {
    const std::string t = TerrainTable({0, 100, 200, 300, 355}, false);
    std::vector<std::string> lines;
    std::size_t at = 0;
    for (std::size_t e; (e = t.find("\r\n", at)) != std::string::npos; at = e + 2)
        lines.push_back(t.substr(at, e - at));
    ASSERT_EQ(lines.size(), 4u * 2 + 32 + 16 + 8 + 4);
    EXPECT_EQ(lines[0], "\"Bin\",\"Frequency\"");
    EXPECT_EQ(lines[1], "\"0\",\"2\"");  // 0 and 355
    EXPECT_EQ(lines[33], "");
    EXPECT_EQ(lines[34], "\"Bin\",\"Frequency\"");
    const std::size_t last = lines.size() - 6;
    EXPECT_EQ(lines[last], "\"Bin\",\"Frequency\"");
    EXPECT_EQ(lines[last + 1], "\"0\",\"2\"");
    EXPECT_EQ(lines[last + 2], "\"90\",\"1\"");
    EXPECT_EQ(lines[last + 3], "\"180\",\"1\"");
    EXPECT_EQ(lines[last + 4], "\"270\",\"1\"");
    EXPECT_EQ(lines[last + 5], "");
}

// The fixed filters ignore the size, weight and power passed in; the nxn ones take them with the
// blank before 4 dropped, and an unknown item gives an empty tag. Fourteen filters numbered 1 to
// 16 are not numbered consecutively.
TEST(GridOpsSmooth, TagsOfTheFilters) {
    struct Case {
        const char* item;
        const char* tag;
    };
    const Case cases[] = {
        {"Moving average (nxn)", "_fa5"},
        {"Distance weighting (nxn)", "_fd5,4"},
        {"Inverse distance (nxn)", "_fid5,4,2"},
        {"Gaussian LP (nxn)", "_glp5,4"},
        {"5 node + average (5x5)", "_5n+"},
        {"5 node x average (5x5)", "_5nx"},
        {"9 node average (3x3)", "_9na"},
        {"Gaussian (3x3)", "_glp3"},
        {"Low pass 1 (3x3)", "_lp1"},
        {"Low pass 2 (3x3)", "_lp2"},
        {"Low pass 3 (3x3)", "_lp3"},
        {"High pass 1 (3x3)", "_hp1"},
        {"High pass 2 (3x3)", "_hp2"},
        {"High pass 3 (3x3)", "_hp3"},
        {"no such filter", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PredefinedTag(c.item, "5", " 4", "2"), c.tag) << c.item;
    EXPECT_EQ(PredefinedFilters().size(), 14u);
    EXPECT_EQ(PredefinedFilters().front().number, 1);
    EXPECT_EQ(PredefinedFilters().back().number, 16);

    // WithPasses adds x and the pass text only when passes exceed 1, so one pass leaves _fwa3,3 as
    // it is.
    EXPECT_EQ(WithPasses(OwnKernelTag(9, 4), 3, "3"), "_fwa9,4x3");
    EXPECT_EQ(WithPasses(OwnKernelTag(3, 3), 1, "1"), "_fwa3,3");
    EXPECT_EQ(WithPasses("_fa3", 2, "2"), "_fa3x2");
    EXPECT_EQ(MatrixSmoothTag(9), "9sm");
}

}  // namespace
}  // namespace orv::test
