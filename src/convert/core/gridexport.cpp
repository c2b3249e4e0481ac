/*
 * Reads the x, y, z text a grid engine exports and writes it as VRML, DAT, shifted XYZ or DXF.
 * ReadNodeLines returns the nodes in file order. NodeMatrixFromNodes takes the row length from the
 * first run of equal y and lays the nodes out as R rows of C columns, which every writer indexes
 * by column and row from 1. Nodes above kExportBlankAbove, or at 1e37 and beyond in DAT and XYZ,
 * are blanks: a writer either drops them or flattens them to the lowest height. Long texts are
 * built in parallel blocks joined in order, and the DXF goes out through a sink one slab at a
 * time.
 */
#include "convert/core/gridexport.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>

#include "platform/core/errors.h"
#include "shared/files.h"
#include "shared/linereader.h"
#include "shared/numberline.h"
#include "shared/numtext.h"
#include "shared/parallel.h"

namespace orv {

namespace {

// CRLF line ends; PointLine, Triangle and the DXF codes write "\r\n" literally to match.
const char* const kEol = "\r\n";

// Builds the text of n independent lines (or blocks) in parallel and joins them in order.
template <class Fn>
void AppendBlocks(std::string& out, std::size_t n, const Fn& fn) {
    // Blocks of many items so that each thread writes long strings, not one per line.
    const std::size_t perBlock = 256;
    // Rounds up: 600 items make blocks 0–255, 256–511 and 512–599. An n of 0 makes no block and
    // leaves `out` unchanged.
    const std::size_t blocks = (n + perBlock - 1) / perBlock;
    std::vector<std::string> parts(blocks);
    // Each task writes only its own parts[b], so `fn` must only read shared state.
    parallel_for(
        blocks,
        [&](std::size_t b) {
            std::string& s = parts[b];
            const std::size_t end = std::min(n, (b + 1) * perBlock);
            for (std::size_t i = b * perBlock; i < end; ++i)
                fn(i, s);
        },
        2);
    // Reserving the summed length lets the join append without reallocating.
    std::size_t total = out.size();
    for (const auto& p : parts)
        total += p.size();
    out.reserve(total);
    for (const auto& p : parts)
        out += p;
}

// A value rounded half to even at `decimals` and written in its trimmed form.
std::string RoundedTrimmed(double v, int decimals) {
    return TrimmedForm(RoundHalfEven(v, decimals));
}

// The trimmed form with a "0" before the point of a value below 1 (".03" -> "0.03").
std::string LeadingZero(double v, int decimals) {
    std::string s = RoundedTrimmed(v, decimals);
    // Only a form that begins with the point gains the "0"; a form that begins with a sign is left
    // as it is.
    if (!s.empty() && s[0] == '.') s.insert(0, "0");
    return s;
}

// Begins from `start`, so the result is never above it.
double LowestHeight(const NodeMatrix& m, double start) {
    double zmin = start;
    for (const auto& p : m.nodes)
        if (p.z < zmin) zmin = p.z;
    return zmin;
}

}  // namespace

std::vector<XYZPoint> ReadNodeLines(const std::string& path, const std::string& gridPath) {
    // When `gridPath` is given, every message names that grid rather than the temporary export
    // path.
    const std::string named =
        gridPath.empty() ? "The grid export \"" + path + "\"" : "The export of the grid \"" + gridPath + "\"";
    std::vector<XYZPoint> nodes;
    std::vector<double> v;
    try {
        LineReader in(path, "grid export");
        for (std::string_view line; in.Next(line);) {
            // Empty and whitespace-only lines are skipped, not refused.
            if (line.find_first_not_of(" \t") == std::string_view::npos) continue;
            if (!ParseNumberLine(line, v) || v.size() != 3)
                throw UserError(named + " is not x, y, z text (line " +
                                std::to_string(in.LineNumber()) + ").");
            nodes.push_back({v[0], v[1], v[2]});
        }
    } catch (const TextFileError&) {  // the reader's own message names the temporary
        if (gridPath.empty()) throw;
        throw UserError(named + " cannot be read (the grid engine's export of it failed).");
    }
    if (nodes.empty()) throw UserError(named + " holds no node.");
    return nodes;
}

NodeMatrix NodeMatrixFromNodes(std::vector<XYZPoint> nodes, const std::string& path) {
    if (nodes.empty()) throw UserError("The grid export \"" + path + "\" holds no node.");
    // The row length is the count of leading nodes whose y equals node 0's exactly; y values 0, 0,
    // 0, 1, 1, 1 give c = 3.
    std::size_t c = 1;
    while (c < nodes.size() && nodes[c].y == nodes[0].y)
        ++c;
    if (c == nodes.size())
        throw UserError("The grid \"" + path +
                        "\" has a single row; it needs at least two rows and two columns.");
    // c = 1 means the second node already has another y, so each row holds a single node.
    if (c < 2)
        throw UserError("The grid \"" + path +
                        "\" has a single column; it needs at least two rows and two columns.");
    // Rounding half to even lets a short last row round up so the check below catches it. With c =
    // 3, 8 nodes give 2.67 → 3 rows, and 9 > 8 is refused. 7 nodes give 2.33 → 2 rows, which is
    // accepted, and the 7th node is dropped.
    const auto rows = CLngHalfEven(static_cast<double>(nodes.size()) / static_cast<double>(c));
    if (rows < 2 || static_cast<std::size_t>(rows) * c > nodes.size())
        throw UserError("The grid export \"" + path + "\" ends within a row (" +
                        std::to_string(nodes.size()) + " nodes, rows of " + std::to_string(c) +
                        ").");
    // Keeps C and R within int.
    if (c > 1000000000 || rows > 1000000000)
        throw UserError("The grid export \"" + path + "\" is too large.");
    NodeMatrix m;
    m.C = static_cast<int>(c);
    m.R = static_cast<int>(rows);
    // Drops trailing nodes that fill less than half a row.
    nodes.resize(static_cast<std::size_t>(rows) * c);
    m.nodes = std::move(nodes);
    return m;
}

NodeMatrix ReadNodeMatrix(const std::string& path, const std::string& gridPath) {
    return NodeMatrixFromNodes(ReadNodeLines(path, gridPath), gridPath.empty() ? path : gridPath);
}

// ---- VRML

namespace {

void Line(std::string& out, const std::string& text) {
    out += text;
    out += kEol;
}

// VRML's up axis is y, so a point is written x, z, y, each to four decimals.
void PointLine(std::string& out, const XYZPoint& p) {
    out += "            ";
    out += RoundedTrimmed(p.x, 4);
    out += ' ';
    out += RoundedTrimmed(p.z, 4);
    out += ' ';
    out += RoundedTrimmed(p.y, 4);
    out += ",\r\n";
}

// Each face ends with −1 in coordIndex.
void Triangle(std::string& out, long long a, long long b, long long c) {
    out += "          ";
    out += std::to_string(a);
    out += ", ";
    out += std::to_string(b);
    out += ", ";
    out += std::to_string(c);
    out += ", -1,\r\n";
}

// The grid is padded with one node on each side, making (C + 2) × (R + 2) heights. Every border
// node is at zmin, so the surface drops to its lowest height at the edges; C 3 and R 2 give 5 × 4
// heights.
void ElevationGrid(std::string& out, const NodeMatrix& m, double zmin, const std::string& xs,
                   const std::string& ys) {
    Line(out, "      geometry ElevationGrid {");
    Line(out, "        xDimension " + PrintedForm(m.C + 2));
    Line(out, "        zDimension " + PrintedForm(m.R + 2));
    Line(out, "        xSpacing " + xs);
    Line(out, "        zSpacing " + ys);
    Line(out, "        solid FALSE");
    Line(out, "        creaseAngle 30");
    Line(out, "        height [");
    const std::string border = PrintedForm(RoundHalfEven(zmin, 4));
    // Output rows 0 and R + 1 are border rows; an inner row r reads matrix row r, since both count
    // from 1.
    AppendBlocks(out, static_cast<std::size_t>(m.R) + 2, [&](std::size_t r, std::string& s) {
        for (int c = 0; c <= m.C + 1; ++c) {
            if (r == 0 || c == 0 || r == static_cast<std::size_t>(m.R) + 1 || c == m.C + 1)
                s += border;
            else
                s += PrintedForm(RoundHalfEven(m.at(c, static_cast<int>(r)).z, 4));
        }
        s += kEol;
    });
}

void FaceSetHead(std::string& out) {
    Line(out, "      geometry IndexedFaceSet {");
    Line(out, "        creaseAngle 30");
    Line(out, "        solid FALSE");
    Line(out, "        coord Coordinate {");
    Line(out, "          point [");
}

void FaceSetMiddle(std::string& out) {
    Line(out, "          ]");
    Line(out, "        }");
    Line(out, "        colorIndex [ ]");
    Line(out, "        coordIndex [");
}

// Vertices are numbered by position from 0, node (c, r) being (c − 1) + C(r − 1), and every cell
// gives two triangles. With C = 3, cell (1, 1) gives 0, 1, 3 and 1, 4, 3.
void Polygons(std::string& out, const NodeMatrix& m) {
    FaceSetHead(out);
    AppendBlocks(out, m.nodes.size(),
                 [&](std::size_t i, std::string& s) { PointLine(s, m.nodes[i]); });
    FaceSetMiddle(out);
    const long long C = m.C;
    AppendBlocks(out, static_cast<std::size_t>(m.R - 1), [&](std::size_t row, std::string& s) {
        const long long r = static_cast<long long>(row) + 1;
        for (long long c = 1; c < C; ++c) {
            auto vertex = [C](long long cc, long long rr) { return (cc - 1) + C * (rr - 1); };
            Triangle(s, vertex(c, r), vertex(c + 1, r), vertex(c, r + 1));
            Triangle(s, vertex(c + 1, r), vertex(c + 1, r + 1), vertex(c, r + 1));
        }
    });
}

void PolygonsSurface(std::string& out, const NodeMatrix& m) {
    const int C = m.C, R = m.R;
    // Only nodes below kExportBlankAbove get numbers, counted in node order. The point list below
    // writes exactly those nodes in the same order, so the numbers match.
    std::vector<long long> index(m.nodes.size(), -1);
    long long counter = -1;
    for (std::size_t i = 0; i < m.nodes.size(); ++i)
        if (m.nodes[i].z < kExportBlankAbove) index[i] = ++counter;
    // The vertex number of node (c, r), or -1 for a blank node.
    auto vertex = [&](int c, int r) {
        return index[static_cast<std::size_t>(r - 1) * static_cast<std::size_t>(C) +
                     static_cast<std::size_t>(c - 1)];
    };
    auto kept = [&](int c, int r) { return vertex(c, r) >= 0; };

    FaceSetHead(out);
    AppendBlocks(out, m.nodes.size(), [&](std::size_t i, std::string& s) {
        if (index[i] >= 0) PointLine(s, m.nodes[i]);
    });
    FaceSetMiddle(out);
    AppendBlocks(out, static_cast<std::size_t>(R - 1), [&](std::size_t row, std::string& s) {
        const int r = static_cast<int>(row) + 1;
        for (int c = 1; c < C; ++c) {
            const bool A = kept(c, r), E = kept(c + 1, r), N = kept(c, r + 1),
                       NE = kept(c + 1, r + 1);
            const long long a = vertex(c, r), e = vertex(c + 1, r), n = vertex(c, r + 1),
                            ne = vertex(c + 1, r + 1);
            // A cell with all four corners kept gets triangles 1 and 2. With one blank corner, the
            // one of 1–4 built on the other three still covers it: blank NE gives 1, blank A gives
            // 2, blank E gives 3, blank N gives 4.
            if (A && E && N) Triangle(s, e, a, n);          // 1
            if (E && N && NE) Triangle(s, e, n, ne);        // 2
            if (A && N && NE && !E) Triangle(s, a, n, ne);  // 3
            if (A && E && NE && !N) Triangle(s, a, ne, e);  // 4
            // Triangles 5–16 span a blank node A from its neighbours, and only where A is off the
            // first column and row. The loop bounds already ensure that c + 1 and r + 1 exist.
            // Cases 5–8 join three of A's side neighbours; cases 9–16 use the diagonal ones when a
            // side neighbour is missing.
            if (A || c <= 1 || r <= 1) continue;            // bridging holes only inside
            const bool W = kept(c - 1, r), S = kept(c, r - 1), NW = kept(c - 1, r + 1);
            const bool SE = kept(c + 1, r - 1), SW = kept(c - 1, r - 1);
            const long long w = vertex(c - 1, r), sn = vertex(c, r - 1), nw = vertex(c - 1, r + 1);
            const long long se = vertex(c + 1, r - 1), sw = vertex(c - 1, r - 1);
            if (E && N && W) Triangle(s, w, n, e);                 // 5
            if (S && E && N) Triangle(s, n, e, sn);                // 6
            if (W && S && E) Triangle(s, e, sn, w);                // 7
            if (N && W && S) Triangle(s, sn, w, n);                // 8
            if (S && E && NE && SE && !N) Triangle(s, sn, ne, e);  // 9
            if (N && E && NE && SE && !S) Triangle(s, n, e, se);   // 10
            if (S && W && NW && SW && !N) Triangle(s, sn, w, nw);  // 11
            if (N && W && NW && SW && !S) Triangle(s, n, sw, w);   // 12
            if (W && N && NE && NW && !E) Triangle(s, n, ne, w);   // 13
            if (E && N && NE && NW && !W) Triangle(s, nw, n, e);   // 14
            if (W && S && SE && SW && !E) Triangle(s, se, sn, w);  // 15
            if (E && S && SE && SW && !W) Triangle(s, sn, sw, e);  // 16
        }
    });
}

}  // namespace

std::string VrmlDocument(NodeMatrix m, const VrmlOptions& o) {
    // zmin is taken over every node, while zmax is taken only over nodes below kExportBlankAbove.
    double zmin = 1000000, zmax = -1000000;
    for (const auto& p : m.nodes) {
        if (p.z < zmin) zmin = p.z;
        if (p.z < kExportBlankAbove && p.z > zmax) zmax = p.z;
    }
    // ElevationGrid and Polygons need every node, so blanks are flattened to zmin. PolygonsSurface
    // keeps the large heights so that it can leave those nodes out.
    if (o.geometry != VrmlGeometry::PolygonsSurface)
        for (auto& p : m.nodes)
            if (p.z > kExportBlankAbove) p.z = zmin;

    // The spacings come from the first two columns and rows, which exist because
    // NodeMatrixFromNodes requires at least two of each.
    const double dx = std::fabs(m.at(2, 1).x - m.at(1, 1).x);
    const double dy = std::fabs(m.at(1, 2).y - m.at(1, 1).y);
    double s = 10;
    // The scale is 10 for millimetre data and 0.01 for micrometres, or for Auto once dx > 1. dx
    // 0.025 gives 10 and dx 5 gives 0.01.
    if (o.units == VrmlUnits::Micrometres || (o.units == VrmlUnits::Auto && dx > 1)) s = 0.01;
    const std::string scale = s < 1 ? "0.01" : "10";

    // W, H and D are the scaled extents that the viewpoints are placed around; C 101, dx 0.025 and
    // s 10 give W = 25. The side views stand M, the larger of W and H, beyond the box.
    const double W = s * (m.C - 1) * dx, H = s * (m.R - 1) * dy, D = s * (zmax - zmin);
    const double M = W > H ? W : H;
    const std::string cx = RoundedTrimmed(W / 2, 3), cy = RoundedTrimmed(H / 2, 3),
                      cz = RoundedTrimmed(D / 2 + s * zmin, 3);
    const std::string top = RoundedTrimmed(s * zmax + 8 * s, 3),
                      bottom = RoundedTrimmed(s * zmin - 8 * s, 3);
    const std::string farLeft = RoundedTrimmed(-M, 3), farRight = RoundedTrimmed(W + M, 3);
    const std::string farBack = RoundedTrimmed(-M, 3), farFront = RoundedTrimmed(H + M, 3);
    auto strForm3 = [](double v) { return StrForm(RoundHalfEven(v, 3)); };
    const std::string start =
        strForm3(W / 2 + 8 * s) + " " + strForm3(s * (zmax + 8)) + " " + strForm3(H / 2 + 8 * s);

    std::string out;
    Line(out, "#VRML V2.0 utf8");
    Line(out, "# VRML of " + o.gridPath);
    Line(out, "");
    Line(out, "NavigationInfo {");
    Line(out, "  type [ \"EXAMINE\",");
    Line(out, "    \"ANY\" ]");
    Line(out, "}");
    // A tessaview document leaves out the background and the light.
    if (!o.tessaview) {
        for (const char* l : {"", "Background {", "  skyColor [ 1 1 1, 1 1 1, 1 1 1 ]",
                              "  skyAngle [ 1.309, 1.571 ]", "  groundColor [ 1 1 1, 1 1 1 ]",
                              "  groundAngle 1.57 }", "", "DirectionalLight {", "  direction 1 0 0",
                              "  intensity 0.5 }"})
            Line(out, l);
    }
    struct View {
        const char* name;
        std::string position;
        const char* orientation;
    };
    const View views[] = {
        {"Start", start, "  orientation -0.7 0.65 0.3 1.2 }"},
        {"Occlusal", cx + " " + top + " " + cy, "  orientation 1 0 0 -1.570796 }"},
        {"Front", cx + " " + cz + " " + farFront, "  orientation 0 0 1 0 }"},
        {"Right", farRight + " " + cz + " " + cy, "  orientation 0 1 0 1.570796 }"},
        {"Back", cx + " " + cz + " " + farBack, "  orientation 0 1 0 3.141592 }"},
        {"Left", farLeft + " " + cz + " " + cy, "  orientation 0 1 0 -1.570796 }"},
        {"Bottom", cx + " " + bottom + " " + cy, "  orientation 1 0 0 1.570796 }"},
    };
    for (const auto& v : views) {
        Line(out, "");
        Line(out, "Viewpoint {");
        Line(out, std::string("  description \"") + v.name + "\"");
        Line(out, "  position " + v.position);
        Line(out, v.orientation);
    }
    Line(out, "");
    Line(out, "Transform {");
    Line(out, "  scale " + scale + " " + scale + " " + scale);
    for (const char* l : {"  children [", "    Shape {", "      appearance Appearance {",
                          "        material Material {", "          diffuseColor 0 0.25 1.0",
                          "          shininess 0.2 }", "      }"})
        Line(out, l);
    switch (o.geometry) {
        case VrmlGeometry::ElevationGrid:
            // The spacings are written unscaled with a leading zero; the Transform's scale applies
            // to the whole shape.
            ElevationGrid(out, m, zmin, LeadingZero(dx, 4), LeadingZero(dy, 4));
            break;
        case VrmlGeometry::Polygons:
            Polygons(out, m);
            break;
        case VrmlGeometry::PolygonsSurface:
            PolygonsSurface(out, m);
            break;
    }
    for (const char* l : {"        ]", "      }", "    }", "  ]", "}"})
        Line(out, l);
    return out;
}

// ---- DAT, XYZ, DXF

std::string DatWithoutBlanks(const std::vector<XYZPoint>& nodes) {
    std::string out;
    AppendBlocks(out, nodes.size(), [&](std::size_t i, std::string& s) {
        const XYZPoint& p = nodes[i];
        // DAT leaves out nodes at 1e37 or above.
        if (p.z >= 1e37) return;
        s += FormatGeneral(p.x);
        s += ',';
        s += FormatGeneral(p.y);
        s += ',';
        s += FormatGeneral(p.z);
        s += kEol;
    });
    return out;
}

std::string ShiftedXYZ(const std::vector<XYZPoint>& nodes) {
    // x and y are shifted so the least node of any kind sits at 0, and z so the lowest kept node
    // sits at 0. Empty input yields an empty string.
    double xmin = HUGE_VAL, ymin = HUGE_VAL, zmin = HUGE_VAL;
    for (const auto& p : nodes) {
        xmin = std::min(xmin, p.x);
        ymin = std::min(ymin, p.y);
        if (p.z < 1e37) zmin = std::min(zmin, p.z);
    }
    std::string out;
    AppendBlocks(out, nodes.size(), [&](std::size_t i, std::string& s) {
        const XYZPoint& p = nodes[i];
        if (p.z >= 1e37) return;
        s += FormatPattern(p.x - xmin, "0.0##");
        s += '\t';
        s += FormatPattern(p.y - ymin, "0.0##");
        s += '\t';
        s += FormatPattern(p.z - zmin, "0.0##");
        s += kEol;
    });
    return out;
}

namespace {

// The DXF text in pieces, in order: the head, blocks of rows of faces, the tail. A node's
// coordinates stand in up to six faces, so each is formatted once: x by column and y by
// row (where the export's nodes line up, as a grid's do), z by node.
void DxfPieces(NodeMatrix m, const std::string& baseName,
               const std::function<void(const std::string&)>& sink) {
    // Blanks are flattened to the lowest height, which is bounded above by 100000.
    const double zmin = LowestHeight(m, 100000);
    for (auto& p : m.nodes)
        if (p.z > kExportBlankAbove) p.z = zmin;
    auto printed3 = [](double v) { return PrintedForm(RoundHalfEven(v, 3)); };
    std::vector<std::string> xText(static_cast<std::size_t>(m.C)),
        yText(static_cast<std::size_t>(m.R));
    // Column and row texts are formatted once. `vertex` reuses them only where a node's x (or y)
    // equals that of its column's first row (or row's first column), and otherwise formats the
    // value afresh.
    for (int c = 1; c <= m.C; ++c)
        xText[static_cast<std::size_t>(c - 1)] = printed3(m.at(c, 1).x);
    for (int r = 1; r <= m.R; ++r)
        yText[static_cast<std::size_t>(r - 1)] = printed3(m.at(1, r).y);
    std::vector<std::string> zText(m.nodes.size());
    parallel_for(
        m.nodes.size(), [&](std::size_t i) { zText[i] = printed3(m.nodes[i].z); }, 4096);

    std::string head;
    for (const std::string& l :
         {std::string("999"), "DXF file " + baseName + "; created by Orvelin from a grid",
          std::string("0"), std::string("SECTION"), std::string("2"), std::string("ENTITIES"),
          std::string("0")})
        Line(head, l);
    sink(head);

    // DXF group codes: 10, 20 and 30 give the x, y and z of vertex 0, up to 13, 23 and 33 for
    // vertex 3.
    static const char* const codes[4][3] = {{"10\r\n", "20\r\n", "30\r\n"},
                                            {"11\r\n", "21\r\n", "31\r\n"},
                                            {"12\r\n", "22\r\n", "32\r\n"},
                                            {"13\r\n", "23\r\n", "33\r\n"}};
    // Vertex k of a face at node (row r, column c), both from 1.
    auto vertex = [&](std::string& s, int k, int r, int c) {
        const XYZPoint& p = m.at(c, r);
        const XYZPoint& xRef = m.at(c, 1);
        const XYZPoint& yRef = m.at(1, r);
        s += codes[k][0];
        s += p.x == xRef.x ? xText[static_cast<std::size_t>(c - 1)] : printed3(p.x);
        s += kEol;
        s += codes[k][1];
        s += p.y == yRef.y ? yText[static_cast<std::size_t>(r - 1)] : printed3(p.y);
        s += kEol;
        s += codes[k][2];
        s += zText[static_cast<std::size_t>(r - 1) * static_cast<std::size_t>(m.C) +
                   static_cast<std::size_t>(c - 1)];
        s += kEol;
    };
    using RC = std::pair<int, int>;
    // Each 3DFACE is on layer OBJECT and repeats its third vertex as the fourth, so it is a
    // triangle.
    auto face = [&](std::string& s, RC a, RC b, RC c) {
        s += "3DFACE\r\n8\r\nOBJECT\r\n";
        vertex(s, 0, a.first, a.second);
        vertex(s, 1, b.first, b.second);
        vertex(s, 2, c.first, c.second);
        vertex(s, 3, c.first, c.second);
        s += "0\r\n";
    };
    // Rows of faces in slabs, so that the text in memory stays a slab's, not the file's.
    const int slab = 64;
    // Slabs span up to 64 rows of cells, and r1 stops at R − 1, the last row of cells; R = 100
    // gives rows 1–64 and 65–99.
    for (int r0 = 1; r0 < m.R; r0 += slab) {
        const int r1 = std::min(m.R - 1, r0 + slab - 1);
        std::vector<std::string> rows(static_cast<std::size_t>(r1 - r0 + 1));
        parallel_for(rows.size(), [&](std::size_t k) {
            const int r = r0 + static_cast<int>(k);
            std::string& s = rows[k];
            for (int c = 1; c < m.C; ++c) {
                face(s, {r + 1, c}, {r, c}, {r + 1, c + 1});
                face(s, {r, c}, {r, c + 1}, {r + 1, c + 1});
            }
        });
        // The sink is called on this thread in row order, so the rows are written in order.
        for (const auto& s : rows)
            sink(s);
    }
    sink("ENDSEC\r\n0\r\nEOF\r\n");
}

}  // namespace

void WriteDxfFile(NodeMatrix m, const std::string& baseName, const std::string& path) {
    AtomicFile file(path);
    {
        // Binary mode keeps the CRLF text byte for byte.
        std::ofstream out(file.TempPath(), std::ios::binary);
        DxfPieces(std::move(m), baseName, [&](const std::string& s) {
            out.write(s.data(), static_cast<std::streamsize>(s.size()));
        });
        out.close();
        // Closing first means a failure in the last write counts; the throw comes before Commit,
        // so the target is left untouched.
        if (!out)
            throw UserError("The DXF file " + path +
                            " cannot be written. Check that the folder exists and is writable.");
    }
    file.Commit();
}

}  // namespace orv
