#include "planes/occvector_step.h"

#include "surfer/digitise.h"

namespace orv {

std::optional<OccVectorResult> DigitiseOccVector(const SurferRef& app, const OccVectorOptions& opt,
                                                 RunFeedback& feedback) {
    OccVectorOptions withFacet = opt;
    withFacet.facet = ReadOccVectorFacet(opt);
    if (!DigitisePromptAndCopy(opt.instruction, DigitFileName(), opt.folder,
                               OccVectorPointFile(opt), opt.gridPath))
        return std::nullopt;
    feedback.Wrote(OccVectorPointFile(opt));
    return RunOccVector(app, withFacet, feedback);
}

}  // namespace orv
