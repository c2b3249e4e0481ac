#pragma once
// The point-cloud window's grid tools as plain runs, one listed grid a call: the window
// reads its boxes into the options, runs the digitising prompt (which copies the digit
// file beside the grid), hands its points in, and plots the result.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/runfeedback.h"
#include "shared/points.h"
#include "surfer/connection.h"

namespace orv {

// "Digitise and blank grid":
//  1. the digitised area written as the blanking file ptgrid::BlankFileName(dirBase), one
//     closed polygon in print zones, flag 1 (blank inside) or 0 (blank outside);
//  2. the grid blanked by it into ptgrid::BlankedGridName(dirBase).
// Each file is told to `feedback` as it stands; the engine's blanking reports into it and
// stops when it asks to (OperationCancelled). An area of fewer than three points encloses
// nothing: UserError, nothing written.
struct PtBlankOptions {
    std::string grid;           // the listed grid
    std::string dirBase;        // its folder and base name, which name the files beside it
    std::vector<XYPoint> area;  // the digitised area
    bool inside = false;        // blank inside the area (else outside)
};
struct PtBlankResult {
    std::string blankingFile, blankedGrid;
};
PtBlankResult RunPtBlank(const SurferRef& app, const PtBlankOptions& o, RunFeedback& feedback);

// "Extract smaller grid": the nodes inside the box of the two digitised corners (by the
// grid's node geometry, read from the engine; none: the whole grid), every `step`-th row
// and column of them (none: every one), into ptgrid::ExtractedGridName(dirBase, suffix)
// with the suffix of ptgrid::ExtractSuffix. The extraction reports into `feedback` and
// stops when it asks to. Corners that do not rise in x and y are refused
// (ptgrid::RequireBoxCorners), nothing written; a box off the grid is refused by the
// engine, naming the grid.
struct PtExtractOptions {
    std::string grid, dirBase;
    std::optional<std::pair<XYPoint, XYPoint>> corners;  // lower left, upper right
    std::optional<int> step;
};
struct PtExtractResult {
    std::string suffix;         // "er2", "e", "r2"
    std::string extractedGrid;  // dirBase, the suffix and ".grd"
};
PtExtractResult RunPtExtract(const SurferRef& app, const PtExtractOptions& o,
                             RunFeedback& feedback);

}  // namespace orv
