#include "convert/pointchain.h"

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <utility>

#include "convert/core/autointervals.h"
#include "convert/core/nametext.h"
#include "convert/core/pointspacing.h"
#include "convert/core/pointstages.h"
#include "platform/core/errors.h"
#include "shared/files.h"
#include "shared/numtext.h"
#include "shared/scratch.h"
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

// The first stage turns a surface into point text: its vertex block written beside it
// as <base>.txt (which "Use converted surf txt file" reads back in a later run), or with
// that box checked the text file of an earlier run, read as it is; an STL file into its
// distinct vertices. The files it writes are told to `feedback`.
void FirstStage(ListedFile& f, const PointChainOptions& o, const std::string& listed,
                Progress& progress, RunFeedback& feedback) {
    using Input = PointChainOptions::Input;
    if (o.input == Input::Surface && !o.surfUseTxt) {
        // A surface file named like its own text ("x.txt") is never replaced by it.
        const std::string copy = f.DirBase + "dos.txt";
        f.OutName = f.DirBase + ".txt";
        RefuseReplacingInput(copy, listed);
        RefuseReplacingInput(f.OutName, listed);
        WriteWholeFile(copy, WithCrLf(f.InPath), "line-end copy");
        feedback.Wrote(copy);
        const auto v = ReadSurfVertices(f.InPath, o.surfCmToMm, o.surfReverseZ, &progress);
        WriteWholeFile(f.OutName, CommaPointLines(v), "converted surface text");
        feedback.Wrote(f.OutName);
        HandOver(f);
        return;
    }
    if (o.input == Input::Surface) {
        f.OutName = f.DirBase + ".txt";
        if (!IsPlainFile(f.OutName))
            throw UserError("\"Use converted surf txt file\" is checked, but " + f.OutName +
                            " does not exist. Clear the box to convert the surface file "
                            "itself.");
        HandOver(f);
    } else if (o.input == Input::Stl) {
        f.OutName = f.DirBase + "vt.txt";
        WriteStlVertexFiles(f.InPath, f.DirBase + "v.txt", f.OutName, &progress);
        feedback.Wrote({f.DirBase + "v.txt", f.OutName});
        HandOver(f);
    }
}

// File i's part of the run's progress, handed on in equal shares to the passes over the
// file's points that report into it (each read of the points, the spacing pass, an STL's
// duplicate removal): a scan of millions of points spends seconds in each, and the bar
// moves on through the file instead of starting over at every pass.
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

// Whether the first stage reads the listed file again (an STL's or a surface's).
bool FirstStageReads(const PointChainOptions& o) {
    using Input = PointChainOptions::Input;
    return o.input == Input::Stl || (o.input == Input::Surface && !o.surfUseTxt);
}

// The passes of a file that report into its share of the run (FileShares): the read
// before the spacing and the spacing pass, the first stage's read of an STL or a surface
// (and an STL's duplicate removal), the reads of the mirror, of the automatic intervals,
// of the undercut and outline stages, and the read before gridding.
int ReportingPasses(const PointChainOptions& o) {
    return 3 + FirstStageReads(o) + o.mould + (GeometryOf(o) == PointChainOptions::Geometry::Auto) +
           o.removeUndercuts + o.blankOutline;
}

// The points of a listed file as the chain will read them, read without writing
// anything, so that their spacing is known before any stage writes. The read reports to
// `progress`.
std::vector<XYZPoint> InputPoints(const ListedFile& f, const PointChainOptions& o,
                                  Progress& progress) {
    using Input = PointChainOptions::Input;
    switch (o.input) {
        case Input::Stl: return StlVertices(f.InPath, &progress);
        case Input::Surface:
            if (!o.surfUseTxt) {
                // The first stage's refusals come first, as when it ran alone.
                RefuseReplacingInput(f.DirBase + "dos.txt", f.InPath);
                RefuseReplacingInput(f.DirBase + ".txt", f.InPath);
                return ReadSurfVertices(f.InPath, o.surfCmToMm, o.surfReverseZ, &progress);
            }
            // A missing converted text is refused by the first stage.
            return IsPlainFile(f.DirBase + ".txt")
                       ? ReadConversionPoints(f.DirBase + ".txt", false, &progress)
                       : std::vector<XYZPoint>{};
        case Input::Alicona: return ReadConversionPoints(f.InPath, true, &progress);
        case Input::PointText: break;
    }
    return ReadConversionPoints(f.InPath, false, &progress);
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

// The unblanked grid's name says what it is, where the outline did not close.
std::string OutlineFailedMessage(const OutlineStageResult& r, const PointChainOptions& o,
                                 double binSize, const std::string& grid,
                                 const std::string& listed) {
    std::string m = r.failure + "\r\nThe grid " + grid + " of " + listed +
                    " is written without blanking.\r\nThe outline's bin size was " +
                    FormatGeneral(binSize) + ". ";
    if (o.defaults)
        m += "To choose it yourself, untick \"Use default settings\" (tab \"TXT to GRD\") and "
             "type it in \"Bin size\" under \"Blanking outline settings\" (tab \"UC and "
             "blank\").";
    else
        m += "Change it in \"Bin size\" under \"Blanking outline settings\" (tab \"UC and "
             "blank\").";
    return m;
}

}  // namespace

std::string SpacingLogPath(const ListedFile& listed) {
    return listed.DirBase + "_spacing.log";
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
    using Input = PointChainOptions::Input;
    using Geometry = PointChainOptions::Geometry;
    const std::string suffix = PointChainSuffix(o);
    const Geometry geometry = GeometryOf(o);
    PointChainResult result;
    // The intervals as the boxes read: the automatic intervals replace them.
    double xText = o.xInt, yText = o.yInt;
    const int count = files.FileCount();
    result.refused = ConvertEachListed(files, [&](int i, ListedFile& f) {
        // The window counts file i as begun before Esc can stop the run.
        view.StartFile(i, count, f.Base, !IsSurface(o));
        feedback.Step(i - 1, count);
        bool aliconaHeader = o.input == Input::Alicona;
        // The user's own file: messages name it, never a private copy, and no output
        // may replace it.
        const std::string listed = f.InPath;
        const std::string logPath = SpacingLogPath(f);
        const std::string shownName = std::filesystem::path(listed).filename().string();
        FileShares shares(feedback, i, count, ReportingPasses(o));

        // The settings against the points' spacing, before anything is written.
        double spacing = 0;
        {
            ProgressPart reading = shares.Next();
            std::vector<XYZPoint> points = InputPoints(f, o, reading);
            ProgressPart measuring = shares.Next();
            spacing = PointSpacing(std::move(points), &measuring);
        }
        SpacingPlan plan = PlanFor(o, shownName, spacing, xText, yText);
        const std::string warning = plan.warning;
        if (!warning.empty() && count == 1 && !view.GoOnDespite(warning)) {
            result.stopped = true;
            return;
        }

        if (FirstStageReads(o)) {
            ProgressPart firstStage = shares.Next();
            FirstStage(f, o, listed, firstStage, feedback);
        } else {
            FirstStage(f, o, listed, feedback, feedback);
        }
        // A file without a point is refused by name before a stage takes it up.
        if (ReadPointRecords(f.InPath, aliconaHeader, 1).empty())
            throw UserError("The point file \"" + listed + "\" holds no point to grid.");

        // A mould scan is mirrored once, here, before any stage reads it: every later
        // file, the outline and the grid share that one orientation.
        std::unique_ptr<PrivateTempFile> mirrored;
        if (o.mould) {
            ProgressPart reading = shares.Next();
            auto points = ReadConversionPoints(f.InPath, aliconaHeader, &reading);
            MirrorMould(points);
            mirrored = std::make_unique<PrivateTempFile>(".txt", listed);
            WriteWholeFile(mirrored->path, CommaPointLines(points), "mirrored point file");
            f.InPath = mirrored->path;
            aliconaHeader = false;
        }

        PlaneBounds firstScan;
        Intervals lattice;  // the automatic intervals as found, which lay out the grid
        if (geometry == Geometry::Auto) {
            ProgressPart reading = shares.Next();
            const auto points = ReadConversionPoints(f.InPath, aliconaHeader, &reading);
            firstScan = PointBounds(points);
            const AutoIntervalsFound d = CheckedAutoIntervals(points, listed, spacing);
            lattice = d;
            // Writing the X box re-derives the window's settings (and may copy X into the
            // Y box), so the Y text is written from the computed value afterwards.
            xText = ShowAndReadBack(view, Box::XInt, IntervalText(d.x, d.xDecimals));
            yText = ShowAndReadBack(view, Box::YInt, IntervalText(d.y, d.yDecimals));
            plan = PlanFor(o, shownName, spacing, xText, yText);
        }

        if (o.removeUndercuts) {
            if (i == 1)
                for (auto& g : files)
                    g.RejPath.clear();
            const UndercutSettings u = UndercutsFor(o, plan, view);
            ProgressPart reading = shares.Next();
            const std::vector<XYZPoint> points = ReadConversionPoints(f.InPath, false, &reading);
            view.ShowCount(Counter::UndercutPoints, points.size());
            const auto stageProgress = view.StageProgress(Counter::UndercutsDone);
            const UndercutResult r =
                RemoveUndercutsStage(f, points, u, o.mould, o.writeRejected, *stageProgress);
            feedback.Wrote(f.OutName);
            if (o.writeRejected) feedback.Wrote(f.RejPath);
            if (o.defaults && r.radiusGrew) view.ShowSetting(Box::SearchRadiusInc, "0.25");
            view.ShowCount(Counter::UndercutsDone, points.size());
            HandOver(f);
            aliconaHeader = false;
        }

        bool blank = false, unblanked = false;
        if (o.blankOutline) {
            if (i == 1)
                for (auto& g : files)
                    g.BlnPath.clear();
            const double binSize = o.defaults ? ShowAndReadBack(view, Box::OutlineBinSize,
                                                                FormatGeneral(plan.outlineBin))
                                              : o.outlineBinSize;
            const double offset = o.defaults && IsSurface(o)
                                      ? ShowAndReadBack(view, Box::OutlineOffset, ".1")
                                      : o.outlineOffset;
            const std::string before = f.OutName;
            ProgressPart reading = shares.Next();
            const std::vector<XYZPoint> points = ReadConversionPoints(f.InPath, false, &reading);
            const auto stageProgress = view.StageProgress(Counter::OutlinePoints);
            const OutlineStageResult r =
                CreateBlankingStage(f, points, binSize, offset, o.fillBlankedArea, *stageProgress);
            if (r.closed) {
                feedback.Wrote({f.BlnPath, f.DirBase + "pblnptsinfo.txt"});
                if (f.OutName != before) feedback.Wrote(f.OutName);
            }
            view.ShowCount(Counter::OutlinePoints, r.outlinePoints);
            blank = r.closed;
            if (!blank) {
                unblanked = true;
                view.OutlineFailed(OutlineFailedMessage(
                    r, o, binSize, f.DirBase + suffix + "_unblanked.grd", listed));
            } else if (f.OutName != before) {
                HandOver(f);
                aliconaHeader = false;
            }
        }

        ProgressPart reading = shares.Next();
        const auto points = ReadConversionPoints(f.InPath, aliconaHeader, &reading);
        if (points.empty())
            throw UserError("The point file \"" + listed + "\" holds no point to grid.");
        f.OutName = f.DirBase + suffix + (unblanked ? "_unblanked.grd" : ".grd");
        RefuseReplacingInput(f.OutName, listed);
        const PlaneBounds bounds = PointBounds(points);
        const GridGeometry g =
            geometry == Geometry::Auto        ? AutoGeometry(firstScan, lattice.x, lattice.y)
            : geometry == Geometry::Intervals ? GeometryFromIntervals(bounds, xText, yText)
                                              : GeometryFromMaxRows(bounds, Val(o.maxRows));
        RequireTwoByTwo(g, listed);
        result.xInt = g.xInt;
        result.yInt = g.yInt;
        // The engine reads plain point records: an Alicona export's header (and whatever
        // follows its announced count) stays out of what it grids.
        if (aliconaHeader) {
            mirrored = std::make_unique<PrivateTempFile>(".txt", listed);
            WriteWholeFile(mirrored->path, CommaPointLines(points), "point file");
            f.InPath = mirrored->path;
        }
        GridPoints(app, f, g, o.algorithm);
        feedback.Wrote(f.OutName);
        mirrored.reset();
        if (blank) {
            HandOver(f);
            f.OutName = f.DirBase + "b.grd";
            CallGridBlank(EngineOf(app), f.InPath, f.BlnPath, f.OutName);
            feedback.Wrote(f.OutName);
        }

        // What the spacing made of the settings: in the status line, and in a batch (which
        // asks nothing) in a log beside the file with the warning in full.
        if (count > 1 && !(warning.empty() && plan.note.empty())) {
            std::string log = Now() + "  " + listed + "\r\n";
            if (!warning.empty()) log += warning + "\r\n";
            if (!plan.note.empty()) log += plan.note + "\r\n";
            // Added to what the log holds: earlier runs' entries, or a file of the user's
            // that happens to carry the name, stay as they were.
            AppendThroughTemporary(logPath, log, "spacing log");
            feedback.Wrote(logPath);
            view.Note("File " + std::to_string(i) + " of " + std::to_string(count) + ", " +
                      shownName + ": " +
                      (warning.empty() ? plan.note
                                       : "settings finer than the points' spacing (about " +
                                             SpacingFigure(spacing) + ").") +
                      " See " + logPath + ".");
        } else if (!plan.note.empty()) {
            view.Note(plan.note);
        }
    });
    return result;
}

}  // namespace orv
