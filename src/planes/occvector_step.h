#pragma once
// The occlusal-vector step as the windows run it: the facet plane read, the prompt for the
// two points, the vector found from them (RunOccVector).
#include <optional>

#include "planes/planefit.h"
#include "surfer/connection.h"

namespace orv {

// Reads the facet plane of a carnassial step first (a missing or bad formula file is
// reported before the user digitises), then prompts with `opt.instruction` for digit.dat,
// copies it to OccVectorPointFile(opt) and runs RunOccVector on the copy; `feedback` is told
// of the copy and of what the run writes. Cancel: nullopt, nothing written, no message.
std::optional<OccVectorResult> DigitiseOccVector(const SurferRef& app, const OccVectorOptions& opt,
                                                 RunFeedback& feedback);

}  // namespace orv
