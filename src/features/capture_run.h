#pragma once
// The capture area as a plain function: the crest's profile in the frame of the occlusal
// vector, the plane through the three capture points that caps it, and the strip between
// them. The window runs the prompts and hands in the crest and the capture points.
#include <array>

#include "features/capture.h"
#include "features/featuresteps.h"
#include "platform/core/runfeedback.h"
#include "shared/frame.h"
#include "surfer/connection.h"

namespace orv {

// The crest's profile (RunCrestProfile) turned into the frame of the unit vector `occ`
// (`stem`_crsltrz.dat, the rows with a height), the capture points (x, y, grid height)
// turned likewise (`stem`_CPlpt.dat) and their plane gridded over the crest's bounds
// (`stem`_CPlpt.grd, its formula in `stem`planeform.txt from the engine's report
// `stem`_report.txt), the crest projected onto it (`stem`_crsltrpp0.dat probe,
// `stem`_crsltrppZ.dat heights) and the strip's areas in `stem`_capresults.csv. Capture
// points that give no plane across the vector (CheckCapturePlane) are refused before
// anything is written, and so is a crest with no row on the grid (UserError). The plane's
// gridding reports into `feedback`, which is also asked between the stages and told of
// each file as it is in place; a stop ends the run with OperationCancelled.
struct CaptureAreaOptions {
    CrestProfileOptions crest;
    Vec3 occ;
    std::array<Vec3, 3> capture;
};
struct CaptureAreaResult {
    CaptureAreas areas;
    int sliceRows = 0;
    int blankRows = 0;  // slice rows off the grid or on a blanked part of it: left out
};
CaptureAreaResult RunCaptureArea(const SurferRef& app, const CaptureAreaOptions& o,
                                 RunFeedback& feedback);

// The three capture points digitised into `points` (the anterior and posterior of the
// cusp area and the cusp tip) with the grid's heights there (FindGridHeights: the probe
// `stem`_CPlp0.dat removed, the heights in `stem`_CPlpz.dat). A point off the grid or on
// a blanked part of it, or fewer than three points, are refused with a UserError naming
// them. `feedback` hears the engine's progress and is told of the heights file.
struct CapturePointsOptions {
    std::string gridPath, points, stem;
};
std::array<Vec3, 3> RunCapturePoints(const SurferRef& app, const CapturePointsOptions& o,
                                     RunFeedback& feedback);

}  // namespace orv
