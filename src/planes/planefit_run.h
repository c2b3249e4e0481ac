#pragma once
// The plane fit window's engine pipelines as plain functions: the plane fitted to points
// digitised on a grid, and the plane perpendicular to an occlusal vector. The window runs
// the digitising prompts and hands in what they gave, calls, and shows the formula.
#include <string>
#include <vector>

#include "platform/core/runfeedback.h"
#include "shared/points.h"
#include "surfer/connection.h"

namespace orv {

// The plane through points digitised on `gridPath`, over the grid's own lattice:
//  1. the number of points used: PlanePointCount(`choice`, the points in `points`,
//     `otherText`), refused (UserError) when it gives no plane;
//  2. the grid's heights at those points: `stem`plz.dat (FindGridHeights, its probe
//     `stem`pl0.dat removed);
//  3. the regression plane gridded over the grid's geometry into `stem`plane.grd;
//  4. its formula line read from the engine's report (`stem`plane_report.txt under
//     version 8) and written to `stem`planeform.txt;
//  5. with `intersection`, the grid of the higher of topography and plane,
//     `stem`top+plane.grd.
// The engine calls report into `feedback`, which is told of each file as it is in place;
// a stop ends the run with OperationCancelled.
struct PlaneFitOptions {
    std::string gridPath;
    std::string folder;  // the grid's folder with its separator: the engine's reports go there
    std::string stem;    // folder and base name: the run's files begin with it
    std::string points;  // the copy of the digitised points
    int choice = 1;      // 1 all points, 2 three, 3 the number in `otherText`
    std::string otherText;
    bool intersection = false;
};
struct PlaneFitResult {
    int count = 0;                 // the points the plane was fitted to
    std::string formula;           // "z(x,y) = c + by + ax"
    std::string planeGrid;         // `stem`plane.grd
    std::string intersectionGrid;  // `stem`top+plane.grd, or empty
};
PlaneFitResult RunPlaneFit(const SurferRef& app, const PlaneFitOptions& o, RunFeedback& feedback);

// The plane through the origin perpendicular to the occlusal vector `v` made with the
// facet normal `n`: its three points (PerpendicularPlanePoints, which refuses a vector
// without upward part) in `stem`_ovplpts.dat, the regression plane through them gridded
// over the geometry of `gridPath` into `stem`ovplane.grd, and its formula line read from
// the engine's report (`stem`ovplane_report.txt under version 8) and written to
// `stem`ovplaneform.txt. Reports and stops as RunPlaneFit.
struct OccVectorPlaneOptions {
    std::string gridPath, folder, stem;
    Vec3 v, n;
};
struct OccVectorPlaneResult {
    std::string formula;
    std::string planeGrid, formulaFile;
};
OccVectorPlaneResult RunOccVectorPlane(const SurferRef& app, const OccVectorPlaneOptions& o,
                                       RunFeedback& feedback);

}  // namespace orv
