#pragma once
// Coloured VRML from points and polygons: the points of a cloud, each with a measured
// value t, are matched to the vertices of a VRML polygon file, and the faces whose three
// corners all matched are written again, coloured per vertex from t.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/progress.h"
#include "shared/points.h"

namespace orv {

// A polygon file as read in five parts: the lines up to and including the one opening
// the vertex list ("point ..."), the vertices, the lines up to and including the one
// opening the face list ("coordIndex ..."), the faces (0-based vertex numbers), and the
// remaining lines.
struct PolygonFile {
    std::vector<std::string> blockA, blockB, blockC;
    std::vector<XYZPoint> vertices;
    std::vector<std::array<std::int64_t, 3>> faces;
    std::int64_t fourCornerFaces = 0;  // faces given with four corners: the fourth is dropped
};

// Reads an IndexedFaceSet written as text. Each list opens with a "[" on the line of its
// word ("point", "coordIndex") or at the start of a later line. Within the lists, items
// are separated by blanks, commas and line ends; faces end with -1. Throws UserError naming the
// file (and the line) for a list that never opens or closes, an item that is not a number, a face
// of other than three or four corners, or a corner that is not a vertex of the file.
PolygonFile ReadPolygonFile(const std::string& path);

// For every vertex the 1-based number of the point matched to it (0: none). Point i
// matches vertex j when each coordinate differs by less than 0.0005. The points are
// taken in order, each matched to the first matching vertex from the vertex of the
// previous match on, else the first from the start; a later point takes a vertex from an
// earlier one. Found through a spatial hash: the same table as that linear search.
std::vector<std::int64_t> MatchPointsToVertices(const std::vector<XYZPoint>& points,
                                                const std::vector<XYZPoint>& vertices,
                                                Progress& progress);

// The faces ColouredVrmlText leaves out because a corner has no point (vertexPoint of
// MatchPointsToVertices), by why:
//   closeCorners: every such corner has a point within the matching tolerance, but that
//     point went to another vertex as near it (a surface whose vertices lie about as close
//     together as the tolerance);
//   unmatchedCorners: a corner with no point within the tolerance at all.
struct LeftOutFaces {
    std::int64_t closeCorners = 0, unmatchedCorners = 0;
};
LeftOutFaces FacesLeftOut(const PolygonFile& poly, const std::vector<XYZPoint>& points,
                          const std::vector<std::int64_t>& vertexPoint);

// Classes 0.1 wide from 0.1 * Int(tmin / 0.1) up, each with one colour of a ramp from
// red through yellow, green, cyan and blue to magenta (the last class); the class of
// each value (1-based, kept within 1..C against round-off at the ends); each colour
// component within 0 to 1. Values that are
// not finite, or a range of more than kMaxColourClasses classes (a blank value such as
// 1.70141e38 among them), give a UserError naming `file`, the file of the values.
inline constexpr double kMaxColourClasses = 1000000;
struct ColourClasses {
    double tlo = 0;
    std::vector<std::array<double, 3>> rgb;
    std::vector<int> pointClass;
};
ColourClasses MakeColourClasses(const std::vector<double>& t, const std::string& file = {});

struct ColouredVrmlOptions {
    bool coloured = true;           // points carry t: colour the surface
    bool onlyPolygonPoints = true;  // write the points as the coordinates, faces renumbered
    std::string pointsFile;         // named when its values cannot be coloured
};

// The file: block A, the coordinates, the matched faces, the colours, block C (every
// "solid" line there written "        solid FALSE"). With colours, lines of the blocks
// beginning with "color" are left out. `t` is used only when coloured.
std::string ColouredVrmlText(const PolygonFile& poly, const std::vector<XYZPoint>& points,
                             const std::vector<double>& t,
                             const std::vector<std::int64_t>& vertexPoint,
                             const ColouredVrmlOptions& options);

}  // namespace orv
