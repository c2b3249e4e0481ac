#include "convert/pointchain.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <initializer_list>
#include <utility>

#include "convert/core/autointervals.h"
#include "convert/core/nametext.h"
#include "convert/core/pointspacing.h"
#include "convert/core/pointstages.h"
#include "platform/core/errors.h"
#include "shared/files.h"
#include "shared/numtext.h"
#include "shared/scratch.h"
#include "shared/version.h"
#include "surfer/enginecalls.h"

namespace orv {

namespace {

using Box = PointChainView::Box;
using Counter = PointChainView::Counter;

// A setting worked out as the window shows it, and the number that text reads as (what
// the stages used when they read it back from the box).
double ShowAndReadBack(PointChainView& view, Box box, const std::string& text) {
    view.ShowSetting(box, text);
    return Val(text);
}

// A listed file on its way through the chain: its names as the stages hand them on, and
// the points of the file the next stage reads, held here so that no stage reads its
// input back from disk.
struct ChainFile {
    ListedFile& f;
    // The user's own file: messages name it, never a private copy, and no output may
    // replace it.
    std::string listed;
    // What f.InPath holds, as a read of it gives it.
    std::vector<XYZPoint> points;
    // False where f.InPath is not a plain list of those points (an Alicona export's
    // header, a mould's mirror kept in memory): the engine then grids a private copy.
    bool pointsInFile = true;
};

// The one read of a listed file, before anything is written: the points the stages take
// up (their spacing is measured on them), as the first stage's file will hold them, and
// the files the first stage writes from it (their names after DirBase, and texts).
struct FirstStageFile {
    std::string name;  // after DirBase
    std::string kind;  // as a message names it
    std::string text;
};
struct ListedRead {
    std::vector<XYZPoint> points;
    std::vector<FirstStageFile> files;
};

ListedRead ReadListed(const ListedFile& f, const PointChainOptions& o, Progress& progress) {
    using Input = PointChainOptions::Input;
    ListedRead r;
    switch (o.input) {
        case Input::Stl: {
            // The distinct vertices, as the point text of the same surface would list them.
            StlStage stl = PrepareStlStage(f.InPath, &progress);
            r.points = std::move(stl.distinct.points);
            r.files = {{"v.txt", "vertex file", std::move(stl.vertexText)},
                       {"vt.txt", "distinct vertex file", std::move(stl.distinct.text)}};
            return r;
        }
        case Input::Surface: {
            if (o.surfUseTxt) {
                const std::string text = f.DirBase + ".txt";
                if (!IsPlainFile(text))
                    throw UserError("\"Use converted surf txt file\" is checked, but " + text +
                                    " does not exist. Clear the box to convert the surface file "
                                    "itself.");
                r.points = ReadConversionPoints(text, false, &progress);
                return r;
            }
            // A surface file named like its own text ("x.txt") is never replaced by it.
            RefuseReplacingInput(f.DirBase + "dos.txt", f.InPath);
            RefuseReplacingInput(f.DirBase + ".txt", f.InPath);
            std::string copy;
            CommaPointText text = CommaPointLinesAsRead(
                ReadSurfVertices(f.InPath, o.surfCmToMm, o.surfReverseZ, &progress, &copy));
            r.points = std::move(text.points);
            r.files = {{"dos.txt", "line-end copy", std::move(copy)},
                       {".txt", "converted surface text", std::move(text.text)}};
            return r;
        }
        case Input::Alicona:
            r.points = ReadConversionPoints(f.InPath, true, &progress);
            return r;
        case Input::PointText:
            break;
    }
    r.points = ReadConversionPoints(f.InPath, false, &progress);
    return r;
}

// The first stage turns a surface into point text: its vertex block written beside it
// as <base>.txt (which "Use converted surf txt file" reads back in a later run), or with
// that box checked the text file of an earlier run, taken as it is; an STL file into its
// vertex file and its distinct vertices. The last file written (or the text taken) is what
// the next stage reads. The files it writes are told to `feedback`.
void FirstStage(ChainFile& c, const PointChainOptions& o, ListedRead& read, RunFeedback& feedback) {
    using Input = PointChainOptions::Input;
    ListedFile& f = c.f;
    if (o.input == Input::PointText || o.input == Input::Alicona) return;
    for (FirstStageFile& file : read.files) {
        f.OutName = f.DirBase + file.name;
        WriteWholeFile(f.OutName, file.text, file.kind);
        std::string().swap(file.text);
        feedback.Wrote(f.OutName);
    }
    if (o.input == Input::Surface) f.OutName = f.DirBase + ".txt";
    HandOver(f);
}

// A mould scan is mirrored once, here, before any later stage takes its points: every
// later file, the outline and the grid share that one orientation.
void MirrorStage(ChainFile& c) {
    MirrorMould(c.points);
    // As a copy written and read back would hold them.
    c.points = CommaPointLinesAsRead(std::move(c.points)).points;
    c.pointsInFile = false;
}

// File i's part of the run's progress, handed on in equal shares to the passes over the
// file's points that report into it (the read, with an STL's duplicate removal, and the
// spacing pass): a scan of millions of points spends seconds in each, and the bar moves on
// through the file instead of starting over at every pass.
class FileShares {
  public:
    FileShares(Progress& run, int i, int count, int passes)
        : run_(run),
          from_(static_cast<double>(i - 1) / count),
          width_(1.0 / count / std::max(passes, 1)),
          passes_(std::max(passes, 1)) {}
    // The next pass's share; once all are handed out, an empty one at the file's end.
    ProgressPart Next() {
        const double from = from_ + width_ * std::min(next_, passes_);
        const double to = from_ + width_ * std::min(++next_, passes_);
        return ProgressPart(&run_, from, to);
    }

  private:
    Progress& run_;
    double from_, width_;
    int passes_, next_ = 0;
};

bool IsSurface(const PointChainOptions& o) {
    return o.input == PointChainOptions::Input::Surface;
}

// An Avizo surface is gridded at the typed intervals, whatever the gridding options.
PointChainOptions::Geometry GeometryOf(const PointChainOptions& o) {
    return IsSurface(o) ? PointChainOptions::Geometry::Intervals : o.geometry;
}

// The settings of the undercut and outline stages at the X interval `xInt` (the
// defaults as their boxes read back) or as typed, against the points' spacing.
SpacingPlan PlanFor(const PointChainOptions& o, const std::string& file, double spacing,
                    double xInt, double yInt) {
    SpacingCheck c;
    c.file = file;
    c.spacing = spacing;
    if (GeometryOf(o) == PointChainOptions::Geometry::Intervals)
        c.interval = yInt > 0 ? std::min(xInt, yInt) : xInt;
    c.defaults = o.defaults;
    c.undercuts = o.removeUndercuts;
    c.radius = o.defaults
                   ? Val(FormatGeneral(xInt / 2 + RoundHalfEven(xInt / 10, xInt < 1 ? 3 : 1)))
                   : o.undercut.radius;
    c.outline = o.blankOutline;
    // A surface's vertices lie wider apart than a scan's points, for the same interval.
    const double binPerXInt = IsSurface(o) ? 6 : 1.5;
    c.outlineBin = o.defaults ? Val(FormatGeneral(binPerXInt * xInt)) : o.outlineBinSize;
    return PlanForSpacing(c);
}

// The undercut settings of this file: with default settings the plan's radius (from the
// X interval, or the spacing) and what follows from it, shown in the boxes.
UndercutSettings UndercutsFor(const PointChainOptions& o, const SpacingPlan& plan,
                              PointChainView& view) {
    if (!o.defaults) return o.undercut;
    const UndercutSettings u = DefaultUndercutSettings(
        ShowAndReadBack(view, Box::SearchRadius, FormatGeneral(plan.radius)),
        o.undercut.alwaysFindNeighbour);
    view.ShowSetting(Box::UndercutBinSize, FormatGeneral(u.binSize));
    view.ShowSetting(Box::Threshold, FormatPattern(u.threshold, "0.000"));
    return u;
}

// The engine grids the file's points at the geometry into OutName.
void GridPoints(const SurferRef& app, const ListedFile& f, const GridGeometry& g, int algorithm) {
    // The engine takes whole node counts; the column count of the interval modes is
    // whole up to rounding error. The version-6 form grids by kriging from the spacings.
    CallGridData(EngineOf(app), {.DataFile = f.InPath,
                                 .XMin = g.xMin,
                                 .XMax = g.xMax,
                                 .YMin = g.yMin,
                                 .YMax = g.yMax,
                                 .NumCols = static_cast<double>(CLngHalfEven(g.numCols)),
                                 .NumRows = static_cast<double>(g.numRows),
                                 .xSpacing = g.xInt,
                                 .ySpacing = g.yInt,
                                 .Algorithm = algorithm,
                                 .AlgorithmV6 = 1,
                                 .OutGrid = f.OutName});
}

// "2026-12-15 12:30:05", local time.
std::string Now() {
    const std::time_t t = std::time(nullptr);
    std::tm local{};
    localtime_r(&t, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return text;
}

// A bin size as the messages give it: four significant digits (a bin grown by thirds of
// 0.092 is 0.1227).
std::string BinFigure(double binSize) {
    if (!(binSize > 0) || !std::isfinite(binSize)) return FormatGeneral(binSize);
    const int e = static_cast<int>(std::floor(std::log10(binSize)));
    return FormatGeneral(RoundHalfEven(binSize, std::max(0, 3 - e)));
}

// The bin size of the outline's last walk, and where it grew from the one asked for.
std::string OutlineBinText(const OutlineStageResult& r, double asked) {
    return r.binGrowths == 0 ? FormatGeneral(asked)
                             : BinFigure(r.binSize) + " (grown from " + FormatGeneral(asked) +
                                   " where its walks grew too long)";
}

// The unblanked grid's name says what it is, where the outline did not close.
std::string OutlineFailedMessage(const OutlineStageResult& r, const PointChainOptions& o,
                                 double binSize, const std::string& grid,
                                 const std::string& listed) {
    std::string m = r.failure + "\r\nThe grid " + grid + " of " + listed +
                    " is written without blanking.\r\nThe outline's bin size was " +
                    OutlineBinText(r, binSize) + ". ";
    if (o.defaults)
        m += "To choose it yourself, untick \"Use default settings\" (tab \"TXT to GRD\") and "
             "type it in \"Bin size\" under \"Blanking outline settings\" (tab \"UC and "
             "blank\").";
    else
        m += "Change it in \"Bin size\" under \"Blanking outline settings\" (tab \"UC and "
             "blank\").";
    return m;
}

// "Auto calculate intervals": the lattice of the points, refused naming the listed file
// where they lie on none; the intervals shown in the boxes, and the bounds that lay the
// grid out.
struct AutoLattice {
    PlaneBounds firstScan;
    Intervals intervals;
};
AutoLattice AutoIntervalStage(const ChainFile& c, double spacing, PointChainView& view,
                              double& xText, double& yText) {
    AutoLattice a;
    a.firstScan = PointBounds(c.points);
    // Its refusal advises the least interval the spacing asks for, as the spacing warning
    // does: one figure for the user to type.
    const AutoIntervalsFound d =
        CheckedAutoIntervals(c.points, c.listed, SettingForSpacing(spacing));
    a.intervals = d;
    // Writing the X box re-derives the window's settings (and may copy X into the Y box),
    // so the Y text is written from the computed value afterwards.
    xText = ShowAndReadBack(view, Box::XInt, IntervalText(d.x, d.xDecimals));
    yText = ShowAndReadBack(view, Box::YInt, IntervalText(d.y, d.yDecimals));
    return a;
}

// Undercut removal: the kept points (and the rejected ones) written beside the file, the
// kept ones handed on. Returns what it took out, as the status line says it.
std::string UndercutStage(ChainFile& c, const PointChainOptions& o, const SpacingPlan& plan,
                          PointChainView& view, RunFeedback& feedback) {
    ListedFile& f = c.f;
    const UndercutSettings u = UndercutsFor(o, plan, view);
    const std::size_t read = c.points.size();
    view.ShowCount(Counter::UndercutPoints, read);
    const auto stageProgress = view.StageProgress(Counter::UndercutsDone);
    UndercutResult r =
        RemoveUndercutsStage(f, c.points, u, o.mould, o.writeRejected, *stageProgress);
    feedback.Wrote(f.OutName);
    if (o.writeRejected) feedback.Wrote(f.RejPath);
    if (o.defaults && r.radiusGrew) view.ShowSetting(Box::SearchRadiusInc, "0.25");
    view.ShowCount(Counter::UndercutsDone, read);
    HandOver(f);
    c.points = std::move(r.kept);
    c.pointsInFile = true;
    return UndercutsTakenOut(read - c.points.size(), read);
}

// What the outline stage made of a file: whether it closed, and the sentence the status
// line gives where the bin grew or the outline failed (empty otherwise).
struct OutlineOutcome {
    bool closed = false;
    std::string said;
};

// The blanking outline: written beside the file when it closed, with the filler points
// handed on where they were asked for. Where it did not close the view is told, naming
// the unblanked grid.
OutlineOutcome OutlineStage(ChainFile& c, const PointChainOptions& o, const SpacingPlan& plan,
                            const std::string& suffix, PointChainView& view,
                            RunFeedback& feedback) {
    ListedFile& f = c.f;
    const double binSize =
        o.defaults ? ShowAndReadBack(view, Box::OutlineBinSize, FormatGeneral(plan.outlineBin))
                   : o.outlineBinSize;
    const double offset = o.defaults && IsSurface(o)
                              ? ShowAndReadBack(view, Box::OutlineOffset, ".1")
                              : o.outlineOffset;
    const std::string before = f.OutName;
    const auto stageProgress = view.StageProgress(Counter::OutlinePoints);
    OutlineStageResult r =
        CreateBlankingStage(f, c.points, binSize, offset, o.fillBlankedArea, *stageProgress);
    if (r.closed) {
        feedback.Wrote({f.BlnPath, f.DirBase + "pblnptsinfo.txt"});
        if (f.OutName != before) feedback.Wrote(f.OutName);
    }
    view.ShowCount(Counter::OutlinePoints, r.outlinePoints);
    OutlineOutcome out;
    out.closed = r.closed;
    if (!r.closed) {
        const std::string grid = f.DirBase + suffix + "_unblanked.grd";
        view.OutlineFailed(OutlineFailedMessage(r, o, binSize, grid, c.listed));
        // The message box goes; the status line keeps what happened to the grid.
        const std::string reason =
            r.failure.rfind("Error - ", 0) == 0 ? r.failure.substr(8) : r.failure;
        out.said = std::filesystem::path(grid).filename().string() +
                   " is not blanked: the outline failed at bin size " + OutlineBinText(r, binSize) +
                   " (" + reason + ").";
        return out;
    }
    if (r.binGrowths == 1)
        out.said = "The blanking outline closed at bin size " + BinFigure(r.binSize) +
                   ": its walk at " + FormatGeneral(binSize) +
                   " grew too long, so the bin grew by a third.";
    else if (r.binGrowths > 1)
        out.said = "The blanking outline closed at bin size " + BinFigure(r.binSize) +
                   ": its walks from " + FormatGeneral(binSize) + " to " +
                   BinFigure(r.binSize - binSize / 3) + " grew too long, so the bin grew " +
                   std::to_string(r.binGrowths) + " times by a third of " + FormatGeneral(binSize) +
                   ".";
    if (f.OutName != before) {
        HandOver(f);
        c.points = std::move(r.filled);
        c.pointsInFile = true;
    }
    return out;
}

// Gridding by the engine into DirBase, the suffix and ".grd" ("_unblanked.grd" where the
// outline did not close), over the points' bounds or the lattice found; returns the
// geometry. The engine reads a file: where f.InPath does not hold the points as they are,
// a private copy of them.
GridGeometry GridStage(const SurferRef& app, ChainFile& c, const PointChainOptions& o,
                       const std::string& suffix, bool unblanked, const AutoLattice& lattice,
                       double xText, double yText) {
    using Geometry = PointChainOptions::Geometry;
    ListedFile& f = c.f;
    if (c.points.empty())
        throw UserError("The point file \"" + c.listed + "\" holds no point to grid.");
    f.OutName = f.DirBase + suffix + (unblanked ? "_unblanked.grd" : ".grd");
    RefuseReplacingInput(f.OutName, c.listed);
    const PlaneBounds bounds = PointBounds(c.points);
    const Geometry geometry = GeometryOf(o);
    const GridGeometry g =
        geometry == Geometry::Auto
            ? AutoGeometry(lattice.firstScan, lattice.intervals.x, lattice.intervals.y)
        : geometry == Geometry::Intervals ? GeometryFromIntervals(bounds, xText, yText)
                                          : GeometryFromMaxRows(bounds, Val(o.maxRows));
    RequireTwoByTwo(g, c.listed);
    std::unique_ptr<PrivateTempFile> copy;
    if (!c.pointsInFile) {
        copy = std::make_unique<PrivateTempFile>(".txt", c.listed);
        WriteWholeFile(copy->path, CommaPointLines(c.points), "point file");
        f.InPath = copy->path;
    }
    GridPoints(app, f, g, o.algorithm);
    return g;
}

// The grid blanked outside the outline: "b" after the grid's name.
void BlankStage(const SurferRef& app, ListedFile& f) {
    HandOver(f);
    f.OutName = f.DirBase + "b.grd";
    CallGridBlank(EngineOf(app), f.InPath, f.BlnPath, f.OutName);
}

// The sentences of `parts` that say something, one after the other.
std::string Sentences(std::initializer_list<std::string> parts) {
    std::string out;
    for (const std::string& p : parts)
        if (!p.empty()) out += (out.empty() ? "" : " ") + p;
    return out;
}

// What the spacing and the stages made of a file: in the status line, and in a batch
// (which asks nothing) in the log beside the file, with the warning in full and the
// version of the program that wrote the entry.
void ReportFile(const ChainFile& c, int i, int count, double spacing, const SpacingPlan& plan,
                const std::string& warning, const std::string& undercuts,
                const std::string& outline, const std::string& logPath, PointChainView& view,
                RunFeedback& feedback) {
    // What the stages did comes first in the line: where the line is cut to its room,
    // the settings (told before the run where they were questioned) go first.
    if (count == 1) {
        const std::string line = Sentences({outline, undercuts, plan.note});
        if (!line.empty()) view.Note(line);
        return;
    }
    if (Sentences({warning, plan.note, undercuts, outline}).empty()) return;
    std::string log = Now() + "  " + c.listed + "  The Orvelin " + VersionText() + "\r\n";
    for (const std::string& line : {warning, plan.note, undercuts, outline})
        if (!line.empty()) log += line + "\r\n";
    // Added to what the log holds: earlier runs' entries, or a file of the user's that
    // happens to carry the name, stay as they were.
    AppendThroughTemporary(logPath, log, "spacing log");
    feedback.Wrote(logPath);
    const std::string shownName = std::filesystem::path(c.listed).filename().string();
    const std::string settings =
        warning.empty()
            ? plan.note
            : "Settings finer than the points' spacing (about " + SpacingFigure(spacing) + ").";
    view.Note("File " + std::to_string(i) + " of " + std::to_string(count) + ", " + shownName +
              ": " + Sentences({outline, undercuts, settings}) + " See " + logPath + ".");
}

}  // namespace

std::string SpacingLogPath(const ListedFile& listed) {
    return listed.DirBase + "_spacing.log";
}

std::string UndercutsTakenOut(std::size_t removed, std::size_t of) {
    const double share =
        of == 0 ? 0 : 100.0 * static_cast<double>(removed) / static_cast<double>(of);
    const double whole = RoundHalfEven(share);
    const std::string percent = removed > 0 && whole == 0      ? "under 1"
                                : removed < of && whole == 100 ? "over 99"
                                                               : FormatGeneral(whole);
    return FormatPattern(static_cast<double>(removed), "#,##0") + " of " +
           FormatPattern(static_cast<double>(of), "#,##0") + " points taken out as undercuts (" +
           percent + " %).";
}

std::string PointChainSuffix(const PointChainOptions& o) {
    RequireSafeNameText(o.addToName, "Add to output filename");
    std::string suffix = o.addToName;
    if (IsSurface(o)) return suffix;
    if (o.geometry == PointChainOptions::Geometry::MaxRows) {
        RequireSafeNameText(o.maxRows, "Max. no. rows/cols");
        suffix += o.maxRows;
    }
    if (o.mould) suffix += "m";
    return suffix;
}

PointChainResult RunPointChain(const SurferRef& app, ConversionList& files,
                               const PointChainOptions& o, PointChainView& view,
                               RunFeedback& feedback) {
    using Geometry = PointChainOptions::Geometry;
    const std::string suffix = PointChainSuffix(o);
    PointChainResult result;
    // The intervals as the boxes read: the automatic intervals replace them.
    double xText = o.xInt, yText = o.yInt;
    const int count = files.FileCount();
    result.refused = ConvertEachListed(files, [&](int i, ListedFile& f) {
        // The window counts file i as begun before Esc can stop the run.
        view.StartFile(i, count, f.Base, !IsSurface(o));
        feedback.Step(i - 1, count);
        ChainFile c{f, f.InPath, {}, true};
        const std::string logPath = SpacingLogPath(f);
        const std::string shownName = std::filesystem::path(c.listed).filename().string();
        FileShares shares(feedback, i, count, 2);

        // The points, read once, and their spacing against the settings, before anything
        // is written.
        ProgressPart reading = shares.Next();
        ListedRead read = ReadListed(f, o, reading);
        ProgressPart measuring = shares.Next();
        // On a copy: the spacing pass reorders its points, the stages keep their order.
        const double spacing = PointSpacing(read.points, &measuring);
        SpacingPlan plan = PlanFor(o, shownName, spacing, xText, yText);
        const std::string warning = plan.warning;
        if (!warning.empty() && count == 1 && !view.GoOnDespite(warning)) {
            result.stopped = true;
            return;
        }
        // A file without a point is refused by name before a stage takes it up.
        if (read.points.empty())
            throw UserError("The point file \"" + c.listed + "\" holds no point to grid.");
        c.points = std::move(read.points);
        // The engine reads plain point records: an Alicona export's header (and whatever
        // follows its announced count) stays out of what it grids.
        c.pointsInFile = o.input != PointChainOptions::Input::Alicona;
        if (o.mould) MirrorStage(c);

        // What depends on the points alone is refused before the first file is written.
        AutoLattice lattice;
        if (GeometryOf(o) == Geometry::Auto) {
            lattice = AutoIntervalStage(c, spacing, view, xText, yText);
            plan = PlanFor(o, shownName, spacing, xText, yText);
        }
        // Esc is heard between the stages as well as within them.
        feedback.ThrowIfCancelled();
        FirstStage(c, o, read, feedback);

        std::string undercuts;  // what the stages did, as the status line says it
        OutlineOutcome outline;
        if (o.removeUndercuts) {
            if (i == 1)
                for (auto& g : files)
                    g.RejPath.clear();
            feedback.ThrowIfCancelled();
            undercuts = UndercutStage(c, o, plan, view, feedback);
        }
        if (o.blankOutline) {
            if (i == 1)
                for (auto& g : files)
                    g.BlnPath.clear();
            feedback.ThrowIfCancelled();
            outline = OutlineStage(c, o, plan, suffix, view, feedback);
        }
        feedback.ThrowIfCancelled();
        const GridGeometry g =
            GridStage(app, c, o, suffix, o.blankOutline && !outline.closed, lattice, xText, yText);
        feedback.Wrote(f.OutName);
        result.xInt = g.xInt;
        result.yInt = g.yInt;
        if (outline.closed) {
            feedback.ThrowIfCancelled();
            BlankStage(app, f);
            feedback.Wrote(f.OutName);
        }
        ReportFile(c, i, count, spacing, plan, warning, undercuts, outline.said, logPath, view,
                   feedback);
    });
    return result;
}

}  // namespace orv
