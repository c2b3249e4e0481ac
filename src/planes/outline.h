#pragma once
// Enamel outlines: the slice rows of each outline turned into the frame of the facet
// plane, turned within the plane so that the occlusal vector points along +v, and
// written as the outline files Out.csv (u, v) and OutZ.csv (u, v, w), each segment
// followed by the line "99999,".
#include <string>
#include <vector>

#include "shared/frame.h"

namespace orv {

// One row of a slice file: x, y, z, the distance along the line and a fifth value.
struct SliceRow {
    double x = 0, y = 0, z = 0, dist = 0, extra = 0;
};
// The rows of a slice file (five numbers a row, read in the Input form). UserError
// naming the file when it cannot be read or a row is incomplete.
std::vector<SliceRow> ReadSliceFile(const std::string& path);

// Heights above this are the engine's blank value.
inline constexpr double kSliceBlank = 1.7e38;

// The turn within the plane: ArcCos(V0 / sqrt(U0^2 + V0^2)), between 0 and pi. A
// projected occlusal vector of length 0 is refused with a UserError.
double OutlineTurnAngle(double U0, double V0);

// The rows of every segment in the outline frame. N is the facet plane's unit normal,
// `occ` the unit occlusal vector. A blank row stays (0, 0, 0) before the turn.
// With `upper` every v' changes sign.
std::vector<std::vector<Vec3>> TransformOutlines(const std::vector<std::vector<SliceRow>>& segs,
                                                 const Vec3& N, const Vec3& occ, bool upper);

// Out.csv and OutZ.csv for the stem (folder and base name).
void WriteOutlineFiles(const std::string& stem, const std::vector<std::vector<Vec3>>& segs);

}  // namespace orv
