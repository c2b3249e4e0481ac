/*
 * Geometry and engine steps for a crest's capture area. Crest points and the three capture points
 * are turned into the occlusal frame, and the capture points are checked to span a plane that is
 * not too steep to the vector. The engine fits a regression plane grid over the crest's bounds,
 * and the crest points are projected onto that grid through residuals. The area between the crest
 * and its projection is then summed over pairs of triangles. Files carry the data between engine
 * steps: the probe file is written, filled with residuals by the engine, and read back.
 */
#include "features/capture.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <numbers>
#include <sstream>

#include "features/featuresteps.h"
#include "planes/planefit.h"
#include "platform/core/errors.h"
#include "shared/files.h"
#include "shared/linereader.h"
#include "shared/numberline.h"
#include "shared/numtext.h"
#include "shared/textio.h"
#include "surfer/enginecalls.h"
#include "surfer/planes.h"

namespace orv {

// Unlike the approach table, blank rows are dropped here rather than kept as 0; only their count
// is kept.
CrestInFrame CrestPointsInFrame(const std::vector<SliceRow>& slice, const Vec3& occ) {
    CrestInFrame c;
    for (const SliceRow& r : slice) {
        if (IsBlankSliceRow(r)) {
            ++c.blankRows;
            continue;
        }
        c.pts.push_back(AlignToVector({r.x, r.y, r.z}, occ));
    }
    return c;
}

// `pts` must not be empty, because at(0) throws std::out_of_range. The margin is chosen from uMax
// before it is widened. For example, u from 5 to 50 gives -5 to 60.
CaptureBounds CapturePlaneBounds(const std::vector<Vec3>& pts) {
    CaptureBounds b{pts.at(0).x, pts.at(0).x, pts.at(0).y, pts.at(0).y};
    for (const Vec3& p : pts) {
        b.uMin = std::min(b.uMin, p.x);
        b.uMax = std::max(b.uMax, p.x);
        b.vMin = std::min(b.vMin, p.y);
        b.vMax = std::max(b.vMax, p.y);
    }
    const double margin = b.uMax > 200 ? 200 : 10;
    b.uMin -= margin;
    b.vMin -= margin;
    b.uMax += margin;
    b.vMax += margin;
    return b;
}

namespace {

Vec3 Minus(const Vec3& a, const Vec3& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
double Dot(const Vec3& a, const Vec3& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
std::string PointText(const Vec3& p) {
    return "(" + FormatGeneral(p.x) + ", " + FormatGeneral(p.y) + ", " + FormatGeneral(p.z) + ")";
}
// `k` is zero-based; the text numbers points from 1.
std::string CapturePointText(const std::array<Vec3, 3>& c, int k) {
    return std::to_string(k + 1) + " " + PointText(c[static_cast<std::size_t>(k)]);
}
// The angle in degrees (0 to 90) between two lines of directions a and b, both non-zero.
double LineAngle(const Vec3& a, const Vec3& b) {
    return std::atan2(Length(Cross(a, b)), std::abs(Dot(a, b))) * 180 / std::numbers::pi;
}

}  // namespace

// The checks run in order, pairs first, then collinearity, then steepness, and the first to fail
// throws a UserError naming the points.
void CheckCapturePlane(const std::array<Vec3, 3>& c, const Vec3& occ) {
    const Vec3 v = UnitVector(occ, "occlusal vector");
    const std::string vector = "the occlusal vector (" + FormatPattern(v.x, "0.0###") + ", " +
                               FormatPattern(v.y, "0.0###") + ", " + FormatPattern(v.z, "0.0###") +
                               ")";
    const std::string again =
        " Nothing was written. Delimit the top of the capture area again with three points "
        "that stand apart across the occlusal vector (the anterior and posterior ends of the "
        "cusp area and the cusp tip), or find the occlusal vector again.";
    // `size` is the longest distance between two points; both tolerances scale with it, so the
    // checks do not depend on units.
    double size = 0;
    for (int i = 0; i < 3; ++i)
        for (int j = i + 1; j < 3; ++j)
            size = std::max(size, Length(Minus(c[j], c[i])));
    // Two points on one line along the vector are one point once seen along it: the
    // plane's height is then fitted through two places.
    const double tolerance = 1e-12 * size;
    for (int i = 0; i < 3; ++i)
        for (int j = i + 1; j < 3; ++j) {
            const Vec3 d = Minus(c[j], c[i]);
            // A pair fails when it is shorter than the tolerance, or when its direction lies
            // within 90 - kMaxCaptureNormalAngle degrees of the vector. Any line in a plane whose
            // normal is within kMaxCaptureNormalAngle of the vector makes at least that angle with
            // it, so this check catches such steep planes first and names the two points.
            if (Length(d) > tolerance && LineAngle(d, v) > 90 - kMaxCaptureNormalAngle) continue;
            throw UserError("Capture points " + CapturePointText(c, i) + " and " +
                                CapturePointText(c, j) + " lie on one line along " + vector +
                                ": seen along the vector they are one place, so the three "
                                "capture points give no plane to measure the crest against." +
                                again,
                            "Capture area");
        }
    const Vec3 normal = Cross(Minus(c[1], c[0]), Minus(c[2], c[0]));
    const std::string all =
        CapturePointText(c, 0) + ", " + CapturePointText(c, 1) + " and " + CapturePointText(c, 2);
    // The cross length is twice the triangle's area, so it is compared with 1e-12 * size * size,
    // which scales as an area. A size of 10 gives 1e-10.
    if (!(Length(normal) > tolerance * size))
        throw UserError("Capture points " + all +
                            " lie on one straight line: they give no plane to measure the "
                            "crest against." +
                            again,
                        "Capture area");
    const double angle = LineAngle(normal, v);
    if (angle > kMaxCaptureNormalAngle)
        throw UserError("The plane through capture points " + all + " runs along " + vector +
                            ": its normal stands at " + FormatPattern(angle, "0.00") +
                            " degrees to the vector (at most " +
                            FormatGeneral(kMaxCaptureNormalAngle) +
                            " is measured): the crest has no sound projection along the "
                            "vector onto so steep a plane, and the area would be rounding "
                            "noise." +
                            again,
                        "Capture area");
}

std::array<Vec3, 3> CapturePlanePoints(const std::array<Vec3, 3>& capture, const Vec3& occ) {
    std::array<Vec3, 3> c;
    for (int j = 0; j < 3; ++j)
        c[j] = AlignToVector(capture[j], occ);
    c[2].z += 0.0001;
    return c;
}

namespace {
double CrossLength(const Vec3& p, const Vec3& q) {
    const double x = p.y * q.z - p.z * q.y;
    const double y = p.z * q.x - p.x * q.z;
    const double z = p.x * q.y - p.y * q.x;
    return std::sqrt(x * x + y * y + z * z);
}
}  // namespace

// Crest point S[k] pairs with projection Q[k]. Each strip is cut into triangles (Q_k, S_k, S_k+1)
// and (Q_k, S_k+1, Q_k+1). Example: S = (0,0,1),(1,0,1) and Q = (0,0,0),(1,0,0) give 0.5 + 0.5 =
// 1, the unit square. Points beyond the shorter list are ignored, and fewer than two give no
// segment and a total of 0.
CaptureAreas ComputeCaptureAreas(const std::vector<Vec3>& S, const std::vector<Vec3>& Q) {
    CaptureAreas a;
    const std::size_t n = std::min(S.size(), Q.size());
    for (std::size_t k = 0; k + 1 < n; ++k) {
        const Vec3 e1 = Minus(S[k], Q[k]);
        const Vec3 e2 = Minus(S[k + 1], Q[k]);
        const Vec3 e3 = Minus(Q[k + 1], Q[k]);
        const double a1 = CrossLength(e1, e2) / 2;
        const double a2 = CrossLength(e2, e3) / 2;
        a.segments.push_back({a1, a2});
        a.total += a1;
        a.total += a2;
    }
    return a;
}

std::string CaptureTableText(const CaptureAreas& a) {
    std::ostringstream s;
    WriteForm w(s);
    // One line per strip with its two triangle areas, then one line with the total.
    for (const auto& seg : a.segments)
        w.Num(seg[0]).Num(seg[1]).EndLine();
    w.Num(a.total).EndLine();
    return s.str();
}

std::string CommaPointLines(const std::vector<Vec3>& pts) {
    std::ostringstream s;
    WriteForm w(s);
    // One x, y, z line per point, in the given order.
    for (const Vec3& p : pts)
        w.Num(p.x).Num(p.y).Num(p.z).EndLine();
    return s.str();
}

void FitCapturePlane(const SurferRef& app, const std::string& pointsFile, const CaptureBounds& b,
                     const std::string& outGrid) {
    // Refused before any engine call when no engine is attached.
    if (!app) throw UserError("No grid engine is attached to fit the capture plane.");
    CallGridRegressionPlane(EngineOf(app), pointsFile,
                            {b.uMin, b.uMax, b.vMin, b.vMax, {}, {}, 10, 10}, outGrid);
}

std::vector<Vec3> ProjectOntoPlaneGrid(const SurferRef& app, const std::string& planeGrid,
                                       const std::vector<Vec3>& pts, const std::string& probeFile,
                                       const std::string& heightFile) {
    {
        std::ostringstream s;
        WriteForm w(s);
        for (const Vec3& p : pts)
            w.Num(p.x).Num(p.y).Num(0).EndLine();
        WriteWholeFile(probeFile, s.str(), "probe file");
    }
    CallGridResiduals(EngineOf(app), planeGrid, probeFile);

    std::vector<Vec3> q;
    std::vector<double> f;
    try {
        LineReader in(probeFile, "probe file");
        for (std::string_view line; in.Next(line);) {
            // A line that does not parse as numbers is skipped as a header line, not counted.
            if (!ParseNumberLine(line, f)) continue;  // no record (a header line)
            if (f.size() < 4)
                throw UserError("Line " + std::to_string(in.LineNumber()) + " of the probe file " +
                                probeFile + " has no residual; repeat the step.");
            // A residual of magnitude 1e37 or more is refused as a crest point off the plane grid.
            if (std::abs(f[3]) >= 1e37)
                throw UserError("The crest point (" + FormatGeneral(f[0]) + ", " +
                                FormatGeneral(f[1]) + ") lies outside the capture plane's grid " +
                                planeGrid + "; repeat the step.");
            // The negated fourth field becomes the point's z; x and y come back as written.
            q.push_back({f[0], f[1], -f[3]});
        }
    } catch (const TextFileError& e) {
        // Read failures are turned into a UserError with the same hint to repeat the step as the
        // other refusals here.
        throw UserError(std::string(e.what()) + ". Repeat the step.");
    }
    // The count must match so that each projection keeps the index of its crest point, which
    // pairing by index relies on.
    if (q.size() != pts.size())
        throw UserError("The probe file " + probeFile + " holds " + std::to_string(q.size()) +
                        " points after the residuals were added, not " +
                        std::to_string(pts.size()) + "; repeat the step.");
    std::ostringstream s;
    // The height file uses PrintForm's zoned columns, not the comma form of the other point files.
    PrintForm p(s);
    for (const Vec3& v : q)
        p.Num(v.x).Zone().Num(v.y).Zone().Num(v.z).EndLine();
    WriteWholeFile(heightFile, s.str(), "height file");
    return q;
}

}  // namespace orv
