/*
 * Reads point files line by line and turns each non-blank point into a plane's frame or about the
 * x and y axes. It collects the turned text and the extremes, then sizes and runs the engine's
 * regridding. TurnByPlane and TurnAboutAxes both read through ForEachPoint and fill a
 * TurnedPoints, whose extremes CheckRegridSize judges before the caller writes the text.
 * RegridPoints then reads the written file again through RegridLatticeOf to place its lattice.
 * RunRotateArea makes the area point file that the turns read.
 */
#include "planes/rotation.h"

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <sstream>
#include <vector>

#include "engine/automation/application.h"
#include "platform/core/errors.h"
#include "shared/files.h"
#include "shared/geometry.h"
#include "shared/linereader.h"
#include "shared/numberline.h"
#include "shared/numtext.h"
#include "shared/textio.h"
#include "surfer/digitise.h"
#include "surfer/enginecalls.h"

namespace orv {

// A `row` that returns false ends the reading at once, without the final full-share step; a
// TextFileError from the reader becomes a UserError with `readErrorEnd` appended.
void ForEachPoint(const std::string& path, const char* kind, const char* readErrorEnd,
                  const std::function<bool(const Vec3&)>& row, Progress* progress) {
    std::vector<double> v;
    try {
        LineReader in(path, kind);
        // The share read is told by the bytes of the lines passed (their ends counted as
        // one byte), every few thousand lines.
        std::error_code ec;
        // A size that cannot be read sets `ec` and gives a total of 0, so progress is told 0 of 0
        // rather than a share.
        const auto size = static_cast<std::int64_t>(std::filesystem::file_size(path, ec));
        const std::int64_t total = ec ? 0 : size;
        std::int64_t bytes = 0;
        if (progress) progress->Step(0, total);
        for (std::string_view line; in.Next(line);) {
            // The +1 stands for the line end, so a last line without one counts a byte past the
            // file size, which the std::min below clamps.
            bytes += static_cast<std::int64_t>(line.size()) + 1;
            if (progress && in.LineNumber() % 4096 == 0)
                progress->Step(std::min(bytes, total), total);
            // Lines of only spaces and tabs are skipped before parsing, so they never raise the
            // "not a point" error.
            if (line.find_first_not_of(" \t") == std::string_view::npos) continue;
            // Columns past the third are accepted and ignored; fewer than three, or text that does
            // not parse, refuses the file with the line's first 80 characters quoted.
            if (!ParseNumberLine(line, v) || v.size() < 3)
                throw UserError("Line " + std::to_string(in.LineNumber()) + " of the " + kind +
                                " " + path + " is not a point (x, y, z): \"" +
                                std::string(line.substr(0, 80)) + "\".");
            if (!row({v[0], v[1], v[2]})) return;
        }
        if (progress) progress->Step(total, total);
    } catch (const TextFileError& e) {
        throw UserError(std::string(e.what()) + readErrorEnd);
    }
}

namespace {
// What follows the reader's message when an area point file cannot be read: it is
// written when the grid is entered.
constexpr const char* kEnterGridFirst = ". Enter the grid first.";
}  // namespace

TurnedPoints TurnByPlane(const std::string& areaPoints, const PlaneCoefs& plane,
                         Progress& progress) {
    // Checked before the area file is opened, so a horizontal plane is refused without any
    // reading.
    if (plane.a == 0 && plane.b == 0)
        throw UserError("The plane z = " + FormatGeneral(plane.c) +
                        " is horizontal already, so there is nothing to rotate it into. "
                        "Choose the formula file of a tilted plane.");
    const Vec3 N = PlaneUnitNormal(plane.a, plane.b);
    std::ostringstream s;
    WriteForm w(s);
    TurnedPoints t;
    ForEachPoint(
        areaPoints, "area point file", kEnterGridFirst,
        [&](const Vec3& p) {
            // Blank nodes neither reach the text nor widen the extremes; returning true keeps the
            // reading going to the end.
            if (p.z > kAreaBlank) return true;
            const Vec3 r = AlignToVector(p, N);
            w.Num(r.x).Num(r.y).Num(r.z).EndLine();
            t.Add(r);
            return true;
        },
        &progress);
    t.text = s.str();
    return t;
}

// Example: p = (0, 1, 0) turned about x alone by pi/2 gives y' = cos(pi/2) ≈ 0 and z' = -sin(pi/2)
// = -1, so (0, ≈0, -1), still of length 1.
Vec3 RotateAboutAxes(const Vec3& p, bool aboutX, double ax, bool aboutY, double ay) {
    Vec3 r = p;
    if (aboutX) {
        // y and z are copied first because z' needs the y from before this step; updating r.y in
        // place would feed the new y into z'.
        const double y = r.y, z = r.z;
        r.y = y * std::cos(ax) + z * std::sin(ax);
        r.z = z * std::cos(ax) - y * std::sin(ax);
    }
    if (aboutY) {
        const double x = r.x, z = r.z;
        r.x = x * std::cos(ay) + z * std::sin(ay);
        r.z = z * std::cos(ay) - x * std::sin(ay);
    }
    return r;
}

TurnedPoints TurnAboutAxes(const std::string& areaPoints, bool aboutX, double ax, bool aboutY,
                           double ay, Progress& progress) {
    std::ostringstream s;
    TurnedPoints t;
    // Print zones only for a turn about x alone; a turn about y, or both, writes the comma form.
    const bool printZones = aboutX && !aboutY;
    ForEachPoint(
        areaPoints, "area point file", kEnterGridFirst,
        [&](const Vec3& p) {
            if (p.z > kAreaBlank) return true;
            const Vec3 r = RotateAboutAxes(p, aboutX, ax, aboutY, ay);
            if (printZones)
                PrintForm(s).Num(r.x).Zone().Num(r.y).Zone().Num(r.z).EndLine();
            else
                WriteForm(s).Num(r.x).Num(r.y).Num(r.z).EndLine();
            t.Add(r);
            return true;
        },
        &progress);
    t.text = s.str();
    return t;
}

// Example: 90 degrees gives 3.1415926535898 * 90 / 180 = 1.5707963267949.
double RotationRadians(double degrees) {
    return 3.1415926535898 * degrees / 180.0;
}

namespace {
// The lattice of points with the extremes of `t`, and how many nodes it has, counted in
// doubles: a point at 1e19 gives more columns than a whole number holds.
struct Lattice {
    RegridLattice l;
    double cols = 0, rows = 0;
};
// Example with sx = 0.5: uMin 0.26 gives 0.52, rounded to 1, so xMin = 0.5; uMax 2.3 gives 4.6,
// rounded to 5, so xMax = 2.5; NodeCount then gives 4 + 1 = 5 columns. Snapping to the nearest
// multiple can put a limit up to half a spacing inside the extreme point.
Lattice LatticeOf(const TurnedPoints& t, double sx, double sy) {
    Lattice a;
    a.l.xMin = sx * RoundHalfEven(t.uMin / sx);
    a.l.xMax = sx * RoundHalfEven(t.uMax / sx);
    a.l.yMin = sy * RoundHalfEven(t.vMin / sy);
    a.l.yMax = sy * RoundHalfEven(t.vMax / sy);
    a.cols = NodeCount(a.l.xMin, a.l.xMax, sx);
    a.rows = NodeCount(a.l.yMin, a.l.yMax, sy);
    return a;
}
}  // namespace

void CheckRegridSize(const TurnedPoints& t, double sx, double sy, const std::string& pointsName) {
    // With no points the extremes are still the seeds 100000 and -100000, which describe no
    // points.
    if (t.rows == 0) return;
    const Lattice a = LatticeOf(t, sx, sy);
    // Written as a negated <= so that a NaN product, from infinite or NaN coordinates, fails the
    // test and is refused too.
    if (!(a.cols * a.rows <= kMaxRegridNodes))
        throw UserError("The points of " + pointsName + " run from x = " + FormatGeneral(t.uMin) +
                        " to " + FormatGeneral(t.uMax) + " and y = " + FormatGeneral(t.vMin) +
                        " to " + FormatGeneral(t.vMax) + ": at the interval " + FormatGeneral(sx) +
                        " by " + FormatGeneral(sy) + " that is a grid of " + FormatGeneral(a.cols) +
                        " by " + FormatGeneral(a.rows) + " nodes, more than the " +
                        FormatGeneral(kMaxRegridNodes) +
                        " a grid can hold. Check the file for a point far from the others, "
                        "or choose a larger interval.");
}

RegridLattice RegridLatticeOf(const std::string& pointFile, double sx, double sy,
                              Progress* progress) {
    TurnedPoints t;
    ForEachPoint(
        pointFile, "rotated point file", kEnterGridFirst,
        [&](const Vec3& p) {
            t.Add(p);
            return true;
        },
        progress);
    if (t.rows == 0)
        throw UserError("The rotated point file " + pointFile +
                        " holds no point: every node of the area is blank. Digitise an area "
                        "over the surface.");
    CheckRegridSize(t, sx, sy, pointFile);
    Lattice a = LatticeOf(t, sx, sy);
    // The counts stay doubles until CheckRegridSize has held cols * rows to kMaxRegridNodes, which
    // keeps each cast within a long.
    a.l.numCols = static_cast<long>(a.cols);
    a.l.numRows = static_cast<long>(a.rows);
    return a.l;
}

void RegridPoints(const SurferRef& app, const std::string& pointFile, double sx, double sy,
                  const std::string& outGrid, Progress* progress) {
    // Version 6 is given the spacings alone (its limits from the data, its counts from
    // the spacings); version 8 the lattice snapped to multiples of the spacings. The
    // reading of the points takes a fifth of the whole, the gridding the rest.
    constexpr double kReadingShare = 0.2;
    // The lattice has to be known before the engine call, so the reading takes the first 0.2 of
    // `progress` and the gridding the remaining 0.8.
    ProgressPart reading(progress, 0.0, kReadingShare);
    const RegridLattice l = RegridLatticeOf(pointFile, sx, sy, progress ? &reading : nullptr);
    ProgressPart gridding(progress, kReadingShare, 1.0);
    std::optional<engine::Application::ProgressScope> scope;
    if (progress) scope.emplace(EngineOf(app), &gridding);
    CallGridData(EngineOf(app), {.DataFile = pointFile,
                                 .XMin = l.xMin,
                                 .XMax = l.xMax,
                                 .YMin = l.yMin,
                                 .YMax = l.yMax,
                                 .NumCols = static_cast<double>(l.numCols),
                                 .NumRows = static_cast<double>(l.numRows),
                                 .xSpacing = sx,
                                 .ySpacing = sy,
                                 .Algorithm = 9,
                                 .AlgorithmV6 = 6,
                                 .V6DataExtent = true,
                                 .OutGrid = outGrid});
}

RotateAreaResult RunRotateArea(const SurferRef& app, const RotateAreaOptions& o,
                               RunFeedback& feedback) {
    // The blanking and the conversion each read the whole grid; the conversion writes a
    // line per node besides, and takes the larger share.
    constexpr double kBlankingShare = 0.4;
    RotateAreaResult r;
    r.areaGrid = o.grid;
    double from = 0;
    // With an outline, the blanking fills 0 to 0.4 of `feedback` and the conversion 0.4 to 1.
    // Without one, the conversion takes all of it and the area grid is `o.grid` itself.
    if (!o.outline.empty()) {
        const std::string bln = o.stem + "_tap.bln";
        WriteClosedBln(o.outline, o.stem + "_tap.dat", bln, "0");
        // Both outline files are told before the blanking starts, so a stop during it can name
        // them.
        feedback.Wrote({o.stem + "_tap.dat", bln});
        r.areaGrid = o.stem + "_tab.grd";
        ProgressPart blanking(&feedback, 0.0, kBlankingShare);
        engine::Application::ProgressScope scope(EngineOf(app), &blanking);
        CallGridBlank(EngineOf(app), o.grid, bln, r.areaGrid);
        feedback.Wrote(r.areaGrid);
        from = kBlankingShare;
    }
    r.areaPoints = o.stem + "_tab.dat";
    {
        ProgressPart converting(&feedback, from, 1.0);
        engine::Application::ProgressScope scope(EngineOf(app), &converting);
        CallGridConvertXYZ(EngineOf(app), r.areaGrid, r.areaPoints);
    }
    feedback.Wrote(r.areaPoints);
    const GridStats st = ReadGridGeometry(app, r.areaGrid, kV6XInt | kV6YInt, false, false);
    r.xInt = st.GridXInt;
    r.yInt = st.GridYInt;
    return r;
}

}  // namespace orv
