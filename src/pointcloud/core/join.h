#pragma once
// Joining point files and the probe-tip offset.
#include <string>
#include <vector>

#include "platform/core/progress.h"
#include "shared/points.h"

namespace orv {

// Both joins read the files in list order, each file taking an equal part of `progress`
// (when given) for the bytes read of it, and stop with OperationCancelled when it is
// cancelled.

// Every line of every file in list order, each ended by CR LF (a last line without an
// end gains one). Throws UserError naming a file that cannot be read.
std::string JoinedText(const std::vector<std::string>& paths, Progress* progress = nullptr);

// The joined points moved so that the smallest x, y and z are each 0, every value
// rounded to 6 decimals (halves to even). Read by the point-file rule (throws UserError
// naming the file and line that is not one point).
std::vector<XYZPoint> JoinedPointsReZeroed(const std::vector<std::string>& paths,
                                           Progress* progress = nullptr);

// The offsets added to every point.
void AddTipOffset(std::vector<XYZPoint>& points, double dx, double dy, double dz);

// The tip presets of the window's list: "t0", "t5" and "t8" set the three boxes; any
// other item leaves them (false).
bool TipPreset(const std::string& item, std::string& x, std::string& y, std::string& z);

}  // namespace orv
