#include "gridfns/surffns_run.h"

#include <filesystem>

#include "engine/automation/application.h"
#include "shared/scratch.h"
#include "platform/core/errors.h"
#include "shared/files.h"
#include "shared/numtext.h"
#include "shared/textio.h"
#include "surfer/enginecalls.h"

namespace orv {

GridStats ToolGeometry(const SurferRef& app, const std::string& grid, unsigned v6Cells,
                       GridToolLog& log) {
    const GridStats g = ReadGridGeometry(app, grid, v6Cells, true, true);
    if (SurferIsV6())
        log.Wrote((std::filesystem::path(grid).parent_path() / "volume.dat").string());
    return g;
}

// ---- compare, rezero, surface areas

std::string RunCompare(const SurferRef& app, const CompareOptions& o, GridToolLog& log,
                       Progress& progress) {
    engine::Application& e = EngineOf(app);
    engine::Application::ProgressScope scope(e, &progress);
    const std::string& grid = o.file.FullName;
    const std::string out = CompareOutName(o.file.DirBase, o.tag);
    CallGridMath(e, grid, CompareFunction(o.maximum), grid, o.other, out);
    log.Wrote(out);
    return out;
}

std::string RunRezero(const SurferRef& app, const BatchFile& file, GridToolLog& log,
                      Progress& progress) {
    engine::Application& e = EngineOf(app);
    engine::Application::ProgressScope scope(e, &progress);
    const std::string& grid = file.FullName;
    const GridStats g = ToolGeometry(app, grid, kV6All, log);
    PrivateTempFile moved(".grd");
    const std::string out = RezeroOutName(file.DirBase);
    CallGridOffset(e, grid, -g.GridXMin, -g.GridYMin, moved.path);
    CallGridMath(e, grid, RezeroFunction(g.GridZMin), moved.path, {}, out);
    log.Wrote(out);
    return out;
}

std::string RunSurfaceAreaRow(const SurferRef& app, const SurfaceAreaOptions& o,
                              GridToolLog& log, Progress& progress) {
    engine::Application& e = EngineOf(app);
    engine::Application::ProgressScope scope(e, &progress);
    const std::vector<double> results = CallGridVolumeResults(e, o.file.FullName);
    std::string table = o.tableSoFar.empty() ? SATableHeader() : o.tableSoFar;
    table += SATableRow(o.file.Base, results);
    WriteWholeFile(o.table, table, "results table");
    log.Wrote(o.table);
    return table;
}

// ---- fix resolution

std::string RunFixResolution(const SurferRef& app, const BatchFile& file, GridToolLog& log,
                             Progress& progress) {
    engine::Application& e = EngineOf(app);
    engine::Application::ProgressScope scope(e, &progress);
    const std::string& grid = file.FullName;
    const GridStats g = ToolGeometry(app, grid, kV6Geometry, log);
    const FixedGeometry fx = FixResolution(g);
    if (!(fx.dx > 0) || !(fx.dy > 0) || fx.cols < 2 || fx.rows < 2)
        throw UserError("The node spacing of " + grid + " (" + FormatGeneral(g.GridXInt) +
                        " by " + FormatGeneral(g.GridYInt) +
                        ") rounds to 0 at 3 decimals, or the grid has fewer than 2 nodes a "
                        "side: it cannot be regridded at a fixed resolution.");
    PrivateTempFile xyz(".dat");
    PrivateTempFile points(".dat");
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
    log.Wrote(out);
    return out;
}

}  // namespace orv
