#pragma once
// The enamel outline window's engine step as a plain function: one digitised outline
// closed and sliced through the topography.
#include <string>

#include "platform/core/runfeedback.h"
#include "surfer/connection.h"

namespace orv {

// The outline digitised into `digitFile` copied to `copy`, closed into the blanking line
// `bln` (WriteClosedBln, flag 0: fewer than three points are refused with a UserError
// naming the digit file), and `grid` sliced along it into `slice`. `feedback` hears the
// slice's progress and is told of the three files as each is written.
struct EnamelOutlineOptions {
    std::string grid, digitFile, copy, bln, slice;
};
void RunEnamelOutline(const SurferRef& app, const EnamelOutlineOptions& o, RunFeedback& feedback);

}  // namespace orv
