#pragma once
// "Auto calculate intervals" made safe: the spacings of points listed on a regular grid,
// or a refusal naming the file, never a placeholder interval.
#include <string>
#include <vector>

#include "convert/core/pointconvert.h"
#include "shared/points.h"

namespace orv {

// The least spacing of the distinct values of `v` (values closer than a billionth of
// their range count as one), rounded to 8 decimals, when they lie on a regular lattice:
// every gap between neighbouring values a whole number of the least gap, and at least
// half of the lattice positions between the least and the greatest value taken. 0 when
// they do not (scattered values, a single value).
double LatticeSpacing(std::vector<double> v);

// AutoIntervals of the points; an axis whose spacing the listing order did not give
// (rows or columns longer than the search reaches, or no order found) takes its lattice
// spacing. Throws UserError naming `shownPath` when an axis has none: the points are not
// on a regular grid.
Intervals CheckedAutoIntervals(const std::vector<XYZPoint>& points, const std::string& shownPath);

// Throws UserError naming `shownPath` when the geometry has fewer than 2 nodes along x
// or y (a grid of one row or column is no surface).
void RequireTwoByTwo(const GridGeometry& g, const std::string& shownPath);

}  // namespace orv
