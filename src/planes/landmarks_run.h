#pragma once
// The landmark window's steps as plain functions: every trial turned into an open line to
// slice along, every trial's landmarks found on the grid along that line, and the results
// table, tooth-length file and plane distances of the statistics over the trials.
#include <string>
#include <vector>

#include "planes/landmarks.h"
#include "platform/core/runfeedback.h"
#include "surfer/connection.h"

namespace orv {

// "Convert to .bln": the first `landmarks` landmarks of each trial (ReadTrialLandmarks,
// which refuses a trial holding fewer) as its open slice line `folder`tempbln<i>.bln
// (WriteTrialLine), i from 1. The count comes from the first trial (CountLandmarks);
// fewer than 2 give neither a slice line nor a distance: refused with a UserError naming
// the first trial, nothing written. `feedback` is told of each line as it is written.
struct TrialLinesOptions {
    std::string folder;  // the trials' folder with its separator
    std::vector<std::string> trials;
    int landmarks = 0;
};
std::vector<std::string> RunTrialLines(const TrialLinesOptions& o, RunFeedback& feedback);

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

// "Calculate": the statistics of `run` (ComputeLandmarkStats) written as the landmark
// results table `table` (LandmarkTableText) and, when `toothLength` is not empty, as the
// tooth-length file of that name (ToothLengthText). `feedback` is told of each file.
struct LandmarkTableOptions {
    LandmarkRun run;
    std::string table;
    std::string toothLength;  // empty: none
};
LandmarkStats RunLandmarkTable(const LandmarkTableOptions& o, RunFeedback& feedback);

// "Find distances to plane": the plane of the formula file `planeFile` read (its line
// kept as it stands) and the distance of each mean landmark of `stats` from it added to
// the end of the results table `table` (PlaneDistanceBlock); a table that cannot be read
// is refused naming it. `feedback` is told of the table.
struct PlaneDistanceOptions {
    LandmarkStats stats;
    std::string table, planeFile;
};
void RunPlaneDistances(const PlaneDistanceOptions& o, RunFeedback& feedback);

}  // namespace orv
