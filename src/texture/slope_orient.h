#pragma once
// Slope, orientation (aspect) and angularity of a height matrix with one 3 x 3 gradient
// operator (weights 1, 2, 1 across the cell, divided by 8), and the statistics the
// result tables report.
//
// Cells are taken as square: only the x spacing enters the gradient. A cell on the
// border, or with an empty neighbour (z exactly kEmptyZ), has no gradient; the
// angularity (the operator applied to the slope field) needs a gradient at all eight
// neighbours, so it is missing two cells deep from the border and from empty cells.
#include <string>
#include <vector>

#include "shared/stats.h"
#include "texture/field.h"
#include "texture/matrix.h"

namespace orv {

// What one orientation/slope run leaves as its result: ONE choice. (The result field
// receives the gradient ratio for Slope, the orientation for Orientation and
// ShadedRelief, the angularity for Angularity.)
enum class AspectSlopeMode { Slope, Orientation, Angularity, ShadedRelief };

// The smallest number of columns and rows the 3 x 3 operator can work on.
inline constexpr int kMinOperatorCells = 3;

// Orientation of a cell below the minimum slope when "Min slope" is on.
inline constexpr double kBelowMinSlope = -1.0;

struct AspectSlopeOptions {
    double xInt = 1.0;         // x spacing of the loaded grid (the only spacing used)
    bool useMinSlope = false;  // "Min slope"
    double minSlope = 10.0;    // degrees; a slope below it gets orientation -1
    // Which fields to compute; a field not asked for is left empty (0 x 0). The gradient
    // is always computed. The angularity needs the slope and computes it too.
    bool withSlope = true;
    bool withAspect = true;
    bool withAngularity = true;
};

// The fields a run needs: `mode` picks the result field, `selected` (the option chosen
// on the frame) the tables, which need the field they report.
AspectSlopeOptions OptionsFor(AspectSlopeMode mode, AspectSlopeMode selected, double xInt,
                              bool useMinSlope, double minSlope);

struct AspectSlopeFields {
    ZField gradient;    // rise over run, or kEmptyZ (border, next to an empty cell)
    ZField slope;       // degrees = atan(gradient); kEmptyZ where the gradient is
    ZField aspect;      // degrees in [0, 360), -1 below the minimum slope, kEmptyZ where
                        // flat (dz/dx = dz/dy = 0), on the border or next to an empty cell
    ZField angularity;  // degrees, or kEmptyZ
};

// The four fields of `work`. Throws UserError when `work` has fewer than three columns
// or rows, or when xInt is not a positive number.
AspectSlopeFields ComputeAspectSlopeFields(const XYZMatrix& work, const AspectSlopeOptions& opt);

// The field that `mode` puts into the result matrix, with the work matrix's x and y
// (std::invalid_argument when that field was not computed):
// Slope -> gradient ratio (not degrees), Orientation and ShadedRelief -> orientation,
// Angularity -> angularity.
XYZMatrix ResultFieldFor(const XYZMatrix& work, const AspectSlopeFields& f, AspectSlopeMode mode);

// True for the modes whose result keeps the gradient as the shaded-relief companion
// (Orientation, ShadedRelief).
inline bool KeepsShadeGradient(AspectSlopeMode mode) {
    return mode == AspectSlopeMode::Orientation || mode == AspectSlopeMode::ShadedRelief;
}

// Orientation of one cell from the two operator components, in degrees measured
// clockwise from the direction of increasing rows (increasing columns at 90): the
// downhill direction. kEmptyZ when both components are 0.
double OrientationDeg(double dzdx, double dzdy);

// One row of a category table: "IntStart" (slope) or "IntCentre" (orientation), "NoPts".
struct CategoryRow {
    double start = 0;
    double count = 0;
};

// The statistics of the option chosen on the frame (which need not be the mode the
// result field shows: the patch count runs the orientation whatever is chosen).
struct AspectSlopeStats {
    AspectSlopeMode kind = AspectSlopeMode::Slope;
    int n = 0;           // "NoPts": cells that have a value (-1 orientations included)
    SampleStats sample;  // Slope and Angularity (DescribeSample); unset for Orientation
    std::vector<CategoryRow> categories{};  // Slope: k bins over [0, 90); Orientation: k
                                            // categories, the first centred on 0; none for
                                            // Angularity
};

// Values in table order (rows outer, columns inner) of the field the chosen option
// reports: slope degrees, orientation (with -1) or angularity. Element 0 is unused, so
// the values are v[1..n]. Empty for ShadedRelief; std::invalid_argument when the field
// was not computed.
std::vector<double> AspectSlopeValues(const AspectSlopeFields& f, AspectSlopeMode selected);

// Statistics and category counts. `slopeCategories` and `aspectCategories` are the
// "No. categ." numbers; each must be a whole number of at least 1 for the kind that uses
// it (UserError otherwise). Slope and angularity with no value at all (n = 0) throw
// UserError: no mean or quartile exists. Orientation values of -1 are in no category;
// a value at the top limit of its range (90 degrees, 360 degrees, only through
// rounding) is counted in the last slope bin / the first orientation category.
AspectSlopeStats SummariseAspectSlope(const AspectSlopeFields& f, AspectSlopeMode selected,
                                      double slopeCategories, double aspectCategories);

}  // namespace orv
