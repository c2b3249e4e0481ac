#pragma once
// The occlusion relief of a groove: the profile rows nearest to two points along the
// occlusal vector, the profile turned so that the line through them becomes its
// reference, and the depth of every row below the highest turned row.
#include <optional>
#include <string>
#include <vector>

#include "planes/outline.h"
#include "platform/core/runfeedback.h"
#include "surfer/connection.h"
#include "surfer/digitise.h"

namespace orv {

// The profile rows of a groove slice. A row on a blank part of the grid has no height
// to measure: refused, naming the row.
std::vector<SliceRow> ReliefProfile(const std::vector<SliceRow>& slice);

// The groove profile along the two digitised `points`: written to `stem`_Profp.bln as one
// open line ("2" and "0" in two print zones, then the points), `grid` sliced along it into
// `stem`_Prof.dat, and the slice's rows as ReliefProfile takes them. `feedback` is told
// of both files as each is in place, and asked once the slice is made.
struct ReliefProfileOptions {
    std::string grid, stem;
    std::vector<XYPoint> points;
};
std::vector<SliceRow> RunReliefProfile(const SurferRef& app, const ReliefProfileOptions& o,
                                       RunFeedback& feedback);

// The rows matched to the two points, 0-based, and the tolerance that matched them.
struct ReliefMatch {
    int i = 0, j = 0;
    double t = 0;
};
// Tolerances step, 2 step, ... up to 1000 (the step itself is tried even above 1000): the
// first at which each point lies strictly within it of some row in x and in y; each point
// takes the lowest such row. nullopt when no tolerance tried reaches both. A step that is
// not above 0 is refused; any finite positive step ends at once.
std::optional<ReliefMatch> MatchReliefPoints(const std::vector<SliceRow>& rows, const XYPoint& p1,
                                             const XYPoint& p2, double step);

// How far the matched rows lie from their points (in x and y, in the grid's units), the
// rows nearest to the points, and the profile's row spacing (its length along the slice
// over its rows less one; 0 for a single row): the first row within the tolerance can lie
// much farther from its point than the nearest row does.
struct ReliefMatchDistances {
    double d1 = 0, d2 = 0;           // point 1 to row i, point 2 to row j
    int nearest1 = 0, nearest2 = 0;  // the rows nearest to the points, 0-based
    double n1 = 0, n2 = 0;           // their distances
    double rowSpacing = 0;
};
ReliefMatchDistances MatchDistances(const std::vector<SliceRow>& rows, const XYPoint& p1,
                                    const XYPoint& p2, const ReliefMatch& m);
// "Point 1 matched row 3, 0.054 from it; point 2 matched row 41, 2.4712 from it (the
// nearest row, 52, lies 2.45 from it)": rows from 1, the nearest named where it is
// another row.
std::string ReliefMatchText(const ReliefMatch& m, const ReliefMatchDistances& d);
// The warning before the table is written when a matched row lies farther from its point
// than the row spacing: which, how far, the rule that took it and the nearest row; none
// otherwise.
std::optional<std::string> ReliefFarWarning(const ReliefMatch& m, const ReliefMatchDistances& d,
                                            const std::string& table);

struct ReliefResult {
    std::vector<double> rd, rz, depth;
    double angle = 0;  // degrees: minus the unsigned angle of the matched line
    double S = 0, R = 0;
};
// The profile turned by minus the unsigned angle of the line through rows i and j in the
// (distance, height) plane. Matched rows at one place give no line: refused.
ReliefResult OcclusionRelief(const std::vector<SliceRow>& rows, int i, int j);

// The table: no header; the first line x, y, z, dist, rd, rz, depth, i, j (1-based),
// angle, S, R; the other lines the first seven fields.
std::string ReliefTableText(const std::vector<SliceRow>& rows, const ReliefMatch& m,
                            const ReliefResult& r);

}  // namespace orv
