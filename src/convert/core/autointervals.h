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
// it: the lattice runs from the least value to the greatest in round(range / spacing)
// steps; it fits when every value lies within a fiftieth of a step of a lattice
// position, some two values are one step apart (so the spacing is not a multiple or a
// fraction of the data's own) and at least half of the positions are taken. Values
// closer than a billionth of their range count as one. The spacing taken is range /
// steps, so that the last position lands on the greatest value; a short decimal (8
// places) is taken instead when it is that number up to rounding error. A spacing the
// listing order proposes stands only when it fits (and is then the fitted one);
// otherwise the axis takes its lattice spacing: the least gap between neighbouring
// distinct values, when it fits. Throws UserError naming `shownPath` when an axis has
// none: the points are not on a regular grid.
Intervals CheckedAutoIntervals(const std::vector<XYZPoint>& points, const std::string& shownPath);

// The text that shows an automatic interval in its box: the trimmed form (".03"), with
// as many digits as it takes to read back as the very same number (a spacing of 10 / 60
// is ".16666666666666666"), so that the box and the grid use one spacing.
std::string SpacingText(double spacing);

// The geometry of "Auto calculate intervals" (GeometryFromIntervals on the first scan's
// bounds), with an edge that lies within a fiftieth of a step of the points' extreme
// put on that extreme, so that the first and last nodes land on the data's first and
// last lattice lines rather than a rounding error away.
GridGeometry AutoGeometry(const PlaneBounds& b, double xInt, double yInt);

// Throws UserError naming `shownPath` when the geometry has fewer than 2 nodes along x
// or y (a grid of one row or column is no surface).
void RequireTwoByTwo(const GridGeometry& g, const std::string& shownPath);

}  // namespace orv
