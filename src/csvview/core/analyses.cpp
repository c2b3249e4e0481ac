/*
 * Runs the aspect/slope and patch-count analyses on a working grid and copies a labelled patch
 * layer back into a grid. Aspect/slope computes its fields, then checks for cancellation, then
 * adds tables and statistics when asked. Patch counting checks its options first, counts over the
 * requested number of rotations, and names the result.
 */
#include "csvview/core/analyses.h"

#include <cmath>

#include "platform/core/errors.h"
#include "shared/numtext.h"
#include "texture/field.h"

namespace orv {

AspectSlopeRun RunAspectSlope(const XYZMatrix& work, const AspectSlopeRunOptions& o,
                              Progress& progress) {
    AspectSlopeRun run;
    run.fields = ComputeAspectSlopeFields(
        work, OptionsFor(o.mode, o.selected, o.xInt, o.useMinSlope, o.minSlope));
    // Cancellation is only checked once the fields are computed, before any statistics.
    progress.ThrowIfCancelled();
    // Every mode except shaded relief gives tables; statistics need tables and withStats.
    run.tables = o.selected != AspectSlopeMode::ShadedRelief;
    if (run.tables && o.withStats)
        run.stats =
            SummariseAspectSlope(run.fields, o.selected, o.slopeCategories, o.aspectCategories);
    run.result = ResultFieldFor(work, run.fields, o.mode);
    return run;
}

namespace {
bool IsWhole(double v) {
    return std::isfinite(v) && v == std::floor(v);
}
}  // namespace

void CheckPatchCountOptions(const PatchCountRunOptions& o) {
    // A repeat count that is not whole would repeat one number of times and divide by
    // another.
    if (!(o.repeats >= 1 && IsWhole(o.repeats)))
        throw UserError("\"No. OPCR rot.\" must be a whole number of at least 1.", "OPC");
    // An orientation classing is built once here so that any refusal it makes comes before
    // counting starts.
    if (!o.contour) OrientationClassing(o.noCat, o.repeats, 1, o.voidHoriz);
}

PatchCountRun RunPatchCount(const XYZMatrix& classes, const XYZMatrix& work, double bandMin,
                            double bandMax, const PatchCountRunOptions& o, Progress& progress) {
    CheckPatchCountOptions(o);
    // minPatch and the category count are both rounded with CLngHalfEven, so the name matches the
    // values the count used.
    const std::int64_t minPatch = CLngHalfEven(o.minPatch);
    ZField values(classes.nx, classes.ny);
    // values takes the z of each class cell in the same index order.
    for (std::size_t i = 0; i < classes.cells.size(); ++i)
        values.z[i] = classes.cells[i].z;
    // Contour classing ignores the rotation; only orientation classing varies from one repeat to
    // the next.
    auto classing = [&](int rot) {
        return o.contour ? ContourClassing(bandMin, bandMax, o.voidHoriz)
                         : OrientationClassing(o.noCat, o.repeats, rot, o.voidHoriz);
    };
    PatchCountRun run;
    run.counts = CountPatchesRepeated(values, work, static_cast<int>(o.repeats), classing,
                                      minPatch, progress);
    PatchNameOptions n;
    n.contour = o.contour;
    n.contourByRange = o.contourByRange;
    n.useMinSlope = o.useMinSlope;
    n.voidHoriz = o.voidHoriz;
    run.name = PatchAnalysisName(n, static_cast<int>(CLngHalfEven(o.noCat)), minPatch,
                                 o.contourFactor, o.contourRangeText, o.minSlopeText);
    return run;
}

// k is 1-based, as are x and y; x and y are copied from classes, and cells with no label get
// kEmptyZ.
void FillPatchLayer(const PatchLayers& L, int k, const XYZMatrix& classes, XYZMatrix& out) {
    for (int y = 1; y <= L.ny; ++y)
        for (int x = 1; x <= L.nx; ++x) {
            const std::int32_t v = L.at(k - 1, x, y);
            out(x, y) = XYZPoint{classes(x, y).x, classes(x, y).y,
                                 v == kNoLabel ? kEmptyZ : static_cast<double>(v)};
        }
}

}  // namespace orv
