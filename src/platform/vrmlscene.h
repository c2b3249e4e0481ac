#pragma once
// The scene the VRML viewer shows: triangles with a colour at each corner, in world
// coordinates, read from the VRML 2.0 files this program writes.
#include <QByteArray>
#include <QRgb>
#include <QString>
#include <QVector3D>
#include <array>
#include <vector>

namespace orv {

struct VrmlScene {
    std::vector<QVector3D> points;              // transformed vertices
    std::vector<std::array<int, 3>> triangles;  // indices into points
    std::vector<std::array<QRgb, 3>> colours;   // one colour per triangle corner
    QVector3D min{0, 0, 0}, max{0, 0, 0};       // bounds of the points used

    bool empty() const { return triangles.empty(); }
    void clear() { *this = VrmlScene{}; }
};

// Reads a VRML 2.0 document: grouping nodes (Transform with translation, rotation,
// scale and center; Group, Anchor, Collision, Billboard, Switch, LOD), Shape with
// Appearance/Material diffuseColor, and the geometries ElevationGrid and
// IndexedFaceSet with their Color nodes (per vertex or per face, with or without
// colorIndex). Other nodes (Viewpoint, lights, Background, NavigationInfo, ...) are
// read and passed over. Shared nodes (USE) are expanded within bounds on the node,
// point and triangle counts (points and triangles also at most 64 for each byte of the
// text, so that the work stays in proportion to the file); a scene beyond them is
// refused. On failure returns false
// with `error` set and `out` empty; ReadVrmlFile's error begins with the file's path,
// and it also refuses a file that holds no shape to show. A file is read
// as text through the shared line reader: any line ends, bounded lines.
bool ParseVrml(const QByteArray& text, VrmlScene& out, QString* error = nullptr);
bool ReadVrmlFile(const QString& path, VrmlScene& out, QString* error = nullptr);

}  // namespace orv
