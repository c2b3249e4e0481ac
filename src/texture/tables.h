#pragma once
// The result tables and data files of the texture analyses, written beside the input
// in their folders ("slope", "orient", "angularity", "savol"), created when missing.
// Comma-separated, texts in double quotes, "." as decimal point, CR LF line ends. A file
// is written to a temporary name and renamed into place, so a failure never leaves a
// half-written table under its final name; failures throw UserError naming the file.
//
// csvDir is the input file's folder (a trailing separator is optional), csvBase its
// name less the extension.
#include <functional>
#include <string>

#include "platform/core/progress.h"
#include "shared/textio.h"
#include "texture/field.h"
#include "texture/matrix.h"
#include "texture/slope_orient.h"
#include "texture/surface_area.h"

namespace orv {

// The "00" summary table of a batch. The first file of a batch (allFilesNext == 0)
// creates it with its header line at the path given for that file and keeps the path
// here; every later file (allFilesNext != 0, the -1 of a batch) appends its line to the
// kept path.
struct SummaryTable {
    std::string path;
};

// Creates csvDir/name when it is not a folder yet; returns the folder with a separator.
std::string EnsureResultFolder(const std::string& csvDir, const std::string& name);

// Writes one line to a summary table under the rule above; returns the path written.
std::string WriteSummaryLine(SummaryTable& table, const std::string& firstPath, int allFilesNext,
                             const std::function<void(WriteForm&)>& header,
                             const std::function<void(WriteForm&)>& row);

// ---- slope, orientation, angularity ----

// "slope/<base>slopestats.csv", "orient/<base>orientstats.csv" or
// "angularity/<base>angularitystats.csv" by the kind of `stats`. Returns the path; empty
// for ShadedRelief (nothing written).
std::string WriteAspectSlopeStats(const std::string& csvDir, const std::string& csvBase,
                                  const AspectSlopeStats& stats);

// During a batch only: one line of "slope/00slopestats.csv" or
// "angularity/00angularstats.csv" (orientation and shaded relief have none; returns empty).
std::string WriteAspectSlopeSummary(const std::string& csvDir, const std::string& csvBase,
                                    const AspectSlopeStats& stats, int allFilesNext,
                                    SummaryTable& table);

// "slope/<base>slopedata.csv", "orient/<base>orientdata.csv" or
// "angularity/<base>angularitydata.csv": x, y, value of every cell with a value, rows
// outer, columns inner; x and y from `work`. Empty path for ShadedRelief. Reports row by
// row; stops with OperationCancelled when asked to, leaving any earlier file of that
// name as it was.
std::string WriteAspectSlopeData(const std::string& csvDir, const std::string& csvBase,
                                 const XYZMatrix& work, const AspectSlopeFields& f,
                                 AspectSlopeMode selected, Progress& progress);

// ---- surface area and volume ----

// "savol/<base>savolstats.csv". An undefined ratio is written as an empty field.
std::string WriteSAVolStats(const std::string& csvDir, const std::string& csvBase,
                            const SurfaceStats& s);
// One line of "savol/00savolstats.csv" (call during a batch).
std::string WriteSAVolSummary(const std::string& csvDir, const std::string& csvBase,
                              const SurfaceStats& s, int allFilesNext, SummaryTable& table);

}  // namespace orv
