/*
 * Runs the curvature window's engine steps: smoothing a grid, the largest curvature over several
 * directions, the curvature along one direction, slicing a crest through the topography and
 * curvature grids, the crest table and the statistics inside a digitised area. Each step takes the
 * engine from the SurferRef and routes its progress into RunFeedback through a ProgressScope.
 * Steps that make several engine calls give each call a ProgressPart share of the bar and check
 * for a stop between calls. Intermediate grids live in a PrivateTempFolder that exists only for
 * the run. The feedback is told of each output only once it is in place.
 */
#include "features/curvature_run.h"

#include <cmath>
#include <cstdint>
#include <functional>
#include <optional>

#include "engine/automation/application.h"
#include "planes/outline.h"
#include "platform/core/errors.h"
#include "shared/files.h"
#include "shared/numtext.h"
#include "shared/scratch.h"
#include "shared/textio.h"
#include "surfer/digitise.h"
#include "surfer/enginecalls.h"
#include "surfer/gridstats.h"
#include "surfer/largestcurvature.h"

namespace orv {

CurvSmoothResult RunCurvSmooth(const SurferRef& ref, const CurvSmoothOptions& o,
                               RunFeedback& feedback) {
    engine::Application& app = *ref;
    const int p = o.passes;
    const double n = o.size, w = o.weight;
    CurvSmoothResult r;
    r.topoGrid = o.out;
    // With no passes the source is copied unchanged to out, and the result's kernel stays empty.
    if (p == 0) {
        CopyReplacing(o.sourceGrid, o.out);
        feedback.Wrote(o.out);
        return r;
    }
    // Without GridFilter, each pass is one matrix smooth. pass(0) is a copy of the source, and
    // pass i reads the grid of pass i - 1.
    if (!GridFilterAvailable()) {
        // The passes' grids in a folder of this run's own: beside the grid, "t1sm0.grd"
        // could be a researcher's unsmoothed copy.
        PrivateTempFolder scratch;
        auto pass = [&](int i) { return scratch.File("sm" + std::to_string(i) + ".grd"); };
        CopyReplacing(o.sourceGrid, pass(0));
        // The matrix smooth is handed the half width rather than the size: n = 5 gives h = 2, and
        // n = 3 gives h = 1.
        const double h = (n - 1) / 2;
        for (int i = 1; i <= p; ++i) {
            // Pass i fills its own slice of the bar. With p = 4, pass 2 moves it from 0.25 to 0.5.
            ProgressPart part(&feedback, (i - 1.0) / p, static_cast<double>(i) / p);
            engine::Application::ProgressScope scope(app, &part);
            CallGridMatrixSmooth(app, pass(i - 1), w, h, pass(i));
            // A stop is checked only after a pass has finished. A stopped run never reaches the
            // copy to out.
            feedback.ThrowIfCancelled();
        }
        CopyReplacing(pass(p), o.out);
        feedback.Wrote(o.out);
        return r;
    }
    // The size is truncated to an int: 5.0 gives k = 5. It is used for the kernel's side and
    // index.
    const int k = static_cast<int>(n);
    // A single GridFilter call reports straight into the feedback; there are no shares.
    engine::Application::ProgressScope scope(app, &feedback);
    if (o.gaussian) {
        // The Gaussian branch hands weight over as Param1 and builds no kernel, so r.kernel stays
        // empty.
        CallGridFilter(app, {.InGrid = o.sourceGrid,
                             .Filter = 4,
                             .NumPasses = static_cast<double>(p),
                             .Size = n,
                             .Param1 = w,
                             .OutGrid = o.out});
        feedback.Wrote(o.out);
        return r;
    }
    // The kernel is a k x k grid of ones stored row by row, with the centre set to the weight. For
    // k = 3, index 1 * 3 + 1 = 4 becomes w. The same vector is returned in the result.
    r.kernel.assign(static_cast<std::size_t>(k) * k, 1.0);
    r.kernel[static_cast<std::size_t>(k / 2) * k + k / 2] = w;
    CallGridFilter(app, {.InGrid = o.sourceGrid,
                         .Filter = 5,
                         .NumPasses = static_cast<double>(p),
                         .Size = n,
                         .KernelSize = k,
                         .Kernel = r.kernel,
                         .OutGrid = o.out});
    feedback.Wrote(o.out);
    return r;
}

void RunCurvDirections(const SurferRef& ref, const CurvDirectionsOptions& o,
                       RunFeedback& feedback) {
    engine::Application& app = *ref;
    const AngleSteps& steps = o.steps;
    PrivateTempFolder scratch;
    // Each engine member gets 1 / calls of the bar.
    const int calls = LargestCurvatureMembers(steps.K);
    // The engine member about to run reports into its share of the bar; a stop is
    // honoured as each member ends.
    std::optional<ProgressPart> part;
    // The scope is declared after the part, so on a throw it is destroyed first. It holds a
    // pointer to *part.
    std::optional<engine::Application::ProgressScope> scope;
    CurvatureMemberHooks hooks;
    hooks.before = [&](int member) {
        // The old scope must be reset before part is re-emplaced. Otherwise the scope would still
        // point at a destroyed ProgressPart.
        scope.reset();
        part.emplace(&feedback, static_cast<double>(member) / calls,
                     static_cast<double>(member + 1) / calls);
        scope.emplace(app, &*part);
    };
    // A stop is raised only once a member has ended, so no engine call is cut off partway.
    hooks.after = [&](int) { feedback.ThrowIfCancelled(); };
    const std::string last =
        LargestDirectionalCurvature(app, o.topoGrid, steps.d, steps.K, scratch, hooks);
    // Engine progress reporting ends before the result is copied out of the scratch area, which
    // goes when scratch leaves scope.
    scope.reset();
    CopyReplacing(last, o.out);
    feedback.Wrote(o.out);
}

void RunOcclusalAngleCurvature(const SurferRef& app, const OcclusalAngleCurvOptions& o,
                               RunFeedback& feedback) {
    // This is one engine call, so progress goes straight into the feedback without shares.
    engine::Application::ProgressScope scope(EngineOf(app), &feedback);
    CallGridCurvature(EngineOf(app), o.topoGrid, o.degrees, o.out);
    feedback.Wrote(o.out);
}

CrestSliceResult RunCrestSlice(const SurferRef& ref, const CrestSliceOptions& o,
                               RunFeedback& feedback) {
    engine::Application& app = *ref;
    const std::string& tag = o.tag;
    // The blanking line is written first because both slices read it.
    WriteBlankingLine(tag + ".bln", o.points, 0, false, BlnForm::Print);
    feedback.Wrote(tag + ".bln");
    // The slices report no progress of their own: the step's bar moves as each is made.
    int sliced = 0;
    // Each slice moves the bar to sliced / 2: 1/2 after the topography, 2/2 after the curvature. A
    // stop after the first slice means the curvature slice is never made.
    auto slice = [&](const std::string& grid, const std::string& out) {
        CallGridSlice(app, grid, tag + ".bln", out);
        feedback.Wrote(out);
        feedback.Report(++sliced, 2);
        feedback.ThrowIfCancelled();
        return ReadSliceFile(out);
    };
    const std::vector<SliceRow> ts = slice(o.topoGrid, tag + "ts.dat");
    const std::vector<SliceRow> cs = slice(o.curvGrid, tag + "cs.dat");
    auto samePlace = [&](std::size_t r) {
        // The tolerance grows with the coordinates. At x = 100, y = 50 it is 1e-9 * 151, about
        // 1.5e-7.
        const double tol = 1e-9 * (1 + std::abs(ts[r].x) + std::abs(ts[r].y));
        return std::abs(ts[r].x - cs[r].x) <= tol && std::abs(ts[r].y - cs[r].y) <= tol;
    };
    // The sizes are compared before any row, so samePlace never indexes past the end of cs. The
    // loop stops at the first row that differs.
    bool matched = ts.size() == cs.size();
    for (std::size_t r = 0; matched && r < ts.size(); ++r)
        matched = samePlace(r);
    if (!matched)
        throw UserError("The slices of " + o.topoGrid + " (" + std::to_string(ts.size()) +
                        " rows) and " + o.curvGrid + " (" + std::to_string(cs.size()) +
                        " rows) do not match: the two grids must have the same nodes.");
    CrestSliceResult result;
    result.rows.resize(ts.size());
    // Each row takes x, y, topography z, distance, curvature z, and a flag. The flag is true when
    // either z exceeds kCrestBlank.
    for (std::size_t r = 0; r < ts.size(); ++r)
        result.rows[r] = {ts[r].x,    ts[r].y, ts[r].z,
                          ts[r].dist, cs[r].z, ts[r].z > kCrestBlank || cs[r].z > kCrestBlank};
    const auto extent = CrestCurvExtent(result.rows);
    // With no extent the run is refused, so no result leaves with an unset extent.
    if (!extent)
        throw UserError("The crest digitised on " + o.topoGrid +
                        " lies on blank nodes only: it has no curvature.");
    result.extent = *extent;
    return result;
}

CrestCurvatureResult RunCrestCurvature(const CrestCurvatureOptions& o, RunFeedback& feedback) {
    // Every box must hold a nonzero number; negative values pass this check. It runs before
    // anything is written.
    if (!o.top || !o.count || !o.step || *o.top == 0 || *o.count == 0 || *o.step == 0)
        throw UserError("Error - Enter all values", "Values");
    // Half is rounded to even: 2.5 gives 2, 3.5 gives 4, and 0.4 gives 0, which the next check
    // refuses. The int casts below are in range because N is at most 100000.
    const std::int64_t N = CLngHalfEven(*o.count);
    if (N < 1 || N > 100000)
        throw UserError("No. of intervals must be a whole number from 1 to 100000.", "Values");
    WriteWholeFile(o.table,
                   CrestCurvatureTable(o.rows, o.extent.min, o.extent.max, *o.top,
                                       static_cast<int>(N), *o.step),
                   "crest curvature table");
    feedback.Wrote(o.table);
    return {static_cast<int>(N)};
}

std::optional<AreaCurvResult> RunAreaCurvature(const SurferRef& ref, const AreaCurvOptions& o,
                                               RunFeedback& feedback) {
    engine::Application& app = *ref;
    AreaCurvResult r;
    // Square sides are checked before any digitising. The spacing is read from the grid only when
    // the options lack it, and it is returned in r.spacing either way.
    if (o.square && !o.sides.empty()) {
        if (o.spacing) {
            r.spacing = o.spacing;
        } else {
            const GridStats g = ReadGridStats(ref, o.curvGrid);
            r.spacing = CurvGridSpacing{g.GridXInt, g.GridYInt};
        }
        for (const std::string& side : o.sides)
            CheckSquareSide(Val(side), side, o.unitFactor, r.spacing->dx, r.spacing->dy, o.unitName,
                            o.curvGrid);
    }
    // Cancelling the digitising ends the run with nullopt before any file is written. With no
    // digitise set, the point files are read as they already stand.
    if (o.digitise && !o.digitise(feedback)) return std::nullopt;
    const std::string& tag = o.tag;
    const std::string bln = tag + ".bln";
    if (o.square) {
        // Only the first point of the corner file is used as the square's corner.
        const std::vector<XYPoint> corner = ReadDigitPoints(tag + ".dat");
        if (corner.empty()) throw UserError("The corner file " + tag + ".dat holds no point.");
        WriteWholeFile(bln, SquareBlanking(corner[0].x, corner[0].y, o.unitFactor * o.side),
                       "blanking file");
    } else {
        WriteClosedBln(o.digitFile, tag + ".dat", bln, "0");
        feedback.Wrote(tag + ".dat");
    }
    feedback.Wrote(bln);
    // Each member reports into its share of the step's progress; between members the step
    // stops, if asked to, with the member's file in place. After the last one nothing
    // long is left: the step finishes.
    const int members = o.square ? 1 : 3;
    int done = 0;
    // The inner block ends the scope and part before Wrote. The stop check is skipped after the
    // last member, so an irregular run checks only after members 1 and 2.
    auto member = [&](const std::string& output, const std::function<void()>& call) {
        {
            ProgressPart part(&feedback, static_cast<double>(done) / members,
                              static_cast<double>(done + 1) / members);
            engine::Application::ProgressScope scope(app, &part);
            call();
        }
        feedback.Wrote(output);
        if (++done == members) return;
        feedback.ThrowIfCancelled();
    };
    member(tag + "out.dat", [&] { CallGridBlankXYZ(app, o.curvGrid, bln, tag + "out.dat"); });

    if (!o.square) {
        member(o.blankedTopo, [&] { CallGridBlank(app, o.topoGrid, bln, o.blankedTopo); });
        VolumeFigures v;
        // The volume figures are captured by reference through the lambda. planar and surface stay
        // 0 for squares.
        member(o.volumeReport,
               [&] { v = CallGridVolumeOverLevel(app, o.blankedTopo, 0, o.volumeReport); });
        r.planar = v.positivePlanarArea;
        r.surface = v.positiveSurfaceArea;
    }

    // The blanked nodes are read back from the file. KeepUnblanked keeps the text written to
    // outstr.dat and the z values the mean and SD are taken from.
    const NumberList xyz = ReadNumberListFile(tag + "out.dat");
    if (!xyz.ok) throw UserError("The blanked curvature nodes " + tag + "out.dat cannot be read.");
    const KeptNodes kept = KeepUnblanked(xyz.values);
    WriteWholeFile(tag + "outstr.dat", kept.text, "curvature nodes");
    feedback.Wrote(tag + "outstr.dat");
    r.stats = MeanAndSD(kept.z);
    // The square table is given the side; the irregular table is given the planar and surface
    // areas.
    r.table = o.square ? SquareAreaTable(r.stats, o.side)
                       : IrregularAreaTable(r.stats, r.planar, r.surface);
    WriteWholeFile(tag + "_curvaresults.csv", r.table, "area curvature table");
    feedback.Wrote(tag + "_curvaresults.csv");
    return r;
}

}  // namespace orv
