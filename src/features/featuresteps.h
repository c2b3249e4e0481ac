#pragma once
// Pieces the tooth-feature windows share: the check of a typed text that enters file
// names, the grid a step works on, and the crest prompt and the slice of the grid along
// the crest.
#include <optional>
#include <string>
#include <vector>

#include "planes/outline.h"
#include "planes/planefit.h"
#include "platform/core/runfeedback.h"
#include "shared/points.h"
#include "surfer/connection.h"

namespace orv {

class StepStatus;

// A typed text that becomes part of a file name must keep the file in the grid's
// folder: "\", "/", ":" and ".." are refused with a UserError naming `what` (the box's
// caption) and the text.
void RequireNameText(const std::string& text, const std::string& what);

// The grid a feature window works on, from its path label and file-name box.
struct FeatureGrid {
    std::string dir;   // the label's folder with its separator
    std::string name;  // the file name as typed or clicked
    std::string base;  // the name less its last four characters
    std::string path;  // dir & name
};
// "*.grd" or an empty name is refused with `message` under `title` (the window's own
// texts); a name holding a folder part is refused as RequireNameText does.
FeatureGrid TakeFeatureGrid(const std::string& label, const std::string& name,
                            const std::string& message, const std::string& title);

// The occlusal-vector step on grid `g` for the crest or cusp coded `code`: the prompt asks
// for the two cusp tips of a carnassial tooth (with the facet plane) or the vector's two
// points; the step's files begin with the grid's folder, base name and the code.
OccVectorOptions OccVectorStepOptions(const FeatureGrid& g, const std::string& code,
                                      bool carnassial);

// The occlusal-vector step of a feature window: the prompt (PromptOccVector), then the
// heights and the vector (RunDigitisedOccVector) under the window's step feedback, named
// "Find occlusal vector", in `status`: its bar, Esc, and the stop line naming what was
// written. Cancel: nullopt, nothing written.
std::optional<OccVectorResult> DigitiseOccVectorStep(const SurferRef& app,
                                                     const OccVectorOptions& opt,
                                                     StepStatus* status);

// The status line of a vector the occlusal-vector step found with `opt`: the vector, its
// angle from +z, the method and, for the carnassial method, the facet plane file read.
std::string OccVectorStatus(const OccVectorOptions& opt, const Vec3& v);

// A crest digitised on `gridPath` for a step whose files begin with `stem` (the grid's
// folder, base name and crest code): its points and the file they were saved in.
struct CrestProfileOptions {
    std::string gridPath, stem;
    std::string crestFile;  // `stem`_crp.dat, the copy of the user's digit file
    std::vector<XYPoint> points;
};

// The crest prompt of the approach-angle and capture-area windows: "Use 'Digitise' to
// define crest." for `digitFile` in `gridDir`; on OK the digit file is copied to
// `stem`_crp.dat and its points read from the copy. Cancel: nullopt, nothing written.
std::optional<CrestProfileOptions> DigitiseCrest(const std::string& gridDir,
                                                 const std::string& gridPath,
                                                 const std::string& stem,
                                                 const std::string& digitFile);

// The slice file of the crest profile: `stem`_crsl.dat.
std::string CrestSlicePath(const std::string& stem);

// The grid's profile along the crest: the points written to `stem`_crp.bln as one open
// line (the count and flag 0, then x and y, in print zones), the engine slices the grid
// along it into CrestSlicePath (version 6 GridSlice with the output blanking file
// omitted, version 8 InGrid, BlankFile, OutDataFile), and the slice rows in file order.
// A crest of fewer than two points is refused with a UserError naming its file.
// `feedback` is told of both files as each is in place, and asked once the slice is made.
std::vector<SliceRow> RunCrestProfile(const SurferRef& app, const CrestProfileOptions& o,
                                      RunFeedback& feedback);

// True for a slice row on a blanked part of the grid (or off it).
inline bool IsBlankSliceRow(const SliceRow& r) {
    return r.z > kSliceBlank;
}

// The line a step that finished leaves: "Done: " and the names of the files it wrote,
// each once and without its folder ("Done: t1_cac50.bln, t1_cac50_curvaresults.csv.").
std::string DoneLine(const std::vector<std::string>& written);

// The message of a step taken before the one it builds on: "Run "<step>" first: " and
// `why` the step is needed.
std::string StepToRunFirst(const std::string& step, const std::string& why);

}  // namespace orv
