#pragma once
// The landmark window's engine pipeline as a plain function: every trial's landmarks
// found on the grid along the trial's slice line.
#include <string>
#include <vector>

#include "planes/landmarks.h"
#include "platform/core/runfeedback.h"
#include "surfer/connection.h"

namespace orv {

// For each trial i (from 1): the trial's slice line `blnFiles`[i - 1] sliced through
// `gridPath` into `folder`tempdat<i>.dat, the first `landmarks` landmarks of the trial
// file matched on that slice (MatchTrial), the matched rows written to
// `folder`tempz<i>.dat, and once every trial is matched, each trial's landmark height
// file (LandmarkHeightFileName). Each slice reads the whole grid, so `feedback` steps
// trial by trial, is told of each slice as it is written, and a stop asked for ends the
// run between two slices (OperationCancelled) with no landmark matched.
struct LandmarkSliceOptions {
    std::string gridPath;
    std::string folder;  // the trials' folder with its separator
    std::vector<std::string> trials, blnFiles;
    int landmarks = 0;
};
LandmarkRun RunLandmarkSlices(const SurferRef& app, const LandmarkSliceOptions& o,
                              RunFeedback& feedback);

}  // namespace orv
