#pragma once
// Contour bands of a height matrix and the height-run statistic.
#include <string>

#include "texture/field.h"
#include "texture/matrix.h"

namespace orv {

enum class ContourScale {
    XYInterval,  // "xy int x": band height = spacing x factor, band 0 at the multiple of
                 // the spacing at or below the lowest loaded height
    ZRange,      // "z range /": n levels over the loaded height range, rounded half to even
};

struct ContourOptions {
    ContourScale scale = ContourScale::XYInterval;
    double factor = 2;   // k of "xy int x" (the number in its box)
    double levels = 10;  // n of "z range /"
    double xInt = 1;     // x spacing of the loaded grid
    double zMin = 0;     // least height of the loaded point list (not of the work matrix)
    double zMax = 0;     // greatest height of the loaded point list
};

// The band number of every cell (a whole number held in z; kEmptyZ for an empty cell),
// with the work matrix's x and y. Throws UserError "Value must be >1" (no title of its
// own) when the z-range mode has n not above 1, and a UserError naming the setting when
// the spacing or the factor is 0, or the loaded height range is empty in z-range mode.
XYZMatrix ContourBands(const XYZMatrix& work, const ContourOptions& opt);

// The height-run statistic: along every interior row, runs of equal height level
// (level = 1 + Int((z - lowest) / d), d the spacing, lowest = d * Int(workZMin / d));
// border and empty cells are skipped without ending a run; runs never continue into the
// next row. H = 1 / sum((l_j / N)^2), the inverse Simpson concentration of the run
// lengths.
struct HeightRunResult {
    double H = 0;
    int runs = 0;   // R
    int cells = 0;  // N
    // kEmptyZ on the border and at empty cells, 0 elsewhere: a scratch field, never the
    // result field the view shows.
    ZField scratch{};
};
// Throws UserError when no interior cell has a height (grid under 3 x 3, or all interior
// cells empty) or when the spacing is not positive.
HeightRunResult HeightRunStatistic(const XYZMatrix& work, double xInt, double workZMin);

// The caption of "Shannon Ht": H rounded to 4 decimals (halves to even), no trailing
// zeros ("1.8").
std::string FormatHeightRun(double H);

}  // namespace orv
