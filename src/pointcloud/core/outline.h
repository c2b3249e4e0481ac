#pragma once
// The blanking outline of a point cloud: a walk from point to point around the cloud in
// the x-y plane over a grid of square bins, written as a closed blanking outline, with
// filler points for the empty bins. One stage (TraceBlankingOutline) for the point-cloud
// window and the conversion's point chain; the differences between the two are its
// options, and each writes the files in its own form:
//   point-cloud window: PointCloudOutlineRules(), the traced points unshifted, the fillers
//     FillerRule::EveryEmptyBin; files in PointFileForm::Print.
//   conversion: ConversionOutlineRules(), the outline moved out by a factor of the bin
//     size (OffsetOutline), the fillers FillerRule::SpreadOut; comma lines and
//     OutlineInfoText.
// Both read the cloud with their reader and mirror a mould scan first.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/progress.h"
#include "pointcloud/core/pointfile.h"
#include "shared/points.h"

namespace orv {

struct OutlineRules {
    // A walk longer than maxSteps points: Fail ends the cloud (E003); GrowBins abandons the
    // walk, grows the bin size by a third of the first one and starts again on a new grid.
    enum class LongWalk { Fail, GrowBins };
    LongWalk longWalk = LongWalk::Fail;
    std::int64_t maxSteps = 100000;
    int maxDeadEnds = 1000;  // one more dead end under one bin size ends the cloud (E004)
    // The start point's measure (x - x0)^2 + (y - y0) taken as the square of its square
    // root, as the conversion window computes it (it can differ in the last digit).
    bool startMeasureViaRoot = false;
};

// The point-cloud window: a walk of more than 100,000 points fails.
OutlineRules PointCloudOutlineRules();
// The conversion window: a walk of more than 10,000 points grows the bins.
OutlineRules ConversionOutlineRules();

// The grid of square bins of side `binSize` with two empty bins of margin on every side:
// x0 = Int(xmin / b) * b - 2b, columns counted from 1.
struct OutlineGrid {
    double binSize = 0;
    double x0 = 0, y0 = 0;
    double nxReal = 0, nyReal = 0;  // (x1 - x0) / b before rounding
    int nx = 0, ny = 0;
    std::vector<std::int32_t> count;  // points per bin, row by row from row 1
    int Count(int col, int row) const {
        return count[static_cast<std::size_t>(row - 1) * static_cast<std::size_t>(nx) +
                     static_cast<std::size_t>(col - 1)];
    }
};

struct OutlineResult {
    // EnclosesTooFew: the ring closed, but most of the points lie in bins it leaves
    // outside (an early close near the start point); writing it would blank the cloud.
    enum Status { Closed, TooLong, TooManyDeadEnds, EnclosesTooFew };
    Status status = Closed;
    std::int32_t start = -1;            // the start point (0-based)
    std::vector<std::int32_t> outline;  // point numbers (0-based) in walking order
    OutlineGrid grid;                   // of the walk that closed (or failed)
    std::int64_t steps = 0;             // steps taken in all, restarts included
    int deadEnds = 0;
    // Walks given up as too long (LongWalk::GrowBins), each growing the bin size by a
    // third of the first: the grid's bin size is the first one grown that many times.
    int binGrowths = 0;
};

// The messages that end a cloud.
inline constexpr const char* kOutlineTooLongMessage =
    "Error - more than 100,000 points in blanking file; increase bin size: E003";
inline constexpr const char* kOutlineDeadEndsMessage =
    "Error - more than 1,000 points excluded; remove stray points in point cloud: E004";
inline constexpr const char* kOutlineEnclosesTooFewMessage =
    "Error - blanking outline closed around less than half of the points; change bin size: E005";
// The message for a walk that did not give an outline (status other than Closed).
const char* OutlineFailureMessage(OutlineResult::Status status);

// Traces the outline clockwise from the lowest occupied row of bins. A dead end excludes
// its point and walks again from the start point with the exclusions kept; the new walk
// repeats the old one up to the step that chose the excluded point, so it carries on from
// there instead of retracing the whole outline (same outline, far less work with many
// stray points). A ring that closes with more than half of the points in bins it leaves
// outside ends as EnclosesTooFew: on a dense regular lattice the walk steps to the nearest
// point straight on, and the start point, still within two bins after ten steps, closes
// the ring a short way up the first side. Reports the walk's step (done) against
// rules.maxSteps at every tenth step. Throws UserError for no points or a bin size that is not positive.
OutlineResult TraceOutline(const std::vector<XYZPoint>& points, double binSize,
                           const OutlineRules& rules, Progress& progress);

// The outline moved outward by factor * binSize at every vertex, along the bisector of
// its two edges (or the normal of the straight run it lies on). A last point with the
// start point's x and y is dropped first: its closing edge has no direction.
std::vector<XYZPoint> OffsetOutline(const std::vector<XYZPoint>& points,
                                    const std::vector<std::int32_t>& outline, double factor,
                                    double binSize);

// The outline's own points (x, y), unshifted.
std::vector<XYZPoint> OutlineVertices(const std::vector<XYZPoint>& points,
                                      const std::vector<std::int32_t>& outline);

// The blanking file: the count of vertices with the first repeated and the flag 0, then
// the vertices, then the first again.
std::string BlankingFileText(const std::vector<XYZPoint>& vertices, PointFileForm form);

// The info file of the conversion window: the bin size of the walk and the offset factor.
std::string OutlineInfoText(double binSize, double offsetFactor);

// Filler points at the lowest height `zmin`:
//   EveryEmptyBin: the centre of every empty bin, rows then columns;
//   SpreadOut: the centres of bins in every third row and column from the second whose
//              3 x 3 block holds no point.
enum class FillerRule { EveryEmptyBin, SpreadOut };
std::vector<XYZPoint> OutlineFillers(const OutlineGrid& grid, double zmin, FillerRule rule);

// The outline stage: the walk of TraceOutline from `binSize` under `rules` and, when it
// closed, the vertices of the blanking file (moved out by offsetFactor times the bin size
// of the walk that closed, or the traced points themselves without a factor) and, with
// `fillers`, the cloud in its order followed by the filler points at its lowest height.
struct BlankingOutlineOptions {
    double binSize = 0.1;
    OutlineRules rules;
    std::optional<double> offsetFactor;
    std::optional<FillerRule> fillers;
};
struct BlankingOutline {
    OutlineResult walk;
    std::vector<XYZPoint> vertices;  // empty unless the walk closed
    std::vector<XYZPoint> filled;    // empty unless fillers were asked for and it closed
};
BlankingOutline TraceBlankingOutline(const std::vector<XYZPoint>& points,
                                     const BlankingOutlineOptions& o, Progress& progress);

}  // namespace orv
