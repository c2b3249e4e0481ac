// Grids written as VRML, DAT, XYZ and DXF, from the engine's node export.
#include "convert/core/gridexport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/core/errors.h"
#include "support/tempdir.h"
#include "support/text_lines.h"

namespace orv::test {
namespace {

// Nodes whose z equals this value count as blank in every expectation below.
constexpr double B = 1.70141e38;  // the engine's blank

// Nodes are made row by row, with the column varying fastest: x = x0 + c*dx, y = y0 + r*dy, and z
// taken from index r*C + c. The matrix carries the name "g.dat".
NodeMatrix Grid(int C, int R, std::vector<double> z, double dx = 0.5, double dy = 0.25,
                double x0 = 0, double y0 = 0) {
    std::vector<XYZPoint> n;
    for (int r = 0; r < R; ++r)
        for (int c = 0; c < C; ++c)
            n.push_back({x0 + c * dx, y0 + r * dy, z[static_cast<std::size_t>(r * C + c)]});
    return NodeMatrixFromNodes(n, "g.dat");
}


// The document above the geometry for the 3 x 2 grid of ThreeByTwo (hand-worked:
// s = 10, W = 10, H = 2.5, D = 35, M = 10, zmin -0.5, zmax 3).
std::string HeadOfThreeByTwo(bool tessaview) {
    std::string s = Lines({"#VRML V2.0 utf8", "# VRML of /d/g.grd", "", "NavigationInfo {",
                           "  type [ \"EXAMINE\",", "    \"ANY\" ]", "}"});
    // The background and the directional light appear only when the Tessaview option is off. The
    // rest of the header is shared.
    if (!tessaview)
        s += Lines({"", "Background {", "  skyColor [ 1 1 1, 1 1 1, 1 1 1 ]",
                    "  skyAngle [ 1.309, 1.571 ]", "  groundColor [ 1 1 1, 1 1 1 ]",
                    "  groundAngle 1.57 }", "", "DirectionalLight {", "  direction 1 0 0",
                    "  intensity 0.5 }"});
    s += Lines({"",
                "Viewpoint {",
                "  description \"Start\"",
                "  position  85  110  81.25",
                "  orientation -0.7 0.65 0.3 1.2 }",
                "",
                "Viewpoint {",
                "  description \"Occlusal\"",
                "  position 5 110 1.25",
                "  orientation 1 0 0 -1.570796 }",
                "",
                "Viewpoint {",
                "  description \"Front\"",
                "  position 5 12.5 12.5",
                "  orientation 0 0 1 0 }",
                "",
                "Viewpoint {",
                "  description \"Right\"",
                "  position 20 12.5 1.25",
                "  orientation 0 1 0 1.570796 }",
                "",
                "Viewpoint {",
                "  description \"Back\"",
                "  position 5 12.5 -10",
                "  orientation 0 1 0 3.141592 }",
                "",
                "Viewpoint {",
                "  description \"Left\"",
                "  position -10 12.5 1.25",
                "  orientation 0 1 0 -1.570796 }",
                "",
                "Viewpoint {",
                "  description \"Bottom\"",
                "  position 5 -85 1.25",
                "  orientation 1 0 0 1.570796 }",
                "",
                "Transform {",
                "  scale 10 10 10",
                "  children [",
                "    Shape {",
                "      appearance Appearance {",
                "        material Material {",
                "          diffuseColor 0 0.25 1.0",
                "          shininess 0.2 }",
                "      }"});
    return s;
}
// The tail closes the height or coordIndex list, then the geometry, Shape, children and Transform.
// Every line ends in CRLF.
const std::string kTail = "        ]\r\n      }\r\n    }\r\n  ]\r\n}\r\n";

// Row one is 1, 2 and blank; row two is -0.5, 1.5 and 3. This makes -0.5 the lowest real z.
NodeMatrix ThreeByTwo() {
    return Grid(3, 2, {1, 2, B, -0.5, 1.5, 3});
}

TEST(GridExport, ElevationGridByteForByte) {
    VrmlOptions o;
    o.gridPath = "/d/g.grd";
    for (bool tessaview : {false, true}) {
        o.tessaview = tessaview;
        // The elevation grid is 5 by 4, that is C+2 by R+2: a ring of one node on each side holds
        // the lowest z, -.5. The blank is lowered to -.5 too. Numbers are written without a
        // leading zero, and single-digit values get a space of padding.
        const std::string expected =
            HeadOfThreeByTwo(tessaview) +
            Lines({"      geometry ElevationGrid {", "        xDimension  5 ",
                   "        zDimension  4 ", "        xSpacing 0.5", "        zSpacing 0.25",
                   "        solid FALSE", "        creaseAngle 30", "        height [",
                   "-.5 -.5 -.5 -.5 -.5 ", "-.5  1  2 -.5 -.5 ", "-.5 -.5  1.5  3 -.5 ",
                   "-.5 -.5 -.5 -.5 -.5 "}) +
            kTail;
        EXPECT_EQ(VrmlDocument(ThreeByTwo(), o), expected) << "tessaview " << tessaview;
    }
}

TEST(GridExport, PolygonsByteForByteWithBlankLowered) {
    VrmlOptions o;
    o.gridPath = "/d/g.grd";
    o.geometry = VrmlGeometry::Polygons;
    // Each point is written as x, z, y, with the height in the middle. The blank third node
    // becomes "1 -.5 0", so no node is dropped and there is no padding ring. Each of the two cells
    // gives two triangles, indexed row-major, e.g. 0,1,3 and 1,4,3.
    const std::string expected =
        HeadOfThreeByTwo(false) +
        Lines({"      geometry IndexedFaceSet {", "        creaseAngle 30", "        solid FALSE",
               "        coord Coordinate {", "          point [", "            0 1 0,",
               "            .5 2 0,", "            1 -.5 0,", "            0 -.5 .25,",
               "            .5 1.5 .25,", "            1 3 .25,", "          ]", "        }",
               "        colorIndex [ ]", "        coordIndex [", "          0, 1, 3, -1,",
               "          1, 4, 3, -1,", "          1, 2, 4, -1,", "          2, 5, 4, -1,"}) +
        kTail;
    EXPECT_EQ(VrmlDocument(ThreeByTwo(), o), expected);
}

TEST(GridExport, ScaleFollowsTheUnitsChoiceAndTheSpacing) {
    struct Case {
        double dx;
        VrmlUnits units;
        const char* scale;
    } cases[] = {{30, VrmlUnits::Auto, "  scale 0.01 0.01 0.01"},
                 {1, VrmlUnits::Auto, "  scale 10 10 10"},
                 {30, VrmlUnits::Millimetres, "  scale 10 10 10"},
                 {0.03, VrmlUnits::Micrometres, "  scale 0.01 0.01 0.01"}};
    for (const auto& c : cases) {
        VrmlOptions o;
        o.units = c.units;
        const std::string doc = VrmlDocument(Grid(2, 2, {0, 0, 0, 0}, c.dx, c.dx), o);
        EXPECT_NE(doc.find(std::string(c.scale) + "\r\n"), std::string::npos) << c.dx;
    }
}

// Reading starts after the "coordIndex [" line and stops at the first line without "-1,". Each
// line loses its CR, its 10-space indent and its trailing ", -1," of 5 characters. For example, "
// 0, 1, 3, -1," gives "0, 1, 3".
std::vector<std::string> TriangleLines(const std::string& doc) {
    std::vector<std::string> out;
    std::istringstream in(doc.substr(doc.find("coordIndex [")));
    std::string l;
    std::getline(in, l);
    while (std::getline(in, l) && l.find("-1,") != std::string::npos) {
        if (!l.empty() && l.back() == '\r') l.pop_back();
        out.push_back(l.substr(10, l.size() - 10 - 5));  // "a, b, c"
    }
    return out;
}

TEST(GridExport, SurfaceBridgesASingleInteriorHole) {
    VrmlOptions o;
    o.geometry = VrmlGeometry::PolygonsSurface;
    const std::string doc = VrmlDocument(Grid(3, 3, {1, 1, 1, 1, B, 1, 1, 1, 1}), o);
    // The first four triangles come from the corner cells. The last four close the hole left by
    // the centre blank around nodes 1, 3, 4 and 6.
    const std::vector<std::string> expected = {"1, 0, 3", "1, 4, 2", "3, 5, 6", "4, 6, 7",
                                               "3, 6, 4", "6, 4, 1", "4, 1, 3", "1, 3, 6"};
    EXPECT_EQ(TriangleLines(doc), expected);
    // Eight points: the blank node has none, so the indices after it are one lower.
    EXPECT_EQ(doc.find("E+38"), std::string::npos);
    // Index 4 is the node right of the blank, (1, .25) with z 1. Index 5 is the first node of the
    // third row.
    EXPECT_NE(doc.find("            1 1 .25,\r\n            0 1 .5,"), std::string::npos);
}

TEST(GridExport, SurfaceWithTwoBlanksInAColumnAndBlanksOnTheEdge) {
    VrmlOptions o;
    o.geometry = VrmlGeometry::PolygonsSurface;
    // 3 columns, 4 rows, blanks at (2,2) and (2,3).
    const std::string doc = VrmlDocument(Grid(3, 4, {1, 1, 1, 1, B, 1, 1, B, 1, 1, 1, 1}), o);
    const auto t = TriangleLines(doc);
    // Valid nodes: (1,1)0 (2,1)1 (3,1)2 (1,2)3 (3,2)4 (1,3)5 (3,3)6 (1,4)7 (2,4)8 (3,4)9.
    // At A = (2,2) rules 7, 9, 11: E,S,W; S,NE,E; S,W,NW.
    const std::vector<std::string> atA = {"4, 1, 3", "1, 6, 4", "1, 3, 5"};
    // std::search asks for the three triangles at A as a consecutive run.
    EXPECT_NE(std::search(t.begin(), t.end(), atA.begin(), atA.end()), t.end());
    // A blank in the first row is never bridged.
    const std::string edge = VrmlDocument(Grid(3, 3, {1, B, 1, 1, 1, 1, 1, 1, 1}), o);
    const std::vector<std::string> expectedEdge = {"0, 2, 3", "1, 3, 4", "3, 2, 5",
                                                   "3, 5, 6", "4, 3, 6", "4, 6, 7"};
    // With the blank in the first row, only the remaining cells give triangles, six in all, and
    // none of them closes over the blank.
    EXPECT_EQ(TriangleLines(edge), expectedEdge);
}

TEST(GridExport, WithoutBlanksBothMeshesHaveTheSameTrianglesTurnedOpposite) {
    VrmlOptions p, s;
    p.geometry = VrmlGeometry::Polygons;
    s.geometry = VrmlGeometry::PolygonsSurface;
    // The grid has 4 columns and 3 rows, so 3*2 cells with two triangles each.
    const NodeMatrix g = Grid(4, 3, {1, 2, 3, 4, 2, 3, 4, 5, 3, 4, 5, 6});
    const auto tp = TriangleLines(VrmlDocument(g, p));
    const auto ts = TriangleLines(VrmlDocument(g, s));
    ASSERT_EQ(tp.size(), 2u * 3 * 2);
    ASSERT_EQ(ts.size(), tp.size());
    // The lambda reads a "a, b, c" line into three ints.
    auto sorted = [](std::string t) {
        int a, b, c;
        std::sscanf(t.c_str(), "%d, %d, %d", &a, &b, &c);
        return std::array<int, 3>{a, b, c};
    };
    for (std::size_t i = 0; i < tp.size(); ++i) {
        auto a = sorted(tp[i]), b = sorted(ts[i]);
        // Unsorted, the two meshes must list each triangle in a different vertex order. Sorted,
        // they must have the same vertices.
        EXPECT_NE(a, b);
        std::sort(a.begin(), a.end());
        std::sort(b.begin(), b.end());
        EXPECT_EQ(a, b) << i;
    }
}

// Each refusal must raise a UserError that contains both its reason and the file name.
TEST(GridExport, MatrixOfTheExportRefusesWhatIsNoGrid) {
    struct Case {
        std::vector<XYZPoint> nodes;
        const char* says;
    } cases[] = {
        {{{0, 0, 1}, {1, 0, 1}, {2, 0, 1}}, "single row"},
        {{{0, 0, 1}, {0, 1, 1}, {0, 2, 1}}, "single column"},
        {{{0, 0, 1}, {1, 0, 1}, {2, 0, 1}, {0, 1, 1}}, "ends within a row"},
        {{}, "holds no node"},
    };
    for (const auto& c : cases) {
        try {
            NodeMatrixFromNodes(c.nodes, "/d/x.dat");
            ADD_FAILURE() << c.says;
        } catch (const UserError& e) {
            EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find("/d/x.dat"), std::string::npos);
        }
    }
    // Indices in at() start at 1, taking column then row, so (3,2) is the last node, with z 6.
    const NodeMatrix m = Grid(3, 2, {1, 2, 3, 4, 5, 6});
    EXPECT_EQ(m.C, 3);
    EXPECT_EQ(m.R, 2);
    EXPECT_EQ(m.at(3, 2).z, 6);
}

TEST(GridExport, ReadsNodeTextWithAnyLineEndsAndNamesABadLine) {
    // A folder of its own: test programs of other checkouts run at the same time.
    const orv::test::TempDir temp;
    const auto& dir = temp.path();
    const std::string p = (dir / "n.dat").string();
    // This input mixes CRLF, a lone CR, LF, an empty line and a missing final newline. It also
    // mixes comma and space separators, yet it still gives four nodes.
    std::ofstream(p, std::ios::binary) << "0 0 1\r\n1,0,2\r1 1 3\n\n0 1 4";
    const auto n = ReadNodeLines(p);
    ASSERT_EQ(n.size(), 4u);
    EXPECT_EQ(n[3].z, 4);
    std::ofstream(p, std::ios::binary) << "0 0 1\n1 0\n";
    try {
        ReadNodeLines(p);
        ADD_FAILURE();
    } catch (const UserError& e) {
        EXPECT_NE(std::string(e.what()).find("line 2"), std::string::npos) << e.what();
    }
}

TEST(GridExport, DatAndXyzByteForByte) {
    const std::vector<XYZPoint> n = {
        {10, 20, 1.5}, {10.5, 20, B}, {10, 20.25, 0.25}, {10.5, 20.25, 1.23456}};
    // The DAT form drops the blank node and writes comma-separated lines that end in CRLF.
    EXPECT_EQ(DatWithoutBlanks(n), "10,20,1.5\r\n10,20.25,0.25\r\n10.5,20.25,1.23456\r\n");
    // Here x shifts by 10, y by 20 and z by the lowest real z, 0.25, so 1.23456 becomes 0.985. A
    // zero is written as "0.0" and the blank node is left out.
    EXPECT_EQ(ShiftedXYZ(n), "0.0\t0.0\t1.25\r\n0.0\t0.25\t0.0\r\n0.5\t0.25\t0.985\r\n");
    // x and y shift by the minima over every node, the blank ones too.
    const std::vector<XYZPoint> m = {{-1, 0, B}, {0, 0, 2}};
    // The blank's x of -1 sets the shift, so 0 becomes 1.0. Its z does not count, so 2 becomes
    // 0.0.
    EXPECT_EQ(ShiftedXYZ(m), "1.0\t0.0\t0.0\r\n");
    // If every node is blank, nothing is written.
    EXPECT_EQ(ShiftedXYZ({{0, 0, B}}), "");
}

// The DXF file of `nodes` as the conversion writes it.
std::string DxfText(NodeMatrix nodes, const std::string& baseName) {
    const TempDir dir;
    WriteDxfFile(std::move(nodes), baseName, dir.file("g.dxf"));
    return dir.read("g.dxf");
}

TEST(GridExport, DxfOfATwoByTwoGridByteForByte) {
    // The grid starts at (1,2) with spacings 0.5 and 0.25. The z of 2.0005 comes out as " 2 ", and
    // the blank at (1.5,2) comes out as -.25, the lowest real z.
    const NodeMatrix g = Grid(2, 2, {1, B, -0.25, 2.0005}, 0.5, 0.25, 1, 2);
    auto v = [](const char* a, const char* b, const char* c, const char* x, const char* y,
                const char* z) {
        return Lines({a, x, b, y, c, z});
    };
    std::string expected = Lines({"999", "DXF file t1; created by Orvelin from a grid", "0",
                                  "SECTION", "2", "ENTITIES", "0"});
    // First face P(2,1), P(1,1), P(2,2), P(2,2); second P(1,1), P(1,2), P(2,2), P(2,2).
    expected += Lines({"3DFACE", "8", "OBJECT"}) + v("10", "20", "30", " 1 ", " 2.25 ", "-.25 ") +
                v("11", "21", "31", " 1 ", " 2 ", " 1 ") +
                v("12", "22", "32", " 1.5 ", " 2.25 ", " 2 ") +
                v("13", "23", "33", " 1.5 ", " 2.25 ", " 2 ") + Lines({"0"});
    expected += Lines({"3DFACE", "8", "OBJECT"}) + v("10", "20", "30", " 1 ", " 2 ", " 1 ") +
                v("11", "21", "31", " 1.5 ", " 2 ", "-.25 ") +
                v("12", "22", "32", " 1.5 ", " 2.25 ", " 2 ") +
                v("13", "23", "33", " 1.5 ", " 2.25 ", " 2 ") + Lines({"0"});
    expected += Lines({"ENDSEC", "0", "EOF"});
    EXPECT_EQ(DxfText(g, "t1"), expected);

    // Line count 10 + 56 (R - 1)(C - 1); every node blank: faces at 100000.
    const std::string all = DxfText(Grid(3, 3, std::vector<double>(9, B)), "b");
    // A 3 by 3 grid has 4 cells, so 10 + 56*4 lines.
    EXPECT_EQ(std::count(all.begin(), all.end(), '\n'), 10 + 56 * 4);
    EXPECT_NE(all.find("30\r\n 100000 \r\n"), std::string::npos);
}

TEST(GridExport, DxfOpensInGdalWithItsFacesOnLayerObject) {
    // The test is skipped when GDAL's ogrinfo cannot be run.
    if (std::system("ogrinfo --version > /dev/null 2>&1") != 0) GTEST_SKIP() << "no ogrinfo";
    const orv::test::TempDir temp;
    const auto& dir = temp.path();
    const std::string dxf = (dir / "g.dxf").string(), info = (dir / "info.txt").string();
    WriteDxfFile(Grid(3, 3, {1, 2, 3, 2, B, 4, 3, 4, 5}), "g", dxf);
    ASSERT_EQ(std::system(("ogrinfo -ro -al " + dxf + " > " + info + " 2>&1").c_str()), 0);
    std::ifstream in(info);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Four cells with two faces each give 8 faces, even though the centre node is blank.
    EXPECT_NE(text.find("Feature Count: 8"), std::string::npos) << text;
    std::size_t onObject = 0;
    // After each match p is advanced by one, so that every occurrence on the layer OBJECT is
    // counted once.
    for (std::size_t p = 0; (p = text.find("Layer (String) = OBJECT", p)) != std::string::npos; ++p)
        ++onObject;
    EXPECT_EQ(onObject, 8u);
}

}  // namespace
}  // namespace orv::test
