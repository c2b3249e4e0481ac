#include "planes/landmarks_run.h"

#include <cstdint>
#include <fstream>
#include <sstream>

#include "platform/core/errors.h"
#include "shared/files.h"
#include "surfer/enginecalls.h"

namespace orv {

std::vector<std::string> RunTrialLines(const TrialLinesOptions& o, RunFeedback& feedback) {
    const int m = o.landmarks;
    if (m < 2)
        throw UserError("The first trial file " + o.trials.at(0) + " holds " + std::to_string(m) +
                            " landmark" + (m == 1 ? "" : "s") +
                            "; the slice line and the distances need at least 2.",
                        "Landmark");
    std::vector<std::string> bln;
    for (std::size_t i = 0; i < o.trials.size(); ++i) {
        bln.push_back(o.folder + "tempbln" + std::to_string(i + 1) + ".bln");
        WriteTrialLine(bln.back(), ReadTrialLandmarks(o.trials[i], m));
        feedback.Wrote(bln.back());
    }
    return bln;
}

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

LandmarkStats RunLandmarkTable(const LandmarkTableOptions& o, RunFeedback& feedback) {
    LandmarkStats stats = ComputeLandmarkStats(o.run);
    WriteWholeFile(o.table, LandmarkTableText(stats), "landmark results table");
    feedback.Wrote(o.table);
    if (!o.toothLength.empty()) {
        WriteWholeFile(o.toothLength, ToothLengthText(stats), "tooth-length file");
        feedback.Wrote(o.toothLength);
    }
    return stats;
}

void RunPlaneDistances(const PlaneDistanceOptions& o, RunFeedback& feedback) {
    const std::string line = ReadPlaneFormulaFileLine(o.planeFile);
    const PlaneCoefs plane = ReadPlaneFormulaFile(o.planeFile);
    std::string table;
    {
        std::ifstream in(o.table, std::ios::binary);
        if (!in)
            throw UserError("The results table " + o.table +
                            " cannot be read. Calculate the statistics again.");
        std::ostringstream s;
        s << in.rdbuf();
        table = s.str();
    }
    WriteWholeFile(o.table, table + PlaneDistanceBlock(o.stats, line, plane),
                   "landmark results table");
    feedback.Wrote(o.table);
}

}  // namespace orv
