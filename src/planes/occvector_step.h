#pragma once
// The occlusal-vector step as the windows run it: the facet plane read, the prompt for the
// two points, the vector found from them (RunOccVector).
#include <optional>

#include "planes/planefit.h"
#include "surfer/connection.h"

namespace orv {

// The prompt of the step: the facet plane of a carnassial step is read first (a missing or
// bad formula file is reported before the user digitises), then the prompt with
// `opt.instruction` for digit.dat, copied to OccVectorPointFile(opt). Cancel: nullopt,
// nothing written, no message. The options returned carry the facet read.
std::optional<OccVectorOptions> PromptOccVector(const OccVectorOptions& opt);

// RunOccVector on the points PromptOccVector copied; `feedback` is told of the copy first
// and then of what the run writes, and asked once the heights are read (a stop then ends
// the step with OperationCancelled). A window hands the feedback of its step, made once
// the prompt was answered.
OccVectorResult RunDigitisedOccVector(const SurferRef& app, const OccVectorOptions& prompted,
                                      RunFeedback& feedback);

// Both at once, for a step that shows no progress of its own. Cancel: nullopt.
std::optional<OccVectorResult> DigitiseOccVector(const SurferRef& app, const OccVectorOptions& opt,
                                                 RunFeedback& feedback);

}  // namespace orv
