#pragma once
// The curvature window's engine pipelines as plain functions: smoothing the topography,
// the largest curvature over the directions, the crest slice through both grids and the
// area statistics. The window reads its boxes into the options, runs the digitising
// prompts and hands in what they gave, calls, and shows the result.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "features/curvature.h"
#include "platform/core/runfeedback.h"
#include "shared/points.h"
#include "surfer/connection.h"

namespace orv {

// Smoothing `sourceGrid` into `out` by `passes` passes of an n x n filter (n odd): the
// average with the centre weighed `weight`, or the Gaussian with alpha `weight`; no pass
// copies the grid as it is. Where the engine has no GridFilter the average runs pass by
// pass through a scratch folder of its own. `feedback` steps by pass and stops between
// passes on Esc; it is told of `out` once it is in place.
struct CurvSmoothOptions {
    std::string sourceGrid, out;
    bool gaussian = false;
    int passes = 1;
    double size = 0, weight = 0;
};
struct CurvSmoothResult {
    std::string topoGrid;        // `out`
    std::vector<double> kernel;  // the average's n x n kernel handed to GridFilter; else empty
};
CurvSmoothResult RunCurvSmooth(const SurferRef& app, const CurvSmoothOptions& o,
                               RunFeedback& feedback);

// The largest directional curvature of `topoGrid` over the directions 0, d, ..., K d,
// left in `out`. The directional grids and running maxima live in a scratch folder of
// the run's own, removed whatever happens (LargestDirectionalCurvature says why).
// `feedback` steps by engine call (2 K + 1), and a stop is honoured as each ends; it is
// told of `out` once it is in place.
struct CurvDirectionsOptions {
    std::string topoGrid, out;
    AngleSteps steps;
};
void RunCurvDirections(const SurferRef& app, const CurvDirectionsOptions& o, RunFeedback& feedback);

// The curvature of `topoGrid` along one direction, the occlusal vector's (`degrees`, as
// OcclusalAngle gives it), into `out`. The engine's progress goes into `feedback`, which
// is told of the grid once it is in place; a stop ends the run with OperationCancelled.
struct OcclusalAngleCurvOptions {
    std::string topoGrid, out;
    double degrees = 0;
};
void RunOcclusalAngleCurvature(const SurferRef& app, const OcclusalAngleCurvOptions& o,
                               RunFeedback& feedback);

// The crest through both grids: the digitised `points` written to `tag`.bln as one open
// line, both grids sliced along it (`tag`ts.dat, `tag`cs.dat), and the rows paired. Slices
// of other nodes, or a crest on blank nodes only, are refused (UserError). `feedback` is
// told of each file as it is in place, and asked after each slice.
struct CrestSliceOptions {
    std::string topoGrid, curvGrid, tag;
    std::vector<XYPoint> points;
};
struct CrestSliceResult {
    std::vector<CrestRow> rows;
    CurvExtent extent;
};
CrestSliceResult RunCrestSlice(const SurferRef& app, const CrestSliceOptions& o,
                               RunFeedback& feedback);

// The crest curvature table of a slice's `rows` (CrestCurvatureTable) written to `table`:
// for each of the N thresholds top - step, top - 2 step, ... the length of crest whose
// curvature reaches it, then the summary of the curvature between `extent`'s min and max.
// A box that holds no number or 0 (`top`, `count`, `step` as the window read them; none:
// not a number) is refused with "Error - Enter all values", and N (`count` rounded half
// to even) outside 1 to 100000 likewise, before anything is written. `feedback` is told
// of the table once it is in place.
struct CrestCurvatureOptions {
    std::vector<CrestRow> rows{};
    CurvExtent extent{};
    std::optional<double> top{}, count{}, step{};
    std::string table{};  // `tag`_curvslresults.csv
};
struct CrestCurvatureResult {
    int intervals = 0;  // N
};
CrestCurvatureResult RunCrestCurvature(const CrestCurvatureOptions& o, RunFeedback& feedback);

// A square's side is checked first (CheckSquareSide) on the node spacing of `curvGrid`,
// read from the grid unless `spacing` gives it: each text of `sides` (in micrometres; the
// side of this run and the one an alternation measures next), so that a side too small
// for the grid is refused before the user digitises anything. Then `digitise` (when set)
// asks the user for the area, a square's corner into `tag`.dat or the irregular outline
// into `digitFile`, telling the feedback of the file it wrote; false (Cancel) ends the
// run: nullopt, nothing more done.
// Then the area's outline `tag`.bln: a square of side `side` (as typed; times `unitFactor` in
// the grid's units) from the first point of the corner file `tag`.dat (refused, naming
// it, when it holds none), or the irregular area digitised into `digitFile`, copied to
// `tag`.dat and closed (WriteClosedBln, which refuses fewer than three points). Then the
// curvature statistics inside the outline: the curvature nodes inside it
// (`tag`out.dat, those not blank in `tag`outstr.dat), their mean and SD, and the table
// `tag`_curvaresults.csv. A square gives its side; an irregular area also blanks the
// topography into `blankedTopo` and takes its planar and surface areas over the level 0
// (the engine's report saved as `volumeReport`). The engine members report into
// `feedback` in equal shares; a stop asked for ends the run inside a member or between
// two (OperationCancelled). `feedback` is told of each file as it is in place.
struct CurvGridSpacing {
    double dx = 0, dy = 0;
};
struct AreaCurvOptions {
    std::string topoGrid{}, curvGrid{}, tag{};
    bool square = true;
    double side = 0;
    double unitFactor = 1;                      // the side's unit in grid units (squares)
    std::string digitFile{};                    // irregular areas only
    std::string blankedTopo{}, volumeReport{};  // irregular areas only
    std::vector<std::string> sides{};           // squares: the side texts to check
    std::string unitName{};                     // the grid's units, as a refusal names them
    std::optional<CurvGridSpacing> spacing{};   // `curvGrid`'s node spacing, when known
    std::function<bool(RunFeedback&)> digitise{};
};
struct AreaCurvResult {
    MeanSD stats;
    double planar = 0, surface = 0;
    std::string table;
    std::optional<CurvGridSpacing> spacing;  // `curvGrid`'s, when a square's side was checked
};
std::optional<AreaCurvResult> RunAreaCurvature(const SurferRef& app, const AreaCurvOptions& o,
                                               RunFeedback& feedback);

}  // namespace orv
