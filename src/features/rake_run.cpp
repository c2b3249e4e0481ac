#include "features/rake_run.h"

#include <cstdint>
#include <sstream>

#include "engine/automation/application.h"
#include "planes/rotation.h"
#include "platform/core/errors.h"
#include "shared/files.h"
#include "shared/numtext.h"
#include "shared/staged.h"
#include "shared/textio.h"
#include "surfer/digitise.h"
#include "surfer/enginecalls.h"

namespace orv {

namespace {
// The share of the step's progress the blanking takes (it reads the whole grid and
// writes the nodes inside the outline as text); the gridding of the turned points, the
// longer part on a large cusp area, takes the rest.
constexpr double kBlankingShare = 0.3;
}  // namespace

RakeCuspAreaResult RunRakeCuspArea(const SurferRef& app, const RakeCuspAreaOptions& o,
                                   RunFeedback& feedback) {
    RakeCuspAreaResult r;
    StagedFiles staged;
    const std::string outline = staged.Stage(o.stem + "_cap.dat");
    const std::string bln = staged.Stage(o.stem + "_cap.bln");
    WriteClosedBln(o.digitFile, outline, bln, "0");
    const std::string area = staged.Stage(o.stem + "_cab.dat");
    {
        // The blanking reports into the step's own progress, so that a stop in it is the
        // step's (and is told as such), not the engine's alone.
        ProgressPart blanking(&feedback, 0.0, kBlankingShare);
        engine::Application::ProgressScope scope(EngineOf(app), &blanking);
        CallGridBlankXYZ(EngineOf(app), o.gridPath, bln, area);
    }
    r.fold = CountFacingAway(area, o.occ);
    if (CuspFoldsOver(r.fold)) {
        r.foldsOver = true;
        return r;
    }
    const std::string points = staged.Stage(o.stem + "_cabtrs.dat");
    TranslateCuspArea(area, o.occ, points);
    r.measured = MeasureNodeSpacing(area);
    if (o.spacing) {
        r.spacing = *o.spacing;
    } else {
        r.spacing = DefaultTransSpacing(r.measured);
        if (!(r.spacing.dx > 0) || !(r.spacing.dy > 0))
            throw UserError("The grid's node spacing (" + FormatGeneral(r.measured.dx) + " by " +
                            FormatGeneral(r.measured.dy) +
                            ") gives no spacing for the translated grid. Untick \"Use default\" "
                            "and type the spacings.");
    }
    feedback.ThrowIfCancelled();
    // The translated grid is staged with the area's other files: a gridding that fails or
    // is stopped leaves an earlier run's files and its grid together, as they were.
    const std::string transGrid = o.stem + "_cabtrs.grd";
    feedback.Stage("Regridding the translated cusp area");
    {
        ProgressPart gridding(&feedback, kBlankingShare, 1.0);
        engine::Application::ProgressScope scope(EngineOf(app), &gridding);
        RegridPoints(app, points, r.spacing.dx, r.spacing.dy, staged.Stage(transGrid));
    }
    staged.Commit();
    feedback.Wrote({o.stem + "_cap.dat", o.stem + "_cap.bln", o.stem + "_cab.dat",
                    o.stem + "_cabtrs.dat", transGrid});
    r.transGrid = transGrid;
    return r;
}

namespace {

// The rake slice line file: "2, 0", then the crest point and the far end in print zones.
void WriteRakeLine(const std::string& path, const XYPoint& p1, const XYPoint& e) {
    std::ostringstream s;
    s << "2, 0\r\n";
    PrintForm(s).Num(p1.x).Zone().Num(p1.y).EndLine();
    PrintForm(s).Num(e.x).Zone().Num(e.y).EndLine();
    WriteWholeFile(path, s.str(), "rake slice line file");
}

}  // namespace

RakeSliceResult RunRakeSlice(const SurferRef& app, const RakeSliceOptions& o,
                             RunFeedback& feedback) {
    if (o.points.size() < 3) throw UserError("Digitise three points on map", "Digitise map");
    const std::vector<XYPoint>& pts = o.points;
    RakeSliceResult r;
    // The slices report no progress of their own: the step's bar moves as each pass ends.
    std::int64_t done = 0;
    for (const RakePass& pass : o.passes) {
        const std::string tail = o.crestTag + "-" + pass.tag + pass.lengthText;
        const XYPoint end = RakeSliceEnd(pts[0], pts[1], pts[2], pass.L);
        CopyReplacing(o.digitFile, o.stem + "_rkpt" + tail + ".dat");
        feedback.Wrote(o.stem + "_rkpt" + tail + ".dat");
        const std::string line = o.stem + "_rkpt" + tail + ".bln";
        WriteRakeLine(line, pts[0], end);
        feedback.Wrote(line);
        const std::string slice = o.stem + "_rksl" + tail + ".dat";
        CallGridSlice(EngineOf(app), o.transGrid, line, slice);
        feedback.Wrote(slice);
        const RakeProfile profile = RakeProfileOf(ReadSliceFile(slice));
        if (profile.firstBlankRow > 0)
            r.warnings += "The slice " + slice +
                          " reaches a blank part of the translated grid at row " +
                          std::to_string(profile.firstBlankRow) +
                          "; the rake angles were measured on the rows before it.\n";
        const std::string table = o.stem + "_rksl" + tail + "_rakeresults.csv";
        WriteWholeFile(table, RakeTableText(RakeFits(profile, pass)), "rake angle table");
        feedback.Wrote(table);
        r.tables.push_back(table);
        feedback.Report(++done, static_cast<std::int64_t>(o.passes.size()));
        feedback.ThrowIfCancelled();
    }
    return r;
}

}  // namespace orv
