#include "features/cuspvol_run.h"

#include "engine/automation/application.h"
#include "features/cuspvol.h"
#include "platform/core/errors.h"
#include "shared/files.h"
#include "shared/numtext.h"
#include "shared/scratch.h"
#include "shared/staged.h"
#include "surfer/digitise.h"
#include "surfer/enginecalls.h"
#include "surfer/gridstats.h"

namespace orv {

void RunCuspPlaneCheck(const SurferRef& ref, const CuspPlaneCheckOptions& o,
                       RunFeedback& feedback) {
    PrivateTempFolder work;
    engine::Application::ProgressScope scope(EngineOf(ref), &feedback);
    CallGridMath(EngineOf(ref),
                 "the topography grid " + o.topoGrid + " less the " +
                     CuspPlaneNamed(o.planeGrid, o.planeFormula),
                 "C=A-B", o.topoGrid, o.planeGrid, work.File("check.grd"));
    feedback.ThrowIfCancelled();
}

CuspBlankResult RunCuspBlank(const SurferRef& ref, const CuspBlankOptions& o,
                             RunFeedback& feedback) {
    StagedFiles staged;
    const std::string pointsFile = o.stem + "points.dat", blnFile = o.stem + "points.bln";
    const std::string points = staged.Stage(pointsFile);
    const std::string bln = staged.Stage(blnFile);
    WriteClosedBln(o.outline, points, bln, "0");
    CuspBlankResult r;
    r.blankedGrid = o.stem + "b.grd";
    r.heightGrid = o.stem + "btmp.grd";
    const std::string blankedAside = staged.Stage(r.blankedGrid);
    const std::string heightAside = staged.Stage(r.heightGrid);
    engine::Application& app = EngineOf(ref);
    {
        ProgressPart part(&feedback, 0.0, 0.5);
        engine::Application::ProgressScope scope(app, &part);
        CallGridBlank(app, o.topoGrid, bln, blankedAside);
    }
    {
        ProgressPart part(&feedback, 0.5, 1.0);
        engine::Application::ProgressScope scope(app, &part);
        CallGridMath(app, r.blankedGrid, "C=A-B", blankedAside, o.planeGrid, heightAside);
    }
    const GridStats st = ReadGridGeometry(ref, heightAside, kV6ZMin | kV6ZMax, true, true);
    const std::string plane = CuspPlaneNamed(o.planeGrid, o.planeFormula);
    if (st.GridZMin > st.GridZMax)  // every node blank
        throw UserError("The cusp outline " + o.outline +
                        " holds no node of the topography grid " + o.topoGrid +
                        " with a height, so there is no cusp to measure. Nothing was written. "
                        "Outline the cusp over the surface.");
    if (!(st.GridZMax > 0))
        throw UserError("The cusp tip stands " + FormatGeneral(st.GridZMax) + " above the " +
                        plane +
                        ": the cusp does not rise above that plane, so it has no volume. "
                        "Nothing was written. " +
                        CuspPlaneAdvice(o.planeGrid, o.optionalText));
    staged.Commit();
    feedback.Wrote({pointsFile, blnFile, r.blankedGrid, r.heightGrid});
    r.zMin = st.GridZMin;
    r.zMax = st.GridZMax;
    return r;
}

CuspVolumeResult RunCuspVolumes(const SurferRef& ref, const CuspVolumeOptions& o,
                                RunFeedback& feedback) {
    const std::string plane = CuspPlaneNamed(o.planeGrid, o.planeFormula);
    if (!(o.intervals >= 0 && o.intervals <= 10000))
        throw UserError("\"No. of intervals\" must lie between 0 and 10000; it is " +
                        FormatGeneral(o.intervals) + ".");
    // A tip at or below the plane has no cusp above it: every level's volume would be 0.
    // The plane is then not this tooth's basal plane (a plane perpendicular to a
    // horizontal occlusal vector stands nearly upright).
    if (!(o.tip > 0))
        throw UserError("The cusp tip stands " + FormatGeneral(o.tip) + " above the " + plane +
                        ": the cusp does not rise above that plane, so it has no volume. "
                        "Nothing was written. " +
                        CuspPlaneAdvice(o.planeGrid, o.optionalText));
    CuspVolumeResult r;
    r.planes = static_cast<int>(CLngHalfEven(o.intervals + 1));
    r.verticalStep = CuspVerticalStep(o.slopeA, o.slopeB, o.interval);
    engine::Application& app = EngineOf(ref);
    const int planes = r.planes;
    // Two engine members a plane: the level grid, then the volume above it.
    int calls = 0;
    auto member = [&](auto&& call) {
        ProgressPart part(&feedback, calls / (2.0 * planes), (calls + 1) / (2.0 * planes));
        engine::Application::ProgressScope scope(app, &part);
        ++calls;
        return call();
    };
    auto level = [&](int i) { return o.tip - r.verticalStep * (i - 1); };

    // Planes the user does not keep are private: nothing of another run or specimen
    // can be overwritten or left behind. Kept planes are made aside too and put in
    // their folder with the table, so a refused or stopped run leaves the earlier ones.
    const bool keep = !o.keepIn.empty();
    PrivateTempFolder work;
    StagedFiles kept;
    std::vector<std::string> grids, keptGrids;
    for (int i = 1; i <= planes; ++i) {
        const std::string name = "Plane" + std::to_string(i) + ".grd";
        if (keep) keptGrids.push_back(o.keepIn + name);
        const std::string grid = keep ? kept.Stage(keptGrids.back()) : work.File(name);
        const std::string fn = PlaneLevelFunction(level(i));
        member([&] { CallGridMath(app, o.planeGrid, fn, o.planeGrid, {}, grid); });
        grids.push_back(grid);
    }
    std::string table = CuspVolTableHeader();
    bool anyVolume = false;
    const std::string report = work.File("volume.dat");
    for (int i = 1; i <= planes; ++i) {
        // The positive (cut) volume: what of the cusp rises above the plane. The net
        // figure would subtract the part of the plane lying above the cusp and go
        // negative towards the tip.
        const VolumeFigures v = member([&] {
            return CallGridVolumeOverGrid(app, o.blankedGrid,
                                          grids[static_cast<std::size_t>(i - 1)], report);
        });
        r.volumes.push_back(v.positiveVolume);
        r.areas.push_back(v.positiveSurfaceArea);
        anyVolume = anyVolume || v.positiveVolume != 0;
        table += CuspVolTableRow(i, level(i), o.tipText, o.divisorText, r.verticalStep, o.interval,
                                 v.positiveVolume, v.positiveSurfaceArea);
    }
    if (!anyVolume)
        throw UserError("The cusp has no volume above any of the " + std::to_string(planes) +
                        " levels: its tip stands " + FormatGeneral(o.tip) + " above the " + plane +
                        ", and nothing of the blanked cusp rises above the plane at any level. "
                        "Nothing was written. Check the cusp outline and the plane. " +
                        CuspPlaneAdvice(o.planeGrid, o.optionalText));
    // The table goes in place with the planes it was measured on.
    WriteWholeFile(kept.Stage(o.table), table, "cusp volume table");
    kept.Commit();
    feedback.Wrote(o.table);
    feedback.Wrote(keptGrids);
    return r;
}

}  // namespace orv
