#include "pointcloud/core/colourvrml.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>

#include "platform/core/errors.h"
#include "support/tempdir.h"

namespace orv {
namespace {

// The matching with a progress nobody watches.
std::vector<std::int64_t> MatchQuietly(const std::vector<XYZPoint>& points,
                                       const std::vector<XYZPoint>& vertices) {
    Progress quiet;
    return MatchPointsToVertices(points, vertices, quiet);
}

const char* const kPolygons =
    "#VRML V2.0 utf8\n"
    "Shape {\n"
    "  appearance Appearance { material Material { diffuseColor 0.8 0.8 0.8 } }\n"
    "  geometry IndexedFaceSet {\n"
    "    solid TRUE\n"
    "    coord Coordinate {\n"
    "      point [\n"
    "        0 0 0, 1 0 0,\n"
    "        1 1 0,\n"
    "        0 1 0,\n"
    "        2 2 2,\n"
    "      ]\n"
    "    }\n"
    "    color Color { color [ 1 1 1 ] }\n"
    "    coordIndex [\n"
    "      0,1,2,-1,\n"
    "      0,2,3,-1,1,2,4,-1,\n"
    "    ]\n"
    "    solid TRUE\n"
    "  }\n"
    "}\n";

// Worked by hand: p2 matches vertex 0, p1 vertex 1, p3 vertex 2, p4 nothing; only the
// first face has all three corners matched. t from 0 to 0.15 gives two classes, green to
// cyan's midpoint (0 1 0.5) and magenta.
const std::vector<XYZPoint> kPoints{{1.0002, 0, 0}, {0, 0, 0}, {1, 1, 0.0004}, {5, 5, 5}};
const std::vector<double> kT{0.1, 0, 0.15, 0};

const char* const kColoured =
    "#VRML V2.0 utf8\r\n"
    "Shape {\r\n"
    "  appearance Appearance { material Material { diffuseColor 0.8 0.8 0.8 } }\r\n"
    "  geometry IndexedFaceSet {\r\n"
    "    solid TRUE\r\n"
    "    coord Coordinate {\r\n"
    "      point [\r\n"
    "1.0002 0 0,\r\n"
    "0 0 0,\r\n"
    "1 1 0.0004,\r\n"
    "5 5 5,\r\n"
    "          ]\r\n"
    "    }\r\n"
    "    coordIndex [\r\n"
    "1,0,2,-1\r\n"
    "        ]\r\n"
    "        color Color { color [ \r\n"
    "0 1 0.5,\r\n"
    "1 0 1,\r\n"
    "          ]\r\n"
    "        }\r\n"
    "        colorPerVertex TRUE\r\n"
    "        colorIndex [ \r\n"
    "0,1,1,-1\r\n"
    "        ]\r\n"
    "        solid FALSE\r\n"
    "  }\r\n"
    "}\r\n";

TEST(ColourVrml, HandWorkedFileByteForByte) {
    test::TempDir tmp;
    tmp.write("p.wrl", kPolygons);
    const PolygonFile poly = ReadPolygonFile(tmp.file("p.wrl"));
    EXPECT_EQ(poly.vertices.size(), 5u);
    EXPECT_EQ(poly.faces.size(), 3u);
    const auto match = MatchQuietly(kPoints, poly.vertices);
    EXPECT_EQ(match, (std::vector<std::int64_t>{2, 1, 3, 0, 0}));
    EXPECT_EQ(ColouredVrmlText(poly, kPoints, kT, match, {}), kColoured);

    // Without t: no colour node, the block's colour line kept; the polygon file's own
    // vertices and indices.
    const std::string plain =
        ColouredVrmlText(poly, kPoints, {}, match,
                         {.coloured = false, .onlyPolygonPoints = false, .pointsFile = {}});
    EXPECT_NE(plain.find("    color Color { color [ 1 1 1 ] }\r\n"), std::string::npos);
    EXPECT_EQ(plain.find("colorIndex"), std::string::npos);
    EXPECT_NE(plain.find("0 1 0,\r\n2 2 2,\r\n          ]\r\n"), std::string::npos);
    EXPECT_NE(plain.find("coordIndex [\r\n0,1,2,-1\r\n        ]\r\n"), std::string::npos);
}

TEST(ColourVrml, ClassesAndRamp) {
    // 0..1: eleven classes, the first red with 5/11 green, the last magenta.
    const ColourClasses c = MakeColourClasses({0, 0.5, 1});
    ASSERT_EQ(c.rgb.size(), 11u);
    EXPECT_EQ(c.rgb[0][0], 1);
    EXPECT_DOUBLE_EQ(c.rgb[0][1], 5.0 / 11);
    // Written with 15 digits, the last class reads 1 0 1.
    EXPECT_DOUBLE_EQ(c.rgb[10][0], 1);
    EXPECT_EQ(c.rgb[10][1], 0);
    EXPECT_EQ(c.rgb[10][2], 1);
    EXPECT_EQ(c.pointClass, (std::vector<int>{1, 6, 11}));
    // All equal: one class, magenta, index 0.
    const ColourClasses one = MakeColourClasses({0.35, 0.35});
    ASSERT_EQ(one.rgb.size(), 1u);
    EXPECT_DOUBLE_EQ(one.rgb[0][0], 1);
    EXPECT_EQ(one.rgb[0][1], 0);
    EXPECT_EQ(one.rgb[0][2], 1);
    EXPECT_EQ(one.pointClass, (std::vector<int>{1, 1}));
    // Values whose class computes past the last (round-off at the top) stay in range.
    for (double top : {0.3, 0.7, 2.9, 12.3}) {
        const ColourClasses k = MakeColourClasses({0.0, top});
        EXPECT_GE(k.pointClass[1], 1);
        EXPECT_LE(k.pointClass[1], static_cast<int>(k.rgb.size())) << top;
    }
}

// The blank value among the values to colour by would make ~1e39 classes; a blank
// height among the points would be a cell number beyond every whole number. Refused
// naming the file; far points are looked up without overflow (and, beyond the reach of
// the tolerance in floating point, match nothing).
TEST(ColourVrml, BlankValuesAreRefusedOrMatchedWithoutOverflow) {
    for (const std::vector<double>& t :
         std::vector<std::vector<double>>{{0.1, 1.70141e38}, {-1e17, 0}, {0, std::nan("")}}) {
        try {
            MakeColourClasses(t, "/d/pts.txt");
            ADD_FAILURE() << "accepted " << t[1];
        } catch (const UserError& e) {
            EXPECT_NE(std::string(e.what()).find("/d/pts.txt"), std::string::npos) << e.what();
        }
    }
    const std::vector<XYZPoint> vertices = {{0, 0, 0}, {1, 1, 1.70141e38}, {-1.70141e38, 0, 0}};
    const std::vector<XYZPoint> points = {{1, 1, 1.70141e38}, {0, 0, 0}, {-1.70141e38, 0, 0}};
    EXPECT_EQ(MatchQuietly(points, vertices), (std::vector<std::int64_t>{2, 0, 0}));
}

// The linear search as stated: from the previous match on, then from the start.
std::vector<std::int64_t> LinearMatch(const std::vector<XYZPoint>& pts,
                                      const std::vector<XYZPoint>& v) {
    std::vector<std::int64_t> table(v.size(), 0);
    std::size_t s = 0;
    auto hit = [](const XYZPoint& a, const XYZPoint& p) {
        return a.x - 0.0005 < p.x && p.x < a.x + 0.0005 && a.y - 0.0005 < p.y &&
               p.y < a.y + 0.0005 && a.z - 0.0005 < p.z && p.z < a.z + 0.0005;
    };
    for (std::size_t i = 0; i < pts.size(); ++i) {
        bool found = false;
        for (std::size_t j = s; j < v.size() && !found; ++j)
            if (hit(v[j], pts[i])) {
                table[j] = static_cast<std::int64_t>(i) + 1;
                s = j;
                found = true;
            }
        for (std::size_t j = 0; j <= s && j < v.size() && !found; ++j)
            if (hit(v[j], pts[i])) {
                table[j] = static_cast<std::int64_t>(i) + 1;
                s = j;
                found = true;
            }
    }
    return table;
}

TEST(ColourVrml, SpatialMatchGivesTheLinearSearchTable) {
    std::mt19937 gen(11);
    std::uniform_int_distribution<int> cell(0, 30);
    std::uniform_real_distribution<double> jitter(-0.0007, 0.0007);
    std::vector<XYZPoint> vertices, points;
    for (int n = 0; n < 600; ++n)
        vertices.push_back({cell(gen) * 0.001, cell(gen) * 0.001, 0.0005 * (n % 3)});
    vertices.push_back(vertices[5]);  // a repeated vertex
    for (int n = 0; n < 900; ++n) {
        const XYZPoint& v = vertices[static_cast<std::size_t>(n % 601)];
        points.push_back({v.x + jitter(gen), v.y + jitter(gen), v.z + (n % 4 == 0 ? 0.0005 : 0.0)});
    }
    EXPECT_EQ(MatchQuietly(points, vertices), LinearMatch(points, vertices));
    // A vertex exactly 0.0005 away in one coordinate does not match.
    EXPECT_EQ(MatchQuietly({{0.5, 0.25, 0.0005}}, {{0.5, 0.25, 0}})[0], 0);
    // Two points within reach of one vertex: the later one keeps it.
    EXPECT_EQ(MatchQuietly({{1, 1, 1}, {1.0001, 1, 1}}, {{1, 1, 1}})[0], 2);
}

TEST(ColourVrml, FourCornerFacesAreCountedAndBadFilesRefused) {
    test::TempDir tmp;
    tmp.write("four.wrl",
              "point [\n0 0 0, 1 0 0, 1 1 0, 0 1 0,\n]\ncoordIndex [\n0,1,2,3,-1,\n0,1,2,-1\n]\n");
    const PolygonFile f = ReadPolygonFile(tmp.file("four.wrl"));
    EXPECT_EQ(f.fourCornerFaces, 1);
    ASSERT_EQ(f.faces.size(), 2u);
    EXPECT_EQ(f.faces[0], (std::array<std::int64_t, 3>{0, 1, 2}));
    struct Case {
        const char* text;
        const char* expect;
    } cases[] = {
        {"no lists here\n", "no vertex list"},
        {"point [\n0 0 0,\n", "not closed"},
        {"point [\n]\ncoordIndex [\n]\n", "empty vertex list"},
        {"point [\n0 0 0, 1 0 0, 1 1 0,\n]\n", "no face list"},
        {"point [\n0 0 0, 1 0 0, 1 1 0,\n]\ncoordIndex [\n0,1,2,0,1,-1\n]\n", "face of 5 corners"},
        {"point [\n0 0 0, 1 0 0, 1 1 0,\n]\ncoordIndex [\n0,1,7,-1\n]\n",
         "not one of its 3 vertices"},
        {"point [\n0 0 x,\n]\n", "\"x\" is not a number"},
    };
    for (const auto& c : cases) {
        tmp.write("bad.wrl", c.text);
        try {
            ReadPolygonFile(tmp.file("bad.wrl"));
            ADD_FAILURE() << c.text;
        } catch (const UserError& e) {
            EXPECT_NE(std::string(e.what()).find(c.expect), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find("bad.wrl"), std::string::npos) << e.what();
        }
    }
}

// The list's "[" on the line of its word, alone on a later line, or with the items after it:
// the same vertices and faces, and the file written from it reads back the same.
TEST(ColourVrml, ListsOpenOnTheLineOfTheirWordOrALaterOne) {
    const std::string head = "#VRML V2.0 utf8\n";
    const std::string layouts[] = {
        head + "point [\n0 0 0, 1 0 0,\n1 1 0, 0 1 0,\n]\n" +
            "coordIndex [\n0,1,2,-1,0,2,3,-1\n]\n",
        head + "point\n  [\n0 0 0, 1 0 0,\n1 1 0, 0 1 0,\n]\n" +
            "coordIndex\n[\n0,1,2,-1,0,2,3,-1\n]\n",
        head + "point\n\n  [ 0 0 0, 1 0 0,\n1 1 0, 0 1 0 ]\n" +
            "coordIndex\n  [ 0,1,2,-1,\n0,2,3,-1 ]\n",
        head + "point [ 0 0 0, 1 0 0, 1 1 0, 0 1 0 ]\n" + "coordIndex [ 0,1,2,-1, 0,2,3,-1 ]\n",
    };
    const std::vector<XYZPoint> square{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    const std::vector<std::array<std::int64_t, 3>> faces{{0, 1, 2}, {0, 2, 3}};
    test::TempDir tmp;
    for (const std::string& text : layouts) {
        SCOPED_TRACE(text);
        tmp.write("p.wrl", text);
        const PolygonFile poly = ReadPolygonFile(tmp.file("p.wrl"));
        ASSERT_EQ(poly.vertices.size(), 4u);
        for (std::size_t k = 0; k < 4; ++k)
            EXPECT_EQ(poly.vertices[k].x, square[k].x);
        EXPECT_EQ(poly.faces, faces);
        const auto match = MatchQuietly(square, poly.vertices);
        tmp.write("out.wrl", ColouredVrmlText(
                                 poly, square, {}, match,
                                 {.coloured = false, .onlyPolygonPoints = true, .pointsFile = {}}));
        const PolygonFile again = ReadPolygonFile(tmp.file("out.wrl"));
        EXPECT_EQ(again.vertices.size(), 4u);
        EXPECT_EQ(again.faces, faces);
    }
    // The bracket on its own line after "point [": today's files are written as before.
    tmp.write("p.wrl", layouts[0]);
    const PolygonFile plain = ReadPolygonFile(tmp.file("p.wrl"));
    EXPECT_EQ(plain.blockA, (std::vector<std::string>{"#VRML V2.0 utf8", "point ["}));
    // A list without its bracket is refused, naming the line.
    tmp.write("p.wrl", "point\n0 0 0,\n]\n");
    try {
        ReadPolygonFile(tmp.file("p.wrl"));
        ADD_FAILURE() << "a list without its bracket was read";
    } catch (const UserError& e) {
        EXPECT_NE(std::string(e.what()).find("has no \"[\" opening its vertex list after the "
                                             "line beginning \"point\" (line 1)"),
                  std::string::npos)
            << e.what();
    }
}

// A face is left out when a corner has no point; said apart when that corner's point went
// to another vertex within the tolerance of it.
TEST(ColourVrml, FacesLeftOutByWhy) {
    PolygonFile poly;
    poly.vertices = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {1.0003, 1, 0}, {5, 5, 5}};
    poly.faces = {{0, 1, 2}, {0, 1, 3}, {0, 1, 4}, {0, 3, 4}, {3, 1, 0}};
    const std::vector<XYZPoint> points{{0, 0, 0}, {1, 0, 0}, {1.0001, 1, 0}};
    const auto match = MatchQuietly(points, poly.vertices);
    EXPECT_EQ(match, (std::vector<std::int64_t>{1, 2, 3, 0, 0}));  // vertex 2 took the point
    const LeftOutFaces left = FacesLeftOut(poly, points, match);
    EXPECT_EQ(left.closeCorners, 2);      // the faces with vertex 3 alone unmatched
    EXPECT_EQ(left.unmatchedCorners, 2);  // those with vertex 4, which no point is near
}

// Every colour component lies within 0 to 1 whatever the count of classes (the fourth of
// five computed to -4.4e-16).
TEST(ColourVrml, ColourComponentsStayWithinZeroAndOne) {
    const ColourClasses five = MakeColourClasses({0, 0.45});
    ASSERT_EQ(five.rgb.size(), 5u);
    EXPECT_EQ(five.rgb[3], (std::array<double, 3>{0, 0, 1}));
    for (int classes = 1; classes <= 400; ++classes) {
        const ColourClasses c = MakeColourClasses({0, 0.1 * classes - 0.05});
        for (const auto& rgb : c.rgb)
            for (double v : rgb) {
                EXPECT_GE(v, 0) << classes;
                EXPECT_LE(v, 1) << classes;
            }
    }
}

}  // namespace
}  // namespace orv
