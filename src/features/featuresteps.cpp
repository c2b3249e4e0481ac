/*
 * These are the steps the tooth-feature windows share: the file-name check, the grid taken from a
 * picker, the occlusal-vector options and run, the crest prompt and its slice, and the texts a
 * step leaves behind. TakeFeatureGrid checks the typed name before it builds the grid, and
 * OccVectorStepOptions derives every file stem from that grid. DigitiseCrest's result is the input
 * to RunCrestProfile, which writes an open blanking line before the engine slices the grid along
 * it. DoneLine and StepToRunFirst only format messages.
 */
#include "features/featuresteps.h"

#include <algorithm>
#include <filesystem>

#include "planes/occvector_step.h"
#include "platform/core/errors.h"
#include "platform/progressbar.h"
#include "shared/files.h"
#include "surfer/digitise.h"
#include "surfer/enginecalls.h"

namespace orv {

void RequireNameText(const std::string& text, const std::string& what) {
    // Each piece is searched for as a substring, so ".." is refused anywhere in the text, as in
    // "a..b", and so is a single separator.
    for (const char* bad : {"\\", "/", ":", ".."})
        if (text.find(bad) != std::string::npos)
            throw UserError("\"" + text + "\" cannot be part of a file name: " + what +
                                " may not hold \"\\\", \"/\", \":\" or \"..\", so that every "
                                "file stays beside the grid. Type a plain name.",
                            what);
}

FeatureGrid TakeFeatureGrid(const std::string& label, const std::string& name,
                            const std::string& message, const std::string& title) {
    // "*.grd" is what the windows put back into the name box on "Next grid", so it counts as no
    // choice.
    if (name == "*.grd" || name.empty()) throw UserError(message, title);
    RequireNameText(name, "The grid file name");
    FeatureGrid g;
    g.dir = DirWithSep(label);
    g.name = name;
    // For example, "t1.grd" gives the base "t1".
    g.base = BaseLessExt4(name);
    g.path = g.dir + name;
    return g;
}

OccVectorOptions OccVectorStepOptions(const FeatureGrid& g, const std::string& code,
                                      bool carnassial) {
    OccVectorOptions opt;
    opt.carnassial = carnassial;
    opt.instruction = carnassial ? "Use 'Digitise' to define cusp tips."
                                 : "Use 'Digitise' to define occlusal vector.";
    opt.folder = g.dir;
    opt.gridPath = g.path;
    opt.base = g.base;
    // For example, dir "g/", base "t1" and code "cac50" give the stem "g/t1cac50"; every file of
    // the step begins with it.
    opt.stem = g.dir + g.base + code;
    opt.tag = carnassial ? "_ctp" : "_ovp";
    return opt;
}

std::optional<CrestProfileOptions> DigitiseCrest(const std::string& gridDir,
                                                 const std::string& gridPath,
                                                 const std::string& stem,
                                                 const std::string& digitFile) {
    CrestProfileOptions o{
        .gridPath = gridPath, .stem = stem, .crestFile = stem + "_crp.dat", .points = {}};
    // The copy exists only after OK. A cancel returns before anything is read or written.
    if (!DigitisePromptAndCopy("Use 'Digitise' to define crest.", digitFile, gridDir, o.crestFile,
                               gridPath))
        return std::nullopt;
    // The points are read from the copy, not from the user's digit file, so a later digitise does
    // not change the crest this step measures.
    o.points = ReadDigitPoints(o.crestFile);
    return o;
}

std::string CrestSlicePath(const std::string& stem) {
    return stem + "_crsl.dat";
}

std::vector<SliceRow> RunCrestProfile(const SurferRef& app, const CrestProfileOptions& o,
                                      RunFeedback& feedback) {
    const auto& pts = o.points;
    // This check runs before any file is written, so a crest of one point leaves no .bln behind.
    if (pts.size() < 2)
        throw UserError("The crest in " + o.crestFile + " has " + std::to_string(pts.size()) +
                        " point" + (pts.size() == 1 ? "" : "s") +
                        "; a crest needs two or more. Digitise the crest again.");
    const std::string bln = o.stem + "_crp.bln";
    WriteBlankingLine(bln, pts, 0, /*closed=*/false, BlnForm::Print);
    feedback.Wrote(bln);
    // The engine is checked only after the .bln has been written and reported, so a missing engine
    // still leaves that file in place.
    if (!app) throw UserError("No grid engine is attached to slice " + o.gridPath + ".");
    CallGridSlice(*app, o.gridPath, bln, CrestSlicePath(o.stem));
    feedback.Wrote(CrestSlicePath(o.stem));
    // The slice reports no progress of its own: the step's bar moves once it is made.
    feedback.Report(1, 1);
    // A stop asked for during the slice takes effect only here, after the slice file exists and
    // has been reported.
    feedback.ThrowIfCancelled();
    return ReadSliceFile(CrestSlicePath(o.stem));
}

std::optional<OccVectorResult> DigitiseOccVectorStep(const SurferRef& app,
                                                     const OccVectorOptions& opt,
                                                     StepStatus* status) {
    const auto prompted = PromptOccVector(opt);
    if (!prompted) return std::nullopt;
    // The grid's heights at the two points: the engine's progress shows in the window,
    // and a stop says there what the step wrote.
    StepFeedback progress(status, "Find occlusal vector");
    return RunDigitisedOccVector(app, *prompted, progress);
}

std::string OccVectorStatus(const OccVectorOptions& opt, const Vec3& v) {
    return OccVectorLine(v,
                         opt.carnassial ? OccVectorFacetFile(opt) : std::string()) +
           ".";
}

std::string DoneLine(const std::vector<std::string>& written) {
    std::vector<std::string> seen;
    std::string names;
    for (const std::string& path : written) {
        // Duplicates are found by full path and the first-seen order is kept. For example,
        // {"a/x.bln", "a/x.bln", "a/y.csv"} gives "Done: x.bln, y.csv.".
        if (std::find(seen.begin(), seen.end(), path) != seen.end()) continue;
        seen.push_back(path);
        names += (names.empty() ? "" : ", ") + std::filesystem::path(path).filename().string();
    }
    // An empty list, or one that reduces to no names, gives plain "Done.".
    return names.empty() ? std::string("Done.") : "Done: " + names + ".";
}

std::string StepToRunFirst(const std::string& step, const std::string& why) {
    return "Run \"" + step + "\" first: " + why;
}

}  // namespace orv
