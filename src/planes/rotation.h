#pragma once
// Grid rotation: the points of a grid (or of a digitised area of it) turned into the
// frame of a plane or about the x and y axes, and regridded by the engine.
#include <algorithm>
#include <functional>
#include <string>

#include "platform/core/progress.h"
#include "platform/core/runfeedback.h"
#include "shared/frame.h"
#include "surfer/connection.h"
#include "surfer/planes.h"

namespace orv {

// Heights above this in the area point file are blank nodes, which are not rotated.
inline constexpr double kAreaBlank = 1.7e38;

// Calls `row` for each (x, y, z) line of a point file, blank lines skipped, until `row`
// returns false. A line that is not a point is refused with a UserError naming its
// number, `kind` and the file; a file that cannot be read with the reader's message
// followed by `readErrorEnd` (". Enter the grid first.", or just "."). `progress` (null:
// none) hears the share of the file read, and a stop asked through it ends the reading
// with OperationCancelled.
void ForEachPoint(const std::string& path, const char* kind, const char* readErrorEnd,
                  const std::function<bool(const Vec3&)>& row, Progress* progress = nullptr);

// The points a turn made, as the text of the rotated point file, and the extremes of
// their first two columns as the version-8 regridding scans them (RegridLatticeOf: from
// 100000 and -100000), so that the lattice can be judged before the file is written.
struct TurnedPoints {
    std::string text;
    long rows = 0;
    double uMin = 100000, uMax = -100000, vMin = 100000, vMax = -100000;
    void Add(const Vec3& p) {
        uMin = std::min(uMin, p.x);
        uMax = std::max(uMax, p.x);
        vMin = std::min(vMin, p.y);
        vMax = std::max(vMax, p.y);
        ++rows;
    }
};

// Every non-blank row (x, y, z) of the area point file (the engine's XYZ text) as
// AlignToVector((x, y, z), N), N the plane's unit normal, each a line u,v,w (Write form).
// A plane with a = b = 0 is already horizontal and gives no frame: refused with a
// UserError. The reading reports into `progress`, and a stop asked through it ends the
// turning with OperationCancelled.
TurnedPoints TurnByPlane(const std::string& areaPoints, const PlaneCoefs& plane,
                         Progress& progress);

// One point turned rigidly about the x axis by `ax` radians, then (or only) about y by
// `ay`; each step takes the coordinates from before it:
//   about x: y' = y cos ax + z sin ax,  z' = z cos ax - y sin ax
//   about y: x' = x cos ay + z sin ay,  z' = z cos ay - x sin ay
// Earlier versions took the new y (or x) in z', which agrees with a rotation only to
// first order in the angle and shears the heights: by y sin a (1 - cos a) - z sin^2 a,
// 0.67 mm at the far end of a 10 mm crown turned by 30 degrees.
Vec3 RotateAboutAxes(const Vec3& p, bool aboutX, double ax, bool aboutY, double ay);

// Every non-blank row of the area point file turned by RotateAboutAxes, each a line: x
// alone in print zones, otherwise comma-separated. Progress and a stop as TurnByPlane.
TurnedPoints TurnAboutAxes(const std::string& areaPoints, bool aboutX, double ax, bool aboutY,
                           double ay, Progress& progress);

// Degrees to radians with the program's pi of the rotate window, 3.1415926535898.
double RotationRadians(double degrees);

// The lattice of the version-8 regridding: the extremes of u and v (the first two
// columns of the point file), each snapped to a multiple of its spacing (halves to
// even), and the node counts Int((max - min) / spacing) + 1 (NodeCount: the snapped
// limits lie whole spacings apart, which the doubles' quotient may fall just short of).
struct RegridLattice {
    double xMin = 0, xMax = 0, yMin = 0, yMax = 0;
    long numCols = 0, numRows = 0;
};
// No grid the engine makes holds more nodes than this (1.6 GB of heights).
inline constexpr double kMaxRegridNodes = 2.0e8;
// The points of `t` regridded at sx by sy must make a lattice of at most kMaxRegridNodes
// nodes: more (a point far from the others, or an interval far finer than the points) is
// refused with a UserError naming `pointsName`, the extremes and the counts. No points:
// nothing to judge.
void CheckRegridSize(const TurnedPoints& t, double sx, double sy, const std::string& pointsName);
// The lattice of a point file. A file without points is refused naming it, a lattice too
// large as CheckRegridSize. `progress` (null: none) hears the reading of the point file,
// as ForEachPoint.
RegridLattice RegridLatticeOf(const std::string& pointFile, double sx, double sy,
                              Progress* progress = nullptr);

// The rotated points gridded at spacings sx, sy into `outGrid`: version 6 GridData by
// position (the engine chooses the limits), version 8 on RegridLatticeOf's lattice by
// triangulation. With `progress` (null: the caller's scope, or the engine's own), the
// reading of the points and the gridding report into it, and a stop in either ends the
// regridding with OperationCancelled, the grid not written.
void RegridPoints(const SurferRef& app, const std::string& pointFile, double sx, double sy,
                  const std::string& outGrid, Progress* progress = nullptr);

// The area of a grid to rotate, as the engine's point file `stem`_tab.dat: the whole grid,
// or, with a digitised outline (`outline`, the digit file of at least three points), the
// grid blanked outside it first (`stem`_tab.grd): the points copied to `stem`_tap.dat
// and closed into `stem`_tap.bln (WriteClosedBln, which refuses fewer than three points
// before any engine call). The result names both and the grid's node spacing. The engine
// calls report into `feedback` (a stop ends the run with OperationCancelled), which is
// told of each file as soon as it is in place, so that a stop can say what was written
// before it.
struct RotateAreaOptions {
    std::string grid, stem;
    std::string outline;  // empty: the whole grid
};
struct RotateAreaResult {
    std::string areaGrid, areaPoints;
    double xInt = 0, yInt = 0;
};
RotateAreaResult RunRotateArea(const SurferRef& app, const RotateAreaOptions& o,
                               RunFeedback& feedback);

}  // namespace orv
