#pragma once
// The approach angle of a crest as a plain function: the grid's profile along the
// digitised crest, turned into the frame of the occlusal vector, and the approach angle
// table. The window runs the prompts and hands in the crest.
#include <string>

#include "features/approach.h"
#include "features/featuresteps.h"
#include "platform/core/runfeedback.h"
#include "shared/frame.h"
#include "surfer/connection.h"

namespace orv {

// The crest's profile (RunCrestProfile) in the frame of the unit vector `occ`, its
// angles (ComputeApproachAngles) and their table beside the slice (ApproachTableName).
// A slice with no row, or with no row on the grid, is refused (UserError). `feedback` is
// told of each file as it is in place.
struct ApproachAngleOptions {
    CrestProfileOptions crest;
    Vec3 occ;
};
struct ApproachAngleResult {
    ApproachAngles angles;  // with the warnings the user should see
    std::string table;
};
ApproachAngleResult RunApproachAngle(const SurferRef& app, const ApproachAngleOptions& o,
                                     RunFeedback& feedback);

}  // namespace orv
