#pragma once
// The plane fit and the occlusal vector: the regression plane over a grid's geometry,
// the number of digitised points a fit uses, the occlusal vector from two digitised
// points (or from two cusp tips and a facet plane) and the plane perpendicular to it.
#include <optional>
#include <string>

#include "platform/core/runfeedback.h"
#include "shared/frame.h"
#include "surfer/connection.h"
#include "surfer/enginecalls.h"
#include "surfer/planes.h"

namespace orv {

// The number of points the fit uses: `choice` 1 all `available` points, 2 three, 3 the
// number at the start of `otherText` rounded half to even. A count above the points
// digitised or below three (no plane) is refused with a UserError saying so.
int PlanePointCount(int choice, int available, const std::string& otherText);

// The first-order regression of the data file's points gridded over the geometry of
// `gridPath`: columns, rows, spacings and minima of the grid (version 6 from its volume
// report, after FileNew; version 8 from its XYZ export); the maxima are
// (count - 1) * spacing + minimum under version 6 and the export's last node under
// version 8, so the plane grid has the grid's limits exactly. Version 6: GridData with 54
// positions; version 8: GridData with the named arguments and the report shown.
void FitPlaneGrid(const SurferRef& app, const std::string& gridPath, const std::string& folder,
                  const std::string& dataFile, const std::string& outGrid);

Vec3 Cross(const Vec3& p, const Vec3& r);
double Length(const Vec3& v);
// v divided by its length; a zero vector is refused with a UserError naming `what`.
Vec3 UnitVector(const Vec3& v, const std::string& what);

// The angle of v from +z in degrees (0 straight up, 90 horizontal); 0 for a zero vector.
double AngleFromZ(const Vec3& v);

// The status line of an occlusal vector: its components, its angle from +z and the
// method's name: the carnassial method with the facet plane's formula file it read, or
// (`facetFile` empty) the two-point method.
std::string OccVectorLine(const Vec3& v, const std::string& facetFile);

// The carnassial vector: n x d with the facet plane's upward normal n = (-a, -b, 1),
// turned over when its z is negative (a z of 0 keeps it).
Vec3 CarnassialVector(const Vec3& d, double a, double b);

// What one window asks of the occlusal-vector step.
struct OccVectorOptions {
    std::string instruction;  // the digitising prompt's first line (for the window's prompt)
    std::string folder;       // the grid's folder with its separator
    std::string gridPath;
    std::string base;  // the grid's base name (the facet plane's formula file is named by it)
    std::string stem;  // folder, base name and any code: the step's files begin with it
    std::string tag;   // "_ovp" or "_ctp"
    bool carnassial = false;    // the facet-plane step
    bool v8Positional = false;  // version 8: the residuals' grid and points by position
    // The facet plane of the carnassial step as ReadOccVectorFacet gave it (the windows
    // read it before their prompt); absent: RunOccVector reads it.
    std::optional<PlaneCoefs> facet = std::nullopt;
};

// What the vector was made from, for windows that keep it: the two digitised points
// with their grid heights and the facet plane's upward normal (-a, -b, 1) (all 0
// without the facet step).
struct OccVectorPoints {
    Vec3 p1, p2, n;
};

// The copy of the two digitised points the step measures: stem & tag & ".dat".
std::string OccVectorPointFile(const OccVectorOptions& opt);
// The facet plane's formula file of the carnassial step: folder & base & "planeform.txt".
std::string OccVectorFacetFile(const OccVectorOptions& opt);

// The facet plane of the carnassial step, read from OccVectorFacetFile; nullopt (nothing
// read) for the two-point step. A missing or unreadable file throws a UserError naming
// it: windows read it before their prompt, so that it is reported before the user
// digitises.
std::optional<PlaneCoefs> ReadOccVectorFacet(const OccVectorOptions& opt);

// The vector found and what it was made from.
struct OccVectorResult {
    Vec3 v;
    OccVectorPoints points;
};

// The occlusal vector from the two points digitised into OccVectorPointFile(opt): the
// grid's heights there (stem & tag & "0.dat" probe, removed once read; stem & tag &
// "z.dat" heights, told to `feedback`), then V = P1 - P2, or for the carnassial step the
// facet normal (of opt.facet) crossed with it. A zero vector (coinciding points, or
// points in line with the facet normal) is refused with a UserError: it has no direction.
OccVectorResult RunOccVector(const SurferRef& app, const OccVectorOptions& opt,
                             RunFeedback& feedback);

// The three points spanning the plane through the origin perpendicular to V: the origin,
// the facet normal n and q = V x n. A V without upward part (|Vz| negligible against |V|)
// makes that plane vertical, which no z = a*x + b*y + c can describe: refused with a
// UserError rather than a regression on a degenerate set of points.
struct PerpendicularPlane {
    Vec3 n, q;
};
PerpendicularPlane PerpendicularPlanePoints(const Vec3& V, const Vec3& n);
// Writes the three points in print zones: "0 0 0", n, q (whole numbers as such).
void WritePerpendicularPlanePoints(const std::string& path, const PerpendicularPlane& p);

}  // namespace orv
