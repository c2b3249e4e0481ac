/*
 * Pure helpers for the curvature window. They check typed values and throw UserError with a
 * message and a title. They build names and tables as text through WriteForm, and they compute the
 * crest's threshold lengths and summary statistics. CrestCurvExtent and CurvThresholds give the
 * range that CrestCurvatureTable walks with LengthAbove. MeanAndSD feeds both the crest table and
 * the two area tables.
 */
#include "features/curvature.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "platform/core/errors.h"
#include "shared/geometry.h"
#include "shared/numtext.h"
#include "shared/textio.h"

namespace orv {

std::string CurvSmoothTag(bool gaussian, const std::string& nText, const std::string& wText,
                          const std::string& passesText) {
    // For example, a Gaussian smoothing with "5", "2" and "1" gives "_glp5,2x1". The texts are
    // used exactly as typed, so "5" and "5.0" give different tags.
    return std::string(gaussian ? "_glp" : "_fwa") + nText + "," + wText + "x" + passesText;
}

AngleSteps CurvatureDirections(const std::string& stepText) {
    const std::optional<double> d = ParseWholeNumber(stepText);
    // The negated comparison also refuses a step that parses to NaN.
    if (!d || !(*d > 0) || *d > 180)
        throw UserError("The angle interval \"" + stepText +
                            "\" must be a number above 0 and at most 180 (degrees).",
                        "Angle interval");
    // Every direction is a grid of its own and two engine calls; the directional curvature
    // turns smoothly with the angle, so a finer step than this adds only files.
    const double K = Int(180 / *d);
    if (K > kMaxCurvatureDirections)
        throw UserError("The angle interval \"" + stepText + "\" gives " + FormatGeneral(K + 1) +
                            " directions, each a grid of its own; at most " +
                            std::to_string(kMaxCurvatureDirections + 1) +
                            " are made. Type an angle interval of at least " +
                            FormatGeneral(180.0 / kMaxCurvatureDirections) + " (degrees).",
                        "Angle interval");
    return {*d, static_cast<int>(K)};
}

OccAngle OcclusalAngle(double x1, double y1, double x2, double y2) {
    const double dx = x1 - x2, dy = y1 - y2;
    const double len = std::sqrt(dx * dx + dy * dy);
    // The negated test also refuses NaN coordinates.
    if (!(len > 0))
        throw UserError(
            "The two digitised points coincide, so they give no direction. "
            "Digitise two different points along the occlusal vector.",
            "Occlusal vector");
    // ArcCos gives 0 to 180, and a negative dy mirrors this to 180 to 360. For example, dx = 1 and
    // dy = -1 give 45, then 315, slightly raised by the 3.14159 factor.
    double theta = ArcCos(dx / len) * 180 / 3.14159;
    if (dy < 0 && dx != 0) theta = 360 - theta;
    return {theta, FormatPattern(theta, "##0.00")};
}

std::optional<CurvExtent> CrestCurvExtent(const std::vector<CrestRow>& rows) {
    std::optional<CurvExtent> e;
    for (const CrestRow& r : rows) {
        if (r.blank) continue;
        // The first non-blank row seeds both bounds. Later rows only widen them.
        if (!e) e = CurvExtent{r.curv, r.curv};
        e->min = std::min(e->min, r.curv);
        e->max = std::max(e->max, r.curv);
    }
    return e;
}

ThresholdRange CurvThresholds(double curvMin, double curvMax, double step) {
    if (!(step > 0)) throw UserError("The interval size must be a number above 0.", "Values");
    ThresholdRange t;
    // For curvMin 0.1234 and curvMax 0.5678, this gives minR 0.123 and maxR 0.568 (Int(567.8) + 1
    // = 568). A step of 0.05 then gives (0.445 / 0.05) + 1 = 9.9, rounded to N = 10.
    t.minR = Int(1000 * curvMin) / 1000;
    t.maxR = (Int(1000 * curvMax) + 1) / 1000;
    const std::int64_t n = CLngHalfEven((t.maxR - t.minR) / step + 1);
    // Capped before the narrowing cast to int.
    if (n > 100000)
        throw UserError("The interval size gives more than 100000 intervals.", "Values");
    t.N = static_cast<int>(n);
    t.lowest = t.maxR - (t.N - 1) * step;
    // With N = 10 in the example, the lowest threshold is 0.568 - 9 * 0.05 = 0.118, which is not
    // above 0.1234, so the loop does not run. It runs only when rounding N down leaves the minimum
    // below every threshold.
    while (t.lowest > curvMin) {
        ++t.N;
        t.lowest = t.maxR - (t.N - 1) * step;
    }
    return t;
}

double LengthAbove(const std::vector<CrestRow>& rows, double threshold) {
    double length = 0;
    for (std::size_t r = 0; r + 1 < rows.size(); ++r) {
        const CrestRow& a = rows[r];
        const CrestRow& b = rows[r + 1];
        // The negated comparisons also skip segments whose curvature is NaN. A single qualifying
        // row with no qualifying neighbour adds no length.
        if (a.blank || b.blank || !(a.curv >= threshold) || !(b.curv >= threshold)) continue;
        length += std::sqrt((b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y) +
                            (b.z - a.z) * (b.z - a.z));
    }
    return length;
}

MeanSD MeanAndSD(const std::vector<double>& values) {
    MeanSD s;
    // With no value, both fields stay empty. With one value, the n - 1 divisor would be zero, so
    // only the mean is set.
    if (values.empty()) return s;
    double sum = 0;
    for (double v : values)
        sum += v;
    const double mean = sum / static_cast<double>(values.size());
    s.mean = mean;
    if (values.size() < 2) return s;
    double sq = 0;
    for (double v : values)
        sq += (v - mean) * (v - mean);
    s.sd = std::sqrt(sq / static_cast<double>(values.size() - 1));
    return s;
}

namespace {
// A missing mean or standard deviation becomes an empty cell, not a zero.
WriteForm& NumOrEmpty(WriteForm& w, const std::optional<double>& v) {
    return v ? w.Num(*v) : w.Empty();
}
}  // namespace

std::string CrestCurvatureTable(const std::vector<CrestRow>& rows, double curvMin, double curvMax,
                                double top, int N, double step) {
    std::ostringstream out;
    WriteForm w(out);
    w.Text("Interval").Text("Curvature").Text("Length of surface with curvature above threshold");
    w.EndLine();
    double last = 0;
    // The thresholds fall from top - step down to top - N step. After the loop, `last` holds the
    // length at the lowest threshold, or 0 when N is 0. The summary line reports it as the 3-D
    // crest length.
    for (int k = 1; k <= N; ++k) {
        // Compared as the table shows it, so that a curvature equal to the shown
        // threshold counts as reaching it.
        const double threshold = std::stod(FormatGeneral(top - step * k));
        last = LengthAbove(rows, threshold);
        w.Text(std::to_string(k)).Num(threshold).Num(last).EndLine();
    }
    w.EndLine();
    w.Text("MinCurv").Text("MaxCurv").Text("MeanCurv").Text("SDCurv").Text("3DCrestLength");
    w.Text("2DCrestLength").EndLine();
    std::vector<double> curv;
    for (const CrestRow& r : rows)
        if (!r.blank) curv.push_back(r.curv);
    const MeanSD s = MeanAndSD(curv);
    w.Num(curvMin).Num(curvMax);
    NumOrEmpty(w, s.mean);
    NumOrEmpty(w, s.sd);
    w.Num(last);
    // The 2-D length is the last row's dist even when that row is blank. It is left empty only
    // when there are no rows.
    if (rows.empty())
        w.Empty();
    else
        w.Num(rows.back().dist);
    w.EndLine();
    return out.str();
}

std::string SquareAreaTable(const MeanSD& s, double side) {
    std::ostringstream out;
    WriteForm w(out);
    w.Text("Ave Curvature").Text("SD Curvature").Text("Length of square").Text("Area").EndLine();
    NumOrEmpty(w, s.mean);
    NumOrEmpty(w, s.sd);
    w.Num(side).Num(side * side).EndLine();
    return out.str();
}

std::string IrregularAreaTable(const MeanSD& s, double planarArea, double surfaceArea) {
    std::ostringstream out;
    WriteForm w(out);
    w.Text("Ave Curvature").Text("SD Curvature").Text("Planar irreg area").Text("3D irreg area");
    w.EndLine();
    NumOrEmpty(w, s.mean);
    NumOrEmpty(w, s.sd);
    w.Num(planarArea).Num(surfaceArea).EndLine();
    return out.str();
}

std::string SquareBlanking(double x0, double y0, double s) {
    std::ostringstream out;
    WriteForm w(out);
    // The 5 is the count of vertex lines that follow. The first corner is repeated at the end so
    // the outline closes.
    w.Num(5).Num(0).EndLine();
    const double corners[5][2] = {{x0, y0}, {x0, y0 + s}, {x0 + s, y0 + s}, {x0 + s, y0}, {x0, y0}};
    for (const auto& c : corners)
        w.Num(c[0]).Num(c[1]).EndLine();
    return out.str();
}

void CheckSquareSide(double sideUm, const std::string& sideText, double unitFactor, double dx,
                     double dy, const std::string& unitName, const std::string& grid) {
    // The coarser of the two spacings decides the smallest side that is offered.
    const double spacing = std::max(dx, dy);
    const std::string spacingText =
        (dx == dy ? FormatGeneral(dx) : FormatGeneral(dx) + " by " + FormatGeneral(dy)) + " " +
        unitName;
    // A grid with a single row or column has a zero, infinite or NaN spacing. The first test
    // catches zero and NaN, and isfinite catches infinity.
    if (!(std::min(dx, dy) > 0) || !std::isfinite(spacing))
        throw UserError("The curvature grid " + grid +
                        " has a single row or column of nodes (node spacing " + spacingText +
                        "): no square holds " + std::to_string(kMinSquareNodesAcross) +
                        " nodes across on it.");
    // A side typed as a whole number of spacings counts them all, whatever the rounding
    // of the micrometres into grid units.
    const auto nodesAcross = [&](double d) {
        // For example, a side of 30 µm with a factor of 0.001 on a spacing of 0.01 can evaluate to
        // just under 3. The tiny raise makes Int give 3 and not 2.
        return static_cast<long long>(Int(sideUm * unitFactor / d * (1 + 1e-9)));
    };
    const long long nx = nodesAcross(dx), ny = nodesAcross(dy);
    // Both directions must reach the minimum. A thin rectangle of nodes is refused even if one
    // direction has enough.
    if (std::min(nx, ny) >= kMinSquareNodesAcross) return;
    // Where its corner falls decides between n and n + 1 nodes across each way.
    const auto range = [](long long lo, long long hi) {
        // With nx = 2 and ny = 2, the message reads "2 to 3 nodes across, 4 to 9 nodes in all".
        // With nx = 0, it reads "at most 1 node across".
        return lo == 0 ? "at most " + std::to_string(hi) : std::to_string(lo) + " to " +
                                                                std::to_string(hi);
    };
    const auto nodes = [&](long long lo, long long hi) {
        return range(lo, hi) + (hi == 1 ? " node" : " nodes");
    };
    const std::string across = nx == ny ? nodes(nx, nx + 1) + " across"
                                        : nodes(nx, nx + 1) + " across x and " +
                                              range(ny, ny + 1) + " across y";
    const std::string holds =
        across + ", " + nodes(nx * ny, (nx + 1) * (ny + 1)) + " in all as its corner falls";
    // Three of the coarser spacings, turned back into micrometres. For example, a spacing of 0.01
    // with a factor of 0.001 gives 30 µm.
    const double smallest = kMinSquareNodesAcross * spacing / unitFactor;
    throw UserError("A square of side " + sideText + " \u00b5m on the grid " + grid +
                        " (node spacing " + spacingText + ") holds " + holds +
                        "; a sound mean and standard deviation of the curvature need at least " +
                        std::to_string(kMinSquareNodesAcross) +
                        " nodes across wherever the corner falls. Type a length of square of "
                        "at least " +
                        FormatGeneral(smallest) + " \u00b5m.",
                    "Length of square");
}

KeptNodes KeepUnblanked(const std::vector<double>& xyz) {
    KeptNodes k;
    std::ostringstream out;
    WriteForm w(out);
    for (std::size_t i = 0; i + 2 < xyz.size(); i += 3) {
        // Values above 1e36, and NaN, are skipped. An incomplete record at the end is never read
        // because of the i + 2 bound on the loop.
        if (!(xyz[i + 2] <= 1e36)) continue;
        k.z.push_back(xyz[i + 2]);
        w.Num(xyz[i]).Num(xyz[i + 1]).Num(xyz[i + 2]).EndLine();
    }
    k.text = out.str();
    return k;
}

Alternation Alternate(const std::string& current, const std::string& a1, const std::string& a2) {
    // A current text that matches neither preset is kept unchanged.
    Alternation a{current, false};
    if (current == a1)
        a.text = a2;
    else if (current == a2)
        a.text = a1;
    // With a1 "A" and a2 "B", a current "A" gives "B" with again true, and a current "B" gives "A"
    // with again false. Only a switch to a2 asks for another run.
    a.again = a.text == a2 && a1 != a2;
    return a;
}

}  // namespace orv
