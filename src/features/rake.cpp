/*
 * Does the geometry behind the rake-angle window: it turns the cusp area's points into the
 * occlusal vector's frame, judges whether the cusp folds over there, measures and derives node
 * spacing, reads the tooth length and fits rake lines along a slice. The cusp-area points are read
 * as a lattice written x fastest, with rows from the lowest y, and heights above kBlank mark blank
 * nodes. A slice's rows become a RakeProfile cut at the first blank. RakeFits then fits one line
 * per step of a RakePass built by FractionPass or MultiplePass, and RakeTableText writes those
 * lines out as a table.
 */
#include "features/rake.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <sstream>
#include <system_error>

#include "planes/planefit.h"
#include "planes/rotation.h"
#include "platform/core/errors.h"
#include "shared/files.h"
#include "shared/linereader.h"
#include "shared/numberline.h"
#include "shared/numtext.h"
#include "shared/textio.h"

namespace orv {

namespace {

// Every test here treats heights above this as blank (z > kBlank), so a blanked node is skipped,
// left unjudged or ends a profile.
constexpr double kBlank = 1.7e38;

// The nodes marked `away` on the rows x cols lattice of `nodes`, gathered into patches of
// neighbours (diagonals included), largest first (then by position, for a stable order).
std::vector<FoldPatch> FoldPatches(const std::vector<Vec3>& nodes, std::vector<char> away,
                                   size_t rows, size_t cols) {
    const auto inside = [&](long r, long c) {
        return r >= 0 && c >= 0 && r < static_cast<long>(rows) && c < static_cast<long>(cols);
    };
    const auto at = [&](long r, long c) {
        return static_cast<size_t>(r) * cols + static_cast<size_t>(c);
    };
    // Outside the outline: the blank nodes joined to the lattice's end through blank nodes
    // (side by side). A blank hole inside the area is not outside.
    std::vector<char> outside(nodes.size(), 0);
    std::vector<size_t> stack;
    const auto reach = [&](long r, long c) {
        if (!inside(r, c) || outside[at(r, c)] || !(nodes[at(r, c)].z > kBlank)) return;
        outside[at(r, c)] = 1;
        stack.push_back(at(r, c));
    };
    // Seeds the fill with the blank nodes on the lattice's border. The fill spreads only through
    // blank side neighbours, so a blank hole reached only diagonally, or only through heights,
    // stays inside.
    for (long r = 0; r < static_cast<long>(rows); ++r)
        for (long c = 0; c < static_cast<long>(cols); ++c)
            if (r == 0 || c == 0 || r + 1 == static_cast<long>(rows) ||
                c + 1 == static_cast<long>(cols))
                reach(r, c);
    while (!stack.empty()) {
        const size_t k = stack.back();
        stack.pop_back();
        const long r = static_cast<long>(k / cols), c = static_cast<long>(k % cols);
        reach(r - 1, c);
        reach(r + 1, c);
        reach(r, c - 1);
        reach(r, c + 1);
    }
    // Near the edge: outside the outline, or the lattice's end, within kFoldEdgeNodes.
    const auto nearEdge = [&](long r, long c) {
        for (long i = -kFoldEdgeNodes; i <= kFoldEdgeNodes; ++i)
            for (long j = -kFoldEdgeNodes; j <= kFoldEdgeNodes; ++j)
                if (!inside(r + i, c + j) || outside[at(r + i, c + j)]) return true;
        return false;
    };
    std::vector<FoldPatch> patches;
    // Each unvisited away node starts a patch. Clearing away[] as nodes are pushed keeps each node
    // in a single patch, and since away is taken by value the caller's marks stay as they were.
    for (size_t start = 0; start < away.size(); ++start) {
        if (!away[start]) continue;
        FoldPatch p;
        long alongEdge = 0;
        away[start] = 0;
        stack.push_back(start);
        while (!stack.empty()) {
            const size_t k = stack.back();
            stack.pop_back();
            const long r = static_cast<long>(k / cols), c = static_cast<long>(k % cols);
            ++p.nodes;
            p.x += nodes[k].x;
            p.y += nodes[k].y;
            if (nearEdge(r, c)) ++alongEdge;
            // Diagonal neighbours join a patch, unlike in the fill of the outside above.
            for (long i = -1; i <= 1; ++i)
                for (long j = -1; j <= 1; ++j) {
                    if (!inside(r + i, c + j)) continue;
                    const size_t n = static_cast<size_t>(r + i) * cols + static_cast<size_t>(c + j);
                    if (!away[n]) continue;
                    away[n] = 0;
                    stack.push_back(n);
                }
        }
        p.x /= static_cast<double>(p.nodes);
        p.y /= static_cast<double>(p.nodes);
        // A patch is at the edge when more than half its nodes are near the edge: 3 of 5 gives 6 >
        // 5 (true), while 2 of 4 gives 4 > 4 (false).
        p.atEdge = 2 * alongEdge > p.nodes;
        patches.push_back(p);
    }
    // The stable sort keeps patches of equal size in the order of their first node in the lattice
    // scan.
    std::stable_sort(patches.begin(), patches.end(),
                     [](const FoldPatch& a, const FoldPatch& b) { return a.nodes > b.nodes; });
    return patches;
}

}  // namespace

// Writes each non-blank point, turned by AlignToVector, as an x y z line and returns how many it
// wrote. The text is built in memory and written in one go, so an area with no height throws
// before any file is written.
long TranslateCuspArea(const std::string& areaPoints, const Vec3& occ, const std::string& outPath) {
    std::ostringstream s;
    WriteForm w(s);
    long count = 0;
    ForEachPoint(areaPoints, "cusp-area point file", ".", [&](const Vec3& p) {
        if (p.z > kBlank) return true;
        const Vec3 r = AlignToVector(p, occ);
        w.Num(r.x).Num(r.y).Num(r.z).EndLine();
        ++count;
        return true;
    });
    if (count == 0)
        throw UserError("The cusp-area point file " + areaPoints +
                        " holds no height: the digitised area lies off the surface. Digitise "
                        "the cusp area over the surface.");
    WriteWholeFile(outPath, s.str(), "translated point file");
    return count;
}

// Reads every node, blank ones too, so the row length can be found and each node's neighbours can
// be addressed by row and column.
CuspFold CountFacingAway(const std::string& areaPoints, const Vec3& occ) {
    std::vector<Vec3> nodes;
    ForEachPoint(areaPoints, "cusp-area point file", ".", [&](const Vec3& p) {
        nodes.push_back(p);
        return true;
    });
    // The engine writes every node, x fastest, rows from the lowest y: the first row
    // ends where y first changes.
    size_t cols = 0;
    // For example, y values 0,0,0,1,1,1 give cols 3 and rows 2. An empty file, or a count that is
    // not a multiple of cols, returns a fold with judged 0, which CuspFoldsOver never calls a
    // fold.
    while (cols < nodes.size() && nodes[cols].y == nodes[0].y)
        ++cols;
    CuspFold f;
    if (cols == 0 || nodes.size() % cols != 0) return f;  // not a lattice: nothing to judge
    const size_t rows = nodes.size() / cols;
    auto has = [&](size_t r, size_t c) { return !(nodes[r * cols + c].z > kBlank); };
    // The slope along one lattice direction from the neighbours that have heights:
    // central where both do, one-sided where one does.
    auto slope = [&](size_t r, size_t c, bool alongX, double& out) {
        const size_t n = alongX ? cols : rows;
        const size_t k = alongX ? c : r;
        auto at = [&](size_t j) -> const Vec3& {
            return alongX ? nodes[r * cols + j] : nodes[j * cols + c];
        };
        auto ok = [&](size_t j) { return alongX ? has(r, j) : has(j, c); };
        const bool lo = k > 0 && ok(k - 1), hi = k + 1 < n && ok(k + 1);
        if (!lo && !hi) return false;
        const Vec3& a = at(lo ? k - 1 : k);
        const Vec3& b = at(hi ? k + 1 : k);
        const double run = alongX ? b.x - a.x : b.y - a.y;
        if (!(run != 0)) return false;
        out = (b.z - a.z) / run;
        return true;
    };
    std::vector<char> away(nodes.size(), 0);
    for (size_t r = 0; r < rows; ++r)
        for (size_t c = 0; c < cols; ++c) {
            if (!has(r, c)) continue;
            double zx = 0, zy = 0;
            if (!slope(r, c, true, zx) || !slope(r, c, false, zy)) continue;
            ++f.judged;
            // The upward normal (-zx, -zy, 1) against the vector.
            if (-zx * occ.x - zy * occ.y + occ.z < 0) {
                ++f.facingAway;
                away[r * cols + c] = 1;
            }
        }
    f.patches = FoldPatches(nodes, away, rows, cols);
    return f;
}

// More than kMaxFacingAwayShare of the judged nodes must face away, strictly; an area with no
// judged node never folds.
bool CuspFoldsOver(const CuspFold& f) {
    return f.judged > 0 &&
           static_cast<double>(f.facingAway) > kMaxFacingAwayShare * static_cast<double>(f.judged);
}

std::string CuspFoldMessage(const CuspFold& f, const Vec3& occ) {
    std::string m = std::to_string(f.facingAway) + " of the cusp area's " +
                    std::to_string(f.judged) + " nodes face away from the occlusal vector (" +
                    FormatPattern(AngleFromZ(occ), "0.0") +
                    " degrees from +z): turned into its frame the cusp folds over itself, and "
                    "its grid would mix the two sheets, so the rake angles would be wrong. "
                    "Nothing was written.";
    // Where they lie: the largest patches, with their centres as the map shows them.
    constexpr size_t kShown = 3;
    long shownNodes = 0;
    // Up to kShown patches are described, largest first as FoldPatches sorted them. Every
    // facing-away node lies in some patch, so the remainder is facingAway less the nodes shown.
    for (size_t i = 0; i < f.patches.size() && i < kShown; ++i) {
        const FoldPatch& p = f.patches[i];
        // The first patch opens the sentence with the number of patches; later ones are joined by
        // semicolons.
        m += (i == 0 ? (f.patches.size() == 1
                            ? " They lie in one patch: "
                            : " They lie in " + std::to_string(f.patches.size()) + " patches: ")
                     : "; ") +
             std::to_string(p.nodes) + (p.nodes == 1 ? " node" : " nodes") + " around x " +
             FormatGeneral(RoundHalfEven(p.x, 3)) + ", y " + FormatGeneral(RoundHalfEven(p.y, 3)) +
             (p.atEdge ? ", along the edge of the cusp area" : ", inside the cusp area");
        shownNodes += p.nodes;
    }
    if (f.patches.size() > kShown)
        m += "; " + std::to_string(f.facingAway - shownNodes) + " more in smaller patches";
    if (!f.patches.empty()) m += ".";
    // Digitising the area again leaves out only what lies along its edge: when that is
    // not most of the nodes, the vector is the likelier cause.
    long alongEdge = 0;
    for (const FoldPatch& p : f.patches)
        if (p.atEdge) alongEdge += p.nodes;
    if (2 * alongEdge > f.facingAway) {
        m += " Digitise the cusp area again with its edge inside the patches along the edge, "
             "where the crest and the rake surface do not need them, or find the occlusal "
             "vector again with points that give a vector closer to the cusp's axis.";
    } else {
        // A vector 30 degrees from +z reads as walls steeper than 90 - 30 = 60 degrees.
        const double tilt = AngleFromZ(occ);
        m += " Most of them lie inside the cusp area, where digitising the area again cannot "
             "leave them out: the vector's tilt is the likelier cause. With the vector "
             "tilted " +
             FormatPattern(tilt, "0.0") + " degrees from +z, every wall rising more steeply than " +
             FormatPattern(90 - tilt, "0.0") +
             " degrees towards the side it leans to faces away from it. Find the occlusal "
             "vector again with points that give a vector closer to the cusp's axis, or "
             "digitise the cusp area again without the parts that face away.";
    }
    return m;
}

// Takes dx from the first two points and dy from the first later point whose y exceeds the first
// point's, stopping the read there. For example, (0,0), (0.5,0), … then (0,0.5) gives 0.5 by 0.5.
// Blank points count too, since only x and y are used.
NodeSpacing MeasureNodeSpacing(const std::string& areaPoints) {
    std::vector<Vec3> first;
    double yAbove = 0;
    bool found = false;
    ForEachPoint(areaPoints, "cusp-area point file", ".", [&](const Vec3& p) {
        if (first.size() < 2) {
            first.push_back(p);
            return true;
        }
        if (p.y > first[0].y) {
            yAbove = p.y;
            found = true;
            return false;
        }
        return true;
    });
    if (first.size() < 2 || !found)
        throw UserError("The cusp-area point file " + areaPoints +
                        " holds fewer than two rows of nodes, so the node spacing cannot be "
                        "measured. Digitise a larger cusp area.");
    return {first[1].x - first[0].x, yAbove - first[0].y};
}

// Rounds both spacings to 3 decimals when dx is below 1, else to whole units, then halves them. So
// 0.0254 becomes 0.025 and then 0.0125, and 2.6 becomes 3 and then 1.5; half-even sends 2.5 to 2,
// giving 1. The decimals follow dx alone.
NodeSpacing DefaultTransSpacing(const NodeSpacing& m) {
    const int decimals = m.dx < 1 ? 3 : 0;
    return {RoundHalfEven(m.dx, decimals) / 2, RoundHalfEven(m.dy, decimals) / 2};
}

double ReadToothLength(const std::string& path) {
    std::error_code ec;
    // Only a missing file gets the message naming the landmark window; any other status result
    // falls through to the line reader.
    if (std::filesystem::status(path, ec).type() == std::filesystem::file_type::not_found)
        throw UserError("The tooth length file " + path +
                        " is missing. Write it with the landmark window (\"Generate Tooth Length "
                        "file\") or untick \"Input length file\".");
    // A folder, a device or a pipe, an over-long line or a text that is not single-byte is
    // refused by the line reader, naming the file and the cause.
    LineReader in(path, "tooth length file");
    for (std::string_view line; in.Next(line);) {
        // Lines of only spaces, tabs and commas are skipped. The first other line must open with a
        // number, and no later line is read.
        if (line.find_first_not_of(" \t,") == std::string_view::npos) continue;
        double v = 0;
        if (LeadingNumbers(line, &v, 1) == 1) return v;
        break;
    }
    throw UserError("The tooth length file " + path + " does not start with a number.");
}

namespace {

// s is the step length, N the number of steps, and L = N·s the reach. NaN and infinities fail
// these checks, as do zero and negatives.
RakePass MakePass(double s, double N, std::string lengthText, std::string tag) {
    if (!(s > 0) || !std::isfinite(s) || !(N > 0) || !std::isfinite(N))
        throw UserError("The rake step length (" + FormatGeneral(s) + ") and number of steps (" +
                        FormatGeneral(N) +
                        ") must both be above 0. Type a positive length and factor.");
    RakePass p;
    p.s = s;
    p.N = N;
    p.L = N * s;
    p.lengthText = std::move(lengthText);
    p.tag = std::move(tag);
    return p;
}

}  // namespace

// The step is the fraction of the tooth length and the count is its inverse: length 1 and fraction
// 0.05 give 20 steps of 0.05, a reach of 1. Checking f first keeps 1/f from dividing by zero.
RakePass FractionPass(const std::string& lengthText, const std::string& fractionText) {
    const double f = Val(fractionText);
    if (!(f > 0))
        throw UserError("The fraction \"" + fractionText +
                        "\" is no fraction of the tooth length. Type a number above 0, "
                        "such as 0.05.");
    return MakePass(Val(lengthText) * f, 1 / f, lengthText, "f");
}

// The typed length is the step and the typed count the number of steps: 0.25 and 20 give a reach
// of 5.
RakePass MultiplePass(const std::string& lengthText, const std::string& countText) {
    return MakePass(Val(lengthText), Val(countText), lengthText, "m");
}

// The slice runs from the crest point p1, at right angles to p1→p2 and towards p3's side, for
// twice the reach. For example, p1 (0,0), p2 (1,0) and p3 (0,-5) give a (0,-1) and b (0,1), with
// da 4 and db 6, so the end is (0, -2·reach). When p3 is equally far from both, b's side is taken.
XYPoint RakeSliceEnd(const XYPoint& p1, const XYPoint& p2, const XYPoint& p3, double reach) {
    const double dx = p2.x - p1.x, dy = p2.y - p1.y;
    if (dx == 0 && dy == 0)
        throw UserError(
            "The first two digitised points coincide, so they give no direction along the "
            "crest. Digitise a second point further along the crest.");
    const XYPoint a{p1.x + dy, p1.y - dx}, b{p1.x - dy, p1.y + dx};
    const double da = std::hypot(p3.x - a.x, p3.y - a.y);
    const double db = std::hypot(p3.x - b.x, p3.y - b.y);
    const double wx = db > da ? dy : -dy;
    const double wy = db > da ? -dx : dx;
    const double len = std::hypot(wx, wy);
    return {p1.x + 2 * reach * wx / len, p1.y + 2 * reach * wy / len};
}

// The row limit is checked on the whole slice, before it is cut. Rows are then taken up to the
// first blank, whose 1-based position goes to firstBlankRow; h holds each row's distance along the
// slice and z its height.
RakeProfile RakeProfileOf(const std::vector<SliceRow>& rows) {
    if (rows.empty())
        throw UserError(
            "The slice holds no row: the slice line misses the translated grid. Digitise the "
            "points on the translated grid.");
    if (rows.size() > static_cast<size_t>(kRakeMaxRows))
        throw UserError("The slice holds " + std::to_string(rows.size()) +
                        " rows, more than the " + std::to_string(kRakeMaxRows) +
                        " the measurement takes. Use a shorter reach or a coarser translated grid.");
    RakeProfile p;
    for (size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].z > kBlank) {
            p.firstBlankRow = static_cast<int>(i) + 1;
            break;
        }
        p.z.push_back(rows[i].z);
        p.h.push_back(rows[i].dist);
    }
    if (p.z.empty())
        throw UserError(
            "The slice starts on a blank part of the translated grid. Digitise the point on the "
            "crest inside the cusp area.");
    return p;
}

std::vector<RakeRow> RakeFits(const RakeProfile& p, const RakePass& pass) {
    const size_t M = p.z.size();
    std::vector<double> c(M, 0.0);
    // c is the running length along the profile's polyline in the h-z plane, so c[0] is 0 and c
    // never falls.
    for (size_t i = 1; i < M; ++i)
        c[i] = c[i - 1] + std::sqrt((p.z[i] - p.z[i - 1]) * (p.z[i] - p.z[i - 1]) +
                                    (p.h[i] - p.h[i - 1]) * (p.h[i] - p.h[i - 1]));
    // A profile shorter than the reach fits only the steps it holds; otherwise N is rounded
    // half-even. With steps of 0.25, N 20 and L 5, a profile 6 long gives 20 rows and one 3.1 long
    // gives Int(12.4).
    const double K = c[M - 1] < pass.L ? Int(c[M - 1] / pass.s)
                                       : static_cast<double>(CLngHalfEven(pass.N));
    if (K > kRakeMaxRows)
        throw UserError("The reach holds " + FormatGeneral(K) + " steps, more than the " +
                        std::to_string(kRakeMaxRows) +
                        " the table takes. Use a longer step or fewer steps.");
    std::vector<RakeRow> out;
    size_t used = 0;  // points summed so far
    double sx = 0, sxx = 0, sz = 0, szz = 0, sxz = 0;
    for (int k = 1; k <= static_cast<int>(K); ++k) {
        const double T = k * pass.s;
        // The points within T and the first beyond; the last point when none is beyond.
        size_t within = 0;
        while (within < M && c[within] <= T)
            ++within;
        const size_t m = std::min(within + 1, M);
        for (; used < m; ++used) {
            const double x = p.h[used], z = p.z[used];
            sx += x;
            sxx += x * x;
            sz += z;
            szz += z * z;
            sxz += x * z;
        }
        const double n = static_cast<double>(m);
        RakeRow r;
        r.threshold = T;
        r.actual = c[m - 1];
        r.points = static_cast<int>(m);
        // These are sums about the means, such as S_XZ = Σxz − ΣxΣz/n.
        r.sxz = sxz - (sz * sx) / n;
        r.szz = szz - (sz * sz) / n;
        r.sxx = sxx - (sx * sx) / n;
        r.aveX = sx / n;
        r.aveZ = sz / n;
        // A single point, or points all at one distance, leave S_XX zero, so no slope can be
        // taken.
        if (!(r.sxx != 0))
            throw UserError("The profile points within " + FormatGeneral(T) +
                            " all lie at one distance along the slice, so no line can be "
                            "fitted. Digitise a longer slice.");
        // The slope is taken with its sign turned; the angle is its arctangent in degrees, so a
        // slope of 1 gives 45.
        r.slope = -r.sxz / r.sxx;
        r.angle = std::atan(r.slope) * 180 / 3.14159265358979;
        r.intercept = r.aveZ - r.aveX * r.slope;
        out.push_back(r);
    }
    return out;
}

// Writes one header line of eleven names, then one line per row with its values in the same order
// as the names.
std::string RakeTableText(const std::vector<RakeRow>& rows) {
    std::ostringstream s;
    WriteForm w(s);
    for (const char* h : {"Threshold_rake_length", "Actual_rake_length", "No_rake_pts", "Slope",
                          "Rake_angle", "Intercept", "S_XZ", "S_XX", "S_ZZ", "Ave_X", "Ave_Z"})
        w.Text(h);
    w.EndLine();
    for (const RakeRow& r : rows)
        w.Num(r.threshold)
            .Num(r.actual)
            .Num(r.points)
            .Num(r.slope)
            .Num(r.angle)
            .Num(r.intercept)
            .Num(r.sxz)
            .Num(r.sxx)
            .Num(r.szz)
            .Num(r.aveX)
            .Num(r.aveZ)
            .EndLine();
    return s.str();
}

}  // namespace orv
