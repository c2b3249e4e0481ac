/*
 * Runs the point-cloud grid tools against the engine. RunPtBlank checks the area, writes the
 * blanking file and has the engine blank the grid with it. RunPtExtract turns optional corners
 * into a node box using the grid geometry read from the engine, then has the engine extract. Each
 * file is reported to the feedback only after the step that makes it has returned.
 */
#include "pointcloud/gridtools_run.h"

#include "engine/automation/application.h"
#include "platform/core/errors.h"
#include "pointcloud/gridtools.h"
#include "surfer/digitise.h"
#include "surfer/enginecalls.h"
#include "surfer/gridstats.h"

namespace orv {

PtBlankResult RunPtBlank(const SurferRef& app, const PtBlankOptions& o, RunFeedback& feedback) {
    // The check comes before any write, so a short area leaves no blanking file behind; "1 point"
    // and "2 points" keep the message grammatical.
    if (o.area.size() < 3)
        throw UserError("The digitised area of " + o.grid + " has " +
                        std::to_string(o.area.size()) +
                        (o.area.size() == 1 ? " point" : " points") +
                        "; an area to blank needs three or more. Nothing was written.");
    PtBlankResult r;
    r.blankingFile = ptgrid::BlankFileName(o.dirBase);
    WriteBlankingLine(r.blankingFile, o.area, o.inside ? 1 : 0, true, BlnForm::Print);
    feedback.Wrote(r.blankingFile);
    r.blankedGrid = ptgrid::BlankedGridName(o.dirBase);
    {
        // The progress scope is confined to the braces, so the engine's reporting into feedback
        // ends before the blanked grid is announced.
        engine::Application::ProgressScope scope(EngineOf(app), &feedback);
        CallGridBlank(EngineOf(app), o.grid, r.blankingFile, r.blankedGrid);
    }
    feedback.Wrote(r.blankedGrid);
    return r;
}

PtExtractResult RunPtExtract(const SurferRef& app, const PtExtractOptions& o,
                             RunFeedback& feedback) {
    ExtractBox cut;
    // -1 is passed when no step is given. Without corners, r1 through c2 stay as ExtractBox sets
    // them.
    cut.rFreq = cut.cFreq = o.step.value_or(-1);
    if (o.corners) {
        const auto& [lowerLeft, upperRight] = *o.corners;
        // The corners are checked before the grid geometry is read, so a bad box costs no engine
        // call.
        ptgrid::RequireBoxCorners(lowerLeft, upperRight);
        // Version 6 from the engine's volume report (a new document first, closed twice),
        // version 8 from its XYZ export.
        const GridStats g = ReadGridGeometry(app, o.grid, kV6XMin | kV6XInt | kV6YMin | kV6YInt,
                                             true, true);
        // Example: xMin 0, xInt 0.1 and corners at x 0.25 and 0.55 give c1 = Int(2.5)+2 = 4 (x
        // 0.3) and c2 = Int(5.5)+1 = 6 (x 0.5).
        const NodeBox box = ptgrid::NodesInside(lowerLeft, upperRight,
                                                {g.GridXMin, g.GridXInt, g.GridYMin, g.GridYInt});
        cut.r1 = box.r1, cut.r2 = box.r2, cut.c1 = box.c1, cut.c2 = box.c2;
    }
    PtExtractResult r;
    // The "e" follows whether corners were given, not whether the box actually trims any node.
    r.suffix = ptgrid::ExtractSuffix(o.corners.has_value(), o.step);
    r.extractedGrid = ptgrid::ExtractedGridName(o.dirBase, r.suffix);
    {
        engine::Application::ProgressScope scope(EngineOf(app), &feedback);
        CallGridExtract(EngineOf(app), o.grid, cut, r.extractedGrid);
    }
    feedback.Wrote(r.extractedGrid);
    return r;
}

}  // namespace orv
