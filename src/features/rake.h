#pragma once
// The rake angle: the cusp area turned into the occlusal frame (the translated point
// file and its spacing), the slice line across the crest, and the least-squares lines
// of height over distance for growing reaches along the profile.
#include <string>
#include <vector>

#include "planes/outline.h"
#include "shared/frame.h"
#include "surfer/digitise.h"

namespace orv {

// Every non-blank row (x, y, z) of the cusp-area point file (the engine's XYZ text)
// turned into the frame of the unit occlusal vector and written u,v,w to `outPath`.
// Returns the rows written; an area with no height at all is refused.
long TranslateCuspArea(const std::string& areaPoints, const Vec3& occ, const std::string& outPath);

// How the cusp area lies in the frame of the occlusal vector. A node whose surface faces
// away from the vector (its upward normal, from the heights of its neighbours on the
// lattice, makes more than a right angle with the vector) ends up under the surface
// next to it once the area is turned: the turned cusp folds over itself, and a grid of
// the turned points interleaves the two sheets. Only nodes with a height and with a
// neighbour along x and along y are judged. The nodes facing away are gathered into
// patches (nodes next to each other on the lattice, diagonals included), largest first,
// so that a refusal can say where they lie: pits along the edge of a generous outline are
// left out by digitising the area again, a fold across the cusp needs another vector.
// The area's edge is its outline: the lattice's end and the blank nodes outside the
// outline (those joined to the lattice's end through blank nodes); a hole of blank nodes
// inside the area (a pit the scanner did not see) is no edge, for no outline leaves it out.
struct FoldPatch {
    long nodes = 0;
    double x = 0, y = 0;  // the patch's centre, in the grid's coordinates
    // Most of its nodes (more than half) lie within kFoldEdgeNodes nodes of the area's edge.
    bool atEdge = false;
    bool operator==(const FoldPatch&) const = default;
};
inline constexpr int kFoldEdgeNodes = 2;
struct CuspFold {
    long judged = 0;      // nodes whose surface could be judged
    long facingAway = 0;  // of those, the nodes facing away from the vector
    std::vector<FoldPatch> patches;
};
CuspFold CountFacingAway(const std::string& areaPoints, const Vec3& occ);

// The share of the judged nodes that may face away before the translated grid is
// refused: a few nodes on a steep wall are noise, more are a fold.
inline constexpr double kMaxFacingAwayShare = 0.05;
// True when the fold is more than that share.
bool CuspFoldsOver(const CuspFold& f);
// The refusal: how many nodes face away, the vector's angle from +z, where the largest
// patches of them lie, and what to do: when the patches along the edge hold most of the
// nodes, first to digitise the area again without them; otherwise first the vector, whose
// tilt is then the likelier cause (every wall that rises more steeply than 90 degrees less
// the tilt towards the side the vector leans to faces away from it).
std::string CuspFoldMessage(const CuspFold& f, const Vec3& occ);

// The node spacing read off the cusp-area point file: dx = x2 - x1 of the first two rows,
// dy = the first y (from the third row on) above the first row's y, minus that y.
struct NodeSpacing {
    double dx = 0, dy = 0;
};
NodeSpacing MeasureNodeSpacing(const std::string& areaPoints);

// The translated grid's default spacing: half the node spacing, rounded to three
// decimals when dx is below 1 and to whole numbers otherwise (halves to even; the test
// looks at dx alone).
NodeSpacing DefaultTransSpacing(const NodeSpacing& measured);

// The one number of a tooth length file. A missing file or one that does not start
// with a number is refused, naming the file.
double ReadToothLength(const std::string& path);

// One pass of the measurement: step length s, number of steps N, reach L = N * s, and
// the text and tag that enter the file names.
struct RakePass {
    double s = 0, N = 0, L = 0;
    std::string lengthText, tag;
};
// Fraction: s = length * f, N = 1 / f. Multiple: s and N as typed. A step that is not
// above 0 (a fraction or a length of 0 or below) is refused: it has no reach to measure.
RakePass FractionPass(const std::string& lengthText, const std::string& fractionText);
RakePass MultiplePass(const std::string& lengthText, const std::string& countText);

// The far end of the slice line: from P1 perpendicular to the crest P1 -> P2, towards
// the side of P3 (the anticlockwise side when P3 is as far from both), 2 * reach long.
// P1 equal to P2 gives no crest direction: refused.
XYPoint RakeSliceEnd(const XYPoint& p1, const XYPoint& p2, const XYPoint& p3, double reach);

// Heights and distances along the slice, up to its first blank row.
struct RakeProfile {
    std::vector<double> z, h;
    int firstBlankRow = 0;  // 1-based row where the profile was cut; 0 when none was
};
inline constexpr int kRakeMaxRows = 10000;
// A slice with no row, one whose first row is blank, or one of more than kRakeMaxRows
// rows is refused.
RakeProfile RakeProfileOf(const std::vector<SliceRow>& rows);

struct RakeRow {
    double threshold = 0, actual = 0;
    int points = 0;
    double slope = 0, angle = 0, intercept = 0, sxz = 0, sxx = 0, szz = 0, aveX = 0, aveZ = 0;
};
// The fits for T(k) = k * s, k = 1 .. K: K = Int(c(M) / s) when the arc length c(M) falls
// short of L, otherwise N rounded half to even. Each fit takes the points within T(k)
// and the first one beyond (the last point when none lies beyond). A fit whose distances
// are all equal (S_XX = 0) has no slope: refused.
std::vector<RakeRow> RakeFits(const RakeProfile& p, const RakePass& pass);

// The rake angle table: the header line and one row per fit, CR LF line ends.
std::string RakeTableText(const std::vector<RakeRow>& rows);

}  // namespace orv
