// The VRML documents of the conversions load in the program's own viewer.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>

#include "convert/core/gridexport.h"
#include "convert/core/matrixvrml.h"
#include "platform/vrmlscene.h"

namespace orv::test {
namespace {

constexpr double B = 1.70141e38;  // the engine's blank

VrmlScene Loaded(const std::string& doc) {
    VrmlScene scene;
    QString error;
    EXPECT_TRUE(ParseVrml(QByteArray::fromStdString(doc), scene, &error)) << error.toStdString();
    return scene;
}

TEST(ConvertedVrml, EveryGridGeometryLoadsWithItsCounts) {
    const std::vector<double> z = {1, 2, 3, 4, 5, 2, B, 4, 5, 6, 3, 4, 5, 6, 7, 4, 5, 6, 7, 8};
    std::vector<XYZPoint> nodes;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 5; ++c)
            nodes.push_back({c * 0.5, r * 0.25, z[static_cast<std::size_t>(r * 5 + c)]});
    const NodeMatrix g = NodeMatrixFromNodes(nodes, "g.dat");
    struct Case {
        VrmlGeometry geometry;
        std::size_t points, triangles;
    } cases[] = {{VrmlGeometry::ElevationGrid, 7 * 6, 2 * 6 * 5},
                 {VrmlGeometry::Polygons, 20, 2 * 4 * 3},
                 // 24 triangles less the 4 of the hole's cells, one kept in each of 3 cells,
                 // rule 2 in the fourth, four over the hole.
                 {VrmlGeometry::PolygonsSurface, 19, 24 - 8 + 4 + 4}};
    for (const auto& c : cases) {
        VrmlOptions o;
        o.geometry = c.geometry;
        o.gridPath = "/d/g.grd";
        const VrmlScene scene = Loaded(VrmlDocument(g, o));
        EXPECT_EQ(scene.triangles.size(), c.triangles) << static_cast<int>(c.geometry);
        // Heights from the lowest (1, the skirt) to the highest, times the scale 10.
        EXPECT_FLOAT_EQ(scene.max.y(), 80.f);
        EXPECT_FLOAT_EQ(scene.min.y(), 10.f);
        if (c.geometry != VrmlGeometry::ElevationGrid) {
            EXPECT_EQ(scene.points.size(), c.points);
        }
    }
}

TEST(ConvertedVrml, TextMatrixDocumentsLoad) {
    // 3 x 2 nodes as CSV text: four triangles.
    std::vector<XYZPoint> six;
    for (int j = 0; j < 2; ++j)
        for (int i = 0; i < 3; ++i)
            six.push_back({i * 0.5, j * 0.5, 1.0 + i + 3 * j});
    EXPECT_EQ(Loaded(CsvVrml(PlaceGridNodes(six, "/d/molar.csv"), "/d/molar.csv")).triangles.size(),
              4u);
    // 2 x 2 nodes of TIFF text, one of them blank: two triangles.
    const std::vector<XYZPoint> four = {{0, 0, 1}, {30, 0, 2.5}, {0, 30, 2e38}, {30, 30, -0.5}};
    EXPECT_EQ(Loaded(TiffTextVrml(four, "/d/t.txt")).triangles.size(), 2u);
}

}  // namespace
}  // namespace orv::test
