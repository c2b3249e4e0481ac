#pragma once
// Landmark trials: repeated digitisings of the same landmarks on one grid. Each trial
// becomes an open slice line; the slice gives each landmark its height and distance
// along the line; the statistics over the trials make the landmark results table, the
// tooth-length file and the distances from a plane.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "planes/outline.h"
#include "surfer/digitise.h"
#include "surfer/planes.h"

namespace orv {

// The list of trial files as "Add" builds it.
struct TrialList {
    std::vector<std::string> files;  // full paths; "" where no trial was added yet
    int numTrials = 0;
    int currTrial = 0;
    bool firstTrial = true;
    std::string dir;  // folder of the last add, with its separator

    // Adds `name` from `folder` (with its separator) at the next position of a list
    // of `count` trials (the count box, read at every add; the list keeps the entries
    // that still fit). A first add, or the first after Restart, starts a new list.
    // Refused with a UserError, the list unchanged: a count below 1, an add beyond the
    // count.
    void Add(const std::string& folder, const std::string& name, long long count);
    // "Reset": the next add starts a new list.
    void Restart() {
        firstTrial = true;
        numTrials = 0;
    }
    // The trial files, refused with a UserError when a position has none.
    const std::vector<std::string>& Complete() const;
};

// The number of landmarks: the lines of the first trial file up to its last line that is
// not blank (blank lines between landmarks included, blank lines at its end not). A file
// of more than kMaxLandmarks lines is refused (UserError naming it) as soon as the count
// passes the bound.
inline constexpr std::int64_t kMaxLandmarks = 1000000;
int CountLandmarks(const std::string& firstTrial);

// The first `m` landmarks (x, y) of a trial file, read in the Input form. A file with
// fewer is refused with a UserError naming it.
std::vector<XYPoint> ReadTrialLandmarks(const std::string& path, int m);

// Each trial's landmarks as an open line to slice along: header m,0 and x,y lines.
void WriteTrialLine(const std::string& blnPath, const std::vector<XYPoint>& landmarks);

// The landmarks of one trial found on its slice: the first row (in file order) whose x
// and y equal the landmark's exactly gives its height and distance; no such row leaves
// both empty.
struct TrialMatch {
    std::vector<std::optional<double>> z, dist;
    std::vector<SliceRow> rows;  // the matched rows, in landmark order
    double pathLen3D = 0;        // 3-D length of the whole slice polyline
};
TrialMatch MatchTrial(const std::vector<XYPoint>& landmarks, const std::vector<SliceRow>& slice);

// Writes the matched rows x,y,z (slice match file) and the landmark height file
// (x,y and the height, empty when unmatched), both in the Write form.
void WriteSliceMatchFile(const std::string& path, const TrialMatch& t);
void WriteLandmarkHeightFile(const std::string& path, const std::vector<XYPoint>& landmarks,
                             const TrialMatch& t);
// The trial file's path less its last four characters, then "z.dat".
std::string LandmarkHeightFileName(const std::string& trialPath);

// Every trial's landmarks and matches.
struct LandmarkRun {
    std::vector<std::vector<XYPoint>> lm;  // [trial][landmark]
    std::vector<TrialMatch> match;         // [trial]
    // Each trial's place in the list (from 1), where trials were set aside; empty: 1, 2, ...
    std::vector<int> place;
    int Trials() const { return static_cast<int>(lm.size()); }
    int Landmarks() const { return lm.empty() ? 0 : static_cast<int>(lm[0].size()); }
};

// Per-landmark means over the trials and what follows from them. Values that need
// two trials (variances, SDs) are empty with one. An unmatched height or distance
// counts as 0, as the stored tables were computed.
struct LandmarkStats {
    int n = 0, m = 0;
    std::vector<double> xMean, yMean, zMean;
    std::vector<std::optional<double>> xVar, xSd, yVar, ySd, zVar, zSd, aveVar, aveSd;
    std::vector<std::vector<double>> meanDist;  // m x m; empty when m is 1
    std::vector<double> distMean;
    std::vector<std::optional<double>> distSd;
    double pathMean = 0;
    std::optional<double> pathSd;
    double S = 0;  // sum of the distances between consecutive mean landmarks
};
LandmarkStats ComputeLandmarkStats(const LandmarkRun& run);

// The landmark results table (Write form, the two "±" lines with the byte B1).
std::string LandmarkTableText(const LandmarkStats& s);
// The tooth-length file's line: MeanDist(1, 2) to three decimals, halves to even.
std::string ToothLengthText(const LandmarkStats& s);
// The block appended for the distances of the mean landmarks from the plane of `line`.
std::string PlaneDistanceBlock(const LandmarkStats& s, const std::string& line,
                               const PlaneCoefs& plane);

// "trial i, landmark j" (i the trial's place in the list) for every landmark no slice row
// matched; empty when none.
std::vector<std::string> UnmatchedLandmarks(const LandmarkRun& run);
// The same for landmarks matched on a blank node (height above 1.7e38): they enter
// the statistics with the blank value as their height.
std::vector<std::string> BlankLandmarks(const LandmarkRun& run);

}  // namespace orv
