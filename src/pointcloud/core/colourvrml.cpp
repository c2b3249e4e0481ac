/*
 * Reads a VRML IndexedFaceSet polygon file, matches scanned points to its vertices, and writes the
 * faces again, coloured per vertex from the points' fourth value. ReadPolygonFile splits the file
 * into its vertices, its triangles, and the text around them. blockA holds the text before the
 * vertex list, blockB the text between the two lists, and blockC the text after the face list.
 * MatchPointsToVertices gives each vertex at most one point within 0.0005 on every axis, found
 * through a hash of 0.001 cells. FacesLeftOut explains the faces that this leaves without a point.
 * ColouredVrmlText writes the kept faces between the saved blocks, with colour classes 0.1 wide
 * from MakeColourClasses.
 */
#include "pointcloud/core/colourvrml.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "platform/core/errors.h"
#include "shared/linereader.h"
#include "shared/numberline.h"
#include "shared/numtext.h"
#include "shared/parallel.h"

namespace orv {

namespace {

// Strips spaces and tabs at both ends. An all-blank line gives an empty view.
std::string_view Trim(std::string_view s) {
    const auto b = s.find_first_not_of(" \t");
    if (b == std::string_view::npos) return {};
    const auto e = s.find_last_not_of(" \t");
    return s.substr(b, e - b + 1);
}

// Compares the start of the trimmed line, so "  point [" begins with "point".
bool Begins(std::string_view line, std::string_view word) {
    return Trim(line).substr(0, word.size()) == word;
}

bool IsSeparator(char c) {
    return c == ' ' || c == '\t' || c == ',';
}

// Items of a list from line `row` on; `at` is where the reading stands in that line.
struct ListReader {
    // The lines and the path are held by reference, so the reader must not outlive the vector of
    // lines or the path it was made from.
    const std::vector<std::string>& lines;
    const std::string& path;
    // `row` is 0-based. A reader made at the end of the lines yields no item.
    std::size_t row, at = 0;

    // The next item, or false at the end of the file; `line` gets its 1-based line.
    bool Next(std::string_view& item) {
        // Items run across line ends. The separators are spaces, tabs and commas, and "]" is
        // always an item of its own, even against a number: "1.5,2]" gives "1.5", "2" and "]".
        while (row < lines.size()) {
            const std::string& s = lines[row];
            while (at < s.size() && IsSeparator(s[at]))
                ++at;
            // A line with nothing left moves the reader to the start of the next line.
            if (at >= s.size()) {
                ++row;
                at = 0;
                continue;
            }
            std::size_t end = at;
            if (s[at] == ']') {
                end = at + 1;
            } else {
                while (end < s.size() && !IsSeparator(s[end]) && s[end] != ']')
                    ++end;
            }
            item = std::string_view(s).substr(at, end - at);
            // `row` stays on the item's line, so Number's message can name that line.
            at = end;
            return true;
        }
        return false;
    }
    double Number(std::string_view item) const {
        double v = 0;
        // Any item that ParseNumberField refuses ends the read with a UserError naming the item
        // and its 1-based line (row + 1).
        if (!ParseNumberField(item, v))
            throw UserError("The polygon file \"" + path + "\", line " + std::to_string(row + 1) +
                            ": \"" + std::string(item) +
                            "\" is not a number. Choose a VRML polygon file (IndexedFaceSet) "
                            "as the second file; nothing was written.");
        return v;
    }
    // After the closing bracket: the rest of its line, if anything stands there, then the
    // following lines.
    std::size_t RestStart(std::vector<std::string>& into) const {
        // Called after "]" was read, so `at` stands just past it. A nonblank rest goes to `into`
        // as it stands, so the block keeps what followed the bracket.
        if (row < lines.size()) {
            const std::string rest = lines[row].substr(at);
            if (!Trim(rest).empty()) into.push_back(rest);
            return row + 1;
        }
        return row;
    }
};

// Every refusal of the file's shape uses this wording and ends the read.
[[noreturn]] void Malformed(const std::string& path, const std::string& what) {
    throw UserError("The polygon file \"" + path + "\" " + what +
                    ". Choose a VRML polygon file (IndexedFaceSet) as the second file; nothing "
                    "was written.");
}

// The reader at the first item of the list the line at `row` opens (a line beginning with
// `word`): its "[" stands on that line or, as VRML allows, at the start of a later one with
// only blank lines between. The lines up to the bracket go to `block`; a line that holds
// items after its bracket goes there cut after the bracket.
ListReader OpenList(const std::vector<std::string>& lines, const std::string& path, std::size_t row,
                    const std::string& word, const std::string& list,
                    std::vector<std::string>& block) {
    // The bracket is looked for on the word's own line first.
    std::size_t at = row, bracket = lines[row].find('[');
    if (bracket == std::string::npos) {
        block.push_back(lines[row]);
        // Blank lines after the word's line go into the block too, so the writer reproduces them.
        for (at = row + 1; at < lines.size() && Trim(lines[at]).empty(); ++at)
            block.push_back(lines[at]);
        // The test passes only when the first nonblank character of that line is "[". Anything
        // else between the word and the bracket is refused.
        if (at >= lines.size() || Trim(lines[at]).substr(0, 1) != "[")
            Malformed(path, "has no \"[\" opening its " + list + " after the line beginning \"" +
                                word + "\" (line " + std::to_string(row + 1) + ")");
        bracket = lines[at].find('[');
    }
    const std::string& line = lines[at];
    // With nothing after the bracket, the whole line goes to the block and reading starts on the
    // next line. Otherwise the line is cut after the bracket and reading starts there.
    if (Trim(std::string_view(line).substr(bracket + 1)).empty()) {
        block.push_back(line);
        return ListReader{lines, path, at + 1};
    }
    block.push_back(line.substr(0, bracket + 1));
    return ListReader{lines, path, at, bracket + 1};
}

}  // namespace

PolygonFile ReadPolygonFile(const std::string& path) {
    std::vector<std::string> lines;
    try {
        // The whole file is held as lines, because the blocks are copied back out when writing.
        ForEachFileLine(path, "polygon file", [&](std::string_view l) { lines.emplace_back(l); });
    } catch (const TextFileError& e) {
        // A read failure becomes a UserError carrying the reader's own message.
        throw UserError(std::string(e.what()) + "; nothing was written.");
    }
    PolygonFile f;
    std::size_t row = 0;
    // Everything before the first line beginning "point" is kept in blockA for output.
    while (row < lines.size() && !Begins(lines[row], "point"))
        f.blockA.push_back(lines[row++]);
    if (row >= lines.size()) Malformed(path, "has no vertex list (a line beginning \"point\")");

    ListReader in = OpenList(lines, path, row, "point", "vertex list", f.blockA);
    std::string_view item;
    bool closed = false;
    // Items are read in threes as x, y and z. A triple cut short by the end of the file leaves
    // `closed` false.
    while (in.Next(item)) {
        if (item == "]") {
            closed = true;
            break;
        }
        XYZPoint v;
        v.x = in.Number(item);
        std::string_view y, z;
        if (!in.Next(y) || !in.Next(z)) break;
        v.y = in.Number(y);
        v.z = in.Number(z);
        f.vertices.push_back(v);
    }
    if (!closed) Malformed(path, "has a vertex list that is not closed by \"]\"");
    if (f.vertices.empty()) Malformed(path, "has an empty vertex list");
    // Reading goes on after the "]", keeping whatever followed it on that line.
    row = in.RestStart(f.blockB);
    while (row < lines.size() && !Begins(lines[row], "coordIndex"))
        f.blockB.push_back(lines[row++]);
    if (row >= lines.size()) Malformed(path, "has no face list (a line beginning \"coordIndex\")");

    ListReader fl = OpenList(lines, path, row, "coordIndex", "face list", f.blockB);
    closed = false;
    std::vector<std::int64_t> corners;
    const auto m = static_cast<std::int64_t>(f.vertices.size());
    // Each face ends at -1. The compare with -1 is exact, since every item is read as a double.
    while (fl.Next(item)) {
        if (item == "]") {
            closed = true;
            break;
        }
        const double v = fl.Number(item);
        if (v != -1) {
            // A corner has to be a whole number from 0 to m - 1: with 10 vertices, 3 is taken,
            // while 10, -2 or 2.5 are refused.
            if (v != std::floor(v) || v < 0 || v >= static_cast<double>(m))
                Malformed(path, "has a face corner " + std::string(item) + " on line " +
                                    std::to_string(fl.row + 1) + " that is not one of its " +
                                    std::to_string(m) + " vertices");
            corners.push_back(static_cast<std::int64_t>(v));
            continue;
        }
        if (corners.size() != 3 && corners.size() != 4)
            Malformed(path, "has a face of " + std::to_string(corners.size()) +
                                " corners on line " + std::to_string(fl.row + 1) +
                                " (triangles are expected)");
        // A four-corner face keeps only its first three corners, so 0,1,2,3,-1 becomes the
        // triangle 0,1,2. The count lets the run report how many faces lost a corner.
        if (corners.size() == 4) ++f.fourCornerFaces;
        f.faces.push_back({corners[0], corners[1], corners[2]});
        corners.clear();
    }
    // Corners still held after "]" mean a face without its closing -1.
    if (!closed || !corners.empty()) Malformed(path, "has a face list that is not closed by \"]\"");
    row = fl.RestStart(f.blockC);
    // Everything after the face list is kept as it stands in blockC.
    for (; row < lines.size(); ++row)
        f.blockC.push_back(lines[row]);
    return f;
}

namespace {

// A point matches a vertex when every coordinate differs from the vertex's by less than this.
constexpr double kTolerance = 0.0005;
constexpr double kCell = 0.001;  // twice the tolerance: a match lies in one of two cells per axis

struct CellKey {
    std::int64_t x, y, z;
    bool operator==(const CellKey&) const = default;
};
struct CellHash {
    // Mixes the three cell numbers into one value for the maps. Keys are still compared on all
    // three fields, so a collision costs only time.
    std::size_t operator()(const CellKey& k) const {
        std::uint64_t h = static_cast<std::uint64_t>(k.x) * 0x9E3779B97F4A7C15ull;
        h ^= static_cast<std::uint64_t>(k.y) * 0xC2B2AE3D27D4EB4Full + (h << 6) + (h >> 2);
        h ^= static_cast<std::uint64_t>(k.z) * 0x165667B19E3779F9ull + (h << 6) + (h >> 2);
        return static_cast<std::size_t>(h);
    }
};

// Cells far beyond any scan (a blank height of 1.70141e38) share the last cell at either
// end: the cell number is bounded before it becomes a whole number.
std::int64_t CellOf(double v) {
    // The value is bounded while still a double, so the cast to int64 stays in range. Within
    // range, v = 0.0123 gives cell 12 and v = -0.0003 gives -1.
    constexpr double kLast = 4.0e18;
    return static_cast<std::int64_t>(std::clamp(std::floor(v / kCell), -kLast, kLast));
}

// The test is strict on both sides: a point exactly 0.0005 from a vertex on an axis does not
// match.
bool Matches(const XYZPoint& v, const XYZPoint& p) {
    return v.x - kTolerance < p.x && p.x < v.x + kTolerance && v.y - kTolerance < p.y &&
           p.y < v.y + kTolerance && v.z - kTolerance < p.z && p.z < v.z + kTolerance;
}

}  // namespace

std::vector<std::int64_t> MatchPointsToVertices(const std::vector<XYZPoint>& points,
                                                const std::vector<XYZPoint>& vertices,
                                                Progress& progress) {
    // Vertices by cell, each cell's list in vertex order.
    std::unordered_map<CellKey, std::vector<std::int64_t>, CellHash> cells;
    cells.reserve(vertices.size());
    for (std::size_t j = 0; j < vertices.size(); ++j) {
        const XYZPoint& v = vertices[j];
        // A vertex with an infinite or NaN coordinate gets no cell and is never matched.
        if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z)) continue;
        cells[{CellOf(v.x), CellOf(v.y), CellOf(v.z)}].push_back(static_cast<std::int64_t>(j));
    }
    // Every point's matching vertices (0-based, ascending), found in parallel.
    const std::size_t n = points.size();
    std::vector<std::vector<std::int64_t>> found(n);
    // Points go in blocks of 65536 so progress is reported between blocks. Inside a block, each
    // task writes only found[i] for its own point and only reads `cells`.
    constexpr std::size_t kBlock = 65536;
    // For p.x = 0.0123, the search spans CellOf(0.011675) = 11 to CellOf(0.012925) = 12, which is
    // two cells on that axis.
    const double reach = kTolerance * 1.25;  // a little beyond, against round-off
    for (std::size_t first = 0; first < n; first += kBlock) {
        const std::size_t count = std::min(kBlock, n - first);
        parallel_for(
            count,
            [&](std::size_t k) {
                const std::size_t i = first + k;
                const XYZPoint& p = points[i];
                if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) return;
                auto& out = found[i];
                for (std::int64_t cx = CellOf(p.x - reach); cx <= CellOf(p.x + reach); ++cx)
                    for (std::int64_t cy = CellOf(p.y - reach); cy <= CellOf(p.y + reach); ++cy)
                        for (std::int64_t cz = CellOf(p.z - reach); cz <= CellOf(p.z + reach);
                             ++cz) {
                            const auto it = cells.find({cx, cy, cz});
                            if (it == cells.end()) continue;
                            for (std::int64_t j : it->second)
                                if (Matches(vertices[static_cast<std::size_t>(j)], p))
                                    out.push_back(j);
                        }
                // Sorted because the cells are visited in cell order, not vertex order, and the
                // pass below needs each list ascending.
                std::sort(out.begin(), out.end());
            },
            1024);
        progress.Step(static_cast<std::int64_t>(first + count), static_cast<std::int64_t>(n));
    }
    // In point order: the first match at or after the last matched vertex, else the first.
    std::vector<std::int64_t> vertexPoint(vertices.size(), 0);
    // Each entry is stored 1-based, so 0 means no point. A later point given the same vertex
    // overwrites the earlier one.
    std::int64_t s = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const auto& m = found[i];
        if (m.empty()) continue;
        // `s` is the last vertex chosen. Take points matching {3, 7}, {3, 7} and {2} in turn. The
        // first takes 3, since s = 0. The second also takes 3 (at or after 3) and replaces point 1
        // with point 2. The third finds nothing at or after 3 and takes 2.
        const auto at = std::lower_bound(m.begin(), m.end(), s);
        const std::int64_t j = at != m.end() ? *at : m.front();
        vertexPoint[static_cast<std::size_t>(j)] = static_cast<std::int64_t>(i) + 1;
        s = j;
    }
    return vertexPoint;
}

LeftOutFaces FacesLeftOut(const PolygonFile& poly, const std::vector<XYZPoint>& points,
                          const std::vector<std::int64_t>& vertexPoint) {
    LeftOutFaces r;
    auto matched = [&](std::int64_t v) { return vertexPoint[static_cast<std::size_t>(v)] != 0; };
    // Only the corners of faces left out are looked up, among the points by cell.
    std::unordered_map<CellKey, std::vector<std::size_t>, CellHash> cells;
    // The point index is built only when the first face left out needs it, so a file with every
    // face kept never builds it.
    bool indexed = false;
    auto withinReach = [&](std::int64_t v) {
        if (!indexed) {
            for (std::size_t i = 0; i < points.size(); ++i) {
                const XYZPoint& p = points[i];
                if (std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z))
                    cells[{CellOf(p.x), CellOf(p.y), CellOf(p.z)}].push_back(i);
            }
            indexed = true;
        }
        const XYZPoint& c = poly.vertices[static_cast<std::size_t>(v)];
        // A vertex with a non-finite coordinate never counts as within reach.
        if (!std::isfinite(c.x) || !std::isfinite(c.y) || !std::isfinite(c.z)) return false;
        const double reach = kTolerance * 1.25;
        for (std::int64_t cx = CellOf(c.x - reach); cx <= CellOf(c.x + reach); ++cx)
            for (std::int64_t cy = CellOf(c.y - reach); cy <= CellOf(c.y + reach); ++cy)
                for (std::int64_t cz = CellOf(c.z - reach); cz <= CellOf(c.z + reach); ++cz) {
                    const auto it = cells.find({cx, cy, cz});
                    if (it == cells.end()) continue;
                    for (std::size_t i : it->second)
                        if (Matches(c, points[i])) return true;
                }
        return false;
    };
    for (const auto& f : poly.faces) {
        if (matched(f[0]) && matched(f[1]) && matched(f[2])) continue;
        bool close = true;
        for (std::int64_t v : f)
            if (!matched(v) && !withinReach(v)) close = false;
        // Each dropped face is counted once, in exactly one of the two counts.
        ++(close ? r.closeCorners : r.unmatchedCorners);
    }
    return r;
}

ColourClasses MakeColourClasses(const std::vector<double>& t, const std::string& file) {
    ColourClasses c;
    // Empty `t` gives no colours and no point classes.
    if (t.empty()) return c;
    const std::string named =
        file.empty() ? std::string("The points") : "The points file \"" + file + "\"";
    // Every value is checked before the range is taken, so a single NaN or infinity refuses the
    // whole file.
    for (double v : t)
        if (!std::isfinite(v))
            throw UserError(named + " holds a value to colour by that is not a finite number.");
    const double tmin = *std::min_element(t.begin(), t.end());
    const double tmax = *std::max_element(t.begin(), t.end());
    // The range is snapped to 0.1 steps. Values from 0.23 to 0.87 give tlo = 0.2 and thi = 0.9, so
    // count = RoundHalfEven(0.7 / 0.1) = 7 classes.
    c.tlo = 0.1 * Int(tmin / 0.1);
    const double thi = 0.1 * (Int(tmax / 0.1) + 1);
    // The count is bounded as a real number before it becomes a whole one.
    const double count = RoundHalfEven(std::fabs(thi - c.tlo) / 0.1);
    // Written as a negated <= so that a count that is not a number is refused as well.
    if (!(count <= kMaxColourClasses))
        throw UserError(named + " holds values to colour by from " + FormatGeneral(tmin) + " to " +
                        FormatGeneral(tmax) + ": classes 0.1 wide over that range would be " +
                        FormatGeneral(count) + " colours, more than " +
                        FormatGeneral(kMaxColourClasses) +
                        ". Leave out the blank or far values; nothing was written.");
    const int classes = std::max<int>(1, static_cast<int>(count));
    for (int k = 1; k <= classes; ++k) {
        // `f` runs from 1/classes up to 1 over five equal spans: red to yellow, yellow to green,
        // green to cyan, cyan to blue, and blue to magenta. With 7 classes, the first class (f =
        // 1/7) is (1, 0.714, 0).
        const double f = static_cast<double>(k) / classes;
        std::array<double, 3> rgb;
        if (f <= 1.0 / 5)
            rgb = {1, 5 * f, 0};
        else if (f <= 2.0 / 5)
            rgb = {1 - 5 * (f - 0.2), 1, 0};
        else if (f <= 3.0 / 5)
            rgb = {0, 1, 5 * (f - 0.4)};
        else if (f <= 4.0 / 5)
            rgb = {0, 1 - 5 * (f - 0.6), 1};
        else
            rgb = {5 * (f - 0.8), 0, 1};
        // 1 - 5 (f - 0.6) at f = 4/5 computes to -4.4e-16, outside VRML's 0 to 1.
        for (double& component : rgb)
            component = std::clamp(component, 0.0, 1.0);
        c.rgb.push_back(rgb);
    }
    c.pointClass.reserve(t.size());
    for (double v : t) {
        // The class of each value is 1-based and clamped to 1..classes. With tlo = 0.2, the value
        // 0.87 gives 1 + Int(6.7) = 7, and 0.23 gives 1.
        const double k = 1 + Int((v - c.tlo) / 0.1);
        c.pointClass.push_back(static_cast<int>(std::clamp(k, 1.0, static_cast<double>(classes))));
    }
    return c;
}

std::string ColouredVrmlText(const PolygonFile& poly, const std::vector<XYZPoint>& points,
                             const std::vector<double>& t,
                             const std::vector<std::int64_t>& vertexPoint,
                             const ColouredVrmlOptions& o) {
    std::string out;
    // A rough allowance of 40 characters per number line or face line, used only to reserve space.
    out.reserve((points.size() + poly.vertices.size()) * 40 + poly.faces.size() * 40);
    auto line = [&](std::string_view s) {
        out += s;
        out += "\r\n";
    };
    // When colouring, any saved line beginning "color" is left out, because a new colour node is
    // written below.
    auto block = [&](const std::vector<std::string>& lines) {
        for (const auto& l : lines)
            if (!(o.coloured && Begins(l, "color"))) line(l);
    };
    auto numbers = [&](const XYZPoint& p) {
        line(FormatGeneral(p.x) + " " + FormatGeneral(p.y) + " " + FormatGeneral(p.z) + ",");
    };
    // The classes are made before anything is added to `out`, so a refusal of `t` comes before any
    // text is built.
    const ColourClasses classes = o.coloured ? MakeColourClasses(t, o.pointsFile) : ColourClasses{};

    block(poly.blockA);
    // With onlyPolygonPoints, the scanned points are written as the vertex list and the faces
    // index points. Otherwise the polygon file's own vertices stay and the faces keep their
    // indices.
    for (const auto& p : o.onlyPolygonPoints ? points : poly.vertices)
        numbers(p);
    // Closes the vertex list whose opening line ended blockA.
    line("          ]");
    block(poly.blockB);
    std::vector<const std::array<std::int64_t, 3>*> kept;
    // Only faces whose three corners all have a point are kept; FacesLeftOut accounts for the
    // rest.
    for (const auto& f : poly.faces)
        if (vertexPoint[static_cast<std::size_t>(f[0])] &&
            vertexPoint[static_cast<std::size_t>(f[1])] &&
            vertexPoint[static_cast<std::size_t>(f[2])])
            kept.push_back(&f);
    auto corner = [&](std::int64_t v) {
        // vertexPoint is 1-based, so subtracting 1 gives the point's 0-based place in the written
        // list.
        return o.onlyPolygonPoints ? vertexPoint[static_cast<std::size_t>(v)] - 1 : v;
    };
    for (const auto* f : kept)
        line(std::to_string(corner((*f)[0])) + "," + std::to_string(corner((*f)[1])) + "," +
             std::to_string(corner((*f)[2])) + ",-1");
    line("        ]");
    if (o.coloured) {
        line("        color Color { color [ ");
        for (const auto& c : classes.rgb)
            line(FormatGeneral(c[0]) + " " + FormatGeneral(c[1]) + " " + FormatGeneral(c[2]) + ",");
        line("          ]");
        line("        }");
        line("        colorPerVertex TRUE");
        line("        colorIndex [ ");
        // A corner's colour index is its point's class made 0-based to index the colour list. It
        // is reached only for kept faces, whose corners all have a point.
        auto cls = [&](std::int64_t v) {
            return std::to_string(classes.pointClass[static_cast<std::size_t>(
                                      vertexPoint[static_cast<std::size_t>(v)] - 1)] -
                                  1);
        };
        for (const auto* f : kept)
            line(cls((*f)[0]) + "," + cls((*f)[1]) + "," + cls((*f)[2]) + ",-1");
        line("        ]");
    }
    for (const auto& l : poly.blockC)
        line(Begins(l, "solid") ? std::string_view("        solid FALSE") : std::string_view(l));
    return out;
}

}  // namespace orv
