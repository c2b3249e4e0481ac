#pragma once
// Joining point files and the probe-tip offset.
#include <string>
#include <vector>

#include "shared/points.h"

namespace orv {

// Every line of every file in list order, each ended by CR LF (a last line without an
// end gains one). Throws UserError naming a file that cannot be read.
std::string JoinedText(const std::vector<std::string>& paths);

// The joined points moved so that the smallest x, y and z are each 0, every value
// rounded to 6 decimals (halves to even). Read by the point-file rule (throws UserError
// naming the file and line that is not one point).
std::vector<XYZPoint> JoinedPointsReZeroed(const std::vector<std::string>& paths);

// The offsets added to every point.
void AddTipOffset(std::vector<XYZPoint>& points, double dx, double dy, double dz);

// The tip presets of the window's list: "t0", "t5" and "t8" set the three boxes; any
// other item leaves them (false).
bool TipPreset(const std::string& item, std::string& x, std::string& y, std::string& z);

}  // namespace orv
