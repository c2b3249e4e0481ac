// What the CSV viewer draws and writes from its matrices, without the window.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "csvview/core/views.h"
#include "platform/core/memory.h"

namespace orv {
namespace {

// cols x rows cells at x = column, y = row, with the given heights row by row from row 1.
XYZMatrix Grid(int cols, int rows, std::vector<double> z) {
    XYZMatrix m(cols, rows);
    for (int r = 1; r <= rows; ++r)
        for (int c = 1; c <= cols; ++c)
            m(c, r) = {double(c), double(r), z[(r - 1) * cols + (c - 1)]};
    return m;
}

TEST(CSVViews, PreviewFileOfASmallGrid) {
    const XYZMatrix g = Grid(3, 2, {1, 2, 3, 4, 5, 6});
    VrmlPreviewInput in;
    in.grid = &g;
    in.xInt = in.yInt = 1;
    in.readXLines = 3;
    in.readYLines = 2;
    in.zMin = 1;
    in.zMax = 6;
    const std::string expected =
        "#VRML V2.0 utf8\r\n"
        "\r\n"
        "NavigationInfo {\r\n"
        "  type [    \"EXAMINE\",\"ANY\" ] }\r\n"
        "\r\n"
        "Background { skyColor [ 1 1 1, 1 1 1, 1 1 1 ]\r\n"
        "  skyAngle [ 1.309, 1.571 ]\r\n"
        "  groundColor [ 1 1 1, 1 1 1 ]\r\n"
        "  groundAngle 1.57 }\r\n"
        "\r\n"
        "DirectionalLight {\r\n"
        "  direction -1 -1 -1\r\n"
        "  intensity 0.25 }\r\n"
        "\r\n"
        "Viewpoint {\r\n"
        "  description \"Start\"\r\n"
        "  position  90  140  85\r\n"
        "  orientation -0.3 0.60 0.3 1.080 }\r\n"
        "\r\n"
        "Transform {\r\n"
        "   scale 10 10 10\r\n"
        "   children [\r\n"
        "      Shape {\r\n"
        "         appearance Appearance {\r\n"
        "            material Material {\r\n"
        "               diffuseColor 0 0.25 1.0\r\n"
        "               shininess 0.2 } }\r\n"
        "         geometry ElevationGrid {\r\n"
        "            xDimension  3 \r\n"
        "            zDimension  2 \r\n"
        "            xSpacing 1\r\n"
        "            zSpacing 1\r\n"
        "            creaseAngle 30\r\n"
        "            height [\r\n"
        " 3  2  1 \r\n"
        " 6  5  4 \r\n"
        "] } } ] }\r\n";
    Progress quiet;
    EXPECT_EQ(VrmlPreviewText(in, quiet), expected);
}

TEST(CSVViews, PreviewScaleViewpointAndEmptyCells) {
    XYZMatrix g = Grid(3, 2, {1, kEmptyZ, 3, -4, 5, 0.5});
    struct Case {
        double xInt, yInt;
        const char* scale;
        const char* position;
        const char* spacing;
    } cases[] = {
        {0.025, 0.025, "   scale 10 10 10\r\n", "  position  80.25  140  80.125\r\n",
         "xSpacing 0.025\r\n"},
        {2, 2, "   scale 0.01 0.01 0.01\r\n", "  position  .1  .14  .09\r\n", "xSpacing 2\r\n"},
        {0, 0, "   scale 10 10 10\r\n", "  position  90  140  85\r\n",
         "xSpacing 1\r\n"},  // before a read
        {0.123456, 0.123456, "   scale 10 10 10\r\n", "  position  81.235  140  80.617\r\n",
         "xSpacing 0.1235\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xInt);
        VrmlPreviewInput in{&g, c.xInt, c.yInt, 3, 2, -4, 6};
        Progress quiet;
        const std::string t = VrmlPreviewText(in, quiet);
        EXPECT_NE(t.find(c.scale), std::string::npos) << t;
        EXPECT_NE(t.find(c.position), std::string::npos) << t;
        EXPECT_NE(t.find(c.spacing), std::string::npos) << t;
        // The empty cell is written as the lowest height; negative numbers have no blank.
        EXPECT_NE(t.find("\r\n 3 -4  1 \r\n .5  5 -4 \r\n"), std::string::npos) << t;
    }
}

// Whether the preview is shown is known from the grid's size before anything is
// written, and a grid it does not show is told why, with its size: beyond the nodes the
// viewer shows (the 1.6e7-line list of 4002 x 4002 nodes was written, 158 MB, read back
// and refused with no reason), or beyond the memory free.
TEST(CSVViews, PreviewIsDecidedByTheGridsSize) {
    constexpr std::uint64_t MB = 1'000'000;
    const struct {
        int cols, rows;
        std::uint64_t available;
        std::vector<std::string> why;  // empty: shown
    } cases[] = {
        {5, 4, 0, {}},
        {2001, 2001, 0, {}},  // 4 million nodes
        {3162, 3162, 0, {}},  // just under 10 million
        {3163, 3163, 0, {"3163 x 3163 nodes (10004569)", "at most 10000000 nodes"}},
        {4002, 4002, 0, {"4002 x 4002 nodes (16016004)", "read whole"}},
        {32767, 2, 0, {}},  // a long strip: 65,534 nodes
        {1002, 1002, 2000 * MB, {}},
        {1002,
         1002,
         50 * MB,
         {"1002 x 1002 nodes", "about 100 MB", "only 50 MB of memory is free"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.cols) + " x " + std::to_string(c.rows));
        const PreviewDecision d =
            DecidePreview(c.cols, c.rows, 10'000'000, 20'000'000, c.available);
        EXPECT_EQ(d.shown, c.why.empty()) << d.why;
        if (!c.why.empty()) {
            EXPECT_EQ(d.why.rfind("The 3-D preview is not shown: ", 0), 0u) << d.why;
        }
        for (const std::string& part : c.why)
            EXPECT_NE(d.why.find(part), std::string::npos) << d.why;
    }
    // Triangles bound a scene too: two to a cell.
    EXPECT_FALSE(DecidePreview(1001, 1001, 10'000'000, 1'999'999, 0).shown);
    EXPECT_TRUE(DecidePreview(1001, 1001, 10'000'000, 2'000'000, 0).shown);
}

// A preview the viewer refused is told naming the file whose grid it is, never the
// preview's private copy, and with the viewer's reason once and one full stop (its memory
// message ends in its own).
TEST(CSVViews, APreviewRefusedNamesTheGridsFileAndEndsOnce) {
    const std::string copy = "/tmp/orvelin-41-0a1b2c3d.host/x.wrl";
    const struct Case {
        const char* what;
        std::string error, shown, says;
    } cases[] = {
        {"the viewer's own form", copy + ": the file holds coordinates out of range", "/d/m1.csv",
         "The 3-D preview cannot show the grid of /d/m1.csv: the file holds coordinates out of "
         "range."},
        {"the memory message",
         NotEnoughMemory(copy, 52e6, "Close other programs, and show it again; nothing is shown.")
             .what(),
         "/d/m1.csv",
         "The 3-D preview cannot show the grid of /d/m1.csv: Not enough memory to read the "
         "preview (about 52 MB needed). Close other programs, and show it again; nothing is "
         "shown."},
        {"no reason given", "", "/d/m1.csv", "The 3-D preview cannot show the grid of /d/m1.csv."},
        {"no file known", copy + ": not a file", "",
         "The 3-D preview cannot show the grid: not a file."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(PreviewRefusal(c.error, copy, c.shown), c.says);
    }
}

TEST(CSVViews, GreyLevelsThresholdAndSquareCells) {
    const XYZMatrix g = Grid(2, 2, {0, 10, kEmptyZ, 5});
    const GreyView v = DrawGreyView(g, 0, 10);
    // Row 2 on top: (1, 2) empty -> black, (2, 2) = 5 -> 128 (127.5 to even); row 1 below.
    EXPECT_EQ(v.pixels[v.At(0, 0)], 0xFF000000u);
    EXPECT_EQ(v.pixels[v.At(1, 0)], 0xFF808080u);
    EXPECT_EQ(v.pixels[v.At(0, 1)], 0xFF000000u);
    EXPECT_EQ(v.pixels[v.At(1, 1)], 0xFFFFFFFFu);
    EXPECT_EQ(v.z[v.At(0, 0)], 0);  // an empty cell counts as the lowest height
    EXPECT_DOUBLE_EQ(v.grey[v.At(1, 0)], 127.5);

    // Threshold 0: cells at or below 0 are green, the empty cell too (zmin <= 0).
    const GreyView t = DrawGreyView(g, 0, 10, {true, 0});
    EXPECT_EQ(t.pixels[t.At(0, 0)], kGreenRgb);
    EXPECT_EQ(t.pixels[t.At(0, 1)], kGreenRgb);
    EXPECT_EQ(t.pixels[t.At(1, 0)], 0xFF808080u);

    // A flat matrix draws every cell black.
    const GreyView flat = DrawGreyView(Grid(2, 1, {3, 3}), 3, 3);
    EXPECT_EQ(flat.pixels[0], 0xFF000000u);
    EXPECT_EQ(flat.pixels[1], 0xFF000000u);

    EXPECT_TRUE(SquareCells(0.025, 0.025 * 1.0008));
    EXPECT_FALSE(SquareCells(0.025, 0.025 * 1.0012));
    EXPECT_FALSE(SquareCells(0, 0));
}

TEST(CSVViews, CellUnderTheMouse) {
    struct Case {
        int x, y, cols, rows, w, h;
        int column, matrixRow;
    } cases[] = {
        {0, 0, 24, 24, 313, 313, 1, 24},      // top-left of the loaded-grid view
        {312, 312, 24, 24, 313, 313, 24, 1},  // bottom-right
        {0, 0, 83, 10, 249, 30, 1, 10},      {1, 0, 83, 10, 249, 30, 1, 10},
        {2, 0, 83, 10, 249, 30, 2, 10},      // the formula takes x + 1
        {500, 500, 83, 10, 249, 30, 83, 1},  // beyond the image: the last column and row
        {-3, -3, 83, 10, 249, 30, 1, 10},
    };
    for (const Case& c : cases) {
        const CellUnderMouse m = CellAt(c.x, c.y, c.cols, c.rows, c.w, c.h);
        EXPECT_EQ(m.column, c.column) << c.x;
        EXPECT_EQ(m.matrixRow, c.matrixRow) << c.y;
    }
    const XYZMatrix g = Grid(2, 2, {1.23456, kEmptyZ, 3, 4});
    const Readout r = ReadoutFor(g, CellAt(0, 2, 2, 2, 4, 4), 12.5);
    EXPECT_EQ(r.X, "1");
    EXPECT_EQ(r.Y, "1");
    EXPECT_EQ(r.Z, "12");  // halves to even
    EXPECT_EQ(r.ZR, "1.235");
    const Readout e = ReadoutFor(g, CellAt(2, 2, 2, 2, 4, 4), 0.0);
    EXPECT_EQ(e.Z, "-");
    EXPECT_EQ(e.ZR, "-");
    EXPECT_EQ(e.XR, "2");
}

TEST(CSVViews, MirrorsAndQuarterTurns) {
    // 3 columns, 2 rows: row 1 = 1 2 3, row 2 = 4 5 6.
    const XYZMatrix start = Grid(3, 2, {1, 2, 3, 4, 5, 6});
    struct Case {
        const char* name;
        void (*op)(XYZMatrix&);
        int nx, ny;
        std::vector<double> z;  // row by row from row 1
    } cases[] = {
        {"Horiz", MirrorHoriz, 3, 2, {3, 2, 1, 6, 5, 4}},
        {"Vert", MirrorVert, 3, 2, {4, 5, 6, 1, 2, 3}},
        // Row numbers rise upwards: a clockwise turn puts the old left column on top.
        {"90 CW", RotateCW, 2, 3, {3, 6, 2, 5, 1, 4}},
        {"90 ACW", RotateACW, 2, 3, {4, 1, 5, 2, 6, 3}},
        {"180", Rotate180, 3, 2, {6, 5, 4, 3, 2, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        XYZMatrix g = start;
        c.op(g);
        ASSERT_EQ(g.nx, c.nx);
        ASSERT_EQ(g.ny, c.ny);
        for (int r = 1; r <= g.ny; ++r)
            for (int col = 1; col <= g.nx; ++col) {
                EXPECT_EQ(g(col, r).z, c.z[(r - 1) * g.nx + (col - 1)]) << col << "," << r;
                // x and y stay with the position (transposed by the quarter turns).
                const bool quarter = c.nx != start.nx;
                EXPECT_EQ(g(col, r).x, quarter ? r : col);
                EXPECT_EQ(g(col, r).y, quarter ? col : r);
            }
    }
    // After a clockwise turn the view's top-left cell holds the old bottom-left height.
    XYZMatrix g = start;
    RotateCW(g);
    EXPECT_EQ(g(1, g.ny).z, start(1, 1).z);
}

}  // namespace
}  // namespace orv
