#include "planes/outline_run.h"

#include <cmath>
#include <vector>

#include "engine/automation/application.h"
#include "planes/outline.h"
#include "shared/staged.h"
#include "platform/core/errors.h"
#include "shared/files.h"
#include "shared/numtext.h"
#include "surfer/digitise.h"
#include "surfer/enginecalls.h"

namespace orv {

namespace {
struct EnamelOutlineOptions {
    std::string grid, digitFile, copy, bln, slice;
};
// The outline closed and sliced, its progress told to `progress`.
void SliceOutline(const SurferRef& app, const EnamelOutlineOptions& o, Progress& progress) {
    WriteClosedBln(o.digitFile, o.copy, o.bln, "0");
    engine::Application::ProgressScope scope(EngineOf(app), &progress);
    CallGridSlice(EngineOf(app), o.grid, o.bln, o.slice);
}
}  // namespace

int RunEnamelOutlines(const SurferRef& app, const EnamelOutlinesOptions& o,
                      const OutlinePrompt& prompt, RunFeedback& feedback) {
    const double m = Val(o.countText);
    if (!(m >= 1) || m != std::floor(m) || m > 1000)
        throw UserError("\"" + o.countText +
                        "\" is no number of enamel segments. Type a whole number of "
                        "at least 1.");
    // What can be known before the user digitises is checked first: the grid the
    // outlines are sliced on must be there.
    if (!IsPlainFile(o.grid))
        throw UserError("The topography grid " + o.grid +
                        " is missing. Enter the grid again (\"Input topo grid\").");
    // Each outline's files are made aside. An outline refused after it was digitised
    // (fewer than three points) ends the run with nothing of it in place: the outlines
    // of the last run stay whole and are the ones the transform reads. Cancel keeps the
    // outlines finished before it, as the transform then reads only those.
    StagedFiles staged;
    const int count = static_cast<int>(m);
    std::vector<std::string> finals;
    int done = 0;
    for (int i = 1; i <= count; ++i) {
        const std::string num = std::to_string(i);
        const std::string copy = o.stem + "S" + num + "_crp.dat";
        const std::string bln = o.stem + "S" + num + "_crp.bln";
        const std::string slice = o.stem + "S" + num + "_crsl.dat";
        const EnamelOutlineOptions one{.grid = o.grid,
                                       .digitFile = o.folder + DigitFileName(num),
                                       .copy = staged.Stage(copy),
                                       .bln = staged.Stage(bln),
                                       .slice = staged.Stage(slice)};
        if (!prompt(i, DigitFileName(num), one.copy)) break;
        try {
            ProgressPart part(&feedback, (i - 1.0) / count, static_cast<double>(i) / count);
            SliceOutline(app, one, part);
            // The slice itself reports nothing: the outline done moves the bar, and a
            // stop asked for meanwhile ends the run here.
            part.Step(1, 1);
        } catch (const UserError& e) {
            throw UserError(std::string(e.what()) + " Nothing of this run was written" +
                            (o.lastRun > 0
                                 ? "; the transform still reads the " + std::to_string(o.lastRun) +
                                       " outline(s) of the last run."
                                 : "."));
        }
        finals.insert(finals.end(), {copy, bln, slice});
        done = i;
    }
    staged.Commit();
    feedback.Wrote(finals);
    return done;
}

OutlineTransformResult RunOutlineTransform(const OutlineTransformOptions& o,
                                           const std::function<bool()>& askUpper,
                                           RunFeedback& feedback) {
    std::vector<std::vector<SliceRow>> segs;
    for (int i = 1; i <= o.segments; ++i)
        segs.push_back(ReadSliceFile(o.stem + "S" + std::to_string(i) + "_crsl.dat"));
    // Checks the turn can be made before asking anything.
    const Vec3 N = PlaneUnitNormal(o.plane.a, o.plane.b);
    const Vec3 projected = AlignToVector(o.occ, N);
    OutlineTurnAngle(projected.x, projected.y);
    OutlineTransformResult r;
    r.upper = o.upper ? *o.upper : askUpper();
    r.out = o.stem + "Out.csv";
    r.outZ = o.stem + "OutZ.csv";
    WriteOutlineFiles(o.stem, TransformOutlines(segs, N, o.occ, r.upper));
    feedback.Wrote({r.out, r.outZ});
    return r;
}

}  // namespace orv
