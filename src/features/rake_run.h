#pragma once
// The rake angle window's engine pipelines as plain functions: the cusp area blanked out
// of the topography, turned into the frame of the occlusal vector and gridded again (the
// translated grid), and the rake angle measured along slices of that grid across a
// crest. The window runs the digitising prompts and hands in what they gave, reads its
// boxes into the options, calls, and shows the result.
#include <optional>
#include <string>
#include <vector>

#include "features/rake.h"
#include "platform/core/runfeedback.h"
#include "shared/frame.h"
#include "shared/points.h"
#include "surfer/connection.h"

namespace orv {

// The cusp area of `gridPath` outlined by the user's `digitFile` (read once its prompt
// was answered): `stem`_cap.dat (its copy) and `stem`_cap.bln (the closed outline), the
// grid blanked outside it into `stem`_cab.dat, those nodes turned into the frame of the
// unit vector `occ` into `stem`_cabtrs.dat, and these gridded into `stem`_cabtrs.grd at
// the typed `spacing`, or without one at DefaultTransSpacing of the node spacing.
struct RakeCuspAreaOptions {
    std::string gridPath, stem, digitFile;
    Vec3 occ;
    std::optional<NodeSpacing> spacing;
};
struct RakeCuspAreaResult {
    CuspFold fold;
    // The cusp folds over in the vector's frame (CuspFoldsOver): the run ended before
    // any file was put beside the grid, and there is no translated grid.
    bool foldsOver = false;
    NodeSpacing measured;  // read off the cusp area
    NodeSpacing spacing;   // the translated grid's: typed, or the default from `measured`
    std::string transGrid;
};
// The files are made aside and put beside the grid together, translated grid included,
// only once the cusp has turned without folding and the points are gridded, so a refused
// area, a gridding that fails or a stop leaves the folder as it was (an earlier run's
// files whole). A default spacing of 0 (a node spacing too fine for it) is refused
// (UserError). `feedback` is the whole step's: the blanking reports into its first part
// and the gridding into the rest, and a stop asked for in either ends the run with
// OperationCancelled. The gridding is named as the part under way; once the five files
// are in place `feedback` is told of them.
RakeCuspAreaResult RunRakeCuspArea(const SurferRef& app, const RakeCuspAreaOptions& o,
                                   RunFeedback& feedback);

// The rake angle along the user's three `points` (on the crest, along the crest, on the
// rake surface; `digitFile` is their file as saved at the prompt) for each pass: the
// points copied to `stem`_rkpt<tail>.dat, the slice line from the first point across
// the crest (RakeSliceEnd, twice the pass's reach long) to `stem`_rkpt<tail>.bln,
// `transGrid` sliced along it into `stem`_rksl<tail>.dat and the fits of its profile to
// `stem`_rksl<tail>_rakeresults.csv, where <tail> is `crestTag`, "-", the pass's tag and
// its length text. `feedback` is told of each file as it is in place, and asked after
// each pass.
struct RakeSliceOptions {
    std::string transGrid, stem, crestTag, digitFile;
    std::vector<XYPoint> points;
    std::vector<RakePass> passes;
};
struct RakeSliceResult {
    std::vector<std::string> tables;  // one per pass, in order
    // Slices that reach a blank part of the translated grid, one line each ending in a
    // line feed (the fits took the rows before it); empty when none did.
    std::string warnings;
};
RakeSliceResult RunRakeSlice(const SurferRef& app, const RakeSliceOptions& o,
                             RunFeedback& feedback);

}  // namespace orv
