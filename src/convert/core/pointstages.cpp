/*
 * Reads a listed file's points and runs the two point-cloud stages on them, writing each stage's
 * files under names built from the file's DirBase. ReadConversionPoints reads plain x, y, z
 * records, or for an Alicona export first takes the announced count from the header line and then
 * reads that many records. RemoveUndercutsStage and CreateBlankingStage each record their output
 * paths on the ListedFile (OutName, RejPath, BlnPath). A caller that runs them in turn can
 * therefore hand each stage's written points on to the next. Both return points as their written
 * file reads back, not as they were computed.
 */
#include "convert/core/pointstages.h"

#include <utility>

#include "convert/core/pointconvert.h"
#include "platform/core/errors.h"
#include "pointcloud/core/outline.h"
#include "pointcloud/core/pointfile.h"
#include "shared/files.h"
#include "shared/linereader.h"

namespace orv {

std::vector<XYZPoint> ReadConversionPoints(const std::string& path, bool aliconaHeader,
                                           Progress* progress) {
    // Plain text has no header: -1 stands in ReadPointRecords' count, and the leading-line flag is
    // false.
    if (!aliconaHeader) return ReadPointRecords(path, false, -1, progress);
    long long count = 0;
    {
        LineReader in(path, "Alicona text file");
        std::string_view first;
        // An empty file leaves the count at 0, so the records are read with no count announced.
        if (in.Next(first)) count = AliconaPointCount(first);
    }
    auto points = ReadPointRecords(path, true, count, progress);
    // Only a shortfall is refused; a file holding more records than its header announces passes
    // this check.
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
    // The stem carries the value of whichever rule is in force, so a threshold run and a
    // proportion run on the same file write different names.
    const double methodValue = u.rule == UndercutRule::Threshold ? u.threshold : u.proportion;
    const std::string stem =
        f.DirBase + UndercutStemFromValues(u.rule, methodValue, u.radius, mould);
    f.OutName = stem + ".txt";
    // RejPath is named even when `writeRejected` is false and nothing is written there.
    f.RejPath = stem + "_rej.txt";
    // The kept points go through their text form, and r.kept takes the points as that text reads
    // back. The next stage then works on exactly the figures in the file, rounding included.
    CommaPointText kept = CommaPointLinesAsRead(std::move(r.kept));
    WriteWholeFile(f.OutName, kept.text, "kept-points file");
    r.kept = std::move(kept.points);
    if (writeRejected)
        WriteWholeFile(f.RejPath, CommaPointLines(r.rejected), "rejected-points file");
    return r;
}

OutlineStageResult CreateBlankingStage(ListedFile& f, const std::vector<XYZPoint>& points,
                                       double binSize, double offsetFactor, bool fillBlankedArea,
                                       Progress& progress) {
    BlankingOutlineOptions o;
    o.binSize = binSize;
    o.rules = ConversionOutlineRules();
    o.offsetFactor = offsetFactor;
    // Without filling, the options keep their default filler rule.
    if (fillBlankedArea) o.fillers = FillerRule::SpreadOut;
    BlankingOutline r = TraceBlankingOutline(points, o, progress);
    OutlineStageResult out;
    out.outlinePoints = r.walk.outline.size();
    // The bin size comes from the walk's grid rather than `binSize`, because bins that grew during
    // the walk are reported at their final size.
    out.binSize = r.walk.grid.binSize;
    out.binGrowths = r.walk.binGrowths;
    // An outline that does not close returns before any write: BlnPath stays unset and OutName
    // still names this stage's input, so a next stage reads that.
    if (r.walk.status != OutlineResult::Closed) {
        out.failure = OutlineFailureMessage(r.walk.status);
        return out;
    }
    out.closed = true;
    f.BlnPath = f.DirBase + "pblnpts.bln";
    WriteWholeFile(f.BlnPath, BlankingFileText(r.vertices, PointFileForm::Comma), "blanking file");
    WriteWholeFile(f.DirBase + "pblnptsinfo.txt",
                   OutlineInfoText(r.walk.grid.binSize, offsetFactor),
                   "blanking outline info file");
    // Only the filled points replace OutName; without filling, the file leaves this stage as it
    // came in.
    if (fillBlankedArea) {
        f.OutName = f.DirBase + "p.txt";
        CommaPointText filled = CommaPointLinesAsRead(std::move(r.filled));
        WriteWholeFile(f.OutName, filled.text, "filler point file");
        out.filled = std::move(filled.points);
    }
    return out;
}

}  // namespace orv
