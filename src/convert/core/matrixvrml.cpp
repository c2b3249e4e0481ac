/*
 * Builds VRML 2.0 elevation-grid documents from x, y, z node lists. TiffTextVrml needs x to run
 * fastest with rows in order, and writes the heights in file order. PlaceGridNodes accepts either
 * axis running fastest, in either direction, and files the heights by position into a
 * PositionedGrid that CsvVrml then writes. Both documents end lines with CR LF through Line and
 * share the kShapeLines shape header.
 */
#include "convert/core/matrixvrml.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "platform/core/errors.h"
#include "shared/files.h"
#include "shared/numtext.h"

namespace orv {

namespace {

void Line(std::string& out, const std::string& text) {
    out += text;
    out += "\r\n";
}

std::string SpacingText(double v) {
    std::string s = TrimmedForm(RoundHalfEven(v, 4));
    // A leading dot gets a 0 in front of it, so ".25" becomes "0.25". The value is first rounded
    // half-even to four decimals.
    if (!s.empty() && s[0] == '.') s.insert(0, "0");
    return s;
}

// The block ends by opening the ElevationGrid. Each caller then appends the dimensions, the
// spacings and the heights, and closes every open bracket itself.
const char* const kShapeLines[] = {"   children [",
                                   "      Shape {",
                                   "         appearance Appearance {",
                                   "            material Material {",
                                   "               diffuseColor 0 0.25 1.0",
                                   "               shininess 0.2 } }",
                                   "         geometry ElevationGrid {"};

}  // namespace

std::string TiffTextVrml(const std::vector<XYZPoint>& n, const std::string& origPath) {
    if (n.size() < 2) throw UserError("The point text \"" + origPath + "\" holds no grid.");
    // nc counts the leading nodes that share the first node's y, which is the row length. For y
    // values 0,0,0,1,1,1 this gives nc = 3.
    std::size_t nc = 1;
    while (nc < n.size() && n[nc].y == n[0].y)
        ++nc;
    // nc equal to the node count means a single row. nc below 2 means the second node already
    // starts a new row, so the grid is a single column.
    if (nc == n.size() || nc < 2)
        throw UserError("The point text \"" + origPath +
                        "\" is no grid of rows of x, y, z nodes with x running fastest: it needs "
                        "at least two rows and two columns.");
    const std::size_t L = n.size();
    // For example, 7 nodes with rows of 3 are refused.
    if (L % nc != 0)
        throw UserError("The point text \"" + origPath + "\" holds " + std::to_string(L) +
                        " nodes, which are not whole rows of " + std::to_string(nc) + ".");
    const std::size_t nr = L / nc;
    // Every row on one y, every column on one x: anything else (a grey-level matrix, a
    // scattered cloud) is not the x, y, z text of a grid.
    for (std::size_t r = 0; r < nr; ++r)
        for (std::size_t c = 0; c < nc; ++c) {
            const XYZPoint& p = n[r * nc + c];
            // Each node must share its row's y and its column's x from the first row. No later row
            // may return to the first row's y. The reported line is the node's 1-based place in
            // the list.
            if (p.y != n[r * nc].y || p.x != n[c].x || (r > 0 && p.y == n[0].y))
                throw UserError("The file \"" + origPath +
                                "\" is not the x, y, z text of a grid (line " +
                                std::to_string(r * nc + c + 1) + " is off the rows and columns).");
        }
    double zmin = HUGE_VAL;
    for (const auto& p : n)
        if (p.z < zmin) zmin = p.z;
    // The spacings come from the first step along a row and the first step between rows, taken as
    // absolute values. A decreasing axis therefore gives the same spacing as an increasing one.
    const double xs = std::fabs(n[1].x - n[0].x), ys = std::fabs(n[nc].y - n[0].y);
    std::string out;
    for (const std::string& l : {std::string("#VRML V2.0 utf8"),
                                 "# VRML of " + origPath,
                                 std::string(""),
                                 std::string("NavigationInfo {"),
                                 std::string("  type [    \"EXAMINE\","),
                                 std::string("    \"ANY\" ] }"),
                                 std::string(""),
                                 std::string("Background {"),
                                 std::string("  skyColor ["),
                                 std::string("    1 1 1,"),
                                 std::string("    1 1 1,"),
                                 std::string("    1 1 1 ]"),
                                 std::string("  skyAngle ["),
                                 std::string("    1.309, 1.571 ]"),
                                 std::string("  groundColor ["),
                                 std::string("    1 1 1,"),
                                 std::string("    1 1 1 ]"),
                                 std::string("  groundAngle 1.57 }"),
                                 std::string(""),
                                 std::string("DirectionalLight {"),
                                 std::string("  direction 1 0 0"),
                                 std::string("  intensity 0.5 }"),
                                 std::string(""),
                                 std::string("Transform {"),
                                 std::string("   scale 0.01 0.01 0.01")})
        Line(out, l);
    for (const char* l : kShapeLines)
        Line(out, l);
    Line(out, "            xDimension " + PrintedForm(static_cast<double>(nc)));
    Line(out, "            zDimension " + PrintedForm(static_cast<double>(nr)));
    Line(out, "            xSpacing " + PrintedForm(xs));
    Line(out, "            zSpacing " + PrintedForm(ys));
    Line(out, "            creaseAngle 30");
    Line(out, "            height [");
    // Heights go out in file order, one a line, with an empty line after each row. Blank nodes
    // (above 1e38) are written as the lowest height found.
    for (std::size_t r = 0; r < nr; ++r) {
        for (std::size_t c = 0; c < nc; ++c) {
            const double z = n[r * nc + c].z;
            Line(out, PrintedForm(z > 1e38 ? zmin : z));
        }
        Line(out, "");
    }
    Line(out, "            ] } } ] }");
    return out;
}

namespace {
// The refusal of nodes that do not make whole rows (or columns) of the first one's length:
// which file, and the rule it breaks.
std::string NotWholeLines(const char* lines, const std::string& path, std::size_t count,
                          std::size_t run, const char* rows, const char* along) {
    std::string m = std::string("Incorrect number of lines - error in parsing ") + lines +
                    ": in \"" + path + "\", ";
    if (run == count)
        return m + "all " + std::to_string(count) + " lines share one " + along +
               ": they make one of the " + rows + ", and a grid needs at least two.";
    return m + std::to_string(count) + " lines are not whole " + rows + " of " +
           std::to_string(run) + " (the first, up to the first change of " + along + ").";
}
}  // namespace

PositionedGrid PlaceGridNodes(const std::vector<XYZPoint>& n, const std::string& path) {
    if (n.size() < 2)
        throw UserError("The point text \"" + path + "\" holds fewer than two nodes.");
    PositionedGrid g;
    for (const auto& p : n) {
        // zmin starts at 100000 and skips heights between -0.00001 and 0. zmax ignores blanks
        // (1e37 and above) and starts at -100000.
        if (p.z < g.zmin && !(p.z > -0.00001 && p.z < 0)) g.zmin = p.z;
        if (p.z < 1e37 && p.z > g.zmax) g.zmax = p.z;
    }
    const std::size_t L = n.size();
    bool xFastest = false;
    double dx = 0, dy = 0;
    std::size_t run = 1;
    // The first two nodes decide the layout. A change of x means x runs fastest, a change of y
    // only means y runs fastest, and the same x and y is refused.
    if (n[1].x != n[0].x) {
        xFastest = true;
        dx = n[1].x - n[0].x;
        // run is the row length, the nodes before the first change of y. The header's example of
        // 333 nodes with run 21 leaves a remainder of 18 and is refused, and so is a run covering
        // every node.
        while (run < L && n[run].y == n[0].y)
            ++run;
        dy = run < L ? n[run].y - n[0].y : 0;
        if (L % run != 0 || run == L)
            throw UserError(NotWholeLines("xlines", path, L, run, "rows", "y"));
        g.nx = static_cast<int>(run);
        g.ny = static_cast<int>(L / run);
    } else if (n[1].y != n[0].y) {
        dy = n[1].y - n[0].y;
        while (run < L && n[run].x == n[0].x)
            ++run;
        dx = run < L ? n[run].x - n[0].x : 0;
        if (L % run != 0 || run == L)
            throw UserError(NotWholeLines("ylines", path, L, run, "columns", "x"));
        g.ny = static_cast<int>(run);
        g.nx = static_cast<int>(L / run);
    } else {
        throw UserError("The first two nodes of \"" + path +
                        "\" lie at the same x and y, so the grid's layout cannot be found.");
    }
    g.M.assign(L, 0);
    for (std::size_t k = 0; k < L; ++k) {
        // k is split into the position along the fastest axis and the row or column count. A
        // decreasing axis is then mirrored so that index 0 is the smallest position. With nx = 3
        // and x read as 5,4,3, i becomes 2,1,0.
        std::size_t i = xFastest ? k % run : k / run;
        std::size_t j = xFastest ? k / run : k % run;
        if (dx < 0) i = static_cast<std::size_t>(g.nx) - 1 - i;
        if (dy < 0) j = static_cast<std::size_t>(g.ny) - 1 - j;
        const double z = n[k].z;
        const std::size_t at = j * static_cast<std::size_t>(g.nx) + i;
        g.M[at] = z > 1e38 ? g.zmin : z;
        if (z > 1e38) {
            // The blank mask is allocated only at the first blank node, so an empty mask means
            // that the file has none.
            if (g.blank.empty()) g.blank.assign(L, 0);
            g.blank[at] = 1;
        }
    }
    g.dx = std::fabs(dx);
    g.dy = std::fabs(dy);
    // On a decreasing axis the first node holds the largest position. For x0 = 5, dx = 1 and nx =
    // 3, this gives xmin = 3.
    g.xmin = dx < 0 ? n[0].x - g.dx * (g.nx - 1) : n[0].x;
    g.ymin = dy < 0 ? n[0].y - g.dy * (g.ny - 1) : n[0].y;
    return g;
}

std::string CsvVrml(const PositionedGrid& g, const std::string& origPath) {
    const double s = 1;
    // The viewpoint sits over the middle of the x extent and the middle of the y extent, at 2.5
    // times zmax. For nx = 11 and dx = 2, px is 10. s is a fixed factor of 1.
    const std::string px = StrForm(RoundHalfEven(s * (g.nx - 1) * g.dx / 2, 3));
    const std::string py = StrForm(RoundHalfEven(2.5 * s * g.zmax, 3));
    const std::string pz = SpacingText(RoundHalfEven(s * (g.ny - 1) * g.dy / 2, 3));
    std::string out;
    for (const std::string& l : {std::string("#VRML V2.0 utf8"),
                                 "# VRML of " + origPath,
                                 std::string(""),
                                 std::string("NavigationInfo {"),
                                 std::string("  type [    \"EXAMINE\",\"ANY\" ] }"),
                                 std::string(""),
                                 std::string("Background { skyColor [ 1 1 1, 1 1 1, 1 1 1 ]"),
                                 std::string("  skyAngle [ 1.309, 1.571 ]"),
                                 std::string("  groundColor [ 1 1 1, 1 1 1 ]"),
                                 std::string("  groundAngle 1.57 }"),
                                 std::string(""),
                                 std::string("DirectionalLight {"),
                                 std::string("  direction -1 -1 -1"),
                                 std::string("  intensity 0.25 }"),
                                 std::string(""),
                                 std::string("Viewpoint {"),
                                 std::string("  description \"Start\""),
                                 "  position " + px + " " + py + " " + pz,
                                 std::string("  orientation 0 0.707 0.707 3.141 }"),
                                 std::string(""),
                                 std::string("Transform {"),
                                 std::string("   scale 1 1 1 #um")})
        Line(out, l);
    for (const char* l : kShapeLines)
        Line(out, l);
    Line(out, "            xDimension " + PrintedForm(g.nx));
    Line(out, "            zDimension " + PrintedForm(g.ny));
    Line(out, "            xSpacing " + SpacingText(g.dx));
    Line(out, "            zSpacing " + SpacingText(g.dy));
    Line(out, "            creaseAngle 30");
    Line(out, "            height [");
    // Rows run from the smallest y upward, one row a line. Within each row, i runs from nx down to
    // 1.
    for (int j = 1; j <= g.ny; ++j) {
        std::string row;
        for (int i = g.nx; i >= 1; --i)
            row += PrintedForm(g.at(i, j));
        Line(out, row);
    }
    Line(out, "] } } ] }");
    return out;
}

}  // namespace orv
