#pragma once
// The conversions that go through the grid engine, one run each on the session `app`. The
// engine's members report into `feedback` (and stop there when asked: OperationCancelled);
// the run names its parts as it enters them and tells `feedback` of the file it writes once
// it stands under its name. Intermediate files are private (PrivateTempFile); every output
// is refused when it would replace its input.
#include <string>

#include "convert/core/conversions.h"
#include "convert/core/gridexport.h"
#include "platform/core/runfeedback.h"
#include "surfer/connection.h"

namespace orv {

// A grid to VRML in the geometry, units and Tessaview form of `vrml` (its `gridPath` is
// set to `grid`).
struct GridToVrmlOptions {
    std::string grid{}, out{};
    VrmlOptions vrml{};
};
void RunGridToVrml(const SurferRef& app, const GridToVrmlOptions& o, RunFeedback& feedback);

// A grid to DAT text: the engine's node text, or with `removeBlanks` the blank nodes left
// out. An earlier DAT file is replaced only by a whole new one.
struct GridToDatOptions {
    std::string grid{}, out{};
    bool removeBlanks = false;
};
void RunGridToDat(const SurferRef& app, const GridToDatOptions& o, RunFeedback& feedback);

// A grid to XYZ text shifted to the origin.
struct GridToXyzOptions {
    std::string grid{}, out{};
};
void RunGridToXyz(const SurferRef& app, const GridToXyzOptions& o, RunFeedback& feedback);

// A grid to ASCII DXF, its block named `baseName`.
struct GridToDxfOptions {
    std::string grid{}, out{}, baseName{};
};
void RunGridToDxf(const SurferRef& app, const GridToDxfOptions& o, RunFeedback& feedback);

// A grid to a Picza file: counts per grid unit from `units` (Auto takes millimetres when
// the node spacing is 1 or less).
struct GridToPiczaOptions {
    std::string grid{}, out{};
    VrmlUnits units = VrmlUnits::Auto;
};
void RunGridToPicza(const SurferRef& app, const GridToPiczaOptions& o, RunFeedback& feedback);

// A Picza file gridded on its window's nodes (`unit` per count) by the engine.
struct PiczaToGridOptions {
    std::string picza{}, grid{};
    double unit = 1;
};
void RunPiczaToGrid(const SurferRef& app, const PiczaToGridOptions& o, RunFeedback& feedback);

// A planned grey-level matrix (read from `in`) gridded on its pixels by the engine.
struct GreyMatrixToGridOptions {
    GreyMatrixPlan plan{};
    std::string in{}, grid{};
};
void RunGreyMatrixToGrid(const SurferRef& app, const GreyMatrixToGridOptions& o,
                         RunFeedback& feedback);

}  // namespace orv
