#include "convert/pointchain.h"

#include "convert/core/autointervals.h"
#include "convert/core/nametext.h"
#include "convert/core/pointstages.h"
#include "convert/privatetemp.h"
#include "platform/core/errors.h"
#include "shared/files.h"
#include "shared/numtext.h"
#include "surfer/enginecalls.h"

namespace orv {

namespace {

using Box = PointChainView::Box;
using Counter = PointChainView::Counter;

// A setting worked out as the window shows it, and the number that text reads as (what
// the stages used when they read it back from the box).
double Shown(PointChainView& view, Box box, const std::string& text) {
    view.ShowSetting(box, text);
    return Val(text);
}

// The first stage turns a surface into point text: its vertex block written beside it
// as <base>.txt (which "Use converted surf txt file" reads back in a later run), or with
// that box checked the text file of an earlier run, read as it is; an STL file into its
// distinct vertices.
void FirstStage(ListedFile& f, const PointChainOptions& o, const std::string& listed,
                Progress& progress) {
    using Input = PointChainOptions::Input;
    if (o.input == Input::Surface && !o.surfUseTxt) {
        // A surface file named like its own text ("x.txt") is never replaced by it.
        const std::string copy = f.DirBase + "dos.txt";
        f.OutName = f.DirBase + ".txt";
        RefuseReplacingInput(copy, listed);
        RefuseReplacingInput(f.OutName, listed);
        WriteWholeFile(copy, WithCrLf(f.InPath), "line-end copy");
        const auto v = ReadSurfVertices(f.InPath, o.surfCmToMm, o.surfReverseZ);
        WriteWholeFile(f.OutName, CommaPointLines(v), "converted surface text");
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
        HandOver(f);
    }
}

// The undercut settings of this file: with default settings worked out from the X
// interval and shown in the boxes.
UndercutSettings UndercutsFor(const PointChainOptions& o, double xInt, PointChainView& view) {
    UndercutSettings u = o.undercut;
    if (!o.defaults) return u;
    u.radius = Shown(view, Box::SearchRadius,
                     FormatGeneral(xInt / 2 + RoundHalfEven(xInt / 10, xInt < 1 ? 3 : 1)));
    u.binSize = u.radius;
    view.ShowSetting(Box::UndercutBinSize, FormatGeneral(u.binSize));
    u.growth = 0.25;
    u.rule = UndercutRule::Threshold;
    u.threshold = DefaultUndercutThreshold(u.radius);
    view.ShowSetting(Box::Threshold, FormatPattern(u.threshold, "0.000"));
    return u;
}

// The engine grids the file's points at the geometry into OutName.
void GridPoints(const ListedFile& f, const GridGeometry& g, int algorithm) {
    // The engine takes whole node counts; the column count of the interval modes is
    // whole up to rounding error. The version-6 form grids by kriging from the spacings.
    CallGridData(App(), {.DataFile = f.InPath,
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

}  // namespace

PointChainResult RunPointChain(ConversionList& files, const PointChainOptions& o,
                               PointChainView& view, Progress& progress) {
    using Input = PointChainOptions::Input;
    using Geometry = PointChainOptions::Geometry;
    PointChainResult result;
    // The intervals as the boxes read: the automatic intervals replace them.
    double xText = o.xInt, yText = o.yInt;
    const int count = files.FileCount();
    for (int i = 1; i <= count; ++i) {
        ListedFile& f = files[i];
        // The window counts file i as begun before Esc can stop the run.
        view.StartFile(i, count, f.Base, o.clearCounters);
        progress.Step(i - 1, count);
        bool aliconaHeader = o.input == Input::Alicona;
        // The user's own file: messages name it, never a private copy, and no output
        // may replace it.
        const std::string listed = f.InPath;
        FirstStage(f, o, listed, progress);
        // A file without a point is refused by name before a stage takes it up.
        if (ReadPointRecords(f.InPath, aliconaHeader, 1).empty())
            throw UserError("The point file \"" + listed + "\" holds no point to grid.");

        // A mould scan is mirrored once, here, before any stage reads it: every later
        // file, the outline and the grid share that one orientation.
        std::unique_ptr<PrivateTemp> mirrored;
        if (o.mould) {
            auto points = ReadConversionPoints(f.InPath, aliconaHeader);
            MirrorMould(points);
            mirrored = std::make_unique<PrivateTemp>(".txt", listed);
            WriteWholeFile(mirrored->path, CommaPointLines(points), "mirrored point file");
            f.InPath = mirrored->path;
            aliconaHeader = false;
        }

        PlaneBounds firstScan;
        if (o.geometry == Geometry::Auto) {
            const auto points = ReadConversionPoints(f.InPath, aliconaHeader);
            firstScan = PointBounds(points);
            const Intervals d = CheckedAutoIntervals(points, listed);
            // Writing the X box re-derives the window's settings (and may copy X into the
            // Y box), so the Y text is written from the computed value afterwards.
            xText = Shown(view, Box::XInt, SpacingText(d.x));
            yText = Shown(view, Box::YInt, SpacingText(d.y));
        }

        if (o.removeUndercuts) {
            if (i == 1)
                for (auto& g : files)
                    g.RejPath.clear();
            const UndercutSettings u = UndercutsFor(o, xText, view);
            const std::vector<XYZPoint> points = ReadPointRecords(f.InPath);
            view.ShowCount(Counter::UndercutPoints, points.size());
            const auto stageProgress = view.StageProgress(Counter::UndercutsDone);
            const UndercutResult r =
                RemoveUndercutsStage(f, points, u, o.mould, o.writeRejected, *stageProgress);
            if (o.defaults && r.radiusGrew) view.ShowSetting(Box::SearchRadiusInc, "0.25");
            view.ShowCount(Counter::UndercutsDone, points.size());
            HandOver(f);
            aliconaHeader = false;
        }

        bool blank = false;
        if (o.blankOutline) {
            if (i == 1)
                for (auto& g : files)
                    g.BlnPath.clear();
            const double binSize = o.defaults ? Shown(view, Box::OutlineBinSize,
                                                      FormatGeneral(o.defaultBinPerXInt * xText))
                                              : o.outlineBinSize;
            const double offset = o.defaults && o.defaultOffset
                                      ? Shown(view, Box::OutlineOffset, ".1")
                                      : o.outlineOffset;
            const std::string before = f.OutName;
            const auto stageProgress = view.StageProgress(Counter::OutlinePoints);
            const OutlineStageResult r =
                CreateBlankingStage(f, binSize, offset, o.fillBlankedArea, *stageProgress);
            view.ShowCount(Counter::OutlinePoints, r.outlinePoints);
            blank = r.closed;
            if (!blank) {
                view.OutlineFailed(r.failure + "\r\n" + listed +
                                   ": the grid is written without blanking.");
            } else if (f.OutName != before) {
                HandOver(f);
                aliconaHeader = false;
            }
        }

        const auto points = ReadConversionPoints(f.InPath, aliconaHeader);
        if (points.empty())
            throw UserError("The point file \"" + listed + "\" holds no point to grid.");
        f.OutName = f.DirBase + o.outSuffix + ".grd";
        RefuseReplacingInput(f.OutName, listed);
        const PlaneBounds bounds = PointBounds(points);
        const GridGeometry g =
            o.geometry == Geometry::Auto        ? AutoGeometry(firstScan, xText, yText)
            : o.geometry == Geometry::Intervals ? GeometryFromIntervals(bounds, xText, yText)
                                                : GeometryFromMaxRows(bounds, o.maxRows);
        RequireTwoByTwo(g, listed);
        result = {g.xInt, g.yInt};
        // The engine reads plain point records: an Alicona export's header (and whatever
        // follows its announced count) stays out of what it grids.
        if (aliconaHeader) {
            mirrored = std::make_unique<PrivateTemp>(".txt", listed);
            WriteWholeFile(mirrored->path, CommaPointLines(points), "point file");
            f.InPath = mirrored->path;
        }
        GridPoints(f, g, o.algorithm);
        mirrored.reset();
        if (blank) {
            HandOver(f);
            f.OutName = f.DirBase + "b.grd";
            CallGridBlank(f.InPath, f.BlnPath, f.OutName);
        }
    }
    return result;
}

}  // namespace orv
