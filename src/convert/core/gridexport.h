#pragma once
// Grids leaving the toolkit for other programs: the node text the grid engine exports
// (x, y, z a node a line, x fastest along a row) read back into a matrix, and written
// as VRML 2.0 (elevation grid or triangle meshes), DAT, shifted XYZ and ASCII DXF.
// Plain functions without Qt; every file is written whole or not at all.
#include <cstddef>
#include <string>
#include <vector>

#include "shared/points.h"

namespace orv {

// The nodes of one exported grid: C columns (the nodes of the first row), R rows.
struct NodeMatrix {
    int C = 0, R = 0;
    std::vector<XYZPoint> nodes;  // row by row, x fastest
    // Column c = 1..C, row r = 1..R.
    XYZPoint& at(int c, int r) {
        return nodes[static_cast<std::size_t>(r - 1) * static_cast<std::size_t>(C) +
                     static_cast<std::size_t>(c - 1)];
    }
    const XYZPoint& at(int c, int r) const {
        return nodes[static_cast<std::size_t>(r - 1) * static_cast<std::size_t>(C) +
                     static_cast<std::size_t>(c - 1)];
    }
};

// A blank node of the engine's export lies above this height.
inline constexpr double kExportBlankAbove = 1e38;

// Every node of an export file, in file order (x, y, z; commas, blanks or tabs between).
// Throws UserError naming the file when a line does not hold three numbers or the file
// holds no node. A private export names the grid it came from as `gridPath`: the
// messages then name that grid, not the temporary file.
std::vector<XYZPoint> ReadNodeLines(const std::string& path, const std::string& gridPath = {});

// The export as a matrix: C is the count of nodes before the first whose y differs
// from the first node's, R the node count divided by C (halves to even). Throws
// UserError naming the file (or `gridPath`) for an empty export, a grid of a single row
// or a single column, and an export shorter than R full rows.
NodeMatrix ReadNodeMatrix(const std::string& path, const std::string& gridPath = {});
NodeMatrix NodeMatrixFromNodes(std::vector<XYZPoint> nodes, const std::string& path);

// ---- VRML
enum class VrmlGeometry { ElevationGrid, Polygons, PolygonsSurface };
enum class VrmlUnits { Auto, Micrometres, Millimetres };

struct VrmlOptions {
    VrmlGeometry geometry = VrmlGeometry::ElevationGrid;
    VrmlUnits units = VrmlUnits::Auto;
    bool tessaview = false;  // leave the Background and DirectionalLight out
    std::string gridPath;    // named in the second line
};

// The whole document, lines ended by CR LF. Blank nodes of the elevation grid and of
// "Polygons" are lowered to the lowest real height; "Polygons - surface" leaves them out.
std::string VrmlDocument(NodeMatrix nodes, const VrmlOptions& options);

// ---- DAT, XYZ, DXF
// One line per node below 1e37: x, y, z joined by commas (general number form), CR LF.
std::string DatWithoutBlanks(const std::vector<XYZPoint>& nodes);
// One line per node below 1e37: x - xmin, tab, y - ymin, tab, z - zmin, each "0.0##".
// xmin and ymin over all nodes, zmin over the unblanked ones.
std::string ShiftedXYZ(const std::vector<XYZPoint>& nodes);
// ASCII DXF: every cell two triangular 3DFACE entities on layer "OBJECT"; blank nodes
// (above 1e38) at the lowest height (100000 when every node is blank). Written to `path`
// a slab of rows at a time (nothing half-written is left under the name). Throws
// UserError naming the file when it cannot be written.
void WriteDxfFile(NodeMatrix nodes, const std::string& baseName, const std::string& path);

}  // namespace orv
