/*
 * Runs each grid tool on one batch file through the engine. Each run opens a progress scope tied
 * to the feedback. It builds names and formulas with the gridops helpers, calls the engine, and
 * reports every file it writes through feedback.Wrote. It returns the output name, or a result
 * whose outcome tells why nothing was made. Intermediate files live in PrivateTempFile and
 * PrivateTempFolder objects, which are removed on every exit, including a throw. Every Run
 * function that has a Check function calls it first, so the checks can also run for a whole batch
 * ahead of time.
 */
#include "gridfns/surffns_run.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <utility>

#include "engine/automation/application.h"
#include "platform/core/errors.h"
#include "shared/files.h"
#include "shared/numtext.h"
#include "shared/scratch.h"
#include "shared/textio.h"
#include "surfer/digitise.h"
#include "surfer/enginecalls.h"
#include "surfer/largestcurvature.h"

namespace orv {

GridStats ToolGeometry(const SurferRef& app, const std::string& grid, unsigned v6Cells,
                       RunFeedback& feedback) {
    // Under v6 the run also reports a volume.dat in the grid's folder as written.
    const GridStats g = ReadGridGeometry(app, grid, v6Cells, true, true);
    if (SurferIsV6())
        feedback.Wrote((std::filesystem::path(grid).parent_path() / "volume.dat").string());
    return g;
}

// ---- blanking

namespace {

// The digitised areas of a grouped digit file, each able to enclose an area.
std::vector<std::vector<XYPoint>> ReadAreas(const std::string& digit) {
    // Each digitised group must hold at least 3 points to enclose an area; areas are numbered from
    // 1 in the message.
    auto areas = ReadDigitGroups(digit);
    for (std::size_t a = 0; a < areas.size(); ++a)
        if (areas[a].size() < 3)
            throw UserError("Area " + std::to_string(a + 1) + " of the digitised point file " +
                                digit + " has " + std::to_string(areas[a].size()) +
                                (areas[a].size() == 1 ? " point" : " points") +
                                "; an area needs at least 3. Digitise the areas again.",
                            "Digitise map");
    return areas;
}

// The blanked grid's remaining nodes gridded again over its own geometry, so that the
// bubbles fill from their neighbours.
void CallRegrid(engine::Application& e, const std::string& grid, const std::string& data,
                const GridStats& g, const std::string& out) {
    // The exclusion filter keeps the blanked nodes out of the data, so the holes are filled by
    // gridding from the nodes around them. The input grid's own extent, counts and spacings make
    // the result line up node for node with it.
    CallGridData(e, {.DataFile = data,
                     .XMin = g.GridXMin,
                     .XMax = g.GridXMax,
                     .YMin = g.GridYMin,
                     .YMax = g.GridYMax,
                     .NumCols = g.GridNumCols,
                     .NumRows = static_cast<double>(g.GridNumRows),
                     .xSpacing = g.GridXInt,
                     .ySpacing = g.GridYInt,
                     .Algorithm = 2,
                     .AlgorithmV6 = 1,
                     .ExclusionFilter = "Z > 1E38",
                     .OutGrid = out,
                     .NameInErrors = grid});
}

}  // namespace

void CheckBlankOptions(const BlankOptions& o) {
    // Only the teeth mode is checked: it needs at least two ticked codes, one grid per tooth.
    const int n = static_cast<int>(o.codes.size());
    if (o.mode == BlankMode::Teeth && n < 2)
        throw UserError(
            "\"Multiple teeth\" cuts a grid into one grid per tooth along the "
            "borders between them: tick at least two teeth in the frame "
            "\"Teeth\" (" +
                std::to_string(n) + " ticked).",
            "Blank");
}

BlankResult RunBlank(const SurferRef& app, const BlankOptions& o, RunFeedback& feedback) {
    CheckBlankOptions(o);
    engine::Application& e = EngineOf(app);
    engine::Application::ProgressScope scope(e, &feedback);
    const BatchFile& f = o.file;
    const std::string& S = f.DirBase;
    const std::string& G = f.FullName;
    const std::string digit = f.Dir + DigitFileName();
    const int n = static_cast<int>(o.codes.size());
    const bool teeth = o.mode == BlankMode::Teeth;
    std::string bln;  // the blanking file of the one-file modes
    BlankResult r;

    // 1-2. The blanking files: reused, or made from the user's points.
    if (o.useExisting) {
        // When reusing files, every source is checked before any copy, so a missing file leaves
        // nothing replaced. With d 0 nothing is copied, and the working names are used as they
        // stand.
        std::vector<std::pair<std::string, std::string>> copies;  // source, target
        if (teeth) {
            for (const auto& code : o.codes)
                copies.emplace_back(ReusedToothBlnName(S, o.d, code), ToothBlnName(S, code));
        } else {
            bln = OutlineBlnName(S);
            copies.emplace_back(ReusedOutlineName(S, o.d), bln);
        }
        if (o.d > 0) {
            for (const auto& c : copies)
                if (!IsPlainFile(c.first)) {
                    r.outcome = BlankResult::Outcome::MissingReusedFile;
                    return r;
                }
            for (const auto& c : copies) {
                CopyReplacing(c.first, c.second);
                feedback.Wrote(c.second);
            }
        }
    } else if (o.mode == BlankMode::Outside || o.mode == BlankMode::Inside) {
        bln = OutlineBlnName(S);
        // The flag passed is "1" for Inside and "0" for Outside. The points file and the blanking
        // file are both reported.
        WriteClosedBln(digit, OutlinePointsName(S), bln, o.mode == BlankMode::Inside ? "1" : "0");
        feedback.Wrote(OutlinePointsName(S));
        feedback.Wrote(bln);
    } else if (teeth) {
        const auto borders = ReadDigitGroups(digit);
        // n teeth need n - 1 borders; more borders than that are not refused.
        if (static_cast<int>(borders.size()) < n - 1)
            throw UserError("The digitised point file " + digit + " holds " +
                                std::to_string(borders.size()) +
                                (borders.size() == 1 ? " border" : " borders") + "; " +
                                std::to_string(n) + " teeth need " + std::to_string(n - 1) +
                                ", typed '-1' between borders. Digitise the borders again.",
                            "Digitise map");
        // The grid's extent is the frame that each tooth polygon is cut from.
        const GridStats g = ReadGridStats(app, G);
        const GridBox box{g.GridXMin, g.GridXMax, g.GridYMin, g.GridYMax};
        CopyReplacing(digit, BorderPointsName(S, o.codes));
        feedback.Wrote(BorderPointsName(S, o.codes));
        // Tooth t, counted from 1, takes the code at index t - 1, so codes and polygons stay in
        // the same order.
        for (int t = 1; t <= n; ++t) {
            const std::string tbln = ToothBlnName(S, o.codes[static_cast<std::size_t>(t - 1)]);
            WriteBlankingFile(tbln, {ToothPolygon(t, n, borders, box)});
            feedback.Wrote(tbln);
        }
    } else {
        // The remaining mode, bubbles: the areas are checked before anything is copied or written.
        const auto areas = ReadAreas(digit);
        CopyReplacing(digit, BubblePointsName(S));
        feedback.Wrote(BubblePointsName(S));
        bln = BubbleBlnName(S);
        WriteBlankingFile(bln, BubbleBlocks(areas));
        feedback.Wrote(bln);
    }

    // 3. Blanking.
    if (teeth) {
        for (const auto& code : o.codes) {
            const std::string grid = ToothGridName(S, code);
            CallGridBlank(e, G, ToothBlnName(S, code), grid);
            feedback.Wrote(grid);
            r.toothGrids.push_back(grid);
        }
        return r;
    }
    r.grid = o.mode == BlankMode::Bubbles ? BubbleGridName(S) : BlankedGridName(S);
    CallGridBlank(e, G, bln, r.grid);
    feedback.Wrote(r.grid);

    // 4. Bubbles refilled from their neighbours and the outline blanked again.
    if (o.mode == BlankMode::Bubbles && o.regrid) {
        const std::string outline = ReusedOutlineName(S, o.d);
        if (!IsPlainFile(outline)) {
            r.outcome = BlankResult::Outcome::MissingOutline;
            return r;
        }
        const std::string bubbles = BubbleGridName(S);
        // r.grid switches to the refilled name only once the outline is known to exist.
        r.grid = RefilledGridName(S);
        const GridStats g = ReadGridStats(app, bubbles);
        PrivateTempFile xyz(".dat");
        PrivateTempFile regridded(".grd");
        // The bubble grid goes to XYZ, is gridded again into a temporary grid, and is then blanked
        // with the outline into the final grid. The refill may spread values past the outline, and
        // this last blanking removes them.
        CallGridConvertXYZ(e, bubbles, xyz.path);
        CallRegrid(e, bubbles, xyz.path, g, regridded.path);
        if (o.d > 0) {
            CopyReplacing(outline, OutlineBlnName(S));
            feedback.Wrote(OutlineBlnName(S));
        }
        CallGridBlank(e, regridded.path, OutlineBlnName(S), r.grid);
        feedback.Wrote(r.grid);
    }
    return r;
}

// ---- compare, rezero, surface areas

std::string RunCompare(const SurferRef& app, const CompareOptions& o, RunFeedback& feedback) {
    engine::Application& e = EngineOf(app);
    engine::Application::ProgressScope scope(e, &feedback);
    const std::string& grid = o.file.FullName;
    const std::string out = CompareOutName(o.file.DirBase, o.tag);
    // The listed grid is A and o.other is B; the output is named after the listed grid.
    CallGridMath(e, grid, CompareFunction(o.maximum), grid, o.other, out);
    feedback.Wrote(out);
    return out;
}

std::string RunRezero(const SurferRef& app, const BatchFile& file, RunFeedback& feedback) {
    engine::Application& e = EngineOf(app);
    engine::Application::ProgressScope scope(e, &feedback);
    const std::string& grid = file.FullName;
    const GridStats g = ToolGeometry(app, grid, kV6All, feedback);
    PrivateTempFile moved(".grd");
    const std::string out = RezeroOutName(file.DirBase);
    // The offset moves the origin to (0, 0), and the formula then subtracts the minimum z. A grid
    // starting at x 500, y 200 with zmin 12 comes out starting at (0, 0) with its lowest node at
    // 0.
    CallGridOffset(e, grid, -g.GridXMin, -g.GridYMin, moved.path);
    CallGridMath(e, grid, RezeroFunction(g.GridZMin), moved.path, {}, out);
    feedback.Wrote(out);
    return out;
}

std::string RunSurfaceAreaRow(const SurferRef& app, const SurfaceAreaOptions& o,
                              RunFeedback& feedback) {
    engine::Application& e = EngineOf(app);
    engine::Application::ProgressScope scope(e, &feedback);
    const std::vector<double> results = CallGridVolumeResults(e, o.file.FullName);
    // The table grows across calls: the first call, with an empty tableSoFar, starts it with the
    // header. Each call rewrites the whole file with every row so far and returns the text for the
    // next call.
    std::string table = o.tableSoFar.empty() ? SATableHeader() : o.tableSoFar;
    table += SATableRow(o.file.Base, results);
    WriteWholeFile(o.table, table, "results table");
    feedback.Wrote(o.table);
    return table;
}

// ---- extract

namespace {

// The output folders of the exact regrid, made when missing.
void MakeFolder(const std::string& folder) {
    std::error_code ec;
    // An existing folder is accepted. The error from create_directories only feeds the message;
    // success is judged by checking for the folder again.
    if (IsDirectory(folder)) return;
    std::filesystem::create_directories(folder, ec);
    if (!IsDirectory(folder))
        throw UserError("The folder " + folder + " cannot be made" +
                        (ec ? ": " + ec.message() : std::string()) + ".");
}

// The points of an XYZ text (three numbers each); UserError naming the file when it
// cannot be read.
std::vector<double> ReadXYZValues(const std::string& path) {
    NumberList list = ReadNumberListFile(path);
    if (!list.ok)
        throw UserError("The point file " + path + " cannot be read" +
                        (list.badLine > 0 ? " (line " + std::to_string(list.badLine) + ": \"" +
                                                list.badToken + "\" is no number)"
                                          : std::string()) +
                        ".");
    return std::move(list.values);
}

}  // namespace

void CheckExtractOptions(const ExtractOptions& o) {
    // Only a row and column reduction needs checking. The "Max no." test matches MaxNodesStep's
    // own refusal, and FactorStep is called on the same text, so the step that RunExtract
    // dereferences always holds a value once this passes.
    if (!o.rows) return;
    if (o.factor && !FactorStep(o.factorText))
        throw UserError(
            "\"Factor\" must be a whole number of at least 1 (every f-th row and "
            "column is kept); it is \"" +
                o.factorText + "\".",
            "Extract");
    if (!o.factor && !(Val(o.maxText) >= 1))
        throw UserError(
            "\"Max no.\" must be a number of at least 1 (the most nodes the longer "
            "side keeps); it is \"" +
                o.maxText + "\".",
            "Extract");
}

ExtractResult RunExtract(const SurferRef& app, const ExtractOptions& o, RunFeedback& feedback) {
    CheckExtractOptions(o);
    engine::Application& e = EngineOf(app);
    engine::Application::ProgressScope scope(e, &feedback);
    const std::string& grid = o.file.FullName;
    const GridStats g = ToolGeometry(app, grid, kV6Geometry, feedback);
    // The whole grid as a box, used later to tell when the extract would change nothing.
    const NodeBox whole{1, 1, g.GridNumCols, static_cast<int>(g.GridNumRows)};
    NodeBox box = whole;
    std::string suffix;
    ExtractResult r;
    if (o.area == ExtractOptions::Area::Corners) {
        box = BoxFromCorners(g, o.lowerLeft.x, o.lowerLeft.y, o.upperRight.x, o.upperRight.y);
        if (!BoxFits(box, g)) {
            r.outcome = ExtractResult::Outcome::CornersOffGrid;
            return r;
        }
        suffix = "ed";
    } else if (o.area == ExtractOptions::Area::Unblanked) {
        PrivateTempFile xyz(".dat");
        CallGridConvertXYZ(e, grid, xyz.path);
        const std::vector<double> v = ReadXYZValues(xyz.path);
        std::vector<double> z;
        z.reserve(v.size() / 3);
        // The z of each triple, in the export's order, is what UnblankedBox reads as rows from the
        // y minimum, x fastest.
        for (std::size_t k = 2; k < v.size(); k += 3)
            z.push_back(v[k]);
        const auto found = UnblankedBox(z, g.GridNumCols, static_cast<int>(g.GridNumRows));
        if (!found) {
            r.outcome = ExtractResult::Outcome::NoUnblankedNode;
            return r;
        }
        box = *found;
        suffix = "em";
    }

    int step = 1;
    if (o.rows) {
        const auto s = o.factor ? FactorStep(o.factorText) : MaxNodesStep(o.maxText, box);
        step = s->f;
        suffix += s->suffix;
    }
    // The name combines the area suffix ("ed" or "em") with the step's: corners and "Factor" 2
    // give S "edrf2.grd".
    r.grid = o.file.DirBase + suffix + ".grd";
    // The whole grid at step 1 is not extracted. r.grid holds a name, but no file is written.
    if (box == whole && step == 1) {
        r.outcome = ExtractResult::Outcome::NotRequired;
        return r;
    }
    // The engine takes the rows' first, last and step, then the columns'.
    CallGridExtract(e, grid, {box.r1, box.r2, step, box.c1, box.c2, step}, r.grid);
    feedback.Wrote(r.grid);
    return r;
}

// ---- fix resolution

std::string RunFixResolution(const SurferRef& app, const BatchFile& file, RunFeedback& feedback) {
    engine::Application& e = EngineOf(app);
    engine::Application::ProgressScope scope(e, &feedback);
    const std::string& grid = file.FullName;
    const GridStats g = ToolGeometry(app, grid, kV6Geometry, feedback);
    const FixedGeometry fx = FixResolution(g);
    // Spacings that round to 0 at 3 decimals, or fewer than 2 nodes a side, are refused before any
    // file is made.
    if (!(fx.dx > 0) || !(fx.dy > 0) || fx.cols < 2 || fx.rows < 2)
        throw UserError("The node spacing of " + grid + " (" + FormatGeneral(g.GridXInt) + " by " +
                        FormatGeneral(g.GridYInt) +
                        ") rounds to 0 at 3 decimals, or the grid has fewer than 2 nodes a "
                        "side: it cannot be regridded at a fixed resolution.");
    PrivateTempFile xyz(".dat");
    PrivateTempFile points(".dat");
    // The grid's nodes go out as XYZ, blanked ones are dropped by WriteXYZPointText, and the rest
    // are gridded again on the rounded lattice.
    CallGridConvertXYZ(e, grid, xyz.path);
    WriteXYZPointText(xyz.path, points.path);
    const std::string out = FixResOutName(file.DirBase);
    CallGridData(e, {.DataFile = points.path,
                     .XMin = fx.x0,
                     .XMax = fx.x1,
                     .YMin = fx.y0,
                     .YMax = fx.y1,
                     .NumCols = fx.cols,
                     .NumRows = fx.rows,
                     .xSpacing = fx.dx,
                     .ySpacing = fx.dy,
                     .Algorithm = 9,
                     .AlgorithmV6 = 1,
                     .OutGrid = out,
                     .NameInErrors = grid});
    feedback.Wrote(out);
    return out;
}

// ---- regrid at exact resolution

void CheckExactRegridOptions(const ExactRegridOptions& o) {
    if (!ExactNodeCount(o.nodesText))
        throw UserError("\"Exact no.\" must be a number from 2 to " +
                            std::to_string(kMaxExactNodes) +
                            "; since it names the output folders, it may not hold \\ / "
                            ": * ? \" < > |. It is \"" +
                            o.nodesText + "\".",
                        "Regrid");
}

ExactRegridResult RunExactRegrid(const SurferRef& app, const ExactRegridOptions& o,
                                 RunFeedback& feedback) {
    CheckExactRegridOptions(o);
    // CheckExactRegridOptions has just refused any text for which this would be none.
    const int nodes = *ExactNodeCount(o.nodesText);
    engine::Application& e = EngineOf(app);
    engine::Application::ProgressScope scope(e, &feedback);
    const BatchFile& f = o.file;
    PrivateTempFile xyz(".dat");
    PrivateTempFile gridPoints(".txt");
    std::string pointFile = f.FullName;
    // A grid is first turned into its unblanked points; a text input is read as it is.
    if (!o.textInput) {
        CallGridConvertXYZ(e, f.FullName, xyz.path);
        WriteXYZPointText(xyz.path, gridPoints.path);
        pointFile = gridPoints.path;
    }
    const std::vector<double> v = ReadXYZValues(pointFile);
    // Fewer than three numbers means not even one full point.
    if (v.size() < 3)
        throw UserError("The points of " + f.FullName +
                        " hold no point with a height: nothing to regrid.");
    double xmin = v[0], xmax = v[0], ymin = v[1], ymax = v[1];
    // The extent runs over the first and second number of each record.
    for (std::size_t k = 0; k + 1 < v.size(); k += 3) {
        xmin = std::min(xmin, v[k]);
        xmax = std::max(xmax, v[k]);
        ymin = std::min(ymin, v[k + 1]);
        ymax = std::max(ymax, v[k + 1]);
    }
    ExactRegridResult r;
    // The spans are set before the lattice is tried, so they are in the result also when nothing
    // is regridded.
    r.spanX = xmax - xmin;
    r.spanY = ymax - ymin;
    const auto lat = ExactLattice(xmin, xmax, ymin, ymax, nodes, o.side);
    // No lattice means no folder and no file is made.
    if (!lat) {
        r.regridded = false;
        return r;
    }

    r.names = ExactOutputNames(f.Dir, f.Base, o.nodesText);
    const ExactNames& names = r.names;
    MakeFolder(names.gridFolder);
    // The lattice starts at the points' minima and ends at the recomputed maxima, with one spacing
    // both ways.
    CallGridData(e, {.DataFile = pointFile,
                     .XMin = xmin,
                     .XMax = lat->xmax,
                     .YMin = ymin,
                     .YMax = lat->ymax,
                     .NumCols = lat->cols,
                     .NumRows = lat->rows,
                     .xSpacing = lat->spacing,
                     .ySpacing = lat->spacing,
                     .Algorithm = 2,
                     .AlgorithmV6 = 1,
                     .OutGrid = names.grid,
                     .NameInErrors = f.FullName});
    feedback.Wrote(names.grid);
    // A stop asked for here leaves the regridded grid but no blanked grid or points.
    feedback.ThrowIfCancelled();

    MakeFolder(names.blankedFolder);
    CallGridBlank(e, names.grid, o.outline, names.blanked);
    feedback.Wrote(names.blanked);
    // The row outline blanks the already blanked grid again, writing it back under the same name.
    if (!o.rowOutline.empty()) CallGridBlank(e, names.blanked, o.rowOutline, names.blanked);

    MakeFolder(names.pointsFolder);
    // The blanked grid's remaining nodes become the points file; blanked nodes are dropped.
    PrivateTempFile blankedXyz(".dat");
    CallGridConvertXYZ(e, names.blanked, blankedXyz.path);
    WriteXYZPointText(blankedXyz.path, names.points);
    feedback.Wrote(names.points);
    return r;
}

// ---- process

void CheckProcessOptions(const ProcessOptions& o) {
    const bool terrain = o.choice == ProcessChoice::Slope || o.choice == ProcessChoice::Aspect;
    // Without transform processing, only slope and aspect can run.
    if (!terrain && !TransformProcessingAvailable())
        throw UserError("This function is not available in Surfer v6.");
}

std::string RunProcess(const SurferRef& app, const ProcessOptions& o, RunFeedback& feedback) {
    CheckProcessOptions(o);
    engine::Application& e = EngineOf(app);
    engine::Application::ProgressScope scope(e, &feedback);
    const std::string& G = o.file.FullName;
    // v6 is taken as !AspectTakesMinSlope(), so the minimum slope's text enters the aspect name
    // only where aspect takes it.
    const std::string out =
        ProcessOutName(o.file.DirBase, o.choice, o.minSlopeText, !AspectTakesMinSlope());
    auto transform = [&](const std::string& in, MirrorAxis axis) {
        CallGridMirror(e, in, axis, out, false, G);
    };
    // The rotation is passed with a negative sign: Rotate90 hands the engine -90.
    auto rotate = [&](int degrees) { CallGridRotate(e, G, degrees, out); };
    auto gridMath = [&](const std::string& fn, const std::string& to) {
        CallGridMath(e, G, fn, G, {}, to);
    };
    switch (o.choice) {
        case ProcessChoice::MirrorX:
            transform(G, MirrorAxis::X);
            break;
        case ProcessChoice::MirrorY:
            transform(G, MirrorAxis::Y);
            break;
        case ProcessChoice::MirrorZ: {
            const GridStats g = ReadGridStats(app, G);
            gridMath(MirrorZFunction(g.GridZMax, g.GridZMin), out);
            break;
        }
        case ProcessChoice::Rotate90:
            rotate(-90);
            break;
        case ProcessChoice::Rotate180:
            rotate(-180);
            break;
        case ProcessChoice::Rotate270:
            rotate(-270);
            break;
        case ProcessChoice::Inverse:
            gridMath("C=1/A", out);
            break;
        // The heights are first turned upside down into a temporary grid, and that grid is then
        // mirrored in x into the output.
        case ProcessChoice::Mould: {
            const GridStats g = ReadGridStats(app, G);
            PrivateTempFile upsideDown(".grd");
            gridMath(MirrorZFunction(g.GridZMax, g.GridZMin), upsideDown.path);
            transform(upsideDown.path, MirrorAxis::X);
            break;
        }
        case ProcessChoice::Slope:
        case ProcessChoice::Aspect: {
            const bool slope = o.choice == ProcessChoice::Slope;
            // The minimum slope is typed in degrees and passed in radians: "5" gives about 0.0873.
            CallGridTerrain(e, G, slope, Val(o.minSlopeText) / 180 * 3.14159265358979, out);
            feedback.Wrote(out);
            PrivateTempFile xyz(".dat");
            CallGridConvertXYZ(e, out, xyz.path);
            const std::vector<double> v = ReadXYZValues(xyz.path);
            std::vector<double> values;
            values.reserve(v.size() / 3);
            // Nodes above 1e38 are blanked and stay out of the histogram and the mean.
            for (std::size_t k = 2; k < v.size(); k += 3)
                if (!(v[k] > 1e38)) values.push_back(v[k]);
            WriteWholeFile(TerrainTableName(out), TerrainTable(values, slope), "results table");
            feedback.Wrote(TerrainTableName(out));
            // This case has already reported its output grid, so it returns before the shared
            // report at the end.
            return out;
        }
    }
    feedback.Wrote(out);
    return out;
}

// ---- smoothing and curvature

namespace {

// With the curvature grid, the smoothing takes about a fifth of the file's time.
constexpr double kSmoothShare = 0.2;
// Smoothing and curvature shares add up to the whole of one grid's progress.
constexpr double kCurvatureShare = 0.8;

// The last running maximum under the result's name. Its bytes are already those the
// engine writes for the grid, so a copy through a temporary beside the result does what
// a "C=A" grid formula would, without reading, evaluating and writing the grid again; a
// failure leaves nothing under the result's name.
void CopyIntoPlace(const std::string& from, const std::string& to) {
    // An empty reason means the copy succeeded.
    const std::string why = CopyThroughTemporary(from, to);
    if (!why.empty()) throw UserError("The curvature grid " + to + " cannot be written: " + why);
}

}  // namespace

void CheckSmoothOptions(const SmoothOptions& o) {
    // The order sets which message comes first: oddness, then the size limit, then v6's own-filter
    // rule, then a missing choice of filter.
    const double n = Val(o.sizeText);
    if (!FilterSizeOdd(n)) throw UserError("Filter size must be odd number.", "Filter");
    if (n > kMaxFilterSize)
        throw UserError("\"Filter size (n)\" must be an odd number from 1 to " +
                            std::to_string(kMaxFilterSize) + "; it is \"" + o.sizeText + "\".",
                        "Filter");
    if (!GridFilterAvailable() && o.predefined)
        throw UserError("Must only use 'Define filter' option with Surfer v6.", "Filter");
    if (GridFilterAvailable() && o.predefined && o.filter <= 0)
        throw UserError("Choose filter.", "Filter");
}

SmoothResult RunSmooth(const SurferRef& app, const SmoothOptions& o, RunFeedback& feedback) {
    CheckSmoothOptions(o);
    engine::Application& e = EngineOf(app);
    // With the curvature to follow, the smoothing takes its share of the grid's progress.
    ProgressPart part(&feedback, 0, o.curvatureFollows ? kSmoothShare : 1);
    engine::Application::ProgressScope scope(e, &part);
    const double n = Val(o.sizeText);
    const double w = Val(o.weightText);
    feedback.Stage("smooth");
    feedback.ThrowIfCancelled();
    SmoothResult r;
    // Starts from the kept kernel, so a predefined filter passes the kernel through unchanged.
    r.kernelSize = o.keptKernelSize;
    r.kernel = o.keptKernel;
    if (!GridFilterAvailable()) {
        r.tag = MatrixSmoothTag(n);
        r.grid = o.file.DirBase + r.tag + ".grd";
        // v6 smooths by matrix with the weight and the half width (n - 1) / 2: n 5 gives 2. It
        // returns before the passes are read.
        CallGridMatrixSmooth(e, o.file.FullName, w, (n - 1) / 2, r.grid);
        feedback.Wrote(r.grid);
        return r;
    }
    const double passes = Val(o.passesText);
    // 5 is the filter number used with the window's own kernel.
    int filter = 5;
    if (o.predefined) {
        filter = o.filter;
        r.tag = PredefinedTag(o.filterItem, o.sizeText, o.weightText, o.centralWeightText);
    } else {
        r.kernelSize = static_cast<int>(n);
        r.kernel.assign(static_cast<std::size_t>(r.kernelSize) * r.kernelSize, 1.0);
        const int centre = r.kernelSize / 2;  // row and column n/2 + 0.5, from 1
        // An n by n kernel of ones with w at the centre: n 3 and w 4 put 4 at index 1 * 3 + 1 = 4.
        r.kernel[static_cast<std::size_t>(centre) * r.kernelSize + centre] = w;
        r.tag = OwnKernelTag(n, w);
    }
    r.tag = WithPasses(r.tag, passes, o.passesText);
    r.grid = o.file.DirBase + r.tag + ".grd";
    CallGridFilter(e, {.InGrid = o.file.FullName,
                       .Filter = filter,
                       .NumPasses = passes,
                       .Size = n,
                       .KernelSize = r.kernelSize,
                       .Kernel = r.kernel,
                       .OutGrid = r.grid});
    feedback.Wrote(r.grid);
    return r;
}

std::string RunCurvatureGrid(const SurferRef& app, const std::string& G, RunFeedback& feedback) {
    engine::Application& e = EngineOf(app);
    // All intermediate grids of the curvature go into this folder, removed with everything in it
    // on every way out.
    PrivateTempFolder scratch;
    const int N = kCurvatureSteps;
    // Each engine member its equal share of the rest of the grid's progress, named as the
    // part under way; a stop is honoured as each member begins.
    const int calls = LargestCurvatureMembers(N);
    std::optional<ProgressPart> part;
    std::optional<engine::Application::ProgressScope> scope;
    CurvatureMemberHooks hooks;
    hooks.before = [&](int member) {
        const std::string what =
            member <= N ? "curvature at " + std::to_string(member * kCurvatureStep) + " degrees"
                        : "largest curvature";
        // The scope holds a pointer to the part, so it is ended before the part is replaced.
        scope.reset();
        part.emplace(&feedback, kSmoothShare + kCurvatureShare * member / calls,
                     kSmoothShare + kCurvatureShare * (member + 1) / calls);
        scope.emplace(e, &*part);
        feedback.Stage(what);
        // A stop is honoured as each member begins.
        feedback.ThrowIfCancelled();
    };
    const std::string last = LargestDirectionalCurvature(e, G, kCurvatureStep, N, scratch, hooks);
    const std::string out = CurvatureOutName(G);
    // The last running maximum is copied under the result's name through a temporary.
    CopyIntoPlace(last, out);
    feedback.Wrote(out);
    return out;
}

}  // namespace orv
