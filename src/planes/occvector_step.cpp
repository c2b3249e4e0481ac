#include "planes/occvector_step.h"

#include "surfer/digitise.h"

namespace orv {

std::optional<OccVectorOptions> PromptOccVector(const OccVectorOptions& opt) {
    OccVectorOptions withFacet = opt;
    withFacet.facet = ReadOccVectorFacet(opt);
    if (!DigitisePromptAndCopy(opt.instruction, DigitFileName(), opt.folder,
                               OccVectorPointFile(opt), opt.gridPath))
        return std::nullopt;
    return withFacet;
}

OccVectorResult RunDigitisedOccVector(const SurferRef& app, const OccVectorOptions& prompted,
                                      RunFeedback& feedback) {
    feedback.Wrote(OccVectorPointFile(prompted));
    const OccVectorResult r = RunOccVector(app, prompted, feedback);
    // The heights report no progress of their own: the bar moves once they are read, and
    // a stop asked for meanwhile is honoured.
    feedback.Report(1, 1);
    feedback.ThrowIfCancelled();
    return r;
}

std::optional<OccVectorResult> DigitiseOccVector(const SurferRef& app, const OccVectorOptions& opt,
                                                 RunFeedback& feedback) {
    const auto prompted = PromptOccVector(opt);
    if (!prompted) return std::nullopt;
    return RunDigitisedOccVector(app, *prompted, feedback);
}

}  // namespace orv
