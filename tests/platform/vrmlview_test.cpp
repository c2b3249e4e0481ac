#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include <QApplication>
#include <QMouseEvent>
#include <QWheelEvent>
#include <cmath>
#include <numbers>

#include "platform/vrmlscene.h"
#include "platform/vrmlview.h"
#include "support/child_process.h"
#include "support/tempdir.h"
#include "support/qstring.h"

using orv::VrmlScene;
using orv::VrmlViewer;

namespace {
using orv::test::Q;

// A height-grid preview as the CSV viewer writes it: 3 columns, 2 rows, heights in
// print form, a scale of 10, white background, one viewpoint.
const char* kPreview =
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
    "  position  .105  .88  .085\r\n"
    "  orientation -0.3 0.60 0.3 1.080 }\r\n"
    "\r\n"
    "Transform {\r\n"
    "   scale 10 10 10 #um\r\n"
    "   children [\r\n"
    "      Shape {\r\n"
    "         appearance Appearance {\r\n"
    "            material Material {\r\n"
    "               diffuseColor 0 0.25 1.0\r\n"
    "               shininess 0.2 } }\r\n"
    "         geometry ElevationGrid {\r\n"
    "            xDimension  3 \r\n"
    "            zDimension  2 \r\n"
    "            xSpacing 0.025\r\n"
    "            zSpacing 0.025\r\n"
    "            creaseAngle 30\r\n"
    "            height [\r\n"
    " .003  .002  .001 \r\n"
    " .006  .005 -.004 \r\n"
    "] } } ] }\r\n";

int NonBackground(const QImage& img) {
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            n += img.pixel(x, y) != VrmlViewer::kBackground;
    return n;
}

bool BorderTouched(const QImage& img) {
    for (int x = 0; x < img.width(); ++x)
        if (img.pixel(x, 0) != VrmlViewer::kBackground ||
            img.pixel(x, img.height() - 1) != VrmlViewer::kBackground)
            return true;
    for (int y = 0; y < img.height(); ++y)
        if (img.pixel(0, y) != VrmlViewer::kBackground ||
            img.pixel(img.width() - 1, y) != VrmlViewer::kBackground)
            return true;
    return false;
}

VrmlScene Parse(const std::string& text) {
    VrmlScene s;
    QString err;
    EXPECT_TRUE(orv::ParseVrml(QByteArray::fromStdString(text), s, &err)) << err.toStdString();
    return s;
}

void ExpectNear(const QVector3D& a, const QVector3D& b) {
    EXPECT_NEAR(a.x(), b.x(), 1e-5);
    EXPECT_NEAR(a.y(), b.y(), 1e-5);
    EXPECT_NEAR(a.z(), b.z(), 1e-5);
}
}  // namespace

TEST(VrmlScene, ReadsTheHeightGridPreview) {
    const VrmlScene s = Parse(kPreview);
    ASSERT_EQ(s.triangles.size(), 4u);  // 2 x 1 cells, two triangles each
    ASSERT_EQ(s.points.size(), 6u);
    // Columns along x, rows along z, heights along y, all scaled by 10.
    ExpectNear(s.points[0], {0, 0.03f, 0});
    ExpectNear(s.points[2], {0.5f, 0.01f, 0});
    ExpectNear(s.points[5], {0.5f, -0.04f, 0.25f});
    ExpectNear(s.min, {0, -0.04f, 0});
    ExpectNear(s.max, {0.5f, 0.06f, 0.25f});
    for (const auto& c : s.colours)
        for (QRgb rgb : c)
            EXPECT_EQ(rgb, qRgb(0, 64, 255));
}

TEST(VrmlScene, ReadsColouredFaceSets) {
    // Per-vertex colours through a colour index, as the point colouring writes them
    // (colour node after the face list), a quad split into two triangles, and a
    // face with an index beyond the points left out.
    const VrmlScene s = Parse(R"(#VRML V2.0 utf8
Transform { scale 1 1 1 children [ Shape {
  appearance Appearance { material Material { diffuseColor 0 0.25 1.0 } }
  geometry IndexedFaceSet {
    creaseAngle 30
    solid FALSE
    coord Coordinate {
      point [
        0 0 0,
        1 0 0,
        1 1 0,
        0 1 0,
      ]
    }
    colorIndex [ ]
    coordIndex [
      0,1,2,-1
      0,2,3,-1
      0,1,9,-1
    ]
    color Color { color [ 1 0 0,
      0 1 0,
      ]
    }
    colorPerVertex TRUE
    colorIndex [ 0,0,1,-1
      1,1,0,-1
      0,0,0,-1
    ]
  solid FALSE
  } } ] }
DEF Q Shape { geometry IndexedFaceSet {
  coord Coordinate { point [ 0 0 5, 1 0 5, 1 1 5, 0 1 5 ] }
  coordIndex [ 0 1 2 3 ]
  color Color { color [ 0 0 1 ] }
  colorPerVertex FALSE
} }
)");
    ASSERT_EQ(s.triangles.size(), 4u);
    const QRgb red = qRgb(255, 0, 0), green = qRgb(0, 255, 0), blue = qRgb(0, 0, 255);
    EXPECT_EQ(s.colours[0], (std::array<QRgb, 3>{red, red, green}));
    EXPECT_EQ(s.colours[1], (std::array<QRgb, 3>{green, green, red}));
    // The quad without a closing -1 and a per-face colour.
    EXPECT_EQ(s.colours[2], (std::array<QRgb, 3>{blue, blue, blue}));
    EXPECT_EQ(s.colours[3], (std::array<QRgb, 3>{blue, blue, blue}));
    ExpectNear(s.points[size_t(s.triangles[3][2])], {0, 1, 5});
}

TEST(VrmlScene, ElevationGridColoursPerVertexAndPerCell) {
    const VrmlScene perVertex = Parse(R"(#VRML V2.0 utf8
Shape { geometry ElevationGrid { xDimension 2 zDimension 2 height [ 0 0 0 0 ]
  color Color { color [ 1 0 0, 0 1 0, 0 0 1, 1 1 1 ] } } })");
    ASSERT_EQ(perVertex.triangles.size(), 2u);
    // Corners a(0,0) b(1,0) c(0,1) in the first triangle.
    EXPECT_EQ(perVertex.colours[0],
              (std::array<QRgb, 3>{qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255)}));

    const VrmlScene perCell = Parse(R"(#VRML V2.0 utf8
Shape { geometry ElevationGrid { xDimension 3 zDimension 2 height [ 0 0 0 0 0 0 ]
  colorPerVertex FALSE color Color { color [ 1 0 0, 0 1 0 ] } } })");
    ASSERT_EQ(perCell.triangles.size(), 4u);
    EXPECT_EQ(perCell.colours[1][0], qRgb(255, 0, 0));
    EXPECT_EQ(perCell.colours[2][0], qRgb(0, 255, 0));
}

TEST(VrmlScene, TransformsNestAsDeclared) {
    // Rotation a quarter turn about y takes x to -z; the translation comes after it;
    // the outer scale applies to both.
    const VrmlScene s = Parse(R"(#VRML V2.0 utf8
Transform { scale 2 2 2 children [
  Transform { translation 10 0 0 rotation 0 1 0 1.5707963 children [
    Shape { geometry IndexedFaceSet { coord Coordinate { point [ 1 0 0, 0 1 0, 0 0 0 ] }
      coordIndex [ 0 1 2 -1 ] } } ] } ] })");
    ASSERT_EQ(s.points.size(), 3u);
    ExpectNear(s.points[0], {20, 0, -2});
    ExpectNear(s.points[1], {20, 2, 0});
    ExpectNear(s.points[2], {20, 0, 0});
    for (const auto& c : s.colours)
        EXPECT_EQ(c[0], qRgb(204, 204, 204));  // no material
}

TEST(VrmlScene, RefusesWhatItCannotRead) {
    const struct {
        const char* what;
        std::string text;
        bool ok;
        size_t triangles;
    } cases[] = {
        {"empty", "", false, 0},
        {"binary", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), false, 0},
        {"old version", "#VRML V1.0 ascii\nSeparator { }", false, 0},
        {"text", "x, y, z\n1,2,3\n", false, 0},
        {"cut off", "#VRML V2.0 utf8\nTransform { children [ Shape { geometry ElevationGrid {",
         false, 0},
        {"open quote", "#VRML V2.0 utf8\nViewpoint { description \"Start }", false, 0},
        {"unknown USE", "#VRML V2.0 utf8\nTransform { children [ USE nothing ] }", false, 0},
        {"bad number", "#VRML V2.0 utf8\nShape { geometry ElevationGrid { xDimension 2x } }", false,
         0},
        {"control bytes", std::string("#VRML V2.0 utf8\nShape \x01\x02 { }"), false, 0},
        {"stray brace", "#VRML V2.0 utf8\n} Shape { }", false, 0},
        // Readable documents that hold nothing to show, or geometry that does not add up.
        {"no geometry", "#VRML V2.0 utf8\n# only a comment\nViewpoint { position 0 0 1 }", true, 0},
        {"short heights",
         "#VRML V2.0 utf8\nShape { geometry ElevationGrid { xDimension 3 zDimension 3 height [ 1 2 "
         "] } }",
         true, 0},
        {"one row",
         "#VRML V2.0 utf8\nShape { geometry ElevationGrid { xDimension 3 zDimension 1 height [ 1 2 "
         "3 ] } }",
         true, 0},
        {"bad indices",
         "#VRML V2.0 utf8\nShape { geometry IndexedFaceSet { coord Coordinate { point [ 0 0 0 1 0 "
         "0 0 1 0 ] }"
         " coordIndex [ 0 1 -1 0 1 2.5 -1 0 1 2 -1 ] } }",
         true, 1},
        {"byte-order mark", "\xEF\xBB\xBF#VRML V2.0 utf8\nGroup { children [ ] }", true, 0},
        {"DEF and USE",
         "#VRML V2.0 utf8\nDEF T Shape { geometry IndexedFaceSet { coord Coordinate { point [ 0 0 "
         "0 1 0 0 0 1 0 ] }"
         " coordIndex [ 0 1 2 ] } }\nTransform { translation 0 0 1 children USE T }",
         true, 2},
    };
    for (const auto& c : cases) {
        VrmlScene s;
        QString err;
        EXPECT_EQ(orv::ParseVrml(QByteArray::fromStdString(c.text), s, &err), c.ok) << c.what;
        EXPECT_EQ(s.triangles.size(), c.triangles) << c.what;
        EXPECT_EQ(err.isEmpty(), c.ok) << c.what << ": " << err.toStdString();
    }
}

TEST(VrmlScene, DeepNestingIsRefusedNotACrash) {
    std::string text = "#VRML V2.0 utf8\n";
    for (int i = 0; i < 100000; ++i)
        text += "Group { children [ ";
    VrmlScene s;
    EXPECT_FALSE(orv::ParseVrml(QByteArray::fromStdString(text), s));
}

TEST(VrmlViewer, LoadsAndRendersTheSurface) {
    orv::test::TempDir dir;
    dir.write("temp.wrl", kPreview);
    VrmlViewer view;
    ASSERT_TRUE(view.LoadFile(Q(dir.file("temp.wrl"))));
    EXPECT_EQ(view.TriangleCount(), 4);
    EXPECT_TRUE(view.LoadError().isEmpty());

    const QImage img = view.Render(120, 90);
    ASSERT_EQ(img.size(), QSize(120, 90));
    EXPECT_GT(NonBackground(img), 500);
    // The material is blue: shaded, but blue stays the strongest channel.
    const QRgb mid = img.pixel(60, 45);
    ASSERT_NE(mid, VrmlViewer::kBackground);
    EXPECT_GT(qBlue(mid), qRed(mid));
    EXPECT_GT(qBlue(mid), qGreen(mid));

    // A file that cannot be read leaves an empty scene and says why.
    dir.write("bad.wrl", "not a vrml file");
    EXPECT_FALSE(view.LoadFile(Q(dir.file("bad.wrl"))));
    EXPECT_EQ(view.TriangleCount(), 0);
    EXPECT_NE(view.LoadError().indexOf("bad.wrl"), -1);
    EXPECT_EQ(NonBackground(view.Render(50, 50)), 0);
    EXPECT_FALSE(view.LoadFile(Q(dir.file("missing.wrl"))));
}

TEST(VrmlViewer, FitKeepsTheSceneInFrameWhicheverWayItTurns) {
    orv::test::TempDir dir;
    // A long thin tilted bar: the worst case for framing.
    dir.write("bar.wrl", R"(#VRML V2.0 utf8
Transform { translation 100 -40 7 rotation 1 1 0 0.7 children [ Shape { geometry IndexedFaceSet {
  coord Coordinate { point [ 0 0 0, 50 0 0, 50 2 0, 0 2 0, 0 0 3, 50 0 3 ] }
  coordIndex [ 0 1 2 3 -1 0 1 5 4 -1 ] } } ] })");
    VrmlViewer view;
    ASSERT_TRUE(view.LoadFile(Q(dir.file("bar.wrl"))));
    for (double yaw : {0.0, 0.8, 2.0, 3.5})
        for (double pitch : {-1.2, 0.0, 0.6, 1.5}) {
            view.SetView(yaw, pitch, 1);
            const QImage img = view.Render(80, 60);
            EXPECT_GT(NonBackground(img), 0) << yaw << " " << pitch;
            EXPECT_FALSE(BorderTouched(img)) << yaw << " " << pitch;
        }
    view.SetView(0, 0, 4);
    EXPECT_TRUE(BorderTouched(view.Render(80, 60)));
    view.Fit();
    EXPECT_DOUBLE_EQ(view.Zoom(), 1);
    EXPECT_FALSE(BorderTouched(view.Render(80, 60)));
}

TEST(VrmlViewer, NearerSurfaceHidesTheFartherOne) {
    orv::test::TempDir dir;
    // Red square at z = 1, green at z = -1, same size.
    dir.write("two.wrl", R"(#VRML V2.0 utf8
Shape { appearance Appearance { material Material { diffuseColor 1 0 0 } }
  geometry IndexedFaceSet { coord Coordinate { point [ -1 -1 1, 1 -1 1, 1 1 1, -1 1 1 ] }
    coordIndex [ 0 1 2 3 -1 ] } }
Shape { appearance Appearance { material Material { diffuseColor 0 1 0 } }
  geometry IndexedFaceSet { coord Coordinate { point [ -1 -1 -1, 1 -1 -1, 1 1 -1, -1 1 -1 ] }
    coordIndex [ 0 1 2 3 -1 ] } })");
    VrmlViewer view;
    ASSERT_TRUE(view.LoadFile(Q(dir.file("two.wrl"))));
    view.SetView(0, 0, 1);  // looking down -z: the red square is in front
    QRgb c = view.Render(64, 64).pixel(32, 32);
    EXPECT_GT(qRed(c), 0);
    EXPECT_EQ(qGreen(c), 0);
    view.SetView(std::numbers::pi, 0, 1);  // from behind
    c = view.Render(64, 64).pixel(32, 32);
    EXPECT_GT(qGreen(c), 0);
    EXPECT_EQ(qRed(c), 0);
}

TEST(VrmlViewer, MouseTurnsAndWheelZooms) {
    orv::test::TempDir dir;
    dir.write("temp.wrl", kPreview);
    VrmlViewer view;
    view.resize(100, 100);
    ASSERT_TRUE(view.LoadFile(Q(dir.file("temp.wrl"))));
    view.SetView(0, 0, 1);
    const QImage before = view.Render(100, 100);

    QMouseEvent press(QEvent::MouseButtonPress, QPointF(10, 10), view.mapToGlobal(QPointF(10, 10)),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&view, &press);
    QMouseEvent move(QEvent::MouseMove, QPointF(60, 30), view.mapToGlobal(QPointF(60, 30)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&view, &move);
    EXPECT_NEAR(view.Yaw(), 0.5, 1e-9);
    EXPECT_NEAR(view.Pitch(), 0.2, 1e-9);
    EXPECT_NE(view.Render(100, 100), before);

    // A move without the button pressed turns nothing.
    QMouseEvent hover(QEvent::MouseMove, QPointF(90, 90), view.mapToGlobal(QPointF(90, 90)),
                      Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&view, &hover);
    EXPECT_NEAR(view.Yaw(), 0.5, 1e-9);

    QWheelEvent wheel(QPointF(50, 50), view.mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, 120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&view, &wheel);
    EXPECT_NEAR(view.Zoom(), 1.2, 1e-9);
    view.Fit();
    EXPECT_DOUBLE_EQ(view.Zoom(), 1);
}

TEST(VrmlScene, DamagedFilesNeverCrashTheReader) {
    // Every cut-off point of a real preview, and each bracket or brace swapped for
    // another: the reader answers yes or no, with nothing out of range.
    const std::string full = kPreview;
    for (size_t n = 0; n < full.size(); ++n) {
        VrmlScene s;
        orv::ParseVrml(QByteArray::fromStdString(full.substr(0, n)), s);
        for (const auto& t : s.triangles)
            for (int i : t)
                ASSERT_LT(size_t(i), s.points.size()) << "cut at " << n;
    }
    const std::string swaps = "{}[]\"#-";
    for (size_t n = 0; n < full.size(); ++n)
        for (char c : swaps) {
            std::string damaged = full;
            damaged[n] = c;
            VrmlScene s;
            orv::ParseVrml(QByteArray::fromStdString(damaged), s);
            for (const auto& t : s.triangles)
                for (int i : t)
                    ASSERT_LT(size_t(i), s.points.size()) << "byte " << n;
        }
}

// Shared nodes multiply a small file into a huge scene: fifteen groups each re-using the
// one below four times (735 bytes, a billion nodes), a face set of 97 triangles re-used
// a million times (100 million triangles), a shape of 200 points re-used 65536 times, the
// same face set re-used 87,381 times (728 bytes, 8.5 million triangles: under the bound
// on triangles, but over 64 for each byte of the file). Each is refused, quickly, with a
// message that names the file and the bound. The face set re-used 85 times (31 triangles
// a byte) is shown.
TEST(VrmlScene, SharedNodeBombsAreRefusedNamingTheFile) {
    orv::test::TempDir dir;
    std::string points = "#VRML V2.0 utf8\nDEF A Shape{geometry IndexedFaceSet{coord Coordinate{point[";
    for (int i = 0; i < 200; ++i)
        points += std::to_string(i) + " 0 0 ";
    points += "]}coordIndex[0 1 2]}}\n";
    for (char c = 'B'; c <= 'I'; ++c) {
        const char b = char(c - 1);
        points += std::string("DEF ") + c + " Group{children[USE " + b + " USE " + b + " USE " +
                  b + " USE " + b + "]}\n";
    }
    dir.write("points.wrl", points);
    const std::string data = ORV_TEST_DATA;
    const struct {
        std::string path, bound;
    } cases[] = {
        {data + "/hostile/vrml_nested_use.wrl", "nodes"},
        {data + "/hostile/vrml_triangle_bomb.wrl", "triangles"},
        {dir.file("points.wrl"), "points"},
        {data + "/hostile/vrml_misspelt_children.wrl",
         "the scene has more than 46592 triangles once its shared nodes (USE) are expanded, "
         "over 64 for each of the file's 728 bytes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        VrmlScene s;
        QString err;
        EXPECT_FALSE(orv::ReadVrmlFile(Q(c.path), s, &err));
        EXPECT_TRUE(err.startsWith(Q(c.path))) << err.toStdString();
        EXPECT_NE(err.indexOf(Q(c.bound)), -1) << err.toStdString();
        EXPECT_TRUE(s.empty());
        EXPECT_TRUE(s.points.empty());
    }
    std::string fewCopies;
    {
        std::ifstream in(data + "/hostile/vrml_triangle_bomb.wrl");
        std::string line;
        for (int k = 0; k < 5 && std::getline(in, line); ++k)  // the header, A, B, C and D
            fewCopies += line + "\n";
    }
    VrmlScene s;
    QString err;
    ASSERT_TRUE(orv::ParseVrml(QByteArray::fromStdString(fewCopies), s, &err)) << err.toStdString();
    EXPECT_EQ(s.triangles.size(), 85u * 97u);
}

// The node bound counts the nodes the walk visits: a shared group re-used where its
// children lie deeper than the walk goes counts once there, and its full size where
// they do not. A scene of exactly a million nodes (one a shape) is shown; one node more
// is refused naming the bound.
TEST(VrmlScene, TheNodeBoundCountsTheNodesTheWalkVisits) {
    // C: 1 + 999 x B, B: 1 + 999 x A (each defined at its first use).
    std::string text = "#VRML V2.0 utf8\nDEF C Group{children[DEF B Group{children[DEF A Group{}";
    for (int i = 0; i < 998; ++i)
        text += " USE A";
    text += "]}";
    for (int i = 0; i < 998; ++i)
        text += " USE B";
    text += "]}\n";
    // 200 groups, each inside the one before, the last holding B: B lies at the deepest
    // level walked, its children below it (200 + 1 nodes).
    for (int k = 0; k < 200; ++k)
        text += "Group{children[";
    text += "USE B";
    for (int k = 0; k < 200; ++k)
        text += "]}";
    text += "\nShape{geometry IndexedFaceSet{coord Coordinate{point[0 0 0 1 0 0 0 1 0]}"
            "coordIndex[0 1 2]}}\n";
    for (int i = 0; i < 797; ++i)  // 999,001 + 201 + 1 + 797 = 1,000,000
        text += "USE A\n";
    VrmlScene s;
    QString err;
    ASSERT_TRUE(orv::ParseVrml(QByteArray::fromStdString(text), s, &err)) << err.toStdString();
    EXPECT_EQ(s.triangles.size(), 1u);
    EXPECT_FALSE(orv::ParseVrml(QByteArray::fromStdString(text + "USE A\n"), s, &err));
    EXPECT_NE(err.indexOf(Q("1000000 nodes")), -1) << err.toStdString();
    EXPECT_TRUE(s.empty());
}

// CR-only line ends: the header comment once ran to the end of the file and the scene came
// out empty without a word. A file with no shape is refused naming it.
TEST(VrmlScene, CrOnlyLineEndsAreReadAndAFileWithoutShapesIsRefused) {
    const std::string cr = std::string(ORV_TEST_DATA) + "/hostile/vrml_cr_only.wrl";
    VrmlScene s;
    QString err;
    ASSERT_TRUE(orv::ReadVrmlFile(Q(cr), s, &err)) << err.toStdString();
    EXPECT_EQ(s.triangles.size(), 1u);
    std::string text;
    {
        std::ifstream in(cr, std::ios::binary);
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    VrmlScene parsed;
    ASSERT_TRUE(orv::ParseVrml(QByteArray::fromStdString(text), parsed));
    EXPECT_EQ(parsed.triangles.size(), 1u);

    orv::test::TempDir dir;
    dir.write("empty.wrl", "#VRML V2.0 utf8\rGroup { children [ ] }\r");
    EXPECT_FALSE(orv::ReadVrmlFile(Q(dir.file("empty.wrl")), s, &err));
    EXPECT_TRUE(err.startsWith(Q(dir.file("empty.wrl")))) << err.toStdString();
    EXPECT_NE(err.indexOf("no shape"), -1) << err.toStdString();
}

// Only plain files are read: a folder is not an empty scene, and a device that never
// ends (/dev/zero) is not read at all.
TEST(VrmlScene, FoldersAndDevicesAreRefusedNamingThem) {
    orv::test::TempDir dir;
    for (const std::string& path : {dir.str(), std::string("/dev/zero"), dir.file("none.wrl")}) {
        VrmlScene s;
        QString err;
        EXPECT_FALSE(orv::ReadVrmlFile(Q(path), s, &err)) << path;
        EXPECT_TRUE(err.startsWith(Q(path))) << err.toStdString();
    }
    VrmlViewer view;
    EXPECT_FALSE(view.LoadFile(QStringLiteral("/dev/zero")));
    EXPECT_TRUE(view.LoadError().startsWith(QStringLiteral("/dev/zero: "))) << view.LoadError().toStdString();
}

// A file that the memory left cannot hold is refused with the program's message, naming
// the file and about what it needs, whether the text itself does not fit (a limit below
// the file's size) or only the scene made of it (a limit above it): never a bare
// "std::bad_alloc", and nothing is shown.
TEST(VrmlScene, AFileTheMemoryCannotHoldIsRefusedWithTheProgramsMessage) {
#if !ORV_TEST_ASAN  // the sanitizer ends the process where memory runs out
    orv::test::TempDir dir;
    std::string text = "#VRML V2.0 utf8\nShape { geometry ElevationGrid {\n"
                       "xDimension 1500 zDimension 1500 xSpacing 0.025 zSpacing 0.025\nheight [\n";
    for (int j = 0; j < 1500; ++j) {
        for (int i = 0; i < 1500; ++i)
            text += (i + j) % 7 == 0 ? " .125" : " 1.25";
        text += "\n";
    }
    text += "] } }\n";
    dir.write("big.wrl", text);
    const double size = static_cast<double>(text.size());
    const std::string path = dir.file("big.wrl");
    for (const double limit : {size / 2, 5 * size}) {
        SCOPED_TRACE(limit);
        const std::string fault = orv::test::InChild([&]() -> std::string {
            if (!orv::test::LimitMemoryTo(limit)) return "the limit cannot be set";
            VrmlScene s;
            QString err;
            if (orv::ReadVrmlFile(Q(path), s, &err)) return "read under the limit";
            const std::string said = err.toStdString();
            if (said.rfind("Not enough memory to read " + path + " (about ", 0) != 0)
                return "said \"" + said + "\"";
            if (!s.empty()) return "a scene is left";
            return "";
        });
        EXPECT_EQ(fault, "");
    }
#endif
}
