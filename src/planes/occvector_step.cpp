#include "planes/occvector_step.h"

#include "surfer/digitise.h"

namespace orv {

std::optional<OccVectorResult> DigitiseOccVector(const SurferRef& app,
                                                 const OccVectorOptions& opt) {
    const std::optional<PlaneCoefs> facet = ReadOccVectorFacet(opt);
    if (!DigitisePromptAndCopy(opt.instruction, DigitFileName(), opt.folder,
                               OccVectorPointFile(opt), opt.gridPath))
        return std::nullopt;
    return RunOccVector(app, opt, facet);
}

}  // namespace orv
