/*
 * Builds and measures the occlusion relief of a groove profile. RunReliefProfile writes the
 * two-point line, has the engine slice the grid along it, and passes the rows through
 * ReliefProfile, which refuses any blank row. MatchReliefPoints picks one row per occlusal vector
 * point by a growing tolerance, and MatchDistances and ReliefFarWarning report how far those rows
 * lie from their points. OcclusionRelief turns the profile about the line through the matched
 * rows, and ReliefTableText writes each row with its turned values. The indices i and j must come
 * from the same rows that are passed to the later calls.
 */
#include "features/relief.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <sstream>

#include "platform/core/errors.h"
#include "shared/files.h"
#include "shared/geometry.h"
#include "shared/numtext.h"
#include "shared/textio.h"
#include "surfer/enginecalls.h"

namespace orv {

std::vector<SliceRow> ReliefProfile(const std::vector<SliceRow>& slice) {
    // A blank row carries a z above kSliceBlank; the first one found refuses the whole profile,
    // naming the row 1-based as it stands in the slice file.
    for (size_t k = 0; k < slice.size(); ++k)
        if (slice[k].z > kSliceBlank)
            throw UserError("Row " + std::to_string(k + 1) +
                            " of the groove profile lies on a blank part of the grid, so the "
                            "groove has no depth there. Digitise the groove over the surface.");
    return slice;
}

std::vector<SliceRow> RunReliefProfile(const SurferRef& app, const ReliefProfileOptions& o,
                                       RunFeedback& feedback) {
    if (o.points.size() < 2)
        throw UserError("The groove line on " + o.grid + " needs two digitised points.");
    std::ostringstream bln;
    PrintForm(bln).Text("2").Zone().Text("0").EndLine();
    // Only the first two digitised points make the line; any further points are left out.
    for (int k = 0; k < 2; ++k)
        PrintForm(bln).Num(o.points[k].x).Zone().Num(o.points[k].y).EndLine();
    WriteWholeFile(o.stem + "_Profp.bln", bln.str(), "groove line file");
    feedback.Wrote(o.stem + "_Profp.bln");
    const std::string slice = o.stem + "_Prof.dat";
    // The rows are read back from the file the engine wrote, so they come in the engine's order
    // along the line, with its distance column.
    CallGridSlice(EngineOf(app), o.grid, o.stem + "_Profp.bln", slice);
    feedback.Wrote(slice);
    // The slice reports no progress of its own: the step's bar moves once it is made.
    feedback.Report(1, 1);
    feedback.ThrowIfCancelled();
    return ReliefProfile(ReadSliceFile(slice));
}

namespace {

// The smallest d with |x - px| < t and |y - py| < t for t > d: the larger offset of the
// nearest row (in that measure).
double Reach(const SliceRow& r, const XYPoint& p) {
    return std::max(std::fabs(r.x - p.x), std::fabs(r.y - p.y));
}

}  // namespace

std::optional<ReliefMatch> MatchReliefPoints(const std::vector<SliceRow>& rows, const XYPoint& p1,
                                             const XYPoint& p2, double step) {
    if (!(step > 0) || !std::isfinite(step))
        throw UserError("The tolerance interval must be a number above 0, such as 1.");
    if (rows.empty()) return std::nullopt;
    double need = 0;  // both points are matched once the tolerance passes this
    // For each point, d ends as its least Reach over all rows, and need is the larger of the two
    // minima: for minima 0.3 and 0.7, need is 0.7, and any tolerance above it reaches both points.
    for (const XYPoint& p : {p1, p2}) {
        double d = Reach(rows[0], p);
        for (const SliceRow& r : rows)
            d = std::min(d, Reach(r, p));
        need = std::max(need, d);
    }
    // The first tolerance m * step above `need`, computed rather than stepped to. The step
    // itself is always tried, however large; a later tolerance only up to 1000.
    double m = std::max(1.0, std::floor(need / step));
    for (int k = 0; k < 3 && !(m * step > need); ++k)
        m += 1;
    double t = m * step;
    // A step so fine beside `need` that its multiples are denser than doubles there (m no
    // longer changes by adding 1): the first of them above `need` is the next double.
    if (!(t > need) || !std::isfinite(t)) t = std::nextafter(need, HUGE_VAL);
    // When m > 1, the step alone did not reach both points, so a larger tolerance above 1000
    // counts as no match.
    if (m > 1 && t > 1000) return std::nullopt;
    auto first = [&](const XYPoint& p) {
        // The test is strictly below t and the lowest index wins, so a point can take an early row
        // that lies farther from it than a later row does.
        for (size_t k = 0; k < rows.size(); ++k)
            if (Reach(rows[k], p) < t) return static_cast<int>(k);
        return -1;  // not reached: `need` is below t
    };
    return ReliefMatch{first(p1), first(p2), t};
}

namespace {

double Distance(const SliceRow& r, const XYPoint& p) {
    return std::hypot(r.x - p.x, r.y - p.y);
}

// A distance as the lines show it: to four decimals, in the grid's units.
std::string DistanceText(double d) {
    return FormatPattern(d, "0.####");
}

std::string PointMatch(int point, int row, double d, int nearest, double n) {
    std::string s = "point " + std::to_string(point) + " matched row " + std::to_string(row + 1) +
                    ", " + DistanceText(d) + " from it";
    if (nearest != row)
        s += " (the nearest row, " + std::to_string(nearest + 1) + ", lies " + DistanceText(n) +
             " from it)";
    return s;
}

}  // namespace

ReliefMatchDistances MatchDistances(const std::vector<SliceRow>& rows, const XYPoint& p1,
                                    const XYPoint& p2, const ReliefMatch& m) {
    ReliefMatchDistances d;
    // The nearest rows start at the matched rows and move only on a strictly smaller distance, so
    // on a tie PointMatch names no other row.
    d.d1 = Distance(rows[static_cast<std::size_t>(m.i)], p1);
    d.d2 = Distance(rows[static_cast<std::size_t>(m.j)], p2);
    d.n1 = d.d1;
    d.n2 = d.d2;
    d.nearest1 = m.i;
    d.nearest2 = m.j;
    for (std::size_t k = 0; k < rows.size(); ++k) {
        const double a = Distance(rows[k], p1), b = Distance(rows[k], p2);
        if (a < d.n1) {
            d.n1 = a;
            d.nearest1 = static_cast<int>(k);
        }
        if (b < d.n2) {
            d.n2 = b;
            d.nearest2 = static_cast<int>(k);
        }
    }
    if (rows.size() > 1)
        d.rowSpacing =
            (rows.back().dist - rows.front().dist) / static_cast<double>(rows.size() - 1);
    return d;
}

std::string ReliefMatchText(const ReliefMatch& m, const ReliefMatchDistances& d) {
    std::string s = PointMatch(1, m.i, d.d1, d.nearest1, d.n1) + "; " +
                    PointMatch(2, m.j, d.d2, d.nearest2, d.n2);
    // Capitalises the first "point" so that the text opens a sentence.
    s[0] = 'P';
    return s;
}

std::optional<std::string> ReliefFarWarning(const ReliefMatch& m, const ReliefMatchDistances& d,
                                            const std::string& table) {
    const bool far1 = d.d1 > d.rowSpacing, far2 = d.d2 > d.rowSpacing;
    // A row spacing of 0 (a single row) gives no warning, whatever the distances.
    if (d.rowSpacing <= 0 || (!far1 && !far2)) return std::nullopt;
    std::string which = far1 && far2 ? "Both matched rows lie" : "A matched row lies";
    return which + " farther from its point than the profile's row spacing (" +
           DistanceText(d.rowSpacing) + "): " + ReliefMatchText(m, d) +
           ". Each point takes the first row of the profile that lies within the tolerance (" +
           FormatGeneral(m.t) +
           ", in the grid's units) in x and in y, not the nearest row. Write the table " +
           std::filesystem::path(table).filename().string() + " with these rows?";
}

ReliefResult OcclusionRelief(const std::vector<SliceRow>& rows, int i, int j) {
    // The line through rows i and j in the (distance, height) plane: for dd 3 and dz 4, L is 5 and
    // theta = ArcCos(0.6).
    const double dd = rows[j].dist - rows[i].dist, dz = rows[j].z - rows[i].z;
    const double L = std::sqrt(dd * dd + dz * dz);
    if (!(L > 0))
        throw UserError("Both occlusal vector points were matched to rows at one place of the "
                        "profile (row " +
                        std::to_string(i + 1) + " and row " + std::to_string(j + 1) +
                        "), so they give no line. Digitise the two points further apart.");
    const double theta = ArcCos(dd / L);
    ReliefResult r;
    // The unsigned angle: published reliefs were measured with it.
    r.angle = -theta * 180 / 3.14159;
    const double phi = -theta;
    const size_t n = rows.size();
    r.rd.resize(n);
    r.rz.resize(n);
    r.depth.resize(n);
    size_t top = 0;
    for (size_t k = 0; k < n; ++k) {
        // Each (dist, z) is rotated by phi; top keeps the earliest row with the highest turned
        // height.
        r.rd[k] = rows[k].dist * std::cos(phi) + rows[k].z * std::sin(phi);
        r.rz[k] = -rows[k].dist * std::sin(phi) + rows[k].z * std::cos(phi);
        if (r.rz[k] > r.rz[top]) top = k;
    }
    for (size_t k = 0; k < n; ++k)
        r.depth[k] = r.rz[top] - r.rz[k];
    // S sums the depths from the top row to the end (the top row adds 0), and R is minus their
    // mean over those n - top rows.
    for (size_t k = top; k < n; ++k)
        r.S += r.depth[k];
    r.R = -r.S / static_cast<double>(n - top);
    return r;
}

std::string ReliefTableText(const std::vector<SliceRow>& rows, const ReliefMatch& m,
                            const ReliefResult& r) {
    std::ostringstream s;
    WriteForm w(s);
    // Every row gets its seven fields; only the first line also carries the 1-based matched rows,
    // the angle, S and R.
    for (size_t k = 0; k < rows.size(); ++k) {
        w.Num(rows[k].x).Num(rows[k].y).Num(rows[k].z).Num(rows[k].dist);
        w.Num(r.rd[k]).Num(r.rz[k]).Num(r.depth[k]);
        if (k == 0) w.Num(m.i + 1).Num(m.j + 1).Num(r.angle).Num(r.S).Num(r.R);
        w.EndLine();
    }
    return s.str();
}

}  // namespace orv
