#pragma once
// The occlusion relief of a groove as a plain function: the two points along the occlusal
// vector matched to rows of the groove profile, the profile turned so that the line through
// those rows becomes its reference, and the table of the depths below the highest turned
// row. No engine is needed: the profile was sliced before (RunReliefProfile). The window
// runs the prompt and hands in the two points.
#include <functional>
#include <string>
#include <vector>

#include "features/relief.h"
#include "platform/core/runfeedback.h"
#include "shared/points.h"

namespace orv {

// The rows matched to `p1` and `p2` by the growing tolerance (MatchReliefPoints, the step
// `step` in the grid's units), the turned profile (OcclusionRelief) and its table written
// to `table` (ReliefTableText). Points no tolerance up to 1000 brings within reach of the
// profile, and matched rows at one place, are refused (UserError) before anything is
// written. When a matched row lies farther from its point than the profile's row spacing,
// `goOnWhenFar` is asked first with the warning (ReliefFarWarning): false leaves the table
// unwritten (an empty callback goes on). `feedback` is told of the table once it is in
// place.
struct OcclusionReliefOptions {
    std::vector<SliceRow> rows{};  // the groove profile
    XYPoint p1{}, p2{};            // the two points along the occlusal vector
    double step = 1;               // "Tolerance interval"
    std::string table{};           // `stem`_corresults.csv
    std::function<bool(const std::string& warning)> goOnWhenFar{};
};
struct OcclusionReliefResult {
    ReliefMatch match;
    ReliefResult relief;
    ReliefMatchDistances distances;
    bool written = false;  // false: the user chose not to go on at the warning
};
OcclusionReliefResult RunOcclusionRelief(const OcclusionReliefOptions& o, RunFeedback& feedback);

}  // namespace orv
