/*
 * Reads point files in list order and either joins their lines as text or parses them into points
 * that are shifted so that each axis minimum becomes 0. It also adds a probe-tip offset to points
 * and looks up tip presets by name. FilePart gives each file an equal slice of the progress.
 */
#include "pointcloud/core/join.h"

#include <algorithm>

#include "platform/core/errors.h"
#include "pointcloud/core/pointfile.h"
#include "shared/linereader.h"
#include "shared/numtext.h"

namespace orv {

namespace {
// The part of a join's progress of the file at `k` of `n`.
ProgressPart FilePart(Progress* progress, std::size_t k, std::size_t n) {
    // File k of n covers the fraction k/n to (k+1)/n; for example, k=1 and n=4 gives 0.25 to 0.5.
    // It is only called inside a loop over the paths, so n is never 0.
    return ProgressPart(progress, static_cast<double>(k) / static_cast<double>(n),
                        static_cast<double>(k + 1) / static_cast<double>(n));
}
}  // namespace

std::string JoinedText(const std::vector<std::string>& paths, Progress* progress) {
    std::string out;
    for (std::size_t k = 0; k < paths.size(); ++k) {
        ProgressPart reading = FilePart(progress, k, paths.size());
        try {
            LineReader in(paths[k], "point file");
            in.ReportTo(&reading);
            for (std::string_view line; in.Next(line);) {
                out += line;
                out += "\r\n";
            }
        } catch (const TextFileError& e) {
            // Any text already joined is thrown away with the error, so a failure returns nothing
            // partial.
            throw UserError(std::string(e.what()) + "; nothing was joined.");
        }
    }
    return out;
}

std::vector<XYZPoint> JoinedPointsReZeroed(const std::vector<std::string>& paths,
                                           Progress* progress) {
    std::vector<XYZPoint> all;
    for (std::size_t k = 0; k < paths.size(); ++k) {
        ProgressPart reading = FilePart(progress, k, paths.size());
        auto cloud = ReadPointText(paths[k], 3, reading);
        all.insert(all.end(), cloud.points.begin(), cloud.points.end());
    }
    // An empty result has no minimum, and this check also keeps all[0] from being read.
    if (all.empty()) return all;
    XYZPoint lo = all[0];
    for (const auto& p : all) {
        lo.x = std::min(lo.x, p.x);
        lo.y = std::min(lo.y, p.y);
        lo.z = std::min(lo.z, p.z);
    }
    for (auto& p : all)
        p = {RoundHalfEven(p.x - lo.x, 6), RoundHalfEven(p.y - lo.y, 6), RoundHalfEven(p.z - lo.z, 6)};
    return all;
}

void AddTipOffset(std::vector<XYZPoint>& points, double dx, double dy, double dz) {
    for (auto& p : points) {
        p.x += dx;
        p.y += dy;
        p.z += dz;
    }
}

bool TipPreset(const std::string& item, std::string& x, std::string& y, std::string& z) {
    struct Preset {
        const char *name, *x, *y, *z;
    };
    static const Preset presets[] = {
        {"t0", "0.000", "0.000", "0.000"},
        {"t5", "-0.007", "0.007", "-0.025"},
        {"t8", "0.018", "0.019", "-0.023"},
    };
    // An unknown item matches no name, so it returns false and leaves x, y and z unchanged.
    for (const auto& p : presets)
        if (item == p.name) {
            x = p.x;
            y = p.y;
            z = p.z;
            return true;
        }
    return false;
}

}  // namespace orv
