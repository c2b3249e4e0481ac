/*
 * Reads a Picza text file into its x and y steps, its window and its scan lines of points. It
 * derives the window's node counts from these and turns the scan into comma point text scaled by a
 * unit, in three ways: shifted to the window, filled onto every node, or raw. PiczaFromNodes goes
 * the other way, writing grid nodes out as Picza text. Every failure while reading is a UserError
 * naming the file.
 */
#include "convert/picza.h"

#include <cmath>

#include "convert/pointconvert.h"
#include "platform/core/errors.h"
#include "shared/linereader.h"
#include "shared/numberline.h"
#include "shared/numtext.h"

namespace orv {

namespace {

[[noreturn]] void Bad(const std::string& path, const std::string& what) {
    throw UserError("The Picza file \"" + path + "\" " + what);
}

bool Whole(double v) {
    return std::floor(v) == v;
}

}  // namespace

PiczaScan ReadPicza(const std::string& path) {
    PiczaScan s;
    LineReader in(path, "Picza file");
    std::string_view line;
    auto need = [&](const char* what) {
        if (!in.Next(line)) Bad(path, std::string("ends before ") + what + ".");
    };
    for (int k = 1; k <= 7; ++k) {
        need("the end of its header");
        if (k == 3) s.X = Val(line);
        if (k == 5) s.Y = Val(line);
    }
    // The negated comparisons also refuse a NaN step, not just zero or negative ones.
    if (!(s.X > 0) || !(s.Y > 0)) Bad(path, "gives no positive x and y steps on lines 3 and 5.");
    // Any lines before the exact "W" line are skipped; running out of lines throws through `need`.
    do
        need("its \"W\" line");
    while (line != "W");
    need("its window");
    double w[4];
    if (LeadingNumbers(line, w, 4) != 4) Bad(path, "has no window of four numbers after \"W\".");
    s.W1 = w[0], s.W2 = w[1], s.W3 = w[2], s.W4 = w[3];
    // Equal minima and maxima pass, giving a window one node wide.
    if (!(s.W3 >= s.W1) || !(s.W4 >= s.W2))
        Bad(path, "has a window whose maxima lie below its minima.");
    do
        need("its first scan line (\"S\")");
    while (line != "S");
    // Tokens: "S" starts a scan line, "E" ends the data, anything else is a point x
    // (an "A" token loses its first two characters), followed by y and z.
    s.lines.emplace_back();
    std::vector<std::string> pending;  // tokens of the point being read
    bool ended = false;
    while (!ended && in.Next(line)) {
        std::size_t p = 0;
        while (p < line.size()) {
            // Commas, spaces and tabs all separate tokens, and a run of them counts as one
            // separator.
            while (p < line.size() && (line[p] == ',' || line[p] == ' ' || line[p] == '\t'))
                ++p;
            if (p >= line.size()) break;
            std::size_t q = p;
            while (q < line.size() && line[q] != ',' && line[q] != ' ' && line[q] != '\t')
                ++q;
            std::string tok(line.substr(p, q - p));
            p = q;
            // An "S" or "E" is refused while x, y and z are only partly read, so a point never
            // spans a scan line break.
            if ((tok == "E" || tok == "S") && !pending.empty())
                Bad(path, "ends a point within its x, y and z (line " +
                              std::to_string(in.LineNumber()) + ").");
            if (tok == "E") {
                ended = true;
                break;
            }
            // Two "S" tokens in a row leave an empty scan line in `s.lines`.
            if (tok == "S") {
                s.lines.emplace_back();
                continue;
            }
            // Only a point's first token is stripped: "AB12.5" becomes "12.5", and "A" or "AB"
            // becomes empty.
            if (pending.empty() && tok[0] == 'A') tok = tok.size() > 2 ? tok.substr(2) : "";
            pending.push_back(tok);
            if (pending.size() == 3) {
                double v[3];
                for (int k = 0; k < 3; ++k)
                    if (!ParseNumberField(pending[static_cast<std::size_t>(k)], v[k]))
                        Bad(path, "holds \"" + pending[static_cast<std::size_t>(k)] +
                                      "\" where a number belongs (line " +
                                      std::to_string(in.LineNumber()) + ").");
                s.lines.back().push_back({v[0], v[1], v[2]});
                pending.clear();
            }
        }
    }
    // Nothing after the first "E" is read.
    if (!ended) Bad(path, "ends without its closing \"E\".");
    if (!pending.empty()) Bad(path, "ends its data within a point.");
    return s;
}

std::string PiczaPointCsv(const PiczaScan& s, double unit) {
    std::string out;
    for (std::size_t l = 0; l < s.lines.size(); ++l) {
        // Scan lines are joined with CRLF. Each point is shifted so the window minimum lands at 0,
        // then scaled by `unit`.
        if (l > 0) out += "\r\n";
        std::vector<XYZPoint> pts;
        for (const auto& p : s.lines[l])
            pts.push_back({p.x * unit - s.W1 * unit, p.y * unit - s.W2 * unit, p.z * unit});
        out += CommaPointLines(pts);
    }
    return out;
}

int PiczaColumns(const PiczaScan& s) {
    // For example, with W1 = 0 and W3 = 10: X = 2.5 gives n = 4 and 5 columns, while X = 3 gives n
    // ≈ 3.33 and floor 3 + 2 = 5 columns, the last lying beyond W3.
    const double n = (s.W3 - s.W1) / s.X;
    return static_cast<int>(Whole(n) ? n + 1 : std::floor(n) + 2);
}

int PiczaRows(const PiczaScan& s) {
    const double n = (s.W4 - s.W2) / s.Y;
    return static_cast<int>(Whole(n) ? n + 1 : std::floor(n) + 2);
}

std::string PiczaFullCsv(const PiczaScan& s, double unit) {
    const int nc = PiczaColumns(s), nr = PiczaRows(s);
    auto xn = [&](int c) { return s.W1 + (c - 1) * s.X; };
    auto yn = [&](int r) { return s.W2 + (r - 1) * s.Y; };
    static const std::vector<XYZPoint> none;
    auto line = [&](int r) -> const std::vector<XYZPoint>& {
        return r <= static_cast<int>(s.lines.size()) ? s.lines[static_cast<std::size_t>(r - 1)]
                                                     : none;
    };
    // `held` carries the last z from one node to the next and across rows, so an unmatched node
    // takes the z of the last point placed.
    double held = 0;  // afresh for every conversion
    std::vector<XYZPoint> grid;
    grid.reserve(static_cast<std::size_t>(nc) * static_cast<std::size_t>(nr));
    auto put = [&](double x, double y, double z) {
        grid.push_back({x * unit, y * unit, z * unit});
    };
    // Rows 1 to nr−1 search their scan line; the last row is handled separately below.
    for (int r = 1; r < nr; ++r) {
        const auto& P = line(r);
        const int count = static_cast<int>(P.size());
        auto pt = [&](int k) -> const XYZPoint& { return P[static_cast<std::size_t>(k - 1)]; };
        int k = 1;
        for (int c = 1; c <= nc; ++c) {
            for (;;) {
                // The search stops at the scan line's last point.
                if (k + 1 <= count && pt(k + 1).x <= xn(c)) ++k;
                if (k <= count && !Whole((pt(k).x - s.W1) / s.X) && k != count) {
                    ++k;
                    continue;
                }
                break;
            }
            // Only a point lying exactly on the node, in both x and y, gives its own z; the
            // comparison is exact.
            if (k <= count && pt(k).x == xn(c) && pt(k).y == yn(r)) {
                put(pt(k).x, pt(k).y, pt(k).z);
                held = pt(k).z;
            } else {
                put(xn(c), yn(r), held);
            }
        }
    }
    const auto& P = line(nr);
    const int count = static_cast<int>(P.size());
    int k = 1;
    for (int c = 1; c <= nc; ++c, ++k) {
        // The first column always takes the line's first point, placed at the last row's y. Later
        // columns pair point k with column k.
        if (k <= count && (c == 1 || (P[static_cast<std::size_t>(k - 1)].x == xn(c) &&
                                      P[static_cast<std::size_t>(k - 1)].y == yn(nr)))) {
            const XYZPoint& p = P[static_cast<std::size_t>(k - 1)];
            put(p.x, yn(nr), p.z);
            held = p.z;
        } else {
            put(xn(c), yn(nr), held);
        }
    }
    return CommaPointLines(grid);
}

std::string PiczaPartCsv(const PiczaScan& s, double unit) {
    std::vector<XYZPoint> pts;
    // Only the first nr scan lines are kept, unshifted but scaled.
    const std::size_t nr = static_cast<std::size_t>(PiczaRows(s));
    for (std::size_t l = 0; l < s.lines.size() && l < nr; ++l)
        for (const auto& p : s.lines[l])
            pts.push_back({p.x * unit, p.y * unit, p.z * unit});
    return CommaPointLines(pts);
}

std::string PiczaFromNodes(const NodeMatrix& m, double k) {
    // Node (1,1) is the origin, and the steps come from nodes (2,1) and (1,2), so at least two
    // columns and two rows are needed.
    const double x0 = m.at(1, 1).x, y0 = m.at(1, 1).y;
    const double dx = std::fabs(RoundHalfEven(m.at(2, 1).x, 4) - x0);
    const double dy = std::fabs(m.at(1, 2).y - y0);
    // Starting at −100000 means any larger node coordinate replaces the start value.
    double xmax = -100000, ymax = -100000;
    for (const auto& p : m.nodes) {
        xmax = std::max(xmax, p.x);
        ymax = std::max(ymax, p.y);
    }
    std::string out;
    auto line = [&](const std::string& l) {
        out += l;
        out += "\r\n";
    };
    // The step lines are k times the node spacing. The window runs from 0,0 to k × xmax and k ×
    // ymax, each floored.
    for (const std::string& l :
         {std::string("VERSION=5"), std::string("X"), FormatGeneral(k * dx), std::string("Y"),
          FormatGeneral(k * dy), std::string("Z"), std::string("0"), std::string("D"),
          std::string("0"), std::string("B"), std::string("0"), std::string("W"),
          "0,0," + FormatGeneral(std::floor(k * xmax)) + "," + FormatGeneral(std::floor(k * ymax)),
          std::string("T"), std::string("7030"), std::string("10:10:00"),
          std::string("RendObjColor=16776960"), std::string("RendBkColor=16777215"),
          std::string("CustomColors")})
        line(l);
    for (int i = 0; i < 16; ++i)
        line("FFFFFF");
    for (const char* l :
         {"EyeRot=-20.000000,0.000000,0.000000", "Rot=0.000000,0.000000,0.000000", "L", "210"})
        line(l);
    // Coordinates become whole counts, rounded half-even: with k = 40, x = 0.5 becomes 20. A z
    // above 1e37 is written as 0.
    auto W = [&](double v) { return std::to_string(CLngHalfEven(v * k)); };
    // Each grid row becomes one "S" scan line, with the nodes taken across the columns in order.
    for (int r = 1; r <= m.R; ++r) {
        line("S");
        for (int c = 1; c <= m.C; ++c) {
            const XYZPoint& p = m.at(c, r);
            line(W(p.x) + "," + W(p.y) + "," + W(p.z > 1e37 ? 0 : p.z));
        }
    }
    for (const char* l : {"E", "FaceColor", "0,1,FFFFFF", "E"})
        line(l);
    return out;
}

}  // namespace orv
