#pragma once
// The rotate window's two rotations as plain functions: the points of the area "Enter
// grid" made (RunRotateArea, planes/rotation.h) turned into the frame of a plane, or
// about the x and y axes, and regridded at the new grid's spacing. The window reads its
// boxes into the options, calls, and shows the result.
#include <string>

#include "platform/core/runfeedback.h"
#include "surfer/connection.h"
#include "surfer/planes.h"

namespace orv {

// The spacing of the new grid must be above 0 in x and y: refused with the UserError
// "Choose x and y intervals for new grid" otherwise (both rotations check it first).
void CheckNewGridInterval(double xInt, double yInt);

// Every non-blank point of `areaPoints` turned into the frame of `plane` (TurnByPlane,
// which refuses a horizontal plane) into `stem`trs.dat, which stays, and regridded at
// `xInt` by `yInt` into `stem`trs.grd (RegridPoints). Points that would need a lattice
// no grid can hold (CheckRegridSize) are refused naming `areaPoints` before anything is
// written. The turning takes the first half of `feedback`'s progress and the gridding the
// rest; `feedback` is told of each file as it is in place, and a stop ends the run with
// OperationCancelled.
struct RotateByPlaneOptions {
    std::string areaPoints, stem;
    PlaneCoefs plane;
    double xInt = 0, yInt = 0;
};
struct RotateByPlaneResult {
    std::string points, grid;  // `stem`trs.dat, `stem`trs.grd
};
RotateByPlaneResult RunRotateByPlane(const SurferRef& app, const RotateByPlaneOptions& o,
                                     RunFeedback& feedback);

// Every non-blank point of `areaPoints` turned about x by `ax` radians and then (or only)
// about y by `ay` (TurnAboutAxes), in a file of the run's own that goes with it, and
// regridded at `xInt` by `yInt` into `outGrid`. Neither axis chosen is refused with the
// UserError "Choose axis to rotate around"; a lattice no grid can hold as
// RunRotateByPlane. Progress, the files told and a stop as RunRotateByPlane; a stop
// leaves nothing written.
struct RotateXYOptions {
    std::string areaPoints;
    bool aboutX = false, aboutY = false;
    double ax = 0, ay = 0;
    double xInt = 0, yInt = 0;
    std::string outGrid;
};
void RunRotateXY(const SurferRef& app, const RotateXYOptions& o, RunFeedback& feedback);

}  // namespace orv
