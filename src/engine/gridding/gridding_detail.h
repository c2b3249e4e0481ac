#pragma once
// Pieces shared by the gridding methods; not part of the engine's interface.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/gridding/griddata.h"

namespace orv::engine::detail {

// Runs fn(rowBegin, rowEnd) over [0, nRows) on up to `threads` workers
// (0 = hardware concurrency), handing out small blocks of rows so uneven work
// balances. Exceptions from a worker are rethrown on the calling thread.
// `progress` (null: none) hears the rows finished, block by block, from the calling
// thread, 0 first and nRows last; when it asks to stop no further block starts and
// OperationCancelled is thrown.
void ParallelRows(int nRows, int threads, Progress* progress,
                  const std::function<void(int, int)>& fn);

int WorkerCount(int requested);

// Nearest-point queries on the x, y of a point set (the set must outlive it).
class PointIndex2D {
  public:
    explicit PointIndex2D(const std::vector<XYZ>& pts);
    ~PointIndex2D();
    PointIndex2D(const PointIndex2D&) = delete;
    PointIndex2D& operator=(const PointIndex2D&) = delete;

    // The k nearest points to (x, y), nearest first; returns how many were found.
    std::size_t Nearest(double x, double y, std::size_t k, std::uint32_t* idx, double* dist2) const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Each method fills every node of g (already sized) from the merged points.

// Point sets larger than tilePoints are triangulated in tiles of about that
// many points, in parallel (0: always one triangulation), where tiles pay
// (TileChoice::Always: wherever the size allows). Both ways give the same nodes.
inline constexpr std::size_t kTriangulationTilePoints = 32768;
enum class TileChoice { WhereTheyPay, Always };
// `progress` hears the tiles rasterised (see ParallelRows), or, for one triangulation of
// all points, the points inserted and then the bands of rows rasterised on one scale;
// nodes the tiles leave to one triangulation of all points are then heard from 0 again.
void GridTriangulation(const std::vector<XYZ>& pts, Grid& g, int threads,
                       std::size_t tilePoints = kTriangulationTilePoints,
                       TileChoice choice = TileChoice::WhereTheyPay, Progress* progress = nullptr);

// Tiles pay on most spreads of points: each tile's margin spans the gaps among
// its nodes, and the nodes in holes (gaps wider than a sixteenth of the points'
// extent, which no margin spans) come from one triangulation of the points
// around the holes. They do not pay where most points lie around holes (lines
// far apart, small clusters far apart, points on a circle): that triangulation
// would hold most points and one triangulation of all of them is cheaper.
// Crowding: the number of points near a point, on average over the points, over
// that number were the points spread evenly over their hull (about 1 when they
// are; 1 / f when they fill a fraction f of it evenly); crowded points get more,
// smaller tiles. aroundHoles: the share of the points within two cells (a tile's
// first margin wide) of a hole inside the hull.
// Throws EngineError when the points lie on one line.
inline constexpr double kMaxShareAroundHoles = 0.5;
struct TileAssessment {
    double crowding = 0;
    bool hole = false;
    double aroundHoles = 0;
    bool TilesPay() const { return aroundHoles <= kMaxShareAroundHoles; }
};
TileAssessment AssessTiles(const std::vector<XYZ>& pts);

// `progress` (null: none) hears the node rows finished (see ParallelRows).
void GridNearest(const std::vector<XYZ>& pts, const GridDataOptions& opt, Grid& g,
                 Progress* progress = nullptr);
void GridInverseDistance(const std::vector<XYZ>& pts, const GridDataOptions& opt, Grid& g,
                         Progress* progress = nullptr);
void GridKriging(const std::vector<XYZ>& pts, const GridDataOptions& opt, Grid& g,
                 Progress* progress = nullptr);
RegressionResult FitRegression(const std::vector<XYZ>& pts, const GridDataOptions& opt, Grid& g,
                               Progress* progress = nullptr);

}  // namespace orv::engine::detail
