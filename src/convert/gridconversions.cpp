/*
 * Runs each grid conversion as a fixed sequence of stages. First it refuses an output that would
 * replace its input. Next it opens a progress scope so the engine reports into `feedback`, and has
 * the engine export the grid into a private temporary file. That file is read back, and the result
 * is written under the output name. The two conversions into a grid reverse this: they write a
 * private point file and have the engine grid it. Enter names each stage and checks for a stop,
 * and `feedback` hears of a file only after it is written.
 */
#include "convert/gridconversions.h"

#include <cmath>

#include "convert/core/nametext.h"
#include "convert/core/picza.h"
#include "engine/automation/application.h"
#include "platform/core/errors.h"
#include "shared/files.h"
#include "shared/numtext.h"
#include "shared/scratch.h"
#include "surfer/enginecalls.h"

namespace orv {

namespace {

// The run enters its part `what`, unless it was asked to stop.
void Enter(RunFeedback& feedback, const char* what) {
    // Naming the stage before checking for a stop means a cancellation is heard at the start of
    // each stage, before any of its work begins.
    feedback.Stage(what);
    feedback.ThrowIfCancelled();
}

// The engine's x, y, z text of the grid mirrored in y, in a private file.
struct MirroredExport {
    // The `file` member is built before this body runs, so its path exists when the engine is
    // asked to write there. The export stays readable for as long as this object lives.
    MirroredExport(engine::Application& e, const std::string& grid, RunFeedback& feedback)
        : file(".dat", grid) {
        Enter(feedback, "export");
        CallGridMirror(e, grid, MirrorAxis::Y, file.path, /*xyz=*/true);
    }
    PrivateTempFile file;
};

// The grid's nodes as the engine's XYZ text in a private file.
struct NodeExport {
    NodeExport(engine::Application& e, const std::string& grid, RunFeedback& feedback)
        : file(".dat", grid) {
        Enter(feedback, "export");
        CallGridConvertXYZ(e, grid, file.path);
    }
    PrivateTempFile file;
};

}  // namespace

void RunGridToVrml(const SurferRef& app, const GridToVrmlOptions& o, RunFeedback& feedback) {
    // Checked before any engine call, so nothing is exported when the two names clash.
    RefuseReplacingInput(o.out, o.grid);
    engine::Application& e = EngineOf(app);
    // The scope must open before the export so that the engine's progress during the export
    // reaches `feedback`; it lasts until the function returns.
    engine::Application::ProgressScope scope(e, &feedback);
    // `mirrored` owns the file that ReadNodeMatrix reads below, so it must stay alive until then.
    const MirroredExport mirrored(e, o.grid, feedback);
    VrmlOptions v = o.vrml;
    // `v` is a copy, so setting `gridPath` leaves the caller's options untouched.
    v.gridPath = o.grid;
    Enter(feedback, "write");
    WriteWholeFile(o.out, VrmlDocument(ReadNodeMatrix(mirrored.file.path, o.grid), v), "VRML file");
    // Told only after WriteWholeFile has returned, so a failed write is never reported as written.
    feedback.Wrote(o.out);
}

void RunGridToDat(const SurferRef& app, const GridToDatOptions& o, RunFeedback& feedback) {
    // The two names are compared as plain text, and the message points the user at "Rename as"
    // rather than using RefuseReplacingInput's wording.
    if (o.out == o.grid)
        throw UserError("The DAT file would replace the grid \"" + o.grid +
                            "\" itself. Choose another extension under \"Rename as\".",
                        "Filename");
    engine::Application& e = EngineOf(app);
    engine::Application::ProgressScope scope(e, &feedback);
    const NodeExport exported(e, o.grid, feedback);
    Enter(feedback, "write");
    // Only this path rewrites the node lines, dropping blank nodes. Otherwise the engine's text is
    // copied as it is.
    if (o.removeBlanks) {
        WriteWholeFile(o.out, DatWithoutBlanks(ReadNodeLines(exported.file.path, o.grid)),
                       "DAT file");
        feedback.Wrote(o.out);
        return;
    }
    // Through a temporary beside it, so that a full disk leaves the earlier DAT file whole
    // instead of cut off.
    const std::string why = CopyThroughTemporary(exported.file.path, o.out);
    // A non-empty reason from CopyThroughTemporary means the copy failed.
    if (!why.empty())
        throw UserError("The DAT file " + o.out + " cannot be written: " + why +
                        ". What was under that name is left as it was; check that the folder "
                        "is writable and its disk has room, and convert again.");
    feedback.Wrote(o.out);
}

void RunGridToXyz(const SurferRef& app, const GridToXyzOptions& o, RunFeedback& feedback) {
    RefuseReplacingInput(o.out, o.grid);
    engine::Application& e = EngineOf(app);
    engine::Application::ProgressScope scope(e, &feedback);
    const NodeExport exported(e, o.grid, feedback);
    Enter(feedback, "write");
    WriteWholeFile(o.out, ShiftedXYZ(ReadNodeLines(exported.file.path, o.grid)), "XYZ file");
    feedback.Wrote(o.out);
}

void RunGridToDxf(const SurferRef& app, const GridToDxfOptions& o, RunFeedback& feedback) {
    RefuseReplacingInput(o.out, o.grid);
    engine::Application& e = EngineOf(app);
    engine::Application::ProgressScope scope(e, &feedback);
    const NodeExport exported(e, o.grid, feedback);
    Enter(feedback, "write");
    // WriteDxfFile writes `o.out` itself, unlike the other conversions, which hand their text to
    // WriteWholeFile.
    WriteDxfFile(ReadNodeMatrix(exported.file.path, o.grid), o.baseName, o.out);
    feedback.Wrote(o.out);
}

void RunGridToPicza(const SurferRef& app, const GridToPiczaOptions& o, RunFeedback& feedback) {
    RefuseReplacingInput(o.out, o.grid);
    engine::Application& e = EngineOf(app);
    engine::Application::ProgressScope scope(e, &feedback);
    const MirroredExport mirrored(e, o.grid, feedback);
    const NodeMatrix m = ReadNodeMatrix(mirrored.file.path, o.grid);
    // The node spacing is node (2,1)'s x, rounded to 4 decimals, minus node (1,1)'s x, so the grid
    // needs at least two columns. For example, x values of 0 and 0.50001 give dx = 0.5.
    const double dx = std::fabs(RoundHalfEven(m.at(2, 1).x, 4) - m.at(1, 1).x);
    // A chosen unit wins; Auto decides by dx. With dx = 0.5 (≤ 1) the scale is 40, and with dx =
    // 2.5 it is 0.04.
    const double scale = o.units == VrmlUnits::Micrometres   ? 0.04
                         : o.units == VrmlUnits::Millimetres ? 40
                         : dx <= 1                           ? 40
                                                             : 0.04;
    Enter(feedback, "write");
    WriteWholeFile(o.out, PiczaFromNodes(m, scale), "Picza file");
    feedback.Wrote(o.out);
}

void RunPiczaToGrid(const SurferRef& app, const PiczaToGridOptions& o, RunFeedback& feedback) {
    RefuseReplacingInput(o.grid, o.picza);
    engine::Application& e = EngineOf(app);
    engine::Application::ProgressScope scope(e, &feedback);
    // The engine's point file is an intermediate, private like the others.
    Enter(feedback, "points");
    // The private CSV is named from the Picza path. PiczaPointCsv shifts the points by the window
    // minima, so the grid can start at 0.
    const PrivateTempFile points(".csv", o.picza);
    const PiczaScan scan = ReadPicza(o.picza);
    WriteWholeFile(points.path, PiczaPointCsv(scan, o.unit), "point file");
    const int cols = PiczaColumns(scan), rows = PiczaRows(scan);
    Enter(feedback, "grid");
    // The extents cover exactly the node counts. For example, 11 columns with X = 0.5 and unit 2
    // give XMax = 10 × 0.5 × 2 = 10. The same algorithm values are used as in RunGreyMatrixToGrid.
    CallGridData(e, {.DataFile = points.path,
                     .XMin = 0,
                     .XMax = (cols - 1) * scan.X * o.unit,
                     .YMin = 0,
                     .YMax = (rows - 1) * scan.Y * o.unit,
                     .NumCols = static_cast<double>(cols),
                     .NumRows = static_cast<double>(rows),
                     .Algorithm = 9,
                     .AlgorithmV6 = 6,
                     .OutGrid = o.grid});
    feedback.Wrote(o.grid);
}

void RunGreyMatrixToGrid(const SurferRef& app, const GreyMatrixToGridOptions& o,
                         RunFeedback& feedback) {
    engine::Application& e = EngineOf(app);
    engine::Application::ProgressScope scope(e, &feedback);
    const GreyMatrixPlan& plan = o.plan;
    // The point file the engine grids is an intermediate: private, so that a file of the
    // user's named <base>.csv (the input itself, perhaps) is never replaced.
    Enter(feedback, "points");
    // The temporary file is named from `o.in`, but its path is private, so the input is never
    // overwritten.
    const PrivateTempFile points(".csv", o.in);
    WriteWholeFile(points.path,
                   CommaPointLines(
                       GreyMatrixPoints(plan.matrix, plan.xInt, plan.yInt, plan.zScale, plan.useZ)),
                   "point file");
    Enter(feedback, "grid");
    // One node per matrix pixel: the counts are the matrix's `nc` and `nr`, and the extents come
    // from the plan.
    CallGridData(e, {.DataFile = points.path,
                     .XMin = 0,
                     .XMax = plan.XMax(),
                     .YMin = 0,
                     .YMax = plan.YMax(),
                     .NumCols = static_cast<double>(plan.matrix.nc),
                     .NumRows = static_cast<double>(plan.matrix.nr),
                     .Algorithm = 9,
                     .AlgorithmV6 = 6,
                     .OutGrid = o.grid});
    feedback.Wrote(o.grid);
}

}  // namespace orv
