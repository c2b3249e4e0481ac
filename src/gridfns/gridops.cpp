/*
 * Turns the batch tools' typed texts and grid statistics into what the engine and the disk need:
 * output names built from S and a suffix, grid-math formulas, node boxes for extraction, rounded
 * lattices for regridding, and CSV tables of surface areas and slope or aspect histograms. The
 * functions here call no engine and keep no changing state. The run functions in surffns_run.cpp
 * read a grid's statistics or points, pass them in, and hand the results to the engine calls.
 * WriteXYZPointText is the one function that reads and writes files.
 */
#include "gridfns/gridops.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <sstream>

#include "platform/core/errors.h"
#include "shared/cornerbox.h"
#include "shared/files.h"
#include "shared/numtext.h"
#include "shared/textio.h"

namespace orv {

namespace {

// Removes only spaces and tabs, not other whitespace, so a typed " 5 " becomes "5" in a tag.
std::string WithoutBlanks(std::string s) {
    s.erase(std::remove_if(s.begin(), s.end(), [](char ch) { return ch == ' ' || ch == '\t'; }),
            s.end());
    return s;
}

// Drops the last four characters, meant for an extension such as ".grd": "a.grd" gives "a". A name
// of four characters or fewer gives an empty string, not the name itself.
std::string LessExt4(const std::string& name) {
    return name.size() > 4 ? name.substr(0, name.size() - 4) : std::string{};
}

}  // namespace

// ---- compare, rezero, surface areas

std::string CompareFunction(bool maximum) {
    return maximum ? "C=max(A,B)" : "C=min(A,B)";
}

std::string CompareOutName(const std::string& S, const std::string& tag) {
    return S + tag + ".grd";
}

std::string UnpairedGridMessage(const std::string& fullName) {
    return "The last grid listed, " + fullName +
           ", has no partner to compare it with and was skipped. List the grids in pairs, "
           "each grid before its partner.";
}

std::string RezeroOutName(const std::string& S) {
    return S + "rz.grd";
}

// Subtracting the minimum makes the lowest node 0; a minimum of 12.5 gives "C = A - 12.5".
std::string RezeroFunction(double zmin) {
    return "C = A - " + FormatGeneral(zmin);
}

std::string SATableName(const std::string& dirWithSep) {
    return dirWithSep + "00SAallresults.csv";
}

// The six column titles line up with SATableRow's base name and its five results.
std::string SATableHeader() {
    std::ostringstream o;
    WriteForm w(o);
    w.Text("File")
        .Text("Positive_Planar_Area_[Cut]")
        .Text("Negative_Planar_Area_[Fill]")
        .Text("Positive_Surface_Area_[Cut]")
        .Text("Negative_Surface_Area_[Fill]")
        .Text("Blanked_Planar_Area")
        .EndLine();
    return o.str();
}

std::string SATableRow(const std::string& base, const std::vector<double>& r) {
    std::ostringstream o;
    WriteForm w(o);
    w.Text(base);
    // k runs over the 1-based positions 5 to 9, so r[4] to r[8] are written. r.at throws
    // std::out_of_range when the volume gave fewer than nine results.
    for (std::size_t k = 5; k <= 9; ++k)
        w.Plain(r.at(k - 1));
    w.EndLine();
    return o.str();
}

// ---- extract

NodeBox BoxFromCorners(const GridStats& g, double x1, double y1, double x2, double y2) {
    // The corners become node indices on the grid's own lattice of origin, spacing and counts,
    // with the row count converted to int.
    const NodeLattice lattice{g.GridXMin, g.GridXInt,    g.GridYMin,
                              g.GridYInt, g.GridNumCols, static_cast<int>(g.GridNumRows)};
    return NodesBetweenCorners({x1, y1}, {x2, y2}, lattice, CornerClamp::ToGrid);
}

std::optional<NodeBox> UnblankedBox(const std::vector<double>& z, int cols, int rows) {
    int cFirst = 0, cLast = 0, rFirst = 0, rLast = 0;
    // Rows are scanned in ascending order, so rFirst is set once, at the first row with an
    // unblanked node, and rLast moves on to the last such row. Columns take the minimum and
    // maximum over all rows. 0 means none found, since nodes count from 1.
    for (int r = 1; r <= rows; ++r)
        for (int c = 1; c <= cols; ++c) {
            const std::size_t k = static_cast<std::size_t>(r - 1) * cols + (c - 1);
            // A position beyond the end of z counts as blanked, and so does NaN, because !(z <
            // 1e38) is true for it.
            if (k >= z.size() || !(z[k] < 1e38)) continue;
            if (cFirst == 0 || c < cFirst) cFirst = c;
            if (c > cLast) cLast = c;
            if (rFirst == 0) rFirst = r;
            rLast = r;
        }
    if (cFirst == 0) return std::nullopt;
    // The box grows three nodes each way and is cut at the grid's edges. With 10 columns and 8
    // rows, and unblanked nodes in columns 2 to 6 and rows 4 to 5, the box is columns 1 to 9 and
    // rows 1 to 8.
    return NodeBox{std::max(1, cFirst - 3), std::max(1, rFirst - 3), std::min(cols, cLast + 3),
                   std::min(rows, rLast + 3)};
}

bool BoxFits(const NodeBox& b, const GridStats& g) {
    // c2 - c1 >= 1 asks for at least two nodes on each side; an inverted box fails here too.
    return b.c1 >= 1 && b.r1 >= 1 && b.c2 <= g.GridNumCols && b.r2 <= g.GridNumRows &&
           b.c2 - b.c1 >= 1 && b.r2 - b.r1 >= 1;
}

std::optional<ExtractStep> FactorStep(const std::string& factorText) {
    // Rounding goes halves to even, so "2.5" gives a step of 2 while the suffix keeps the text as
    // typed: "rf2.5". The negated test also refuses NaN, and the cap keeps the cast to int in
    // range.
    const double f = RoundHalfEven(Val(factorText), 0);
    if (!(f >= 1) || f > 32767) return std::nullopt;
    return ExtractStep{static_cast<int>(f), "rf" + factorText};
}

std::optional<ExtractStep> MaxNodesStep(const std::string& maxText, const NodeBox& box) {
    const double m = Val(maxText);
    if (!(m >= 1)) return std::nullopt;  // below 1 the step would pass the whole grid
    // n is the longer side counted in node intervals, not in nodes.
    const int n = std::max(box.c2 - box.c1, box.r2 - box.r1);
    if (m >= n) return ExtractStep{1, ""};
    // A box over columns 1 to 101 (n = 100) with "Max no." 30 gives Int(100 / 30) + 1 = 4 and the
    // suffix "rm30". A value of 100 or more gives step 1 and no suffix.
    return ExtractStep{static_cast<int>(Int(n / m)) + 1, "rm" + maxText};
}

// ---- fix resolution

FixedGeometry FixResolution(const GridStats& g) {
    FixedGeometry f;
    f.cols = g.GridNumCols;
    f.rows = static_cast<int>(g.GridNumRows);
    // The far edges come from the rounded origin and spacing, not from the stored maxima, so the
    // lattice ends on a node. An x minimum of 0.0004 and a spacing of 0.9996 over 11 columns give
    // x0 0, dx 1 and x1 10.
    f.x0 = RoundHalfEven(g.GridXMin, 3);
    f.dx = RoundHalfEven(g.GridXInt, 3);
    f.x1 = f.x0 + f.dx * (f.cols - 1);
    f.y0 = RoundHalfEven(g.GridYMin, 3);
    f.dy = RoundHalfEven(g.GridYInt, 3);
    f.y1 = f.y0 + f.dy * (f.rows - 1);
    return f;
}

std::string FixResOutName(const std::string& S) {
    return S + "fixres.grd";
}

std::size_t WriteXYZPointText(const std::string& exportPath, const std::string& outPath) {
    const NumberList list = ReadNumberListFile(exportPath);
    // An unreadable export throws before anything is written, and names the bad line when the
    // reader reports one.
    if (!list.ok)
        throw UserError("The XYZ export " + exportPath + " cannot be read" +
                        (list.badLine > 0 ? " (line " + std::to_string(list.badLine) + ")" : "") +
                        ".");
    std::ostringstream o;
    WriteForm w(o);
    std::size_t n = 0;
    // The export is read as flat triples of x, y and z. One or two trailing numbers that do not
    // make a full triple are ignored.
    for (std::size_t k = 0; k + 2 < list.values.size(); k += 3) {
        const double z = list.values[k + 2];
        // Blanked nodes, NaN and any z from 1e37 up are left out of both the text and the count.
        if (!(z < 1e37)) continue;
        w.Plain(list.values[k]).Plain(list.values[k + 1]).Plain(z).EndLine();
        ++n;
    }
    WriteWholeFile(outPath, o.str(), "point file");
    return n;
}

// ---- regrid at exact resolution

std::optional<int> ExactNodeCount(const std::string& text) {
    // The text names folders and files as typed; what would leave the folder, or cannot
    // stand in a file name, is refused.
    for (const char ch : text)
        if (static_cast<unsigned char>(ch) < 0x20 || std::strchr("\\/:*?\"<>|", ch))
            return std::nullopt;
    // The characters are checked before the number. " 150.5" rounds to 150 and keeps its leading
    // blank in the names, while "1" is refused. The negated test rejects NaN, and the cap keeps
    // the cast to int in range.
    const double n = RoundHalfEven(Val(text), 0);
    if (!(n >= 2) || n > kMaxExactNodes) return std::nullopt;
    return static_cast<int>(n);
}

std::optional<ExactGeometry> ExactLattice(double xmin, double xmax, double ymin, double ymax, int N,
                                          ExactSide side) {
    const double xe = xmax - xmin, ye = ymax - ymin;
    if (N < 2) return std::nullopt;
    ExactGeometry g;
    // Cols, and RowsCols when the x extent is the longer, give x the N nodes; Rows and ties give
    // them to y. The other side's count is its extent divided by the spacing, rounded.
    const bool onX = side == ExactSide::Cols || (side == ExactSide::RowsCols && xe > ye);
    if (onX) {
        g.cols = N;
        // With x 0 to 100, y 0 to 50 and N 101 on x, the spacing rounds to 1, xmax stays 100 and
        // the rows come to 50.
        g.spacing = RoundHalfEven(xe / (N - 1), 3);
        if (!(g.spacing > 0)) return std::nullopt;
        // The far edge is recomputed from the rounded spacing, so it can differ from the points'
        // maximum by the rounding.
        g.xmax = xmin + (N - 1) * g.spacing;
        const double rows = RoundHalfEven(ye / g.spacing, 0);
        // The cap of 1e6 keeps the cast to int in range; NaN fails the negated test.
        if (!(rows >= 2) || rows > 1e6) return std::nullopt;
        g.rows = static_cast<int>(rows);
        g.ymax = ymin + (g.rows - 1) * g.spacing;
    } else {
        g.rows = N;
        g.spacing = RoundHalfEven(ye / (N - 1), 3);
        // With a y extent of 0.01 and N 4, 3 decimals give 0.003, which is below 0.005, so 5
        // decimals give 0.00333 instead.
        if (side == ExactSide::RowsCols && g.spacing < 0.005)
            g.spacing = RoundHalfEven(ye / (N - 1), 5);
        if (!(g.spacing > 0)) return std::nullopt;
        g.ymax = ymin + (N - 1) * g.spacing;
        const double cols = RoundHalfEven(xe / g.spacing, 0);
        if (!(cols >= 2) || cols > 1e6) return std::nullopt;
        g.cols = static_cast<int>(cols);
        g.xmax = xmin + (g.cols - 1) * g.spacing;
    }
    return g;
}

std::optional<std::string> RowBlankingName(const std::string& S) {
    // The test reads the three characters starting six from the end. "rowb-s01x" has "b-s" there
    // and gives "rowblnpts.bln". A name shorter than six characters gives none.
    if (S.size() < 6 || S.compare(S.size() - 6, 3, "b-s") != 0) return std::nullopt;
    return S.substr(0, S.size() - 6) + "blnpts.bln";
}

ExactNames ExactOutputNames(const std::string& dir, const std::string& base,
                            const std::string& ntext) {
    ExactNames n;
    // dir must already end with a separator. With ntext "150" and base "site", the grid is dir,
    // "150_grd", a separator, then "site150.grd".
    n.gridFolder = dir + ntext + "_grd" + PathSep();
    n.grid = n.gridFolder + base + ntext + ".grd";
    n.blankedFolder = dir + ntext + "b_grd" + PathSep();
    n.blanked = n.blankedFolder + base + ntext + "b.grd";
    n.pointsFolder = dir + ntext + "b_dat" + PathSep();
    n.points = n.pointsFolder + base + ntext + "b.dat";
    return n;
}

// ---- process

std::string ProcessOutName(const std::string& S, ProcessChoice c, const std::string& minSlopeText,
                           bool v6) {
    switch (c) {
        case ProcessChoice::MirrorX:
            return S + "mx.grd";
        case ProcessChoice::MirrorY:
            return S + "my.grd";
        case ProcessChoice::MirrorZ:
            return S + "mz.grd";
        case ProcessChoice::Rotate90:
            return S + "r90.grd";
        case ProcessChoice::Rotate180:
            return S + "r180.grd";
        case ProcessChoice::Rotate270:
            return S + "r270.grd";
        case ProcessChoice::Slope:
            return S + "ts.grd";
        case ProcessChoice::Aspect:
            // The minimum slope's text goes into the aspect name only when v6 is false; slope
            // names never carry it.
            return S + "ta" + (v6 ? std::string{} : minSlopeText) + ".grd";
        case ProcessChoice::Inverse:
            return S + "inv.grd";
        case ProcessChoice::Mould:
            return S + "mr.grd";
    }
    // Reached only for a value outside the listed choices, which gets an empty name.
    return {};
}

std::string TerrainTableName(const std::string& outGrid) {
    return LessExt4(outGrid) + "results.csv";
}

std::string MirrorZFunction(double zmax, double zmin) {
    // zmax - A + zmin swaps the ends of the range. With zmin 2 and zmax 10, a node at 10 becomes 2
    // and one at 2 becomes 10.
    return "C=" + FormatPlain(zmax) + "-" + "A +" + FormatPlain(zmin);
}

std::vector<std::uint32_t> TerrainCounts(const std::vector<double>& values, double w, int n,
                                         bool aspect) {
    std::vector<std::uint32_t> counts(static_cast<std::size_t>(n), 0);
    for (const double v : values) {
        // Values below -w/2, NaN and infinities count nowhere; the negated form is what catches
        // NaN.
        if (!(v >= -w / 2) || !std::isfinite(v)) continue;
        // Shifting by w/2 centres bin k on (k - 1) w. With w 11.25, a value of 5 gives (5.625 + 5)
        // / 11.25 = 0.94, so k = 1.
        const double k = Int((w / 2 + v) / w) + 1;
        int bin;
        if (k <= n)
            bin = static_cast<int>(k);
        else if (aspect)
            bin = static_cast<int>(std::fmod(k - 1, n)) + 1;  // the circle closes at 360
        else
            bin = n;  // the steepest slopes up to 90
        ++counts[static_cast<std::size_t>(bin - 1)];
    }
    return counts;
}

std::string TerrainTable(const std::vector<double>& values, bool slope) {
    std::ostringstream o;
    WriteForm wf(o);
    double w = 11.25;
    // Each pass doubles the width, so aspect gets 32, 16, 8 and 4 bins of 11.25, 22.5, 45 and 90.
    // Slope stops after one block of 8 bins. The divisions are exact, so the cast to int loses
    // nothing.
    const int passes = slope ? 1 : 4;
    for (int p = 0; p < passes; ++p) {
        const int n = static_cast<int>((slope ? 90 : 360) / w);
        const auto counts = TerrainCounts(values, w, n, !slope);
        wf.Text("Bin").Text("Frequency").EndLine();
        // The label (k - 1) w is the centre of bin k, matching the shift in TerrainCounts.
        for (int k = 1; k <= n; ++k)
            wf.Text(TrimmedForm((k - 1) * w))
                .Text(TrimmedForm(counts[static_cast<std::size_t>(k - 1)]))
                .EndLine();
        // An empty CR LF line ends each block.
        o << "\r\n";
        w *= 2;
    }
    if (slope) {
        std::string mean, sd;
        const std::size_t m = values.size();
        // The SD divides by m - 1, so it needs two values. With one value only the mean is filled;
        // with none, both fields stay empty.
        if (m >= 1) {
            double sum = 0;
            for (const double v : values)
                sum += v;
            const double mu = sum / static_cast<double>(m);
            mean = TrimmedForm(mu);
            if (m >= 2) {
                double ss = 0;
                for (const double v : values)
                    ss += (v - mu) * (v - mu);
                sd = TrimmedForm(std::sqrt(ss / static_cast<double>(m - 1)));
            }
        }
        wf.Text("Mean Slope").Text("SD Slope").EndLine();
        wf.Text(mean).Text(sd).EndLine();
        o << "\r\n";
    }
    return o.str();
}

// ---- smoothing and curvature

const std::vector<PredefinedFilter>& PredefinedFilters() {
    // Each number is passed to the engine as the filter. 5 is not listed; RunSmooth passes 5 with
    // the window's own kernel.
    static const std::vector<PredefinedFilter> filters = {
        {"Moving average (nxn)", 1}, {"Distance weighting (nxn)", 2}, {"Inverse distance (nxn)", 3},
        {"Gaussian LP (nxn)", 4},    {"5 node + average (5x5)", 6},   {"5 node x average (5x5)", 7},
        {"9 node average (3x3)", 8}, {"Gaussian (3x3)", 9},           {"Low pass 1 (3x3)", 10},
        {"Low pass 2 (3x3)", 11},    {"Low pass 3 (3x3)", 12},        {"High pass 1 (3x3)", 14},
        {"High pass 2 (3x3)", 15},   {"High pass 3 (3x3)", 16},
    };
    return filters;
}

std::string PredefinedTag(const std::string& item, const std::string& nText,
                          const std::string& wText, const std::string& cwText) {
    const std::string n = WithoutBlanks(nText), w = WithoutBlanks(wText),
                      cw = WithoutBlanks(cwText);
    int number = 0;
    // The item text selects the number. An unknown item leaves 0 and falls through to the empty
    // tag.
    for (const auto& f : PredefinedFilters())
        if (item == f.item) number = f.number;
    switch (number) {
        case 1:
            return "_fa" + n;
        case 2:
            return "_fd" + n + "," + w;
        // For "Inverse distance (nxn)" with the texts " 5", "2" and "10", the tag is "_fid5,2,10".
        case 3:
            return "_fid" + n + "," + w + "," + cw;
        case 4:
            return "_glp" + n + "," + w;
        case 6:
            return "_5n+";
        case 7:
            return "_5nx";
        case 8:
            return "_9na";
        case 9:
            return "_glp3";
        case 10:
            return "_lp1";
        case 11:
            return "_lp2";
        case 12:
            return "_lp3";
        case 14:
            return "_hp1";
        case 15:
            return "_hp2";
        case 16:
            return "_hp3";
        default:
            return {};
    }
}

std::string OwnKernelTag(double n, double w) {
    return "_fwa" + FormatGeneral(n) + "," + FormatGeneral(w);
}

std::string WithPasses(const std::string& tag, double passes, const std::string& passesText) {
    // More than one pass adds "x" and the text without blanks: "_fa5" with 3 passes typed " 3"
    // becomes "_fa5x3". One pass, fewer, or NaN leaves the tag unchanged.
    return passes > 1 ? tag + "x" + WithoutBlanks(passesText) : tag;
}

std::string MatrixSmoothTag(double n) {
    // n 5 gives "5sm"; unlike the other tags, it has no leading underscore.
    return FormatGeneral(n) + "sm";
}

std::string CurvatureOutName(const std::string& smoothed) {
    // The step goes into the name: "site_fa5.grd" gives "site_fa5_curv10.grd".
    return LessExt4(smoothed) + "_curv" + std::to_string(kCurvatureStep) + ".grd";
}

}  // namespace orv
