#pragma once
// The largest directional curvature of a grid over evenly stepped directions, as the
// engine makes it: the directional curvature at 0, d, 2 d, ..., K d degrees, then a
// running maximum "C=max(A,B)" over them, one engine member at a time.
#include <functional>
#include <string>

#include "engine/automation/application.h"
#include "shared/scratch.h"

namespace orv {

// Told around each engine member of the sequence. The members are numbered from 0 in the
// order they run: 0 .. K the directions, K + 1 .. 2 K the running maxima, 2 K + 1 in all.
// `before` runs just before the member, `after` just after it; either may be empty, and
// either may end the sequence by throwing (a stop asked for, OperationCancelled), so
// that each caller honours a stop where its window always has.
struct CurvatureMemberHooks {
    std::function<void(int member)> before, after;
};

// The number of engine members for `steps` directions after the first: 2 K + 1.
inline int LargestCurvatureMembers(int steps) {
    return 2 * steps + 1;
}

// The directional curvatures of `grid` at `a` * `stepDegrees` for a = 0 .. `steps` (at
// least 1) and their running maxima, all written into `scratch`; returns the last running
// maximum, a file of `scratch`, for the caller to copy to the result's name. The
// intermediate grids go into a folder of the caller's own because, named after the grid
// beside it, "t1" & 0 & ".grd" would be another specimen's t10.grd (and a tag "_fa5"
// would make "..._fa51.grd", itself a real output). An engine failure names `grid`
// (UserError).
std::string LargestDirectionalCurvature(engine::Application& app, const std::string& grid,
                                        double stepDegrees, int steps,
                                        const PrivateTempFolder& scratch,
                                        const CurvatureMemberHooks& hooks);

}  // namespace orv
