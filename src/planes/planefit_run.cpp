/*
 * Runs the plane-fit and perpendicular-plane steps from start to end. Points are written to a data
 * file, that file is fitted as a regression grid over the topography's geometry, the engine's
 * report is read for the formula, and the formula file is written. Each file is told to the
 * feedback as soon as it exists, and the engine's progress goes to the same feedback while the
 * progress scope is held.
 */
#include "planes/planefit_run.h"

#include "engine/automation/application.h"
#include "planes/planefit.h"
#include "shared/textio.h"
#include "surfer/digitise.h"
#include "surfer/enginecalls.h"
#include "surfer/planes.h"

namespace orv {

PlaneFitResult RunPlaneFit(const SurferRef& app, const PlaneFitOptions& o, RunFeedback& feedback) {
    PlaneFitResult r;
    const int available = static_cast<int>(ReadDigitPoints(o.points).size());
    // The count is checked before the engine is touched, so a refused count writes nothing.
    r.count = PlanePointCount(o.choice, available, o.otherText);
    engine::Application::ProgressScope scope(EngineOf(app), &feedback);
    FindGridHeights(app, o.gridPath, o.points, r.count, o.stem + "pl0.dat", o.stem + "plz.dat");
    feedback.Wrote(o.stem + "plz.dat");
    r.planeGrid = o.stem + "plane.grd";
    FitPlaneGrid(app, o.gridPath, o.folder, o.stem + "plz.dat", r.planeGrid);
    feedback.Wrote(r.planeGrid);
    const std::string report = o.stem + "plane_report.txt";
    r.formula = ReadPlaneReport(app, o.folder, report);
    feedback.Wrote(PlaneReportFiles(o.folder, report));
    WritePlaneFormulaFile(o.stem + "planeform.txt", r.formula);
    feedback.Wrote(o.stem + "planeform.txt");
    if (o.intersection) {
        r.intersectionGrid = o.stem + "top+plane.grd";
        // C = max(A, B) keeps, at each node, the higher of topography and plane.
        CallGridMath(EngineOf(app), o.gridPath, "C=max(A,B)", o.gridPath, r.planeGrid,
                     r.intersectionGrid);
        feedback.Wrote(r.intersectionGrid);
    }
    return r;
}

OccVectorPlaneResult RunOccVectorPlane(const SurferRef& app, const OccVectorPlaneOptions& o,
                                       RunFeedback& feedback) {
    // A horizontal vector is refused here, before any file is written.
    const PerpendicularPlane plane = PerpendicularPlanePoints(o.v, o.n);
    const std::string points = o.stem + "_ovplpts.dat";
    WritePerpendicularPlanePoints(points, plane);
    feedback.Wrote(points);
    OccVectorPlaneResult r;
    r.planeGrid = o.stem + "ovplane.grd";
    engine::Application::ProgressScope scope(EngineOf(app), &feedback);
    FitPlaneGrid(app, o.gridPath, o.folder, points, r.planeGrid);
    feedback.Wrote(r.planeGrid);
    const std::string report = o.stem + "ovplane_report.txt";
    r.formula = ReadPlaneReport(app, o.folder, report);
    feedback.Wrote(PlaneReportFiles(o.folder, report));
    r.formulaFile = o.stem + "ovplaneform.txt";
    WritePlaneFormulaFile(r.formulaFile, r.formula);
    feedback.Wrote(r.formulaFile);
    return r;
}

}  // namespace orv
