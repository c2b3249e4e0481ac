#pragma once
// "Auto calculate intervals" made safe: the spacings of points listed on a regular grid,
// or a refusal naming the file, never a placeholder interval.
#include <string>
#include <vector>

#include "convert/core/pointconvert.h"
#include "shared/points.h"

namespace orv {

// The spacings of "Auto calculate intervals", each axis fitted to the points' coordinates
// on it. The values fit a spacing when they lie on a regular lattice of it: the lattice
// runs from the least value to the greatest in a whole number of steps, each value lies
// on a line of its own, some two lie one step apart (so the spacing is not a fraction of
// the data's own) and at least half the lines are taken. A value may lie off its line by a
// fiftieth of a step, or, where the values are written with few decimals, by twice the
// rounding of the last one (a lattice of 1/30 written with three decimals), but only where
// that is at most a twelfth of the step: so a wrong count of steps leaves some value
// beyond it, and a lattice whose step the decimals cannot tell from their rounding (1/30
// written with two decimals) is refused rather than taken at some other step. A step of
// one unit of the last decimal, on which every written value lies, is taken only with
// every line taken, or where the other axis, written with as many decimals, takes every
// one of ten or more lines of that same step: a coarser step rounded to that decimal
// leaves lines of it empty, as missing rows would. Values that differ only by float noise count as one.
// The spacing taken is range / steps, so that the last line lands on the greatest value;
// a short decimal (8 places) is taken instead when it is that number up to rounding
// error. The step counts tried lie near the gap the listing order proposes (lines listed
// out of order or interleaved make it a multiple of the step) and then near the least gap
// between the values, never more than twice the distinct values, so the work is bounded
// by the points however far apart they lie. Throws UserError naming `shownPath` when an
// axis has no spacing, saying why (the points are not on a regular grid; the values run
// so far for their least gap that no grid of them could be half filled, naming the
// figures; the decimals are too few to tell the step); with `pointSpacing` (PointSpacing
// of the points) the message gives it as the interval to type instead.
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
