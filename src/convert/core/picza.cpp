#include "convert/core/picza.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <system_error>

#include "convert/core/pointconvert.h"
#include "platform/core/errors.h"
#include "platform/core/memory.h"
#include "shared/linereader.h"
#include "shared/numberline.h"
#include "shared/numtext.h"

namespace orv {

namespace {

// Every read error goes through here, so each message begins with the file's path; [[noreturn]]
// lets callers end a branch with it.
[[noreturn]] void Bad(const std::string& path, const std::string& what) {
    throw UserError("The Picza file \"" + path + "\" " + what);
}

bool Whole(double v) {
    return std::floor(v) == v;
}

// Memory bounds of a read: the scan lines per byte of the file, and the Full CSV (its
// points and their text) or the grid per node of the window.
constexpr double kScanBytesPerFileByte = 12;
// At 100 bytes a node, a window of 1000 by 1000 nodes needs about 100 MB.
constexpr double kBytesPerNode = 100;
// Rows and columns beyond the scan's own, as a window may reach a little past the data.
constexpr double kWindowSlack = 100;

// Node count over [lo, hi] at `step`: one more node when the width is not whole; a real
// number, so that a count beyond every whole number can be refused before it is one.
double NodeCount(double lo, double hi, double step) {
    // Example: lo 0, hi 10, step 4 gives n = 2.5, not whole, so floor(2.5) + 2 = 4 nodes (0, 4, 8,
    // 12); hi 8 gives n = 2 and 3 nodes. An infinite n stays infinite, and CheckWindow refuses it
    // as not finite.
    const double n = (hi - lo) / step;
    return Whole(n) ? n + 1 : std::floor(n) + 2;
}

// The window against what the file holds: a header whose window or step would make a grid
// far beyond the scan (or beyond memory) is refused, naming the value at fault, before
// anything of that size is made.
void CheckWindow(const PiczaScan& s, const std::string& path, std::size_t windowLine,
                 std::uint64_t availableBytes) {
    std::size_t longest = 0;
    for (const auto& l : s.lines)
        longest = std::max(longest, l.size());
    const double nc = NodeCount(s.W1, s.W3, s.X), nr = NodeCount(s.W2, s.W4, s.Y);
    const std::string where = " (window on line " + std::to_string(windowLine) + ")";
    auto axis = [&](double n, const char* what, double lo, double hi, const char* lname,
                    const char* hname, const char* step, double stepValue, double held,
                    const char* heldText) {
        // A NaN count fails isfinite. A finite count passes when it is at most twice what the scan
        // holds plus the slack: 50 scan lines allow up to 200 rows.
        if (std::isfinite(n) && n <= 2 * held + kWindowSlack) return;
        Bad(path, "has a window of " + FormatGeneral(n) + " " + what + " (" + lname + " = " +
                      FormatGeneral(lo) + " to " + hname + " = " + FormatGeneral(hi) + where +
                      ", " + step + " " + FormatGeneral(stepValue) + ") while " + heldText + " " +
                      FormatGeneral(held) + ": the window or the " + step +
                      " in its header is wrong; nothing was converted.");
    };
    // Columns are weighed against the point count of the longest scan line, rows against the
    // number of scan lines.
    axis(nc, "columns", s.W1, s.W3, "W1", "W3", "x step (line 3)", s.X,
         static_cast<double>(longest), "its longest scan line holds");
    axis(nr, "rows", s.W2, s.W4, "W2", "W4", "y step (line 5)", s.Y,
         static_cast<double>(s.lines.size()), "its scan lines number");
    // Both counts are already bounded by the scan, so this product stays modest; an availableBytes
    // of 0 (not known) skips the memory test.
    const double need = nc * nr * kBytesPerNode;
    if (availableBytes > 0 && need > static_cast<double>(availableBytes))
        Bad(path, "has a window of " + FormatGeneral(nc) + " columns by " + FormatGeneral(nr) +
                      " rows" + where + "; its grid takes about " + Megabytes(need) +
                      " and only " + Megabytes(static_cast<double>(availableBytes)) +
                      " of memory is free. Close other programs; nothing was converted.");
}

}  // namespace

namespace {

PiczaScan ReadPiczaWithin(const std::string& path, std::uint64_t availableBytes);

}  // namespace

PiczaScan ReadPicza(const std::string& path, std::uint64_t availableBytes) {
    try {
        // A bad_alloc anywhere in reading or checking becomes NotEnoughMemory naming the file. The
        // estimate is 12 bytes per file byte, or 0 when the file's size cannot be read.
        return ReadPiczaWithin(path, availableBytes);
    } catch (const std::bad_alloc&) {
        // Memory that runs out all the same, after the check let the file through.
        std::error_code ec;
        const double bytes = static_cast<double>(std::filesystem::file_size(path, ec));
        throw NotEnoughMemory(path, ec ? 0.0 : kScanBytesPerFileByte * bytes,
                              "Close other programs; nothing was converted.");
    }
}

namespace {

PiczaScan ReadPiczaWithin(const std::string& path, std::uint64_t availableBytes) {
    PiczaScan s;
    LineReader in(path, "Picza file");
    {
        // The scan lines take up to a dozen bytes of memory per byte of the file (a point
        // of three one-digit numbers takes 24).
        std::error_code ec;
        const double bytes = static_cast<double>(std::filesystem::file_size(path, ec));
        // Example: a 100 MB file needs up to 1.2 GB, so with 1 GB free it is refused before its
        // first line. When the size cannot be read, the test is skipped.
        if (!ec && availableBytes > 0 && kScanBytesPerFileByte * bytes > static_cast<double>(availableBytes))
            Bad(path, "holds " + Megabytes(bytes) + "; reading it takes up to " +
                          Megabytes(kScanBytesPerFileByte * bytes) + " and only " +
                          Megabytes(static_cast<double>(availableBytes)) +
                          " of memory is free. Close other programs; nothing was converted.");
    }
    std::string_view line;
    // Fetches the next line into `line`, or throws saying what the file ended before.
    auto need = [&](const char* what) {
        if (!in.Next(line)) Bad(path, std::string("ends before ") + what + ".");
    };
    for (int k = 1; k <= 7; ++k) {
        need("the end of its header");
        if (k == 3) s.X = Val(line);
        if (k == 5) s.Y = Val(line);
    }
    // Written negated so that a NaN step is refused as well as zero or a negative one.
    if (!(s.X > 0) || !(s.Y > 0)) Bad(path, "gives no positive x and y steps on lines 3 and 5.");
    // Lines are skipped until one is exactly "W"; the window is the line after it.
    do
        need("its \"W\" line");
    while (line != "W");
    need("its window");
    const std::size_t windowLine = in.LineNumber();
    double w[4];
    if (LeadingNumbers(line, w, 4) != 4) Bad(path, "has no window of four numbers after \"W\".");
    s.W1 = w[0], s.W2 = w[1], s.W3 = w[2], s.W4 = w[3];
    for (double v : w)
        if (!std::isfinite(v)) Bad(path, "has a window value that is not a finite number (line " + std::to_string(windowLine) + ").");
    // Equal minimum and maximum are allowed and give one node on that axis.
    if (!(s.W3 >= s.W1) || !(s.W4 >= s.W2))
        Bad(path, "has a window whose maxima lie below its minima.");
    // Everything between the window and the first "S" line is skipped.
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
            // Runs of commas, spaces and tabs count as one separator, so no empty token is made.
            while (p < line.size() && (line[p] == ',' || line[p] == ' ' || line[p] == '\t'))
                ++p;
            if (p >= line.size()) break;
            std::size_t q = p;
            while (q < line.size() && line[q] != ',' && line[q] != ' ' && line[q] != '\t')
                ++q;
            std::string tok(line.substr(p, q - p));
            p = q;
            if ((tok == "E" || tok == "S") && !pending.empty())
                Bad(path, "ends a point within its x, y and z (line " +
                              std::to_string(in.LineNumber()) + ").");
            if (tok == "E") {
                ended = true;
                break;
            }
            if (tok == "S") {
                s.lines.emplace_back();
                continue;
            }
            // Only the x token of a point is stripped of a leading "A". An "A" of one or two
            // characters becomes empty text, which ParseNumberField then judges.
            if (pending.empty() && tok[0] == 'A') tok = tok.size() > 2 ? tok.substr(2) : "";
            pending.push_back(tok);
            // Tokens are parsed only once three are held, so a bad x or y is reported with the
            // line number of the point's third token.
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
    // Text after "E" is never read.
    if (!ended) Bad(path, "ends without its closing \"E\".");
    if (!pending.empty()) Bad(path, "ends its data within a point.");
    // The window check runs last, against the whole scan.
    CheckWindow(s, path, windowLine, availableBytes);
    return s;
}

}  // namespace

PiczaScan ReadPicza(const std::string& path) {
    return ReadPicza(path, AvailableMemoryBytes());
}

std::string PiczaPointCsv(const PiczaScan& s, double unit) {
    std::string out;
    for (std::size_t l = 0; l < s.lines.size(); ++l) {
        if (l > 0) out += "\r\n";
        std::vector<XYZPoint> pts;
        for (const auto& p : s.lines[l])
            pts.push_back({p.x * unit - s.W1 * unit, p.y * unit - s.W2 * unit, p.z * unit});
        out += CommaPointLines(pts);
    }
    return out;
}

namespace {

int WholeCount(double n, const char* what) {
    // Written negated so NaN is refused. NodeCount returns n + 1 or floor(n) + 2, so a count that
    // passes is whole and the cast drops nothing.
    if (!(n >= 1 && n <= static_cast<double>(std::numeric_limits<int>::max())))
        throw UserError("The Picza window gives " + FormatGeneral(n) + " " + what +
                        ", which cannot be converted.");
    return static_cast<int>(n);
}

}  // namespace

int PiczaColumns(const PiczaScan& s) {
    return WholeCount(NodeCount(s.W1, s.W3, s.X), "columns");
}

int PiczaRows(const PiczaScan& s) {
    return WholeCount(NodeCount(s.W2, s.W4, s.Y), "rows");
}

std::string PiczaFullCsv(const PiczaScan& s, double unit) {
    const int nc = PiczaColumns(s), nr = PiczaRows(s);
    // Node positions, counted from 1: column c lies at W1 + (c - 1) X.
    auto xn = [&](int c) { return s.W1 + (c - 1) * s.X; };
    auto yn = [&](int r) { return s.W2 + (r - 1) * s.Y; };
    static const std::vector<XYZPoint> none;
    // Rows beyond the scan lines read as an empty line, so their nodes take the held height.
    auto line = [&](int r) -> const std::vector<XYZPoint>& {
        return r <= static_cast<int>(s.lines.size()) ? s.lines[static_cast<std::size_t>(r - 1)]
                                                     : none;
    };
    // The height of the last node that matched a point; it is local, so it starts at 0 for each
    // call.
    double held = 0;  // afresh for every conversion
    std::vector<XYZPoint> grid;
    grid.reserve(static_cast<std::size_t>(nc) * static_cast<std::size_t>(nr));
    auto put = [&](double x, double y, double z) {
        grid.push_back({x * unit, y * unit, z * unit});
    };
    // All rows but the last are resampled here; the last row below pairs points with nodes by
    // position.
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
            // A node takes the point only when both x and y equal it exactly. Example: X = 4, W1 =
            // 0, and points at x 0, 4, 8 on the row's y fill nodes 0, 4 and 8 with their z.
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
    // The kth point goes to the kth node without a search. Column 1 takes the first point whatever
    // its x, keeping that x but using the node's y.
    for (int c = 1; c <= nc; ++c, ++k) {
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
    // Scan lines beyond the row count are dropped; coordinates are not shifted by the window.
    const std::size_t nr = static_cast<std::size_t>(PiczaRows(s));
    for (std::size_t l = 0; l < s.lines.size() && l < nr; ++l)
        for (const auto& p : s.lines[l])
            pts.push_back({p.x * unit, p.y * unit, p.z * unit});
    return CommaPointLines(pts);
}

std::string PiczaFromNodes(const NodeMatrix& m, double k) {
    // The origin comes from node (1, 1), the x step from node (2, 1) with its x rounded to 4
    // places, and the y step from node (1, 2).
    const double x0 = m.at(1, 1).x, y0 = m.at(1, 1).y;
    const double dx = std::fabs(RoundHalfEven(m.at(2, 1).x, 4) - x0);
    const double dy = std::fabs(m.at(1, 2).y - y0);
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
    // Example with k = 40: a 0.05 mm step is written as 2, and an xmax of 10 mm gives a window
    // maximum of 400; the window always starts at 0,0.
    for (const std::string& l :
         {std::string("VERSION=5"), std::string("X"), FormatGeneral(k * dx), std::string("Y"),
          FormatGeneral(k * dy), std::string("Z"), std::string("0"), std::string("D"),
          std::string("0"), std::string("B"), std::string("0"), std::string("W"),
          "0,0," + FormatGeneral(std::floor(k * xmax)) + "," + FormatGeneral(std::floor(k * ymax)),
          std::string("T"), std::string("7030"), std::string("10:10:00"),
          std::string("RendObjColor=16776960"), std::string("RendBkColor=16777215"),
          std::string("CustomColors")})
        line(l);
    // Sixteen "FFFFFF" lines follow the "CustomColors" line.
    for (int i = 0; i < 16; ++i)
        line("FFFFFF");
    for (const char* l :
         {"EyeRot=-20.000000,0.000000,0.000000", "Rot=0.000000,0.000000,0.000000", "L", "210"})
        line(l);
    // Scaled values are rounded half to even: 0.0625 mm times 40 is 2.5, written as 2.
    auto scaled = [&](double v) { return std::to_string(CLngHalfEven(v * k)); };
    for (int r = 1; r <= m.R; ++r) {
        line("S");
        for (int c = 1; c <= m.C; ++c) {
            const XYZPoint& p = m.at(c, r);
            // A height above 1e37 marks a blank node and is written as 0.
            line(scaled(p.x) + "," + scaled(p.y) + "," + scaled(p.z > 1e37 ? 0 : p.z));
        }
    }
    for (const char* l : {"E", "FaceColor", "0,1,FFFFFF", "E"})
        line(l);
    return out;
}

}  // namespace orv
