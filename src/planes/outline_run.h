#pragma once
// The enamel outline window's steps as plain functions: the outlines digitised and sliced
// through the topography, and the slices turned into the outline frame and written as the
// outline files.
#include <functional>
#include <optional>
#include <string>

#include "platform/core/runfeedback.h"
#include "shared/frame.h"
#include "surfer/connection.h"
#include "surfer/planes.h"

namespace orv {

// Asks the user for outline `i` (from 1) in the grid folder's `digitFile` ("digit<i>.dat")
// and copies it to `copy`; false when the user cancels (nothing copied).
using OutlinePrompt =
    std::function<bool(int i, const std::string& digitFile, const std::string& copy)>;

// "Digitise outline(s)": outlines 1 to the number typed in `countText` (a whole number
// from 1 to 1000, refused with a UserError quoting the text otherwise), each asked for
// through `prompt`, copied to `stem`S<i>_crp.dat, closed into the blanking line
// `stem`S<i>_crp.bln (WriteClosedBln, flag 0: fewer than three points are refused with a
// UserError naming the digit file), and the grid sliced along it into `stem`S<i>_crsl.dat.
// A missing `grid` is refused before the first prompt. The files are made aside and put
// in place together once the loop ends: a Cancel at outline i keeps outlines 1 to i - 1;
// an outline refused after it was digitised, a failure or a stop leaves the outlines of
// the last run whole (the refusal says how many of them the transform still reads:
// `lastRun`). The slices share `feedback`'s progress, outline by outline, and a stop
// asked for ends the run with OperationCancelled; `feedback` is told of the files once
// they are in place. Returns the outlines put in place (0 when the first prompt was
// cancelled).
struct EnamelOutlinesOptions {
    std::string grid;       // the topography grid
    std::string folder;     // its folder with its separator, where the digit files are saved
    std::string stem;       // folder and base name
    std::string countText;  // "Number of enamel segments" as typed
    int lastRun = 0;        // the outlines the last run put in place
};
int RunEnamelOutlines(const SurferRef& app, const EnamelOutlinesOptions& o,
                      const OutlinePrompt& prompt, RunFeedback& feedback);

// "Transform and write to file": the slices `stem`S<i>_crsl.dat of outlines 1 to
// `segments` turned into the frame of the facet plane `plane` with the occlusal vector
// `occ` (a unit vector) along +v (TransformOutlines), and written as `stem`Out.csv and
// `stem`OutZ.csv. An occlusal vector at right angles to the plane is refused before
// anything is asked or written. The jaw: `upper` when chosen, else `askUpper()` is asked
// (true: upper), after the checks. `feedback` is told of both files.
struct OutlineTransformOptions {
    std::string stem;
    int segments = 0;
    PlaneCoefs plane;
    Vec3 occ;
    std::optional<bool> upper;  // empty: ask
};
struct OutlineTransformResult {
    bool upper = false;  // the jaw the outlines were written for
    std::string out, outZ;
};
OutlineTransformResult RunOutlineTransform(const OutlineTransformOptions& o,
                                           const std::function<bool()>& askUpper,
                                           RunFeedback& feedback);

}  // namespace orv
