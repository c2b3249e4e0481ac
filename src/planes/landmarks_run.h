#pragma once
// The landmark window's steps as plain functions: every trial turned into an open line to
// slice along, every trial's landmarks found on the grid along that line, and the results
// table, tooth-length file and plane distances of the statistics over the trials.
#include <string>
#include <vector>

#include "planes/landmarks.h"
#include "platform/core/runfeedback.h"
#include "shared/setaside.h"
#include "surfer/connection.h"

namespace orv {

// How the landmark steps name what they treat, in the words of a batch's end.
BatchWords TrialWords(const std::string& done);

// "Convert to .bln": the first `landmarks` landmarks of each trial (ReadTrialLandmarks,
// which refuses a trial holding fewer) as its open slice line `folder`tempbln<i>.bln
// (WriteTrialLine), i the trial's place in the list. The count comes from the first trial
// (CountLandmarks); fewer than 2 give neither a slice line nor a distance: refused with a
// UserError naming the first trial, nothing written. In a list of two or more trials, a
// trial that cannot be turned into its line is set aside with its reason and the others
// go on; a list in which none can be is refused with the words of every reason (a single
// trial's failure as it is). `feedback` is told of each line as it is written.
struct TrialLinesOptions {
    std::string folder;  // the trials' folder with its separator
    std::vector<std::string> trials;
    int landmarks = 0;
};
struct TrialLinesResult {
    std::vector<std::string> blnFiles;  // one a trial; empty where the trial was set aside
    std::vector<SetAside> aside;
};
TrialLinesResult RunTrialLines(const TrialLinesOptions& o, RunFeedback& feedback);

// For each trial i (its place in the list, from 1) that has a slice line: the line
// `blnFiles`[i - 1] sliced through `gridPath` into `folder`tempdat<i>.dat; then the first
// `landmarks` landmarks of each sliced trial matched on its slice (MatchTrial) and the
// matched rows written to `folder`tempz<i>.dat; then each matched trial's landmark height
// file (LandmarkHeightFileName). In a list of two or more trials, a trial whose slice,
// match or files fail is set aside with its reason and the others go on (a trial without
// a slice line is passed over: it was set aside before); a list in which no trial is left
// is refused with the words of every reason. The run holds the trials left, each with its
// place. Each slice reads the whole grid, so `feedback` steps trial by trial, is told of
// each file as it is written, and a stop asked for ends the run between two slices
// (OperationCancelled) with no landmark matched.
struct LandmarkSliceOptions {
    std::string gridPath;
    std::string folder;  // the trials' folder with its separator
    std::vector<std::string> trials, blnFiles;
    int landmarks = 0;
};
struct LandmarkSliceResult {
    LandmarkRun run;
    std::vector<SetAside> aside;
};
LandmarkSliceResult RunLandmarkSlices(const SurferRef& app, const LandmarkSliceOptions& o,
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
