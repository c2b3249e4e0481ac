#include "planes/rotation_run.h"

#include <cmath>

#include "planes/rotation.h"
#include "platform/core/errors.h"
#include "shared/files.h"
#include "shared/scratch.h"

namespace orv {

namespace {
// The share of a rotation's progress that turning the points takes; the regridding
// takes the rest.
constexpr double kTurningShare = 0.5;
}  // namespace

void CheckNewGridInterval(double xInt, double yInt) {
    // A spacing of 0 (or below) gives no grid.
    if (!(xInt > 0) || !(yInt > 0) || !std::isfinite(xInt) || !std::isfinite(yInt))
        throw UserError("Choose x and y intervals for new grid");
}

RotateByPlaneResult RunRotateByPlane(const SurferRef& app, const RotateByPlaneOptions& o,
                                     RunFeedback& feedback) {
    CheckNewGridInterval(o.xInt, o.yInt);
    RotateByPlaneResult r{o.stem + "trs.dat", o.stem + "trs.grd"};
    TurnedPoints turned;
    {
        ProgressPart turning(&feedback, 0.0, kTurningShare);
        turned = TurnByPlane(o.areaPoints, o.plane, turning);
    }
    // A lattice no grid can hold is refused before the turned points are written.
    CheckRegridSize(turned, o.xInt, o.yInt, o.areaPoints);
    WriteWholeFile(r.points, turned.text, "rotated point file");
    feedback.Wrote(r.points);
    ProgressPart gridding(&feedback, kTurningShare, 1.0);
    RegridPoints(app, r.points, o.xInt, o.yInt, r.grid, &gridding);
    feedback.Wrote(r.grid);
    return r;
}

void RunRotateXY(const SurferRef& app, const RotateXYOptions& o, RunFeedback& feedback) {
    CheckNewGridInterval(o.xInt, o.yInt);
    if (!o.aboutX && !o.aboutY) throw UserError("Choose axis to rotate around");
    // The turned points are only a step towards the grid: a private file, removed with
    // its folder, so a stop leaves nothing written.
    PrivateTempFolder work;
    const std::string points = work.File("trs.dat");
    TurnedPoints turned;
    {
        ProgressPart turning(&feedback, 0.0, kTurningShare);
        turned = TurnAboutAxes(o.areaPoints, o.aboutX, o.ax, o.aboutY, o.ay, turning);
    }
    CheckRegridSize(turned, o.xInt, o.yInt, o.areaPoints);
    WriteWholeFile(points, turned.text, "rotated point file");
    ProgressPart gridding(&feedback, kTurningShare, 1.0);
    RegridPoints(app, points, o.xInt, o.yInt, o.outGrid, &gridding);
    feedback.Wrote(o.outGrid);
}

}  // namespace orv
