#pragma once
// The CSV viewer's analyses of the work matrix as plain functions: each takes the matrix
// and its settings and returns what the run found, and leaves showing and writing it to
// the caller (the window's handlers and the batch over a folder).
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/progress.h"
#include "texture/matrix.h"
#include "texture/patch_count.h"
#include "texture/slope_orient.h"

namespace orv {

// ---- orientation / slope ----

struct AspectSlopeRunOptions {
    AspectSlopeMode mode = AspectSlopeMode::Orientation;      // the field the result shows
    AspectSlopeMode selected = AspectSlopeMode::Orientation;  // the option whose tables are made
    double xInt = 1;
    bool useMinSlope = false;
    double minSlope = 10;
    bool withStats = false;  // the statistics of `selected` (none for the shaded relief)
    double slopeCategories = 9, aspectCategories = 8;
};
struct AspectSlopeRun {
    AspectSlopeFields fields;
    std::optional<AspectSlopeStats> stats;  // when asked for and `selected` has tables
    XYZMatrix result;                       // the result field of `mode`
    bool tables = false;                    // `selected` has tables (not the shaded relief)
};
// The fields, the statistics and then the result field, so that a setting the statistics
// refuse (UserError) stops the run before anything is returned. Stops with
// OperationCancelled between the fields and the statistics when asked to.
AspectSlopeRun RunAspectSlope(const XYZMatrix& work, const AspectSlopeRunOptions& o,
                              Progress& progress);

// ---- orientation patch count ----

struct PatchCountRunOptions {
    bool contour = false;         // classes from contour bands, else from orientations
    bool contourByRange = false;  // "z range /"
    bool useMinSlope = false, voidHoriz = false;
    double noCat = 8;      // orientation categories
    double repeats = 1;    // OPCR rotations (1 without OPCR)
    double minPatch = 2;   // "Min. patch" as typed
    double contourFactor = 2;
    std::string contourRangeText, minSlopeText;  // as typed: they name the analysis
};
// Refuses settings the count cannot run with (UserError titled "OPC"), before anything
// runs: a repeat count that is not a whole number of at least 1, and for orientation
// classes a category count the classing refuses.
void CheckPatchCountOptions(const PatchCountRunOptions& o);

struct PatchCountRun {
    OPCRResult counts;
    std::string name;  // the analysis name its files are written under
};
// Counts the patches of the classes field `classes` (the orientation or contour bands of
// `work`, whose band range bandMin..bandMax the contour classing uses), repeats side by
// side.
PatchCountRun RunPatchCount(const XYZMatrix& classes, const XYZMatrix& work, double bandMin,
                            double bandMax, const PatchCountRunOptions& o, Progress& progress);

// Layer k (1..7) of a count as a matrix with the x and y of `classes`: the layer's
// number, or empty (9999) where it has none.
void FillPatchLayer(const PatchLayers& layers, int k, const XYZMatrix& classes, XYZMatrix& out);

}  // namespace orv
