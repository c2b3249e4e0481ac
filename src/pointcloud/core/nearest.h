#pragma once
// Nearest distance from every point of one cloud to a second cloud (enamel thickness:
// from the surface of interest to the surface beneath it), with the search log of the
// binned search the point-cloud window reports.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/progress.h"
#include "shared/points.h"

namespace orv {

// One line of the search log: the binned search divides space into cubic cells of side
// b and widens a cube of cells about the point's own, ring r by ring, until no point
// outside the cube can be nearer than the best found: fx, fy, fz are the point's
// distances to the nearer face of the cube in x, y, z at the ring where it stopped.
struct NearestLogLine {
    std::int64_t point = 0;  // 1-based number in the first cloud
    double x = 0, y = 0, z = 0;
    double fx = 0, fy = 0, fz = 0;
    double distance = 0;
    std::int64_t ring = 0;
};

struct NearestResult {
    std::vector<double> distance;     // per point of the first cloud, in its order
    std::vector<NearestLogLine> log;  // cells layer by layer (z), row (y), column (x)
};

// For every point of `cloud1` the distance to the nearest point of `cloud2`, and the log
// of the binned search with cells of side `binSize`: the same figures as widening the
// cube ring by ring, found through a k-d tree and the ring formula (the cube search runs
// only where the two could differ in the last digit). Refused with UserError: an empty
// cloud (the second one empty would leave nothing to find), a bin size that is not a
// positive number, or one so small that the cells cannot be numbered. Parallel over the
// points; reports the points done to `progress` and stops with OperationCancelled.
NearestResult NearestDistances(const std::vector<XYZPoint>& cloud1,
                               const std::vector<XYZPoint>& cloud2, double binSize,
                               Progress& progress);

// The files: x, y, z and the distance per point in input order; the log's nine fields
// per line in visiting order. Write form, CR LF. Written to `path` through a temporary
// file renamed into place. The text is formatted a few thousand lines at a time and
// appended as it is made: for a million points it would be over a hundred megabytes
// held at once beside the clouds and the log. When the file cannot be written: UserError "The point distance file
// (distance search log) <path> cannot be written. ...", and nothing under the name.
void WriteNearestDistanceFile(const std::string& path, const std::vector<XYZPoint>& cloud1,
                              const NearestResult& r);
void WriteNearestLog(const std::string& path, const NearestResult& r);

}  // namespace orv
