#include "convert/gridconversions.h"

#include <cmath>

#include "convert/core/nametext.h"
#include "convert/core/picza.h"
#include "platform/core/errors.h"
#include "shared/files.h"
#include "shared/numtext.h"
#include "shared/scratch.h"
#include "surfer/enginecalls.h"

namespace orv {

namespace {

// The engine's x, y, z text of the grid mirrored in y.
void ExportMirroredNodes(const std::string& grid, const std::string& out) {
    CallGridMirror(App(), grid, MirrorAxis::Y, out, /*xyz=*/true);
}

// The grid's nodes as the engine's XYZ text in a private file.
struct NodeExport {
    explicit NodeExport(const std::string& grid) : file(".dat", grid) {
        CallGridConvertXYZ(grid, file.path);
    }
    PrivateTempFile file;
};

}  // namespace

void ConvertGridToVrml(const std::string& grid, const std::string& out, VrmlOptions o) {
    RefuseReplacingInput(out, grid);
    PrivateTempFile mirrored(".dat", grid);
    ExportMirroredNodes(grid, mirrored.path);
    o.gridPath = grid;
    WriteWholeFile(out, VrmlDocument(ReadNodeMatrix(mirrored.path, grid), o), "VRML file");
}

void ConvertGridToDat(const std::string& grid, const std::string& out, bool removeBlanks) {
    if (out == grid)
        throw UserError("The DAT file would replace the grid \"" + grid +
                            "\" itself. Choose another extension under \"Rename as\".",
                        "Filename");
    const NodeExport exported(grid);
    if (removeBlanks) {
        WriteWholeFile(out, DatWithoutBlanks(ReadNodeLines(exported.file.path, grid)), "DAT file");
        return;
    }
    // Through a temporary beside it, so that a full disk leaves the earlier DAT file whole
    // instead of cut off.
    const std::string why = CopyThroughTemporary(exported.file.path, out);
    if (!why.empty())
        throw UserError("The DAT file " + out + " cannot be written: " + why +
                        ". What was under that name is left as it was; check that the folder "
                        "is writable and its disk has room, and convert again.");
}

void ConvertGridToXyz(const std::string& grid, const std::string& out) {
    RefuseReplacingInput(out, grid);
    const NodeExport exported(grid);
    WriteWholeFile(out, ShiftedXYZ(ReadNodeLines(exported.file.path, grid)), "XYZ file");
}

void ConvertGridToDxf(const std::string& grid, const std::string& out,
                      const std::string& baseName) {
    RefuseReplacingInput(out, grid);
    const NodeExport exported(grid);
    WriteDxfFile(ReadNodeMatrix(exported.file.path, grid), baseName, out);
}

void ConvertGridToPicza(const std::string& grid, const std::string& out, VrmlUnits units) {
    RefuseReplacingInput(out, grid);
    PrivateTempFile mirrored(".dat", grid);
    ExportMirroredNodes(grid, mirrored.path);
    const NodeMatrix m = ReadNodeMatrix(mirrored.path, grid);
    const double dx = std::fabs(RoundHalfEven(m.at(2, 1).x, 4) - m.at(1, 1).x);
    const double scale = units == VrmlUnits::Micrometres   ? 0.04
                         : units == VrmlUnits::Millimetres ? 40
                         : dx <= 1                         ? 40
                                                           : 0.04;
    WriteWholeFile(out, PiczaFromNodes(m, scale), "Picza file");
}

void ConvertPiczaToGrid(const std::string& in, const std::string& grid, double unit) {
    RefuseReplacingInput(grid, in);
    // The engine's point file is an intermediate, private like the others.
    const PrivateTempFile points(".csv", in);
    const PiczaScan scan = ReadPicza(in);
    WriteWholeFile(points.path, PiczaPointCsv(scan, unit), "point file");
    const int cols = PiczaColumns(scan), rows = PiczaRows(scan);
    CallGridData(App(), {.DataFile = points.path,
                         .XMin = 0,
                         .XMax = (cols - 1) * scan.X * unit,
                         .YMin = 0,
                         .YMax = (rows - 1) * scan.Y * unit,
                         .NumCols = static_cast<double>(cols),
                         .NumRows = static_cast<double>(rows),
                         .Algorithm = 9,
                         .AlgorithmV6 = 6,
                         .OutGrid = grid});
}

void GridGreyMatrix(const GreyMatrixPlan& plan, const std::string& in, const std::string& grid) {
    // The point file the engine grids is an intermediate: private, so that a file of the
    // user's named <base>.csv (the input itself, perhaps) is never replaced.
    const PrivateTempFile points(".csv", in);
    WriteWholeFile(points.path,
                   CommaPointLines(
                       GreyMatrixPoints(plan.matrix, plan.xInt, plan.yInt, plan.zScale, plan.useZ)),
                   "point file");
    CallGridData(App(), {.DataFile = points.path,
                         .XMin = 0,
                         .XMax = plan.XMax(),
                         .YMin = 0,
                         .YMax = plan.YMax(),
                         .NumCols = static_cast<double>(plan.matrix.nc),
                         .NumRows = static_cast<double>(plan.matrix.nr),
                         .Algorithm = 9,
                         .AlgorithmV6 = 6,
                         .OutGrid = grid});
}

}  // namespace orv
