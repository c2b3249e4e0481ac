#pragma once
// Surface area, planar area, relief index, volume and their ratio of a height matrix.
#include <optional>
#include <string>

#include "texture/matrix.h"

namespace orv {

struct SurfaceStats {
    double surfaceArea = 0;  // mean of the two triangulations of every complete cell
    double planarArea = 0;   // complete cells count whole, cells with one empty corner half
    double volume = 0;       // trapezoid rule along rows above the base height
    // Surface area / planar area; none when no cell has a planar area.
    std::optional<double> ReliefIndex() const;
    // Surface area / volume; none when the volume is 0.
    std::optional<double> SAVolRatio() const;
};

// Measures `work` (only z is read) with cells xInt by yInt; `baseZ` is the least height of
// the loaded point list, the floor of the volume. Throws UserError when the matrix has
// fewer than two columns or rows, or a spacing is not positive.
SurfaceStats MeasureSurface(const XYZMatrix& work, double xInt, double yInt, double baseZ);

// The window's texts: RoundHalfEven to `decimals`, written in the ordinary way; an absent
// value gives an empty text.
std::string FormatRounded(std::optional<double> value, int decimals);

}  // namespace orv
