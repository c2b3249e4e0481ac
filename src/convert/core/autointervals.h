#pragma once
// "Auto calculate intervals" made safe: the spacings of points listed on a regular grid,
// or a refusal naming the file, never a placeholder interval.
#include <string>
#include <vector>

#include "convert/core/pointconvert.h"
#include "shared/points.h"

namespace orv {

// AutoIntervals of the points, each axis checked against the points' coordinates on it.
// A spacing fits the values when they lie on a regular lattice whose spacing is about
// it: the lattice runs from the least value to the greatest in a whole number of steps;
// it fits when every value lies within a fiftieth of a step of a lattice position (or
// within twice the rounding of the decimals the values are written with, where that is
// at most a quarter of a step), some two values are one step apart (so the spacing is
// not a multiple or a fraction of the data's own) and at least half of the positions
// are taken. The step count is round(range / spacing), or for values written with few
// decimals the nearest to it that fits among those a spacing within that rounding gives
// (a lattice of 1/30 written with three decimals, whose least gap is 0.033). Values
// closer than a billionth of their range count as one. The spacing taken is range /
// steps, so that the last position lands on the greatest value; a short decimal (8
// places) is taken instead when it is that number up to rounding error. A spacing the
// listing order proposes stands only when it fits (and is then the fitted one);
// otherwise the axis takes its lattice spacing: the least gap between neighbouring
// distinct values, when it fits. Throws UserError naming `shownPath` when an axis has
// none: the points are not on a regular grid; with `pointSpacing` (PointSpacing of the
// points) the message gives it as the interval to type instead.
struct AutoIntervalsFound : Intervals {
    // The decimals each axis's values are written with (at most ten; -1: more).
    int xDecimals = -1, yDecimals = -1;
};
AutoIntervalsFound CheckedAutoIntervals(const std::vector<XYZPoint>& points,
                                        const std::string& shownPath, double pointSpacing = 0);

// A spacing's text that reads back as the very same number: the trimmed form (".03"),
// with as many digits as that takes (a spacing of 10 / 60 is ".16666666666666666").
std::string SpacingText(double spacing);

// The text "Auto calculate intervals" shows in an interval box: the spacing to one
// decimal more than the points are written with (a lattice of 1/60 written with four
// decimals shows ".01667"), or its short form when that is the spacing itself (".03");
// SpacingText where the points are written with more than ten decimals. The grid is
// laid out from the spacing itself (AutoGeometry), not from this text.
std::string IntervalText(double spacing, int decimals);

// The geometry of "Auto calculate intervals": its first and last nodes on the first
// scan's first and last lattice lines (its least and greatest x and y), as many steps
// of the intervals between them as fit.
GridGeometry AutoGeometry(const PlaneBounds& b, double xInt, double yInt);

// Throws UserError naming `shownPath` when the geometry has fewer than 2 nodes along x
// or y (a grid of one row or column is no surface).
void RequireTwoByTwo(const GridGeometry& g, const std::string& shownPath);

}  // namespace orv
