#pragma once
// The approach angle of a crest: the grid's profile along the crest turned into the
// frame of the occlusal vector, its heights smoothed over 5 and 9 rows, the slope
// angles of the smoothed profile, their circular means in blocks of five rows and over
// the whole crest, and the table that holds them.
#include <optional>
#include <string>
#include <vector>

#include "planes/outline.h"
#include "shared/frame.h"

namespace orv {

// One row of the approach angle table; an empty value is an empty field.
struct ApproachRow {
    std::optional<double> XTrans, YTrans, ZTrans;  // empty on a blank slice row
    std::optional<double> deltaXY, cumXY;
    std::optional<double> ZM5, ZM5AngR, ZM5AngD, ZM5MeanAngD;
    std::optional<double> ZM9, ZM9AngR, ZM9AngD, ZM9MeanAngD;
};

struct ApproachAngles {
    std::vector<ApproachRow> rows;  // one per slice row, in slice order
    std::optional<double> GrandMeanZ5, GrandMeanZ9;
    int blankRows = 0;  // slice rows off the grid or on a blanked part of it
    int flatSteps = 0;  // slope rows without horizontal distance from the row before
    // What the user should know about the figures (blank rows counted as height 0,
    // angles or grand means that could not be formed); empty when nothing.
    std::vector<std::string> warnings;
};

// The constants the published figures were made with: pi to five decimals in every
// conversion to degrees, and the shift of the block means.
inline constexpr double kApproachPi = 3.14159;
inline constexpr double kApproachShift = 1.5708;

// Computes the table's values for the slice rows and the unit occlusal vector.
//  - A blank row (z above 1.7e38) keeps no point; its height counts as 0 in the smoothed
//    heights and its x and y as 0 in the distances (as the published figures were made).
//  - ZM5 on rows 2..M-3 (mean of five), ZM9 on rows 4..M-5 (centre weighted 5 of 13).
//  - Slope angles atan(dZM / deltaXY) on rows 3..M-3 and 5..M-5; a row without
//    horizontal distance from the row before has no angle and stays out of the means.
//  - Block means over whole blocks of five rows from row 3 (ZM5) and row 5 (ZM9), shifted
//    by 1.5708 and 90 degrees taken off again, on each block's middle row.
//  - Grand means of the absolute angles; with 5 rows or fewer (ZM5), 9 or fewer (ZM9), or
//    no angle at all, the grand mean stays empty and a warning says why.
//  - Arc cosines of a mean direction on the axis (a flat crest) are clamped, never a
//    division by zero.
ApproachAngles ComputeApproachAngles(const std::vector<SliceRow>& slice, const Vec3& occ);

// The header line of the approach angle table.
inline constexpr const char* kApproachHeader =
    "XTrans, YTrans, ZTrans, deltaXY, cumXY, ZM5, ZM5AngR, ZM5AngD, ZM5MeanAngD, ZM9, "
    "ZM9AngR, ZM9AngD, ZM9MeanAngD, GrandMeanZ5, GrandMeanZ9";

// The whole table: the header, row 0 with the two grand means, then rows 1..M-1 with 13
// fields each; comma-separated, CR LF line ends.
std::string ApproachTableText(const ApproachAngles& a);

// The table's name: the slice file's name less its last four characters, followed by
// "trs_aaresults.csv".
std::string ApproachTableName(const std::string& slicePath);

}  // namespace orv
