/*
 * Runs each point-cloud tool from start to finish. It reads the listed file or files, refuses an
 * empty cloud, computes through the core routines, and writes the outputs, telling `feedback`
 * about each one as it is written. Each run splits `feedback`'s progress into ProgressParts, one
 * per read, search or write, so the bar moves across the steps in order. PointsDonePart also
 * passes its counts to the view. A UserError from a tracing or a judging is thrown again with the
 * file's path before it. Where a run has a view, the view is told how many points were read before
 * the emptiness check, so a refused file still shows its count.
 */
#include "pointcloud/cloudtools_run.h"

#include <filesystem>

#include "convert/core/pointspacing.h"
#include "platform/core/errors.h"
#include "pointcloud/core/colourvrml.h"
#include "pointcloud/core/join.h"
#include "pointcloud/core/nearest.h"
#include "pointcloud/core/outline.h"
#include "pointcloud/core/pointfile.h"
#include "pointcloud/core/undercuts.h"
#include "shared/files.h"
#include "shared/numtext.h"

namespace orv {

namespace {

// A part of a run's progress whose reports are also the points dealt with.
class PointsDonePart : public ProgressPart {
  public:
    PointsDonePart(Progress& whole, double from, double to, PtCloudView& view)
        : ProgressPart(&whole, from, to), view_(view) {}
    // Each report goes first to the view, as the count of points dealt with, and then to the base
    // part for the bar. `view_` is a reference, so the view has to outlive the part.
    void Report(std::int64_t done, std::int64_t total) override {
        view_.PointsDone(done);
        ProgressPart::Report(done, total);
    }

  private:
    PtCloudView& view_;
};

std::int64_t CountOf(const std::vector<XYZPoint>& points) {
    return static_cast<std::int64_t>(points.size());
}

// A refusal of one cloud's computation, with the file it came from.
UserError ForFile(const std::string& path, const UserError& e) {
    // Puts the path on a line of its own before the message, as in "scan1.txt:\n<message>", and
    // keeps the error's title.
    return UserError(path + ":\n" + e.what(), e.title());
}

}  // namespace

PtJoinResult RunPtJoin(const PtJoinOptions& o, RunFeedback& feedback) {
    // This check comes before any file is read, so a list of one file, or of none, writes nothing.
    if (o.files.size() < 2)
        throw UserError("Joining takes two or more listed files; " +
                        std::to_string(o.files.size()) + " listed. Nothing was written.");
    std::vector<std::string> paths;
    for (const BatchFile& f : o.files)
        paths.push_back(f.FullName);
    const BatchFile& first = o.files.front();
    PtJoinResult r;
    // Written through a private temporary beside the output: no other file of the folder
    // (the distance search log, say) is overwritten or deleted on the way.
    if (o.reZero) {
        // Writing the points takes longer than reading them.
        ProgressPart reading(&feedback, 0.0, 0.3), writing(&feedback, 0.3, 1.0);
        // Reading takes 0.0 to 0.3 of the run's progress and writing takes the rest. The re-zeroed
        // points are written as comma lines.
        const auto points = JoinedPointsReZeroed(paths, &reading);
        // Only the first listed file gives the name: a DirBase of "scan1" with Ext ".txt" gives
        // "scan1_jndr.txt", whatever the other files are called.
        r.joined = first.DirBase + "_jndr" + first.Ext;
        WritePointFile(r.joined, points, PointFileForm::Comma, &writing);
    } else {
        r.joined = first.DirBase + "_jnd" + first.Ext;
        // Without re-zeroing, the lines are joined as text, and the joining reports straight into
        // the whole of `feedback`.
        WriteWholeFile(r.joined, JoinedText(paths, &feedback), "joined file");
    }
    feedback.Wrote(r.joined);
    return r;
}

PtTipCalResult RunPtTipCalibration(const PtTipCalOptions& o, RunFeedback& feedback,
                                   PtCloudView& view) {
    const BatchFile& f = o.file;
    // Writing the points takes longer than reading them.
    ProgressPart reading(&feedback, 0.0, 0.3), writing(&feedback, 0.3, 1.0);
    // Three columns are read for each point: x, y and z.
    auto cloud = ReadPointText(f.FullName, 3, reading);
    PtTipCalResult r;
    r.points = CountOf(cloud.points);
    // The view is told before RequirePoints, so a file with no point still shows 0 read before it
    // is refused.
    view.PointsRead(r.points);
    RequirePoints(cloud.points, f.FullName);
    AddTipOffset(cloud.points, o.dx, o.dy, o.dz);
    // No underscore is added here: "scan1" with ".txt" gives "scan1tipcal.txt".
    r.adjusted = f.DirBase + "tipcal" + f.Ext;
    WritePointFile(r.adjusted, cloud.points, PointFileForm::Comma, &writing);
    feedback.Wrote(r.adjusted);
    return r;
}

PtThicknessResult RunPtThickness(const PtThicknessOptions& o, RunFeedback& feedback,
                                 PtCloudView& view) {
    ProgressPart reading1(&feedback, 0.0, 0.2);
    // Only the points are kept. The surface's cloud takes the first fifth of the progress.
    const auto cloud1 = ReadPointText(o.surface.FullName, 3, reading1).points;
    PtThicknessResult r;
    r.points = CountOf(cloud1);
    view.PointsRead(r.points);
    RequirePoints(cloud1, o.surface.FullName, "first point file (the surface of interest)");
    NearestResult found;
    {
        // The second cloud is needed only for the search.
        ProgressPart reading2(&feedback, 0.2, 0.4);
        // This cloud lives only inside the block, so it is freed before the outputs are written.
        const auto cloud2 = ReadPointText(o.to.FullName, 3, reading2).points;
        RequirePoints(cloud2, o.to.FullName,
                      "second point file (the surface to find the distance to)");
        PointsDonePart searching(feedback, 0.4, 1.0, view);
        // The search takes 0.4 to 1.0 of the progress, and each of its reports also sets "Points
        // processed".
        found = NearestDistances(cloud1, cloud2, o.binSize, searching);
    }
    // Set to the full count once the search is done, whatever its last report was.
    view.PointsDone(r.points);
    // The search log keeps its name beside the first file.
    r.searchLog = o.surface.DirBase + "_temp" + o.surface.Ext;
    // The log is written first, so a failure while writing it leaves no distance file behind.
    WriteNearestLog(r.searchLog, found);
    feedback.Wrote(r.searchLog);
    r.distances = o.surface.DirBase + "_dist" + o.surface.Ext;
    WriteNearestDistanceFile(r.distances, cloud1, found);
    feedback.Wrote(r.distances);
    return r;
}

PtOutlineResult RunPtOutline(const PtOutlineOptions& o, RunFeedback& feedback) {
    const BatchFile& f = o.file;
    ProgressPart reading(&feedback, 0.0, 0.5);
    std::vector<XYZPoint> points = ReadPointText(f.FullName, 3, reading).points;
    RequirePoints(points, f.FullName);
    // The mirroring comes before tracing, so both the outline and the filled points are in the
    // mirrored frame.
    if (o.mould) MirrorForMould(points);
    BlankingOutlineOptions b;
    b.binSize = o.binSize;
    b.rules = PointCloudOutlineRules();
    // The empty bins are filled only with `fillers`; otherwise the options' default filler rule
    // stands.
    if (o.fillers) b.fillers = FillerRule::EveryEmptyBin;
    BlankingOutline traced;
    try {
        ProgressPart tracing(&feedback, 0.5, 1.0);
        traced = TraceBlankingOutline(points, b, tracing);
    } catch (const UserError& e) {
        // Only the tracing's refusals get the path. A walk that ends without closing is refused
        // just below, without the path.
        throw ForFile(f.FullName, e);
    }
    if (traced.walk.status != OutlineResult::Closed)
        throw UserError(OutlineFailureMessage(traced.walk.status));
    PtOutlineResult r;
    // A fixed name is added to DirBase: "scan1" gives "scan1pblnpts.bln".
    r.blankingFile = f.DirBase + "pblnpts.bln";
    WriteWholeFile(r.blankingFile, BlankingFileText(traced.vertices, PointFileForm::Print),
                   "blanking file");
    feedback.Wrote(r.blankingFile);
    if (o.fillers) {
        // `traced.filled` is written only when fillers were asked for; otherwise r.pointsFile
        // stays empty.
        r.pointsFile = f.DirBase + "p" + f.Ext;
        WritePointFile(r.pointsFile, traced.filled, PointFileForm::Print);
        feedback.Wrote(r.pointsFile);
    }
    return r;
}

PtUndercutResult RunPtUndercuts(const PtUndercutOptions& o, RunFeedback& feedback,
                                PtCloudView& view) {
    const BatchFile& f = o.file;
    ProgressPart reading(&feedback, 0.0, 0.2);
    auto points = ReadPointText(f.FullName, 3, reading).points;
    PtUndercutResult r;
    r.points = CountOf(points);
    view.PointsRead(r.points);
    RequirePoints(points, f.FullName);
    if (o.mould) MirrorForMould(points);

    UndercutSettings s;
    std::string thresholdText = o.thresholdText;
    if (o.defaults) {
        // Derived from the radius once, and shown in the boxes they stand for.
        s = DefaultUndercutSettings(Val(o.radiusText), o.alwaysFindNeighbour);
        r.binSizeShown = FormatGeneral(s.binSize);
        // The threshold text is replaced by its formatted value (0.05 becomes "0.050"), and that
        // text then names the output.
        r.thresholdShown = thresholdText = FormatPattern(s.threshold, "0.000");
    } else {
        s.radius = Val(o.radiusText);
        s.binSize = Val(o.binSizeText);
        s.growth = Val(o.growthText);
        s.threshold = Val(o.thresholdText);
        s.proportion = Val(o.proportionText);
        s.rule = o.proportion ? UndercutRule::Proportion : UndercutRule::Threshold;
        s.alwaysFindNeighbour = o.alwaysFindNeighbour;
    }

    // A search square finer than the points' spacing holds a point and its neighbour on the
    // same flank, never the surface above an undercut: said as the conversion says it. A
    // radius that is no positive number is refused by the judging.
    if (s.radius > 0) {
        // Measuring the spacing takes 0.2 to 0.4 of the progress. A radius of 0 or less skips it
        // and leaves r.spacing at 0.
        ProgressPart measuring(&feedback, 0.2, 0.4);
        SpacingCheck c;
        c.file = std::filesystem::path(f.FullName).filename().string();
        c.spacing = r.spacing = PointSpacing(points, &measuring);
        c.defaults = false;  // the radius is the typed one, with the default settings too
        c.undercuts = true;
        c.radius = s.radius;
        // The quoted box name is passed so that the warning names the setting to change.
        r.spacingWarning = PlanForSpacing(c, "(\"Primary search radius\")").warning;
        // An empty warning means the radius is not finer than the spacing, and the view is not
        // asked anything.
        if (!r.spacingWarning.empty() && !view.GoOnDespite(r.spacingWarning)) {
            // Cancel followed by ThrowIfCancelled ends the run with OperationCancelled before
            // anything of the file is written.
            feedback.Cancel();
            feedback.ThrowIfCancelled();
        }
    }

    UndercutResult judged;
    try {
        PointsDonePart judging(feedback, 0.4, 1.0, view);
        judged = RemoveUndercutPoints(points, s, judging);
    } catch (const UserError& e) {
        throw ForFile(f.FullName, e);
    }
    // Set to the full count after judging, whatever the last report was.
    view.PointsDone(r.points);
    r.radiusGrew = judged.radiusGrew;
    r.removed = CountOf(judged.rejected);

    // The name says which rule ran: forced defaults are the threshold rule.
    const std::string& methodText =
        s.rule == UndercutRule::Threshold ? thresholdText : o.proportionText;
    // The stem is made from the texts as typed, so "0.9" and "0.90" name different files.
    const std::string stem = UndercutStemFromTexts(s.rule, methodText, o.radiusText, o.mould);
    r.kept = f.DirBase + stem + f.Ext;
    WritePointFile(r.kept, judged.kept, PointFileForm::Print);
    feedback.Wrote(r.kept);
    if (o.writeRejected) {
        // The rejected points share the stem: "scan1", stem and ".txt" give "scan1" + stem +
        // "_rej.txt".
        r.rejected = f.DirBase + stem + "_rej" + f.Ext;
        WritePointFile(r.rejected, judged.rejected, PointFileForm::Print);
        feedback.Wrote(r.rejected);
    }
    return r;
}

PtColouredVrmlResult RunPtColouredVrml(const PtColouredVrmlOptions& o, RunFeedback& feedback,
                                       PtCloudView& view) {
    ProgressPart reading(&feedback, 0.0, 0.3);
    // Four columns are read when colouring, and the fourth goes to cloud.t.
    const PointCloud cloud = ReadPointText(o.points.FullName, o.coloured ? 4 : 3, reading);
    PtColouredVrmlResult r;
    r.points = CountOf(cloud.points);
    view.PointsRead(r.points);
    RequirePoints(cloud.points, o.points.FullName, "points file");
    // The polygon file is read only after the points are accepted, so an empty points file is
    // refused first.
    const PolygonFile poly = ReadPolygonFile(o.polygons.FullName);
    std::vector<std::int64_t> match;
    {
        PointsDonePart matching(feedback, 0.3, 1.0, view);
        // One entry per vertex: the 1-based number of the point matched to it, or 0 when no point
        // matched.
        match = MatchPointsToVertices(cloud.points, poly.vertices, matching);
    }
    // Named after the points file, but with the polygon file's extension.
    r.vrml = o.points.DirBase + "_poly" + o.polygons.Ext;
    WriteWholeFile(r.vrml,
                   ColouredVrmlText(poly, cloud.points, cloud.t, match,
                                    {.coloured = o.coloured,
                                     .onlyPolygonPoints = o.onlyPolygonPoints,
                                     .pointsFile = o.points.FullName}),
                   "VRML file");
    feedback.Wrote(r.vrml);
    r.fourCornerFaces = poly.fourCornerFaces;
    r.faces = static_cast<std::int64_t>(poly.faces.size());
    // Counted after writing, from the same match the writer used, so the counts agree with the
    // faces that are missing from the file.
    const LeftOutFaces left = FacesLeftOut(poly, cloud.points, match);
    r.closeFaces = left.closeCorners;
    r.unmatchedFaces = left.unmatchedCorners;
    return r;
}

std::string ColouredVrmlFacesText(const PtColouredVrmlResult& r) {
    auto count = [](std::int64_t n) { return FormatPattern(static_cast<double>(n), "#,##0"); };
    // Singular only when the count is exactly 1.
    auto faces = [&](std::int64_t n) { return count(n) + (n == 1 ? " face" : " faces"); };
    std::string t =
        count(r.faces - r.closeFaces - r.unmatchedFaces) + " of " + faces(r.faces) + " written";
    if (r.closeFaces > 0)
        t += "; " + count(r.closeFaces) +
             " left out because a corner lies within the matching tolerance (0.0005) of another "
             "vertex, which took its point";
    if (r.unmatchedFaces > 0)
        t += "; " + count(r.unmatchedFaces) + " left out because a corner matched no point";
    return t;
}

}  // namespace orv
