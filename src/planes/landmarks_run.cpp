/*
 * Runs the landmark stages over a list of trial files and turns a failing trial into a set-aside
 * one instead of ending the run. RunTrialLines writes each trial's slice line, and its blnFiles
 * feed RunLandmarkSlices. That stage slices the grid along each line through the engine, matches
 * the landmarks and writes the height files, building a LandmarkRun from the trials still in.
 * RunLandmarkTable computes the statistics and writes the table, and RunPlaneDistances appends the
 * plane distances to that same table using those statistics.
 */
#include "planes/landmarks_run.h"

#include <cstdint>
#include <fstream>
#include <functional>
#include <sstream>

#include "platform/core/errors.h"
#include "shared/files.h"
#include "surfer/enginecalls.h"

namespace orv {

BatchWords TrialWords(const std::string& done) {
    return {.done = done, .one = "trial", .many = "trials"};
}

namespace {
// A list of two or more trials in which none is left leaves nothing to go on with:
// refused with every trial's reason.
void RefuseWhenNoneLeft(const std::vector<SetAside>& aside, int came, int count,
                        const std::string& done) {
    // Refused only when a list of two or more loses every trial that came in. Example: 3 came and
    // 3 were set aside stops the run, while 2 set aside goes on. A single-trial list is never
    // refused here.
    if (count > 1 && came > 0 && static_cast<int>(aside.size()) == came)
        throw UserError(SetAsideMessage(aside, came, TrialWords(done)), "Landmark");
}
}  // namespace

TrialLinesResult RunTrialLines(const TrialLinesOptions& o, RunFeedback& feedback) {
    const int m = o.landmarks;
    // Checked before any file is written.
    if (m < 2)
        throw UserError("The first trial file " + o.trials.at(0) + " holds " + std::to_string(m) +
                            " landmark" + (m == 1 ? "" : "s") +
                            "; the slice line and the distances need at least 2.",
                        "Landmark");
    const int count = static_cast<int>(o.trials.size());
    TrialLinesResult r;
    r.blnFiles.assign(o.trials.size(), std::string());
    r.aside = EachSettingAside(
        count, [&](int i) { return o.trials[i - 1]; },
        [&](int i) {
            // Files are numbered from 1 in the work folder. A trial set aside keeps "" in
            // blnFiles, which RunLandmarkSlices reads as not in.
            const std::string bln = o.folder + "tempbln" + std::to_string(i) + ".bln";
            WriteTrialLine(bln, ReadTrialLandmarks(o.trials[i - 1], m));
            feedback.Wrote(bln);
            r.blnFiles[i - 1] = bln;
        });
    // Every trial came in to this stage, so came equals count.
    RefuseWhenNoneLeft(r.aside, count, count, "converted");
    return r;
}

LandmarkSliceResult RunLandmarkSlices(const SurferRef& app, const LandmarkSliceOptions& o,
                                      RunFeedback& feedback) {
    const int count = static_cast<int>(o.trials.size());
    // The trials still in: those with a slice line, less those set aside at any stage.
    std::vector<bool> in(count);
    int came = 0;
    for (int i = 0; i < count; ++i) {
        in[i] = !o.blnFiles[i].empty();
        came += in[i] ? 1 : 0;
    }
    LandmarkSliceResult r;
    // Each stage over the trials still in; those whose treatment fails drop out.
    auto stage = [&](const std::function<void(int)>& treat) {
        std::vector<bool> passed(count);
        const std::vector<SetAside> aside = EachSettingAside(
            count, [&](int i) { return o.trials[i - 1]; },
            [&](int i) {
                if (!in[i - 1]) return;
                treat(i);
                passed[i - 1] = true;
            });
        in = passed;
        r.aside.insert(r.aside.end(), aside.begin(), aside.end());
    };
    auto slice = [&](int i) { return o.folder + "tempdat" + std::to_string(i) + ".dat"; };

    // Counts slices tried across the stage for the progress; the Step after the stage marks it
    // complete.
    std::int64_t sliced = 0;
    stage([&](int i) {
        feedback.Step(sliced++, came);
        CallGridSlice(EngineOf(app), o.gridPath, o.blnFiles[i - 1], slice(i));
        feedback.Wrote(slice(i));
    });
    feedback.Step(came, came);
    std::vector<std::vector<XYPoint>> lm(count);
    std::vector<TrialMatch> match(count);
    stage([&](int i) {
        // The landmarks are read again from the trial file, paired with that trial's slice output
        // file.
        lm[i - 1] = ReadTrialLandmarks(o.trials[i - 1], o.landmarks);
        match[i - 1] = MatchTrial(lm[i - 1], ReadSliceFile(slice(i)));
        const std::string matched = o.folder + "tempz" + std::to_string(i) + ".dat";
        WriteSliceMatchFile(matched, match[i - 1]);
        feedback.Wrote(matched);
    });
    stage([&](int i) {
        // The height file is written beside the trial file.
        const std::string heights = LandmarkHeightFileName(o.trials[i - 1]);
        WriteLandmarkHeightFile(heights, lm[i - 1], match[i - 1]);
        feedback.Wrote(heights);
    });
    // Compares the trials that came in with lines against the set-asides from all three stages.
    RefuseWhenNoneLeft(r.aside, came, count, "sliced");

    for (int i = 1; i <= count; ++i) {
        if (!in[i - 1]) continue;
        r.run.lm.push_back(std::move(lm[i - 1]));
        r.run.match.push_back(std::move(match[i - 1]));
        // Keeps each trial's list position for the messages. Example: trial 2 of 3 set aside gives
        // place {1, 3}.
        r.run.place.push_back(i);
    }
    return r;
}

LandmarkStats RunLandmarkTable(const LandmarkTableOptions& o, RunFeedback& feedback) {
    LandmarkStats stats = ComputeLandmarkStats(o.run);
    WriteWholeFile(o.table, LandmarkTableText(stats), "landmark results table");
    feedback.Wrote(o.table);
    // An empty tooth-length path skips that file.
    if (!o.toothLength.empty()) {
        WriteWholeFile(o.toothLength, ToothLengthText(stats), "tooth-length file");
        feedback.Wrote(o.toothLength);
    }
    return stats;
}

void RunPlaneDistances(const PlaneDistanceOptions& o, RunFeedback& feedback) {
    // The plane file is read before the table is read and rewritten.
    const std::string line = ReadPlaneFormulaFileLine(o.planeFile);
    const PlaneCoefs plane = ReadPlaneFormulaFile(o.planeFile);
    std::string table;
    {
        // Read whole in binary so its bytes, the B1 signs among them, come back unchanged. A
        // second call appends a second block.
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
