#pragma once
// The capture area of a crest: the crest's profile in the frame of the occlusal vector,
// the plane through the three capture points that caps it, and the area of the strip
// between the crest and its projection onto that plane along the third axis, as two
// triangles per crest segment.
#include <array>
#include <string>
#include <vector>

#include "planes/outline.h"
#include "shared/frame.h"
#include "surfer/connection.h"
#include "surfer/planes.h"

namespace orv {

// The crest points (u, v, w) of the slice rows that have a height, in slice order. Rows
// off the grid or on a blanked part of it have no point: they are counted, not kept.
struct CrestInFrame {
    std::vector<Vec3> pts;
    int blankRows = 0;
};
CrestInFrame CrestPointsInFrame(const std::vector<SliceRow>& slice, const Vec3& occ);

// The extent of the capture plane's grid: the least and greatest u and v of the crest
// points, widened by 200 when the greatest u is above 200, else by 10. Needs a point.
struct CaptureBounds {
    double uMin = 0, uMax = 0, vMin = 0, vMax = 0;
};
CaptureBounds CapturePlaneBounds(const std::vector<Vec3>& pts);

// The three capture points (x, y, grid height) must span a plane that the crest, projected
// along the unit occlusal vector `occ`, meets at a sound height: seen along the vector
// they must stand apart as a triangle. Refused with a UserError ("Capture area") naming
// the points: two of them on one line along the vector (two equal points among them),
// three on one straight line, or a plane whose normal stands more than
// kMaxCaptureNormalAngle degrees from the vector (the angle is named): such a plane runs
// along the vector, and its height over the frame's u and v, which the capture area is
// measured against, is rounding noise or wildly steep.
inline constexpr double kMaxCaptureNormalAngle = 89.0;
void CheckCapturePlane(const std::array<Vec3, 3>& capture, const Vec3& occ);

// The three capture points in the occlusal frame, the third raised by 0.0001 along the
// third axis so that three points of equal height still give the fit three heights.
std::array<Vec3, 3> CapturePlanePoints(const std::array<Vec3, 3>& capture, const Vec3& occ);

// The strip's areas for crest points S and their projections Q (one for each, in the
// same order): for each segment k the triangles Q_k S_k S_k+1 and Q_k S_k+1 Q_k+1, and
// the total. Fewer than two points give no segment and a total of 0.
struct CaptureAreas {
    std::vector<std::array<double, 2>> segments;
    double total = 0;
};
CaptureAreas ComputeCaptureAreas(const std::vector<Vec3>& S, const std::vector<Vec3>& Q);

// The table: one line "A1,A2" per segment, then the total alone; no header. CR LF.
std::string CaptureTableText(const CaptureAreas& a);

// Points as comma-separated lines "u,v,w" (the crest and capture plane point files).
std::string CommaPointLines(const std::vector<Vec3>& pts);

// The first-order regression of w on u and v through the capture plane point file,
// gridded 10 by 10 over the bounds into `outGrid`: version 6 GridData with 54
// positions (spacings omitted), version 8 with the named arguments and the report shown.
void FitCapturePlane(const SurferRef& app, const std::string& pointsFile, const CaptureBounds& b,
                     const std::string& outGrid);

// The engine's heights of `planeGrid` at the crest points (u, v), by residuals: the
// probe file gets "u,v,0" per point, the engine adds the residual (version 6
// GridResiduals(grid, probe, 0, 1, 2, 3), FileSaveAs, FileClose; version 8 InGrid,
// DataFile, then Save and Close of the active document), the heights file gets u, v and
// -residual in print zones. The probe file stays. Returns Q (u, v, height) per point.
std::vector<Vec3> ProjectOntoPlaneGrid(const SurferRef& app, const std::string& planeGrid,
                                       const std::vector<Vec3>& pts, const std::string& probeFile,
                                       const std::string& heightFile);

}  // namespace orv
