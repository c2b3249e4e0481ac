#include "planes/landmarks_run.h"

#include <cstdint>

#include "surfer/enginecalls.h"

namespace orv {

LandmarkRun RunLandmarkSlices(const SurferRef& app, const LandmarkSliceOptions& o,
                              RunFeedback& feedback) {
    std::vector<std::string> slices;
    const auto n = static_cast<std::int64_t>(o.trials.size());
    for (std::size_t i = 0; i < o.trials.size(); ++i) {
        feedback.Step(static_cast<std::int64_t>(i), n);
        slices.push_back(o.folder + "tempdat" + std::to_string(i + 1) + ".dat");
        CallGridSlice(EngineOf(app), o.gridPath, o.blnFiles[i], slices[i]);
        feedback.Wrote(slices[i]);
    }
    feedback.Step(n, n);
    LandmarkRun run;
    for (std::size_t i = 0; i < o.trials.size(); ++i) {
        run.lm.push_back(ReadTrialLandmarks(o.trials[i], o.landmarks));
        run.match.push_back(MatchTrial(run.lm.back(), ReadSliceFile(slices[i])));
        const std::string matched = o.folder + "tempz" + std::to_string(i + 1) + ".dat";
        WriteSliceMatchFile(matched, run.match.back());
        feedback.Wrote(matched);
    }
    for (std::size_t i = 0; i < o.trials.size(); ++i) {
        const std::string heights = LandmarkHeightFileName(o.trials[i]);
        WriteLandmarkHeightFile(heights, run.lm[i], run.match[i]);
        feedback.Wrote(heights);
    }
    return run;
}

}  // namespace orv
