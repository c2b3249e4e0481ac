#pragma once
// Gridding scattered x, y, z points onto a regular node lattice.
//
// The automation layer reads the data file's columns, maps either call dialect
// onto GridDataOptions, calls GridPoints and writes the returned grid. Nothing
// here knows about files or Qt; every failure is an EngineError whose message
// says what is wrong (too few points, a bad filter, impossible geometry).
#include <array>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/grid/grid.h"
#include "platform/core/progress.h"
#include "shared/numtext.h"

namespace orv::engine {

// Algorithm codes (version-8 numbering; the automation layer maps the older
// dialect's codes onto these).
inline constexpr int kAlgInverseDistance = 1;
inline constexpr int kAlgKriging = 2;
inline constexpr int kAlgNearestNeighbor = 6;
inline constexpr int kAlgPolyRegression = 7;
inline constexpr int kAlgTriangulation = 9;

using XYZ = std::array<double, 3>;

struct GridDataOptions {
    // 1 inverse distance, 2 kriging, 6 nearest neighbour, 7 polynomial
    // regression, 9 triangulation with linear interpolation.
    int Algorithm = kAlgKriging;

    // Node counts. A non-whole count is rounded half to even. When a count is
    // absent it comes from the spacing; when both are absent, see
    // ResolveGeometry for the default.
    std::optional<double> NumCols, NumRows;
    // Limits; an absent limit is the data's own extent on that side.
    std::optional<double> xMin, xMax, yMin, yMax;
    // Node spacings (the older dialect gives these instead of counts).
    std::optional<double> xSpacing, ySpacing;

    // Polynomial regression: the highest power of x, of y, and of x^i*y^j
    // (i + j) kept in the fitted surface.
    int RegrMaxXOrder = 1, RegrMaxYOrder = 1, RegrMaxTotalOrder = 1;

    // Rows matching this filter are dropped before gridding (rows whose z is the
    // blank value are always dropped, filter or not). Clauses of the
    // form "X|Y|Z <|>|<=|>=|=|<>|!= number" joined by "and" / "or" (also
    // "&&", "||"); "and" binds tighter than "or"; letter case is ignored.
    // Empty: no filter.
    std::string ExclusionFilter;

    // Inverse distance: weight = 1 / d^Power over the IdwNeighbors nearest
    // points (0 = all points; used automatically when there are few).
    double Power = 2.0;
    int IdwNeighbors = 64;

    // Kriging (ordinary, linear variogram gamma(h) = KrigSlope * h + nugget;
    // the slope does not change ordinary kriging estimates, only variances).
    // Each node is estimated from the KrigNeighbors nearest points, at most
    // KrigNeighbors / 4 from each quadrant around the node when the quadrant
    // search finds enough; with KrigNeighbors or fewer points in total a single
    // global system is solved once.
    int KrigNeighbors = 64;
    double KrigNugget = 0.0;

    // Nearest neighbour and kriging: nodes farther than this from every data
    // point are blank. Absent: no limit.
    std::optional<double> SearchRadius;

    // Worker threads for the node loops; 0 = hardware concurrency.
    int Threads = 0;
};

// One fitted term of the regression surface: coefficient of x^xPower * y^yPower
// in the original (unscaled) coordinates.
struct RegressionTerm {
    int xPower = 0, yPower = 0;
    double coef = 0.0;
};

struct RegressionResult {
    // Terms ordered by total power, then by x power descending
    // (1; x, y; x^2, xy, y^2; ...), in the original coordinates.
    std::vector<RegressionTerm> terms;
    // First-order plane z = a*x + b*y + c (zero where a term was not fitted).
    double a = 0.0, b = 0.0, c = 0.0;
    int numPoints = 0;            // points used after filtering and merging
    int numDuplicatesMerged = 0;  // rows folded into another with the same x, y
    double residualSumSquares = 0.0;
    double totalSumSquares = 0.0;  // about the mean of z
    double rSquared = 0.0;         // 1 - RSS / TSS (1 when TSS is 0)
    double residualStdDev = 0.0;   // sqrt(RSS / (n - terms)), 0 when n == terms
    int maxXOrder = 1, maxYOrder = 1, maxTotalOrder = 1;
};

// Resolved node lattice.
struct NodeGeometry {
    int nCols = 0, nRows = 0;
    double xMin = 0, xMax = 0, yMin = 0, yMax = 0;
};

// Counts are rounded half to even (0.5 -> 0, 1.5 -> 2, 2.5 -> 2), as numbers are
// everywhere else.
using orv::RoundHalfEven;

// Lattice from the options and the (filtered) data:
// - limits: given ones kept, absent ones from the data's extent;
// - counts: a given count is rounded half to even; otherwise from the spacing,
//   n = RoundHalfEven((max - min) / spacing) + 1, and then the maximum snaps to
//   min + (n - 1) * spacing so the nodes keep the requested spacing exactly
//   (when the spacing does not divide the extent the last node falls short of,
//   or just past, the requested maximum);
// - neither count nor spacing: 100 nodes along the longer side, the other side
//   in proportion (at least 2 nodes; at most 100 either way).
// Throws EngineError for counts below 1, non-finite or reversed limits, or a
// spacing that is not positive.
NodeGeometry ResolveGeometry(const std::vector<XYZ>& xyz, const GridDataOptions& opt);

// Rows left after the exclusion filter (a row is dropped when the filter
// matches it). Throws EngineError naming the filter when it cannot be parsed.
std::vector<XYZ> ApplyExclusionFilter(const std::vector<XYZ>& xyz, const std::string& filter);

// Points with identical x and y folded into one point at their mean z; order
// of first appearance is kept. Non-finite rows are dropped. Merged in place (without
// repeats the points are returned untouched).
std::vector<XYZ> MergeDuplicates(std::vector<XYZ>&& xyz, int* mergedCount = nullptr);

// The points a gridding run uses: rows with a blank height and rows the exclusion
// filter matches left out, then duplicates merged (what the regression report
// describes).
struct PreparedPoints {
    std::vector<XYZ> points;
    int rowsRead = 0;          // rows given, before the filter
    int rowsFiltered = 0;      // rows dropped: blank heights and the exclusion filter
    int duplicatesMerged = 0;  // rows folded into another with the same x, y
};
PreparedPoints PreparePoints(const std::vector<XYZ>& xyz, const GridDataOptions& opt);
// The same on points the caller gives up (a data file just read): no copy of them is made.
PreparedPoints PreparePoints(std::vector<XYZ>&& xyz, const GridDataOptions& opt);

// The whole gridding step: filter, merge duplicates, resolve the lattice and
// interpolate. For Algorithm 7, regressionOut (when given) receives the fit.
// Throws EngineError when there are no points, too few for the method
// (triangulation: 3 not on one line; regression: at least as many distinct
// points as terms), or an unknown algorithm.
// `progress` (null: none) hears the node rows interpolated, from 0 to the row count
// (triangulation of many points: its tiles), from the calling thread; when it asks
// to stop, the step ends with OperationCancelled. It does not change the result.
Grid GridPoints(const std::vector<XYZ>& xyz, const GridDataOptions& opt,
                RegressionResult* regressionOut = nullptr, Progress* progress = nullptr);
Grid GridPoints(std::vector<XYZ>&& xyz, const GridDataOptions& opt,
                RegressionResult* regressionOut = nullptr, Progress* progress = nullptr);
// The same step on points PreparePoints has already made, for callers that also
// describe those points (the regression report).
Grid GridPrepared(const PreparedPoints& prepared, const GridDataOptions& opt,
                  RegressionResult* regressionOut = nullptr, Progress* progress = nullptr);

}  // namespace orv::engine
