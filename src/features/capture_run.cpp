/*
 * Runs the two capture-area stages against the engine. RunCapturePoints reads the grid's heights
 * at three digitised points, and RunCaptureArea takes those points with a crest and an occlusal
 * vector through the crest profile, the frame change, the plane fit, the projection onto the
 * fitted grid and the area table. Each file is named from the crest's stem and reported to
 * `feedback` once it is written. The capture plane is checked before the crest profile is run.
 */
#include "features/capture_run.h"

#include "engine/automation/application.h"
#include "platform/core/errors.h"
#include "shared/files.h"
#include "surfer/enginecalls.h"
#include "surfer/planes.h"

namespace orv {

CaptureAreaResult RunCaptureArea(const SurferRef& app, const CaptureAreaOptions& o,
                                 RunFeedback& feedback) {
    const std::string& stem = o.crest.stem;
    // Checked first, so capture points that give no plane are refused before the engine makes a
    // profile.
    CheckCapturePlane(o.capture, o.occ);
    const std::vector<SliceRow> slice = RunCrestProfile(app, o.crest, feedback);
    const CrestInFrame crest = CrestPointsInFrame(slice, o.occ);
    // CapturePlaneBounds needs at least one point, so a crest with no row on the grid has to stop
    // here.
    if (crest.pts.empty())
        throw UserError("No point of the crest in " + o.crest.crestFile + " lies on the grid " +
                        o.crest.gridPath + ": every row of the slice " + CrestSlicePath(stem) +
                        " is blank. Digitise the crest on the grid.");
    WriteWholeFile(stem + "_crsltrz.dat", CommaPointLines(crest.pts), "crest point file");
    feedback.Wrote(stem + "_crsltrz.dat");

    const CaptureBounds b = CapturePlaneBounds(crest.pts);
    const auto cp = CapturePlanePoints(o.capture, o.occ);
    const std::string capPoints = stem + "_CPlpt.dat";
    const std::string capGrid = stem + "_CPlpt.grd";
    WriteWholeFile(capPoints, CommaPointLines({cp.begin(), cp.end()}), "capture point file");
    feedback.Wrote(capPoints);
    {
        // Only the plane fit reports progress through this scope, and the scope closes before the
        // formula and report are read.
        engine::Application::ProgressScope scope(EngineOf(app), &feedback);
        FitCapturePlane(app, capPoints, b, capGrid);
    }
    feedback.Wrote(capGrid);
    const std::string report = stem + "_report.txt";
    WritePlaneFormulaFile(stem + "planeform.txt", CapturePlaneFormula(app, report));
    feedback.Wrote(CapturePlaneReportFiles(report));
    feedback.Wrote(stem + "planeform.txt");
    // A stop asked for during the fit is honoured here, before the projection starts another round
    // of engine calls.
    feedback.ThrowIfCancelled();

    const auto q = ProjectOntoPlaneGrid(app, capGrid, crest.pts, stem + "_crsltrpp0.dat",
                                        stem + "_crsltrppZ.dat");
    feedback.Wrote({stem + "_crsltrpp0.dat", stem + "_crsltrppZ.dat"});
    CaptureAreaResult r;
    r.areas = ComputeCaptureAreas(crest.pts, q);
    WriteWholeFile(stem + "_capresults.csv", CaptureTableText(r.areas), "capture area table");
    feedback.Wrote(stem + "_capresults.csv");
    // Counts every slice row, blank ones included, while blankRows holds only the rows left out of
    // crest.pts.
    r.sliceRows = static_cast<int>(slice.size());
    r.blankRows = crest.blankRows;
    return r;
}

std::array<Vec3, 3> RunCapturePoints(const SurferRef& app, const CapturePointsOptions& o,
                                     RunFeedback& feedback) {
    engine::Application::ProgressScope scope(EngineOf(app), &feedback);
    const auto h = FindGridHeights(app, o.gridPath, o.points, 3, o.stem + "_CPlp0.dat",
                                   o.stem + "_CPlpz.dat");
    feedback.Wrote(o.stem + "_CPlpz.dat");
    // The residuals report no progress of their own: the bar moves once the heights are
    // read, and a stop asked for meanwhile is honoured.
    feedback.Report(1, 1);
    feedback.ThrowIfCancelled();
    std::array<Vec3, 3> pts;
    // Copies the first three heights. `h` was asked for exactly three points, in the order they
    // were digitised.
    for (std::size_t j = 0; j < 3; ++j)
        pts[j] = {h[j].x, h[j].y, h[j].z};
    return pts;
}

}  // namespace orv
