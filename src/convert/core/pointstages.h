#pragma once
// The point-cloud stages of the point chain on a listed file's current input: undercut
// removal and the blanking outline. Each names its outputs after the file's DirBase and
// leaves the file for the next stage in OutName.
#include <cstddef>
#include <string>
#include <vector>

#include "convert/core/listedfile.h"
#include "platform/core/progress.h"
#include "pointcloud/core/undercuts.h"
#include "shared/points.h"

namespace orv {

// The points of a file as the chain reads it: an Alicona export (`aliconaHeader`) holds
// its count in its first line and as many records after it (UserError when it holds
// fewer); anything else is records of three numbers. Reports to `progress`, when given,
// and stops when it is cancelled, as ReadPointRecords.
std::vector<XYZPoint> ReadConversionPoints(const std::string& path, bool aliconaHeader,
                                           Progress* progress = nullptr);

// Undercut removal of `points` (those of f.InPath): the kept points to DirBase plus the
// settings' stem and ".txt" (OutName), the rejected ones to the stem and "_rej.txt"
// (RejPath names it; written with `writeRejected`). The result's kept points are those of
// the kept-points file as it reads back (CommaPointLinesAsRead), for the next stage.
UndercutResult RemoveUndercutsStage(ListedFile& f, const std::vector<XYZPoint>& points,
                                    const UndercutSettings& u, bool mould, bool writeRejected,
                                    Progress& progress);

// The blanking outline of `points` (those of f.InPath) traced from the bin size
// `binSize`, moved out by `offsetFactor`: DirBase "pblnpts.bln" (BlnPath) and
// "pblnptsinfo.txt", and with `fillBlankedArea` the points with fillers spread over the
// blanked area, "p.txt" (OutName), in `filled` as that file reads back.
// An outline that does not close writes nothing: `failure` says why.
struct OutlineStageResult {
    bool closed = false;
    std::size_t outlinePoints = 0;
    std::string failure;
    // The bin size of the walk that closed (or of the last one tried): larger than the
    // bin size asked for where walks too long were given up and the bins grew, binGrowths
    // times by a third of it.
    double binSize = 0;
    int binGrowths = 0;
    std::vector<XYZPoint> filled;
};
OutlineStageResult CreateBlankingStage(ListedFile& f, const std::vector<XYZPoint>& points,
                                       double binSize, double offsetFactor, bool fillBlankedArea,
                                       Progress& progress);

}  // namespace orv
