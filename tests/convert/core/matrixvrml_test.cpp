// x, y, z text of regular grids to VRML elevation grids and a GeoTIFF.
#include "convert/core/matrixvrml.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>

#include "convert/core/geotiff.h"
#include "platform/core/errors.h"
#include "support/error_message.h"
#include "support/tempdir.h"
#include "support/text_lines.h"

namespace orv::test {
namespace {


// 3 x 2 nodes, x = 0, .5, 1 and y = 0, .5, z = 1 .. 6 in x-fastest order.
std::vector<XYZPoint> SixNodes(bool xDown, bool yDown, bool yFastest) {
    // Each node's height is 1 + i + 3j, so the corner i = 2, j = 1 gets 6 whatever the order the
    // nodes are pushed in.
    std::vector<XYZPoint> n;
    auto z = [](int i, int j) { return 1.0 + i + 3 * j; };
    // Rows on the outside: y stays fixed while x steps through its three values, and then the next
    // row starts.
    if (!yFastest) {
        for (int jj = 0; jj < 2; ++jj)
            for (int ii = 0; ii < 3; ++ii) {
                // The flips only change which node comes next, never a node's x, y or height. For
                // example, xDown with yDown starts at i = 2, j = 1, which is (1, .5, 6).
                const int i = xDown ? 2 - ii : ii, j = yDown ? 1 - jj : jj;
                n.push_back({i * 0.5, j * 0.5, z(i, j)});
            }
    } else {
        // Columns on the outside: y changes between neighbouring nodes and x only every second
        // node.
        for (int ii = 0; ii < 3; ++ii)
            for (int jj = 0; jj < 2; ++jj) {
                const int i = xDown ? 2 - ii : ii, j = yDown ? 1 - jj : jj;
                n.push_back({i * 0.5, j * 0.5, z(i, j)});
            }
    }
    return n;
}

// All eight node orders must give this one document, so PlaceGridNodes has to recover rows and
// columns from the coordinates alone.
TEST(MatrixVrml, CsvDocumentByteForByteWhateverTheNodeOrder) {
    // The y = 0 row, heights 1 2 3, is printed as 3 2 1, and the y = .5 row follows it. The
    // spacing of 0.5 is the step between neighbouring nodes.
    const std::string expected = Lines({"#VRML V2.0 utf8",
                                        "# VRML of /d/molar.csv",
                                        "",
                                        "NavigationInfo {",
                                        "  type [    \"EXAMINE\",\"ANY\" ] }",
                                        "",
                                        "Background { skyColor [ 1 1 1, 1 1 1, 1 1 1 ]",
                                        "  skyAngle [ 1.309, 1.571 ]",
                                        "  groundColor [ 1 1 1, 1 1 1 ]",
                                        "  groundAngle 1.57 }",
                                        "",
                                        "DirectionalLight {",
                                        "  direction -1 -1 -1",
                                        "  intensity 0.25 }",
                                        "",
                                        "Viewpoint {",
                                        "  description \"Start\"",
                                        "  position  .5  15 0.25",
                                        "  orientation 0 0.707 0.707 3.141 }",
                                        "",
                                        "Transform {",
                                        "   scale 1 1 1 #um",
                                        "   children [",
                                        "      Shape {",
                                        "         appearance Appearance {",
                                        "            material Material {",
                                        "               diffuseColor 0 0.25 1.0",
                                        "               shininess 0.2 } }",
                                        "         geometry ElevationGrid {",
                                        "            xDimension  3 ",
                                        "            zDimension  2 ",
                                        "            xSpacing 0.5",
                                        "            zSpacing 0.5",
                                        "            creaseAngle 30",
                                        "            height [",
                                        " 3  2  1 ",
                                        " 6  5  4 ",
                                        "] } } ] }"});
    for (bool yFastest : {false, true})
        for (bool xDown : {false, true})
            for (bool yDown : {false, true}) {
                const auto g = PlaceGridNodes(SixNodes(xDown, yDown, yFastest), "/d/molar.csv");
                // Streaming the three flags names the failing order in the message.
                EXPECT_EQ(CsvVrml(g, "/d/molar.csv"), expected) << yFastest << xDown << yDown;
            }
}

TEST(MatrixVrml, CsvCountsBlanksAndLongFiles) {
    std::vector<XYZPoint> seven;
    // With x = k % 3 and y = k / 3, the rows hold 3, 3 and 1 nodes: 7 is no multiple of the first
    // row's 3.
    for (int k = 0; k < 7; ++k)
        seven.push_back({static_cast<double>(k % 3), static_cast<double>(k / 3), 1});
    EXPECT_EQ(ErrorMessage([&] { PlaceGridNodes(seven, "/d/f.csv"); }),
              "Incorrect number of lines - error in parsing xlines: in \"/d/f.csv\", 7 lines are "
              "not whole rows of 3 (the first, up to the first change of y).");
    std::vector<XYZPoint> sevenY;
    // Swapping the roles makes x the slow coordinate, so the first run, up to the first change of
    // x, is a column and the message speaks of ylines.
    for (int k = 0; k < 7; ++k)
        sevenY.push_back({static_cast<double>(k / 3), static_cast<double>(k % 3), 1});
    EXPECT_EQ(ErrorMessage([&] { PlaceGridNodes(sevenY, "/d/f.csv"); }),
              "Incorrect number of lines - error in parsing ylines: in \"/d/f.csv\", 7 lines are "
              "not whole columns of 3 (the first, up to the first change of x).");
    // A single y gives only one row, which the message refuses.
    const std::vector<XYZPoint> oneRow = {{0, 0, 1}, {1, 0, 1}, {2, 0, 1}};
    EXPECT_EQ(ErrorMessage([&] { PlaceGridNodes(oneRow, "/d/f.csv"); }),
              "Incorrect number of lines - error in parsing xlines: in \"/d/f.csv\", all 3 lines "
              "share one y: they make one of the rows, and a grid needs at least two.");
    EXPECT_NE(ErrorMessage([] {
                  // Two nodes share x = 1, y = 1, so no grid can hold them; only the file name in
                  // the message is checked.
                  PlaceGridNodes({{1, 1, 1}, {1, 1, 2}}, "/d/f.csv");
              }).find("/d/f.csv"),
              std::string::npos);

    // Heights just below zero are passed over for the lowest height; a blank takes it.
    const auto g = PlaceGridNodes({{0, 0, -0.000005}, {1, 0, 0.2}, {0, 1, 0.4}, {1, 1, 2e38}}, "f");
    // The -0.000005 height is passed over and 2e38 is a blank, so 0.2 is the lowest height.
    EXPECT_EQ(g.zmin, 0.2);
    // at(2, 2) is the node x = 1, y = 1, the blank, which reads back as the lowest height.
    EXPECT_EQ(g.at(2, 2), 0.2);

    // More than 32,767 lines.
    std::vector<XYZPoint> big;
    // 200 x 200 gives 40,000 nodes, more than a 16-bit signed count can hold.
    for (int j = 0; j < 200; ++j)
        for (int i = 0; i < 200; ++i)
            big.push_back({i * 0.1, j * 0.1, static_cast<double>(i + j)});
    const auto b = PlaceGridNodes(big, "big");
    EXPECT_EQ(b.nx, 200);
    EXPECT_EQ(b.ny, 200);
    // at(200, 1) is i = 199, j = 0, so its height is 199. Indices start at 1 and the column comes
    // first.
    EXPECT_EQ(b.at(200, 1), 199);
}

TEST(MatrixVrml, TiffTextDocumentAndWhatItRefuses) {
    // The nodes are 30 apart, the blank is at (0, 30) and the lowest height is -0.5.
    const std::vector<XYZPoint> four = {{0, 0, 1}, {30, 0, 2.5}, {0, 30, 2e38}, {30, 30, -0.5}};
    const std::string doc = TiffTextVrml(four, "/d/t.txt");
    // The blank node is written as -.5, the lowest height. An empty line closes each row, and a
    // minus sign takes the place of the leading space.
    const std::string geometry = Lines({"            xDimension  2 ", "            zDimension  2 ",
                                        "            xSpacing  30 ", "            zSpacing  30 ",
                                        "            creaseAngle 30", "            height [", " 1 ",
                                        " 2.5 ", "", "-.5 ", "-.5 ", "", "            ] } } ] }"});
    // Without this the substr below would start before the beginning of a short document.
    ASSERT_GE(doc.size(), geometry.size());
    EXPECT_EQ(doc.substr(doc.size() - geometry.size()), geometry);
    // Line ends are CR LF and the header must start the document.
    EXPECT_EQ(doc.find("#VRML V2.0 utf8\r\n# VRML of /d/t.txt\r\n\r\nNavigationInfo {\r\n"), 0u);
    // Unlike the CSV document, whose scale is 1 1 1, this one scales by 0.01.
    EXPECT_NE(doc.find("   scale 0.01 0.01 0.01\r\n"), std::string::npos);

    // A grey-level matrix of three columns reads as numbers but is no grid of nodes.
    const std::vector<XYZPoint> grey = {{12, 30, 7}, {1, 2, 3}, {4, 5, 6}, {7, 8, 9}};
    EXPECT_NE(ErrorMessage([&] { TiffTextVrml(grey, "/d/g.txt"); }).find("/d/g.txt"),
              std::string::npos);
    EXPECT_NE(ErrorMessage([] {
                  // One row of three nodes, refused for lacking a second row.
                  TiffTextVrml({{0, 0, 1}, {1, 0, 1}, {2, 0, 1}}, "r");
              }).find("two rows"),
              std::string::npos);
}

TEST(MatrixVrml, GeoTiffOpensInGdalWithItsGeometry) {
    TempDir dir;
    auto nodes = SixNodes(false, false, false);
    const auto g = PlaceGridNodes(nodes, "f");
    const std::string path = dir.file("molar.tif");
    WriteGeoTiff(g, path);
    const std::string bytes = dir.read("molar.tif");
    // "II*" followed by a zero byte is the little-endian TIFF signature. It is checked before the
    // gdalinfo skip, so it holds even where gdalinfo is absent.
    ASSERT_EQ(bytes.substr(0, 4), std::string("II*\0", 4));
    if (std::system("gdalinfo --version > /dev/null 2>&1") != 0) GTEST_SKIP() << "no gdalinfo";
    const std::string out = dir.file("info.txt");
    // stderr goes to the file too, so a gdalinfo complaint shows in the failure output.
    ASSERT_EQ(std::system(("gdalinfo -stats " + path + " > " + out + " 2>&1").c_str()), 0);
    const std::string info = dir.read("info.txt");
    // Three columns along x and two rows along y.
    EXPECT_NE(info.find("Size is 3, 2"), std::string::npos) << info;
    // The negative y size puts the first row at the top.
    EXPECT_NE(info.find("Pixel Size = (0.500000000000000,-0.500000000000000)"), std::string::npos)
        << info;
    // The origin is the corner half a pixel beyond the outer nodes: x 0 - 0.25 and y 0.5 + 0.25.
    EXPECT_NE(info.find("Origin = (-0.250000000000000,0.750000000000000)"), std::string::npos)
        << info;
    EXPECT_NE(info.find("Type=Float32"), std::string::npos) << info;
    // The extremes are the node heights 1 and 6, stored as 32-bit floats.
    EXPECT_NE(info.find("Minimum=1.000, Maximum=6.000"), std::string::npos) << info;
    // The grid has no map projection, so no linear unit appears.
    EXPECT_EQ(info.find("metre"), std::string::npos) << info;  // no unit of a map

    // A blank node is no data, not a floor at the lowest height.
    for (auto& p : nodes)
        if (p.z == 1) p.z = 1.70141e38;
    const std::string holed = dir.file("holed.tif");
    // The node of height 1 now holds the blank value.
    WriteGeoTiff(PlaceGridNodes(nodes, "f"), holed);
    ASSERT_EQ(std::system(("gdalinfo -stats " + holed + " > " + out + " 2>&1").c_str()), 0);
    const std::string info2 = dir.read("info.txt");
    EXPECT_NE(info2.find("NoData Value=nan"), std::string::npos) << info2;
    // The blank node drops out of the statistics, so the minimum rises to 2.
    EXPECT_NE(info2.find("Minimum=2.000, Maximum=6.000"), std::string::npos) << info2;
    // 5 of the 6 nodes are valid, which is 83.33 percent.
    EXPECT_NE(info2.find("STATISTICS_VALID_PERCENT=83.33"), std::string::npos) << info2;
}

}  // namespace
}  // namespace orv::test
