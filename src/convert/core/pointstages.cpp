#include "convert/core/pointstages.h"

#include "convert/core/pointconvert.h"
#include "platform/core/errors.h"
#include "pointcloud/core/outline.h"
#include "pointcloud/core/pointfile.h"
#include "shared/files.h"
#include "shared/linereader.h"

namespace orv {

std::vector<XYZPoint> ReadConversionPoints(const std::string& path, bool aliconaHeader) {
    if (!aliconaHeader) return ReadPointRecords(path);
    long long count = 0;
    {
        LineReader in(path, "Alicona text file");
        std::string_view first;
        if (in.Next(first)) count = AliconaPointCount(first);
    }
    auto points = ReadPointRecords(path, true, count);
    if (static_cast<long long>(points.size()) < count)
        throw UserError("The Alicona text file \"" + path + "\" announces " +
                        std::to_string(count) + " points but holds " +
                        std::to_string(points.size()) + ".");
    return points;
}

UndercutResult RemoveUndercutsStage(ListedFile& f, const std::vector<XYZPoint>& points,
                                    const UndercutSettings& u, bool mould, bool writeRejected,
                                    Progress& progress) {
    UndercutResult r = RemoveUndercutPoints(points, u, progress);
    const double methodValue = u.rule == UndercutRule::Threshold ? u.threshold : u.proportion;
    const std::string stem =
        f.DirBase + UndercutStemFromValues(u.rule, methodValue, u.radius, mould);
    f.OutName = stem + ".txt";
    f.RejPath = stem + "_rej.txt";
    WriteWholeFile(f.OutName, CommaPointLines(r.kept), "kept-points file");
    if (writeRejected)
        WriteWholeFile(f.RejPath, CommaPointLines(r.rejected), "rejected-points file");
    return r;
}

OutlineStageResult CreateBlankingStage(ListedFile& f, double binSize, double offsetFactor,
                                       bool fillBlankedArea, Progress& progress) {
    const std::vector<XYZPoint> points = ReadPointRecords(f.InPath);
    const OutlineResult r = TraceOutline(points, binSize, ConversionOutlineRules(), progress);
    OutlineStageResult out;
    out.outlinePoints = r.outline.size();
    if (r.status != OutlineResult::Closed) {
        out.failure = OutlineFailureMessage(r.status);
        return out;
    }
    out.closed = true;
    const double b = r.grid.binSize;
    const auto vertices = OffsetOutline(points, r.outline, offsetFactor, b);
    f.BlnPath = f.DirBase + "pblnpts.bln";
    WriteWholeFile(f.BlnPath, BlankingFileText(vertices, PointFileForm::Comma), "blanking file");
    WriteWholeFile(f.DirBase + "pblnptsinfo.txt", OutlineInfoText(b, offsetFactor),
                   "blanking outline info file");
    if (fillBlankedArea) {
        double zmin = 1000000;
        for (const auto& p : points)
            if (p.z < zmin) zmin = p.z;
        std::vector<XYZPoint> all = points;
        const auto fillers = OutlineFillers(r.grid, zmin, FillerRule::SpreadOut);
        all.insert(all.end(), fillers.begin(), fillers.end());
        f.OutName = f.DirBase + "p.txt";
        WriteWholeFile(f.OutName, CommaPointLines(all), "filler point file");
    }
    return out;
}

}  // namespace orv
