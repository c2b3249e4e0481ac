// Grid operations: interpolation, blank, slice, residuals and conversion to XYZ text.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "engine/data/datafile.h"
#include "engine/grid/gridfile.h"
#include "engine/grid/interp.h"
#include "engine/ops/blank.h"
#include "engine/ops/convert.h"
#include "engine/ops/residuals.h"
#include "engine/ops/slice.h"
#include "support/datarows.h"
#include "support/tempdir.h"

using namespace orv::engine;
using orv::test::TempDir;

namespace {

// z = 0.5 x - 0.25 y + 3 on 0..10 x 0..5, spacing 1.
double Plane(double x, double y) {
    // Linear in x and y, so bilinear interpolation and straight-line slicing reproduce it up to
    // rounding, which is why results are checked against it to 1e-12; for example Plane(10, 5) = 5
    // - 1.25 + 3 = 6.75.
    return 0.5 * x - 0.25 * y + 3;
}
// Eleven columns over 0..10 and six rows over 0..5 give spacing 1, so node (c, r) lies at the
// point (c, r) and holds Plane(c, r).
Grid PlaneGrid() {
    Grid g(11, 6, 0, 10, 0, 5, 0.0);
    for (int r = 0; r < g.nRows; ++r)
        for (int c = 0; c < g.nCols; ++c)
            g.at(c, r) = Plane(g.X(c), g.Y(r));
    return g;
}

// Counts every entry of the temporary directory, so a test can tell that an operation left no
// extra file behind; the cast to void only marks the loop variable as used.
int CountFiles(const TempDir& t) {
    int n = 0;
    for (auto& e : std::filesystem::directory_iterator(t.path()))
        (void)e, ++n;
    return n;
}

}  // namespace

// A point whose cell has the blank node (8, 3) as a corner comes back blank, while a node beside
// it keeps its own value.
TEST(Interpolate, BilinearInsideBlankOffGridAndAtBlankCorners) {
    Grid g = PlaneGrid();
    g.at(8, 3) = kBlank;
    struct Case {
        double x, y, want;
    } cases[] = {
        {0, 0, 3},
        {10, 5, Plane(10, 5)},
        {2.3, 1.7, Plane(2.3, 1.7)},
        {7, 3, Plane(7, 3)},  // a node beside the blank one keeps its value
        {7.5, 3, kBlank},     // on the edge towards the blank node
        {8.2, 2.5, kBlank},   // cell with a blank corner
        {-0.001, 2, kBlank},  // off the grid
        {10.001, 2, kBlank},
        {3, 5.5, kBlank},
        {10 + 1e-12, 5, Plane(10, 5)},  // rounding past the edge still counts as on it
    };
    // kBlank must come back exactly, so blank cases compare for equality while values get a
    // tolerance for the rounding of the weights.
    for (const auto& c : cases) {
        double z = InterpolateBilinear(g, c.x, c.y);
        if (c.want == kBlank)
            EXPECT_EQ(z, kBlank) << c.x << "," << c.y;
        else
            EXPECT_NEAR(z, c.want, 1e-12) << c.x << "," << c.y;
    }
}

// A point on a node line takes the node line's values only: x = 0.4 on a grid from 0.1
// spaced 0.3 gives the index (0.4 - 0.1) / 0.3 = 1.0000000000000002, which must not
// give the blank column beyond a weight. Heights at x = 0.4 are 2 in both rows.
Grid NodeLineGrid() {
    // The column lines are at x 0.1, 0.4 and 0.7, and the row lines are at y 0 and 1.
    Grid g(3, 2, 0.1, 0.7, 0, 1, 0.0);
    // The column at x = 0.7 is blank in both rows, so every cell right of x = 0.4 has blank
    // corners.
    g.at(0, 0) = 1, g.at(1, 0) = 2, g.at(2, 0) = kBlank;
    g.at(0, 1) = 3, g.at(1, 1) = 2, g.at(2, 1) = kBlank;
    return g;
}

TEST(Interpolate, PointOnANodeLineBesideABlankColumnKeepsItsValue) {
    const Grid g = NodeLineGrid();
    // Column x = 0.4 holds 2 in both rows, so any y gives exactly 2, and the exact comparison
    // fails if the index 1.0000000000000002 lets the blank column in.
    EXPECT_EQ(InterpolateBilinear(g, 0.4, 0.5), 2);
    EXPECT_EQ(InterpolateBilinear(g, 0.4, 0), 2);
    EXPECT_EQ(InterpolateBilinear(g, 0.4, 1), 2);
    EXPECT_EQ(InterpolateBilinear(g, 0.25, 0.5), 2);  // (1.5 + 2.5) / 2 between the columns
    // Just past the node line, inside the cell with blank corners: blank.
    EXPECT_EQ(InterpolateBilinear(g, 0.4 + 1e-9, 0.5), kBlank);
    // x = 0.7 is the blank column itself, so the point is blank although it lies inside the
    // extent.
    EXPECT_EQ(InterpolateBilinear(g, 0.7, 0.5), kBlank);
}

// Each line passes x = 0.4 at the given point; the crossing row there must appear once, with the
// node line's value 2.
TEST(Slice, CrossingRowsOnANodeLineBesideABlankColumnKeepTheirValue) {
    const Grid g = NodeLineGrid();
    struct Case {
        const char* name;
        std::vector<BlankVertex> line;
        double x, y;  // the crossing row looked for
    } cases[] = {
        {"across the column line at mid height", {{0.1, 0.8}, {0.7, 0.2}}, 0.4, 0.5},
        {"along the middle", {{0.1, 0.5}, {0.7, 0.5}}, 0.4, 0.5},
        {"through the node on the bottom row line", {{0.1, -0.3}, {0.7, 0.3}}, 0.4, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto rows = SliceGrid(g, c.line);
        // The third line meets x = 0.4 and y = 0 at one node, so two crossings at one point must
        // still make a single row.
        int found = 0;
        for (const auto& r : rows)
            if (std::fabs(r.x - c.x) < 1e-12 && std::fabs(r.y - c.y) < 1e-12) {
                ++found;
                EXPECT_EQ(r.z, 2);
            }
        EXPECT_EQ(found, 1);
    }
}

// Each point has z 0 and the grid gives 2 there, so the residual is 0 - 2 = -2, and this must hold
// after the grid has gone through a file in either format.
TEST(Residuals, PointsOnANodeLineBesideABlankColumnGetTheirResidual) {
    TempDir t;
    for (GridFormat f : {GridFormat::DSAA, GridFormat::DSRB}) {
        WriteGridFile(t.file("g.grd"), NodeLineGrid(), f);
        // With no header line, the first point is worksheet row 1 and its residual lands in D1.
        t.write("p.dat", "0.4 0.5 0\r\n0.4 0 0\r\n");
        Worksheet w = GridResiduals({.InGrid = t.file("g.grd"), .DataFile = t.file("p.dat")});
        EXPECT_EQ(std::strtod(w.Cell("D1").c_str(), nullptr), -2) << static_cast<int>(f);
        EXPECT_EQ(std::strtod(w.Cell("D2").c_str(), nullptr), -2) << static_cast<int>(f);
    }
}

// The first block is in padded column form: count 4, flag 1. The second block uses commas: count
// 3, flag 0. It has an empty line among its vertices that is not counted, and a quoted third field
// on the vertex (4, 5).
TEST(BlankingFile, BothLineFormsAndSeveralBlocksRead) {
    TempDir t;
    t.write("a.bln",
            " 4            1 \r\n 1            1 \r\n 3            1 \r\n 3            3 \r\n"
            " 1            1 \r\n"
            "3,0\r\n-1.5,2\r\n\r\n4,5,\"name\"\r\n6,7\r\n");
    auto b = ReadBlankingFile(t.file("a.bln"));
    ASSERT_EQ(b.size(), 2u);
    EXPECT_EQ(b[0].flag, 1);
    EXPECT_EQ(b[0].pts.size(), 4u);
    EXPECT_EQ(b[1].flag, 0);
    ASSERT_EQ(b[1].pts.size(), 3u);
    EXPECT_EQ(b[1].pts[0].x, -1.5);
    EXPECT_EQ(b[1].pts[2].y, 7);
}

// Every bad file must raise EngineError whose message holds the file's full path and the reason; a
// line number counts from 1.
TEST(BlankingFile, BadFilesNameFileAndLine) {
    TempDir t;
    struct Case {
        const char* name;
        const char* content;
        const char* reason;
    } cases[] = {
        {"short", "5,0\n1,1\n2,2\n", "promises 5 vertices but the file ends after 2"},
        {"huge", "1000000000,0\n1,1\n", "file ends after 1"},
        {"empty", "\r\n\r\n", "holds no block"},
        {"zero", "0,1\n", "impossible vertex count"},
        {"frac", "2.5,1\n1,1\n2,2\n", "impossible vertex count"},
        {"word", "2,0\n1,1\nabc\n", "line 3"},
        {"onecol", "2,0\n1\n2,2\n", "line 2"},
        {"header", "x y\n", "line 1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // p is the full path the message must quote, while t.write takes the bare name inside the
        // temporary directory.
        std::string p = t.file(std::string(c.name) + ".bln");
        t.write(std::string(c.name) + ".bln", c.content);
        try {
            ReadBlankingFile(p);
            // Reached only when ReadBlankingFile returns normally.
            ADD_FAILURE() << "accepted";
        } catch (const EngineError& e) {
            std::string m = e.what();
            EXPECT_NE(m.find(p), std::string::npos) << m;
            EXPECT_NE(m.find(c.reason), std::string::npos) << m;
        }
    }
}

// Nodes sit on integer points, so the square's edges run through nodes; a boundary node counts as
// inside for flag 1 and is kept for flag 0.
TEST(Blank, InsideOutsideBoundaryAndSeveralBlocks) {
    // Square 2..5 x 1..3 (closed, first vertex repeated).
    std::vector<BlankVertex> sq = {{2, 1}, {5, 1}, {5, 3}, {2, 3}, {2, 1}};
    // Triangle whose apex (8, 4) sits on a node; a node at the apex is on the boundary.
    std::vector<BlankVertex> tri = {{7, 2}, {9, 2}, {8, 4}};
    struct Case {
        const char* name;
        std::vector<BlankBlock> blocks;
        // A captureless lambda converts to this pointer; it says whether node (c, r) must end up
        // blank.
        bool (*blanked)(int, int);
    } cases[] = {
        {"inside", {{1, sq}}, [](int c, int r) { return c >= 2 && c <= 5 && r >= 1 && r <= 3; }},
        {"outside",
         {{0, sq}},
         [](int c, int r) { return !(c >= 2 && c <= 5 && r >= 1 && r <= 3); }},
        {"two inside",
         {{1, sq}, {1, tri}},
         [](int c, int r) {
             // The triangle is 2 wide at y = 2, spans x 7.5 to 8.5 at y = 3 (only node 8), and is
             // a single point at y = 4.
             return (c >= 2 && c <= 5 && r >= 1 && r <= 3) || (r == 2 && c >= 7 && c <= 9) ||
                    (r == 3 && c == 8) || (r == 4 && c == 8);
         }},
    };
    // BlankGrid changes the grid it is given, so each case starts from a fresh PlaneGrid.
    for (const auto& cs : cases) {
        SCOPED_TRACE(cs.name);
        Grid g = PlaneGrid();
        BlankGrid(g, cs.blocks);
        for (int r = 0; r < g.nRows; ++r)
            for (int c = 0; c < g.nCols; ++c)
                EXPECT_EQ(IsBlank(g.at(c, r)), cs.blanked(c, r)) << c << "," << r;
    }
}

// Half-coordinate vertices keep every node off the boundary. Notch nodes such as (4, 4) are inside
// the bounding box but outside the polygon, so they must stay.
TEST(Blank, ConcavePolygonMatchesPointInPolygon) {
    // An L-shape with its notch: nodes in the notch stay.
    std::vector<BlankVertex> L = {{0.5, 0.5}, {6.5, 0.5}, {6.5, 2.5},
                                  {2.5, 2.5}, {2.5, 4.5}, {0.5, 4.5}};
    Grid g = PlaneGrid();
    BlankGrid(g, {{1, L}});
    for (int r = 0; r < g.nRows; ++r)
        for (int c = 0; c < g.nCols; ++c) {
            bool inL =
                (c >= 1 && c <= 6 && r >= 1 && r <= 2) || (c >= 1 && c <= 2 && r >= 1 && r <= 4);
            EXPECT_EQ(IsBlank(g.at(c, r)), inL) << c << "," << r;
        }
}

TEST(Blank, FilesInPlaceAndToXYZText) {
    TempDir t;
    std::string grd = t.file("g.grd");
    WriteGridFile(grd, PlaneGrid(), GridFormat::DSRB);
    // Flag 0 on the closed square 1..3 by 1..2 blanks everything outside it, keeping 3 columns by
    // 2 rows = 6 of the 66 nodes.
    t.write("out.bln",
            " 5            0 \r\n 1            1 \r\n 3            1 \r\n 3            2 \r\n"
            " 1            2 \r\n 1            1 \r\n");
    // Same file in and out.
    GridBlank({.InGrid = grd,
               .BlankFile = t.file("out.bln"),
               .OutGrid = grd,
               .out = {.xyz = false, .format = GridFormat::DSBB}});
    Grid g = ReadGridFile(grd);
    // The output layout comes from .out, not from the input file.
    EXPECT_EQ(DetectGridFormat(grd), GridFormat::DSBB);
    int kept = 0;
    for (double v : g.z)
        kept += !IsBlank(v);
    EXPECT_EQ(kept, 6);
    // The tolerance allows for the value having passed through the DSBB layout; Plane(2, 1) =
    // 3.75.
    EXPECT_NEAR(g.at(2, 1), Plane(2, 1), 1e-6);

    GridBlank({.InGrid = grd,
               .BlankFile = t.file("out.bln"),
               .OutGrid = t.file("o.dat"),
               .out = {.xyz = true}});
    auto rows = orv::test::DataRows(t.file("o.dat"));
    // XYZ output keeps blanked nodes as rows, 11 x 6 = 66, and node (0, 0) lies outside the
    // square.
    ASSERT_EQ(rows.size(), 66u);
    EXPECT_EQ(rows[0][2], kBlank);

    // A block that cannot enclose anything is refused and the grid left as it was.
    t.write("line.bln", "2,0\n1,1\n3,3\n");
    std::string before = t.read("g.grd");
    EXPECT_THROW(GridBlank({.InGrid = grd, .BlankFile = t.file("line.bln"), .OutGrid = grd}),
                 EngineError);
    EXPECT_EQ(t.read("g.grd"), before);
    // g.grd, out.bln, o.dat and line.bln are the only files, so the refused run left no temporary
    // file.
    EXPECT_EQ(CountFiles(t), 4);
}

// The repeated vertex makes a zero-length second segment. That gives four vertex rows, two of them
// at the same point, with crossings only on segments 1 and 3.
TEST(Slice, PlaneProfileHasVerticesExactlyAndGridCrossings) {
    Grid g = PlaneGrid();
    // Vertices with digits that do not sit on grid lines, as digitised.
    std::vector<BlankVertex> line = {{0.3, 0.7}, {2.6, 1.9}, {2.6, 1.9}, {4.15, 0.2}};
    auto rows = SliceGrid(g, line);
    // Vertex rows carry the vertex x and y bit for bit.
    std::vector<std::size_t> vertexRows;
    // Each of the two rows at the repeated vertex matches it, so four rows are found.
    for (std::size_t k = 0; k < rows.size(); ++k)
        for (const auto& v : line)
            if (rows[k].x == v.x && rows[k].y == v.y) {
                vertexRows.push_back(k);
                break;
            }
    ASSERT_EQ(vertexRows.size(), 4u);
    EXPECT_EQ(vertexRows.front(), 0u);
    EXPECT_EQ(vertexRows.back(), rows.size() - 1);
    // Crossings: segment 1 crosses x = 1, 2 and y = 1; segment 3 crosses x = 3, 4 and y = 1.
    EXPECT_EQ(rows.size(), 4u + 3u + 3u);
    // -1 lies below any distance; equal distances pass, as at the repeated vertex.
    double prev = -1;
    for (const auto& r : rows) {
        EXPECT_NEAR(r.z, Plane(r.x, r.y), 1e-12);
        EXPECT_GE(r.distance, prev);
        prev = r.distance;
        bool onGridLine =
            std::fabs(r.x - std::round(r.x)) < 1e-12 || std::fabs(r.y - std::round(r.y)) < 1e-12;
        bool isVertex = false;
        for (const auto& v : line)
            isVertex = isVertex || (r.x == v.x && r.y == v.y);
        EXPECT_TRUE(onGridLine || isVertex) << r.x << "," << r.y;
    }
    // The empty segment adds nothing: about 2.594 + 2.301 = 4.895.
    double total = std::hypot(2.3, 1.2) + std::hypot(1.55, 1.7);
    EXPECT_NEAR(rows.back().distance, total, 1e-12);
    // Segments count from 1, and the empty segment still takes number 2.
    EXPECT_EQ(rows.front().segment, 1);
    EXPECT_EQ(rows.back().segment, 3);
}

// With node (5, 2) blank, the cells x 4..6 by y 1..3 are blank. The line at y = 2.5 starts off the
// grid at x = -2 and then climbs past y = 5.
TEST(Slice, BlankOffGridAndInBlankedCells) {
    Grid g = PlaneGrid();
    g.at(5, 2) = kBlank;
    auto rows = SliceGrid(g, {{-2, 2.5}, {6.5, 2.5}, {6.5, 8}});
    for (const auto& r : rows) {
        bool off = r.x < 0 || r.y > 5;
        // Strict bounds leave x = 4 and x = 6 out, since on those column lines the value comes
        // from that line's own nodes.
        bool nearBlank = r.x > 4 && r.x < 6 && r.y > 1 && r.y < 3;
        if (off || nearBlank)
            EXPECT_EQ(r.z, kBlank) << r.x << "," << r.y;
        else
            EXPECT_NEAR(r.z, Plane(r.x, r.y), 1e-12) << r.x << "," << r.y;
    }
    // A single vertex gives no segment and is refused.
    EXPECT_THROW(SliceGrid(g, {{1, 1}}), EngineError);
}

TEST(Slice, FileRowsReadBackToTheVertexDoubles) {
    TempDir t;
    WriteGridFile(t.file("g.grd"), PlaneGrid(), GridFormat::DSRB);
    // The open-line form a landmark window writes: values read from a trial file.
    t.write("l.bln",
            "3,0\r\n0.1,0.30000000000000004\r\n3.3333333333333335,2.2\r\n9.87654321,4.9\r\n");
    GridSlice(
        {.InGrid = t.file("g.grd"), .BlankFile = t.file("l.bln"), .OutDataFile = t.file("s.dat")});
    auto rows = orv::test::DataRows(t.file("s.dat"));
    // The vertices parsed from the same text are the doubles the output must repeat exactly.
    auto bln = ReadBlankingFile(t.file("l.bln"))[0].pts;
    int matched = 0;
    for (const auto& r : rows) {
        ASSERT_EQ(r.size(), 5u);
        for (const auto& v : bln)
            matched += (r[0] == v.x && r[1] == v.y);
    }
    // Each of the three distinct vertices appears in exactly one row.
    EXPECT_EQ(matched, 3);
    std::string text = t.read("s.dat");
    EXPECT_EQ(text.find(','), std::string::npos);  // blank-separated, no header
    EXPECT_EQ(text.substr(0, text.find("\r\n")).find("0.1 0.30000000000000004 "), 0u);

    t.write("one.bln", "1,0\r\n1,1\r\n");
    try {
        GridSlice({.InGrid = t.file("g.grd"),
                   .BlankFile = t.file("one.bln"),
                   .OutDataFile = t.file("x.dat")});
        ADD_FAILURE();
    } catch (const EngineError& e) {
        EXPECT_NE(std::string(e.what()).find(t.file("one.bln")), std::string::npos);
    }
    // The refused slice creates no output file.
    EXPECT_FALSE(std::filesystem::exists(t.file("x.dat")));
}

// Each probe has z 0, so its fourth column is -Plane(x, y). For (2.5, 1.25) that is -(1.25 -
// 0.3125 + 3) = -3.9375.
TEST(Residuals, ProbeFileGetsAFourthColumnOfDataMinusGrid) {
    TempDir t;
    Grid g = PlaneGrid();
    g.at(9, 4) = kBlank;
    WriteGridFile(t.file("g.grd"), g, GridFormat::DSRB);
    // Print-zone probe file: x, y, "0".
    t.write("p0.dat",
            " 2.5          1.25         0 \r\n 7            3            0 \r\n"
            " 11           1            0 \r\n 9.5          4            0 \r\n");
    Worksheet w = GridResiduals({.InGrid = t.file("g.grd"), .DataFile = t.file("p0.dat")});
    EXPECT_EQ(w.Name(), t.file("p0.dat"));
    // The worksheet is named after the data file, and SaveAs writes it back over that file.
    w.SaveAs(t.file("p0.dat"));
    auto rows = orv::test::DataRows(t.file("p0.dat"));
    ASSERT_EQ(rows.size(), 4u);
    for (const auto& r : rows)
        ASSERT_EQ(r.size(), 4u);
    EXPECT_NEAR(-rows[0][3], Plane(2.5, 1.25), 1e-12);
    EXPECT_NEAR(-rows[1][3], Plane(7, 3), 1e-12);
    EXPECT_EQ(rows[2][3], kBlank);  // off the grid
    EXPECT_EQ(rows[3][3], kBlank);  // blank node
    EXPECT_EQ(rows[0][0], 2.5);

    // Points on the plane itself have residual 0.
    t.write("on.dat", "x,y,z\r\n1.5,2.5," + FormatRoundTrip(Plane(1.5, 2.5)) + "\r\n");
    Worksheet on = GridResiduals({.InGrid = t.file("g.grd"), .DataFile = t.file("on.dat")});
    // The header row x,y,z gets no residual, so the point lands on row 2.
    EXPECT_EQ(on.Cell("D1"), "");
    EXPECT_NEAR(std::strtod(on.Cell("D2").c_str(), nullptr), 0.0, 1e-12);

    // A header with no data row is refused.
    t.write("none.dat", "x y z\n");
    EXPECT_THROW(GridResiduals({.InGrid = t.file("g.grd"), .DataFile = t.file("none.dat")}),
                 EngineError);
}

// z is stored row by row with x fastest, so node (c, r) is at index r * 3 + c. The XYZ text lists
// nodes in that order, blank included, and every value reads back bit for bit.
TEST(Convert, XYZTextNodeALineXFastestExactReadBack) {
    TempDir t;
    Grid g(3, 2, 0, 1, 10, 10.25, 0.0);
    g.z = {1.0 / 3, 2, kBlank, -4e-9, 5, 6.125};
    WriteGridFile(t.file("g.grd"), g, GridFormat::DSRB);
    GridConvert({.InGrid = t.file("g.grd"), .OutGrid = t.file("g.dat"), .out = {.xyz = true}});
    auto rows = orv::test::DataRows(t.file("g.dat"));
    std::vector<std::vector<double>> want = {{0, 10, 1.0 / 3},  {0.5, 10, 2},    {1, 10, kBlank},
                                             {0, 10.25, -4e-9}, {0.5, 10.25, 5}, {1, 10.25, 6.125}};
    EXPECT_EQ(rows, want);

    // Grid to grid: DSAA to DSBB.
    GridConvert({.InGrid = t.file("g.grd"),
                 .OutGrid = t.file("a.grd"),
                 .out = {.format = GridFormat::DSAA}});
    EXPECT_EQ(ReadGridFile(t.file("a.grd")).z, g.z);
}

// DecimalNode gives node i of n equal steps from lo to hi. For example, 1.15 / 23 = 0.05 gives
// -0.5 + 19 * 0.05 = 0.45.
TEST(Convert, NodeCoordinatesAreTheDecimalPlacesOfTheLimits) {
    // Each node's text is the decimal it stands for, not the binary sum's noise.
    struct Case {
        double lo, hi;
        int n;
        int i;
        const char* text;
    };
    const Case cases[] = {
        {0, 1, 21, 9, "0.45"},
        {-0.5, 0.65, 24, 19, "0.45"},
        {0, 0.45, 19, 14, "0.35"},
        {10.05, 12.05, 41, 7, "10.4"},
        {0, 8 * 0.0123456789, 9, 3, "0.0370370367"},
        {0.1, 0.7, 7, 6, "0.7"},
        {1e-7, 3e-7, 3, 1, "2e-07"},
        {-1, 1, 3, 1, "0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatRoundTrip(DecimalNode(c.lo, c.hi, c.n, c.i)), c.text)
            << c.lo << " to " << c.hi << " by " << c.n << ", node " << c.i;
    // The whole export: every x of a grid at 0.05 has at most two decimals.
    TempDir t;
    // 24 columns at 0.05 by 2 rows make 48 lines, each x having at most two digits after the
    // point.
    WriteXYZFile(t.file("x.dat"), Grid(24, 2, -0.5, 0.65, 0, 1, 1.0));
    std::istringstream in(t.read("x.dat"));
    std::string line;
    int lines = 0;
    while (std::getline(in, line)) {
        ++lines;
        const std::string x = line.substr(0, line.find(' '));
        const auto point = x.find('.');
        EXPECT_TRUE(point == std::string::npos || x.size() - point <= 3) << x;
    }
    EXPECT_EQ(lines, 48);
    // Limits far apart in magnitude, or beyond the decimal reach, keep the binary value.
    EXPECT_DOUBLE_EQ(DecimalNode(1e-30, 1e30, 3, 1), 5e29);
    // Node 999999 of a million is the last and lands on 1 exactly.
    EXPECT_EQ(DecimalNode(0, 1, 1000000, 999999), 1);
}

TEST(Convert, LastNodeSitsExactlyOnTheMaximum) {
    TempDir t;  // 0.1 + 6 * 0.1 is not 0.7 in doubles
    WriteXYZFile(t.file("x.dat"), Grid(7, 2, 0.1, 0.7, -0.3, 0.9, 1.0));
    std::istringstream in(t.read("x.dat"));
    std::string line, last;
    while (std::getline(in, line))
        last = line;
    // strtod stops at the first blank, so x is the top-right node's x.
    double x = std::strtod(last.c_str(), nullptr);
    EXPECT_EQ(x, 0.7);
}
