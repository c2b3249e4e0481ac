#pragma once
// The CSV viewer's read of a point list, streamed: neither the text nor its numbers nor
// its points are ever held whole. The file is cut into stretches of whole lines, one per
// thread (a line too long to find its end near a cut is cut between two of its numbers),
// and each thread goes through its stretch in small blocks, twice: the first time
// to check every line and find the count, bounds and spacing of the points, the second
// time to place every point into the grid. Parsing the text twice costs less than keeping
// its points: memory taken fresh is slow to come by (every page is cleared by the system
// on first touch), and the grid is then the only large memory the read takes.
//
// ReadCSVGrid and ReadPointList (csvgrid.h) are these reads; the forms here take the
// number of stretches, which never changes what a read gives, so that tests can cut a
// small file at many places.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "csvview/core/gridding.h"
#include "platform/core/progress.h"
#include "shared/numtext.h"
#include "shared/points.h"

namespace orv {

// `stretches` 0: one per thread, fewer for a small file.
CSVReadResult ReadCSVGridStreaming(const std::string& path, bool originalModelFile,
                                   GridSizeRule rule, Progress& progress,
                                   std::uint64_t availableBytes, unsigned stretches = 0,
                                   double keptBytesPerCell = 0);
std::vector<XYZPoint> ReadPointListStreaming(const std::string& path, Progress& progress,
                                             std::uint64_t availableBytes,
                                             unsigned stretches = 0);

// The spacing search (CSVSpacing) over a run of steps in file order: a step whose
// value at 6 decimals is above 0 and below the spacing so far becomes the spacing, kept
// at 10 decimals. Runs are searched side by side and joined in file order:
//   spacing = run.After(spacing)
// gives what the search step by step gives. Once a run holds a step at its least
// 6-decimal value m, what the spacing was before it no longer matters, provided it was
// above m: every step before the first such one leaves a spacing above m (its 10-decimal
// value is above m because its 6-decimal one is), so the first such step takes over, and
// from there on the run goes the same way from any start.
class SpacingRun {
  public:
    void Add(double step) {
        if (!(step > 0) || step >= skipFrom_) return;
        AddRounded(step);
    }
    double After(double before) const { return least_ < before ? last_ : before; }

  private:
    static constexpr double kNone = std::numeric_limits<double>::infinity();
    void AddRounded(double step);
    double least_ = kNone;     // least 6-decimal value of a step above 0
    double last_ = kNone;      // the spacing the run leaves, from a start above least_
    double skipFrom_ = kNone;  // steps from here on change neither
};

}  // namespace orv
