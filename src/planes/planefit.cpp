/*
 * Works out the plane fit and the occlusal vector. PlanePointCount settles how many digitised
 * points a fit may use before any engine call. FitPlaneGrid grids a data file's points as a
 * regression plane over a topography grid's geometry. RunOccVector reads the grid heights under
 * two digitised points and turns them into the occlusal vector, either directly or through
 * CarnassialVector with the facet plane. PerpendicularPlanePoints and
 * WritePerpendicularPlanePoints then write the three points from which the plane at right angles
 * to that vector is fitted.
 */
#include "planes/planefit.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <vector>

#include "platform/core/errors.h"
#include "shared/files.h"
#include "shared/numtext.h"
#include "shared/textio.h"
#include "surfer/enginecalls.h"
#include "surfer/gridstats.h"
#include "surfer/planes.h"

namespace orv {

int PlanePointCount(int choice, int available, const std::string& otherText) {
    // Held as long long so that a typed value of up to 1e9 is compared with `available` without
    // overflowing int; any choice other than 2 or 3 uses all points.
    long long n = available;
    if (choice == 2) n = 3;
    if (choice == 3) {
        const double v = Val(otherText);
        // Rounded half to even, so "3.5" and "4.5" both give 4. Text that is no finite number, or
        // of magnitude 1e9 or more, becomes -1 and is refused by the check below.
        n = std::isfinite(v) && std::abs(v) < 1e9 ? CLngHalfEven(v) : -1;
    }
    if (n < 3)
        throw UserError("A plane needs at least 3 points; the fit was asked to use " +
                            std::to_string(n) + ". Choose 3 points or more.",
                        "Fit plane");
    if (n > available)
        throw UserError("The fit was asked to use " + std::to_string(n) + " points, but only " +
                            std::to_string(available) +
                            " were digitised. Choose fewer points or digitise more.",
                        "Fit plane");
    return static_cast<int>(n);
}

void FitPlaneGrid(const SurferRef& app, const std::string& gridPath, const std::string& folder,
                  const std::string& dataFile, const std::string& outGrid) {
    (void)folder;  // the version-6 report goes to the grid's own folder
    const GridStats s =
        ReadGridGeometry(app, gridPath, kV6NumCols | kV6NumRows | kV6XInt | kV6YInt | kV6XMin | kV6YMin,
                         /*fileNewFirst=*/true, /*closeTwice=*/false);
    // The plane grid has the topography's nodes. The maxima are the last node's
    // coordinates as the geometry gives them, not worked out again from the spacings: the
    // version-8 export rounds its y spacing to 6 decimals, and the grids would otherwise
    // differ for a spacing such as 0.0123456789 and could not be combined.
    CallGridRegressionPlane(EngineOf(app), dataFile,
                            {s.GridXMin, s.GridXMax, s.GridYMin, s.GridYMax, s.GridXInt,
                             s.GridYInt, s.GridNumCols, s.GridNumRows},
                            outGrid);
}

Vec3 Cross(const Vec3& p, const Vec3& r) {
    return {p.y * r.z - p.z * r.y, p.z * r.x - p.x * r.z, p.x * r.y - p.y * r.x};
}

double Length(const Vec3& v) {
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

Vec3 UnitVector(const Vec3& v, const std::string& what) {
    const double len = Length(v);
    // A NaN or infinite length is refused as well as 0, so the division below gives finite
    // components.
    if (!(len > 0) || !std::isfinite(len))
        throw UserError("The " + what + " has no direction (its length is 0).");
    return {v.x / len, v.y / len, v.z / len};
}

double AngleFromZ(const Vec3& v) {
    const double len = Length(v);
    if (!(len > 0)) return 0;
    // Clamped because rounding can push v.z / len just past 1 for a vertical vector, where acos
    // would give NaN. Example: (0, 1, 1) gives 45.
    return std::acos(std::clamp(v.z / len, -1.0, 1.0)) * 180 / 3.14159265358979;
}

std::string OccVectorLine(const Vec3& v, const std::string& facetFile) {
    return "Occlusal vector (" + FormatGeneral(v.x) + ", " + FormatGeneral(v.y) + ", " +
           FormatGeneral(v.z) + "), " + FormatPattern(AngleFromZ(v), "0.0") +
           " degrees from +z, by the " +
           (facetFile.empty()
                ? std::string("two-point method (from the second digitised point to the first)")
                : "carnassial method (the line of the two cusp tips crossed with the normal of "
                  "the facet plane " +
                      facetFile + ")");
}

// n x d is at right angles to both the facet normal and the cusp line, so it lies within the facet
// plane. Example: a = b = 0, d = (1, 0, 0) gives (0, 1, 0), and its z of 0 is kept.
Vec3 CarnassialVector(const Vec3& d, double a, double b) {
    const Vec3 n{-a, -b, 1.0};
    Vec3 v = Cross(n, d);
    if (v.z < 0) v = {-v.x, -v.y, -v.z};
    return v;
}

std::string OccVectorPointFile(const OccVectorOptions& opt) {
    return opt.stem + opt.tag + ".dat";
}

std::string OccVectorFacetFile(const OccVectorOptions& opt) {
    return opt.folder + opt.base + "planeform.txt";
}

std::optional<PlaneCoefs> ReadOccVectorFacet(const OccVectorOptions& opt) {
    if (!opt.carnassial) return std::nullopt;
    return ReadPlaneSlopesFile(OccVectorFacetFile(opt));
}

OccVectorResult RunOccVector(const SurferRef& app, const OccVectorOptions& opt,
                             RunFeedback& feedback) {
    // Options that already carry the facet read before the prompt spare a second read of the
    // formula file.
    const std::optional<PlaneCoefs> facet = opt.facet ? opt.facet : ReadOccVectorFacet(opt);
    const std::string copy = OccVectorPointFile(opt);
    const auto p = FindGridHeights(app, opt.gridPath, copy, 2, opt.stem + opt.tag + "0.dat",
                                   opt.stem + opt.tag + "z.dat", opt.v8Positional);
    feedback.Wrote(opt.stem + opt.tag + "z.dat");
    // p[0] is the first digitised point and p[1] the second, so d runs from the second to the
    // first, as OccVectorLine names it.
    const Vec3 d{p[0].x - p[1].x, p[0].y - p[1].y, p[0].z - p[1].z};
    if (Length(d) == 0)
        throw UserError("The two digitised points of " + copy +
                        " coincide, so they give no direction. Digitise two distinct points.");
    const Vec3 p1{p[0].x, p[0].y, p[0].z}, p2{p[1].x, p[1].y, p[1].z};
    if (!facet) return {d, {p1, p2, {}}};
    const Vec3 v = CarnassialVector(d, facet->a, facet->b);
    // A relative test: n x d shrinks towards nothing as the cusp line turns along the normal, and
    // rounding leaves a tiny vector that an exact test against 0 would let through.
    if (!(Length(v) > 1e-12 * Length(d)))
        throw UserError("The line between the two cusp tips of " + copy +
                        " runs along the normal of the facet plane in " + OccVectorFacetFile(opt) +
                        ", so the occlusal vector has no direction. Digitise the cusp tips "
                        "again.");
    return {v, {p1, p2, {-facet->a, -facet->b, 1.0}}};
}

PerpendicularPlane PerpendicularPlanePoints(const Vec3& V, const Vec3& n) {
    const double len = Length(V);
    // Relative to |V|, so the test does not depend on the vector's scale; a zero V fails it too,
    // since 0 > 0 is false.
    if (!(std::abs(V.z) > 1e-9 * len))
        throw UserError(
            "The occlusal vector is horizontal, so the plane perpendicular to it is vertical "
            "and has no formula z(x,y). No plane was written.");
    // q = V x n is at right angles to V, so the plane through the origin, n and q is perpendicular
    // to V when n is too, as the facet normal is to a carnassial vector.
    return {n, Cross(V, n)};
}

void WritePerpendicularPlanePoints(const std::string& path, const PerpendicularPlane& p) {
    std::ostringstream s;
    PrintForm f(s);
    f.Num(0).Zone().Num(0).Zone().Num(0).EndLine();
    f.Num(p.n.x).Zone().Num(p.n.y).Zone().Num(p.n.z).EndLine();
    f.Num(p.q.x).Zone().Num(p.q.y).Zone().Num(p.q.z).EndLine();
    WriteWholeFile(path, s.str(), "plane point file");
}

}  // namespace orv
