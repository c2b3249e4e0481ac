#include "features/capture_run.h"

#include "engine/automation/application.h"
#include "platform/core/errors.h"
#include "shared/files.h"
#include "surfer/enginecalls.h"
#include "surfer/planes.h"

namespace orv {

CaptureAreaResult RunCaptureArea(const SurferRef& app, const CaptureAreaOptions& o,
                                 Progress& progress) {
    const std::string& stem = o.crest.stem;
    const auto wrote = [&](const std::vector<std::string>& files) {
        if (o.wrote)
            for (const std::string& f : files)
                o.wrote(f);
    };
    const std::vector<SliceRow> slice = RunCrestProfile(app, o.crest, progress);
    wrote({stem + "_crp.bln", CrestSlicePath(stem)});
    const CrestInFrame crest = CrestPointsInFrame(slice, o.occ);
    if (crest.pts.empty())
        throw UserError("No point of the crest in " + o.crest.crestFile + " lies on the grid " +
                        o.crest.gridPath + ": every row of the slice " + CrestSlicePath(stem) +
                        " is blank. Digitise the crest on the grid.");
    WriteWholeFile(stem + "_crsltrz.dat", CommaPointLines(crest.pts), "crest point file");
    wrote({stem + "_crsltrz.dat"});

    const CaptureBounds b = CapturePlaneBounds(crest.pts);
    const auto cp = CapturePlanePoints(o.capture, o.occ);
    const std::string capPoints = stem + "_CPlpt.dat";
    const std::string capGrid = stem + "_CPlpt.grd";
    WriteWholeFile(capPoints, CommaPointLines({cp.begin(), cp.end()}), "capture point file");
    wrote({capPoints});
    {
        engine::Application::ProgressScope scope(EngineOf(app), &progress);
        FitCapturePlane(app, capPoints, b, capGrid);
    }
    wrote({capGrid});
    const std::string report = stem + "_report.txt";
    WritePlaneFormulaFile(stem + "planeform.txt", CapturePlaneFormula(app, report));
    wrote(CapturePlaneReportFiles(report));
    wrote({stem + "planeform.txt"});
    progress.ThrowIfCancelled();

    const auto q = ProjectOntoPlaneGrid(app, capGrid, crest.pts, stem + "_crsltrpp0.dat",
                                        stem + "_crsltrppZ.dat");
    CaptureAreaResult r;
    r.areas = ComputeCaptureAreas(crest.pts, q);
    WriteWholeFile(stem + "_capresults.csv", CaptureTableText(r.areas), "capture area table");
    r.sliceRows = static_cast<int>(slice.size());
    r.blankRows = crest.blankRows;
    return r;
}

}  // namespace orv
